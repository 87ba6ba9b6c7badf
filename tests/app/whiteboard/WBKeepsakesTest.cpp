// The whiteboard's background picture and keepsakes against the loopback
// application server with the live-room service: the dated upload names,
// the upload from the picker with its courseware note in a lesson and in a
// live class (where the course's extension is written), refused and failed
// uploads, the background's note and the long-press menu, the viewer's
// enlarged background, and the album picture with the controls given back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQImageArrayModel.h"
#include "app/feed/BQImageArrayView.h"
#include "app/feed/NoteModel.h"
#include "app/live/LiveModel.h"
#include "app/whiteboard/WBBgView.h"
#include "app/whiteboard/WBColorView.h"
#include "app/whiteboard/WBToolView.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/WorkQueue.h"
#include "platform/Json.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/LocalSavedPhotosAlbum.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Toast.h"
#include "tests/app/live/LiveTestSupport.h"

namespace wbkeepsakestest {

// requestsTo takes these paths with "/liveapi/" in front, while answer and countOf take them bare.
constexpr const char* kUploadApi = "base/upload/multi";
constexpr const char* kCoursewareApi = "account/courseware/add";
constexpr const char* kFavoritesApi = "account/favorites/add";
constexpr const char* kModifyApi = "multilive/course/modify";
// The parts are day, user id, seconds and random number; the thumbnail puts "-s" before the
// extension. 1458000000 is exactly midnight UTC at the start of 15 March 2016, so a day reckoned
// in a zone behind UTC would read 20160314.
constexpr const char* kName = "20160315/10234-1458000000-48213.jpg";
constexpr const char* kThumbnail = "20160315/10234-1458000000-48213-s.jpg";

// Drives a recogniser's handler with the state it reports.
class ScriptedPress : public plat::ui::LongPressGestureRecognizer {
 public:
  // The handler handed to the base is empty because the tests pass the press to the board's
  // longPress themselves; only the state it reports matters.
  ScriptedPress() : LongPressGestureRecognizer([](plat::ui::GestureRecognizer&) {}) {}
  void enter(plat::ui::GestureState state) { setState(state); }
};

class WBKeepsakesTest : public livetest::LiveTest {
 protected:
  // The base goes first, since the answers below are set on the server it provides. Each test then
  // starts with a shared album of its own, no menu or alert left over, and every service answering
  // with success unless it says otherwise.
  void SetUp() override {
    LiveTest::SetUp();
    seed("10234", "token-10234", R"({"nickname": "Lin", "user_type": "1"})");
    album_ = std::make_shared<plat::ui::LocalSavedPhotosAlbum>();
    plat::ui::SavedPhotosAlbum::setShared(album_);
    plat::ui::MenuController::sharedMenuController().resetForTesting();
    plat::ui::AlertView::resetForTesting();
    answerUpload(0);
    answer(kCoursewareApi, 0, Json::Value(Json::objectValue));
    answer(kFavoritesApi, 0, Json::Value(Json::objectValue));
    // A fixed number makes the upload names predictable. It is below a million already, so it
    // shows up in the name unchanged.
    WBViewController::setNameRandomForTesting([] { return 48213u; });
    // The observer is registered under this fixture's address, which is also the key TearDown
    // removes it by.
    NotificationUtil::registerNotification(
        this, [this](const plat::Notification& n) { chosen_.push_back(n.userInfo); }, "Wb_BackgroundImgUrl");
  }
  // The observer captures the fixture, so it has to go before the fixture does. The page is
  // cleared while the board still exists, and the base, on which all of this stands, is taken down
  // last.
  void TearDown() override {
    NotificationUtil::removeObserver(this);
    if (board_) {
      board_->view()->removeFromSuperview();
      board_->clearPage();
    }
    board_.reset();
    // The number source is static and would outlive the test; an empty function takes it away
    // again.
    WBViewController::setNameRandomForTesting({});
    plat::ui::SavedPhotosAlbum::setShared(nullptr);
    plat::ui::MenuController::sharedMenuController().resetForTesting();
    plat::ui::AlertView::resetForTesting();
    LiveTest::TearDown();
  }
  // The upload's answer; its per-file kinds and names come after signing,
  // as the local content's answer for it says.
  void answerUpload(int code) {
    testnet::Route route;
    route.answer = testnet::Answer::envelope(code, "", Json::Value(Json::objectValue));
    route.unsignedFields = {"types", "filenames"};
    server_.setRoute("/liveapi/" + std::string(kUploadApi), route);
  }
  // Lets `seconds` pass and waits until the delayed calls due ran.
  void pass(double seconds) {
    // Three steps: run the main loop for the time itself, let the background queue finish handing
    // over what fell due, then send a marker the same way and wait for it to arrive.
    plat::MainLoop::main().runFor(plat::seconds(seconds));
    // Delayed calls fall due on the background queue, whose threads may
    // post them to the main loop after a later marker: let them go first.
    plat::WorkQueue::global().drain();
    bool marker = false;
    TimeUtil::delayCall(0, [&] { marker = true; });
    // A fatal assertion in a helper returns from the helper only, so a test that calls pass
    // carries on after a timeout here.
    ASSERT_TRUE(runUntil([&] { return marker; }));
  }
  // A one-to-one board with no course attached. "room-1" comes back as the record_id of the
  // courseware note, and having no course is why a lesson sends no course change.
  void openLesson() {
    board_ = std::make_shared<WBViewController>();
    board_->setIsAvPair(true);
    board_->setRecode_id("room-1");
    board_->setTager_id("7002");
    board_->setIds("@TGS#lesson", std::string("10234"), std::string("teacher"));
    root_->view()->addSubview(board_->view());
  }
  // The third id decides the role: "teacher" for the one who draws, none for a viewer. course_ext
  // is left as it is, so a test can fill it in before calling this.
  void openLive(bool master) {
    course_->course_id = livetest::kCourse;
    course_->course_title = "Small talk that works";
    course_->teacher_uid = 200001;
    board_ = WBViewController::initWithShowType(kWBShowTypeLive);
    // The board shares this object with the fixture, so a change it makes to the course can be
    // read from course_.
    board_->setLiveinfo(course_);
    board_->setLiveVC(root_);
    board_->setRecode_id(livetest::kCourse);
    board_->setTager_id(moneytest::kTeacherUid);
    board_->setIds("@TGS#live", std::nullopt, master ? std::optional<std::string>("teacher") : std::nullopt);
    root_->view()->addSubview(board_->view());
  }
  // A picture file in the temporary folder.
  std::string pictureFile(int width, int height) {
    auto picture = std::make_shared<plat::ui::Image>(width, height, 1);
    // One opaque colour throughout, so the file stays small. The path is fixed, and a second call
    // writes over the first picture.
    for (uint32_t& p : picture->mutablePixels()) p = 0xFF3366CCu;
    const std::string path = plat::AppPaths::temporary() + "/board.jpg";
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(plat::FileManager::writeAtomically(path, picture->jpegData(0.9)));
    return path;
  }
  // An upload repeats a field name once for each file, so all values are gathered in the order the
  // request holds them; the first type and the first name belong to the first file.
  std::vector<std::string> bodyValues(const testnet::RecordedRequest& r, const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& [key, value] : r.bodyFields) {
      if (key == name) out.push_back(value);
    }
    return out;
  }
  Json::Value noteContent(const std::string& api) const {
    // Reads the latest request, so wait until one has arrived: back() on an empty list is
    // undefined. Content that does not parse becomes a null value, whose members read as empty
    // instead of ending the test.
    return plat::json::parse(fieldOf(requestsTo("/liveapi/" + api).back(), "content")).value_or(Json::Value());
  }
  // The failure reporter's lines of the whiteboard screen.
  std::vector<std::string> bugReports() const {
    std::vector<std::string> texts;
    for (const auto& r : requestsTo("/liveapi/base/bug/gather")) {
      const std::string text = fieldOf(r, "text");
      // Other screens may report to the same service; the page line, with the controller's name in
      // it, picks out the whiteboard's own reports.
      if (text.find("页面：WBViewController-") != std::string::npos) texts.push_back(text);
    }
    return texts;
  }
  std::shared_ptr<plat::ui::LocalSavedPhotosAlbum> album_;
  std::shared_ptr<WBViewController> board_;
  // Made with the fixture and not in openLive, so that a test can prepare the course before the
  // board sees it.
  std::shared_ptr<LiveModel> course_ = std::make_shared<LiveModel>();
  // What each background notification carried, in order of arrival; an empty list means that no
  // new background was announced.
  std::vector<Json::Value> chosen_;
};

