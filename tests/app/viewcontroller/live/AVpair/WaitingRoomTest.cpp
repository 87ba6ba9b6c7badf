// The waiting room and the AV layer of the lesson screen, with the IM kit
// signed in for real against the loopback access point, the loopback
// application server answering the lesson requests, a recording AV context
// in place of the kit's (its camera starts at once, its room is entered and
// left when asked) and the manual clock: the student's invitation and its
// refusals, the 60 s countdown on both devices, the server's notices, the
// card, the default video views with their picture, and the AV layer's
// audio hooks, partner picture, restart and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserModel.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/UserConfig.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "platform/AudioPlayer.h"
#include "app/viewcontroller/live/AVpair/ChatViewController.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/BuildSettings.h"
#include "platform/CameraAccess.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/WorkQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/shareView.h"
#include "app/core/CacheHelper.h"
#include "app/core/FileHelper.h"
#include "platform/FileManager.h"
#include "app/live/LiveTipsView.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/JHTagEditView.h"
#include "app/viewcontroller/live/AVpair/AVPairfinshViewController.h"
#include "app/viewcontroller/live/AVpair/AVSystemMsgView.h"
#include "app/viewcontroller/live/AVpair/TimerView.h"
#include "app/viewcontroller/live/AVpair/teacherAvfinsh.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/AudioSession.h"
#include "platform/Clock.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/chat/ChatRowsTestSupport.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"
#include "tests/imkit/imcore/src/sqlite_store/SlowFlushVfs.h"

namespace waitingroomtest {

using chatsignedintest::kPeer;
using chatsignedintest::kSig;
using chatsignedintest::kUid;

// Stands in for the kit's camera control. Each camera call is logged as a short string such as "on
// 0", and the delegates handed in are kept, so that a test can push a frame through local exactly
// where the kit would. The completion of enableCamera comes on a later turn of the main loop, with
// the value answer had when the call was made.
class FakeVideo : public HVXVideoCtrl {
 public:
  int enableCamera(int64_t cameraId, bool isEnable, CompleteBlock complete) override {
    calls.push_back((isEnable ? "on " : "off ") + std::to_string(cameraId));
    // The block and the answer are copied into the posted task, so changing answer after the call
    // does not alter a completion already on its way. Calling the block from the loop rather than
    // from here keeps the caller from seeing its own completion before enableCamera has returned.
    plat::MainLoop::main().post([complete, code = answer] {
      if (complete) complete(code);
    });
    return 0;
  }
  // Logged, but the completion block is dropped: code that waits for a switch to be confirmed
  // would wait for ever with this double.
  int switchCamera(int64_t cameraId, CompleteBlock) override {
    calls.push_back("switch " + std::to_string(cameraId));
    return 0;
  }
  void setLocalVideoDelegate(std::shared_ptr<HVXLocalVideoDelegate> d) override { local = d; }
  void setRemoteVideoDelegate(std::shared_ptr<HVXRemoteVideoDelegate> d) override { remote = d; }
  void setScreenVideoDelegate(std::shared_ptr<HVXScreenVideoDelegate> d) override { screen = d; }
  void inputBeautyParam(float p) override { beauty.push_back(p); }
  std::vector<std::string> calls;
  std::vector<float> beauty;
  std::shared_ptr<HVXLocalVideoDelegate> local;
  std::shared_ptr<HVXRemoteVideoDelegate> remote;
  std::shared_ptr<HVXScreenVideoDelegate> screen;
  int answer = 0;
};

// Stands in for the kit's sound control. Mic, speaker, the registering of one data type and the
// unregistering of all go into one list in call order; the other calls leave no trace. The
// countdown test compares the whole list with a single "unregister all", so logging a further
// method here can break that comparison.
class FakeAudio : public HVXAudioCtrl {
 public:
  void pauseAudio() override {}
  void resumeAudio() override {}
  std::string getQualityTips() override { return ""; }
  bool enableMic(bool on) override {
    calls.push_back(on ? "mic on" : "mic off");
    return true;
  }
  bool enableSpeaker(bool on) override {
    calls.push_back(on ? "speaker on" : "speaker off");
    return true;
  }
  bool enableLoopBack(bool) override { return true; }
  bool enableHighQuality(bool) override { return true; }
  int64_t setAudioDataEventDelegate(std::shared_ptr<HVXAudioDataDelegate> d) override {
    delegate = d;
    return 0;
  }
  // The type is kept in the entry because the partner-picture test looks for "register 5", the
  // same type number that the audio frame tests pass as the partner's sound.
  int64_t registerAudioDataCallback(int64_t type) override {
    calls.push_back("register " + std::to_string(type));
    return 0;
  }
  int64_t unregisterAudioDataCallback(int64_t) override { return 0; }
  int64_t unregisterAudioDataCallbackAll() override {
    calls.push_back("unregister all");
    return 0;
  }
  int64_t setAudioDataFormat(int64_t, HVXAudioFrameDesc) override { return 0; }
  HVXAudioFrameDesc getAudioDataFormat(int64_t) override { return {}; }
  int64_t setAudioDataVolume(int64_t, float) override { return 0; }
  float getAudioDataVolume(int64_t) override { return 0; }
  std::vector<std::string> calls;
  std::shared_ptr<HVXAudioDataDelegate> delegate;
};

// A context whose start, room entry, exit and stop succeed on the next turn
// of the main loop.
class FakeContext : public HVXContext {
 public:
  // The same two doubles are stored twice: in the base class's videoCtrl_ and audioCtrl_, through
  // which the screen reaches them, and in typed pointers, from which a test reads the recordings
  // without a cast.
  explicit FakeContext(const HVXContextConfig& config) {
    config_ = config;
    video = std::make_shared<FakeVideo>();
    audio = std::make_shared<FakeAudio>();
    videoCtrl_ = video;
    audioCtrl_ = audio;
  }
  int startContext(CompleteBlock block) override {
    events.push_back("start");
    // Success is reported from the loop, after startContext has returned. The block is called
    // without a check, so start and stop both need a real one.
    plat::MainLoop::main().post([block] { block(0); });
    return 0;
  }
  int stopContext(CompleteBlock block) override {
    events.push_back("stop");
    // stopAnswer is copied at the moment of the stop request. A test that wants a failing stop has
    // to set it before it ends the lesson; setting it afterwards changes nothing.
    plat::MainLoop::main().post([block, code = stopAnswer] { block(code); });
    return 0;
  }
  int enterRoom(const std::shared_ptr<HVXRoomParam>& param, const std::shared_ptr<HVXRoomDelegate>& d) override {
    // The room number goes into the log, giving entries such as "enter 610003". Parameters of
    // another kind than HVXMultiParam are logged as room 0, which would show up in the tests'
    // exact event lists.
    auto multi = std::dynamic_pointer_cast<HVXMultiParam>(param);
    events.push_back("enter " + std::to_string(multi ? multi->roomID : 0));
    delegate = d;
    // The queued completion holds the delegate weakly, while the member above holds it for as long
    // as the context lives. A completion still in the queue when both are gone therefore does
    // nothing instead of calling into a destroyed room.
    std::weak_ptr<HVXRoomDelegate> weak = d;
    plat::MainLoop::main().post([weak, code = enterAnswer] {
      if (auto r = weak.lock()) r->OnEnterRoomComplete(code);
    });
    return 0;
  }
  int exitRoom() override {
    // The exit is logged at once and confirmed on a later turn. The delegate is kept after the
    // exit, so the confirmation still finds its receiver. The tests rely on the resulting order
    // "exit", "stop".
    events.push_back("exit");
    std::weak_ptr<HVXRoomDelegate> weak = delegate;
    plat::MainLoop::main().post([weak] {
      if (auto r = weak.lock()) r->OnExitRoomComplete(0);
    });
    return 0;
  }
  int terminateRoom() override { return 0; }
  // There is no native kit object behind this double, so code under test has to cope with a null
  // one.
  corvane::av::AVContextIOS* nativeContext() const override { return nullptr; }

  // One list for start, enter, exit and stop, in the order in which they were asked for. Tests
  // compare it whole, so a repeated or misplaced call fails as surely as a missing one.
  std::vector<std::string> events;
  std::shared_ptr<HVXRoomDelegate> delegate;
  std::shared_ptr<FakeVideo> video;
  std::shared_ptr<FakeAudio> audio;
  int enterAnswer = 0;
  int stopAnswer = 0;
};

// The lesson screen with the lesson room's hooks counted.
class RecordingLesson : public ChatViewController {
 public:
  // The real loadview runs first and is then counted, so loads equal to 1 means that the lesson
  // view has been set up once. The hooks below replace their base versions instead: they count and
  // do nothing more.
  void loadview() override {
    ChatViewController::loadview();
    ++loads;
  }
  // The real finish does not run here. The silence test can thus see that a finish was asked for
  // while the screen stays open; the tests of the real finish use a plain ChatViewController.
  void dofinshavpair() override { ++finishes; }
  void qaAudioframeAction() override { ++audioHooks; }
  void sendTextSucess(const std::string& text) override { sent.push_back(text); }
  void exit() override { ++exits; }
  int loads = 0;
  int finishes = 0;
  int audioHooks = 0;
  int exits = 0;
  std::vector<std::string> sent;
};

// BT.601 video-range NV12 of one colour.
std::vector<uint8_t> flatNV12(int w, int h, double r, double g, double b) {
  // Rounds to the nearest byte after clamping to 0..255, so that a colour outside 0..1 cannot wrap
  // round in the cast.
  auto clampByte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  // Pure red gives Y = 16 + 65.481, rounded to 81, U = 90 and V = 240; pure green gives 145, 54
  // and 34. These are the two colours used below.
  const uint8_t y = clampByte(16 + 65.481 * r + 128.553 * g + 24.966 * b);
  const uint8_t u = clampByte(128 - 37.797 * r - 74.203 * g + 112.0 * b);
  const uint8_t v = clampByte(128 + 112.0 * r - 93.786 * g - 18.214 * b);
  // NV12 is a full plane of Y followed by a half-size plane of U and V pairs: 64 by 48 makes 3072
  // + 1536 = 4608 bytes. Everything is first filled with U, then the Y plane is overwritten, then
  // each second byte of the rest becomes V. Width and height should be even, or the halving no
  // longer matches the layout.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3 / 2, u);
  std::fill(px.begin(), px.begin() + w * h, y);
  for (size_t i = static_cast<size_t>(w) * h + 1; i < px.size(); i += 2) px[i] = v;
  return px;
}

// Compares the three colour channels one by one and ignores alpha. The bound itself is excluded:
// with the default tolerance an expected 0.5 accepts values strictly between 0.4 and 0.6.
bool near(const plat::ui::Color& c, double r, double g, double b, double tol = 0.1) {
  return std::abs(c.red - r) < tol && std::abs(c.green - g) < tol && std::abs(c.blue - b) < tol;
}

// Base of all the fixtures here. It shares three things with them: the screen under test, the
// window it is drawn in, and the list of AV contexts the factory has made. A test sets the
// server's answers, calls open, waits for cameraOn or for a refusal, and then drives the screen by
// notices, button actions and manual seconds. A test that opens several screens must call
// removeall on each before the next, since the busy flag and the AV context are shared by the
// whole process.
class WaitingRoomTest : public chatsignedintest::ChatSignedInTest {
 protected:
  // The base signs in and starts the loopback servers first; the rest clears what singletons may
  // have kept from an earlier test in the same process. Derived fixtures call this before they set
  // answers of their own, so that theirs replace the defaults given here.
  void SetUp() override {
    chatsignedintest::ChatSignedInTest::SetUp();
    UserConfig::shareConfig().resetForTesting();
    // The login record is read, changed in one field and saved whole, so that what the base
    // fixture stored in its other fields stays.
    LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
    record.sgn_usersin = kSig;
    LoginMgr::sharedInstance().saveLoginUserInfo(record);
    // This list names the rooms already cancelled for the user. An entry left by an earlier test
    // would make the teacher's screen close at once, as ACancelledRoomClosesAtOnce shows.
    plat::UserDefaults::standardUserDefaults().removeObjectForKey(std::string(kWaitingListKeyPrefix) + kUid);
    // The permission is process-wide and one call-start test sets it to Denied, so it is given
    // again for each test.
    plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
    DeviceMgr::sharedInstance().setIsBusy(false);
    DeviceMgr::sharedInstance().setIsAppOnForeground(true);
    plat::ui::Toast::resetForTesting();
    window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    QUtil::resetForTesting();
    // The kit's context is replaced at its single point of creation. The fixture keeps a pointer
    // to each context made, so events and audio calls can still be read after the screen has
    // stopped and released it. The function holds this fixture's address and must be taken out
    // again before the fixture goes.
    QUtil::setContextFactoryForTesting([this](const HVXContextConfig& config) -> std::shared_ptr<HVXContext> {
      auto context = std::make_shared<FakeContext>(config);
      made.push_back(context);
      return context;
    });
    // Defaults that keep the screen quiet: no super-student groups, a refused profile request
    // (code 1), and cancellations that succeed. Tests that need a profile or a balance set their
    // own answers later.
    answer("superstudent/group/getList", 0, Json::Value(Json::arrayValue));
    answer("account/info/getBasic", 1, Json::nullValue);
    answer("/singlelive/record/cancelInvite", 0, Json::nullValue);
  }
  // The order matters. The screen is shut down while its window, the context factory and the
  // servers still exist; then the window and the shared context go, and then the factory, which
  // points at this fixture. The list of contexts is emptied before the base ends the sign-in.
  void TearDown() override {
    if (screen) screen->removeall();
    screen.reset();
    plat::ui::Toast::resetForTesting();
    window.reset();
    QUtil::resetForTesting();
    QUtil::setContextFactoryForTesting(nullptr);
    made.clear();
    chatsignedintest::ChatSignedInTest::TearDown();
    // Done after the base's own TearDown, which therefore still runs under the settings the test
    // used.
    plat::BuildSettings::shared().resetForTesting();
  }
  // One second of manual time at a time, as the access-layer tests step
  // it; the screen's delayed calls go through the background queue, which
  // is drained at each step so that no tick slips past its second.
  void Advance(int seconds) {
    // Two passes per second, because work goes back and forth: a background task may post to the
    // main loop, and what runs there may queue background work again. The second pass finishes
    // that within the same second. Skipping ten seconds in one jump would instead let timers that
    // start one another fall behind.
    for (int i = 0; i < seconds; ++i) {
      clock_->advanceSeconds(1);
      ++now_;
      for (int pass = 0; pass < 2; ++pass) {
        plat::WorkQueue::global().drain();
        Settle();
      }
    }
  }
  // Opens the lesson screen as a student or a teacher. The role, the partner and the room are set
  // before view and firstload, because the screen acts on them there: the busy flag is already set
  // when open returns. A student starts with no room and gets its number from the invitation's
  // answer; a teacher brings the number along.
  std::shared_ptr<RecordingLesson> open(bool teacher, const std::string& room = "") {
    screen = std::make_shared<RecordingLesson>();
    screen->isTeacher = teacher;
    screen->strOtherId = kPeer;
    screen->strusername = "Daniel Brooks";
    screen->strroomid = room;
    screen->view();
    screen->firstload();
    return screen;
  }
  void answerInvite(int code, const Json::Value& content, const std::string& msg = "") {
    answer("/singlelive/record/invite", code, content, msg);
  }
  // The bill is in hundredths of a yuan: 150 is shown as "1 yuan", and 0 lets the call go on.
  static Json::Value inviteContent(const std::string& room, int unpaid) {
    Json::Value c(Json::objectValue);
    c["room_id"] = room;
    c["unpay_money"] = unpaid;
    return c;
  }
  // The newest context, or null before any was made. After a restart this is the second one; the
  // first is still found in made[0].
  FakeContext* context() const { return made.empty() ? nullptr : made.back().get(); }
  // Until the camera's views exist.
  bool cameraOn() {
    // Pumps the loop until the own preview view exists. By then the invitation has been answered,
    // the context started and the room entered, so a test may go on to use context() and
    // _imageView.
    return PumpUntil([this] { return screen->_previewView != nullptr; });
  }
  // Counts messages that contain the text, not the places where it occurs. It is a plain substring
  // search over all messages since the server started, so tests compare with a count taken before,
  // and sentWith("plant") also counts each "closeplant". Put the quotes into the search text to
  // tell the two apart.
  size_t sentWith(const std::string& text) const {
    size_t n = 0;
    for (const auto& m : server.sentMessages()) n += m.serverMsg.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Posts a server notice the way the chat layer does, with msg as a JSON text and not as an
  // object. The observers run before this returns: the acceptance test reads strroomcode on the
  // very next line.
  void notice(const std::string& tag, const std::string& msg) {
    BQNotifyMsgModel model;
    model.tag = tag;
    model.msg = msg;
    NotificationUtil::postNotification(kNotificationNotifyMessage, plat::NotificationObject::make(std::move(model)));
  }
  // The toast on screen ("" for none).
  static std::string toast() {
    // A toast that has already faded counts as none, so an expectation of "" also holds when one
    // was shown and has gone. Tests that expect silence check soon after the event.
    auto t = plat::ui::Toast::current();
    return t && t->isShowing() ? t->text() : std::string();
  }

  std::vector<std::shared_ptr<FakeContext>> made;
  std::shared_ptr<RecordingLesson> screen;
  std::shared_ptr<plat::ui::Window> window;
};

// Answer code 1 stands for the refusal. The screen must show the server's own text, leave the
// countdown alone and not touch the AV kit, neither now nor when the user hangs up.
TEST_F(WaitingRoomTest, ARefusedInvitationShowsItsTextAndHangingUpLeavesWithoutTheAVKit) {
  answerInvite(1, Json::nullValue, "The teacher is busy");
  open(false);
  // The device counts as busy from the moment the screen opens, before the server has answered, so
  // that a second call cannot get in between.
  EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy());
  ASSERT_TRUE(PumpUntil([&] { return screen->teacherisbusy; }));
  const auto invites = requestsTo("/singlelive/record/invite");
  ASSERT_EQ(invites.size(), 1u);
  EXPECT_EQ(invites[0].field("teacher_uid"), std::optional<std::string>(kPeer));
  EXPECT_EQ(invites[0].field("student_uid"), std::optional<std::string>(kUid));
  EXPECT_EQ(screen->labwating->text(), "The teacher is busy");
  // Three seconds are enough to tell: a running countdown would stand near 57 instead of 60.
  Advance(3);
  EXPECT_EQ(screen->turntimer, 60) << "no countdown";
  EXPECT_TRUE(made.empty()) << "no AV start";
  plat::ui::Button& hangUp = *screen->btnhungup;
  screen->btnAction(hangUp);
  Settle();
  // Asking for the shared context creates one through the factory, and it would appear in made.
  // The empty list therefore proves that the closing path did not even ask.
  EXPECT_TRUE(made.empty()) << "hang-up closes without the AV kit";
  EXPECT_TRUE(requestsTo("/singlelive/record/cancelInvite").empty()) << "no room to cancel";
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
}

// As the call start presents it: the root of a navigation controller. The
// screen closes on a hang-up after a refused invitation (no AV kit) and on
// a hang-up in the room (exit, stop, destroy).
class WaitingRoomInNavigationTest : public WaitingRoomTest, public ::testing::WithParamInterface<bool> {};

// Runs once refused and once in the room. The two ways of closing differ in their steps but must
// end alike: the presented stack is gone and the device is free.
TEST_P(WaitingRoomInNavigationTest, ClosesWhenLeft) {
  const bool refused = GetParam();
  if (refused) {
    answerInvite(1, Json::nullValue, "The teacher is busy");
  } else {
    answerInvite(0, inviteContent("610003", 0));
  }
  auto root = std::make_shared<plat::ui::ViewController>();
  window->setRootViewController(root);
  open(false);
  root->presentViewController(plat::ui::NavigationController::withRootViewController(screen), false);
  if (refused) {
    ASSERT_TRUE(PumpUntil([&] { return screen->teacherisbusy; }));
  } else {
    ASSERT_TRUE(cameraOn());
    // Stops the redrawing of the video views; this test looks at the closing, not at the picture.
    screen->_imageView->stopDisplay();
  }
  ASSERT_NE(root->presentedViewController(), nullptr);
  screen->btnAction(*screen->btnhungup);
  if (!refused) {
    // Four entries are start, enter, exit and stop. Waiting for the fourth ensures that the stop
    // was asked for before the closing transition is given its second of manual time.
    ASSERT_TRUE(PumpUntil([&] { return made.back()->events.size() == 4; }));
    EXPECT_EQ(made.back()->events, (std::vector<std::string>{"start", "enter 610003", "exit", "stop"}));
  }
  Settle();
  Advance(1);  // the closing transition
  Settle();
  EXPECT_EQ(root->presentedViewController(), nullptr) << "the screen closed";
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
}

// The parameter is the refused flag, so true runs the refused invitation. The name function turns
// it into a readable test name, in which googletest allows letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RefusedOrInTheRoom, WaitingRoomInNavigationTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "RefusedInvitation" : "InTheRoom");
                         });

