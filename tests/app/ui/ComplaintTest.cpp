// Reports: the reason sheet, the complaint screen's checks, its one
// multipart upload against the loopback application server (with the
// project's local answer), its outcomes and progress, the plain report and
// the notes and favourites requests.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/UserMgr.h"
#include "app/core/AppNotifications.h"
#include "app/core/LangUtil.h"
#include "app/feed/NoteModel.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/BQComplaintViewController.h"
#include "app/ui/ReportUtil.h"
#include "app/ui/ShowProgressView.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace complainttest {

// The signed-in user. The uid comes back twice in the upload: as login_uid and inside each
// picture's file name.
constexpr const char* kUid = "5001";
constexpr const char* kToken = "tok-5001";
// The full path as the server records it. The answer() helper is given the path without the
// leading /liveapi.
constexpr const char* kReportPath = "/liveapi/v2/base/report";

// Tests go through the real path from the reason sheet to the complaint screen. chooseReason()
// opens it, addPictures() fills it, tapSubmit() sends, and runUntil() waits for the server's
// answer to show.
class ComplaintTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The language is stored before initUserLanguage() is called, so that the texts compared here
    // are the English ones.
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
    apptest::signIn(kUid, kToken);
    // ReportUtil is one object for the whole process; without a reset here and in TearDown,
    // reasons and blocks of one test would reach the next.
    ReportUtil::sharedInstance().resetForTesting();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    root_ = std::make_shared<plat::ui::ViewController>();
    window_->setRootViewController(root_);
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    ReportUtil::sharedInstance().resetForTesting();
    // The finger works on the window, so it goes first, and the base class clears up only after
    // the screens are gone.
    finger_.reset();
    root_.reset();
    window_.reset();
    ManagerTest::TearDown();
  }
  // The complaint's answer; its per-file fields are added after signing.
  void answerReport(int code) {
    testnet::Route route;
    route.answer = testnet::Answer::envelope(code, "", Json::Value(Json::objectValue));
    // These two fields are not part of what the client signs. The server has to be told, or it
    // would count them in its own check of the signature.
    route.unsignedFields = {"types", "filenames"};
    server_.setRoute(kReportPath, route);
  }
  // Runs the main loop, which moves animations on. The delayed close goes by clock_ instead and
  // needs passCloseDelay().
  void advance(double seconds) { plat::MainLoop::main().runFor(plat::seconds(seconds)); }
  // The texts come from two tables: the complaint screen's own from "quilm", the reasons and
  // report messages from "kesra".
  static std::string quilm(const char* key) { return LangUtil::langForKey(key, "quilm"); }
  static std::string kesra(const char* key) { return LangUtil::langForKey(key, "kesra"); }
  // The project's own answers, as the local server set serves them.
  void serveLocalContent() {
    testnet::LocalContent content;
    std::string error;
    // An ASSERT in a helper returns from the helper only; the calling test still runs on after a
    // failed load.
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content.applyTo(server_, &error)) << error;
  }
  // Looks only at the window's direct subviews, where the sheet is placed, and gives null when no
  // sheet is open.
  std::shared_ptr<BQActionSheet> sheet() const {
    for (const auto& child : window_->subviews()) {
      if (auto s = std::dynamic_pointer_cast<BQActionSheet>(child)) return s;
    }
    return nullptr;
  }
  std::shared_ptr<plat::ui::Button> row(BQActionSheet& s, int64_t tag) const {
    std::shared_ptr<plat::ui::Button> found;
    // A std::function is used because the lambda has to call itself for nested views. The walk
    // does not stop at a match, so with equal tags the last one found wins.
    std::function<void(const plat::ui::View&)> walk = [&](const plat::ui::View& v) {
      for (const auto& child : v.subviews()) {
        auto b = std::dynamic_pointer_cast<plat::ui::Button>(child);
        if (b && b->tag() == tag) found = b;
        walk(*child);
      }
    };
    walk(s.panel());
    return found;
  }
  // Reports a user and taps the reason row with the finger; the screen it
  // opens, if any.
  std::shared_ptr<BQComplaintViewController> chooseReason(bool teacher, int64_t tag) {
    // Both blocks only count, so a test can show that neither was called. Owner and target are the
    // same user here.
    ReportUtil::sharedInstance().showalvwithtype(kReportKindUser, teacher, "7001", "7001", nullptr,
                                                 [this](const Json::Value&) { ++completions_; },
                                                 [this](const std::string&) { ++failures_; });
    // The sheet needs to finish sliding in before the finger can hit a row.
    advance(0.5);
    auto s = sheet();
    if (!s) return nullptr;
    auto button = row(*s, tag);
    // Every step that cannot go on gives null, so a null result says only that no complaint screen
    // opened; tests that expect null check the presented controller as well.
    if (!button || !finger_->tapView(*button)) return nullptr;
    advance(1);
    auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(root_->presentedViewController());
    if (!nav) return nullptr;
    return std::dynamic_pointer_cast<BQComplaintViewController>(nav->topViewController());
  }
  static void addPictures(BQComplaintViewController& screen, int count) {
    auto& photos = screen.getPhotos();
    for (int i = 0; i < count; ++i) {
      auto picture = std::make_shared<plat::ui::Image>(8, 8, 1);
      // Each picture gets its own opaque grey: number 1 is 0xFF111111, number 10 is 0xFFAAAAAA.
      for (uint32_t& p : picture->mutablePixels()) p = 0xFF000000u | static_cast<uint32_t>(i * 0x111111);
      // The last entry is the tile for adding, so pictures go in just before it: two added to
      // [tile] give [first, second, tile]. The list must never be empty, because end() - 1 would
      // then be invalid.
      photos.insert(photos.end() - 1, picture);
    }
    // The list was changed directly, so the grid has to be rebuilt to show it.
    screen.reloadGrid();
  }
  bool tapSubmit(BQComplaintViewController& screen) {
    auto* nav = screen.navigationController();
    if (!nav) return false;
    const auto& views = nav->navigationBar()->rightItemViews();
    // The submit button is the first item on the right of the bar; an empty bar gives false
    // instead of an invalid access.
    return !views.empty() && finger_->tapView(*views[0]);
  }
  std::optional<std::string> toastText() const {
    auto toast = plat::ui::Toast::current();
    // No toast and a toast with empty text stay distinct, and the result can be compared directly
    // with a string.
    if (!toast) return std::nullopt;
    return toast->text();
  }
  // The screen's own delayed close runs on the main loop once the clock
  // has passed its delay.
  void passCloseDelay() {
    // Moving the clock only makes the close due. It runs when the main loop next turns, so callers
    // follow this with runUntil().
    clock_->advance(std::chrono::milliseconds(1000));
    plat::WorkQueue::global().drain();
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::ViewController> root_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
  int completions_ = 0;
  int failures_ = 0;
};