TEST(WBBackgroundNames, TheDayTheUserTheSecondsAndTheRandomPartAlwaysBelowAMillion) {
  struct Case {
    uint32_t random;
    const char* name;
    const char* thumbnail;
  };
  // The random part is the remainder after division by 1000000: 1048213 gives 48213, and the
  // largest 32-bit value, 4294967295, gives 967295. It is not padded, so 0 stays a single digit.
  for (const Case& c : {Case{48213, kName, kThumbnail},
                        Case{1048213, kName, kThumbnail},
                        Case{0, "20160315/10234-1458000000-0.jpg", "20160315/10234-1458000000-0-s.jpg"},
                        Case{4294967295u, "20160315/10234-1458000000-967295.jpg",
                             "20160315/10234-1458000000-967295-s.jpg"}}) {
    SCOPED_TRACE(c.random);
    const auto names = WBViewController::backgroundImageNames("20160315", "10234", "1458000000", c.random);
    EXPECT_EQ(names.first, c.name);
    EXPECT_EQ(names.second, c.thumbnail);
  }
}

// Follows one picture the whole way: picked, kept as temp.jpg, fitted and uploaded with its
// thumbnail, then recorded as courseware and announced to the views.
TEST_F(WBKeepsakesTest, APickedPictureUploadsUnderItsDatedNamesAndStaysALessonsCourseware) {
  signInAs("10234", "token-10234");
  openLesson();
  board_->doCamera();
  auto picker = std::dynamic_pointer_cast<plat::ui::ImagePickerController>(board_->presentedViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->sourceType(), plat::ui::ImagePickerSourceType::PhotoLibrary);
  EXPECT_FALSE(picker->allowsEditing());
  // A photograph's worst case: pixels JPEG cannot make small.
  auto picture = std::make_shared<plat::ui::Image>(1600, 1200, 1);
  // A small generator with a fixed seed: the same noise on every run, wrapping at 32 bits. The
  // shift drops the low eight bits, which vary least in such a generator, and the top byte is set
  // to make each pixel opaque.
  uint32_t state = 7;
  for (uint32_t& p : picture->mutablePixels()) {
    state = state * 1664525u + 1013904223u;
    p = 0xFF000000u | (state >> 8);
  }
  // The clock stands at the expected second only while pick runs. The names must therefore be
  // settled during the pick, not later when the upload leaves.
  clock_->setWallTime(std::chrono::system_clock::from_time_t(1458000000));
  ASSERT_TRUE(picker->pick(picture));
  clock_->setWallTime(std::chrono::system_clock::now());
  const std::string kept = plat::AppPaths::documents() + "/temp.jpg";
  // Checked before the main loop runs again, so the copy has to be written within the pick itself.
  EXPECT_TRUE(plat::FileManager::fileExists(kept));
  pass(1);
  EXPECT_EQ(board_->presentedViewController(), nullptr) << "the picker went";

  // The note follows the upload's success, so once it has arrived the upload is recorded too and
  // can be read below.
  ASSERT_TRUE(runUntil([&] { return countOf(kCoursewareApi) == 1; }));
  const auto upload = requestsTo("/liveapi/" + std::string(kUploadApi)).back();
  EXPECT_EQ(bodyValues(upload, "types"), (std::vector<std::string>{"image", "image"}));
  EXPECT_EQ(bodyValues(upload, "filenames"), (std::vector<std::string>{kName, kThumbnail}));
  ASSERT_EQ(upload.files.size(), 2u);
  // Only fitted pictures travel: 800 and 200 points wide at the most.
  for (size_t i = 0; i < 2; ++i) {
    const auto sent = plat::ui::Image::imageWithData(std::vector<uint8_t>(upload.files[i].data.begin(), upload.files[i].data.end()));
    ASSERT_NE(sent, nullptr);
    // The full picture comes first and the thumbnail second. These are upper bounds, not exact
    // sizes: from a picture 1600 wide, at most 800 points and 512000 bytes, then at most 200
    // points and 102400 bytes.
    EXPECT_LE(sent->size().width, i == 0 ? 800 : 200);
    EXPECT_LE(upload.files[i].data.size(), (i == 0 ? 500u : 100u) * 1024);
  }

  const auto courseware = requestsTo("/liveapi/" + std::string(kCoursewareApi)).back();
  // A lesson's note has record type 2 and a live class's has 1; the record id is the room in the
  // one and the course in the other.
  EXPECT_EQ(fieldOf(courseware, "record_type"), "2");
  EXPECT_EQ(fieldOf(courseware, "record_id"), "room-1");
  const Json::Value content = noteContent(kCoursewareApi);
  // The title comes from the course, and a lesson has none.
  EXPECT_EQ(content["title"].asString(), "");
  EXPECT_EQ(content["imageurl"].asString(), kName);
  ASSERT_EQ(chosen_.size(), 1u) << "the background view and the drawing view hear of it";
  EXPECT_EQ(chosen_[0]["backgroundImgUrl"].asString(), kName);
  EXPECT_EQ(countOf(kModifyApi), 0u) << "no course in a lesson";
}