// On a disk slow to flush (half a second a sync, as under other writers)
// the sign-in's new message store holds the start up for some fifteen
// seconds and stops nothing: the camera comes on and the room is entered.
TEST_F(WaitingRoomTest, ADiskSlowToFlushDelaysTheStartAndStopsNothing) {
  // The slow file system must be in place before open, because the sign-in that the screen starts
  // creates the message store. It lives until the end of the test.
  sqlitetest::SlowFlushVfs slowDisk(std::chrono::milliseconds(500));
  answerInvite(0, inviteContent("610015", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  // Guards against a pass for the wrong reason. Twenty flushes of half a second each, one after
  // the other, are ten seconds of delay; far fewer would mean that the store did not go through
  // the slow disk.
  EXPECT_GE(slowDisk.flushes(), 20) << "the sign-in wrote its new store through the slow disk";
  ASSERT_TRUE(context());
  EXPECT_EQ(context()->events, (std::vector<std::string>{"start", "enter 610015"}));
}

// An unpaid bill stops the call although the server accepted it with code 0. The room number is
// still taken over, which is what the test waits for, but no context is made and the countdown
// stays at 60.
TEST_F(WaitingRoomTest, AnUnpaidBillShowsTheAlertWithWholeYuanAndStartsNothing) {
  answerInvite(0, inviteContent("610001", 150));
  open(false);
  ASSERT_TRUE(PumpUntil([&] { return screen->strroomid == "610001"; }));
  Settle();
  const std::string dump = plat::ui::dumpWindow(*window);
  // 150 is cut down to 1 yuan, not rounded up to 2 and not shown as 1.50.
  EXPECT_NE(dump.find("Unpaid: 1 yuan"), std::string::npos) << dump;
  Advance(3);
  EXPECT_EQ(screen->turntimer, 60);
  EXPECT_TRUE(made.empty());
}

// Both roles go through the same 60 seconds. The server remembers the first pass, so requests and
// messages are counted as differences from the values taken at the start of each pass.
TEST_F(WaitingRoomTest, SixtySecondsWithoutAnAnswerCancelOnceTellTheOtherAndLeaveOnEitherDevice) {
  // The cancel notice as sent: its text and type, and no value.
  const std::string cancelNotice = R"({"text":")" + LangUtil::langForKey(kCancelTeachingKey, kLessonTextTable) +
                                   LangUtil::langForKey("updatedLook", "Tolvar") + R"(","type":"5501"})";
  for (const bool teacher : {false, true}) {
    SCOPED_TRACE(teacher ? "teacher" : "student");
    const size_t cancelsBefore = requestsTo("/singlelive/record/cancelInvite").size();
    const size_t messagesBefore = sentWith(cancelNotice);
    answerInvite(0, inviteContent("610002", 0));
    open(teacher, teacher ? "610002" : "");
    ASSERT_TRUE(cameraOn());
    ASSERT_NE(context(), nullptr);
    EXPECT_EQ(context()->events, (std::vector<std::string>{"start", "enter 610002"}));
    // The picture is not looked at here: a minute of drawing is skipped.
    screen->_imageView->stopDisplay();
    // One second short of the limit nothing may have been sent. Two more seconds cross it with one
    // to spare, since the countdown begins when the screen is ready and not on an exact tick of
    // the test.
    Advance(59);
    EXPECT_EQ(requestsTo("/singlelive/record/cancelInvite").size(), cancelsBefore);
    Advance(2);
    ASSERT_TRUE(PumpUntil([&] { return !DeviceMgr::sharedInstance().getIsBusy(); }));
    const auto cancels = requestsTo("/singlelive/record/cancelInvite");
    ASSERT_EQ(cancels.size(), cancelsBefore + 1);
    const auto& cancel = cancels.back();
    // The fields go by role and not by who cancels: in the teacher's pass the signed-in user is
    // teacher_uid and the partner is student_uid, and in the student's pass it is the other way
    // round.
    EXPECT_EQ(cancel.field("teacher_uid"), std::optional<std::string>(teacher ? kUid : kPeer));
    EXPECT_EQ(cancel.field("student_uid"), std::optional<std::string>(teacher ? kPeer : kUid));
    EXPECT_EQ(cancel.field("room_id"), std::optional<std::string>("610002"));
    ASSERT_TRUE(PumpUntil([&] { return sentWith(cancelNotice) == messagesBefore + 1; }));
    EXPECT_EQ(made.back()->events, (std::vector<std::string>{"start", "enter 610002", "exit", "stop"}));
    // The whole list is compared: ending an unanswered call releases the audio callbacks and
    // switches neither microphone nor speaker.
    EXPECT_EQ(made.back()->audio->calls, std::vector<std::string>{"unregister all"});
    // Five more seconds give a countdown that kept running the chance to cancel again; both counts
    // must stay where they were.
    Advance(5);
    EXPECT_EQ(sentWith(cancelNotice), messagesBefore + 1) << "one message";
    EXPECT_EQ(requestsTo("/singlelive/record/cancelInvite").size(), cancelsBefore + 1) << "one cancel";
    screen->removeall();
    screen.reset();
  }
}

// Follows an accepted call second by second: the ring after the camera, the notice that carries
// the lesson's record id, the delayed start, and the handover of the notices from the waiting room
// to the lesson.
TEST_F(WaitingRoomTest, AnAcceptedCallStartsTheLessonOneAndAHalfSecondsLater) {
  answerInvite(0, inviteContent("610003", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  // The ring-back tone 3 s after the camera.
  Advance(2);
  // Two seconds after the camera there is no player object yet; the third second creates it and
  // starts it. The zhendong flag goes with the ring: it is set here and cleared when the lesson
  // starts.
  EXPECT_FALSE(screen->theplayer);
  Advance(1);
  ASSERT_TRUE(screen->theplayer);
  EXPECT_TRUE(screen->theplayer->isPlaying());
  EXPECT_TRUE(screen->zhendong);
  notice("203", R"({"record_id":"call610003"})");
  // The record id is taken at once, before the delayed start. Later requests about the lesson,
  // such as the stop, name it by this value.
  EXPECT_EQ(screen->strroomcode, "call610003");
  Advance(1);
  // One second after the acceptance the lesson must not have begun. The manual clock moves in
  // whole seconds, so the start at one and a half seconds falls into the next step, and the entry
  // takes another.
  EXPECT_FALSE(screen->inroom);
  Advance(1);  // the lesson start and its one-second entry
  Advance(1);
  ASSERT_TRUE(PumpUntil([&] { return screen->loads == 1; }));
  EXPECT_TRUE(screen->inroom);
  EXPECT_TRUE(screen->timerstop);
  EXPECT_FALSE(screen->zhendong);
  EXPECT_FALSE(screen->theplayer->isPlaying()) << "the ring stops with the lesson start";
  const plat::ui::Rect bounds = screen->view()->bounds();
  // The own picture shrinks to a width of 90 and keeps the screen's proportions: on a view of 375
  // by 667 the height would be 90 * 667 / 375, about 160.
  EXPECT_EQ(screen->_previewView->frame(), plat::ui::Rect(10, 10, 90, 90 * bounds.height() / bounds.width()))
      << "the own picture in the corner";
  EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy()) << "the lesson room holds the device";
  // The notices are the waiting room's no longer.
  notice("202", "");
  // A "202" in the waiting room would show the refusal toast, as TheNotices checks. No toast here
  // means that the waiting room's observer has been removed.
  EXPECT_EQ(toast(), "");
}

// One row for each notice. It states whether the screen leaves, which toast it shows, and which
// message the other party gets.
TEST_F(WaitingRoomTest, TheNotices) {
  struct Case {
    const char* name;
    bool teacher;
    const char* tag;
    const char* msg;
    // Tells whether the notice ends the call. A null toast means that none may show, and a null
    // message that no message is looked for.
    bool leaves;
    const char* toast;
    const char* message;  // the IM message sent to the other party, whole
  };
  // The refusal as sent: the key itself as its text, and an empty value.
  const std::string refusal = std::string(R"({"text":")") + kTeacherRefusedKey +
                              LangUtil::langForKey("updatedLook", "Tolvar") + R"(","type":"TEACHERREFUSED","value":""})";
  // A "204" ends the teacher's call when both the caller and the room match: the rows with room
  // 610099 or caller 7002 change one of the two and must be ignored, and so must a "204" that
  // reaches a student. The refusal "202" closes the student's screen and is also passed on to the
  // other party.
  const std::vector<Case> cases = {
      {"refused", false, "202", "", true, kTeacherRefusedKey, refusal.c_str()},
      {"cancelled", true, "204", R"({"uid":"7001","room_id":"610004"})", true, "cancel1v1", nullptr},
      {"another room", true, "204", R"({"uid":"7001","room_id":"610099"})", false, nullptr, nullptr},
      {"another caller", true, "204", R"({"uid":"7002","room_id":"610004"})", false, nullptr, nullptr},
      {"cancel seen by the student", false, "204", R"({"uid":"7001","room_id":"610004"})", false, nullptr, nullptr},
      {"another tag", false, "205", "{}", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::Toast::resetForTesting();
    const size_t before = c.message ? sentWith(c.message) : 0;
    answerInvite(0, inviteContent("610004", 0));
    open(c.teacher, c.teacher ? "610004" : "");
    ASSERT_TRUE(cameraOn());
    notice(c.tag, c.msg);
    Settle();
    if (c.leaves) {
      // Leaving runs through the AV exit and stop and so takes several turns of the loop; the
      // cleared busy flag marks its end.
      ASSERT_TRUE(PumpUntil([&] { return !DeviceMgr::sharedInstance().getIsBusy(); }));
      EXPECT_TRUE(screen->aledyoutroom);
    } else {
      // Two seconds are longer than the delay after which an accepted call starts, so a notice
      // mistaken for an acceptance would show up in inroom.
      Advance(2);
      EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy());
      EXPECT_FALSE(screen->aledyoutroom);
      EXPECT_FALSE(screen->inroom);
    }
    EXPECT_EQ(toast(), c.toast ? LangUtil::langForKey(c.toast, kLessonTextTable) : std::string());
    if (c.message) {
      EXPECT_TRUE(PumpUntil([&] { return sentWith(c.message) == before + 1; }));
    }
    // Shut down before the next row opens its screen; otherwise two screens would answer the same
    // notice.
    screen->removeall();
    screen.reset();
  }
}