// A teacher gets one extra reason at the front, which moves the others down by one: tag 0 is "Low
// quality tutoring" for a teacher and "Disturb the class" for anyone else.
TEST_F(ComplaintTest, TeachersGetFiveReasonsOthersFourInSheetOrder) {
  // The space at the end of "Improper behave " belongs to the key; the lookup would miss without
  // it.
  const std::vector<std::string> others = {kesra("Disturb the class"), kesra("Terror/porn"),
                                           kesra("Spam/Scam"), kesra("Improper behave ")};
  ReportUtil::sharedInstance().showalvwithtype(kReportKindUser, false, "1", "1", nullptr, {}, {});
  EXPECT_EQ(ReportUtil::sharedInstance().commentlist(), others);
  auto s = sheet();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->otherTitles(), others);
  // The cancel row comes after the reasons, so with rows 0 to 3 in use its index is 4.
  EXPECT_EQ(s->cancelButtonIndex(), 4);
  // The first sheet is taken away by hand, so the second call does not open on top of it.
  s->removeFromSuperview();

  ReportUtil::sharedInstance().showalvwithtype(kReportKindUser, true, "1", "1", nullptr, {}, {});
  const auto& teacher = ReportUtil::sharedInstance().commentlist();
  ASSERT_EQ(teacher.size(), 5u);
  EXPECT_EQ(teacher[0], kesra("Low quality tutoring"));
  EXPECT_EQ(std::vector<std::string>(teacher.begin() + 1, teacher.end()), others);
  EXPECT_EQ((*ReportUtil::sharedInstance().thedic())["type"].asString(), "2");
}

