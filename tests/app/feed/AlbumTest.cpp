// The album: its records' names and addresses, the store's batches, a wide
// photo in its square tile, and the
// album screen against the loopback application server (paging cursor,
// the add tile, another user's album, deletion of the visible selection,
// the sizes of an upload), and the seeded teacher's own album from the
// local content, drawn and touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/feed/AlbumMgr.h"
#include "app/feed/DataHandle.h"
#include "app/feed/Photo.h"
#include "app/feed/PhotoCell.h"
#include "app/feed/PhotoViewController.h"
#include "app/core/AppServerMgr.h"
#include "app/ui/PhotoBrowserView.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/IndexPath.h"
#include "testnet/appserver/FeedService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/testnet/SeededTimes.h"
#include "tests/app/feed/FeedTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace albumtest {

namespace ui = plat::ui;

// The account that SetUp signs in. Its seeded album has four items, so its owner sees five tiles
// with the add tile and another user sees four.
constexpr const char* kTeacher = "200001";

// A picture of the width, as a JPEG file below the temporary folder.
std::string pictureFile(int width, int height, const std::string& name) {
  // Scale 1 makes points and pixels the same, so the widths asked for here are the pixel widths
  // the upload tests compare with.
  auto picture = std::make_shared<ui::Image>(width, height, 1);
  const std::string path = plat::AppPaths::temporary() + "/" + name;
  EXPECT_TRUE(plat::FileManager::writeAtomically(path, picture->jpegData(1.0)));
  return path;
}

// Tests of the records and the store without a screen. The store is a single shared object, so it
// is emptied before and after each test; otherwise one test's records would shift the positions in
// the next.
class AlbumRecordsTest : public feedtest::FeedTest {
 protected:
  void SetUp() override {
    FeedTest::SetUp();
    DataHandle::shareInstance().clear();
  }
  void TearDown() override {
    DataHandle::shareInstance().clear();
    FeedTest::TearDown();
  }
};

TEST_F(AlbumRecordsTest, FullSizeNamesBecomeThumbnailNamesAndAddresses) {
  struct Case {
    const char* name;
    int type;
    const char* thumbnail;
  };
  auto& store = DataHandle::shareInstance();
  // Type 1 turns each ".jpg" into "-s.jpg", not just the last one, so a.jpg.b.jpg becomes
  // a-s.jpg.b-s.jpg. Type 2 turns ".mp4" into "-s.jpg". A name without its type's ending stays
  // unchanged, as clip.jpg does under type 2.
  const std::vector<Case> cases = {{"2026/1/5/9-1-7.mp4", 2, "2026/1/5/9-1-7-s.jpg"},
                                   {"2026/1/5/9-1-7.jpg", 1, "2026/1/5/9-1-7-s.jpg"},
                                   {"a.jpg.b.jpg", 1, "a-s.jpg.b-s.jpg"},
                                   {"plain", 1, "plain"},
                                   {"clip.jpg", 2, "clip.jpg"},
                                   {"clip.mp4", 1, "clip.mp4"}};
  for (const Case& c : cases) store.insertUri(c.name, c.type);
  // Names and types are kept in two arrays that run in step, in the order of insertion; one index
  // must fit both.
  ASSERT_EQ(store.photoThumbUrlsArray().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(store.photoThumbUrlsArray()[i], cases[i].thumbnail) << cases[i].name;
    EXPECT_EQ(store.photoTypesArray()[i], std::to_string(cases[i].type));
  }
  const std::string base = AppServerMgr::sharedInstance().getResUrl();
  // A record holds the thumbnail's name and works the original's out from it, the reverse of the
  // cases above: "-s.jpg" becomes ".mp4" below user/video/ for type 2, or ".jpg" below user/image/
  // for type 1. The thumbnail itself is below user/image/ even for a video.
  DownloadPhoto video;
  video.setURI("2026/1/5/9-1-7-s.jpg");
  video.set_Type("2");
  EXPECT_EQ(video.getThumbnailURL(), base + "user/image/2026/1/5/9-1-7-s.jpg");
  EXPECT_EQ(video.getOriginURL(), base + "user/video/2026/1/5/9-1-7.mp4");
  // The name is left as it is; the type alone moves the original to the other folder and ending.
  video.set_Type("1");
  EXPECT_EQ(video.getOriginURL(), base + "user/image/2026/1/5/9-1-7.jpg");
  // The abstract record answers failed, no pictures.
  class Bare : public Photo {};
  Bare bare;
  EXPECT_EQ(bare.getStatus(), Photo::kStatusFailed);
  EXPECT_FALSE(bare.image());
  // Two records stand for no photo: the placeholder shown while more is loading, and the add tile.
  EXPECT_TRUE(Photo::initPresudo()->isPresudo());
  EXPECT_TRUE(Photo::initAddSign()->isAddSign());
}