// The acceptance may cross a hang-up on the way. The notice then finds no observer, so startLiving
// is also called directly to check its own guard. Three seconds cover both the start delay and the
// entry.
TEST_F(WaitingRoomTest, AnAcceptanceAfterTheHangUpStartsNothing) {
  answerInvite(0, inviteContent("610005", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  screen->btnAction(*screen->btnhungup);
  ASSERT_TRUE(PumpUntil([&] { return !DeviceMgr::sharedInstance().getIsBusy(); }));
  // The notice observers are gone; the lesson start itself refuses too.
  notice("203", R"({"record_id":"x"})");
  screen->startLiving();
  Advance(3);
  EXPECT_EQ(screen->loads, 0);
  EXPECT_FALSE(screen->inroom);
}

TEST_F(WaitingRoomTest, ACancelledRoomClosesAtOnce) {
  // The cancellation arrived before the screen did and was noted in the user defaults under the
  // user's id. The teacher's screen must find it when it opens and leave without building its
  // labels or making an AV context.
  Json::Value list(Json::arrayValue);
  list.append("610006");
  plat::UserDefaults::standardUserDefaults().setObject(list, std::string(kWaitingListKeyPrefix) + kUid);
  open(true, "610006");
  Settle();
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
  EXPECT_EQ(toast(), LangUtil::langForKey(kCancelledKey, kLessonTextTable));
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(screen->labwating, nullptr) << "never built";
}

// The lesson group's id can come from a system element or from a "gid" text, and several may
// arrive. The first one stays; a later one counts again once strgid is empty.
TEST_F(WaitingRoomTest, TheFirstGroupIdWins) {
  answerInvite(0, inviteContent("610007", 0));
  open(false);
  auto system = std::make_shared<ZELGroupSystemElem>();
  system->group = "@TGS#first";
  auto text = std::make_shared<ZELTextElem>();
  text->text = R"({"tag":"gid","msg":"@TGS#second"})";
  screen->takeGroupId(system);
  screen->takeGroupId(text);
  EXPECT_EQ(screen->strgid, "@TGS#first");
  // A "gid" notice as it arrives in a new message, while none is known.
  screen->strgid = "";
  auto message = std::make_shared<ZELMessage>();
  // Checked because a message without its element would make the notice below pass unnoticed, and
  // the failure would then seem to lie in the screen.
  ASSERT_EQ(message->addElem(text), kAddElemAdded);
  NotificationUtil::postNotification(kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{{message}}));
  EXPECT_EQ(screen->strgid, "@TGS#second");
  ASSERT_TRUE(screen->conversation);
  // Other texts give nothing.
  screen->strgid = "";
  // A text that is valid JSON with another tag must leave the id alone, whatever its msg holds.
  auto other = std::make_shared<ZELTextElem>();
  other->text = R"({"tag":"201","msg":"x"})";
  screen->takeGroupId(other);
  EXPECT_EQ(screen->strgid, "");
}

// Fills the partner's card by hand and checks the age, the stars and the rows of tags. The refused
// invitation keeps camera and countdown out of the way.
TEST_F(WaitingRoomTest, TheCard) {
  answerInvite(1, Json::nullValue, "busy");
  open(false);
  auto user = std::make_shared<UserModel>();
  user->birthday = "1990-04-01";
  user->gender = "1";
  user->evaluate_star = "3.5";
  user->user_type = "2";
  for (int i = 0; i < 10; ++i) user->tags.push_back("tag " + std::to_string(i));
  screen->otherusermode = user;
  // The year is fixed so that the age does not change with the calendar: 2016 - 1990 = 26. The
  // text has two leading spaces while the sex picture stands before it and none without a sex.
  screen->currentYearForTesting = 2016;
  screen->resetdata();
  EXPECT_EQ(screen->labage->text(), "  26");
  EXPECT_FALSE(screen->seximg->isHidden());
  EXPECT_FALSE(screen->startview->isHidden());
  // "3.5" makes three full stars, one half star and one empty star. An empty rating gives five
  // empty stars and not a shorter list, so the row keeps its five places.
  EXPECT_EQ(WatingRoomViewController::starImages("3.5"),
            (std::vector<std::string>{"evaluate2", "evaluate2", "evaluate2", "evaluate3", "evaluate"}));
  EXPECT_EQ(WatingRoomViewController::starImages("5"), std::vector<std::string>(5, "evaluate2"));
  EXPECT_EQ(WatingRoomViewController::starImages(""), std::vector<std::string>(5, "evaluate"));
  ASSERT_EQ(screen->tagButtons.size(), 10u);
  EXPECT_EQ(screen->tagButtons[0]->frame().x(), 17);
  size_t secondRow = 0;
  // Walks along the first row until a button has another y. The test secondRow < 10 comes first,
  // so the index stays inside the ten buttons when all of them sit in one row.
  while (secondRow < 10 && screen->tagButtons[secondRow]->frame().y() == screen->tagButtons[0]->frame().y()) {
    ++secondRow;
  }
  ASSERT_LT(secondRow, 10u) << "ten tags take two rows";
  EXPECT_EQ(screen->tagButtons[secondRow]->frame().x(), 17);
  const double width = screen->view()->bounds().width();
  // The tags start at x = 17 in each row checked here, and none may reach into the last 14 points
  // on the right; a tag that would do so has to begin a new row.
  for (const auto& tag : screen->tagButtons) EXPECT_LE(tag->frame().maxX(), width - 14);
  // Without a sex the age stands alone.
  user->gender = "";
  screen->resetdata();
  EXPECT_EQ(screen->labage->text(), "26");
}

// Feeds one red frame through the local video delegate and checks pixels of the finished screen,
// so that the order of the layers is tested and not just their existence.
TEST_F(WaitingRoomTest, TheCallingScreenShowsTheOwnCameraUnderTheCard) {
  answerInvite(0, inviteContent("610008", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  // The default views: the own preview and the partner's render view,
  // registered once however often.
  screen->updateRender1();
  screen->updateRender1();
  EXPECT_EQ(screen->_viewList, std::vector<std::string>{kPeer});
  const auto& keys = screen->_imageView->subViewsKey();
  // A view's key is the user's id followed by the number of the picture's kind, here 1. Calling
  // updateRender1 twice must leave one such key, and the own picture's "master" stays at the end
  // of the list.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), std::string(kPeer) + "1"), 1);
  EXPECT_EQ(keys.back(), "master");
  const auto picture = flatNV12(64, 48, 1, 0, 0);
  auto frame = std::make_shared<HVXVideoFrame>();
  // The frame holds a bare pointer into picture and does not own the bytes, so picture has to live
  // until the frame has been delivered.
  frame->data = picture.data();
  frame->dataSize = static_cast<uint32_t>(picture.size());
  frame->frameDesc.width = 64;
  frame->frameDesc.height = 48;
  ASSERT_TRUE(context()->video->local);
  context()->video->local->OnLocalVideoPreview(frame);
  Advance(1);
  auto image = plat::ui::snapshotImage(*screen->view());
  ASSERT_NE(image, nullptr);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*screen->view(), std::string(dir) + "/waiting_room_calling.png"));
  }
  // Layout is in points and the image in pixels, so each position is multiplied by the image's
  // scale before it is read.
  const double s = image->scale();
  const plat::ui::Rect bounds = screen->view()->bounds();
  // Red under the waiting overlay's half black, beside and below the card.
  for (plat::ui::Point p : {plat::ui::Point{20, 300}, plat::ui::Point{bounds.width() - 20, 420},
                            plat::ui::Point{bounds.width() / 2, bounds.height() - 10}}) {
    // Full red under a black layer of half opacity gives 0.5, 0, 0. A missing overlay would give 1
    // and a missing video 0, both well outside the tolerance of 0.1.
    EXPECT_TRUE(near(image->pixelAt(static_cast<int>(p.x * s), static_cast<int>(p.y * s)), 0.5, 0, 0))
        << p.x << "," << p.y;
  }
  // Centred with a side of 70: the left edge is half of what the width leaves over, and the top is
  // 100 points above the bottom edge.
  EXPECT_EQ(screen->btnhungup->frame(), plat::ui::Rect((bounds.width() - 70) / 2, bounds.height() - 100, 70, 70));
}

// The teacher cannot accept until the own camera has delivered a picture. One frame is enough, and
// the button is enabled before the delivery returns.
TEST_F(WaitingRoomTest, TheTeachersAnswerButtonWaitsForTheFirstOwnPicture) {
  open(true, "610009");
  ASSERT_TRUE(cameraOn());
  EXPECT_FALSE(screen->btnacc->isUserInteractionEnabled());
  const auto picture = flatNV12(64, 48, 0, 1, 0);
  auto frame = std::make_shared<HVXVideoFrame>();
  frame->data = picture.data();
  frame->dataSize = static_cast<uint32_t>(picture.size());
  frame->frameDesc.width = 64;
  frame->frameDesc.height = 48;
  context()->video->local->OnLocalVideoPreview(frame);
  EXPECT_TRUE(screen->btnacc->isUserInteractionEnabled());
  answer("/singlelive/record/agreeInvite", 0, Json::Value(Json::objectValue));
  Json::Value agreed(Json::objectValue);
  agreed["record_id"] = "call610009";
  answer("/singlelive/record/agreeInvite", 0, agreed);
  screen->btnAction(*screen->btnacc);
  // The record id in the answer becomes strroomcode, the counterpart of the "203" notice on the
  // student's side.
  ASSERT_TRUE(PumpUntil([&] { return screen->strroomcode == "call610009"; }));
  const auto answers = requestsTo("/singlelive/record/agreeInvite");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].field("teacher_uid"), std::optional<std::string>(kUid));
  EXPECT_EQ(answers[0].field("student_uid"), std::optional<std::string>(kPeer));
  // The button stays off after the tap, so a second tap cannot send a second answer.
  EXPECT_FALSE(screen->btnacc->isUserInteractionEnabled());
}

// ---- The AV layer ----

TEST_F(WaitingRoomTest, TheTeachersSilenceCheckEndsTheLessonWithoutPartnerAudio) {
  // Runs the teacher's first minute twice, with and without one partner frame. The 60 second check
  // asks whether such a frame came, so a single one is enough to keep the lesson.
  for (const bool heard : {false, true}) {
    SCOPED_TRACE(heard ? "heard" : "silent");
    open(true, "610010");
    ASSERT_TRUE(cameraOn());
    if (heard) {
      // The order matters: audio frames are ignored until the screen is displaying, so noteDisplay
      // has to come before the frame that is meant to count.
      screen->noteDisplay();
      screen->audioDataComes(std::make_shared<HVXAudioFrame>(), 5);
    }
    // The picture is not looked at here: a minute of drawing is skipped.
    screen->_imageView->stopDisplay();
    Advance(59);
    // Checked at 59 seconds and again at 61, on both sides of the limit. The finish is a counting
    // hook here, so the room stays open for the clean-up below.
    EXPECT_EQ(screen->finishes, 0);
    Advance(2);
    EXPECT_EQ(screen->finishes, heard ? 0 : 1);
    screen->removeall();
    screen.reset();
  }
}

// Sound arrives frame by frame, and the hook is run at intervals rather than for each frame. The
// returned value tells whether the screen is displaying, 1 or 0, and does not depend on the type.
TEST_F(WaitingRoomTest, AudioFramesCountTypeFiveAndRunTheHookOnThe151st) {
  open(true, "610011");
  ASSERT_TRUE(cameraOn());
  auto frame = std::make_shared<HVXAudioFrame>();
  screen->displayingForAudio = false;
  EXPECT_EQ(screen->audioDataComes(frame, 5), std::optional<int64_t>(0)) << "not displaying";
  EXPECT_EQ(screen->audioDataShouInput(frame, 1), std::optional<int64_t>(0));
  screen->noteDisplay();
  EXPECT_EQ(screen->audioDataShouInput(frame, 1), std::optional<int64_t>(1));
  EXPECT_EQ(screen->audioDataComes(frame, 2), std::optional<int64_t>(1));
  // Still zero, although a frame of type 5 came first: it arrived while the screen was not
  // displaying and did not count either.
  EXPECT_EQ(screen->timeii.load(), 0) << "other types are not counted";
  // The hook runs when the count goes past 150, not when it reaches it. It is posted to the main
  // loop, so each check is preceded by a Settle; without that the count could be read too early.
  for (int i = 0; i < 150; ++i) screen->audioDataComes(frame, 5);
  Settle();
  EXPECT_EQ(screen->audioHooks, 0) << "the 150th";
  screen->audioDataComes(frame, 5);
  Settle();
  EXPECT_EQ(screen->audioHooks, 1) << "the 151st";
  EXPECT_TRUE(screen->isGetAudioData.load());
}

