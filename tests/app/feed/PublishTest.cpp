// Publishing: the input bar driven with the keyboard and the emoji board,
// the entry overlay's layout and touches, the publish screen's rules in
// its three modes and its publishing against the loopback application
// server (scripted answers), the countdown into the live room, and the
// screen's picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/account/UserMgr.h"
#include "app/chat/BQEmojListView.h"
#include "app/chat/EmojHelper.h"
#include "app/core/DeviceMgr.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQPublishInTextView.h"
#include "app/feed/BQPublishView.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/feed/BQPublishViewController.h"
#include "app/feed/FeedTexts.h"
#include "app/live/BQReadyView.h"
#include "app/live/LiveUtil.h"
#include "platform/AppPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "platform/ui/TreeDump.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "tests/app/feed/FeedTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace publishtest {

namespace ui = plat::ui;

// Records what the bar reports. The moves keep their order, so the last entry is the bar's latest
// position and whether it is up, and the changes are counted so that a test can compare before and
// after.
class BarHost final : public BQPublishInTextViewDelegate {
 public:
  void didChangeTextViewY(double y, bool isShow) override { moves.emplace_back(y, isShow); }
  void didChange() override { ++changes; }
  std::vector<std::pair<double, bool>> moves;
  int changes = 0;
};

// With no toast showing this is an empty text, so a test can compare it without first checking
// that there is a toast.
std::string lastToast() {
  auto toast = ui::Toast::current();
  return toast ? toast->text() : std::string();
}

class PublishTest : public feedtest::FeedScreenTest {
 protected:
  // Keyboard, toast, live room and foreground flag are shared objects that outlive a test, so each
  // test begins by putting them in a known state. The height is read after the base class has set
  // up the screen.
  void SetUp() override {
    FeedScreenTest::SetUp();
    ui::Keyboard::shared().resetForTesting();
    ui::Toast::resetForTesting();
    LiveUtil::sharedInstance().resetForTesting();
    DeviceMgr::sharedInstance().setIsAppOnForeground(true);
    screenHeight_ = ui::Screen::mainScreen().bounds().height();
  }
  // Restores the shared state before the base class tears down. A test that fails halfway, for
  // instance with the app marked as in the background, would otherwise pass that on to the next.
  void TearDown() override {
    ui::Keyboard::shared().resetForTesting();
    ui::Toast::resetForTesting();
    DeviceMgr::sharedInstance().setIsAppOnForeground(true);
    FeedScreenTest::TearDown();
  }

  // The signed-in user in the user cache.
  void cacheUser(const std::string& userType, const std::string& verifyStatus, const std::string& grade = "1") {
    Json::Value user(Json::objectValue);
    user["uid"] = feedtest::kUid;
    user["nickname"] = "Ada";
    user["avatar"] = "2026/1/1/5001-1.jpg";
    user["user_type"] = userType;
    user["verify_status"] = verifyStatus;
    user["user_grade"] = grade;
    UserMgr::sharedInstance().addUserWithDic(user);
  }
  // Label i gets the id 70 + i, so the second button stands for "71". A count of 0 answers with an
  // empty list, not with null.
  void answerLabels(size_t count) {
    Json::Value labels(Json::arrayValue);
    for (size_t i = 0; i < count; ++i) {
      Json::Value label(Json::objectValue);
      label["label_id"] = std::to_string(70 + i);
      label["label_name"] = "Talk " + std::to_string(i);
      labels.append(label);
    }
    answer("account/info/getSecondGradeLabel", 0, labels);
  }
  // The price is in fen, 100 to the coin: 500 lets the slider's price go up to 5 coins.
  void answerGrade(double maxPriceFen) {
    Json::Value grade(Json::objectValue);
    grade["multilive_show_max_price"] = 1000;
    grade["multilive_min_price"] = 0;
    grade["multilive_max_price"] = maxPriceFen;
    answer("account/info/getGradeConfig", 0, grade);
  }
  // Scripts whether the server lets students teach. It has to be in place before the screen is
  // opened or asks again.
  void answerConfig(bool studentsMayTeach) {
    Json::Value config(Json::objectValue);
    config["student_can_multilive"] = studentsMayTeach;
    answer("v2/dynamic/getServerConfig", 0, config);
  }
  // The screen in `mode`, pushed and loaded; its requests answered.
  std::shared_ptr<BQPublishViewController> open(int64_t mode) {
    auto screen = std::make_shared<BQPublishViewController>();
    screen->setPublishType(mode);
    if (mode == kPublishTakenMedia) screen->setImage(ImageUtil::createImageWithColor(ui::Color::fromBytes(40, 120, 200)));
    auto stack = apptest::pushOverPlainRoot(*window_, screen);
    root_ = stack.root;
    nav_ = stack.nav;
    settle();
    return screen;
  }
  // Setting the value from code is not a drag, so the handler that a drag would reach is called by
  // hand. It may move the slider back, which is why tests read the value again afterwards.
  void slideTo(BQPublishViewController& screen, float value) {
    screen.slider()->setValue(value);
    screen.updateValue();
  }

