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
#include <cstdlib>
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
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace waitingroomtest {

using chatsignedintest::kPeer;
using chatsignedintest::kSig;
using chatsignedintest::kUid;

class FakeVideo : public HVXVideoCtrl {
 public:
  int enableCamera(int64_t cameraId, bool isEnable, CompleteBlock complete) override {
    calls.push_back((isEnable ? "on " : "off ") + std::to_string(cameraId));
    plat::MainLoop::main().post([complete, code = answer] {
      if (complete) complete(code);
    });
    return 0;
  }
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
  explicit FakeContext(const HVXContextConfig& config) {
    config_ = config;
    video = std::make_shared<FakeVideo>();
    audio = std::make_shared<FakeAudio>();
    videoCtrl_ = video;
    audioCtrl_ = audio;
  }
  int startContext(CompleteBlock block) override {
    events.push_back("start");
    plat::MainLoop::main().post([block] { block(0); });
    return 0;
  }
  int stopContext(CompleteBlock block) override {
    events.push_back("stop");
    plat::MainLoop::main().post([block] { block(0); });
    return 0;
  }
  int enterRoom(const std::shared_ptr<HVXRoomParam>& param, const std::shared_ptr<HVXRoomDelegate>& d) override {
    auto multi = std::dynamic_pointer_cast<HVXMultiParam>(param);
    events.push_back("enter " + std::to_string(multi ? multi->roomID : 0));
    delegate = d;
    std::weak_ptr<HVXRoomDelegate> weak = d;
    plat::MainLoop::main().post([weak, code = enterAnswer] {
      if (auto r = weak.lock()) r->OnEnterRoomComplete(code);
    });
    return 0;
  }
  int exitRoom() override {
    events.push_back("exit");
    std::weak_ptr<HVXRoomDelegate> weak = delegate;
    plat::MainLoop::main().post([weak] {
      if (auto r = weak.lock()) r->OnExitRoomComplete(0);
    });
    return 0;
  }
  int terminateRoom() override { return 0; }
  corvane::av::AVContextIOS* nativeContext() const override { return nullptr; }

  std::vector<std::string> events;
  std::shared_ptr<HVXRoomDelegate> delegate;
  std::shared_ptr<FakeVideo> video;
  std::shared_ptr<FakeAudio> audio;
  int enterAnswer = 0;
};

// The lesson screen with the lesson room's hooks counted.
class RecordingLesson : public ChatViewController {
 public:
  void loadview() override {
    ChatViewController::loadview();
    ++loads;
  }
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
  auto clampByte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  const uint8_t y = clampByte(16 + 65.481 * r + 128.553 * g + 24.966 * b);
  const uint8_t u = clampByte(128 - 37.797 * r - 74.203 * g + 112.0 * b);
  const uint8_t v = clampByte(128 + 112.0 * r - 93.786 * g - 18.214 * b);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3 / 2, u);
  std::fill(px.begin(), px.begin() + w * h, y);
  for (size_t i = static_cast<size_t>(w) * h + 1; i < px.size(); i += 2) px[i] = v;
  return px;
}

bool near(const plat::ui::Color& c, double r, double g, double b, double tol = 0.1) {
  return std::abs(c.red - r) < tol && std::abs(c.green - g) < tol && std::abs(c.blue - b) < tol;
}

class WaitingRoomTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    chatsignedintest::ChatSignedInTest::SetUp();
    UserConfig::shareConfig().resetForTesting();
    LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
    record.sgn_usersin = kSig;
    LoginMgr::sharedInstance().saveLoginUserInfo(record);
    plat::UserDefaults::standardUserDefaults().removeObjectForKey(std::string(kWaitingListKeyPrefix) + kUid);
    plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
    DeviceMgr::sharedInstance().setIsBusy(false);
    DeviceMgr::sharedInstance().setIsAppOnForeground(true);
    plat::ui::Toast::resetForTesting();
    window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    QUtil::resetForTesting();
    QUtil::setContextFactoryForTesting([this](const HVXContextConfig& config) -> std::shared_ptr<HVXContext> {
      auto context = std::make_shared<FakeContext>(config);
      made.push_back(context);
      return context;
    });
    answer("superstudent/group/getList", 0, Json::Value(Json::arrayValue));
    answer("account/info/getBasic", 1, Json::nullValue);
    answer("/singlelive/record/cancelInvite", 0, Json::nullValue);
  }
  void TearDown() override {
    if (screen) screen->removeall();
    screen.reset();
    plat::ui::Toast::resetForTesting();
    window.reset();
    QUtil::resetForTesting();
    QUtil::setContextFactoryForTesting(nullptr);
    made.clear();
    chatsignedintest::ChatSignedInTest::TearDown();
    plat::BuildSettings::shared().resetForTesting();
  }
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
  static Json::Value inviteContent(const std::string& room, int unpaid) {
    Json::Value c(Json::objectValue);
    c["room_id"] = room;
    c["unpay_money"] = unpaid;
    return c;
  }
  FakeContext* context() const { return made.empty() ? nullptr : made.back().get(); }
  // Until the camera's views exist.
  bool cameraOn() {
    return PumpUntil([this] { return screen->_previewView != nullptr; });
  }
  size_t sentWith(const std::string& text) const {
    size_t n = 0;
    for (const auto& m : server.sentMessages()) n += m.serverMsg.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  void notice(const std::string& tag, const std::string& msg) {
    BQNotifyMsgModel model;
    model.tag = tag;
    model.msg = msg;
    NotificationUtil::postNotification(kNotificationNotifyMessage, plat::NotificationObject::make(std::move(model)));
  }
  // The toast on screen ("" for none).
  static std::string toast() {
    auto t = plat::ui::Toast::current();
    return t && t->isShowing() ? t->text() : std::string();
  }

  std::vector<std::shared_ptr<FakeContext>> made;
  std::shared_ptr<RecordingLesson> screen;
  std::shared_ptr<plat::ui::Window> window;
};

TEST_F(WaitingRoomTest, ARefusedInvitationShowsItsTextAndHangingUpLeavesWithoutTheAVKit) {
  answerInvite(1, Json::nullValue, "The teacher is busy");
  open(false);
  EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy());
  ASSERT_TRUE(PumpUntil([&] { return screen->teacherisbusy; }));
  const auto invites = requestsTo("/singlelive/record/invite");
  ASSERT_EQ(invites.size(), 1u);
  EXPECT_EQ(invites[0].field("teacher_uid"), std::optional<std::string>(kPeer));
  EXPECT_EQ(invites[0].field("student_uid"), std::optional<std::string>(kUid));
  EXPECT_EQ(screen->labwating->text(), "The teacher is busy");
  Advance(3);
  EXPECT_EQ(screen->turntimer, 60) << "no countdown";
  EXPECT_TRUE(made.empty()) << "no AV start";
  plat::ui::Button& hangUp = *screen->btnhungup;
  screen->btnAction(hangUp);
  Settle();
  EXPECT_TRUE(made.empty()) << "hang-up closes without the AV kit";
  EXPECT_TRUE(requestsTo("/singlelive/record/cancelInvite").empty()) << "no room to cancel";
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
}

TEST_F(WaitingRoomTest, AnUnpaidBillShowsTheAlertWithWholeYuanAndStartsNothing) {
  answerInvite(0, inviteContent("610001", 150));
  open(false);
  ASSERT_TRUE(PumpUntil([&] { return screen->strroomid == "610001"; }));
  Settle();
  const std::string dump = plat::ui::dumpWindow(*window);
  EXPECT_NE(dump.find("Unpaid: 1 yuan"), std::string::npos) << dump;
  Advance(3);
  EXPECT_EQ(screen->turntimer, 60);
  EXPECT_TRUE(made.empty());
}