// Covers asking for the partner's picture, which needs selfstatus to be "online" and must not be
// repeated, and the turning of shared screen pictures with the device.
TEST_F(WaitingRoomTest, ThePartnersPictureIsAskedForOnceAndScreenFramesTurnWithTheDevice) {
  answerInvite(0, inviteContent("610012", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  screen->lookother();
  Advance(3);
  EXPECT_TRUE(context()->audio->calls.empty()) << "not online yet: no sound";
  screen->selfstatus = "online";
  // Asked for twice on purpose: the partner may have one entry in _viewList and the matching one
  // in _typeList. The sound follows within three seconds, by registering type 5.
  screen->lookother();
  screen->lookother();
  EXPECT_EQ(screen->_viewList, std::vector<std::string>{kPeer});
  EXPECT_EQ(screen->_typeList, std::vector<int>{1});
  Advance(3);
  EXPECT_NE(std::find(context()->audio->calls.begin(), context()->audio->calls.end(), "register 5"),
            context()->audio->calls.end());
  // The orientation belongs to the whole process and is set back to portrait below, so that later
  // layouts and tests do not start out turned.
  plat::Device::current().setOrientation(plat::DeviceOrientation::landscapeRight);
  auto frame = std::make_shared<HVXVideoFrame>();
  frame->identifier = kPeer;
  frame->frameDesc.srcType = 2;
  frame->frameDesc.rotate = 1;
  screen->OnVideoPreview(frame);
  // For a screen picture the incoming rotation is replaced by the one that fits the device:
  // landscape right gives 3, landscape left 1, upside down 2, and lying flat 0. The value 1 that
  // came with the frame is overwritten.
  EXPECT_EQ(frame->frameDesc.rotate, 3);
  plat::Device::current().setOrientation(plat::DeviceOrientation::portrait);
  EXPECT_EQ(WatingRoomViewController::screenRotation(static_cast<int>(plat::DeviceOrientation::portraitUpsideDown)),
            2);
  EXPECT_EQ(WatingRoomViewController::screenRotation(static_cast<int>(plat::DeviceOrientation::landscapeLeft)), 1);
  EXPECT_EQ(WatingRoomViewController::screenRotation(static_cast<int>(plat::DeviceOrientation::faceUp)), 0);
  // A camera frame keeps its rotation.
  frame->frameDesc.srcType = 1;
  frame->frameDesc.rotate = 1;
  screen->OnVideoPreview(frame);
  // Source type 1 is the camera, whose rotation describes the picture itself and must arrive
  // unchanged.
  EXPECT_EQ(frame->frameDesc.rotate, 1);
}

// Restarting the AV replaces the context and rebuilds the container of the video views. The
// container must return to its old place among its siblings, or it would end up on the wrong side
// of the view inserted here.
TEST_F(WaitingRoomTest, ARestartPutsTheContainerBackWhereItStood) {
  answerInvite(0, inviteContent("610013", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  screen->inroom = true;
  // The whiteboard mode put something above the container.
  auto above = std::make_shared<plat::ui::View>();
  // Inserted at index 0, this view moves the container to index 1. At its default place a
  // container put back wrongly might not be noticed.
  screen->hvxImageview->insertSubviewAtIndex(above, 0);
  const auto& before = screen->hvxImageview->subviews();
  const auto at = std::find(before.begin(), before.end(), screen->_imageView) - before.begin();
  ASSERT_EQ(at, 1);
  screen->restarHVXitem();
  // The second context appears after the first has been left and stopped. The old one can still be
  // read through made[0], which shows the order exit, stop.
  ASSERT_TRUE(PumpUntil([&] { return made.size() == 2 && !made.back()->events.empty(); }));
  EXPECT_EQ(made[0]->events, (std::vector<std::string>{"start", "enter 610013", "exit", "stop"}));
  Advance(3);  // the camera 2 s after the new entry
  ASSERT_TRUE(PumpUntil([&] { return screen->_imageView != nullptr; }));
  EXPECT_EQ(made[1]->events, (std::vector<std::string>{"start", "enter 610013"}));
  const auto& after = screen->hvxImageview->subviews();
  EXPECT_EQ(std::find(after.begin(), after.end(), screen->_imageView) - after.begin(), 1);
  EXPECT_TRUE(screen->contextstart);
  // The exit hook belongs to leaving the lesson. A restart also goes through the AV exit but must
  // not be taken for a leave.
  EXPECT_EQ(screen->exits, 0) << "a restart is no leave";
}

// An empty text must be dropped before anything happens: the success hook does not run, and no
// group request reaches the server.
TEST_F(WaitingRoomTest, TextsGoToTheLessonGroupAndAnEmptyOneNowhere) {
  answerInvite(0, inviteContent("610014", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  screen->sendtoIM("");
  Settle();
  EXPECT_TRUE(screen->sent.empty());
  EXPECT_EQ(sentWith("group_open_svc"), 0u);
}


// ---- Lesson signals ----

// The lesson room's hooks recorded; whiteboard mode toggles as the room's
// would, sending its own signal only for a change of this user's.
class SignalLesson : public RecordingLesson {
 public:
  // beinvplant tells who caused the change. The user's own change sends a signal, chosen by the
  // state before the toggle: while the board is on it sends "closeplant", otherwise "plant". A
  // change caused by the partner just toggles, or the two devices would answer each other without
  // end.
  void plant(plat::ui::Button*) override {
    plants.push_back(beinvplant ? "by partner" : "own");
    if (!beinvplant) sendtoIM(avpairmessage(kAvpairTypeSystem, ispant ? kAvpairSignalClosePlant : kAvpairSignalPlant,
                                            kUid, kPeer, false)
                                  .getJsonStr());
    ispant = !ispant;
  }
  void hideItemList() override { hooks.push_back("hide items"); }
  // Set by a test to act as if the user had folded the controls away; the delayed return of the
  // controls asks for it.
  bool itemListFolded() const override { return folded; }
  void putControlsHome() override { hooks.push_back("home"); }
  void layoutPictures(bool open) override { hooks.push_back(open ? "lay open" : "lay closed"); }
  void reftip() override { hooks.push_back("reftip"); }
  void addSystemMsgWithUserName(const std::string& name, const std::string& content) override {
    hooks.push_back("system " + name + content);
  }
  void addChatText(const std::shared_ptr<avpairmessage>& msg) override { hooks.push_back("chat " + msg->text); }
  std::vector<std::string> plants;
  std::vector<std::string> hooks;
  bool folded = false;
};

// Tests how the lesson reads the partner's signals out of chat messages. Each test opens a lesson,
// sets its state by hand, posts batches of messages as the chat layer would, and reads the
// recorded hooks.
class LessonSignalsTest : public WaitingRoomTest {
 protected:
  // A student's lesson screen whose AV is up, in the room or not.
  std::shared_ptr<SignalLesson> openLesson(const std::string& room, bool inRoom) {
    answerInvite(0, inviteContent(room, 0));
    auto lesson = std::make_shared<SignalLesson>();
    // screen and the returned pointer are the same object, so cameraOn and the base's TearDown
    // work with it while the test sees the recording members.
    screen = lesson;
    lesson->isTeacher = false;
    lesson->strOtherId = kPeer;
    lesson->strusername = "Daniel Brooks";
    lesson->view();
    lesson->firstload();
    EXPECT_TRUE(cameraOn());
    // The entry into the room is skipped by setting the flags. selfstatus is needed because
    // signals that ask for the partner's picture have no effect while this side is not online.
    lesson->inroom = inRoom;
    lesson->selfstatus = "online";
    return lesson;
  }
  static std::string signal(const std::string& name) {
    return avpairmessage(kAvpairTypeSystem, name, kPeer, kUid, false).getJsonStr();
  }
  // One message with one text element per entry, so that a test can put several signals into a
  // single message.
  static std::shared_ptr<ZELMessage> from(const std::string& sender, const std::vector<std::string>& texts) {
    std::vector<chatrowstest::ElemFill> elems;
    for (const auto& t : texts) elems.push_back(chatrowstest::text(t));
    return chatrowstest::message(1767225600, false, sender, elems);
  }
  // The whole batch goes out in one notification. This matters, because a message from somebody
  // else also affects the messages after it in the same batch.
  static void post(const std::vector<std::shared_ptr<ZELMessage>>& batch) {
    NotificationUtil::postNotification(kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{batch}));
  }
};

TEST_F(LessonSignalsTest, BatchesOfSignals) {
  // The state before, the batch, and what is expected of it. whiteboardOn becomes ispant, and an
  // empty otherstatus means that no presence signal was taken.
  struct Case {
    const char* name;
    bool inRoom;
    bool whiteboardOn;
    std::vector<std::pair<std::string, std::vector<std::string>>> batch;  // sender, texts
    std::vector<std::string> plants;
    std::vector<std::string> hooks;
    std::string otherstatus;
  };
  // The rows hold three rules. A signal that asks for the present state does nothing, such as
  // "plant" while the board is on. Before the room is entered "leave" counts and the others do
  // not. Reading stops at the first message from another sender: with "closecammer", a stranger's
  // "hello" and "opencammer", just the first is carried out. A text that is no record is passed
  // over, and the texts after it still count.
  const Case cases[] = {
      {"plant while on", true, true, {{kPeer, {signal("plant")}}}, {}, {}, ""},
      {"closeplant while off", true, false, {{kPeer, {signal("closeplant")}}}, {}, {}, ""},
      {"plant while off", true, false, {{kPeer, {signal("plant")}}}, {"by partner"}, {"hide items"}, ""},
      {"leave before the room", false, false, {{kPeer, {signal("leave")}}}, {}, {}, "leave"},
      {"other signals before the room", false, false, {{kPeer, {signal("plant"), signal("becomVIP")}}}, {}, {}, ""},
      {"comeback", true, false, {{kPeer, {signal("leave"), signal("comeback")}}}, {}, {}, "online"},
      {"another sender first", true, false, {{"9009", {signal("plant")}}, {kPeer, {signal("plant"), signal("leave")}}},
       {}, {}, ""},
      {"another sender within", true, false,
       {{kPeer, {signal("closecammer")}}, {"9009", {"hello"}}, {kPeer, {signal("opencammer")}}}, {}, {"lay closed"}, ""},
      {"a plain chat text", true, false, {{kPeer, {"hi, not a record", signal("becomVIP")}}}, {},
       {"reftip", "system Daniel Brooks became this teacher's super student"}, ""},
      {"a chat record", true, false,
       {{kPeer, {avpairmessage(kAvpairTypeText, "How are you?", kPeer, kUid, false).getJsonStr()}}}, {},
       {"chat How are you?"}, ""},
      {"unknown names", true, false, {{kPeer, {signal("dance"), R"({"type":"other","text":"plant"})"}}}, {}, {}, ""},
      {"both cameras", true, false, {{kPeer, {signal("closecammer"), signal("opencammer")}}}, {}, {"lay closed", "lay open"}, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a room of its own, 610110, 610111 and so on, so that what is left of one row
    // cannot be taken for part of the next.
    auto lesson = openLesson("6101" + std::to_string(10 + n++), c.inRoom);
    lesson->ispant = c.whiteboardOn;
    std::vector<std::shared_ptr<ZELMessage>> batch;
    for (const auto& [sender, texts] : c.batch) batch.push_back(from(sender, texts));
    post(batch);
    // Read directly after the post, without a turn of the loop: the signals are handled inside the
    // notification.
    EXPECT_EQ(lesson->plants, c.plants);
    EXPECT_EQ(lesson->hooks, c.hooks);
    EXPECT_EQ(lesson->otherstatus, c.otherstatus);
    screen->removeall();
    Settle();
  }
}

// Guards against an echo between the two devices. The partner switches the board on and off, and
// this side must follow without sending anything.
TEST_F(LessonSignalsTest, APartnerCausedWhiteboardChangeSendsNothingBack) {
  auto lesson = openLesson("610130", true);
  post({from("admin", {R"({"tag":"gid","msg":"@TGS#board"})"})});
  // Without a group there would be nowhere to send to, and the check for silence would pass for
  // the wrong reason.
  ASSERT_TRUE(lesson->conversation) << "the lesson group, where a signal would go";
  const size_t before = sentWith("plant");
  post({from(kPeer, {signal("plant")})});
  EXPECT_TRUE(lesson->ispant);
  EXPECT_TRUE(lesson->beinvplant);
  post({from(kPeer, {signal("closeplant")})});
  EXPECT_FALSE(lesson->ispant);
  EXPECT_EQ(lesson->plants, (std::vector<std::string>{"by partner", "by partner"}));
  Settle();
  // The search text "plant" also matches "closeplant", so one count covers both signals.
  EXPECT_EQ(sentWith("plant"), before) << "no signal goes back";
  // The controls go home a second after the partner's "closeplant".
  EXPECT_EQ(lesson->hooks, std::vector<std::string>{"hide items"});
  Advance(1);
  EXPECT_EQ(lesson->hooks, (std::vector<std::string>{"hide items", "home"}));
  // Folded controls stay where they are.
  lesson->folded = true;
  post({from(kPeer, {signal("plant"), signal("closeplant")})});
  Advance(2);
  // With folded controls the second round hides the items again, but no "home" follows, even after
  // two seconds.
  EXPECT_EQ(lesson->hooks, (std::vector<std::string>{"hide items", "home", "hide items"}));
}

// The partner's picture is asked for when the partner's AV is up, the own AV is up and this side
// is online. The test changes these conditions one after another and clears _viewList each time,
// so that a new entry shows a new request.
TEST_F(LessonSignalsTest, ThePartnersCameraAndAVReadinessAskForThePicture) {
  auto lesson = openLesson("610131", true);
  lesson->contextstart = true;  // the own AV context runs
  lesson->_viewList.clear();     // the waiting room's own request
  // The partner's AV is not started yet: no picture.
  lesson->othersisecontextstart = false;
  post({from(kPeer, {signal("opencammer")})});
  // The camera's state is remembered even when no picture can be asked for yet.
  EXPECT_TRUE(lesson->othersizeopencammer);
  EXPECT_TRUE(lesson->_viewList.empty());
  post({from(kPeer, {signal("closecammer")})});
  EXPECT_FALSE(lesson->othersizeopencammer);
  // Its readiness asks for the picture.
  post({from(kPeer, {signal("contextsatrtcomplete")})});
  EXPECT_TRUE(lesson->othersisecontextstart);
  EXPECT_EQ(lesson->_viewList, std::vector<std::string>{kPeer});
  // With both sides ready the camera asks as well.
  lesson->_viewList.clear();
  post({from(kPeer, {signal("opencammer")})});
  EXPECT_EQ(lesson->_viewList, std::vector<std::string>{kPeer});
  // Not while this side is away.
  lesson->_viewList.clear();
  // With selfstatus "leave" both signals that would otherwise ask for the picture must leave the
  // list empty.
  lesson->selfstatus = "leave";
  post({from(kPeer, {signal("opencammer"), signal("contextsatrtcomplete")})});
  EXPECT_TRUE(lesson->_viewList.empty());
}

TEST_F(LessonSignalsTest, EveryPartnerTextMarksTheLessonConversationRead) {
  auto lesson = openLesson("610132", true);
  // The lesson group, as its "gid" notice arrives.
  post({from("admin", {R"({"tag":"gid","msg":"@TGS#lesson"})"})});
  ASSERT_TRUE(lesson->conversation);
  Settle();
  // The sign-in and the opening may already have sent read reports, so the count starts from here.
  // The one message below carries two texts, and each of them must cause a report, even the signal
  // with an unknown name.
  const size_t before = ServerCount("group_open_svc.group_msg_report");
  post({from(kPeer, {"a chat text from the chat screens", signal("nonsense")})});
  ASSERT_TRUE(PumpUntil([&] { return ServerCount("group_open_svc.group_msg_report") >= before + 2; }));
  EXPECT_TRUE(lesson->hooks.empty()) << "passed over";
}


// ---- The lesson room ----

// The answers kept for GETs go: the manual clock lies before their file
// times, so every kept answer would look fresh.
void forgetKeptAnswers() {
  plat::FileManager::removeItem(FileHelper::sharedInstance().getDocumentPath() + CacheHelper::kFolder);
}

// Lesson texts of the lesson's tables, as the room shows them.
std::string lessonText(const char* key) { return LangUtil::langForKey(key, "demvo"); }

// Uses the plain ChatViewController in place of the recording one, so that finishing, the stop
// request, the AV shutdown and the pages after it really run. The lesson is kept in room; the
// base's screen stays empty, and its TearDown therefore skips that step.
class LessonRoomTest : public WaitingRoomTest {
 protected:
  void SetUp() override {
    WaitingRoomTest::SetUp();
    answer("singlelive/record/update", 0, Json::nullValue);
    answer("singlelive/record/v2/report", 0, Json::nullValue);
    answer("account/courseware/add", 0, Json::Value(Json::objectValue));
    answer("/base/theme/load", 1, Json::nullValue);
  }
  // The room is shut down first, while window, servers and contexts still exist. A stack that is
  // still presented is then dismissed without animation, because no manual time passes any more to
  // finish a transition.
  void TearDown() override {
    if (room) room->removeall();
    room.reset();
    if (root && root->presentedViewController()) root->dismissViewControllerAnimated(false);
    root.reset();
    WaitingRoomTest::TearDown();
  }
  // A lesson room on this device, entered after the partner accepted (the
  // student) or this user answered (the teacher), its AV context up.
  // `presented`: on a stack of its own presented over the window's root, as
  // the call start and an invitation show it.
  std::shared_ptr<ChatViewController> enter(bool teacher, const std::string& roomId, bool presented = false) {
    // Takes a lesson from the invitation to the running state in the order the real one follows:
    // the fields, the view and first load, the camera, the record id, the start, the room entry
    // with its clock, and at the end the lesson group. Tests may rely on the timer and the
    // conversation being there.
    answerInvite(0, inviteContent(roomId, 0));
    room = std::make_shared<ChatViewController>();
    room->isTeacher = teacher;
    room->strOtherId = kPeer;
    room->strusername = "Daniel Brooks";
    room->strroomid = teacher ? roomId : "";
    // The student's limit in minutes as a text. The teacher has none, and the lesson clock then
    // has a maxPoint of 0.
    room->maxtime = teacher ? "" : "10";
    if (presented) {
      root = std::make_shared<plat::ui::ViewController>();
      window->setRootViewController(root);
      room->firstload();
      root->presentViewController(plat::ui::NavigationController::withRootViewController(room), false);
    } else {
      window->setRootViewController(plat::ui::NavigationController::withRootViewController(room));
      room->firstload();
    }
    EXPECT_TRUE(PumpUntil([this] { return room->_previewView != nullptr; }));
    // Takes the place of the record id that a notice or an answer would bring; requests about the
    // lesson carry it, for example "call610101".
    room->strroomcode = "call" + roomId;
    room->startLiving();
    Advance(1);
    Advance(1);
    // Both conditions are needed: inroom alone does not say that the lesson's clock already
    // exists.
    EXPECT_TRUE(PumpUntil([this] { return room->inroom && room->timer != nullptr; }));
    Advance(2);  // the camera after the room entry
    Settle();
    // The lesson group, as its "gid" notice names it.
    auto gid = std::make_shared<ZELTextElem>();
    gid->text = R"({"tag":"gid","msg":"@TGS#lesson)" + roomId + R"("})";
    auto message = std::make_shared<ZELMessage>();
    message->addElem(gid);
    NotificationUtil::postNotification(kNotificationNewMessage,
                                       plat::NotificationObject::make(BQNewMessages{{message}}));
    EXPECT_TRUE(room->conversation) << "gid " << room->strgid << " observers "
                                    << plat::NotificationCenter::defaultCenter().observerCount();
    return room;
  }
  // Seconds of manual time in which the partner is heard every second.
  void hearing(int seconds) {
    // The hook runs before each second, as if the partner had just been heard. Without it the
    // silence tip would appear after six seconds and the countdown would start.
    for (int i = 0; i < seconds; ++i) {
      room->qaAudioframeAction();
      Advance(1);
    }
  }
  size_t stops() const { return requestsTo("/singlelive/record/stop").size(); }
  // Enters a room, runs `act` and expects one stop request after it.
  void oneStop(const std::function<void()>& act) {
    // The answer is set before the room is entered, so a stop finds it whenever it comes. After
    // the first stop another second passes, in which a second one would show; both the server's
    // count and the room's own stopRequests must then be 1.
    answer("/singlelive/record/stop", 0, result(1, 3000, 3000, 0));
    enter(false, "610110");
    act();
    ASSERT_TRUE(PumpUntil([&] { return stops() == 1; }));
    Advance(1);
    Settle();
    EXPECT_EQ(stops(), 1u);
    EXPECT_EQ(room->stopRequests, 1);
  }

  // Builds the server's bill. original_price is the price before the discount and total_price the
  // amount charged. The names cross over later: the student's page calls the charged amount
  // payment, while the teacher's card calls the original price payment.
  static Json::Value result(int minutes, int original, int charged, int unpaid) {
    Json::Value c(Json::objectValue);
    c["duration"] = minutes;
    c["original_price"] = original;
    c["total_price"] = charged;
    c["unpay_price"] = unpaid;
    return c;
  }
  std::shared_ptr<ChatViewController> room;
  std::shared_ptr<plat::ui::ViewController> root;
};

// The lesson reports to the server while it runs, and the answer's code decides what happens: 306
// shows a notice and lets the lesson go on, 607 ends it.
TEST_F(LessonRoomTest, TheMinuteReportsOutcomes) {
  // 306 on every report: the no-money notice once.
  answer("singlelive/record/v2/report", 306, Json::nullValue);
  enter(false, "610101");
  ASSERT_TRUE(room->timer);
  EXPECT_FALSE(room->timer->isteacher);
  // Entering the room may already have sent a report, so the loop below waits for counts above
  // this one.
  const size_t reports = requestsTo("singlelive/record/v2/report").size();
  hearing(5);
  // Two more reports, each answered by the server (the manual clock lies
  // before the kept answers' file times, so they would look fresh).
  for (int i = 0; i < 2; ++i) {
    forgetKeptAnswers();
    room->recordReport();
    ASSERT_TRUE(PumpUntil([&] { return requestsTo("singlelive/record/v2/report").size() >= reports + i + 1; }));
  }
  Settle();
  ASSERT_TRUE(room->sysMsgView);
  // Several reports were answered with 306, yet the message list holds one entry: the notice must
  // not pile up with each report.
  ASSERT_EQ(room->sysMsgView->getMsgArr().size(), 1u);
  EXPECT_EQ(room->sysMsgView->getMsgArr()[0]->key, kNoMoneyMsgKey);
  EXPECT_FALSE(room->sysMsgView->isHidden());
  EXPECT_EQ(stops(), 0u);
  // 607: the lesson stops.
  forgetKeptAnswers();
  // The new answer takes effect because the kept one was removed first; otherwise the report could
  // be answered from the store and the 607 would not be seen.
  answer("singlelive/record/v2/report", 607, Json::nullValue);
  answer("/singlelive/record/stop", 0, result(2, 6000, 6000, 0));
  room->recordReport();
  ASSERT_TRUE(PumpUntil([&] { return stops() == 1; }));
  EXPECT_EQ(requestsTo("/singlelive/record/stop")[0].field("record_id"), std::optional<std::string>("call610101"));
}

TEST_F(LessonRoomTest, ATeachersClockReportsNothing) {
  enter(true, "610102");
  ASSERT_TRUE(room->timer);
  EXPECT_TRUE(room->timer->isteacher);
  EXPECT_EQ(room->timer->maxPoint, 0) << "no maximum on the teacher's side";
  room->isGetAudioData = true;  // the partner is heard: no silence check ends it
  // Two minutes are long enough for the minute report to fall due. The partner is heard
  // throughout, so that neither the silence tip nor the first-minute check ends the lesson before
  // that.
  hearing(120);
  Settle();
  EXPECT_TRUE(requestsTo("singlelive/record/v2/report").empty());
}

// A text of blanks and line breaks counts as empty: it gives the toast, and no note is saved. The
// real text at the end shows that the same path does save and that the silence before was no
// accident.
TEST_F(LessonRoomTest, ABlankChatTextToastsAndNeitherSendsNorSaves) {
  enter(false, "610103");
  const size_t sent = sentWith("saysomething-never");
  ASSERT_TRUE(room->chatview);
  room->chatview->sendtext(" \n  ");
  Settle();
  EXPECT_EQ(toast(), LangUtil::langForKey("no_send_null", "Tolvar"));
  EXPECT_TRUE(requestsTo("account/courseware/add").empty());
  room->chatview->sendtext("");
  Settle();
  EXPECT_TRUE(requestsTo("account/courseware/add").empty());
  EXPECT_EQ(sentWith("saysomething-never"), sent);
  // A real text is kept as a note of the lesson and sent as a text record.
  room->chatview->sendtext("How are you?");
  ASSERT_TRUE(PumpUntil([&] { return requestsTo("account/courseware/add").size() == 1; }));
  EXPECT_EQ(requestsTo("account/courseware/add")[0].field("record_id"), std::optional<std::string>("call610103"));
}

// Each way to end, in a room of its own: one stop request, whatever
// follows.
TEST_F(LessonRoomTest, APhoneCallAfterAConfirmedHangUpSendsOneStop) {
  // Button 0 of the alert confirms and button 1 is the "NO". The phone event comes while the stop
  // of the confirmed hang-up is still under way and must not send another.
  oneStop([this] {
    room->hungup();
    ASSERT_TRUE(room->alert);
    room->alert->btnClick()(0);
    NotificationUtil::postNotification(kNotificationSystemCallStatus);
  });
}

TEST_F(LessonRoomTest, A607DuringTheStopSendsNoSecond) {
  oneStop([this] {
    // The finish is started and then a report is answered with 607, which on its own would end the
    // lesson as well. The two ways must end in one stop request.
    room->dofinshavpair();
    forgetKeptAnswers();
    answer("singlelive/record/v2/report", 607, Json::nullValue);
    room->recordReport();
  });
}

TEST_F(LessonRoomTest, ADeclinedCallEndsTheLesson) {
  // Every call event counts, whatever the call's state.
  oneStop([] { NotificationUtil::postNotification(kNotificationSystemCallStatus); });
}

TEST_F(LessonRoomTest, TheWhiteboardsHangUpAsksFirst) {
  oneStop([this] {
    NotificationUtil::postNotification(kNotificationDoHangUp);
    ASSERT_TRUE(room->alert);
    // Before this click the hang-up notice has just put up the question. The second notice
    // afterwards must not stop the lesson again.
    room->alert->btnClick()(0);
    NotificationUtil::postNotification(kNotificationDoHangUp);
  });
}

TEST_F(LessonRoomTest, TimeoutReplacesTheShownAlertAndNoKeepsTheLesson) {
  enter(false, "610120");
  room->hungup();
  // Holding on to the first alert keeps it alive, so that the test can see that it has left the
  // screen and was not merely forgotten.
  auto first = room->alert;
  ASSERT_TRUE(first);
  notice("TIMEOUT", "");
  ASSERT_TRUE(room->alert);
  EXPECT_NE(room->alert, first);
  EXPECT_EQ(first->superview(), nullptr) << "the old alert went";
  room->alert->btnClick()(1);
  Settle();
  EXPECT_EQ(stops(), 0u) << "\"NO\" keeps the lesson";
  EXPECT_FALSE(room->finsh);
}

// Follows the silence check over its whole course: the tip after six seconds, the countdown from
// 60, the recovery when sound returns, and the end when the count has run out.
TEST_F(LessonRoomTest, ThePartnersSilenceShowsTheTipAndCountsDown) {
  answer("/singlelive/record/stop", 0, result(1, 3000, 3000, 0));
  enter(false, "610121");
  room->qaAudioframeAction();
  Advance(5);
  EXPECT_FALSE(room->tipview);
  Advance(1);
  ASSERT_TRUE(room->tipview) << "6 s of silence";
  EXPECT_EQ(room->tipview->superview(), room->view().get());
  EXPECT_EQ(room->otherstatus, "leave");
  EXPECT_EQ(room->tipview->textLabel()->text(), lessonText("leave"));
  Advance(30);
  // The count already stands at 59 when the tip appears, so 30 seconds later it is 29. A returning
  // sound removes the tip at once, while the countdown notices it at its next run and stays at 29.
  EXPECT_EQ(room->cdtimer, 29);
  // Sound 30 s in: the tip goes, the countdown stops at its next run.
  room->qaAudioframeAction();
  EXPECT_FALSE(room->tipview);
  Advance(1);
  Advance(1);
  EXPECT_EQ(room->cdtimer, 29);
  // A new silence of 6 s: a fresh 60 s.
  Advance(4);
  // The sound came 1 + 1 + 4 = 6 seconds ago, which again makes a full silence. The new count
  // begins afresh and does not go on from 29.
  ASSERT_TRUE(room->tipview);
  EXPECT_EQ(room->cdtimer, 59);
  // The count reaches 0; sound half a second before its next run: the
  // lesson still ends.
  Advance(59);
  EXPECT_EQ(room->cdtimer, 0);
  EXPECT_FALSE(room->befinsh);
  // Half a second is needed to place the sound between two runs of the countdown, so the clock is
  // moved directly and not through Advance. With the count already at 0 the sound comes too late.
  clock_->advanceSeconds(0.5);
  Settle();
  room->qaAudioframeAction();
  clock_->advanceSeconds(0.5);
  Settle();
  EXPECT_TRUE(room->befinsh);
  // befinsh is set first and the stop follows within the next two seconds, so none may have been
  // sent yet.
  EXPECT_EQ(stops(), 0u);
  Advance(2);
  ASSERT_TRUE(PumpUntil([&] { return stops() == 1; })) << "forced, without asking";
}

// Checks the end on the student's side: the bill taken to the right fields of the finish page, the
// AV context stopped and released, and the learn time sent to the teacher.
TEST_F(LessonRoomTest, TheStudentsFinishPageTakesTheCrossedFields) {
  answer("/singlelive/record/stop", 0, result(3, 9000, 7000, 500));
  enter(false, "610122");
  room->dofinshavpair();
  ASSERT_TRUE(PumpUntil([&] { return room->aleadfinsh; }));
  ASSERT_TRUE(PumpUntil([&] {
    auto* nav = room->navigationController();
    return nav && std::dynamic_pointer_cast<AVPairfinshViewController>(nav->topViewController()) != nullptr;
  }));
  auto page = std::dynamic_pointer_cast<AVPairfinshViewController>(room->navigationController()->topViewController());
  EXPECT_EQ(page->time(), 3);
  // From result(3, 9000, 7000, 500) the page gets payment 7000 out of total_price and total_price
  // 9000 out of original_price. Passing them on by equal names would swap the two amounts.
  EXPECT_EQ(page->payment(), "7000") << "the amount charged";
  EXPECT_EQ(page->total_price(), "9000") << "the price before discount";
  EXPECT_EQ(page->unpay(), "500");
  EXPECT_TRUE(page->entryStyle());
  EXPECT_EQ(page->teacher_id(), kPeer);
  EXPECT_EQ(page->strroomcode(), "call610122");
  EXPECT_EQ(made.back()->events.back(), "stop");
  const size_t contexts = made.size();
  // Asking for the shared context makes a new one if the old one was destroyed, and then made
  // grows by one. That is how the test sees a release that it cannot observe directly.
  QUtil::sharedContext();
  EXPECT_EQ(made.size(), contexts + 1) << "the stopped context was destroyed";
  ASSERT_TRUE(PumpUntil([&] { return sentWith("5502") == 1; })) << "the learn time to the teacher";
}

TEST_F(LessonRoomTest, AContextThatFailsToStopStillClosesTheLessonKeepsTheContextAndIsReported) {
  answer("/singlelive/record/stop", 0, result(3, 9000, 7000, 500));
  answer("base/bug/gather", 0, Json::nullValue);
  enter(false, "610123");
  auto context = made.back();
  // Set before the finish, because the value is read when the stop is asked for.
  context->stopAnswer = 1;
  room->dofinshavpair();
  ASSERT_TRUE(PumpUntil([&] {
    auto* nav = room->navigationController();
    return nav && std::dynamic_pointer_cast<AVPairfinshViewController>(nav->topViewController()) != nullptr;
  })) << "the finish page, as for a stopped context";
  EXPECT_EQ(context->events.back(), "stop");
  const size_t contexts = made.size();
  // After a failed stop the context is kept, so the same object comes back and the factory is not
  // asked. Compare the test before this one, where a new context is made.
  EXPECT_EQ(QUtil::sharedContext().get(), context.get()) << "the shared context stays";
  EXPECT_EQ(made.size(), contexts);
  ASSERT_TRUE(PumpUntil([&] {
    // Other reports may arrive at the same address, so the whole list is searched for the right
    // text and not just its last entry.
    for (const auto& r : requestsTo("base/bug/gather")) {
      if (r.field("text").value_or("").find("stopContext failed") != std::string::npos) return true;
    }
    return false;
  })) << "the failure reported";
  ASSERT_TRUE(PumpUntil([&] { return sentWith("5502") == 1; })) << "the learn time to the teacher all the same";
}

// Here the server ends the lesson with a "205" that carries the bill. The teacher's device must
// close the room and show the card without sending a stop of its own.
TEST_F(LessonRoomTest, TheTeachersCardTakesTheCrossedFieldsFromTheServersEnd) {
  enter(true, "610123");
  bool exited = false;
  // The observer writes to a local variable and is registered under this fixture, so it is removed
  // at the end of the test, before exited goes out of scope.
  NotificationUtil::registerNotification(
      this, [&](const plat::Notification&) { exited = true; }, kNotificationExitAVPairRoom);
  notice("205", plat::json::write(result(4, 12000, 10000, 0), plat::json::Style::kCompact));
  EXPECT_TRUE(room->finsh);
  EXPECT_TRUE(room->befinsh);
  ASSERT_TRUE(PumpUntil([&] { return exited; }));
  EXPECT_EQ(stops(), 0u) << "the server ended it: no stop request";
  std::shared_ptr<teacherAvfinsh> card;
  // Searches all levels of the window, because the card's place depends on how the lesson was
  // presented. A std::function is used since the lambda has to call itself.
  std::function<void(plat::ui::View&)> find = [&](plat::ui::View& v) {
    for (const auto& child : v.subviews()) {
      if (auto c = std::dynamic_pointer_cast<teacherAvfinsh>(child)) card = c;
      find(*child);
    }
  };
  find(*window);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->time, 4);
  EXPECT_EQ(card->payment, "12000") << "the price before discount";
  EXPECT_EQ(card->total_price, "10000") << "the amount charged";
  // 10000 charged is less than the price of 12000, so the price is struck through and the charge
  // shown in a label of its own.
  ASSERT_TRUE(card->strikeLine()) << "the charge is below the price";
  EXPECT_EQ(card->chargedLabel()->text(), MoneyUtil::getUnit(10000));
  NotificationUtil::removeObserver(this);
}

// With a presented lesson the card must not hang on the stack that is about to go. It belongs on
// the screen below, and as the last subview it lies above that screen's other content.
TEST_F(LessonRoomTest, TheTeachersPresentedLessonGoesAndTheCardShowsOverTheScreenBelow) {
  enter(true, "610125", true);
  ASSERT_TRUE(root->presentedViewController());
  notice("205", plat::json::write(result(2, 6000, 6000, 0), plat::json::Style::kCompact));
  Advance(1);  // the lesson stack's dismissal
  ASSERT_TRUE(PumpUntil([&] { return root->presentedViewController() == nullptr; })) << "the lesson's stack went";
  std::shared_ptr<teacherAvfinsh> card;
  for (const auto& child : root->view()->subviews()) {
    if (auto c = std::dynamic_pointer_cast<teacherAvfinsh>(child)) card = c;
  }
  ASSERT_TRUE(card) << "on the root screen's view";
  EXPECT_EQ(root->view()->subviews().back(), card) << "above everything";
  EXPECT_EQ(plat::ui::ScreenController::topScreen(root), root) << "nothing covers it";
}

// Walks through the whiteboard mode in the real room: on by the button, the keyboard, dragging the
// small picture, and back by the board's own notice, with one signal for each change.
TEST_F(LessonRoomTest, WhiteboardModeSignalsDragsAndTheKeyboard) {
  enter(false, "610124");
  // The quotes are part of the search, so the later "closeplant" cannot be counted as a "plant".
  const size_t plants = sentWith("\"plant\"");
  ASSERT_TRUE(room->itemlist);
  plat::ui::Button* sketch = room->itemlist->getbtn(kItemSketchpadTag);
  ASSERT_TRUE(sketch);
  room->itemAction(*sketch);
  EXPECT_TRUE(room->ispant);
  ASSERT_TRUE(PumpUntil([&] { return sentWith("\"plant\"") == plants + 1; }));
  Advance(1);
  ASSERT_TRUE(room->wbview) << "the whiteboard fills the room";
  EXPECT_FALSE(room->wbview->view()->isHidden());
  // The keyboard in whiteboard mode hides the whole video holder.
  Json::Value shown(Json::objectValue);
  const double h = room->view()->bounds().height();
  // A keyboard whose top is 216 points above the bottom edge is open. One whose top lies at the
  // bottom edge, as in the second notice, is closed, and the video holder comes back.
  shown[plat::ui::kKeyboardFrameEndUserInfoKey]["y"] = h - 216;
  NotificationUtil::postNotification(plat::ui::kKeyboardWillChangeFrameNotification, {}, shown);
  EXPECT_TRUE(room->hvxImageview->isHidden());
  Json::Value gone(Json::objectValue);
  gone[plat::ui::kKeyboardFrameEndUserInfoKey]["y"] = h;
  NotificationUtil::postNotification(plat::ui::kKeyboardWillChangeFrameNotification, {}, gone);
  EXPECT_FALSE(room->hvxImageview->isHidden());
  // A drag past an edge stops on that axis and goes on along the other.
  const plat::ui::Rect before = room->hvxImageview->frame();
  // The move would put x at -50 and is refused for that axis as a whole, not cut down to the edge;
  // y still moves by 20. The next drag is the mirror case: y would become -480 and stays, while x
  // moves by 30.
  room->dragSmallWindow(-(before.x() + 50), 20);
  EXPECT_EQ(room->hvxImageview->frame().x(), before.x());
  EXPECT_EQ(room->hvxImageview->frame().y(), before.y() + 20);
  room->dragSmallWindow(30, -(before.y() + 500));
  EXPECT_EQ(room->hvxImageview->frame().x(), before.x() + 30);
  EXPECT_EQ(room->hvxImageview->frame().y(), before.y() + 20);
  // The whiteboard's video button: back, with "closeplant".
  const size_t closes = sentWith("closeplant");
  NotificationUtil::postNotification(kNotificationDoVideo);
  EXPECT_FALSE(room->ispant);
  ASSERT_TRUE(PumpUntil([&] { return sentWith("closeplant") == closes + 1; }));
}

// ---- The finish pages ----

class FinishPageTest : public WaitingRoomTest {
 protected:
  // A finish page for a lesson of three minutes with a partner who has three tags. The amounts are
  // texts in hundredths, as the server gives them. entryStyle is true on the lesson's own stack
  // and false on a list's. Everything is set before the page is shown, since its views are built
  // from these values.
  std::shared_ptr<AVPairfinshViewController> page(const char* total, const char* payment, const char* unpaid,
                                                  bool entryStyle) {
    auto teacher = std::make_shared<UserModel>();
    teacher->uid = kPeer;
    teacher->nickname = "Daniel Brooks";
    teacher->tags = {"Patient", "Clear", "Funny"};
    auto p = std::make_shared<AVPairfinshViewController>();
    p->setTime(3);
    p->setTotal_price(total);
    p->setPayment(payment);
    p->setUnpay(unpaid);
    p->setTeacher_id(kPeer);
    p->setStrroomcode("call610200");
    p->setOtherusermode(teacher);
    p->setEntryStyle(entryStyle);
    return p;
  }
  // The page on a presented stack of its own over the window's root.
  void present(const std::shared_ptr<AVPairfinshViewController>& p) {
    // The page is pushed onto a plain first screen, so that popping it leaves something to return
    // to, and the stack is presented, so that a dismissal can be seen on root as well.
    root = std::make_shared<plat::ui::ViewController>();
    window->setRootViewController(root);
    nav = plat::ui::NavigationController::withRootViewController(std::make_shared<plat::ui::ViewController>());
    root->presentViewController(nav, false);
    nav->pushViewController(p, false);
    Settle();
    window->layoutIfNeeded();
  }
  void TearDown() override {
    // Dismissed while the base's window still exists, without animation and for tests that end
    // early as well.
    if (root && root->presentedViewController()) root->dismissViewControllerAnimated(false);
    Settle();
    WaitingRoomTest::TearDown();
  }
  std::shared_ptr<plat::ui::ViewController> root;
  std::shared_ptr<plat::ui::NavigationController> nav;
};

// Without a star nothing is sent, whatever tags are chosen. Afterwards the last star tapped
// counts, and a successful submit runs the block, closes the stack and posts the exit.
TEST_F(FinishPageTest, StarsAndTheEvaluation) {
  answer("singlelive/evaluate/submit", 0, Json::nullValue);
  auto p = page("3000", "3000", "0", true);
  bool ran = false;
  p->setVoidblock([&] { ran = true; });
  present(p);
  ASSERT_EQ(p->starButtons().size(), 5u);
  // No star: "nostart", nothing sent, however many tags.
  p->tipbtn(*p->tagButtons()[0]);
  p->btncom(*p->submitButton());
  Settle();
  EXPECT_EQ(toast(), lessonText("nostart"));
  EXPECT_TRUE(requestsTo("singlelive/evaluate/submit").empty());
  // The third star, then the first: one star.
  p->btnstart(*p->starButtons()[2]);
  p->btnstart(*p->starButtons()[0]);
  // The third star was tapped first and lit three; the tap on the first one brings the rating down
  // to 1, and the pictures must follow.
  EXPECT_EQ(p->strstart(), "1");
  const auto full = plat::ui::Image::imageNamed("evaluate2");
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(p->starButtons()[i]->imageForState(plat::ui::kControlStateNormal),
              plat::ui::Image::imageNamed(i == 0 ? "evaluate2" : "evaluate"))
        << i;
  }
  p->tipbtn(*p->tagButtons()[1]);
  // The tag chosen before the refused submit is still there. Tags are joined with a comma and no
  // space, in the order in which they were tapped.
  EXPECT_EQ(p->tagtext(), "Patient,Clear");
  bool exited = false;
  NotificationUtil::registerNotification(
      this, [&](const plat::Notification&) { exited = true; }, kNotificationExitAVPairRoom);
  p->btncom(*p->submitButton());
  ASSERT_TRUE(PumpUntil([&] { return ran; }));
  Advance(1);  // the stack's dismissal
  const auto sent = requestsTo("singlelive/evaluate/submit");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("star"), std::optional<std::string>("1"));
  EXPECT_EQ(sent[0].field("tagStr"), std::optional<std::string>("Patient,Clear"));
  EXPECT_EQ(sent[0].field("single_record_id"), std::optional<std::string>("call610200"));
  ASSERT_TRUE(PumpUntil([&] { return exited; }));
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
  NotificationUtil::removeObserver(this);
}

TEST_F(FinishPageTest, SubmittingFromAListsStack) {
  struct Case {
    const char* name;
    const char* typed;  // into the editor, not made a tag
    int code;
    const char* msg;
    const char* tagStr;  // sent
    bool accepted;
  };
  // Typed text that was not made a tag is sent as well, so that a word is not lost for want of the
  // closing blanks. Stars without tags or text are accepted, and the third row is the server's
  // refusal.
  const Case cases[] = {
      {"typed text, no tags", "Great", 0, "", "Great", true},
      {"neither tags nor text", "", 0, "", "", true},
      {"rejected", "", 1, "try later", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forgetKeptAnswers();
    plat::ui::Toast::resetForTesting();
    answer(kEvaluateSubmitApi, c.code, Json::nullValue, c.msg);
    auto p = page("3000", "3000", "0", false);
    int ran = 0;
    p->setVoidblock([&] { ++ran; });
    present(p);
    int exits = 0;
    NotificationUtil::registerNotification(
        this, [&](const plat::Notification&) { ++exits; }, kNotificationExitAVPairRoom);
    // Typed one character at a time, as a keyboard would do it. The plain words hold no double
    // blank, so they stay text and do not turn into a tag.
    for (const char* k = c.typed; *k; ++k) p->tagEditor()->inputTextControl()->insertText(std::string(1, *k));
    p->btnstart(*p->starButtons()[4]);
    const size_t before = requestsTo(kEvaluateSubmitApi).size();
    p->btncom(*p->submitButton());
    // Switched off as soon as the submit is sent and on again after a refusal, so one rating
    // cannot go out twice while an answer is awaited.
    EXPECT_FALSE(p->submitButton()->isUserInteractionEnabled()) << "no second submit while the first is out";
    ASSERT_TRUE(PumpUntil([&] { return requestsTo(kEvaluateSubmitApi).size() == before + 1; }));
    const auto sent = requestsTo(kEvaluateSubmitApi).back();
    EXPECT_EQ(sent.field("tagStr"), std::optional<std::string>(c.tagStr));
    EXPECT_EQ(sent.field("star"), std::optional<std::string>("5"));
    if (c.accepted) {
      ASSERT_TRUE(PumpUntil([&] { return ran == 1; }));
      Advance(1);
      // On a list's stack the page is popped and the list stays, whereas on the lesson's own stack
      // the whole stack is dismissed and the exit is posted.
      EXPECT_NE(nav->topViewController(), p) << "popped back to the list";
    } else {
      ASSERT_TRUE(PumpUntil([&] { return toast() == c.msg; }));
      EXPECT_TRUE(p->submitButton()->isUserInteractionEnabled()) << "may be sent again";
      EXPECT_EQ(nav->topViewController(), p) << "the page stays";
      EXPECT_EQ(p->strstart(), "5") << "the stars as chosen";
      EXPECT_EQ(ran, 0);
    }
    EXPECT_EQ(exits, 0) << "a list's stack posts no exit";
    NotificationUtil::removeObserver(this);
    root->dismissViewControllerAnimated(false);
    Settle();
  }
}

// For a teacher the button closes the page and sends no rating, even when a star was chosen.
TEST_F(FinishPageTest, TheTeachersSubmitOnlyClosesThePage) {
  auto p = page("3000", "3000", "0", true);
  p->setIsteacher(true);
  present(p);
  p->btnstart(*p->starButtons()[0]);
  p->btncom(*p->submitButton());
  Advance(1);
  Settle();
  EXPECT_TRUE(requestsTo(kEvaluateSubmitApi).empty());
  EXPECT_EQ(root->presentedViewController(), nullptr) << "the stack it sits on is dismissed";
}

// Seven tags are entered through the editor and the eighth by tapping a suggestion: the limit
// holds across both ways, and the refused tag is not added.
TEST_F(FinishPageTest, SevenTagsAreTheMost) {
  auto p = page("0", "0", "0", false);
  present(p);
  for (int i = 0; i < 7; ++i) p->tagEditor()->settag("t" + std::to_string(i));
  p->tipbtn(*p->tagButtons()[0]);
  EXPECT_EQ(toast(), lessonText("caninput"));
  EXPECT_EQ(p->tagEditor()->getTags().size(), 7u);
}

TEST_F(FinishPageTest, TheChargeLineIsStruckWhenThePriceExceedsChargeAndUnpaid) {
  struct Case {
    const char* total;
    const char* payment;
    const char* unpaid;
    bool struck;
  };
  // The price is struck when it is more than the charge and the unpaid rest together: 3000 against
  // 2000 + 500 is, 2500 against the same sum is not. An empty price counts as not exceeding, and
  // the page then shows the charge of 2000.
  const Case cases[] = {{"3000", "2000", "500", true}, {"2500", "2000", "500", false}, {"", "2000", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.total) + "/" + c.payment + "/" + c.unpaid);
    auto p = page(c.total, c.payment, c.unpaid, false);
    present(p);
    ASSERT_TRUE(p->chargeLabel());
    EXPECT_EQ(p->chargeLabel()->text(), MoneyUtil::getUnit(c.struck ? 3000 : 2000));
    EXPECT_EQ(p->strikeLine() != nullptr, c.struck);
    EXPECT_EQ(p->discountLabel() != nullptr, c.struck);
    if (c.struck) {
      EXPECT_EQ(p->discountLabel()->text(), MoneyUtil::getUnit(2000));
    }
    EXPECT_EQ(p->unpaidLabel() != nullptr, std::string(c.unpaid) == "500");
    if (p->unpaidLabel()) {
      EXPECT_NE(p->unpaidLabel()->text().find(MoneyUtil::getUnit(500)), std::string::npos);
    }
    if (c.struck) {
      // Pictured: the red strike through the charge, red lines under it.
      const auto picture = plat::ui::snapshotImage(*window);
      ASSERT_TRUE(picture);
      const double scale = picture->pixelWidth() / window->bounds().width();
      // The line's place is taken in window coordinates, because the picture is of the whole
      // window, and the scale turns it into pixels. The wider tolerance of 0.2 allows for the soft
      // edges of a thin line.
      const plat::ui::Rect line = p->strikeLine()->convertRectToView(p->strikeLine()->bounds(), window.get());
      const auto red = picture->pixelAt(static_cast<int>(line.midX() * scale), static_cast<int>(line.midY() * scale));
      EXPECT_TRUE(near(red, 1, 0, 0, 0.2)) << red.red << " " << red.green << " " << red.blue;
      const plat::ui::Rect under = p->discountLabel()->convertRectToView(p->discountLabel()->bounds(), window.get());
      bool redText = false;
      // Goes along the middle of the label and looks for one clearly red pixel. The letters leave
      // gaps, so no single point would be reliable.
      for (int x = static_cast<int>(under.x() * scale); x < static_cast<int>(under.maxX() * scale); ++x) {
        const auto px = picture->pixelAt(x, static_cast<int>(under.midY() * scale));
        redText = redText || (px.red > 0.7 && px.green < 0.4 && px.blue < 0.4);
      }
      EXPECT_TRUE(redText) << "the charge in red under the struck price";
      if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
        EXPECT_TRUE(plat::ui::writeSnapshot(*window, std::string(dir) + "/lesson_finish_page.png"));
      }
    }
    root->dismissViewControllerAnimated(false);
    Settle();
  }
}

// Opens the page anew in each language, because the texts are chosen when it is built. It checks
// the words, that the hint fits its line, and that it is really drawn.
TEST_F(FinishPageTest, TheSubmitButtonAndTheTagBoxsHintReadAsWordsInEachLanguage) {
  struct Case {
    const char* language;
    const char* submit;
    const char* hint;
  };
  for (const Case& c : {Case{"en", "Submit", "Type a word, then two spaces or Done"},
                        Case{"zh-Hans", "提交", "输入词语后按两次空格或完成键"},
                        Case{"zh-Hant", "提交", "輸入詞語後按兩次空格或完成鍵"}}) {
    SCOPED_TRACE(c.language);
    LangUtil::setUserlanguage(c.language);
    auto p = page("0", "0", "0", false);
    present(p);
    EXPECT_EQ(p->submitButton()->titleForState(plat::ui::kControlStateNormal).value_or(""), c.submit);
    const auto hint = p->tagEditor()->placeholderLable();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), c.hint);
    EXPECT_FALSE(hint->isHidden()) << "the box is empty";
    EXPECT_LE(hint->font().widthOfText(hint->text()), hint->bounds().width()) << "the whole hint fits its line";
    // Drawn: the hint's letters stand out of the box's ground.
    const auto shot = plat::ui::snapshotImage(*window);
    ASSERT_TRUE(shot);
    const double scale = shot->pixelWidth() / window->bounds().width();
    const plat::ui::Rect text = hint->convertRectToView(hint->drawnTextRect(), window.get());
    ASSERT_FALSE(text.isEmpty());
    // A hint outside the window would be read from pixels that do not exist, so the test stops
    // here instead.
    ASSERT_TRUE(window->bounds().containsRect(text)) << "in the picture";
    double darkest = 1;
    // Looks for the darkest point along the middle of the hint. Steps of half a point keep narrow
    // strokes from being missed, and a value below 0.9 tells letters from the light ground.
    for (double x = text.minX(); x < text.maxX(); x += 0.5) {
      const auto px = shot->pixelAt(static_cast<int>(x * scale), static_cast<int>(text.midY() * scale));
      darkest = std::min(darkest, (px.red + px.green + px.blue) / 3);
    }
    EXPECT_LT(darkest, 0.9) << "the hint is drawn";
    if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
      EXPECT_TRUE(plat::ui::writeSnapshot(*window, std::string(dir) + "/lesson_finish_texts_" + c.language + ".png"));
    }
    root->dismissViewControllerAnimated(false);
    Settle();
  }
}

TEST_F(FinishPageTest, TheSpeechBubbleIsDrawnAsWideAsItsPictureAndWiderInEnglish) {
  const auto picture = plat::ui::Image::imageNamed("prompt");
  ASSERT_TRUE(picture) << "the bubble's picture is among the resources";
  const double pictureWidth = picture->size().width;
  struct Case {
    const char* language;
    double extra;
  };
  // English text is longer, so the bubble is 90 points wider than its picture there; in Chinese it
  // has exactly the picture's width.
  for (const Case& c : {Case{"zh-Hans", 0}, Case{"en", 90}}) {
    SCOPED_TRACE(c.language);
    LangUtil::setUserlanguage(c.language);
    auto p = page("0", "0", "0", false);
    present(p);
    const auto bubble = p->bubbleView();
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(bubble->image());
    EXPECT_DOUBLE_EQ(bubble->frame().width(), pictureWidth + c.extra);
    const plat::ui::Rect at = bubble->convertRectToView(bubble->bounds(), window.get());
    EXPECT_NEAR(at.midX(), window->bounds().width() / 2, 0.5) << "centred";
    const auto shot = plat::ui::snapshotImage(*window);
    ASSERT_TRUE(shot);
    const double scale = shot->pixelWidth() / window->bounds().width();
    // Takes positions relative to the bubble's top left corner: a negative x lies on the page to
    // the left of it.
    auto pixel = [&](double x, double y) {
      return shot->pixelAt(static_cast<int>((at.x() + x) * scale), static_cast<int>((at.y() + y) * scale));
    };
    auto gray = [](const plat::ui::Color& px) { return (px.red + px.green + px.blue) / 3; };
    // Left of the text and at the right end of the (stretched) body: the
    // bubble's light ground, not the page's white; its edge darker still.
    for (const double x : {5.0, at.width() - 5}) {
      SCOPED_TRACE(x);
      const auto ground = pixel(x, 18);
      EXPECT_TRUE(near(ground, 0.95, 0.95, 0.95, 0.03)) << ground.red << " " << ground.green << " " << ground.blue;
      EXPECT_LT(gray(pixel(x, 0.5)), 0.9) << "the edge along the top";
    }
    EXPECT_LT(gray(pixel(0.5, 18)), 0.9) << "the left edge";
    EXPECT_GT(gray(pixel(-3, 18)), 0.99) << "the page's white beside it";
    // The tail under the body, and the page's white beside the tail.
    EXPECT_LT(gray(pixel(70, 39)), 0.99) << "the tail";
    EXPECT_GT(gray(pixel(30, 40)), 0.99) << "no tail there";
    if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
      EXPECT_TRUE(plat::ui::writeSnapshot(*window, std::string(dir) + "/lesson_finish_bubble_" + c.language + ".png"));
    }
    root->dismissViewControllerAnimated(false);
    Settle();
  }
}

// The lesson screen's own kind of screen: no title bar.
class BarlessScreen : public BaseViewController {
 public:
  // Leaves the navigation stack without a visible bar, so that the page pushed on top has to bring
  // its own. With an ordinary screen below, a bar left over from it could hide a mistake.
  bool needTitleBar() override { return false; }
};

// The bar of the page in `picture` looks as on every page: beside and
// between the white title's letters, the dark ground of the title bar.
void expectTheTitleOnItsDarkBar(const plat::ui::Image& picture, plat::ui::Window& window,
                                plat::ui::NavigationBar& bar) {
  // An ASSERT in this helper ends the helper and not the test that called it; the failure is still
  // recorded.
  const auto title = bar.titleLabel();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), LangUtil::langForKey("One to one end"));
  const double scale = picture.pixelWidth() / window.bounds().width();
  const plat::ui::Rect at = title->convertRectToView(title->bounds(), &window);
  // The label may be wider than its text, so the text's own width is measured and the scan begins
  // where the centred letters begin.
  const plat::ui::Size text = title->textRectForBounds(title->bounds(), 1).size;
  const double from = at.midX() - text.width / 2;
  int white = 0;
  int dark = 0;
  for (double x = from; x < from + text.width; x += 0.5) {
    const auto px = picture.pixelAt(static_cast<int>(x * scale), static_cast<int>(at.midY() * scale));
    const double light = (px.red + px.green + px.blue) / 3;
    // Counts light and dark points along the middle of the title. Both must occur: white alone
    // would be a white bar, and dark alone a title that is not visible.
    white += light > 0.9;
    dark += light < 0.5;
  }
  EXPECT_GT(white, 0) << "the title's letters";
  EXPECT_GT(dark, 0) << "the bar's ground between them";
  const auto beside = picture.pixelAt(static_cast<int>(4 * scale), static_cast<int>(at.midY() * scale));
  EXPECT_LT((beside.red + beside.green + beside.blue) / 3, 0.5) << "the bar's ground beside the title";
  // The share button in the bar's white, as the title.
  ASSERT_EQ(bar.rightItemViews().size(), 1u);
  const plat::ui::Rect share = bar.rightItemViews()[0]->convertRectToView(bar.rightItemViews()[0]->bounds(), &window);
  int light = 0;
  int blue = 0;
  for (double y = share.y(); y < share.maxY(); y += 0.5) {
    for (double x = share.x(); x < share.maxX(); x += 0.5) {
      const auto px = picture.pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
      light += px.red > 0.9 && px.green > 0.9 && px.blue > 0.9;
      // A picture drawn in a blue tint instead of white would have strong blue and little red; not
      // a single such pixel may occur.
      blue += px.blue > 0.7 && px.red < 0.4;
    }
  }
  EXPECT_GT(light, 0) << "the share picture in white";
  EXPECT_EQ(blue, 0) << "no share picture in another tint";
}

TEST_F(FinishPageTest, TheBarShowsTheWhiteTitleOnItsDarkGroundFromThePushOn) {
  // The profile's answer waits for the test, so that the page can be
  // built after it appeared.
  std::promise<void> release;
  // The server's handler waits on this future. It is shared because the handler may run more than
  // once and is copied, and each run has to be able to wait.
  std::shared_future<void> released = release.get_future().share();
  bool releasedYet = false;
  // A promise can be fulfilled once and throws the second time, so the flag lets the release be
  // asked for from several places.
  auto releaseOnce = [&] {
    if (!releasedYet) release.set_value();
    releasedYet = true;
  };
  Json::Value profile(Json::objectValue);
  profile["uid"] = kPeer;
  profile["nickname"] = "Daniel Brooks";
  appServer_.setHandler("/liveapi/account/info/getBasic", [released, profile](const testnet::RecordedRequest&) {
    released.wait();
    return testnet::Answer::envelope(0, "", profile);
  });
  struct Case {
    const char* name;
    bool handedOver;  // the lesson screen gave the partner's profile
  };
  for (const Case& c : {Case{"sliding in, built at once", true}, Case{"appeared, built when the profile came", false}}) {
    SCOPED_TRACE(c.name);
    auto p = page("3000", "3000", "0", true);
    // Without the partner's profile the page has to fetch it and cannot build its content until
    // the held answer is let go.
    if (!c.handedOver) p->setOtherusermode(nullptr);
    root = std::make_shared<plat::ui::ViewController>();
    window->setRootViewController(root);
    nav = plat::ui::NavigationController::withRootViewController(std::make_shared<BarlessScreen>());
    root->presentViewController(nav, false);
    // Pushed with animation, and in the first case pictured before any manual time passes, so the
    // bar is checked while the page is still sliding in.
    nav->pushViewController(p, true);
    if (!c.handedOver) {
      Advance(1);  // the push ends: the page has appeared
      ASSERT_TRUE(PumpUntil([&] { return !requestsTo("account/info/getBasic").empty(); }));
      EXPECT_TRUE(p->starButtons().empty()) << "not built before the profile";
      releaseOnce();
      ASSERT_TRUE(PumpUntil([&] { return p->starButtons().size() == 5; }));
    } else {
      ASSERT_EQ(p->starButtons().size(), 5u);
    }
    window->layoutIfNeeded();
    const auto picture = plat::ui::snapshotImage(*window);
    ASSERT_TRUE(picture);
    expectTheTitleOnItsDarkBar(*picture, *window, *nav->navigationBar());
    if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
      EXPECT_TRUE(plat::ui::writeSnapshot(*window, std::string(dir) + "/lesson_finish_bar_" +
                                                       (c.handedOver ? "sliding_in" : "built_late") + ".png"));
    }
    Advance(1);
    root->dismissViewControllerAnimated(false);
    Settle();
  }
  // Lets go of a handler that might still be waiting, so that the loopback server can be shut
  // down.
  releaseOnce();
}

// The share panel needs the address of the teacher's page, so it opens after the server has given
// it. On a refusal the server's text is shown and no panel is built.
TEST_F(FinishPageTest, TheShareButtonAsksForTheTeachersPageAndOpensThePanelOnlyWhenGiven) {
  struct Case {
    int code;
    const char* msg;
    bool panel;
  };
  for (const Case& c : {Case{0, "", true}, Case{1, "no such page", false}}) {
    SCOPED_TRACE(c.code);
    shareView::sharedInstance()->resetForTesting();
    plat::ui::Toast::resetForTesting();
    forgetKeptAnswers();
    answer(kShareUserApi, c.code, Json::Value("share/user/200001.html"), c.msg);
    auto p = page("3000", "3000", "0", false);
    present(p);
    const size_t asked = requestsTo(kShareUserApi).size();
    p->right();
    ASSERT_TRUE(PumpUntil([&] { return requestsTo(kShareUserApi).size() == asked + 1; }));
    EXPECT_EQ(requestsTo(kShareUserApi).back().field("uid"), std::optional<std::string>(kPeer));
    auto& share = *shareView::sharedInstance();
    if (c.panel) {
      ASSERT_TRUE(PumpUntil([&] { return share.thebgview() != nullptr; }));
      EXPECT_EQ(share.thebgview()->superview(), nav->view().get()) << "over the navigation controller's view";
      // The text is filled with the teacher's name and the three minutes set in page(). The
      // address is the resource server's base with the path from the answer added.
      EXPECT_EQ(share.text(), LangUtil::fill(lessonText("teacher to learn"), {"Daniel Brooks", "3"}));
      EXPECT_EQ(share.url(), AppServerMgr::sharedInstance().getResUrl() + "share/user/200001.html");
      EXPECT_EQ(share.title(), "Daniel Brooks");
      EXPECT_TRUE(share.isHideNow()) << "hiding by itself";
    } else {
      ASSERT_TRUE(PumpUntil([&] { return toast() == c.msg; }));
      EXPECT_EQ(share.thebgview(), nullptr);
    }
    shareView::sharedInstance()->resetForTesting();
    root->dismissViewControllerAnimated(false);
    Settle();
  }
}

TEST_F(FinishPageTest, SignOutLeavesAsLaterOnAndOnlyTheLessonsOwnStackPostsTheExit) {
  for (const bool entryStyle : {true, false}) {
    SCOPED_TRACE(entryStyle ? "the lesson's stack" : "a list's stack");
    auto p = page("0", "0", "0", entryStyle);
    present(p);
    // The busy flag is set in the lesson's case alone, because there the page is still part of a
    // call, and leaving it has to free the device.
    DeviceMgr::sharedInstance().setIsBusy(entryStyle);
    int exits = 0;
    NotificationUtil::registerNotification(
        this, [&](const plat::Notification&) { ++exits; }, kNotificationExitAVPairRoom);
    NotificationUtil::postNotification(kNotificationLoggedOut);
    Advance(1);
    Advance(1);
    Settle();
    // The exit notice closes the lesson for the rest of the program. A page opened from a list has
    // no lesson to close, so it is popped and posts nothing.
    EXPECT_EQ(exits, entryStyle ? 1 : 0);
    if (entryStyle) {
      EXPECT_EQ(root->presentedViewController(), nullptr) << "the whole stack went";
      EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
    } else {
      EXPECT_NE(nav->topViewController(), p) << "popped";
    }
    EXPECT_TRUE(requestsTo("singlelive/evaluate/submit").empty());
    NotificationUtil::removeObserver(this);
    if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
    Settle();
  }
}

// Shows the card directly, without a lesson. On the card payment is the price before the discount,
// so 3000 is struck through and the charge of 2000 stands beside it.
TEST_F(FinishPageTest, TheTeachersCardStrikesTheIncomeWhenTheChargeIsBelowThePrice) {
  window->setRootViewController(std::make_shared<plat::ui::ViewController>());
  auto card = std::make_shared<teacherAvfinsh>();
  card->time = 3;
  card->payment = "3000";
  card->total_price = "2000";
  card->unpay = "500";
  card->show();
  window->layoutIfNeeded();
  ASSERT_TRUE(card->superview());
  EXPECT_EQ(card->incomeLabel()->text(), MoneyUtil::getUnit(3000));
  ASSERT_TRUE(card->strikeLine());
  EXPECT_EQ(card->chargedLabel()->text(), MoneyUtil::getUnit(2000));
  ASSERT_TRUE(card->unpaidLabel());
  // The charge and the unpaid rest need lines of their own, and the card has to grow by them so
  // that they do not run into what is below.
  EXPECT_GT(card->card()->frame().height(), teacherAvfinsh::kCardHeight) << "grown for the red lines";
  const auto picture = plat::ui::snapshotImage(*window);
  ASSERT_TRUE(picture);
  const double scale = picture->pixelWidth() / window->bounds().width();
  const plat::ui::Rect line = card->strikeLine()->convertRectToView(card->strikeLine()->bounds(), window.get());
  EXPECT_TRUE(near(picture->pixelAt(static_cast<int>(line.midX() * scale), static_cast<int>(line.midY() * scale)), 1,
                   0, 0, 0.2));
  const auto backdrop = picture->pixelAt(2, 2);
  // The sum of the three channels is 3 for white; below 1.6 the corner is darkened to about half.
  EXPECT_LT(backdrop.red + backdrop.green + backdrop.blue, 1.6) << "the dim backdrop";
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window, std::string(dir) + "/lesson_teacher_card.png"));
  }
  // The backdrop closes it and frees the device.
  DeviceMgr::sharedInstance().setIsBusy(true);
  card->removeself();
  EXPECT_FALSE(card->superview());
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
}