TEST_F(WBKeepsakesTest, InALiveClassTheNoteCarriesTheCourseAndTheCourseKeepsTheBackground) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  // Both values differ from what the upload should leave behind, so the checks below can tell a
  // rewritten extension from an untouched one.
  course_->course_ext = R"({"wb_status": 0, "wb_bg_url": "old.jpg"})";
  openLive(true);
  board_->uploadBackgroundImg(pictureFile(300, 200));
  // Nothing here relies on which of the two requests comes first, so the test waits for both.
  ASSERT_TRUE(runUntil([&] { return countOf(kModifyApi) == 1 && countOf(kCoursewareApi) == 1; }));
  // The clock is not held in this test, so the name is read from the request instead of compared
  // with kName. The first name is the full picture's.
  const std::string name = bodyValues(requestsTo("/liveapi/" + std::string(kUploadApi)).back(), "filenames").at(0);

  const auto courseware = requestsTo("/liveapi/" + std::string(kCoursewareApi)).back();
  EXPECT_EQ(fieldOf(courseware, "record_type"), "1");
  EXPECT_EQ(fieldOf(courseware, "record_id"), livetest::kCourse);
  EXPECT_EQ(noteContent(kCoursewareApi)["title"].asString(), "Small talk that works");

  const auto modify = requestsTo("/liveapi/" + std::string(kModifyApi)).back();
  EXPECT_EQ(fieldOf(modify, "course_id"), livetest::kCourse);
  const Json::Value ext = plat::json::parse(fieldOf(modify, "course_ext")).value_or(Json::Value());
  EXPECT_EQ(ext["wb_status"].asInt(), 1);
  EXPECT_EQ(ext["wb_bg_url"].asString(), name);
  EXPECT_EQ(course_->course_ext, fieldOf(modify, "course_ext")) << "the course in hand changes too";
  // The change must leave these fields out altogether; has_value tells a missing field from one
  // sent empty.
  for (const char* absent : {"live_url", "playback_url", "im_room_id", "inner_room_id"}) {
    EXPECT_FALSE(modify.field(absent).has_value()) << absent;
  }
  // The server kept it for viewers who come later (a request is recorded
  // as it arrives, before its answer is stored).
  ASSERT_TRUE(runUntil([&] {
    const auto kept = server_.store().query("SELECT fields FROM live_room WHERE course_id = ?", {livetest::kCourse});
    return kept.size() == 1u && kept.front()["fields"].asString().find(name) != std::string::npos;
  }));
}

