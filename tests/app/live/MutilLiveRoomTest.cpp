// The teacher's broadcast room on the manual clock against the local
// server's live services, with a recording AV context in place of the
// kit's (its start, room entry, exit and stop answer on the next turn of
// the main loop; its camera turns on at once): the entry under the fetched
// room number, the camera, preview and delayed push, the refused camera,
// the refused room entry, the pauses (resumed or re-created), the pause
// records, and the two ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/DeviceMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/LiveMenuView.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveTeacherTools.h"
#include "app/live/LiveWbMenu.h"
#include "app/live/UserAlertView.h"
#include "app/live/LiveUtil.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/Json.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "app/live/LiveRecorder.h"
#include "app/live/MutilLiveViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXAudioCtrl.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "platform/CameraAccess.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/WorkQueue.h"
#include "tests/app/live/LiveTestSupport.h"

namespace mutilliveroomtest {

// Stands in for the camera control. Each enableCamera call is written down as text, such as "on 0"
// for turning camera 0 on, so a test can compare the whole order of commands. The local delegate
// is kept so that a test can feed it preview frames by hand.
class FakeVideo : public HVXVideoCtrl {
 public:
  int enableCamera(int64_t cameraId, bool isEnable, CompleteBlock complete) override {
    calls.push_back((isEnable ? "on " : "off ") + std::to_string(cameraId));
    // The completion is posted rather than called here, so the room's callback runs after
    // enableCamera has returned. A null completion is accepted and skipped.
    plat::MainLoop::main().post([complete] {
      if (complete) complete(0);
    });
    return 0;
  }
  int switchCamera(int64_t, CompleteBlock) override { return 0; }
  void setLocalVideoDelegate(std::shared_ptr<HVXLocalVideoDelegate> d) override { local = d; }
  void setRemoteVideoDelegate(std::shared_ptr<HVXRemoteVideoDelegate>) override {}
  void setScreenVideoDelegate(std::shared_ptr<HVXScreenVideoDelegate>) override {}
  void inputBeautyParam(float p) override { beauty.push_back(p); }
  std::vector<std::string> calls;
  std::vector<float> beauty;
  std::shared_ptr<HVXLocalVideoDelegate> local;
};

// Answers the whole audio interface with fixed values. The microphone switch is the one call that
// leaves a trace, as "mic on" or "mic off".
class FakeAudio : public HVXAudioCtrl {
 public:
  void pauseAudio() override {}
  void resumeAudio() override {}
  std::string getQualityTips() override { return ""; }
  bool enableMic(bool on) override {
    calls.push_back(on ? "mic on" : "mic off");
    return true;
  }
  bool enableSpeaker(bool) override { return true; }
  bool enableLoopBack(bool) override { return true; }
  bool enableHighQuality(bool) override { return true; }
  int64_t setAudioDataEventDelegate(std::shared_ptr<HVXAudioDataDelegate>) override { return 0; }
  int64_t registerAudioDataCallback(int64_t) override { return 0; }
  int64_t unregisterAudioDataCallback(int64_t) override { return 0; }
  int64_t unregisterAudioDataCallbackAll() override { return 0; }
  int64_t setAudioDataFormat(int64_t, HVXAudioFrameDesc) override { return 0; }
  HVXAudioFrameDesc getAudioDataFormat(int64_t) override { return {}; }
  int64_t setAudioDataVolume(int64_t, float) override { return 0; }
  float getAudioDataVolume(int64_t) override { return 0; }
  std::vector<std::string> calls;
};

// BT.601 video-range NV12 of one colour.
std::vector<uint8_t> flatNV12(int w, int h, double r, double g, double b) {
  auto clampByte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  // Takes r, g and b from 0 to 1. The test's colour (0, 0.8, 0.2) gives y = 16 + 102.84 + 4.99,
  // stored as 124, with u = 91 and v = 49.
  const uint8_t y = clampByte(16 + 65.481 * r + 128.553 * g + 24.966 * b);
  const uint8_t u = clampByte(128 - 37.797 * r - 74.203 * g + 112.0 * b);
  const uint8_t v = clampByte(128 + 112.0 * r - 93.786 * g - 18.214 * b);
  // NV12 is a full plane of y bytes followed by interleaved u and v at half the width and height.
  // The buffer starts out full of u. For 64 x 48 it holds 4608 bytes: 3072 of y and 1536 of
  // colour.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3 / 2, u);
  std::fill(px.begin(), px.begin() + w * h, y);
  // Colour bytes alternate u, v, so v goes to every second byte from the first one after the
  // leading u. For 64 x 48 that starts at index 3073.
  for (size_t i = static_cast<size_t>(w) * h + 1; i < px.size(); i += 2) px[i] = v;
  return px;
}

// Every context the room makes reports into one event list.
struct Events {
  std::vector<std::string> list;
  // Any value above 0 makes enterRoom refuse at once with that code. With 0 the entry is accepted
  // and answered later.
  int enterAnswer = 0;
  // The controls live here and not in the context, so a context made after a re-creation writes
  // into the same lists as the first one.
  std::shared_ptr<FakeVideo> video = std::make_shared<FakeVideo>();
  std::shared_ptr<FakeAudio> audio = std::make_shared<FakeAudio>();
};

// Built by the factory the fixture gives to QUtil. It writes start, stop, enter and exit into the
// shared event list in the order they are called, which is what the tests compare.
class FakeContext : public HVXContext {
 public:
  FakeContext(const HVXContextConfig& config, std::shared_ptr<Events> events) : events_(std::move(events)) {
    config_ = config;
    videoCtrl_ = events_->video;
    audioCtrl_ = events_->audio;
  }
  int startContext(CompleteBlock block) override {
    events_->list.push_back("start");
    plat::MainLoop::main().post([block] { block(0); });
    return 0;
  }
  int stopContext(CompleteBlock block) override {
    events_->list.push_back("stop");
    plat::MainLoop::main().post([block] { block(0); });
    return 0;
  }
  int enterRoom(const std::shared_ptr<HVXRoomParam>& param, const std::shared_ptr<HVXRoomDelegate>& d) override {
    auto multi = std::dynamic_pointer_cast<HVXMultiParam>(param);
    // A parameter of another kind than HVXMultiParam is listed as "enter 0", so it can't pass for
    // an entry under a fetched number.
    events_->list.push_back("enter " + std::to_string(multi ? multi->roomID : 0));
    // The refusal comes back as the return value, before the delegate is stored. No
    // OnEnterRoomComplete follows, and the room must act on the code itself.
    if (events_->enterAnswer > 0) return events_->enterAnswer;
    delegate_ = d;
    // The queued answer holds the delegate weakly, so a room released before the next turn is
    // skipped and not kept alive by the answer.
    std::weak_ptr<HVXRoomDelegate> weak = d;
    plat::MainLoop::main().post([weak] {
      if (auto r = weak.lock()) r->OnEnterRoomComplete(0);
    });
    return 0;
  }
  int exitRoom() override {
    events_->list.push_back("exit");
    // If no entry was ever accepted, delegate_ is empty and the lock fails, so the exit is listed
    // but nobody is called back.
    std::weak_ptr<HVXRoomDelegate> weak = delegate_;
    plat::MainLoop::main().post([weak] {
      if (auto r = weak.lock()) r->OnExitRoomComplete(0);
    });
    return 0;
  }
  int terminateRoom() override { return 0; }
  corvane::av::AVContextIOS* nativeContext() const override { return nullptr; }