  double screenHeight_ = 0;
};

// ---- The input bar ----

TEST_F(PublishTest, InputBarFollowsKeyboardAndBoardAndEditsAtTheEnd) {
  auto holder = std::make_shared<ui::ViewController>();
  window_->setRootViewController(holder);
  auto textView = std::make_shared<ui::TextView>(ui::Rect{20, 80, 200, 60});
  holder->view()->addSubview(textView);
  auto host = std::make_shared<BarHost>();
  auto bar = BQPublishInTextView::init();
  bar->setDelegate(host);
  // From here on the bar edits this text view and follows its keyboard, so the text is changed and
  // read there and not on the bar.
  bar->setTextInputView(textView);
  bar->placeholder()->setText("Say something");
  holder->view()->addSubview(bar);
  EXPECT_EQ(bar->frame().origin.y, screenHeight_) << "starts below the screen";
  EXPECT_FALSE(bar->placeholder()->isHidden());

  // Keyboard up, then the emoji button: the board takes its place.
  ASSERT_TRUE(textView->becomeFirstResponder());
  pass();
  ASSERT_FALSE(host->moves.empty());
  EXPECT_TRUE(host->moves.back().second);
  // The button switches between the two: it brings up the board while the keyboard is up, and the
  // keyboard when it is pressed again further down.
  bar->btnAction(kPublishInTextEmojTag);
  pass();
  EXPECT_FALSE(ui::Keyboard::shared().isVisible());
  EXPECT_FALSE(bar->emojView()->isHidden());
  // The bar's top is 261 points above the bottom edge, and the host must be told the same position
  // as the bar really takes.
  EXPECT_DOUBLE_EQ(bar->frame().origin.y, screenHeight_ - (216 + 45));
  EXPECT_DOUBLE_EQ(host->moves.back().first, screenHeight_ - (216 + 45));
  EXPECT_TRUE(host->moves.back().second);
  EXPECT_TRUE(bar->isNeedHidden());

  // Emoji edits, always at the end of the text.
  struct Case {
    std::string before;
    std::string after;
    bool reported;
  };
  // U+1F600 is a surrogate pair in UTF-16, so deleting a single unit would leave half a character
  // behind. U+2600 takes three bytes in UTF-8 but one unit, so neither a byte count nor a fixed
  // two units would do. On an empty text nothing is deleted and nothing is reported.
  const Case deletions[] = {{"ab", "a", true},
                            {"a\xF0\x9F\x98\x80", "a", true},  // a two-unit emoji goes whole
                            {"a\xE2\x98\x80", "a", true},      // U+2600, one unit
                            {"", "", false}};
  for (const Case& c : deletions) {
    textView->setText(c.before);
    // Taken after setText, so only a report caused by the delete itself is counted.
    const int changes = host->changes;
    bar->emojDelete();
    EXPECT_EQ(textView->text(), c.after) << c.before;
    EXPECT_EQ(host->changes - changes, c.reported ? 1 : 0) << c.before;
  }
  textView->setText("hello");
  // The caret stands at the very start, so an insertion at the caret would give the emoji before
  // "hello".
  textView->setSelectedRange(plat::text::Range{0, 0});
  EmojInfo smile;
  smile.emjStr = "\xF0\x9F\x98\x84";
  bar->emojSelect(smile);
  EXPECT_EQ(textView->text(), "hello\xF0\x9F\x98\x84") << "appended whatever the caret";
  EXPECT_TRUE(bar->placeholder()->isHidden());

  // The Done key breaks no line and lowers the bar.
  bar->btnAction(kPublishInTextEmojTag);  // keyboard back
  pass();
  EXPECT_TRUE(ui::Keyboard::shared().isVisible());
  const std::string kept = textView->text();
  // The line break is how the Done key arrives. It must be swallowed, leaving the text as it was,
  // and taken as the sign to lower the bar and tell the host.
  textView->insertText("\n");
  pass();
  EXPECT_EQ(textView->text(), kept);
  EXPECT_DOUBLE_EQ(host->moves.back().first, screenHeight_);
  EXPECT_FALSE(host->moves.back().second);
  EXPECT_DOUBLE_EQ(bar->frame().origin.y, screenHeight_);

  // The placeholder shows exactly on an empty text.
  textView->setText("");
  // Called by hand after setText, so that the bar looks at the text again and sets its
  // placeholder.
  bar->textViewDidChangeSelection(*textView);
  EXPECT_FALSE(bar->placeholder()->isHidden());
  ASSERT_TRUE(textView->becomeFirstResponder());
  // Goes in as typing does, so the placeholder has to follow without a call from the test.
  textView->insertText("x");
  EXPECT_TRUE(bar->placeholder()->isHidden());
  textView->resignFirstResponder();
  pass();
}