TEST_F(WaitingRoomTest, SixtySecondsWithoutAnAnswerCancelOnceTellTheOtherAndLeaveOnEitherDevice) {
  for (const bool teacher : {false, true}) {
    SCOPED_TRACE(teacher ? "teacher" : "student");
    const size_t cancelsBefore = requestsTo("/singlelive/record/cancelInvite").size();
    const size_t messagesBefore = sentWith("5501");
    answerInvite(0, inviteContent("610002", 0));
    open(teacher, teacher ? "610002" : "");
    ASSERT_TRUE(cameraOn());
    ASSERT_NE(context(), nullptr);
    EXPECT_EQ(context()->events, (std::vector<std::string>{"start", "enter 610002"}));
    // The picture is not looked at here: a minute of drawing is skipped.
    screen->_imageView->stopDisplay();
    Advance(59);
    EXPECT_EQ(requestsTo("/singlelive/record/cancelInvite").size(), cancelsBefore);
    Advance(2);
    ASSERT_TRUE(PumpUntil([&] { return !DeviceMgr::sharedInstance().getIsBusy(); }));
    const auto cancels = requestsTo("/singlelive/record/cancelInvite");
    ASSERT_EQ(cancels.size(), cancelsBefore + 1);
    const auto& cancel = cancels.back();
    EXPECT_EQ(cancel.field("teacher_uid"), std::optional<std::string>(teacher ? kUid : kPeer));
    EXPECT_EQ(cancel.field("student_uid"), std::optional<std::string>(teacher ? kPeer : kUid));
    EXPECT_EQ(cancel.field("room_id"), std::optional<std::string>("610002"));
    ASSERT_TRUE(PumpUntil([&] { return sentWith("5501") == messagesBefore + 1; }));
    EXPECT_EQ(made.back()->events, (std::vector<std::string>{"start", "enter 610002", "exit", "stop"}));
    EXPECT_EQ(made.back()->audio->calls, std::vector<std::string>{"unregister all"});
    Advance(5);
    EXPECT_EQ(sentWith("5501"), messagesBefore + 1) << "one message";
    EXPECT_EQ(requestsTo("/singlelive/record/cancelInvite").size(), cancelsBefore + 1) << "one cancel";
    screen->removeall();
    screen.reset();
  }
}