// ---- The call start ----

class CallStartTest : public WaitingRoomTest {
 protected:
  // Opens the way for a call: the microphone is allowed so that no prompt comes up, the time of
  // the last call is forgotten for the rate check, and the invitation is refused so that an opened
  // lesson starts no AV.
  void SetUp() override {
    WaitingRoomTest::SetUp();
    plat::AudioSession::sharedInstance().answerRecordPermission(true);
    window->setRootViewController(std::make_shared<plat::ui::ViewController>());
    plat::UserDefaults::standardUserDefaults().removeObjectForKey(kAVPairLastCallKey);
    AVPairUtil::sharedInstance().resetForTesting();
    answerInvite(1, Json::nullValue, "busy");
  }
  void TearDown() override {
    // These lessons were opened by the call itself and are not in the fixture's screen. They are
    // looked up through the window and shut down before the base takes the window away.
    if (auto* root = dynamic_cast<plat::ui::ViewController*>(window->rootViewController().get())) {
      if (auto lesson = std::dynamic_pointer_cast<plat::ui::NavigationController>(root->presentedViewController())) {
        if (auto screen = std::dynamic_pointer_cast<ChatViewController>(lesson->topViewController())) screen->removeall();
      }
    }
    WaitingRoomTest::TearDown();
  }
  void balance(int available, int unpaid) {
    Json::Value c(Json::objectValue);
    c["available_money"] = available;
    c["unpay_money"] = unpaid;
    c["withdraw_money"] = 0;
    answer("bank/account/getBalance", 0, c);
  }
  // Replaces the refused profile of the base fixture. User type "2" passes for a teacher and "1"
  // does not; the price per minute is a text in the same unit as the balance.
  void teacher(const char* userType, const char* price) {
    Json::Value c(Json::objectValue);
    c["uid"] = kPeer;
    c["nickname"] = "Daniel Brooks";
    c["user_type"] = userType;
    c["singlelive_unit_price"] = price;
    answer("account/info/getBasic", 0, c);
  }
  std::shared_ptr<UserModel> model() const {
    auto m = std::make_shared<UserModel>();
    m->uid = kPeer;
    m->nickname = "Daniel Brooks";
    return m;
  }
  // The call's own alerts in the window.
  std::vector<BQCustomAlertView*> callAlerts() const {
    std::vector<BQCustomAlertView*> found;
    // Walks the window's views and does not look inside an alert it has found, so each alert is
    // listed once.
    std::function<void(plat::ui::View&)> walk = [&](plat::ui::View& v) {
      for (const auto& child : v.subviews()) {
        if (auto* a = dynamic_cast<BQCustomAlertView*>(child.get())) {
          found.push_back(a);
        } else {
          walk(*child);
        }
      }
    };
    walk(*window);
    return found;
  }
  // The alerts on show: the call's own and the device's permission prompts.
  size_t alertsShown() const { return callAlerts().size() + plat::ui::AlertView::visibleAlerts().size(); }
  // Calls and answers what the blocks heard ("ok", a failure text, or
  // "" for neither), once a block heard or a new alert came: every call
  // ends in one of the two. The blocks keep what they heard alive, so that
  // an answer later than the wait writes into no gone frame.
  std::string call(std::shared_ptr<UserModel> m = nullptr) {
    // An alert of an earlier call may still be open, so the wait is for more alerts than there
    // were before and not simply for one.
    const size_t before = alertsShown();
    auto heard = std::make_shared<std::string>();
    AVPairUtil::sharedInstance().goAVPairWithmodel(
        m ? m : model(), [heard](const std::shared_ptr<UserModel>&) { *heard = "ok"; },
        [heard](const std::string& text) { *heard = text; });
    EXPECT_TRUE(PumpUntil([&] { return !heard->empty() || alertsShown() > before; }))
        << "the call ended in neither a block nor an alert";
    Settle();
    return *heard;
  }
  // Null when nothing is presented, when what is presented is no navigation stack, or when its top
  // screen is not a lesson.
  std::shared_ptr<ChatViewController> lesson() const {
    auto* root = dynamic_cast<plat::ui::ViewController*>(window->rootViewController().get());
    auto nav = root ? std::dynamic_pointer_cast<plat::ui::NavigationController>(root->presentedViewController())
                    : nullptr;
    return nav ? std::dynamic_pointer_cast<ChatViewController>(nav->topViewController()) : nullptr;
  }
};

