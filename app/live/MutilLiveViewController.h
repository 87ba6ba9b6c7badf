// MutilLiveViewController: the room in which a teacher broadcasts a live
// class. It starts the shared AV context, fetches a room number and enters
// that AV room as the broadcaster, turns on camera and microphone and shows
// the teacher's own picture full screen under the key "master"; it holds
// the broadcast while the application is in the background or a call is
// pending and resumes it (after 21 s or more, or after a call and a trip
// to the background, it leaves the AV room and enters a new one); it shows
// the no-network tip; leaving ends the course on the server and shows the
// end page, once. The chat room and room messages, the stream push, cloud
// recording and reports, and (through LiveTeacherTools) the menus and the
// whiteboard are built in the room's other files, called at their moments.
// Held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/live/BQLiveAVGView.h"
#include "app/ui/BQCustomAlertView.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"
#include "imkit/Vossa/source/VossaIntRecords.h"
#include "platform/MainLoop.h"

class LiveAnchorView;
class LiveCommonChatView;
class LiveModel;
class LiveTeacherTools;
class LiveMsgObj;
class LiveSuperStudentListView;
class LiveTipsView;
class ZELMessage;
class LiveViewBox;
class OperatorView;
namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

// Posted by the user card once it silenced a student; the object is the
// student's user id (a std::string).
inline constexpr const char* kNotificationSilenced = "BQNotificationSilenced";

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
  void viewDidAppear(bool animated) override;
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

  // ---- Hooks of the menus and whiteboard ----
  virtual void initLiveWbMenu();
  virtual void initLiveMenu();
  virtual void initTopRightButtons();
  virtual void showSketchpad();
  virtual void closeSketchpad();
  // The member list the badge and the viewer-count button open.
  virtual void goMembersViewController();

  // ---- Chat room ----
  void initLiveAnchor();
  void checkChatRoom();
  void createGroupRoom();
  void handlerCreateGroupRoomErrorWithCode(int code);
  void reLoginIM();
  void initCommonChat();
  void handleRecMsg(const plat::Notification& notification);
  // Keeps a message of the course's group and hands its record on.
  void handlerMsg(const std::shared_ptr<ZELMessage>& msg);
  void handleRoomMsg(const LiveMsgObj& msg);
  void updateMemebrNum(int64_t count);
  void showPraiseAnima();
  void handlerShowPraise();
  void silenced(const plat::Notification& notification);
  virtual void sendRestartIMMessage();
  void handlerAppWillKill();
  void anchorClick();
  void initLookNumberAndSuperList();
  // A room message of `type` (empty text) to the course's chat room.
  void sendRoomMessage(int type) { sendRoomMessage(type, std::string()); }
  void sendRoomMessage(int type, const std::string& text);

  // ---- Stream push, cloud recording, reports and event recording ----
  virtual void push(int encodeType);
  void rePush();
  void updateLiveUrls(const std::vector<AVLiveUrl>& urls, uint64_t changeId);
  void delayStartLive();
  void startLive();
  void reportTime();
  void courseReport();
  void handlerPushError();
  virtual void stopPushStreamer();
  virtual void recVideo();
  virtual void endRec();
  void startRecEvent();
  void startCalcTime();
  void calcTime();
  void reportRecordEvnet();
  void addMsgRecordEventWithLiveMsgObjJson(const LiveMsgObj& msg);

  // ---- Chat room, push and recording state ----
  const std::shared_ptr<LiveCommonChatView>& commonChatView() const { return commonChatView_; }
  const std::shared_ptr<LiveAnchorView>& anchorView() const { return anchorView_; }
  const std::shared_ptr<plat::ui::Button>& btnLookNumber() const { return btnLookNumber_; }
  const std::shared_ptr<LiveSuperStudentListView>& superList() const { return superList_; }
  const std::shared_ptr<plat::ui::Label>& labTime() const { return labTime_; }
  int64_t currentGroupMemberNum() const { return currentGroupMemberNum_; }
  int64_t pariseNum() const { return pariseNum_; }
  bool isClearScreem() const { return isClearScreem_; }
  void setIsClearScreem(bool v) { isClearScreem_ = v; }
  bool isInSk() const { return isInSk_; }
  // The chat view's resting top, from which the brush bar lifts it.
  double tmpComChatY() const { return tmpComChatY_; }
  void setIsInSk(bool v) { isInSk_ = v; }
  uint64_t channelID() const { return channelID_; }
  const std::vector<AVLiveUrl>& playbackUrls() const { return playbackUrls_; }
  int64_t pushErrorNum() const { return pushErrorNum_; }
  int64_t recordOffsetTime() const { return recordOffsetTime_; }
  bool isLockUpload() const { return isLockUpload_; }
  size_t uploadQueueSize() const { return uploadTmpData_.size(); }
  bool hasRePushTimer() const { return timerRePush_.isValid(); }
  bool hasCourseTimer() const { return timerCourse_.isValid(); }
  bool hasCalcTimer() const { return timerCaleTime_.isValid(); }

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

  // Chat room.
  std::shared_ptr<LiveCommonChatView> commonChatView_;
  std::shared_ptr<LiveAnchorView> anchorView_;
  std::shared_ptr<plat::ui::Button> btnLookNumber_;
  std::shared_ptr<LiveSuperStudentListView> superList_;
  int64_t currentGroupMemberNum_ = 0;
  int64_t pariseNum_ = 0;
  bool isClearScreem_ = false;
  double tmpComChatY_ = 0;
  // Push, recording and reports.
  uint64_t channelID_ = 0;
  std::vector<AVLiveUrl> playbackUrls_;
  int64_t pushErrorNum_ = 0;
  int64_t recordOffsetTime_ = 0;
  std::shared_ptr<plat::ui::Label> labTime_;
  int64_t lastReportTime_ = 0;
  std::vector<std::vector<uint8_t>> uploadTmpData_;
  size_t currentUploadCount_ = 0;
  bool isLockUpload_ = false;
  bool isInSk_ = false;
};