 private:
  std::shared_ptr<Events> events_;
  std::shared_ptr<HVXRoomDelegate> delegate_;
};

// The room with its later parts' hooks counted. The shared context's
// start signs the IM kit in first, which needs the access point: here the
// start is taken as done (QUtil's own tests cover it), and the room goes on
// to its room number as on a started context.
class CountedRoom : public MutilLiveViewController {
 public:
  void startContext() override {
    // Counts the first opening as well as each re-creation, so a room that was re-created once
    // shows 2. Because the fake context's own startContext is not called, "start" doesn't appear
    // in the event list.
    ++contextStarts;
    reCreateRoom();
  }
  int contextStarts = 0;
  // This and the overrides below replace the base methods without calling them, so nothing is
  // streamed or recorded. The order of the entries is the order in which the room asked for each
  // part.
  void push(int type) override { hooks.push_back("push " + std::to_string(type)); }
  void recVideo() override { hooks.push_back("record"); }
  void stopPushStreamer() override { hooks.push_back("stop push"); }
  void endRec() override { hooks.push_back("end record"); }
  void sendRestartIMMessage() override { hooks.push_back("restart messages"); }
  std::vector<std::string> hooks;
};

// Takes the place of the shared recorder and keeps each record as a pair of type and value instead
// of storing it.
class PauseRecorder : public LiveRecorder {
 public:
  std::shared_ptr<BaseRecord> append(uint64_t type, int64_t, const uint8_t* data, int64_t datalen) override {
    int64_t value = 0;
    // The payload is raw bytes, so the number is copied out rather than read through a cast
    // pointer. Other record types, and a pause whose payload isn't 8 bytes long, are kept with the
    // value 0.
    if (type == kLiveRecordPause && data && datalen == 8) std::memcpy(&value, data, 8);
    appended.emplace_back(type, value);
    return nullptr;
  }
  std::vector<std::pair<uint64_t, int64_t>> appended;
};

// Puts the room on a navigation stack above a plain root screen, with the fake context, the
// recorder and the camera permission set before any room is made. The static helpers it changes
// outlive a test, so TearDown has to put each of them back.
class MutilLiveRoomTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
    events_ = std::make_shared<Events>();
    // The factory captures this local copy, so it shares ownership of the event list and doesn't
    // depend on the fixture object.
    auto events = events_;
    QUtil::resetForTesting();
    QUtil::setContextFactoryForTesting(
        [events](const HVXContextConfig& config) { return std::make_shared<FakeContext>(config, events); });
    plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
    LiveRecorder::setSharedInstanceForTesting(&recorder_);
    root_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav_);
    window_->layoutIfNeeded();
  }
  void TearDown() override {
    // Alerts are looked for directly on the window, not inside the room's view, so they are closed
    // here one by one before the room is left.
    for (const auto& v : window_->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<BQCustomAlertView>(v)) alert->close(false);
    }
    // Runs even after a test that has already left the room, so closeVc has to stand being called
    // a second time.
    if (room_) room_->closeVc();
    // The answers still on their way reach the room before the kit's own
    // contexts come back.
    settle();
    pass(1);
    room_.reset();
    // recorder_ is a member of the fixture, so the shared pointer to it must be cleared before the
    // fixture is destroyed. It comes after the room is let go because leaving the room still
    // appends records.
    LiveRecorder::setSharedInstanceForTesting(nullptr);
    QUtil::setContextFactoryForTesting(nullptr);
    QUtil::resetForTesting();
    // DeviceMgr is one object for all tests, and a flag left set here would carry over into the
    // next room.
    DeviceMgr::sharedInstance().setIsBusy(false);
    DeviceMgr::sharedInstance().setIsLiveing(false);
    LiveTest::TearDown();
  }
  std::shared_ptr<LiveModel> course() {
    Json::Value dic(Json::objectValue);
    dic["course_id"] = livetest::kCourse;
    // The same uid that SetUp signs in with, so the signed-in user is the teacher of this course.
    dic["teacher_uid"] = moneytest::kTeacherUid;
    dic["live_status"] = 0;
    dic["nickname"] = "Dan";
    return LiveModel::modelWithDictionary(dic);
  }
  void open() {
    room_ = std::make_shared<CountedRoom>();
    room_->setLiveinfo(course());
    nav_->pushViewController(room_, false);
    // Half a second of the manual clock may not bring the server's answers, so the tests go on to
    // wait with runUntil for the state they need.
    pass(0.5);
  }
  std::string lastRoomNumber() const { return room_ ? std::to_string(room_->roomId()) : ""; }
  // A failure report of the room holding `text`.
  bool reported(const std::string& text) const {
    for (const auto& r : requestsTo("/liveapi/base/bug/gather")) {
      if (r.field("text").value_or("").find(text) != std::string::npos) return true;
    }
    return false;
  }
  size_t count(const std::string& event) const {
    // Compares whole strings, so "enter 12" is not counted when the list holds "enter 123".
    return static_cast<size_t>(std::count(events_->list.begin(), events_->list.end(), event));
  }
  void toBackground(double seconds) {
    // Posts the notices in the order the platform sends them: background, then foreground, then
    // active. The given seconds pass between the first and second, so they are the length of the
    // pause the room measures.
    NotificationUtil::postNotification(plat::ui::kApplicationDidEnterBackgroundNotification);
    pass(seconds);
    NotificationUtil::postNotification(plat::ui::kApplicationWillEnterForegroundNotification);
    NotificationUtil::postNotification(plat::ui::kApplicationDidBecomeActiveNotification);
  }

  std::shared_ptr<Events> events_;
  PauseRecorder recorder_;
  std::shared_ptr<BaseViewController> root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<CountedRoom> room_;
};