// A wide photo fills its square tile at its own aspect, cut to the tile,
// not squeezed into it.
TEST_F(AlbumRecordsTest, AWidePhotoFillsItsSquareTileAtItsOwnAspect) {
  auto cell = std::make_shared<PhotoCell>(ui::Rect{{0, 0}, {120, 120}});
  // To fill a height of 120, 160 by 90 is scaled by 4/3 to about 213 by 120, so some 93 points of
  // the width have to be cut.
  cell->setImageContent(apptest::bandedPicture(160, 90), true, 0, 0);
  const auto drawing = apptest::drawn(*cell, "album-wide-photo");
  ASSERT_TRUE(drawing);
  EXPECT_TRUE(apptest::showsBandedMiddleAtItsSides(*drawing, *cell->photoImageView()));
  // Nothing of it is drawn beside the tile.
  auto row = std::make_shared<ui::View>(ui::Rect{{0, 0}, {360, 120}});
  row->setBackgroundColor(ui::Color::whiteColor());
  cell->setFrame({{120, 0}, {120, 120}});
  row->addSubview(cell);
  const auto inRow = apptest::drawn(*row, "album-wide-photo-row");
  ASSERT_TRUE(inRow);
  // (Unclipped, the filled picture would reach about 47 points past each
  // side of the tile: 73 to 120 and 240 to 287.)
  for (const double x : {100.0, 260.0}) {
    // Both points are 20 points outside the tile, at half its height, well within the strips an
    // unclipped picture would cover.
    EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*inRow, *row, {x, 60}), 0xFFFFFF)) << x;
  }
}

TEST_F(AlbumRecordsTest, TheStoreAnswersNilPastItsEndAndAnEmptyBatchCompletesWithNil) {
  auto& store = DataHandle::shareInstance();
  store.addPhotoImd(Photo::initAddSign());
  EXPECT_TRUE(store.photoAtIndexPath(ui::IndexPath::forRow(0, 0)));
  EXPECT_FALSE(store.photoAtIndexPath(ui::IndexPath::forRow(1, 0)));
  EXPECT_FALSE(store.photoAtIndexPath(ui::IndexPath::forRow(-1, 0)));
  bool done = false;
  // A starting value that the block has to overwrite, so the check below cannot pass on an
  // untouched variable.
  std::string error = "unset";
  store.downloadPhotoThumbnailsWithCompletionBlock(-1, [&](const std::string& e) {
    done = true;
    error = e;
  });
  // The block is waited for, not expected by the time the call returns.
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(error, "");
  // The batch added nothing; the add tile is still the only record.
  EXPECT_EQ(store.photosArray()->size(), 1u);
}