// ---- The entry overlay ----

TEST_F(PublishTest, OverlaySpacesItsEntriesAndClosesOnATouchOutside) {
  auto opener = std::make_shared<ui::Button>(ui::Rect{300, 500, 40, 40});
  auto holder = std::make_shared<ui::ViewController>();
  window_->setRootViewController(holder);
  holder->view()->addSubview(opener);
  auto overlay = std::make_shared<BQPublishView>();
  // The overlay hides this button while it is open and must show it again on closing, or the user
  // could not open it a second time.
  overlay->setBtn(opener);
  std::vector<int> chosen;
  overlay->setBack([&](int index) { chosen.push_back(index); });
  overlay->show();
  pass();
  EXPECT_TRUE(opener->isHidden());
  ASSERT_EQ(overlay->superview(), window_.get());
  ASSERT_EQ(overlay->entries().size(), 2u);
  const double width = ui::Screen::mainScreen().bounds().width();
  const double v = overlay->entries()[0]->frame().width();
  // Entries with no width would still satisfy the spacing below, with nothing there to tap.
  ASSERT_GT(v, 0);
  // Each entry is centred in its half of the screen. With a width of 320 and entries 60 wide, the
  // margin is (160 - 60) / 2 = 50, which puts them at 50 and 210.
  const double m = (width / 2 - v) / 2;
  EXPECT_DOUBLE_EQ(overlay->entries()[0]->frame().origin.x, m);
  EXPECT_DOUBLE_EQ(overlay->entries()[1]->frame().origin.x, width / 2 + m);
  EXPECT_DOUBLE_EQ(overlay->bgView()->frame().maxY(), ui::Screen::mainScreen().bounds().height() - 140);

  // A touch outside the entries closes it and brings the button back.
  finger_->tap(ui::Point{5, 5});
  pass();
  EXPECT_FALSE(overlay->isShowing());
  EXPECT_FALSE(opener->isHidden());
  EXPECT_EQ(overlay->superview(), nullptr);
  EXPECT_TRUE(chosen.empty());

  // A tapped entry hands its index on, then closes.
  overlay->show();
  pass();
  ASSERT_TRUE(finger_->tapView(*overlay->entries()[1]));
  pass();
  EXPECT_EQ(chosen, std::vector<int>{kPublishChoiceMoments});
  EXPECT_FALSE(overlay->isShowing());
}