// Follows the normal start from room number to entry, camera, push and recording, then sends a
// coloured frame through the local delegate and looks for that colour on the screen.
TEST_F(MutilLiveRoomTest, TheRoomEntersUnderTheFetchedNumberAndShowsTheCamera) {
  open();
  ASSERT_TRUE(runUntil([&] { return room_->previewView() != nullptr; }));
  const std::string number = lastRoomNumber();
  ASSERT_NE(number, "0") << "the fetched number";
  EXPECT_EQ(room_->contextStarts, 1);
  EXPECT_EQ(events_->list, (std::vector<std::string>{"enter " + number}));
  EXPECT_EQ(room_->roomId(), std::stoll(number));
  EXPECT_EQ(events_->video->calls, std::vector<std::string>{"on 0"});
  EXPECT_TRUE(room_->previewView()->getSubviewForKey("master"));
  EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy());
  EXPECT_TRUE(room_->hooks.empty());
  // The push and the recording are delayed. Nothing has been asked for when the preview appears,
  // the push comes within the first second and the recording within the next, so each step is
  // checked on its own.
  pass(1.0);
  EXPECT_EQ(room_->hooks, std::vector<std::string>{"push 6"});
  pass(1.0);
  EXPECT_EQ(room_->hooks, (std::vector<std::string>{"push 6", "record"}));
  EXPECT_EQ(events_->audio->calls, std::vector<std::string>{"mic on"});

  // The own picture fills the screen; the first turns the beauty filter on
  // once.
  ASSERT_TRUE(events_->video->local);
  // The frame takes a bare pointer to these bytes, so the vector must live until the frame has
  // been used.
  const auto pixels = flatNV12(64, 48, 0, 0.8, 0.2);
  auto frame = std::make_shared<HVXVideoFrame>();
  frame->frameDesc.width = 64;
  frame->frameDesc.height = 48;
  frame->data = pixels.data();
  frame->dataSize = static_cast<uint32_t>(pixels.size());
  events_->video->local->OnLocalVideoPreview(frame);
  // The second frame shows that the filter is set for the first one alone: one value of 7.0 is
  // expected, not two.
  events_->video->local->OnLocalVideoPreview(frame);
  EXPECT_EQ(events_->video->beauty, std::vector<float>{7.0f});
  pass(0.5);
  auto image = plat::ui::snapshotImage(*room_->view());
  ASSERT_NE(image, nullptr);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*room_->view(), std::string(dir) + "/broadcast_room_camera.png"));
  }
  const double s = image->scale();
  // The points lie near the left, right and bottom edges. A 4:3 picture that was fitted inside the
  // screen instead of filling it could leave some of them without colour.
  const plat::ui::Rect bounds = room_->view()->bounds();
  // The teacher's badge holds the top left corner.
  for (plat::ui::Point p : {plat::ui::Point{5, bounds.height() / 2}, plat::ui::Point{bounds.width() - 5, bounds.height() / 2},
                            plat::ui::Point{bounds.width() / 2, bounds.height() - 5}}) {
    // Bounds are in points and the image in pixels, so the position is multiplied by the scale. At
    // a scale of 2, 5 points from the left is pixel column 10.
    const plat::ui::Color c = image->pixelAt(static_cast<int>(p.x * s), static_cast<int>(p.y * s));
    EXPECT_NEAR(c.red, 0, 0.1) << p.x << "," << p.y;
    EXPECT_NEAR(c.green, 0.8, 0.1) << p.x << "," << p.y;
    EXPECT_NEAR(c.blue, 0.2, 0.1) << p.x << "," << p.y;
  }
}