TEST_F(WBKeepsakesTest, ARefusedOrFailedUploadReachesOnlyTheFailureReporterAndCode208NotEvenThat) {
  answer("base/bug/gather", 0, Json::Value(Json::objectValue));
  // Signed in first, or the wait for the sign-out at the end would pass without proving anything.
  signInAs("10234", "token-10234");
  openLesson();
  const std::string path = pictureFile(300, 200);

  // Two kinds of failure: here the server answers properly with an error code in its envelope,
  // which the report quotes; further down the HTTP request itself fails with 503 and a body that
  // is not JSON, so only the start of the message is checked.
  answerUpload(500);
  board_->uploadBackgroundImg(path);
  ASSERT_TRUE(runUntil([&] { return bugReports().size() == 1; }));
  EXPECT_NE(bugReports()[0].find("上传画板背景失败：500"), std::string::npos) << bugReports()[0];

  server_.setAnswer("/liveapi/" + std::string(kUploadApi), testnet::Answer::text(503, "down"));
  board_->uploadBackgroundImg(path);
  ASSERT_TRUE(runUntil([&] { return bugReports().size() == 2; }));
  EXPECT_NE(bugReports()[1].find("上传画板背景失败："), std::string::npos);

  answerUpload(208);
  // The count includes the two uploads that failed above, so the third is measured against it.
  const size_t uploads = countOf(kUploadApi);
  board_->uploadBackgroundImg(path);
  ASSERT_TRUE(runUntil([&] { return countOf(kUploadApi) == uploads + 1; }));
  ASSERT_TRUE(runUntil([] { return !LoginMgr::sharedInstance().isLogin(); })) << "signed out instead";
  // Gives a late report or note time to arrive, since the checks that follow are about things that
  // must not happen.
  settle();
  EXPECT_EQ(bugReports().size(), 2u);
  EXPECT_TRUE(chosen_.empty()) << "the board keeps its background";
  EXPECT_EQ(countOf(kCoursewareApi), 0u);
}