TEST_F(ComplaintTest, TheFirstReasonOfANonTeacherOpensTheComplaintScreenWithItsText) {
  auto screen = chooseReason(false, 0);
  ASSERT_TRUE(screen);
  const Json::Value& dic = *screen->paramsDic();
  // The test reads the very dictionary ReportUtil holds: what the sheet writes is what the screen
  // later sends.
  EXPECT_EQ(screen->paramsDic(), ReportUtil::sharedInstance().thedic()) << "one dictionary, shared";
  EXPECT_EQ(dic["content"].asString(), kesra("Disturb the class"));
  EXPECT_EQ(dic["target_id"].asString(), "7001");
  EXPECT_EQ(screen->title(), quilm("complaint"));
  EXPECT_EQ(screen->baseSourceType(), kPhotoSourceAlbum);
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->title(), quilm("submit"));
  EXPECT_EQ(screen->navigationItem()->leftBarButtonItem()->title(), quilm("cancel"));
}

TEST_F(ComplaintTest, TheCancelRowOpensNothingAndCallsNoBlock) {
  // Tag 4 is the cancel row for a user who is not a teacher.
  EXPECT_FALSE(chooseReason(false, 4));
  EXPECT_FALSE(root_->presentedViewController());
  // The reason's text is written only when a reason is picked, so after cancel the key must not
  // exist at all.
  EXPECT_FALSE((*ReportUtil::sharedInstance().thedic()).isMember("content"));
  EXPECT_EQ(completions_ + failures_, 0);
}

TEST_F(ComplaintTest, TooFewOrTooManyPicturesAreRefusedBeforeAnyRequest) {
  auto screen = chooseReason(false, 1);
  ASSERT_TRUE(screen);
  // The grid holds only the tile for adding, which does not count as a picture, so this is a
  // submit with none.
  ASSERT_TRUE(tapSubmit(*screen));
  EXPECT_EQ(toastText(), quilm("minimum_photo"));
  // Eleven pictures is the smallest number above the limit of ten.
  addPictures(*screen, 11);
  ASSERT_TRUE(tapSubmit(*screen));
  EXPECT_EQ(toastText(), quilm("can_not_exceed_10_photos"));
  // Gives a request that was wrongly started time to arrive; without the wait an empty list would
  // prove nothing.
  settle();
  EXPECT_TRUE(requestsTo(kReportPath).empty());
  // The overlay appears only once the checks have passed, so a refused submit leaves the screen
  // usable.
  EXPECT_FALSE(screen->showProgressView());
}