TEST_F(MutilLiveRoomTest, ADeniedCameraEntersWithoutPictureOrPush) {
  // SetUp has granted the camera, so this must come after it and before the room opens.
  plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Denied);
  open();
  // The number is tested first because it is 0 until it has been fetched.
  ASSERT_TRUE(runUntil([&] { return room_->roomId() != 0 && count("enter " + lastRoomNumber()) == 1; }));
  // Longer than the two seconds in which an allowed camera gets its push and recording, so empty
  // hooks mean they were not just late.
  pass(3);
  EXPECT_TRUE(events_->video->calls.empty());
  EXPECT_FALSE(room_->previewView());
  EXPECT_TRUE(room_->hooks.empty());
}

TEST_F(MutilLiveRoomTest, ARefusedRoomEntryEndsTheClassOnce) {
  // The room gets the code 1 straight from enterRoom and must report it, stop the course and show
  // the end page without waiting for a delegate call.
  events_->enterAnswer = 1;
  open();
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/course/stop") == 1; }));
  EXPECT_TRUE(room_->isShowLiveEnd());
  // The space after the number is part of the search, so a report of code 10 or 12 would not
  // match.
  EXPECT_TRUE(runUntil([&] { return reported("创建房间操作失败: code 1 "); }));
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<BQLiveEndViewController>(nav_->topViewController()) != nullptr; }));
  // A later failure changes nothing.
  room_->OnEnterRoomComplete(5);
  pass(0.5);
  EXPECT_EQ(countOf("v2/multilive/course/stop"), 1u);
  // The three are the root, the room and one end page. A second failure that was acted on would
  // add another page or another stop request.
  EXPECT_EQ(nav_->viewControllers().size(), 3u);
}