TEST_F(WaitingRoomTest, AnAcceptedCallStartsTheLessonOneAndAHalfSecondsLater) {
  answerInvite(0, inviteContent("610003", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  // The ring-back tone 3 s after the camera.
  Advance(2);
  EXPECT_FALSE(screen->theplayer);
  Advance(1);
  ASSERT_TRUE(screen->theplayer);
  EXPECT_TRUE(screen->theplayer->isPlaying());
  EXPECT_TRUE(screen->zhendong);
  notice("203", R"({"record_id":"call610003"})");
  EXPECT_EQ(screen->strroomcode, "call610003");
  Advance(1);
  EXPECT_FALSE(screen->inroom);
  Advance(1);  // the lesson start and its one-second entry
  Advance(1);
  ASSERT_TRUE(PumpUntil([&] { return screen->loads == 1; }));
  EXPECT_TRUE(screen->inroom);
  EXPECT_TRUE(screen->timerstop);
  EXPECT_FALSE(screen->zhendong);
  EXPECT_FALSE(screen->theplayer->isPlaying()) << "the ring stops with the lesson start";
  const plat::ui::Rect bounds = screen->view()->bounds();
  EXPECT_EQ(screen->_previewView->frame(), plat::ui::Rect(10, 10, 90, 90 * bounds.height() / bounds.width()))
      << "the own picture in the corner";
  EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy()) << "the lesson room holds the device";
  // The notices are the waiting room's no longer.
  notice("202", "");
  EXPECT_EQ(toast(), "");
}

TEST_F(WaitingRoomTest, TheNotices) {
  struct Case {
    const char* name;
    bool teacher;
    const char* tag;
    const char* msg;
    bool leaves;
    const char* toast;
    const char* message;  // IM message type sent to the other party
  };
  const std::vector<Case> cases = {
      {"refused", false, "202", "", true, kTeacherRefusedKey, "TEACHERREFUSED"},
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
      ASSERT_TRUE(PumpUntil([&] { return !DeviceMgr::sharedInstance().getIsBusy(); }));
      EXPECT_TRUE(screen->aledyoutroom);
    } else {
      Advance(2);
      EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy());
      EXPECT_FALSE(screen->aledyoutroom);
      EXPECT_FALSE(screen->inroom);
    }
    EXPECT_EQ(toast(), c.toast ? LangUtil::langForKey(c.toast, kLessonTextTable) : std::string());
    if (c.message) EXPECT_TRUE(PumpUntil([&] { return sentWith(c.message) == before + 1; }));
    screen->removeall();
    screen.reset();
  }
}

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
  ASSERT_EQ(message->addElem(text), kAddElemAdded);
  NotificationUtil::postNotification(kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{{message}}));
  EXPECT_EQ(screen->strgid, "@TGS#second");
  ASSERT_TRUE(screen->conversation);
  // Other texts give nothing.
  screen->strgid = "";
  auto other = std::make_shared<ZELTextElem>();
  other->text = R"({"tag":"201","msg":"x"})";
  screen->takeGroupId(other);
  EXPECT_EQ(screen->strgid, "");
}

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
  screen->currentYearForTesting = 2016;
  screen->resetdata();
  EXPECT_EQ(screen->labage->text(), "  26");
  EXPECT_FALSE(screen->seximg->isHidden());
  EXPECT_FALSE(screen->startview->isHidden());
  EXPECT_EQ(WatingRoomViewController::starImages("3.5"),
            (std::vector<std::string>{"evaluate2", "evaluate2", "evaluate2", "evaluate3", "evaluate"}));
  EXPECT_EQ(WatingRoomViewController::starImages("5"), std::vector<std::string>(5, "evaluate2"));
  EXPECT_EQ(WatingRoomViewController::starImages(""), std::vector<std::string>(5, "evaluate"));
  ASSERT_EQ(screen->tagButtons.size(), 10u);
  EXPECT_EQ(screen->tagButtons[0]->frame().x(), 17);
  size_t secondRow = 0;
  while (secondRow < 10 && screen->tagButtons[secondRow]->frame().y() == screen->tagButtons[0]->frame().y()) {
    ++secondRow;
  }
  ASSERT_LT(secondRow, 10u) << "ten tags take two rows";
  EXPECT_EQ(screen->tagButtons[secondRow]->frame().x(), 17);
  const double width = screen->view()->bounds().width();
  for (const auto& tag : screen->tagButtons) EXPECT_LE(tag->frame().maxX(), width - 14);
  // Without a sex the age stands alone.
  user->gender = "";
  screen->resetdata();
  EXPECT_EQ(screen->labage->text(), "26");
}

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
  EXPECT_EQ(std::count(keys.begin(), keys.end(), std::string(kPeer) + "1"), 1);
  EXPECT_EQ(keys.back(), "master");
  const auto picture = flatNV12(64, 48, 1, 0, 0);
  auto frame = std::make_shared<HVXVideoFrame>();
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
  const double s = image->scale();
  const plat::ui::Rect bounds = screen->view()->bounds();
  // Red under the waiting overlay's half black, beside and below the card.
  for (plat::ui::Point p : {plat::ui::Point{20, 300}, plat::ui::Point{bounds.width() - 20, 420},
                            plat::ui::Point{bounds.width() / 2, bounds.height() - 10}}) {
    EXPECT_TRUE(near(image->pixelAt(static_cast<int>(p.x * s), static_cast<int>(p.y * s)), 0.5, 0, 0))
        << p.x << "," << p.y;
  }
  EXPECT_EQ(screen->btnhungup->frame(), plat::ui::Rect((bounds.width() - 70) / 2, bounds.height() - 100, 70, 70));
}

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
  ASSERT_TRUE(PumpUntil([&] { return screen->strroomcode == "call610009"; }));
  const auto answers = requestsTo("/singlelive/record/agreeInvite");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].field("teacher_uid"), std::optional<std::string>(kUid));
  EXPECT_EQ(answers[0].field("student_uid"), std::optional<std::string>(kPeer));
  EXPECT_FALSE(screen->btnacc->isUserInteractionEnabled());
}

// ---- The AV layer ----