TEST_F(ComplaintTest, TenPicturesGoAsOneMultipartRequestAndTheLocalAnswerClosesTheScreen) {
  serveLocalContent();
  auto screen = chooseReason(false, 0);
  ASSERT_TRUE(screen);
  addPictures(*screen, 10);
  ASSERT_TRUE(tapSubmit(*screen));
  ASSERT_TRUE(screen->showProgressView());
  // The overlay lies on the window and not on the screen's view, so it covers the navigation bar
  // too.
  EXPECT_EQ(screen->showProgressView()->superview(), window_.get());
  ASSERT_TRUE(runUntil([&] { return toastText() == quilm("report_success"); }));
  const auto sent = requestsTo(kReportPath);
  ASSERT_EQ(sent.size(), 1u);
  const testnet::RecordedRequest& r = sent[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(fieldOf(r, "content"), kesra("Disturb the class"));
  EXPECT_EQ(fieldOf(r, "type"), "2");
  EXPECT_EQ(fieldOf(r, "owner_uid"), "7001");
  EXPECT_EQ(fieldOf(r, "login_uid"), kUid);
  EXPECT_EQ(fieldOf(r, "login_token"), kToken);
  std::vector<std::string> types;
  std::vector<std::string> names;
  // types and filenames occur once for each picture, so the raw list of fields is walked instead
  // of asking for one value by name.
  for (const auto& [name, value] : r.bodyFields) {
    if (name == "types") types.push_back(value);
    if (name == "filenames") names.push_back(value);
  }
  EXPECT_EQ(types, std::vector<std::string>(10, "image"));
  ASSERT_EQ(names.size(), 10u);
  ASSERT_EQ(r.files.size(), 10u);
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(r.files[i].fieldName, "files");
    // Part i and file name i must match, since names and data travel in separate parts of the
    // body.
    EXPECT_EQ(r.files[i].fileName, names[i]);
    // Every JPEG starts with the bytes FF D8, so the pictures were encoded before sending.
    EXPECT_EQ(r.files[i].data.substr(0, 2), std::string("\xFF\xD8")) << "JPEG data";
    EXPECT_NE(names[i].find(std::string(kUid) + "-"), std::string::npos) << names[i];
    EXPECT_EQ(names[i].substr(names[i].size() - 4), ".jpg");
    // Comparing each name with all earlier ones covers every pair; ten pictures sent together must
    // not share a name.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
    // Rebuilds the expected list with a comma before every name but the first, so the image field
    // must keep the order of the files.
    joined += (i ? "," : "") + names[i];
  }
  EXPECT_EQ(fieldOf(r, "image"), joined);

  EXPECT_TRUE(root_->presentedViewController()) << "closes only a second later";
  passCloseDelay();
  // The overlay goes when the close begins; the second of running time after it lets the dismissal
  // animation end.
  ASSERT_TRUE(runUntil([&] { return !screen->showProgressView(); }));
  advance(1);
  EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(ComplaintTest, TwoPicturesNameTwoUploadsSeparatedByOneComma) {
  answerReport(0);
  auto screen = chooseReason(false, 2);
  ASSERT_TRUE(screen);
  addPictures(*screen, 2);
  ASSERT_TRUE(tapSubmit(*screen));
  // Only the request matters here, so the test does not wait for the outcome on the screen.
  ASSERT_TRUE(runUntil([&] { return requestsTo(kReportPath).size() == 1; }));
  const std::string image = fieldOf(requestsTo(kReportPath)[0], "image");
  const size_t comma = image.find(',');
  // One comma, no second one, and text on both sides: the list has exactly two names and no empty
  // entry at either end.
  ASSERT_NE(comma, std::string::npos);
  EXPECT_EQ(image.find(',', comma + 1), std::string::npos);
  EXPECT_GT(comma, 0u);
  EXPECT_LT(comma + 1, image.size());
}

// A repeated report counts as settled: it has its own text but closes the screen after the delay,
// just as a success does.
TEST_F(ComplaintTest, ARepeatedComplaintShowsItsTextAndClosesAfterASecond) {
  answerReport(kReportRepeatedCode);
  auto screen = chooseReason(false, 0);
  ASSERT_TRUE(screen);
  addPictures(*screen, 1);
  ASSERT_TRUE(tapSubmit(*screen));
  ASSERT_TRUE(runUntil([&] { return toastText() == quilm("recomplaint"); }));
  // The overlay stays during the delay, which keeps the user from submitting again before the
  // screen closes.
  EXPECT_TRUE(screen->showProgressView());
  EXPECT_TRUE(root_->presentedViewController());
  passCloseDelay();
  ASSERT_TRUE(runUntil([&] { return !screen->showProgressView(); }));
  advance(1);
  EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(ComplaintTest, ATransportFailureKeepsTheScreenForAnotherTry) {
  testnet::Route closed;
  // The server drops the connection without an answer, so the client has no code to go by and
  // shows the general error text.
  closed.answer = testnet::Answer::closed();
  closed.unsignedFields = {"types", "filenames"};
  server_.setRoute(kReportPath, closed);
  auto screen = chooseReason(false, 0);
  ASSERT_TRUE(screen);
  addPictures(*screen, 1);
  ASSERT_TRUE(tapSubmit(*screen));
  ASSERT_TRUE(runUntil([&] { return toastText() == quilm("unknown_error"); }));
  EXPECT_FALSE(screen->showProgressView()) << "the overlay goes at once";
  // Going past the delay shows that no close was scheduled: the screen and its pictures remain for
  // another try.
  passCloseDelay();
  advance(1);
  EXPECT_TRUE(root_->presentedViewController()) << "the screen stays";
}

// This answer means the account was signed in elsewhere. It ends the sign-in itself, so neither
// the success nor the failure handling of the screen may run.
TEST_F(ComplaintTest, AnEndedSignInRemovesTheOverlayAndCallsNoBlock) {
  answerReport(BaseMgr::kSignedInElsewhereCode);
  auto screen = chooseReason(false, 0);
  ASSERT_TRUE(screen);
  addPictures(*screen, 1);
  ASSERT_TRUE(tapSubmit(*screen));
  ASSERT_TRUE(runUntil([&] { return !screen->showProgressView(); }));
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());
  // Having no toast at all also satisfies these two checks; they rule out only the two outcome
  // texts.
  EXPECT_NE(toastText(), quilm("report_success"));
  EXPECT_NE(toastText(), quilm("unknown_error"));
}

TEST_F(ComplaintTest, ProgressShowsOnTheOverlayAsAPercentage) {
  answerReport(0);
  auto screen = chooseReason(false, 0);
  ASSERT_TRUE(screen);
  addPictures(*screen, 1);
  ASSERT_TRUE(tapSubmit(*screen));
  auto overlay = screen->showProgressView();
  ASSERT_TRUE(overlay);
  // The value is set directly, because the steps of a real upload differ from run to run. One call
  // must move both the label and the ring.
  screen->setProgress(0.42);
  EXPECT_EQ(overlay->percentLabel()->text(), "42%");
  EXPECT_DOUBLE_EQ(overlay->shapeLayerProgress()->strokeEnd(), 0.42);
}

TEST_F(ComplaintTest, TheComplaintScreenIsDrawn) {
  auto screen = chooseReason(false, 0);
  ASSERT_TRUE(screen);
  addPictures(*screen, 2);
  // Drawing the whole window takes in the bar and the grid as well; the check is on the size, not
  // on single pixels.
  auto picture = plat::ui::snapshotImage(*window_);
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(picture->size().height, window_->bounds().size.height);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, std::string(dir) + "/complaint.png"));
  }
}