TEST_F(AlbumRecordsTest, ABatchKeepsItsOrderAndANonPictureThumbnailFails) {
  // The answer has status 200, so the failure has to come from the body not being a picture, not
  // from the request.
  server_.setHandler("/live-res/user/image/bad-s.jpg",
                     [](const testnet::RecordedRequest&) { return testnet::Answer::text(200, "no picture here"); }, false);
  auto& store = DataHandle::shareInstance();
  // The add tile takes index 0, which is why the batch below goes in at index 1.
  store.addPhotoImd(Photo::initAddSign());
  store.insertUri("bad.jpg", 1);
  store.insertUri("missing.mp4", 2);
  size_t updates = 0;
  // The block counts into a local variable by reference, so the observer is removed before the
  // test leaves its scope.
  auto token = plat::NotificationCenter::defaultCenter().addObserverForName(
      Photo::kContentUpdateNotification, {}, [&](const plat::Notification&) { ++updates; });
  bool done = false;
  store.downloadPhotoThumbnailsWithCompletionBlock(1, [&](const std::string&) { done = true; });
  // The queued names are taken up by the call itself, before any download has ended, so a second
  // batch would not fetch them again.
  EXPECT_TRUE(store.photoThumbUrlsArray().empty());
  ASSERT_TRUE(runUntil([&] { return done; }));
  plat::NotificationCenter::defaultCenter().removeObserver(token);
  const PhotoArray& list = *store.photosArray();
  ASSERT_EQ(list.size(), 3u);
  // Inserted one by one at index 1: the batch ends up reversed there.
  EXPECT_EQ(list[1]->getURI(), "missing-s.jpg");
  EXPECT_EQ(list[1]->get_Type(), "2");
  // bad-s.jpg went in first at index 1, and missing-s.jpg, put in at the same index, moved it to
  // 2.
  EXPECT_EQ(list[2]->getURI(), "bad-s.jpg");
  EXPECT_EQ(list[2]->getStatus(), Photo::kStatusFailed);
  EXPECT_EQ(list[1]->getStatus(), Photo::kStatusFailed);
  // Two downloads end, so there may be one notice for both or one for each, but not none.
  EXPECT_GE(updates, 1u);
  EXPECT_LE(updates, 2u) << "finished downloads are told coalesced";
}

// Tests of the whole album screen, with the seeded content and FeedService behind the loopback
// server. The teacher is signed in at first; a test that needs an empty album, or a visitor, signs
// in another account before it opens the screen.
class AlbumScreenTest : public feedtest::FeedScreenTest {
 protected:
  void SetUp() override {
    FeedScreenTest::SetUp();
    std::random_device device;
    // The random number keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes.
    files_ = std::filesystem::temp_directory_path() / ("tavolen-album-" + std::to_string(device()));
    DataHandle::shareInstance().clear();
    std::string error;
    // The order matters: the content is loaded, then applied to the server, then the service is
    // installed on it. A failed step ends the set-up with its error text.
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    feed_ = std::make_unique<testnet::FeedService>(server_);
    ASSERT_TRUE(feed_->install(files_.string(), &error)) << error;
    // The login token comes from the loaded content, so this has to follow the load. If the uid
    // were not among the accounts, nobody would be signed in and nothing would fail here.
    for (const auto& account : content_.accounts()) {
      if (account.uid == kTeacher) apptest::signIn(account.uid, account.loginToken);
    }
  }
  void TearDown() override {
    // The screen goes first, since an album that owns the store empties it as it is destroyed. The
    // store is cleared after the base fixture is down, and the folder is removed once the service
    // that was given it is gone.
    screen_.reset();
    FeedScreenTest::TearDown();
    DataHandle::shareInstance().clear();
    feed_.reset();
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(files_, ec);
  }
  void open(const std::string& owner) {
    screen_ = std::make_shared<PhotoViewController>();
    // The owner is set before the push, because the first page's request already carries it as
    // target_uid.
    screen_->setUserId(owner);
    pushed(screen_);
  }
  // Counts records of the store, not cells on the screen; the add tile and a loading placeholder
  // count too.
  size_t shown() const { return DataHandle::shareInstance().photosArray()->size(); }
  // Only a running download counts as not ready. A failed record passes and so does an empty list,
  // so the tests wait for a number of records along with it.
  bool allReady() const {
    for (const auto& p : *DataHandle::shareInstance().photosArray()) {
      if (p->getStatus() == Photo::kStatusDownloading) return false;
    }
    return true;
  }
  // Gives null when the collection view has no cell for the item, so callers check it. Positions
  // include the add tile where there is one.
  std::shared_ptr<PhotoCell> cellAt(int item) {
    window_->layoutIfNeeded();
    return std::dynamic_pointer_cast<PhotoCell>(
        screen_->photoCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forRow(item, 0)));
  }

  std::filesystem::path files_;
  testnet::LocalContent content_;
  std::unique_ptr<testnet::FeedService> feed_;
  std::shared_ptr<PhotoViewController> screen_;
};