// Calls at 0, 2 and 3 seconds. The one at 2 is too early, the one at 3 passes: the limit is
// counted from the first call, and the refused one in between does not start it again.
TEST_F(CallStartTest, TheRateCheck) {
  balance(0, 0);
  teacher("2", "100");
  EXPECT_EQ(call(), "");  // the empty-balance alert; neither block
  EXPECT_EQ(requestsTo("bank/account/getBalance").size(), 1u);
  Advance(2);
  EXPECT_EQ(call(), kAVPairErrorTooFast);
  Advance(1);
  EXPECT_EQ(call(), "") << "3 s after the first passes";
}

TEST_F(CallStartTest, TheBalanceAndTheBill) {
  struct Case {
    int available, unpaid;
    const char* price;
    const char* heard;
    const char* maxtime;  // "" when no screen opens
    bool alert;
  };
  // 250 at a price of 100 a minute allows two whole minutes. A bill of 99 is let through and one
  // of 100 is not. An empty balance stops even a free teacher, and with a price of 0 the limit is
  // "0", without a division by it.
  const Case cases[] = {
      {250, 99, "100", "ok", "2", false},
      {250, 100, "100", "", "", true},
      {0, 0, "0", "", "", true},
      {250, 0, "0", "ok", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.available) + "/" + std::to_string(c.unpaid) + "/" + c.price);
    // Each row needs fresh conditions: no kept balance or profile, no last call for the rate
    // check, and a device that is not held by the row before.
    forgetKeptAnswers();
    plat::UserDefaults::standardUserDefaults().removeObjectForKey(kAVPairLastCallKey);
    DeviceMgr::sharedInstance().setIsBusy(false);
    balance(c.available, c.unpaid);
    teacher("2", c.price);
    EXPECT_EQ(call(), c.heard);
    EXPECT_EQ(!callAlerts().empty(), c.alert) << plat::ui::dumpWindow(*window).substr(0, 400);
    auto screen = lesson();
    EXPECT_EQ(screen != nullptr, std::string(c.maxtime) != "");
    if (screen) {
      EXPECT_EQ(screen->maxtime, c.maxtime);
      EXPECT_FALSE(screen->isTeacher);
      EXPECT_EQ(screen->strOtherId, kPeer);
      screen->removeall();
      if (auto* root = dynamic_cast<plat::ui::ViewController*>(window->rootViewController().get())) {
        root->dismissViewControllerAnimated(false);
      }
    }
    // Alerts left open would be counted in the next row, which expects an exact answer to whether
    // there is one.
    for (auto* alert : callAlerts()) alert->close(false);
    Settle();
  }
}