TEST_F(WBKeepsakesTest, AnUnreadableFileOrAnEmptyPickUploadsNothing) {
  openLesson();
  board_->uploadBackgroundImg(plat::AppPaths::temporary() + "/missing.jpg");
  EXPECT_EQ(accounttest::shownToastText(), "read image file error");
  board_->doCamera();
  auto picker = std::dynamic_pointer_cast<plat::ui::ImagePickerController>(board_->presentedViewController());
  ASSERT_NE(picker, nullptr);
  // The media type says image but no image is given. The delegate method is called directly, as
  // the picker's own pick is used with a picture.
  plat::ui::PickedMediaInfo empty;
  empty.mediaType = plat::ui::kMediaTypeImage;
  board_->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, empty);
  EXPECT_EQ(accounttest::shownToastText(), "pick image failed");
  // The failed pick must still close the picker, and it has to be gone before doCamera presents
  // the next one.
  pass(1);
  EXPECT_EQ(board_->presentedViewController(), nullptr);
  board_->doCamera();
  picker = std::dynamic_pointer_cast<plat::ui::ImagePickerController>(board_->presentedViewController());
  ASSERT_NE(picker, nullptr);
  picker->cancel();
  pass(1);
  EXPECT_EQ(board_->presentedViewController(), nullptr);
  settle();
  EXPECT_EQ(countOf(kUploadApi), 0u);
}