// Tests both sides of the limit: a pause of 20 seconds resumes in the same room, one of 21 seconds
// leaves it and enters a new one.
TEST_F(MutilLiveRoomTest, ShortPausesResumeAndLongOnesReCreateTheRoom) {
  open();
  ASSERT_TRUE(runUntil([&] { return room_->previewView() != nullptr; }));
  // Lets the delayed push and recording go by before the lists are cleared, so that what they hold
  // afterwards comes from the pause.
  pass(2.5);
  const std::string first = lastRoomNumber();
  events_->video->calls.clear();
  events_->audio->calls.clear();
  room_->hooks.clear();

  // The notices are posted singly here instead of through toBackground, because the room's state
  // has to be checked while it is still away.
  NotificationUtil::postNotification(plat::ui::kApplicationDidEnterBackgroundNotification);
  EXPECT_FALSE(room_->previewView()) << "held while away";
  EXPECT_TRUE(room_->timersHeld());
  pass(20);
  NotificationUtil::postNotification(plat::ui::kApplicationWillEnterForegroundNotification);
  NotificationUtil::postNotification(plat::ui::kApplicationDidBecomeActiveNotification);
  EXPECT_FALSE(room_->timersHeld());
  pass(0.5);
  EXPECT_EQ(events_->video->calls, (std::vector<std::string>{"off 0", "on 0"}));
  EXPECT_TRUE(room_->previewView());
  // A resumed pause stays in the room: the camera goes off and on again, the messages restart, and
  // neither the push nor the recording is stopped.
  EXPECT_EQ(count("exit"), 0u);
  EXPECT_EQ(room_->hooks, std::vector<std::string>{"restart messages"});
  pass(2);
  EXPECT_EQ(events_->audio->calls.back(), "mic on");
  // Coming back appends two pause records, each since the pause began.
  ASSERT_EQ(recorder_.appended.size(), 2u);
  // The value is in milliseconds, so the 20 seconds passed above give 20000.
  EXPECT_EQ(recorder_.appended[0], std::make_pair(kLiveRecordPause, int64_t{20000}));
  EXPECT_EQ(recorder_.appended[1], std::make_pair(kLiveRecordPause, int64_t{20000}));

  room_->hooks.clear();
  toBackground(21);
  // A re-creation fetches a fresh room number, so the wait is for a second start and a number
  // different from the first.
  ASSERT_TRUE(runUntil([&] { return room_->contextStarts == 2 && lastRoomNumber() != first; }));
  ASSERT_TRUE(runUntil([&] { return count("enter " + lastRoomNumber()) == 1; }));
  EXPECT_EQ(count("exit"), 1u);
  EXPECT_EQ(count("stop"), 1u);
  EXPECT_TRUE(room_->isReCreateRoom());
  // The old push must stop before the old recording ends. Just the first two entries are compared,
  // so hooks that come after them don't matter here.
  EXPECT_EQ(room_->hooks[0], "stop push");
  EXPECT_EQ(room_->hooks[1], "end record");
  pass(2.5);
  // The two flags differ: isReCreateing falls back once the new room is up, while isReCreateRoom
  // was still set after the new entry.
  EXPECT_FALSE(room_->isReCreateing());
  EXPECT_FALSE(room_->isShowLiveEnd());
  EXPECT_TRUE(room_->previewView());
  // To the server the class goes on through a re-creation, so no request to stop the course may be
  // sent.
  EXPECT_EQ(countOf("v2/multilive/course/stop"), 0u);
}

TEST_F(MutilLiveRoomTest, APhoneCallThenABackgroundTripAlwaysReCreates) {
  open();
  ASSERT_TRUE(runUntil([&] { return room_->previewView() != nullptr; }));
  pass(2.5);
  // No end of the call is posted. One second away would resume on its own, as the 20 second pause
  // does, so the re-creation here comes from the call.
  NotificationUtil::postNotification("SYSTEM_CALL_STATUS", plat::NotificationObject::make(std::string("CTCallStateIncoming")));
  toBackground(1);
  ASSERT_TRUE(runUntil([&] { return room_->contextStarts == 2 && count("exit") == 1; }));
}