// ---- The publish screen's rules ----

TEST_F(PublishTest, TextRulesOfTheThreeModes) {
  cacheUser("2", "1");
  // Everything a publish needs is answered for all the rows, so a row that should be refused is
  // stopped by the text rule alone and would be counted if it got through.
  answerLabels(1);
  answerGrade(500);
  answerUpload("v2/dynamic/publish", 0, "", Json::Value(Json::objectValue));
  struct Case {
    int64_t mode;
    std::string text;
    std::string toast;  // empty: it publishes
  };
  // The longest text allowed. The letters are ASCII, so size() equals the number of characters the
  // screen counts.
  const std::string long400(400, 'a');
  // An empty text passes only where a picture goes with it. 400 characters still publish and 401
  // do not.
  const Case cases[] = {{kPublishTakenMedia, "", ""},
                        {kPublishLiveClass, "", feedtexts::text("publishContentMsg")},
                        {kPublishOneToOne, "", feedtexts::text("publishContentMsg")},
                        {kPublishOneToOne, long400, ""},
                        {kPublishOneToOne, long400 + "a", feedtexts::text("bigUp")}};
  for (const Case& c : cases) {
    auto screen = open(c.mode);
    // A toast left by the row before could stand in for one that this row failed to show.
    ui::Toast::resetForTesting();
    // The count runs across all the rows, so each compares with its own starting point.
    const size_t before = countOf("v2/dynamic/publish");
    screen->textView()->setText(c.text);
    // Setting the text from code is not typing, so the screen is told of the change by hand. The
    // counter shows nothing at exactly 400 and "-1" one character over.
    screen->didChange();
    if (c.text.size() == 401) { EXPECT_EQ(screen->countMsg()->text(), "-1"); }
    if (c.text.size() == 400) { EXPECT_EQ(screen->countMsg()->text(), ""); }
    screen->right();
    settle();
    if (c.toast.empty()) {
      EXPECT_EQ(countOf("v2/dynamic/publish"), before + 1) << c.mode << " " << c.text.size();
    } else {
      EXPECT_EQ(lastToast(), c.toast) << c.mode;
      EXPECT_EQ(countOf("v2/dynamic/publish"), before) << c.mode;
    }
  }
}

