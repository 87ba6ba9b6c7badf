// The picture row: thumbnail sizes, row heights from the model, the local
// file or the "head" picture, remote thumbnails from the loopback resource
// server, the viewer opened at the picture, the menu and deleting.
#include <gtest/gtest.h>

#include "app/chat/BQChatImageCell.h"
#include "app/feed/BQImageArrayMgr.h"
#include "app/feed/BQImageArrayModel.h"
#include "app/feed/BQImageArrayView.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/UIViewMorlin.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TouchInjector.h"
#include "tests/app/chat/ChatMediaTestSupport.h"
#include "tests/app/chat/ChatRowsTestSupport.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace chatpicturestest {

// The other side of the conversation in these tests: sender of the received pictures and, where a
// test uses the picture list, the user whose list is selected. Cell and list must name the same
// peer for a message to be found in the list.
constexpr const char* kPicturePeer = "6001";

class ChatPicturesTest : public chatmediatest::ChatMediaTest {
 protected:
  void SetUp() override {
    ChatMediaTest::SetUp();
    // The picture list sits behind sharedInstance() and outlives a test, so entries left by one
    // test would change the list sizes and page numbers of the next. It is reset before and after
    // each test.
    BQImageArrayMgr::resetForTesting();
  }
  void TearDown() override {
    BQImageArrayMgr::resetForTesting();
    ChatMediaTest::TearDown();
  }
  // Builds the model a row is filled from. inMsg picks both the direction and the sender, the peer
  // for a received picture and the signed-in user for a sent one. Both paths start out equal; a
  // test that must tell the large picture from the thumbnail sets pathBig itself.
  static std::shared_ptr<BQChatImageModel> pictureModel(const std::string& path, bool inMsg, int64_t time = 1767225600) {
    auto model = std::make_shared<BQChatImageModel>();
    model->path = path;
    model->pathBig = path;
    model->inMsg = inMsg;
    model->msg = chatrowstest::message(time, !inMsg, inMsg ? kPicturePeer : chattest::kUid, {});
    return model;
  }
  std::shared_ptr<BQChatImageCell> pictureCell() {
    auto cell = std::make_shared<BQChatImageCell>();
    // 300 points hold the tallest row of these tests, a 200-point box with 30 points around it.
    UIViewMorlin::setHeight(*cell, 300);
    // The cell must hang in the window before a touch can reach it or its position can be
    // converted to window coordinates. It also counts as one of the window's subviews.
    window_->addSubview(cell);
    return cell;
  }
  // The address carries the port the loopback server is listening on, so it can only be built at
  // run time. A name resolves to a file in resourcesFolder(), where a test puts the pictures it
  // wants found.
  std::string remote(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + "/live-res/" + name;
  }
  static std::string writePicture(const std::string& name, int width, int height) {
    const std::string path = plat::AppPaths::documents() + "/" + name;
    plat::FileManager::writeAtomically(path, viewkittest::noisePicture(width, height)->jpegData(0.8));
    return path;
  }
  // The identifier doubles as the thumbnail, as these tests look only at which entries are listed
  // and in what order.
  static std::shared_ptr<BQImageArrayModel> listed(const std::string& id, double time) {
    auto entry = std::make_shared<BQImageArrayModel>();
    entry->setImageId(id);
    entry->setThumbnail(id);
    entry->setTime(time);
    return entry;
  }
  static std::vector<std::string> listedIds() {
    std::vector<std::string> ids;
    for (const auto& e : BQImageArrayMgr::sharedInstance().array()) ids.push_back(e->imageId());
    return ids;
  }
};

TEST_F(ChatPicturesTest, PicturesFitTheTwoHundredPointBox) {
  auto cell = pictureCell();
  struct Case {
    plat::ui::Size picture;
    plat::ui::Size box;
  };
  // The picture is scaled by the smaller of 200/width and 200/height: 300x600 shrinks by a third
  // to 100x200. 1000x100 would become 200x20, so its height is raised to 45. A size with a zero
  // side has no usable proportions and gets the smallest box, 200x45.
  const Case cases[] = {{{400, 300}, {200, 150}}, {{300, 600}, {100, 200}}, {{1000, 100}, {200, 45}},
                        {{200, 200}, {200, 200}}, {{0, 0}, {200, 45}},      {{0, 50}, {200, 45}}};
  // One cell goes through all the sizes, as a reused row does, so a frame left over from the
  // previous picture would fail the next case.
  for (const Case& c : cases) {
    cell->setImaViewSize(c.picture);
    EXPECT_EQ(cell->imaView()->frame().size, c.box) << c.picture.width << "x" << c.picture.height;
    EXPECT_EQ(cell->bubble()->frame().size, c.box);
    // The cover lies inside the picture view, hence the comparison with that view's bounds and not
    // its frame.
    EXPECT_EQ(cell->coverView()->frame(), cell->imaView()->bounds());
    EXPECT_EQ(UIViewMorlin::top(*cell->headView()), UIViewMorlin::top(*cell->bubble()));
  }
}