TEST_F(AlbumScreenTest, TheFirstPageSendsNoCursorAndTheNextTheSmallestTime) {
  open(kTeacher);
  // Four seeded items and the add tile.
  ASSERT_TRUE(runUntil([&] { return shown() == 5 && allReady(); }));
  const auto first = lastTo(AlbumMgr::kLoadApi);
  EXPECT_EQ(first.field("last_update_time").value_or(""), "-1");
  EXPECT_EQ(first.field("page_size").value_or(""), "24");
  EXPECT_EQ(first.field("target_uid").value_or(""), kTeacher);
  // Newest first after the add tile; the cursor is the oldest time.
  const PhotoArray& list = *DataHandle::shareInstance().photosArray();
  EXPECT_TRUE(list[0]->isAddSign());
  EXPECT_EQ(list[1]->getURI(), "local/course/300001-s.jpg");
  EXPECT_EQ(list[2]->getURI(), "local/video/intro-s.jpg");
  EXPECT_TRUE(list[2]->isVideo());
  EXPECT_EQ(screen_->lastTime(), seeded::servedTime(1799049600));
  // Asks for the next page directly, without scrolling. A placeholder record stands in the list
  // until the answer is in, so the wait below looks for its removal and not only for the request.
  screen_->handleMoreData(PhotoViewController::kMorePageSize);
  ASSERT_TRUE(runUntil([&] { return countOf(AlbumMgr::kLoadApi) == 2 && !screen_->presudoPhoto(); }));
  const auto next = lastTo(AlbumMgr::kLoadApi);
  // The smallest time of the first page goes out as the cursor, now with the smaller page size of
  // 6.
  EXPECT_EQ(next.field("last_update_time").value_or(""), seeded::servedTimeText(1799049600));
  EXPECT_EQ(next.field("page_size").value_or(""), "6");
  settle();
  EXPECT_EQ(shown(), 5u) << "nothing older; the placeholder is gone";
}

TEST_F(AlbumScreenTest, AnEmptyOwnAlbumShowsTheAddTileAndItsFirstUploadSetsTheCursor) {
  // Replaces the teacher's sign-in from SetUp, so that the album opened next is the user's own and
  // an empty one.
  for (const auto& account : content_.accounts()) {
    if (account.uid == "100001") apptest::signIn(account.uid, account.loginToken);
  }
  open("100001");
  ASSERT_TRUE(runUntil([&] { return countOf(AlbumMgr::kLoadApi) == 1 && !screen_->bContentLoading(); }));
  settle();
  ASSERT_EQ(shown(), 1u);
  auto tile = cellAt(0);
  ASSERT_TRUE(tile);
  EXPECT_FALSE(tile->buttonCamera()->isHidden());
  EXPECT_TRUE(tile->photoImageView()->isHidden());
  // Without any item the cursor stays at -1, the value that asks for the first page.
  EXPECT_EQ(screen_->lastTime(), -1);
  EXPECT_EQ(screen_->navigationItem()->rightBarButtonItem()->title(), "选择");

  // A picture wider than 800 goes up at 800 with a 200-wide thumbnail.
  const double before = plat::Clock::current().unixSeconds();
  screen_->uploadImage(pictureFile(1000, 500, "album-wide.jpg"));
  ASSERT_TRUE(runUntil([&] { return countOf("account/photo/upload") == 1; }));
  const auto upload = lastTo("account/photo/upload");
  // Two parts in a fixed order: the picture, then its thumbnail.
  ASSERT_EQ(upload.files.size(), 2u);
  auto large = ui::Image::imageWithData(std::vector<uint8_t>(upload.files[0].data.begin(), upload.files[0].data.end()));
  auto small = ui::Image::imageWithData(std::vector<uint8_t>(upload.files[1].data.begin(), upload.files[1].data.end()));
  ASSERT_TRUE(large && small);
  EXPECT_EQ(large->pixelWidth(), 800);
  EXPECT_EQ(small->pixelWidth(), 200);
  EXPECT_NE(upload.files[0].fileName.find("100001-"), std::string::npos);
  // The last four characters, ".jpg", give way to "-s.jpg": a name such as 100001-5.jpg would pair
  // with 100001-5-s.jpg. The store's naming rule depends on this.
  EXPECT_EQ(upload.files[1].fileName, upload.files[0].fileName.substr(0, upload.files[0].fileName.size() - 4) + "-s.jpg");
  ASSERT_TRUE(runUntil([&] { return shown() == 2 && allReady(); }));
  // The cast drops the fraction of the second, so an upload stamped in whole seconds passes even
  // within the second in which it started.
  EXPECT_GE(screen_->lastTime(), static_cast<int64_t>(before));
  const PhotoArray& list = *DataHandle::shareInstance().photosArray();
  EXPECT_EQ(list[1]->getStatus(), Photo::kStatusReady) << "the served thumbnail of the upload";
  // The next page starts below the upload, so it is not fetched again.
  screen_->handleMoreData(PhotoViewController::kMorePageSize);
  ASSERT_TRUE(runUntil([&] { return countOf(AlbumMgr::kLoadApi) == 2 && !screen_->presudoPhoto(); }));
  settle();
  // The add tile and the one upload; a cursor still at -1 would have brought the same picture a
  // second time.
  EXPECT_EQ(shown(), 2u);

  // Narrower than 200: its own size twice.
  screen_->uploadImage(pictureFile(150, 90, "album-narrow.jpg"));
  ASSERT_TRUE(runUntil([&] { return countOf("account/photo/upload") == 2; }));
  const auto narrow = lastTo("account/photo/upload");
  ASSERT_EQ(narrow.files.size(), 2u);
  // Pictures are only made smaller: 150 is below both limits, so neither part is stretched.
  for (const auto& part : narrow.files) {
    auto p = ui::Image::imageWithData(std::vector<uint8_t>(part.data.begin(), part.data.end()));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixelWidth(), 150);
  }
}