TEST_F(PublishTest, CourseLabelsChoosingAndPrices) {
  // No label: every attempt asks for one.
  cacheUser("2", "1");
  answerLabels(0);
  answerGrade(300);
  auto screen = open(kPublishLiveClass);
  screen->textView()->setText("Grammar hour");
  screen->right();
  // The refusal comes within right() itself, so the toast is there without waiting for a request.
  EXPECT_EQ(lastToast(), feedtexts::text("plSelectClass"));
  EXPECT_EQ(countOf("v2/dynamic/publish"), 0u);

  // One label is used without asking.
  answerLabels(1);
  // The labels are fetched when the screen loads, so a changed answer needs a new screen.
  screen = open(kPublishLiveClass);
  // A single label is taken at once and the choice is hidden. With several, the id stays empty
  // until one is tapped.
  EXPECT_EQ(screen->lid(), "70");
  EXPECT_TRUE(screen->classView()->isHidden());

  // Several: the tapped one, and a tag outside the list changes nothing.
  answerLabels(3);
  screen = open(kPublishLiveClass);
  EXPECT_EQ(screen->lid(), "");
  ASSERT_EQ(screen->classButtons().size(), 3u);
  screen->btn(1);
  EXPECT_EQ(screen->lid(), "71");
  // Only tags 0 to 2 have a label here. Tag 7 must neither read past the list nor clear the choice
  // already made.
  screen->btn(7);
  EXPECT_EQ(screen->lid(), "71");

  // Slider values: titles and fen, and the grade's ceiling.
  EXPECT_DOUBLE_EQ(screen->multilive_max_price(), 3);
  EXPECT_FLOAT_EQ(screen->slider()->maximumValue(), 10);
  // One coin is "100" fen and takes the singular word; 5 coins further down take the plural.
  slideTo(*screen, 1);
  EXPECT_EQ(screen->price()->titleForState(ui::kControlStateNormal).value_or(""),
            "1" + feedtexts::text("coin") + "/" + feedtexts::text("min"));
  EXPECT_EQ(screen->priceStr(), "100");
  // Less than a whole coin ends up as price 0, and the title changes to that of a free course.
  slideTo(*screen, 0.4f);
  EXPECT_EQ(screen->price()->titleForState(ui::kControlStateNormal).value_or(""), feedtexts::text("publicLiving"));
  EXPECT_EQ(screen->priceStr(), "0");
  // Beyond the ceiling of 3 the slider is moved back to it, the price becomes that of the ceiling,
  // and a toast gives the reason.
  slideTo(*screen, 5);
  EXPECT_FLOAT_EQ(screen->slider()->value(), 3);
  EXPECT_EQ(screen->priceStr(), "300");
  EXPECT_EQ(lastToast(), feedtexts::text("InsufficientLevel"));
  // With the ceiling at 10 coins the same 5 is accepted and the slider is not pulled back.
  answerGrade(1000);
  screen = open(kPublishLiveClass);
  slideTo(*screen, 5);
  EXPECT_EQ(screen->priceStr(), "500");
  EXPECT_EQ(screen->price()->titleForState(ui::kControlStateNormal).value_or(""),
            "5" + feedtexts::text("coins") + "/" + feedtexts::text("min"));

  // A super-student course stays free.
  auto super = std::make_shared<BQPublishViewController>();
  super->setPublishType(kPublishLiveClass);
  super->setIsSuper(true);
  super->setGroupId("g-1");
  auto stack = apptest::pushOverPlainRoot(*window_, super);
  nav_ = stack.nav;
  settle();
  // 4 lies below the grade's ceiling of 10, so the fall to 0 comes from the super flag and not
  // from the grade.
  slideTo(*super, 4);
  EXPECT_FLOAT_EQ(super->slider()->value(), 0);
  EXPECT_EQ(super->priceStr(), "0");
  EXPECT_EQ(lastToast(), feedtexts::text("publish_super_living_free"));
}

TEST_F(PublishTest, AStudentUnderReviewTeachesOnlyForFreeOrNotAtAll) {
  // Under review, the server lets students teach: only price 0.
  cacheUser("1", "0");
  answerConfig(true);
  answerLabels(1);
  answerGrade(1000);
  auto screen = open(kPublishLiveClass);
  EXPECT_TRUE(screen->studentCanMultilive());
  // 3 coins are within the grade's ceiling, so it is the pending review that brings the price down
  // to 0.
  slideTo(*screen, 3);
  EXPECT_FLOAT_EQ(screen->slider()->value(), 0);
  EXPECT_EQ(screen->priceStr(), "0");
  // The toast explaining the free price is checked after this call, a step apart from the value
  // handler.
  screen->downValue();
  EXPECT_EQ(lastToast(), feedtexts::text("readyTeaherToFree"));

  // The server does not: publishing shows the review alert.
  answerConfig(false);
  screen = open(kPublishLiveClass);
  EXPECT_FALSE(screen->studentCanMultilive());
  screen->textView()->setText("Hello");
  screen->right();
  settle();
  EXPECT_EQ(countOf("v2/dynamic/publish"), 0u);
  bool alertShown = false;
  // The alert is placed on the window and not in the screen's own view. Its text is looked for as
  // well, since an alert of the same class could be about something else.
  for (const auto& view : window_->subviews()) {
    if (auto* alert = dynamic_cast<BQCustomAlertView*>(view.get())) {
      alertShown = ui::dumpViewTree(*alert).find(feedtexts::text("VERIFY_STATUS_APPLY")) != std::string::npos;
    }
  }
  EXPECT_TRUE(alertShown);
}