TEST_F(WaitingRoomTest, TheTeachersSilenceCheckEndsTheLessonWithoutPartnerAudio) {
  for (const bool heard : {false, true}) {
    SCOPED_TRACE(heard ? "heard" : "silent");
    open(true, "610010");
    ASSERT_TRUE(cameraOn());
    if (heard) {
      screen->noteDisplay();
      screen->audioDataComes(std::make_shared<HVXAudioFrame>(), 5);
    }
    // The picture is not looked at here: a minute of drawing is skipped.
    screen->_imageView->stopDisplay();
    Advance(59);
    EXPECT_EQ(screen->finishes, 0);
    Advance(2);
    EXPECT_EQ(screen->finishes, heard ? 0 : 1);
    screen->removeall();
    screen.reset();
  }
}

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
  EXPECT_EQ(screen->timeii.load(), 0) << "other types are not counted";
  for (int i = 0; i < 150; ++i) screen->audioDataComes(frame, 5);
  Settle();
  EXPECT_EQ(screen->audioHooks, 0) << "the 150th";
  screen->audioDataComes(frame, 5);
  Settle();
  EXPECT_EQ(screen->audioHooks, 1) << "the 151st";
  EXPECT_TRUE(screen->isGetAudioData.load());
}

TEST_F(WaitingRoomTest, ThePartnersPictureIsAskedForOnceAndScreenFramesTurnWithTheDevice) {
  answerInvite(0, inviteContent("610012", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  screen->lookother();
  Advance(3);
  EXPECT_TRUE(context()->audio->calls.empty()) << "not online yet: no sound";
  screen->selfstatus = "online";
  screen->lookother();
  screen->lookother();
  EXPECT_EQ(screen->_viewList, std::vector<std::string>{kPeer});
  EXPECT_EQ(screen->_typeList, std::vector<int>{1});
  Advance(3);
  EXPECT_NE(std::find(context()->audio->calls.begin(), context()->audio->calls.end(), "register 5"),
            context()->audio->calls.end());
  plat::Device::current().setOrientation(plat::DeviceOrientation::landscapeRight);
  auto frame = std::make_shared<HVXVideoFrame>();
  frame->identifier = kPeer;
  frame->frameDesc.srcType = 2;
  frame->frameDesc.rotate = 1;
  screen->OnVideoPreview(frame);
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
  EXPECT_EQ(frame->frameDesc.rotate, 1);
}

TEST_F(WaitingRoomTest, ARestartPutsTheContainerBackWhereItStood) {
  answerInvite(0, inviteContent("610013", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  screen->inroom = true;
  // The whiteboard mode put something above the container.
  auto above = std::make_shared<plat::ui::View>();
  screen->hvxImageview->insertSubviewAtIndex(above, 0);
  const auto& before = screen->hvxImageview->subviews();
  const auto at = std::find(before.begin(), before.end(), screen->_imageView) - before.begin();
  ASSERT_EQ(at, 1);
  screen->restarHVXitem();
  ASSERT_TRUE(PumpUntil([&] { return made.size() == 2 && !made.back()->events.empty(); }));
  EXPECT_EQ(made[0]->events, (std::vector<std::string>{"start", "enter 610013", "exit", "stop"}));
  Advance(3);  // the camera 2 s after the new entry
  ASSERT_TRUE(PumpUntil([&] { return screen->_imageView != nullptr; }));
  EXPECT_EQ(made[1]->events, (std::vector<std::string>{"start", "enter 610013"}));
  const auto& after = screen->hvxImageview->subviews();
  EXPECT_EQ(std::find(after.begin(), after.end(), screen->_imageView) - after.begin(), 1);
  EXPECT_TRUE(screen->contextstart);
  EXPECT_EQ(screen->exits, 0) << "a restart is no leave";
}

TEST_F(WaitingRoomTest, TextsGoToTheLessonGroupAndAnEmptyOneNowhere) {
  answerInvite(0, inviteContent("610014", 0));
  open(false);
  ASSERT_TRUE(cameraOn());
  screen->sendtoIM("");
  Settle();
  EXPECT_TRUE(screen->sent.empty());
  EXPECT_EQ(sentWith("group_open_svc"), 0u);
}

}  // namespace waitingroomtest