TEST_F(AlbumScreenTest, AVideoGoesUpExportedWithItsFirstPictureAsThumbnailAndShowsAsAVideo) {
  for (const auto& account : content_.accounts()) {
    if (account.uid == "100001") apptest::signIn(account.uid, account.loginToken);
  }
  open("100001");
  ASSERT_TRUE(runUntil([&] { return countOf(AlbumMgr::kLoadApi) == 1 && !screen_->bContentLoading(); }));
  const std::string picked = plat::AppPaths::documents() + "/album-picked.mp4";
  // A real movie file is needed, since the upload exports it and takes a picture from it.
  ASSERT_TRUE(movietest::writeMovie(picked, 10, 10, 320, 240));
  screen_->uploadVideo(picked);
  ASSERT_TRUE(runUntil([&] { return countOf("account/photo/upload") == 1; }));
  const auto upload = lastTo("account/photo/upload");
  ASSERT_EQ(upload.files.size(), 2u);
  const std::string& movie = upload.files[0].fileName;
  // Guards the substr calls below, whose size() - 4 would wrap around on a shorter name.
  ASSERT_GT(movie.size(), 4u);
  EXPECT_EQ(movie.substr(movie.size() - 4), ".mp4");
  EXPECT_NE(movie.find("100001-"), std::string::npos);
  EXPECT_EQ(upload.files[1].fileName, movie.substr(0, movie.size() - 4) + "-s.jpg");
  // The field "types" occurs once for each file, so all its values are gathered in order; they
  // have to line up with the movie first and the picture second.
  std::vector<std::string> types;
  for (const auto& [name, value] : upload.bodyFields) {
    if (name == "types") types.push_back(value);
  }
  EXPECT_EQ(types, (std::vector<std::string>{"video", "image"}));
  // The exported movie, then its first picture.
  ASSERT_GT(upload.files[0].data.size(), 8u);
  // An MP4 file opens with a four-byte box size followed by the box type "ftyp", so bytes 4 to 7
  // tell a movie from any other data.
  EXPECT_EQ(std::string(upload.files[0].data.begin() + 4, upload.files[0].data.begin() + 8), "ftyp");
  auto first = ui::Image::imageWithData(std::vector<uint8_t>(upload.files[1].data.begin(), upload.files[1].data.end()));
  ASSERT_TRUE(first);
  EXPECT_GT(first->pixelWidth(), 0);
  // The new item follows the add tile as a video, its served thumbnail in.
  ASSERT_TRUE(runUntil([&] { return shown() == 2 && allReady(); }));
  const PhotoArray& list = *DataHandle::shareInstance().photosArray();
  EXPECT_TRUE(list[1]->isVideo());
  // The record keeps the thumbnail's name, though it stands for the movie; the movie's name is
  // worked out from it and the type.
  EXPECT_EQ(list[1]->getURI(), upload.files[1].fileName);
  EXPECT_EQ(list[1]->getStatus(), Photo::kStatusReady);
  settle();
  auto cell = cellAt(1);
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->buttonVideo()->isHidden());
}