// heightForModel also writes to the model: it fills in picWidth and picHeight when they are
// unknown, then derives the height from them. The size checks therefore have to follow the height
// call.
TEST_F(ChatPicturesTest, RowHeightsStoreThePictureSizeFirst) {
  // No size and no file: the "head" picture's proportions.
  auto none = pictureModel(plat::AppPaths::documents() + "/missing.png", false);
  const auto head = plat::ui::Image::imageNamed("head");
  ASSERT_TRUE(head);
  const double headHeight = std::min(head->size().height / head->size().width * 200, 200.0);
  // The box height is held between 45 and 200, and the row adds 30 points to it.
  EXPECT_EQ(BQChatImageCell::heightForModel(*none), std::max(headHeight, 45.0) + 30);
  EXPECT_EQ(none->picWidth, head->size().width);
  EXPECT_EQ(none->picHeight, head->size().height);
  // A local file gives its own size.
  auto local = pictureModel(writePicture("wide.jpg", 300, 100), false);
  // 300x100 scales to 200 by 66.67, which is above the 45 minimum, so the row is about 96.67 high.
  // The third has no exact binary value, hence the tolerance.
  EXPECT_NEAR(BQChatImageCell::heightForModel(*local), 200.0 / 3 + 30, 1e-9);
  EXPECT_EQ(local->picWidth, 300);
  EXPECT_EQ(local->picHeight, 100);
  // A known size is used as it is, whatever the file.
  auto known = pictureModel(plat::AppPaths::documents() + "/wide.jpg", true);
  known->picWidth = 100;
  known->picHeight = 1000;
  EXPECT_EQ(BQChatImageCell::heightForModel(*known), 230);
  // 100x10 widened to 200 would be 20 high; the minimum of 45 plus 30 gives 75.
  known->picHeight = 10;
  EXPECT_EQ(BQChatImageCell::heightForModel(*known), 75);
}

TEST_F(ChatPicturesTest, LocalPicturesShowTheFileOrTheHeadPicture) {
  auto cell = pictureCell();
  cell->setContent(pictureModel(writePicture("tall.jpg", 300, 600), false));
  ASSERT_TRUE(cell->imaView()->image());
  EXPECT_EQ(cell->imaView()->image()->pixelWidth(), 300);
  EXPECT_EQ(cell->imaView()->frame().size, (plat::ui::Size{100, 200}));
  EXPECT_EQ(cell->ima(), cell->imaView()->image());
  // The same cell is filled again, so the tall picture must give way to the "head" picture and not
  // stay on screen.
  cell->setContent(pictureModel(plat::AppPaths::documents() + "/gone.jpg", false));
  ASSERT_TRUE(cell->imaView()->image());
  EXPECT_EQ(cell->imaView()->image()->name(), "head");
  EXPECT_EQ(cell->ima()->name(), "head");
  // A folder is no picture file either.
  cell->setContent(pictureModel(plat::AppPaths::documents(), false));
  EXPECT_EQ(cell->imaView()->image()->name(), "head");
}

TEST_F(ChatPicturesTest, RemoteThumbnailsLoadOrLeaveTheSmallestBox) {
  ASSERT_TRUE(plat::FileManager::writeAtomically(resourcesFolder() + "/t.jpg",
                                                 viewkittest::noisePicture(400, 300)->jpegData(0.8)));
  auto cell = pictureCell();
  cell->setContent(pictureModel(remote("t.jpg"), true));
  // The thumbnail arrives after setContent has returned. The frame size is the signal that it was
  // applied: 400x300 halved is 200x150.
  ASSERT_TRUE(runUntil([&] { return cell->imaView()->frame().size == plat::ui::Size{200, 150}; }));
  ASSERT_TRUE(cell->imaView()->image());
  // Only the view is scaled; the picture keeps its own 400 pixels.
  EXPECT_EQ(cell->imaView()->image()->pixelWidth(), 400);

  auto other = pictureCell();
  other->setContent(pictureModel(remote("none.jpg"), true));
  ASSERT_TRUE(runUntil([&] { return other->imaView()->frame().size == plat::ui::Size{200, 45}; }));
  // Runs on after the box was reached, to show that nothing later resizes it.
  settle();
  EXPECT_EQ(other->imaView()->frame().size, (plat::ui::Size{200, 45}));
}