TEST_F(PublishTest, TheTeacherApplicationItOpensReportsBackToIt) {
  // A refused student opens the application from the live-class screen.
  cacheUser("1", "2");
  answerConfig(true);
  answerLabels(1);
  answerGrade(1000);
  auto screen = open(kPublishLiveClass);
  screen->becomeTeacher();
  settle();
  // The form is looked up on the stack that open() stored in nav_, where becomeTeacher() is
  // expected to have pushed it.
  auto form = std::dynamic_pointer_cast<BQBecomeTeacherViewController>(nav_->topViewController());
  ASSERT_TRUE(form);
  auto listener = form->delegate();
  ASSERT_TRUE(listener) << "the publish screen listens to the form it opened";

  // Sent: the applicant is under review, so the screen asks again whether
  // students may teach.
  const size_t asked = countOf("v2/dynamic/getServerConfig");
  auto applicant = std::make_shared<UserModel>();
  applicant->uid = feedtest::kUid;
  applicant->user_type = "1";
  applicant->verify_status = "0";
  // Called as the form would after sending, so the way back is tested without filling in the form.
  listener->didFinishedCommitBecomeTeacher(applicant);
  settle();
  EXPECT_GT(countOf("v2/dynamic/getServerConfig"), asked);
  EXPECT_FLOAT_EQ(screen->slider()->value(), 0);
}

// ---- Publishing ----

TEST_F(PublishTest, APostWithAPictureAndAVideoUpdatesTheOpenersRecord) {
  cacheUser("1", "1");
  // The id in this answer is what the screen later gives as its dynamicId.
  answerUpload("v2/dynamic/publish", 0, "", [] {
    Json::Value content(Json::objectValue);
    content["dynamic_id"] = "400077";
    return content;
  }());
  answerUpload("base/upload/one", 0, "", Json::Value(Json::objectValue));
  const std::string clip = plat::AppPaths::temporary() + "/publish-clip.mp4";
  ASSERT_TRUE(movietest::writeMovie(clip, 10, 10));
  // Record and table belong to the screen that opened this one. The publish writes its result into
  // that record, so the opener can show the post without loading it again.
  auto record = std::make_shared<BQDynamicModel>();
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 100, 100});
  auto screen = std::make_shared<BQPublishViewController>();
  screen->setPublishType(kPublishTakenMedia);
  screen->setImage(ImageUtil::createImageWithColor(ui::Color::fromBytes(200, 60, 60)));
  screen->setVideoPath(clip);
  screen->setModel(record);
  screen->setHome_tableView(table);
  auto stack = apptest::pushOverPlainRoot(*window_, screen);
  nav_ = stack.nav;
  settle();
  screen->textView()->setText("At the lake");
  // Goes through the button instead of calling right(), so the button's wiring is covered too.
  ASSERT_TRUE(finger_->tapView(*screen->publishBtn()));
  // The video's upload and the post go on connections of their own: both
  // must have arrived.
  ASSERT_TRUE(runUntil([&] { return countOf("base/upload/one") == 1 && countOf("v2/dynamic/publish") == 1; }));
  const auto sent = lastTo("v2/dynamic/publish");
  ASSERT_EQ(sent.files.size(), 2u) << "the picture's two renditions";
  EXPECT_EQ(sent.files[0].fileName, screen->imageName());
  const auto upload = lastTo("base/upload/one");
  // The video's name is derived from the picture's, which is how two separate uploads come to
  // belong to the same post.
  EXPECT_EQ(upload.field("filename").value_or(""), NSStringUtils::getMp4URL(screen->imageName()));
  // The record is filled only after the server has answered, so the fields below cannot be read
  // before this wait is over.
  ASSERT_TRUE(runUntil([&] { return !record->msg.empty(); }));
  EXPECT_EQ(record->msg, "At the lake");
  EXPECT_EQ(record->data_type, kPublishTakenMedia);
  EXPECT_EQ(record->image, screen->imageName());
  EXPECT_FALSE(record->video.empty());
  EXPECT_EQ(screen->dynamicId(), "400077");
  EXPECT_EQ(lastToast(), feedtexts::text("publishSuccess"));
}