TEST_F(WBKeepsakesTest, EachLoadedBackgroundBecomesTheFavouriteNoteTheLongPressMenuOffers) {
  openLive(false);
  auto press = std::make_shared<ScriptedPress>();
  board_->view()->addGestureRecognizer(press);
  press->enter(plat::ui::GestureState::Began);
  board_->longPress(*press);
  EXPECT_FALSE(plat::ui::MenuController::sharedMenuController().isMenuVisible()) << "before any picture";

  struct Case {
    std::string value;
    bool menu;
  };
  // The menu needs a value of at least ten characters: "short.jpg" has nine and gets none,
  // "0123456789" has ten and does. The note is made in either case.
  for (const Case& c : {Case{"short.jpg", false}, Case{"0123456789", true}, Case{kName, true}}) {
    SCOPED_TRACE(c.value);
    // Hides the menu of the case before, which would otherwise count as this one's.
    plat::ui::MenuController::sharedMenuController().setMenuVisible(false, false);
    Json::Value info(Json::objectValue);
    info["backgroundImgUrl"] = c.value;
    // The sizes travel as decimal text; the note holds them as numbers, 200 and 300.
    info["height"] = "200.000000";
    info["width"] = "300.000000";
    NotificationUtil::postNotification("Wb_BGImage_Chance", {}, info);
    EXPECT_NE(board_->strimgurl(), c.value) << "0.2 s later";
    pass(0.2);
    ASSERT_EQ(board_->strimgurl(), c.value);
    ASSERT_NE(board_->note(), nullptr);
    EXPECT_EQ(board_->note()->imageurl, c.value);
    board_->longPress(*press);
    EXPECT_EQ(plat::ui::MenuController::sharedMenuController().isMenuVisible(), c.menu);
  }
  // The viewer's note names the course, its title and its teacher.
  EXPECT_EQ(board_->note()->record_id, livetest::kCourse);
  EXPECT_EQ(board_->note()->user_id, "200001");
  EXPECT_EQ(board_->note()->title, "Small talk that works");
  EXPECT_EQ(board_->note()->record_type, 1);
  EXPECT_FLOAT_EQ(board_->note()->heigh, 200);
  EXPECT_FLOAT_EQ(board_->note()->weith, 300);
  // Only as the press begins.
  plat::ui::MenuController::sharedMenuController().setMenuVisible(false, false);
  // The picture still qualifies for a menu here, so it is the state alone that keeps it away.
  press->enter(plat::ui::GestureState::Changed);
  board_->longPress(*press);
  EXPECT_FALSE(plat::ui::MenuController::sharedMenuController().isMenuVisible());

  press->enter(plat::ui::GestureState::Began);
  board_->longPress(*press);
  const auto items = plat::ui::MenuController::sharedMenuController().visibleItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "Keep as note");
  // Stands for the user's tap on the item. The note sent is that of the last case, kName.
  ASSERT_TRUE(plat::ui::MenuController::sharedMenuController().performItem(WBViewController::kResendAction));
  ASSERT_TRUE(runUntil([&] { return countOf(kFavoritesApi) == 1; }));
  const auto favourite = requestsTo("/liveapi/" + std::string(kFavoritesApi)).back();
  EXPECT_EQ(fieldOf(favourite, "record_rel_uid"), "200001");
  EXPECT_EQ(noteContent(kFavoritesApi)["imageurl"].asString(), kName);
  ASSERT_TRUE(runUntil([] { return accounttest::shownToastText() == "Added"; }));

  // Forgotten by the playback's clearing: no menu again.
  board_->deleteNoteImageUrl();
  EXPECT_FALSE(board_->strimgurl().has_value());
  board_->longPress(*press);
  EXPECT_FALSE(plat::ui::MenuController::sharedMenuController().isMenuVisible());
  // And never while the room switches the menu off.
  board_->handlerBgChangeWithWidth("300", "200", kName);
  board_->setDisEnabledLongPress(true);
  board_->longPress(*press);
  EXPECT_FALSE(plat::ui::MenuController::sharedMenuController().isMenuVisible());
}