TEST_F(AlbumScreenTest, AnotherUsersAlbumHasNoButtonNoAddTileAndNoSelection) {
  for (const auto& account : content_.accounts()) {
    if (account.uid == "100001") apptest::signIn(account.uid, account.loginToken);
  }
  open(kTeacher);
  // Four and not five, as a visitor gets no add tile.
  ASSERT_TRUE(runUntil([&] { return shown() == 4 && allReady(); }));
  EXPECT_EQ(screen_->title(), "TA的Tavolen相册");
  EXPECT_FALSE(screen_->navigationItem()->rightBarButtonItem());
  for (const auto& p : *DataHandle::shareInstance().photosArray()) EXPECT_FALSE(p->isAddSign());
  for (int i = 0; i < 4; ++i) {
    auto cell = cellAt(i);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->buttonSelect()->isHidden());
    EXPECT_TRUE(cell->buttonCamera()->isHidden());
    // Without the add tile everything moves up by one, so the video is at index 1 here and at 2 in
    // the teacher's own album.
    EXPECT_EQ(!cell->buttonVideo()->isHidden(), i == 1) << "the video mark on the video";
  }
}

TEST_F(AlbumScreenTest, DeletionSendsTheVisibleSelectionFivePositionsAtATime) {
  open(kTeacher);
  ASSERT_TRUE(runUntil([&] { return shown() == 5 && allReady(); }));
  // Nothing selected: no request, and edit mode ends.
  screen_->doEditMode();
  EXPECT_TRUE(screen_->bEditMode());
  // Even with nothing to send, the walk has to come to its end and leave edit mode.
  screen_->executeDelete();
  ASSERT_TRUE(runUntil([&] { return !screen_->bEditMode(); }));
  settle();
  EXPECT_EQ(countOf(AlbumMgr::kDeleteApi), 0u);

  screen_->doEditMode();
  window_->layoutIfNeeded();
  // Selected at positions 1, 2 and 4 (the add tile is position 0).
  for (int item : {1, 2, 4}) {
    auto cell = cellAt(item);
    ASSERT_TRUE(cell);
    ASSERT_FALSE(cell->buttonSelect()->isHidden());
    ASSERT_TRUE(finger_->tapView(*cell->buttonSelect()));
    EXPECT_TRUE(cell->isSelected());
  }
  screen_->executeDelete();
  // The walk sends at position 4, then pauses half a second.
  ASSERT_TRUE(runUntil([&] { return countOf(AlbumMgr::kDeleteApi) == 1; }));
  // The pause runs on the test's clock, so edit mode holds until that clock is moved on.
  EXPECT_TRUE(screen_->bEditMode());
  clock_->advanceSeconds(PhotoViewController::kDeletePauseSeconds);
  ASSERT_TRUE(runUntil([&] { return !screen_->bEditMode(); }));
  settle();
  ASSERT_EQ(countOf(AlbumMgr::kDeleteApi), 1u);
  // Each address has a comma before it, the first one too. They are the originals' names, so the
  // video's thumbnail intro-s.jpg goes out as intro.mp4.
  EXPECT_EQ(lastTo(AlbumMgr::kDeleteApi).field("uris").value_or(""),
            ",local/course/300001.jpg,local/video/intro.mp4,local/post/400001.jpg");
  // Three of the five records are gone, leaving the add tile and what was at position 3.
  ASSERT_EQ(shown(), 2u);
  EXPECT_EQ((*DataHandle::shareInstance().photosArray())[1]->getURI(), "local/post/400002-s.jpg");
  // The server kept only the one left.
  screen_->refreshData();
  // A fresh load gives the same two tiles, so the deletion reached the server and not just the
  // store.
  ASSERT_TRUE(runUntil([&] { return countOf(AlbumMgr::kLoadApi) == 2 && shown() == 2 && allReady(); }));
}