// Leaving this way stops the AV context, which is the "stop" in the event list, but sends no
// request to stop the course on the server.
TEST_F(MutilLiveRoomTest, CloseVcLeavesWithoutStoppingTheCourse) {
  open();
  ASSERT_TRUE(runUntil([&] { return room_->previewView() != nullptr; }));
  pass(2.5);
  room_->hooks.clear();
  room_->closeVc();
  ASSERT_TRUE(runUntil([&] { return count("stop") == 1; }));
  pass(0.5);
  EXPECT_EQ(count("exit"), 1u);
  EXPECT_EQ(room_->hooks, (std::vector<std::string>{"stop push", "end record"}));
  EXPECT_EQ(countOf("v2/multilive/course/stop"), 0u);
  ASSERT_FALSE(recorder_.appended.empty());
  // The end record has to be the last one, with nothing appended after it.
  EXPECT_EQ(recorder_.appended.back().first, kLiveRecordEnd);
  EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
  EXPECT_FALSE(DeviceMgr::sharedInstance().isLiveing());
}

TEST_F(MutilLiveRoomTest, TheExitQuestionEndsTheCourseAndShowsTheEndPage) {
  open();
  ASSERT_TRUE(runUntil([&] { return room_->previewView() != nullptr; }));
  room_->exitClick();
  ASSERT_TRUE(room_->exitAlert());
  EXPECT_EQ(room_->exitAlert()->tag(), kMutilLiveAlertExit);
  // Index 1 is the cancel button. The half second that follows gives a wrongly started exit time
  // to show up in the list.
  room_->clickedButtonAtIndexView(*room_->exitAlert(), 1);
  pass(0.5);
  EXPECT_EQ(count("exit"), 0u) << "cancel stays";
  // The question is asked again after the cancel, and this time the confirming index goes through
  // to the stop request and the end page.
  room_->exitClick();
  room_->clickedButtonAtIndexView(*room_->exitAlert(), kCustomAlertDoneIndex);
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/course/stop") == 1; }));
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<BQLiveEndViewController>(nav_->topViewController()) != nullptr; }));
  EXPECT_EQ(count("exit"), 1u);
  EXPECT_EQ(lastTo("v2/multilive/course/stop").field("course_id").value_or(""), livetest::kCourse);
}

// ---- Whiteboard, menus and tools ----

class MutilLiveToolsTest : public MutilLiveRoomTest {
 protected:
  // The room up to its preview, the video menu given its handlers.
  void openToPreview() {
    open();
    // A failed ASSERT in a helper returns from the helper alone, and the calling test carries on
    // after it.
    ASSERT_TRUE(runUntil([&] { return room_->previewView() != nullptr; }));
    // The video menu is shown after a delay, so tests that use it must let this time pass first.
    pass(LiveTeacherTools::kShowMenuDelaySeconds);
    ASSERT_TRUE(room_->tools());
  }
  LiveTeacherTools& tools() { return *room_->tools(); }
  std::vector<uint64_t> boardRecords() const {
    std::vector<uint64_t> types;
    for (const auto& [type, value] : recorder_.appended) {
      // The recorder also receives pause and end records, so everything but the opening and
      // closing of the board is left out.
      if (type == kLiveRecordOpenSketchpad || type == kLiveRecordCloseSketchpad) types.push_back(type);
    }
    return types;
  }
  // The "wb_status" of every extension sent with "multilive/course/modify".
  std::vector<int> storedModes() const {
    std::vector<int> modes;
    for (const auto& r : requestsTo("/liveapi/multilive/course/modify")) {
      const auto ext = plat::json::parse(r.field("course_ext").value_or(""));
      // A request whose extension can't be parsed is kept as -1, so it shows up as a wrong mode
      // instead of shortening the list.
      modes.push_back(ext ? plat::json::intValue((*ext)["wb_status"]) : -1);
    }
    return modes;
  }
  plat::ui::Button& wbButton(int tag) {
    auto* b = dynamic_cast<plat::ui::Button*>(tools().liveMenuView()->viewWithTag(tag));
    EXPECT_NE(b, nullptr) << tag;
    return *b;
  }
};

TEST_F(MutilLiveToolsTest, TheModesNeedAPreviewAndAnOpenedBoard) {
  // The room is pushed without open(), which would let half a second pass. The tools must be there
  // at once while the preview is not.
  room_ = std::make_shared<CountedRoom>();
  room_->setLiveinfo(course());
  nav_->pushViewController(room_, false);
  ASSERT_TRUE(room_->tools());
  ASSERT_EQ(room_->previewView(), nullptr);
  // Without a preview this must do nothing: no mode change and no whiteboard screen made.
  room_->showSketchpad();
  EXPECT_FALSE(tools().isInSk());
  EXPECT_EQ(tools().wbVc(), nullptr);
  room_->closeSketchpad();
  NotificationUtil::postNotification("CLOSE_SKETCHPAD");
  ASSERT_TRUE(runUntil([&] { return room_->previewView() != nullptr; }));
  // Now there is a preview but the board was never opened, so closing it must still leave no
  // record and send no request.
  room_->closeSketchpad();
  settle();
  EXPECT_TRUE(boardRecords().empty());
  EXPECT_EQ(countOf("multilive/course/modify"), 0u);
}