// The plain report goes out as a GET with no pictures. Its first round has no blocks set, and the
// answer must then pass without calling anything.
TEST_F(ComplaintTest, APlainReportAnswersItsBlocksOnlyWhenSet) {
  answer("v2/base/report", kReportRepeatedCode);
  auto& util = ReportUtil::sharedInstance();
  util.showalvwithtype(kReportKindPost, false, "9", "8", nullptr, {}, {});
  util.report();
  ASSERT_TRUE(runUntil([&] { return requestsTo(kReportPath).size() == 1; }));
  // The request has arrived but its answer may still be on the way; this lets it be handled while
  // no block is set.
  settle();
  EXPECT_EQ(requestsTo(kReportPath)[0].method, "GET");
  EXPECT_EQ(fieldOf(requestsTo(kReportPath)[0], "target_id"), "9");

  std::vector<std::string> failures;
  // A new call replaces the empty blocks, so the same answer now reaches the failure block.
  util.showalvwithtype(kReportKindPost, false, "9", "8", nullptr, {},
                       [&](const std::string& text) { failures.push_back(text); });
  util.report();
  ASSERT_TRUE(runUntil([&] { return failures.size() == 1; }));
  // The repeated code has a fixed text of its own, while the unknown code 31 further down passes
  // on the server's message.
  EXPECT_EQ(failures[0], kesra("repeated report"));
  server_.setAnswer(kReportPath, testnet::Answer::envelope(31, "not allowed", Json::Value()));
  // Sent without a new showalvwithtype(): the fields and blocks of the last call are still in
  // place and are used again.
  util.report();
  ASSERT_TRUE(runUntil([&] { return failures.size() == 2; }));
  EXPECT_EQ(failures[1], "not allowed");
}