TEST_F(ChatPicturesTest, OnlyARemotePictureOpensTheViewerAtItsMessage) {
  auto picture = pictureModel(remote("t.jpg"), true, 1767225700);
  const std::string msgId = picture->msg->msgId();
  // The viewer finds its page by this identifier, so an empty one would make the match below
  // meaningless.
  ASSERT_FALSE(msgId.empty());
  BQImageArrayMgr::sharedInstance().setUser(kPicturePeer);
  BQImageArrayMgr::sharedInstance().add(listed("first", 1));
  // The message stands between two others, so page 1 proves a lookup; opening at the first or the
  // last entry would give 0 or 2.
  BQImageArrayMgr::sharedInstance().add(listed(msgId, 2));
  BQImageArrayMgr::sharedInstance().add(listed("last", 3));

  auto local = pictureCell();
  local->setContent(pictureModel(writePicture("sending.jpg", 40, 40), false));
  local->layoutIfNeeded();
  // Counted after the cell was added, so that one more subview could only be a viewer.
  const size_t before = window_->subviews().size();
  plat::ui::TouchInjector finger(*window_);
  finger.tap(plat::ui::TouchInjector::centerInWindow(*local->bubble()));
  plat::MainLoop::main().runFor(plat::seconds(0.5));
  EXPECT_EQ(window_->subviews().size(), before) << "a picture still being sent opens nothing";

  auto cell = pictureCell();
  // Moved down so that the bubble's place in the window differs from its place in the cell; the
  // start rectangle below must use the former.
  UIViewMorlin::setTop(*cell, 40);
  cell->setContent(picture);
  // The server has no such picture: its failed load sizes the row first,
  // so it cannot land between the sizing below and the tap.
  ASSERT_TRUE(runUntil([&] { return cell->imaView()->frame().size == plat::ui::Size{200, 45}; }));
  // Gives the bubble a 200x150 size, the one the viewer has to start from.
  cell->setImaViewSize(plat::ui::Size{400, 300});
  finger.tap(plat::ui::TouchInjector::centerInWindow(*cell->bubble()));
  plat::MainLoop::main().runFor(plat::seconds(0.5));
  auto viewer = std::dynamic_pointer_cast<BQImageArrayView>(window_->subviews().back());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->array().size(), 3u);
  EXPECT_EQ(viewer->currentPage(), 1u);
  const plat::ui::Point origin = cell->bubble()->convertPointToView(plat::ui::Point{0, 0}, nullptr);
  EXPECT_NEAR(viewer->fromRect().origin.x, origin.x, 1e-9);
  EXPECT_NEAR(viewer->fromRect().origin.y, origin.y, 1e-9);
  EXPECT_EQ(viewer->fromRect().size, (plat::ui::Size{200, 150}));
}

TEST_F(ChatPicturesTest, TheMenuAddsOnlyReceivedRemotePictures) {
  auto cell = pictureCell();
  struct Case {
    bool remotePicture;
    bool inMsg;
    bool add;
  };
  // Adding needs both conditions, a remote address and a received message; the second and third
  // case each break one of them. Deleting is offered in all three, copying in none.
  for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    cell->setContent(pictureModel(c.remotePicture ? remote("t.jpg") : plat::AppPaths::documents() + "/x.jpg", c.inMsg));
    EXPECT_EQ(cell->canPerformAction(kChatMenuAdd, nullptr), c.add);
    EXPECT_TRUE(cell->canPerformAction(kChatMenuDelete, nullptr));
    EXPECT_FALSE(cell->canPerformAction(kChatMenuCopy, nullptr));
  }
}