TEST_F(PublishTest, ShareWithoutWeChatCompletesAndALiveCourseOpensItsRoom) {
  cacheUser("2", "1");
  answerLabels(1);
  answerGrade(1000);
  answerUpload("v2/dynamic/publish", 0, "", [] {
    Json::Value content(Json::objectValue);
    content["dynamic_id"] = "400088";
    return content;
  }());
  // The answer is a bare string with the page's path, not an object.
  answer("base/share/createStaticDynamic", 0, Json::Value("share/dynamic/400088.html"));
  auto screen = open(kPublishLiveClass);
  EXPECT_TRUE(screen->shareButtons()[1]->isSelected()) << "Moments chosen at first";
  screen->textView()->setText("Idioms");
  screen->right();
  // WeChat is not installed here: its notice completes the publishing.
  ASSERT_TRUE(runUntil([&] { return countOf("base/share/createStaticDynamic") == 1; }));
  // The publish button stops taking touches once the publishing is complete, which makes it the
  // sign to wait for.
  ASSERT_TRUE(runUntil([&] { return !screen->publishBtn()->isUserInteractionEnabled(); }));
  EXPECT_FALSE(screen->isShare());
  // The countdown, then the room, also after a time in the background.
  DeviceMgr::sharedInstance().setIsAppOnForeground(false);
  pass(3.5);
  EXPECT_TRUE(LiveUtil::sharedInstance().requestedCourses().empty());
  EXPECT_TRUE(screen->isEnterLiveWhenInfound());
  DeviceMgr::sharedInstance().setIsAppOnForeground(true);
  // The flag is set to foreground first and the notification follows. The room is then asked for
  // within the notification itself, so the next line checks without a wait. Clearing the
  // remembered flag keeps a later return to the app from opening the room again.
  plat::NotificationCenter::defaultCenter().postNotificationName(ui::kApplicationWillEnterForegroundNotification);
  EXPECT_EQ(LiveUtil::sharedInstance().lastCourseId(), "400088");
  EXPECT_FALSE(screen->isEnterLiveWhenInfound());
}

TEST_F(PublishTest, AFailedPublishKeepsTheScreen) {
  cacheUser("1", "1");
  // Any code other than 0 is a refusal here, and its message must reach the user word for word.
  answerUpload("v2/dynamic/publish", 301, "too many posts", Json::nullValue);
  auto screen = open(kPublishTakenMedia);
  screen->right();
  ASSERT_TRUE(runUntil([] { return lastToast() == "too many posts"; }));
  // The button must still take touches, so the user can try again, and no id may be left behind
  // from the failed attempt.
  EXPECT_TRUE(screen->publishBtn()->isUserInteractionEnabled());
  EXPECT_EQ(screen->dynamicId(), "");
}

// ---- The picture ----

TEST_F(PublishTest, LiveCourseScreenIsDrawnForATeacher) {
  cacheUser("2", "1");
  answerLabels(3);
  answerGrade(1000);
  auto screen = open(kPublishLiveClass);
  // Lets the loaded screen finish its layout before it is drawn, since the pixels are looked up by
  // the views' places.
  pass();
  auto drawing = apptest::drawn(*window_, "publish_live_course");
  ASSERT_TRUE(drawing);
  // The orange publish button and a chosen (orange) share target.
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*drawing, *screen->publishBtn(), {4, 4}), 0xF2AD2E))
      << apptest::describeColour(apptest::pixelOfView(*drawing, *screen->publishBtn(), {4, 4}));
  // The centre falls on the icon itself, so the match is given a tolerance of 0.1.
  EXPECT_TRUE(apptest::nearColour(apptest::centreOfView(*drawing, *screen->shareButtons()[1]), 0x62C450, 0.1))
      << apptest::describeColour(apptest::centreOfView(*drawing, *screen->shareButtons()[1]));
  // The white price label.
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*drawing, *screen->price(), {14, 3}), 0xFFFFFF));
}

}  // namespace publishtest