TEST_F(AlbumScreenTest, ThreeSelectedVisibleCellsAtPositionsZeroOneAndFourGoInOneRequest) {
  // A full page, scrolled one row down so that the add tile is out of
  // sight: the walk's positions count the visible cells only.
  Json::Value page(Json::arrayValue);
  // 24 items fill the first page. Each is a second older than the one before, which keeps album-0
  // to album-23 in this order after the add tile.
  for (int i = 0; i < 24; ++i) {
    Json::Value item(Json::objectValue);
    item["uri"] = "album-" + std::to_string(i) + ".jpg";
    item["type"] = 1;
    item["last_update_time"] = 1799049600 - i;
    page.append(item);
  }
  server_.setAnswer("/liveapi/account/photo/load", testnet::Answer::envelope(0, "", page));
  open(kTeacher);
  ASSERT_TRUE(runUntil([&] { return shown() == 25 && allReady(); }));
  settle();
  screen_->doEditMode();
  // Three tiles in a row with two gaps of 2 points. On a screen of 376 a tile is 124 wide, and an
  // offset of 126 moves just the first row out of sight.
  const double row = (ui::Screen::mainScreen().bounds().width() - 4) / 3;
  screen_->photoCollectionView()->setContentOffset({0, row + 2});
  window_->layoutIfNeeded();
  auto visible = screen_->photoCollectionView()->indexPathsForVisibleItems();
  // Sorted, because the positions below count from the first visible item and the view's own order
  // is not relied on.
  std::sort(visible.begin(), visible.end());
  // Six or more visible cells, so the walk has something left after the five positions of its
  // first step.
  ASSERT_GT(visible.size(), 5u);
  const int first = visible[0].row;
  ASSERT_GT(first, 0) << "the add tile is out of sight";
  std::string expected;
  for (int position : {0, 1, 4}) {
    auto cell = cellAt(first + position);
    ASSERT_TRUE(cell);
    ASSERT_FALSE(cell->buttonSelect()->isHidden());
    ASSERT_TRUE(finger_->tapView(*cell->buttonSelect()));
    ASSERT_TRUE(cell->isSelected());
    // The add tile is row 0, so row n shows album-(n - 1). If the first visible row is 3, rows 3,
    // 4 and 7 are tapped and album-2, album-3 and album-6 are expected.
    expected += ",album-" + std::to_string(first + position - 1) + ".jpg";
  }
  screen_->executeDelete();
  ASSERT_TRUE(runUntil([&] { return countOf(AlbumMgr::kDeleteApi) == 1; }));
  // One request holds all three, though position 4 in the view is a later row of the album: the
  // walk counts from the first visible cell.
  EXPECT_EQ(lastTo(AlbumMgr::kDeleteApi).field("uris").value_or(""), expected);
  // After the pause the walk ends with nothing left to send.
  clock_->advanceSeconds(PhotoViewController::kDeletePauseSeconds);
  ASSERT_TRUE(runUntil([&] { return !screen_->bEditMode(); }));
  settle();
  EXPECT_EQ(countOf(AlbumMgr::kDeleteApi), 1u);
  // 25 records less the three deleted; the add tile, though out of sight, is still counted.
  EXPECT_EQ(shown(), 22u);
}

TEST_F(AlbumScreenTest, AThumbnailThatIsNoPictureFailsAndItsTileShowsTheHeadPicture) {
  // A page of a video whose thumbnail answers with text, then a served
  // picture.
  Json::Value page(Json::arrayValue);
  // One thumbnail that fails and one that loads, side by side, so the failure is seen to stay with
  // its own record.
  for (const auto& [uri, type] : {std::pair<const char*, int>{"album-text.mp4", 2}, {"local/course/300001.jpg", 1}}) {
    Json::Value item(Json::objectValue);
    item["uri"] = uri;
    item["type"] = type;
    item["last_update_time"] = 1799049600;
    page.append(item);
  }
  server_.setAnswer("/liveapi/account/photo/load", testnet::Answer::envelope(0, "", page));
  server_.setHandler("/live-res/user/image/album-text-s.jpg",
                     [](const testnet::RecordedRequest&) { return testnet::Answer::text(200, "no picture here"); }, false);
  open(kTeacher);
  // allReady takes a failed record as done, so this wait ends although one thumbnail never becomes
  // a picture.
  ASSERT_TRUE(runUntil([&] { return shown() == 3 && allReady(); }));
  settle();
  const PhotoArray& list = *DataHandle::shareInstance().photosArray();
  ASSERT_EQ(list[1]->getURI(), "album-text-s.jpg");
  EXPECT_EQ(list[1]->getStatus(), Photo::kStatusFailed);
  EXPECT_EQ(list[2]->getStatus(), Photo::kStatusReady);
  auto failed = cellAt(1);
  ASSERT_TRUE(failed);
  auto picture = failed->photoImageView()->image();
  ASSERT_TRUE(picture);
  // The tile does not stay empty: it gets the bundled picture "head", which the tile beside it
  // must not show.
  EXPECT_EQ(picture->name(), "head");
  EXPECT_FALSE(failed->buttonVideo()->isHidden()) << "a failed video keeps its mark";
  auto ready = cellAt(2)->photoImageView()->image();
  ASSERT_TRUE(ready);
  EXPECT_NE(ready->name(), "head");
}