TEST_F(MutilLiveToolsTest, OpenCloseOpenReusesTheBoardAndStoresEachMode) {
  openToPreview();
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  EXPECT_FALSE(tools().liveMenuView()->superview() == nullptr);
  EXPECT_TRUE(tools().liveMenuView()->isHidden());
  ASSERT_TRUE(tools().menuView());
  EXPECT_EQ(tools().menuView()->superview(), room_->viewBox().get()) << "the video menu, a second after start";

  // The mode flag and the hidden states change within the call, while the frames are checked after
  // kModeSeconds, when the move is over.
  room_->showSketchpad();
  const auto board = tools().wbVc();
  ASSERT_TRUE(board);
  EXPECT_EQ(board->showType(), 2);
  EXPECT_EQ(board->master(), std::optional<std::string>("teacher"));
  EXPECT_TRUE(tools().isInSk());
  EXPECT_TRUE(tools().btnSwitchCamera()->isHidden());
  EXPECT_TRUE(tools().menuView()->isHidden());
  EXPECT_FALSE(tools().liveMenuView()->isHidden());
  EXPECT_TRUE(room_->previewView()->isUserInteractionEnabled());
  pass(LiveTeacherTools::kModeSeconds);
  const plat::ui::Size small = LiveUtil::sharedInstance().getPreviewSize();
  EXPECT_EQ(room_->previewView()->frame(), plat::ui::Rect(10, 10, small.width, small.height));
  EXPECT_EQ(board->view()->superview(), room_->view().get());
  EXPECT_DOUBLE_EQ(board->view()->alpha(), 1);
  // The preview lies on top; the close button just under it.
  const auto& subviews = room_->view()->subviews();
  // The size is unsigned, so with fewer than two subviews the index size() - 2 below would wrap
  // round to a huge number.
  ASSERT_GE(subviews.size(), 2u);
  EXPECT_EQ(subviews.back().get(), room_->previewView().get());
  EXPECT_EQ(subviews[subviews.size() - 2].get(), tools().btnClose().get());

  room_->closeSketchpad();
  EXPECT_FALSE(tools().isInSk());
  EXPECT_FALSE(tools().btnSwitchCamera()->isHidden());
  EXPECT_TRUE(tools().liveMenuView()->isHidden());
  EXPECT_FALSE(room_->previewView()->isUserInteractionEnabled());
  pass(LiveTeacherTools::kModeSeconds);
  EXPECT_EQ(room_->previewView()->frame(), screen);
  // The board's view leaves the screen, but the tools keep the board itself, which is why the next
  // opening gives back the same object.
  EXPECT_EQ(board->view()->superview(), nullptr);

  room_->showSketchpad();
  EXPECT_EQ(tools().wbVc(), board) << "the same whiteboard screen";
  EXPECT_EQ(boardRecords(), (std::vector<uint64_t>{kLiveRecordOpenSketchpad, kLiveRecordCloseSketchpad,
                                                   kLiveRecordOpenSketchpad}));
  // The requests arrive later than the calls, so all three are awaited before their modes are
  // read: 1 for open, 0 for closed, 1 for open again.
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/modify") == 3; }));
  EXPECT_EQ(storedModes(), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(lastTo("multilive/course/modify").field("course_id").value_or(""), livetest::kCourse);
  EXPECT_FALSE(lastTo("multilive/course/modify").field("live_url").has_value());
  // The board's own close notice goes back to the video mode.
  NotificationUtil::postNotification("CLOSE_SKETCHPAD");
  EXPECT_FALSE(tools().isInSk());
}

TEST_F(MutilLiveToolsTest, TheBrushRestsAndTheCameraLowersTheMenuFirst) {
  openToPreview();
  // The chat part of the room, as its group brings it.
  room_->initCommonChat();
  ASSERT_TRUE(room_->commonChatView());
  // It fades in at its place first.
  pass(1.1);
  room_->showSketchpad();
  pass(LiveTeacherTools::kModeSeconds);
  std::vector<std::string> posted;
  // The address of the local vector is the observer's key. It must be removed at the end of the
  // test, or a later notice would write into a vector that is gone.
  NotificationUtil::registerNotification(
      &posted, [&](const plat::Notification& n) { posted.push_back(n.name); }, kNotificationSketchpadMenuBrush);
  const double rest = tools().liveMenuView()->frame().y();
  plat::ui::Button& brush = wbButton(LiveWbMenu::kTagBrush);
  brush.sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_TRUE(tools().isShowEditWb());
  EXPECT_FALSE(brush.isEnabled()) << "no second tap within half a second";
  // y grows downwards, so the menu rising by 90 points has a y that is 90 smaller.
  EXPECT_DOUBLE_EQ(tools().liveMenuView()->frame().y(), rest - 90);
  // Together with the 0.2 seconds below this makes 0.6, so the button is checked on both sides of
  // its half second lock.
  pass(0.4);
  EXPECT_FALSE(brush.isEnabled());
  // The room's chat view rises above the brush bar.
  EXPECT_DOUBLE_EQ(room_->commonChatView()->frame().y(), room_->tmpComChatY() - LiveTeacherTools::kBrushChatMargin);
  pass(0.2);
  EXPECT_TRUE(brush.isEnabled());
  EXPECT_EQ(posted.size(), 1u);

  // The camera button with the brush bar up: the bar goes, the menu comes
  // down by 90, then the video mode.
  tools().wbMenuCamera();
  EXPECT_FALSE(tools().isShowEditWb());
  EXPECT_DOUBLE_EQ(tools().liveMenuView()->frame().y(), rest);
  // Lowering the bar posts the same brush notice as raising it, so the second one here stands for
  // the bar going away.
  EXPECT_EQ(posted.size(), 2u);
  EXPECT_FALSE(tools().isInSk());
  EXPECT_EQ(boardRecords().back(), kLiveRecordCloseSketchpad);
  pass(LiveTeacherTools::kChatSeconds + 0.1);
  EXPECT_LT(room_->commonChatView()->frame().y(), room_->tmpComChatY()) << "back down, short of its rest";
  // With the check above, this puts the chat strictly between its raised place and its rest.
  EXPECT_GT(room_->commonChatView()->frame().y(), room_->tmpComChatY() - LiveTeacherTools::kBrushChatMargin);
  NotificationUtil::removeObserver(&posted);
}

TEST_F(MutilLiveToolsTest, TopRightButtonsCameraSwitchAndKeyboard) {
  openToPreview();
  const double width = room_->view()->bounds().width();
  auto close = tools().btnClose();
  auto flip = tools().btnSwitchCamera();
  ASSERT_TRUE(close && flip);
  EXPECT_EQ(close->superview(), room_->view().get());
  EXPECT_EQ(flip->superview(), room_->viewBox().get());
  EXPECT_DOUBLE_EQ(close->frame().y(), 30);
  EXPECT_DOUBLE_EQ(flip->frame().y(), close->frame().y());
  // The button's right edge lies 70 points in from the right side. In a view 375 points wide it
  // would be at 305.
  EXPECT_DOUBLE_EQ(flip->frame().maxX(), width - 70);
  const auto exitImage = plat::ui::Image::imageNamed("Exit2");
  ASSERT_TRUE(exitImage);
  EXPECT_DOUBLE_EQ(close->frame().width(), exitImage->size().width + 20);

  flip->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_EQ(tools().flips(), 1);
  close->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  ASSERT_TRUE(room_->exitAlert()) << "the close button asks first";
  // Index 1 cancels, so the room stays open for the keyboard checks that follow.
  room_->clickedButtonAtIndexView(*room_->exitAlert(), 1);

  // The buttons hide as soon as the keyboard is about to show, but come back when it has fully
  // gone, so the two notices are not a matching pair.
  NotificationUtil::postNotification(plat::ui::kKeyboardWillShowNotification);
  EXPECT_TRUE(close->isHidden());
  EXPECT_TRUE(flip->isHidden());
  EXPECT_FALSE(room_->previewView()->isHidden()) << "the video mode keeps the picture";
  NotificationUtil::postNotification(plat::ui::kKeyboardDidHideNotification);
  EXPECT_FALSE(close->isHidden());
  EXPECT_FALSE(flip->isHidden());
}

TEST_F(MutilLiveToolsTest, OnesOwnSuperStudentEntryOpensNoCard) {
  openToPreview();
  tools().itemClick(moneytest::kTeacherUid);
  // Gives a card time to appear before its absence is checked.
  pass(0.3);
  EXPECT_EQ(UserAlertView::current(), nullptr);
  tools().itemClick(moneytest::kUid);
  auto card = UserAlertView::current();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->uid(), moneytest::kUid);
  EXPECT_FALSE(card->isLiveOwner());
  // The current card is reached through a static call and not through the room, so the test closes
  // it here and lets the closing run out.
  card->cancle();
  pass(0.3);
}

}  // namespace mutilliveroomtest