TEST_F(WBKeepsakesTest, AViewersDoubleTapOpensTheBackgroundEnlarged) {
  openLive(false);
  auto tap = std::make_shared<plat::ui::TapGestureRecognizer>([](plat::ui::GestureRecognizer&) {});
  // The enlarged view hangs directly on the window, not on the board. The pointers are borrowed
  // from the window and must not be used once a viewer is removed.
  auto viewers = [&] {
    std::vector<BQImageArrayView*> found;
    for (const auto& v : window_->subviews()) {
      if (auto* viewer = dynamic_cast<BQImageArrayView*>(v.get())) found.push_back(viewer);
    }
    return found;
  };
  board_->handlerTapGesture(*tap);
  EXPECT_TRUE(viewers().empty()) << "no background";

  struct Case {
    std::string value;
    std::string address;
  };
  const std::string base = AppServerMgr::sharedInstance().getResUrl();
  // A full web address is used as it stands, and a plain name goes behind the resource address and
  // "user/image/". The bare word "http" counts as a name: those four letters alone do not make an
  // address.
  for (const Case& c : {Case{kName, base + "user/image/" + kName},
                        Case{"http://pictures.example/b.jpg", "http://pictures.example/b.jpg"},
                        Case{"http", base + "user/image/http"}}) {
    SCOPED_TRACE(c.value);
    board_->modifyWbBg(c.value);
    ASSERT_EQ(board_->bgView()->getCurImageUrl(), c.value);
    board_->handlerTapGesture(*tap);
    const auto open = viewers();
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(open[0]->array().size(), 1u);
    EXPECT_EQ(open[0]->array()[0]->bigIma(), c.address);
    EXPECT_EQ(open[0]->array()[0]->thumbnail(), c.address);
    EXPECT_EQ(open[0]->array()[0]->imageId(), "0");
    const plat::ui::Rect f = board_->view()->frame();
    // The viewer grows out of the board's frame drawn in by 30 points on each side, hence 60 less
    // in width and in height.
    EXPECT_EQ(open[0]->fromRect(), (plat::ui::Rect{{f.origin.x + 30, f.origin.y + 30}, {f.width() - 60, f.height() - 60}}));
    open[0]->removeFromSuperview();
  }
  // Not in a lesson, nor for the one who draws.
  board_->clearPage();
  board_->view()->removeFromSuperview();
  openLesson();
  board_->modifyWbBg(kName);
  board_->handlerTapGesture(*tap);
  EXPECT_TRUE(viewers().empty());
}