// Each refusal is tried with the other conditions met, so that the reason heard is the one under
// test. The time of the last call is removed in between, or the rate check could answer first.
TEST_F(CallStartTest, RefusalsBeforeAnyRequest) {
  // Oneself.
  auto self = model();
  self->uid = kUid;
  EXPECT_EQ(call(self), kAVPairErrorSelf);
  EXPECT_EQ(toast(), LangUtil::langForKey(kAVPairCannotCallSelfKey, "demvo"));
  EXPECT_TRUE(requestsTo("bank/account/getBalance").empty());
  // A camera refused before: nothing is sent, no block hears a thing.
  plat::UserDefaults::standardUserDefaults().removeObjectForKey(kAVPairLastCallKey);
  plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Denied);
  EXPECT_EQ(call(), "");
  ASSERT_EQ(plat::ui::AlertView::visibleAlerts().size(), 1u) << "the camera's prompt";
  EXPECT_EQ(plat::ui::AlertView::visibleAlerts()[0]->message(), LangUtil::langForKey("check_camera_alert", "demvo"));
  EXPECT_TRUE(requestsTo("bank/account/getBalance").empty());
  // The refused camera ends the call before it is registered, so nothing is left waiting for an
  // answer.
  EXPECT_TRUE(AVPairUtil::sharedInstance().calls().empty());
  // A student is no teacher.
  plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
  plat::UserDefaults::standardUserDefaults().removeObjectForKey(kAVPairLastCallKey);
  balance(500, 0);
  teacher("1", "100");
  EXPECT_EQ(call(), kAVPairErrorNoTeacher);
  EXPECT_EQ(lesson(), nullptr);
  // A busy device.
  plat::UserDefaults::standardUserDefaults().removeObjectForKey(kAVPairLastCallKey);
  DeviceMgr::sharedInstance().setIsBusy(true);
  EXPECT_EQ(call(), kAVPairErrorBusy);
}

// The same invitation comes twice. While the device is busy it is dropped and not kept for later;
// once free, the second one opens the teacher's screen with the room and the caller from the
// invitation, and the device is busy again.
TEST_F(CallStartTest, AnInvitationOpensTheTeachersScreenUnlessALessonIsOpen) {
  Json::Value invitation(Json::objectValue);
  invitation["uid"] = kPeer;
  invitation["nickname"] = "Daniel Brooks";
  invitation["avatar"] = "d.png";
  invitation["room_id"] = "610300";
  DeviceMgr::sharedInstance().setIsBusy(true);
  AVPairUtil::sharedInstance().beInvAvpair(invitation);
  Settle();
  EXPECT_EQ(lesson(), nullptr) << "dropped during a lesson";
  DeviceMgr::sharedInstance().setIsBusy(false);
  AVPairUtil::sharedInstance().beInvAvpair(invitation);
  Settle();
  auto screen = lesson();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->isTeacher);
  EXPECT_EQ(screen->strroomid, "610300");
  EXPECT_EQ(screen->strOtherId, kPeer);
  EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy());
}

}  // namespace waitingroomtest
