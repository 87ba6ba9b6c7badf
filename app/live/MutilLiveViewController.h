// MutilLiveViewController: the room in which a teacher broadcasts a live
// class. It starts the shared AV context, fetches a room number and enters
// that AV room as the broadcaster, turns on camera and microphone and shows
// the teacher's own picture full screen under the key "master"; it holds
// the broadcast while the application is in the background or a call is
// pending and resumes it (after 21 s or more, or after a call and a trip
// to the background, it leaves the AV room and enters a new one); it shows
// the no-network tip; leaving ends the course on the server and shows the
// end page, once. The chat room, stream push, cloud recording, reports,
// room messages, menus and whiteboard are hooks (empty here) that the
// room calls at their moments. Held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/core/BaseViewController.h"
#include "app/live/BQLiveAVGView.h"
#include "app/ui/BQCustomAlertView.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"
#include "platform/MainLoop.h"

class LiveModel;
class LiveTeacherTools;
class LiveTipsView;
class LiveViewBox;
class OperatorView;
namespace plat {
struct Notification;
}
namespace plat::ui {
class ImageView;
}

// The exit question's tag.
inline constexpr int64_t kMutilLiveAlertExit = 10088;

class MutilLiveViewController : public BaseViewController,
                                public BQCustomAlertViewDelegate,
                                public BQLiveAVGViewDelegate,
                                public HVXRoomDelegate,
                                public HVXLocalVideoDelegate {
 public:
  // A pause shorter than this (seconds) resumes the same AV room.
  static constexpr int64_t kResumeLimitSeconds = 21;
  static constexpr double kCameraPumpSeconds = 0.3;
  static constexpr double kMicDelaySeconds = 2.0;
  static constexpr double kPushDelaySeconds = 1.0;
  static constexpr double kRecordDelaySeconds = 2.0;
  static constexpr double kSketchpadDelaySeconds = 0.5;
  static constexpr double kTipSeconds = 3600;
  static constexpr float kBeautyLevel = 7.0f;
  // The push's encode type.
  static constexpr int kPushEncodeType = 6;

  // Stores both; no other work.
  static std::shared_ptr<MutilLiveViewController> initWithRoomID(int64_t roomId,
                                                                 std::shared_ptr<LiveModel> liveinfo);
  ~MutilLiveViewController() override;

  int64_t roomId() const { return roomID_; }
  const std::shared_ptr<LiveModel>& liveinfo() const { return liveinfo_; }
  void setLiveinfo(std::shared_ptr<LiveModel> liveinfo) { liveinfo_ = std::move(liveinfo); }

  bool needStatusBar() override { return false; }
  bool needTitleBar() override { return false; }
  bool needTabBar() override { return false; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Leaves without the end page.
  virtual void closeVc();
  // The close button's question (tag 10088).
  void exitClick();
  void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) override;
  // The floating preview was dragged.
  void moveChange() override;

  // ---- AV room ----
  void OnEnterRoomComplete(int result) override;
  void OnExitRoomComplete(int result) override;
  void OnEndpointsUpdateInfo(int, const std::vector<std::shared_ptr<HVXEndpointImpl>>&) override {}
  void OnLocalVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) override;

  // ---- Operations ----
  // QUtil signs the IM kit in first when nobody is signed in.
  virtual void startContext();
  void reCreateRoom();
  void createRoom();
  void opencamer();
  void openMic();
  void openVideoCtrlCamera();
  void cameraAction(bool on);
  void startPreview();
  void closePreview();
  void hangLive();
  void activeLive();
  void exitEnter();
  void clearBeforeExitRoom();
  void exitVideoRoom();
  void showLiveEndView();
  void clear();
  void close();

  // ---- Application and device events ----
  void didEnterBackground();
  void WillEnterForeground();
  void becomeActive();
  void handlerCallStatus(const plat::Notification& notification);
  void handlerNetChange();

  // ---- Hooks of the chat room, push, recording, menus and whiteboard ----
  virtual void initLiveAnchor() {}
  virtual void checkChatRoom() {}
  virtual void initLiveWbMenu();
  virtual void initLiveMenu();
  virtual void initTopRightButtons();
  virtual void initLookNumberAndSuperList() {}
  virtual void push(int encodeType) { (void)encodeType; }
  virtual void recVideo() {}
  virtual void stopPushStreamer() {}
  virtual void endRec() {}
  virtual void reportRecordEvnet() {}
  // A room message of `type` to the course's chat room.
  virtual void sendRoomMessage(int type) { (void)type; }
  virtual void sendRestartIMMessage() {}
  virtual void showSketchpad();
  virtual void closeSketchpad();
  // The member list the badge and the viewer-count button open.
  virtual void goMembersViewController();
  // The recording clock's and the course report's ticks.
  virtual void calcTime() {}
  virtual void courseReport() {}

  // ---- State, for the other parts of the room and tests ----
  const std::shared_ptr<BQLiveAVGView>& previewView() const { return previewView_; }
  const std::shared_ptr<LiveViewBox>& viewBox() const { return viewBox_; }
  const std::shared_ptr<LiveTipsView>& tipView() const { return tipView_; }
  const std::shared_ptr<OperatorView>& operatorView() const { return operatorView_; }
  // The whiteboard and video modes, the menus and the top-right buttons.
  const std::shared_ptr<LiveTeacherTools>& tools() const { return tools_; }
  // The preview behind everything but the board picture.
  void previewToBack();
  const std::shared_ptr<BQCustomAlertView>& exitAlert() const { return exitAlert_; }
  int64_t enterBackgroupTime() const { return enterBackgroupTime_; }
  bool isShowLiveEnd() const { return isShowLiveEnd_; }
  bool isReCreateing() const { return isReCreateing_; }
  bool isReCreateRoom() const { return isReCreateRoom_; }
  bool cameraWorking() const { return cameraWorking_; }
  bool beautyOpen() const { return beautyOpen_; }
  // The recording clock and the report timers stand still.
  bool timersHeld() const { return timersHeld_; }
  int64_t currentCameraPos() const { return currentCameraPos_; }
  void setCurrentCameraPos(int64_t pos) { currentCameraPos_ = pos; }
  bool isStartPush = false;
  bool isStartReco = false;

 protected:
  // Timers of the recording clock and the course report, started by the
  // push and recording part of the room.
  plat::Timer timerCaleTime_;
  plat::Timer timerCourse_;
  plat::Timer timerRePush_;
  plat::Timer praiseTimer_;

 private:
  std::shared_ptr<MutilLiveViewController> self();
  void report(const std::string& text);
  void appendPauseRecord(int64_t pauseMs);
  void initCameraTask();
  void pumpCamera();

  int64_t roomID_ = 0;
  std::shared_ptr<LiveModel> liveinfo_;
  std::shared_ptr<BQLiveAVGView> previewView_;
  std::shared_ptr<LiveViewBox> viewBox_;
  std::shared_ptr<plat::ui::ImageView> backdrop_;
  std::shared_ptr<OperatorView> operatorView_;
  std::shared_ptr<LiveTipsView> tipView_;
  std::shared_ptr<BQCustomAlertView> exitAlert_;
  std::shared_ptr<LiveTeacherTools> tools_;
  bool viewBoxHidden_ = false;
  int64_t enterBackgroupTime_ = 0;
  int64_t pauseBeginTime_ = 0;
  std::optional<std::string> callStatus_;
  bool beautyOpen_ = false;
  bool isShowLiveEnd_ = false;
  int64_t currentCameraPos_ = 0;
  std::deque<std::string> cameraActionQueue_;
  plat::Timer cameraActionTimer_;
  bool cameraTaskStarted_ = false;
  bool unShowLiveEnd_ = false;
  bool isEnterExit_ = false;
  bool cameraWorking_ = false;
  bool isReCreateing_ = false;
  bool isReCreateRoom_ = false;
  bool isEnterBackgroundEver_ = false;
  bool isBlackToFrundCreateVideoRoom_ = false;
  bool timersHeld_ = false;
  // Set by a return from the background until the application is active.
  bool backFromBackground_ = false;
};