TEST_F(ChatPicturesTest, NotesKeepTheLargePictureAndItsSize) {
  answer("account/favorites/add", 0);
  auto cell = pictureCell();
  auto person = pictureModel(remote("small.jpg"), true);
  // Differs from the thumbnail's address, so the saved note shows which of the two was taken.
  person->pathBig = remote("big.jpg");
  person->picWidth = 400;
  person->picHeight = 300;
  cell->setContent(person);
  cell->add();
  // The first request has to arrive before the cell is filled again, as the checks below rely on
  // the order of the two requests.
  ASSERT_TRUE(runUntil([&] { return countOf("account/favorites/add") == 1; }));
  // A large picture that is no address is not kept; a group's row is filed
  // under the group.
  auto group = pictureModel(remote("small.jpg"), true);
  group->pathBig = "local.jpg";
  group->groupId = "g1";
  group->groupName = "Phonics";
  group->groupOwnerId = "8001";
  group->groupOwnerName = "Ms Owner";
  cell->setContent(group);
  cell->add();
  ASSERT_TRUE(runUntil([&] { return countOf("account/favorites/add") == 2; }));
  const auto saved = requestsTo("/liveapi/account/favorites/add");
  ASSERT_EQ(saved.size(), 2u);
  struct Expect {
    const char* recordType;
    const char* recordId;
    const char* user;
    std::string imageurl;
    double weith;
    const char* groupname;
  };
  // A person's picture is filed under type 3 with the peer as both record and related user. A
  // group's goes under type 4 with the group as record and its owner as related user. The group's
  // model was given no size, so its width is saved as 0.
  const Expect expects[] = {{"3", kPicturePeer, kPicturePeer, remote("big.jpg"), 400, ""},
                            {"4", "g1", "8001", "", 0, "Phonics"}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fieldOf(saved[i], "record_type"), expects[i].recordType) << i;
    EXPECT_EQ(fieldOf(saved[i], "record_id"), expects[i].recordId) << i;
    EXPECT_EQ(fieldOf(saved[i], "record_rel_uid"), expects[i].user) << i;
    EXPECT_EQ(fieldOf(saved[i], "content_type"), "1") << i;
    // The content field is itself a JSON text within the request and has to be parsed a second
    // time.
    const std::optional<Json::Value> content = plat::json::parse(fieldOf(saved[i], "content"));
    ASSERT_TRUE(content && content->isObject()) << fieldOf(saved[i], "content");
    EXPECT_EQ((*content)["imageurl"].asString(), expects[i].imageurl) << i;
    EXPECT_EQ((*content)["weith"].asDouble(), expects[i].weith) << i;
    EXPECT_EQ((*content)["groupname"].asString(), expects[i].groupname) << i;
    EXPECT_EQ((*content)["text"].asString(), "") << i;
  }
}

TEST_F(ChatPicturesTest, DeletingTakesThePictureOutOfTheSelectedList) {
  auto withId = pictureModel(remote("a.jpg"), true);
  const std::string msgId = withId->msg->msgId();
  auto withoutId = pictureModel(plat::AppPaths::documents() + "/b.jpg", false);
  // With no message there is no message identifier, and the picture is looked up in the list by
  // its path instead.
  withoutId->msg.reset();
  BQImageArrayMgr::sharedInstance().setUser(kPicturePeer);
  BQImageArrayMgr::sharedInstance().add(listed(msgId, 1));
  BQImageArrayMgr::sharedInstance().add(listed(withoutId->path, 2));
  BQImageArrayMgr::sharedInstance().add(listed("kept", 3));
  auto cell = pictureCell();
  std::vector<plat::ui::IndexPath> deleted;
  cell->setDelectCell([&](const plat::ui::IndexPath& p) { deleted.push_back(p); });
  cell->setIndexPath(plat::ui::IndexPath::forRow(4, 0));
  cell->setContent(withId);
  cell->delete2();
  EXPECT_EQ(listedIds(), (std::vector<std::string>{withoutId->path, "kept"}));
  cell->setContent(withoutId);
  cell->delete2();
  // The first deletion removed the entry with the message's identifier, this one the entry with
  // the path; the unrelated entry stays.
  EXPECT_EQ(listedIds(), std::vector<std::string>{"kept"});
  EXPECT_EQ(BQImageArrayMgr::sharedInstance().user(), kPicturePeer);
  // The row's own callback runs once for each deletion, whichever way the entry was identified.
  EXPECT_EQ(deleted.size(), 2u);
  // Stored: the list reloads without them.
  BQImageArrayMgr::sharedInstance().setUser(kPicturePeer);
  EXPECT_EQ(listedIds(), std::vector<std::string>{"kept"});
}

}  // namespace chatpicturestest