TEST_F(WBKeepsakesTest, SavingALessonsBoardGivesTheControlsBackALiveClassKeepsThemHidden) {
  namespace ui = plat::ui;
  struct Case {
    bool live;
  };
  for (const Case& c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.live ? "live class" : "lesson");
    if (board_) {
      board_->clearPage();
      board_->view()->removeFromSuperview();
    }
    if (c.live) openLive(true);
    else openLesson();
    // The item list's first button has to stay last: the live class's check below stops one short
    // of the end and looks at the list as a whole instead.
    std::vector<ui::View*> controls = {board_->toolView(), board_->colorView(), board_->buttonBrush(),
                                       board_->buttonCamera(), board_->buttonVideo(), board_->buttonHangup(),
                                       board_->itemlist()->getbtn(0)};
    std::vector<bool> before;
    // A control that does not exist reads as not hidden, both before and after, so it cannot upset
    // the comparison.
    for (ui::View* v : controls) before.push_back(v && v->isHidden());
    if (!c.live) {
      EXPECT_FALSE(board_->buttonCamera()->isHidden());
      EXPECT_FALSE(board_->buttonHangup()->isHidden());
    }
    const size_t saved = ui::LocalSavedPhotosAlbum::photoPaths().size();
    // Clears the alert of the round before, so that the single alert expected below belongs to
    // this save.
    ui::AlertView::resetForTesting();
    board_->doSave();
    // The save finishes on the background queue; until it is drained the new file may not be there
    // to count.
    plat::WorkQueue::global().drain();
    ASSERT_EQ(ui::LocalSavedPhotosAlbum::photoPaths().size(), saved + 1);
    std::vector<bool> after;
    for (ui::View* v : controls) after.push_back(v && v->isHidden());
    EXPECT_EQ(after, before);
    if (c.live) {
      // Everything stays out of sight: the strips and buttons, and the item
      // list with its fold button.
      for (size_t i = 0; i + 1 < after.size(); ++i) EXPECT_TRUE(after[i]) << i;
      EXPECT_TRUE(board_->itemlist()->isHidden());
    }
    const auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "");
    EXPECT_EQ(alerts[0]->message(), "Saved to the photo album");
    EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"OK", "Cancel"}));
  }
}

TEST_F(WBKeepsakesTest, TheAlbumPictureIsTheBoardWithoutItsControlsAndTheMarkAtItsCorner) {
  openLesson();
  board_->doSave();
  plat::WorkQueue::global().drain();
  const auto paths = plat::ui::LocalSavedPhotosAlbum::photoPaths();
  ASSERT_FALSE(paths.empty());
  const auto saved = plat::ui::Image::imageWithContentsOfFile(paths.back());
  ASSERT_NE(saved, nullptr);
  const auto mark = plat::ui::Image::imageNamed("mark@3x.png");
  ASSERT_NE(mark, nullptr);
  // The hang-up button's place shows the board, not the button.
  const plat::ui::Rect hangup = board_->buttonHangup()->frame();
  // The view is measured in points and the saved picture in pixels; this factor turns one into the
  // other for each sample below.
  const double scale = saved->pixelWidth() / board_->view()->bounds().width();
  const auto at = [&](double x, double y) {
    return saved->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  // The reference colour, from the middle of the top edge. The other samples are compared with it,
  // so the test needs no fixed board colour.
  const plat::ui::Color board = at(board_->view()->bounds().width() / 2, 5);
  const plat::ui::Color under = at(hangup.midX(), hangup.midY());
  EXPECT_NEAR(under.red, board.red, 0.02);
  EXPECT_NEAR(under.green, board.green, 0.02);
  EXPECT_NEAR(under.blue, board.blue, 0.02);
  // The mark, twice its size, ends 20 points inside the bottom right.
  const plat::ui::Size m = mark->size();
  const double w = board_->view()->bounds().width(), h = board_->view()->bounds().height();
  bool marked = false;
  // Searches the rectangle where the mark should lie and stops at the first point that differs
  // clearly from the board in one channel. A mark 40 points wide, for example, would be looked for
  // from w - 100 up to w - 20.
  for (double x = w - 20 - 2 * m.width; x < w - 20 && !marked; x += 1) {
    for (double y = h - 20 - 2 * m.height; y < h - 20 && !marked; y += 1) {
      const plat::ui::Color c = at(x, y);
      marked = std::abs(c.red - board.red) > 0.1 || std::abs(c.green - board.green) > 0.1 ||
               std::abs(c.blue - board.blue) > 0.1;
    }
  }
  EXPECT_TRUE(marked);
  // Samples a row one point below the mark's lower edge, from one point right of its right edge to
  // the side of the picture.
  for (double x = w - 19; x < w; x += 1) {
    const plat::ui::Color c = at(x, h - 19);
    EXPECT_NEAR(c.red, board.red, 0.02) << "nothing past the margin";
  }
}

}  // namespace wbkeepsakestest