TEST_F(ComplaintTest, NotesAndFavouritesPostTheirFieldsAndPassRefusalsOn) {
  serveLocalContent();
  // The local server keeps notes for its seeded student only.
  apptest::signIn("100001", "5f8e4615283ef15cffbb00c6c82c1115");
  NoteModel note;
  note.record_id = "r1";
  // The record and content types go out as codes; the rest of the note is spread over separate
  // fields and the content object.
  note.record_type = kNoteRecordPerson;
  note.type = kNoteTypeText;
  note.text = "hello";
  note.title = "Lesson 3";
  note.user_id = "6001";
  auto& util = ReportUtil::sharedInstance();
  std::vector<std::string> done;
  util.favorite(note, [&](const Json::Value&) { done.push_back("favorite"); }, {});
  ASSERT_TRUE(runUntil([&] { return done.size() == 1; }));
  EXPECT_EQ(toastText(), kesra("addsuce"));
  const auto fav = requestsTo("/liveapi/account/favorites/add");
  ASSERT_EQ(fav.size(), 1u);
  EXPECT_EQ(fieldOf(fav[0], "record_rel_uid"), "6001");
  EXPECT_EQ(fieldOf(fav[0], "content_type"), "2");
  // The content field is JSON packed into a single form value, so it has to be parsed before text
  // and title can be compared.
  const std::optional<Json::Value> content = plat::json::parse(fieldOf(fav[0], "content"));
  ASSERT_TRUE(content && content->isObject());
  EXPECT_EQ((*content)["text"].asString(), "hello");
  EXPECT_EQ((*content)["title"].asString(), "Lesson 3");

  // Clears the toast of the saved favourite; otherwise the check after the next three requests
  // would still find it.
  plat::ui::Toast::resetForTesting();
  util.courseware(note, [&](const Json::Value&) { done.push_back("courseware"); }, {});
  ASSERT_TRUE(runUntil([&] { return done.size() == 2; }));
  util.deleteRecord("r1", [&](const Json::Value&) { done.push_back("deleteRecord"); }, {});
  ASSERT_TRUE(runUntil([&] { return done.size() == 3; }));
  util.deleteFavRecords("r1,r2", [&](const Json::Value&) { done.push_back("delete"); }, {});
  ASSERT_TRUE(runUntil([&] { return done.size() == 4; }));
  EXPECT_FALSE(toastText()) << "only a saved favourite is confirmed";
  const auto ware = requestsTo("/liveapi/account/courseware/add");
  ASSERT_EQ(ware.size(), 1u);
  // Courseware is sent without the other user's id, which the favourite request does carry.
  EXPECT_FALSE(ware[0].field("record_rel_uid"));
  // at(0) throws when no request was recorded, which fails the test cleanly instead of reading
  // past the end of the list.
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/favorites/deleteRecord").at(0), "record_id"), "r1");
  // Two ways to delete: one record goes as record_id, while several go as one comma-separated ids
  // value.
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/favorites/delete").at(0), "ids"), "r1,r2");

  // From here the same route refuses. The success block is left empty, so only the failure block
  // can report the outcome.
  server_.setAnswer("/liveapi/account/favorites/delete",
                    testnet::Answer::envelope(4, "already gone", Json::Value()));
  std::vector<std::string> refused;
  util.deleteFavRecords("r1", {}, [&](const std::string& msg) { refused.push_back(msg); });
  ASSERT_TRUE(runUntil([&] { return refused.size() == 1; }));
  EXPECT_EQ(refused[0], "already gone");
}