TEST_F(AlbumScreenTest, AnEarlierAlbumThatGoesLateLeavesTheNextOnesRecords) {
  open(kTeacher);
  ASSERT_TRUE(runUntil([&] { return shown() == 5 && allReady(); }));
  // The first screen is still held while the next one loads, then goes.
  auto earlier = screen_;
  open(kTeacher);
  ASSERT_TRUE(runUntil([&] { return shown() == 5 && allReady(); }));
  // The store remembers which screen its records belong to; the newer screen has taken it over
  // while the earlier one still lives.
  EXPECT_EQ(DataHandle::shareInstance().owner(), screen_.get());
  // Drops the test's last hold on the first screen. It no longer owns the store, so going away
  // must not empty it.
  earlier.reset();
  EXPECT_EQ(shown(), 5u);
  // The owner empties the store as it goes.
  auto last = std::make_shared<PhotoViewController>();
  last->setUserId(kTeacher);
  // Asking for the view loads it, which is enough to make this screen the owner without pushing
  // it.
  last->view();
  EXPECT_EQ(DataHandle::shareInstance().owner(), last.get());
  // Makes sure the store is not empty, so that the count of 0 after the reset shows the owner's
  // clearing.
  DataHandle::shareInstance().addPhotoImd(Photo::initAddSign());
  last.reset();
  EXPECT_EQ(shown(), 0u);
  EXPECT_EQ(DataHandle::shareInstance().owner(), nullptr);
}

TEST_F(AlbumScreenTest, TheSeededTeachersOwnAlbumIsDrawnAndATileOpensTheBrowser) {
  open(kTeacher);
  ASSERT_TRUE(runUntil([&] { return shown() == 5 && allReady(); }));
  pass();
  auto picture = drawn(*window_, "album_own_teacher");
  ASSERT_TRUE(picture);
  // Starts at 1, because the add tile has no thumbnail to compare.
  for (int item = 1; item < 5; ++item) {
    auto cell = cellAt(item);
    ASSERT_TRUE(cell && cell->window());
    EXPECT_EQ(cell->get_Photo()->getStatus(), Photo::kStatusReady);
    // A served thumbnail, not the white grid nor the grey "head".
    const ui::Color c = apptest::pixelOfView(*picture, *cell, {cell->bounds().width() / 4, cell->bounds().height() / 4});
    // White would mean that the tile was ready in the store but not drawn.
    EXPECT_FALSE(apptest::nearColour(c, 0xFFFFFF)) << item << " " << apptest::describeColour(c);
  }
  auto video = cellAt(2);
  EXPECT_FALSE(video->buttonVideo()->isHidden());
  auto add = cellAt(0);
  EXPECT_FALSE(add->buttonCamera()->isHidden());

  // The tap is on the tile outside edit mode, where it opens the photo instead of selecting it.
  ASSERT_TRUE(finger_->tapView(*cellAt(1)));
  pass();
  std::shared_ptr<PhotoBrowserView> browser;
  // The browser lies directly on the window, above the navigation, so it is looked for among the
  // window's subviews and not as a controller.
  for (const auto& v : window_->subviews()) {
    if (auto b = std::dynamic_pointer_cast<PhotoBrowserView>(v)) browser = b;
  }
  ASSERT_TRUE(browser) << "the tile opens the photo browser";
  // The index is the position in the store's list, in which the add tile is 0, so the first photo
  // is 1.
  EXPECT_EQ(browser->currentPhotoIndex(), 1);
  // The same list object and not a copy: the browser and the album share their records.
  EXPECT_EQ(browser->photoArray(), DataHandle::shareInstance().photosArray());
  auto shot = drawn(*window_, "album_browser");
  ASSERT_TRUE(shot);
}

}  // namespace albumtest