// Keeps its own copy of the list, so the pictures can be checked after the grid has been popped.
class PhotoGridDelegate : public BQTempPhotoViewControllerDelegate {
 public:
  void getPhotoArray(const std::vector<std::shared_ptr<const plat::ui::Image>>& photos) override {
    received = photos;
  }
  std::vector<std::shared_ptr<const plat::ui::Image>> received;
};

TEST_F(ComplaintTest, ThePhotoGridHandsItsPicturesBackWithoutTheTileAndPops) {
  auto first = std::make_shared<plat::ui::ViewController>();
  auto nav = plat::ui::NavigationController::withRootViewController(first);
  window_->setRootViewController(nav);
  auto grid = std::make_shared<BQTempPhotoViewController>();
  // The test holds the delegate itself, so it lives until the pictures have been handed over.
  auto delegate = std::make_shared<PhotoGridDelegate>();
  grid->setDelegate(delegate);
  nav->pushViewController(grid, false);
  advance(1);
  EXPECT_EQ(grid->title(), LangUtil::langForKey("UploadAuthentication", "tobrek"));
  ASSERT_EQ(grid->getPhotos().size(), 1u);
  // A fresh grid holds one entry, the tile for adding, and that tile must stay last.
  EXPECT_EQ(grid->getPhotos().back(), grid->addTile());
  auto picture = std::make_shared<plat::ui::Image>(4, 4, 1);
  // Inserting at the front keeps the tile at the end of the list.
  grid->getPhotos().insert(grid->getPhotos().begin(), picture);
  grid->reloadGrid();
  const auto& right = nav->navigationBar()->rightItemViews();
  ASSERT_FALSE(right.empty());
  ASSERT_TRUE(finger_->tapView(*right[0]));
  advance(1);
  // The list held two entries, the picture and the tile; only the picture may reach the delegate.
  ASSERT_EQ(delegate->received.size(), 1u);
  EXPECT_EQ(delegate->received[0], picture);
  EXPECT_EQ(nav->topViewController(), first);
}

// The limit counts pictures, not entries: nine and the tile make ten entries and still leave room,
// ten and the tile do not.
TEST_F(ComplaintTest, TheTileOfAFullGridRefusesAnotherPicture) {
  auto screen = chooseReason(false, 0);
  ASSERT_TRUE(screen);
  addPictures(*screen, 9);
  screen->addTileTapped();
  EXPECT_FALSE(toastText()) << "nine pictures and the tile: room for one more";
  advance(0.5);
  auto sources = sheet();
  ASSERT_TRUE(sources) << "the picture sources are offered";
  // The sheet has to be gone before the tile is tapped, or it would take the touch.
  sources->close();
  advance(1);
  addPictures(*screen, 1);
  // The tile is the last entry of the list and so the last view of the grid.
  auto tile = std::dynamic_pointer_cast<plat::ui::Button>(screen->grid()->subviews().back());
  ASSERT_TRUE(tile);
  ASSERT_TRUE(finger_->tapView(*tile));
  EXPECT_EQ(toastText(), quilm("can_not_exceed_10_photos"));
}

}  // namespace complainttest
