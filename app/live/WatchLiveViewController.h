// WatchLiveViewController: the viewer's room of a live class: a full-screen
// screen without bars that plays the course's stream (BQNodeVedioView on
// `live_url` of the current record) over the blurred cover picture, waits
// for a course that has not started (the loading tip after 2 s, the
// teacher-away tip after 30 s, a course check every 6 s that closes the
// room with a toast once the course has ended), restarts the stream when
// it stalls or the teacher restarts it, hides the stream behind the cover
// while it reconnects, and shows the end page when the course ends. The
// overlays are built once, at the first playing event; the chat room,
// whiteboard, menus and minute reports are hooks the room calls. Exit asks
// first (alert 100003); closing sends the quit report and lets the device
// be used again. Repeating timers hold the room until it is closed. Held
// by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/ui/BQBaseVedioView.h"
#include "app/live/LiveAnchorView.h"
#include "app/live/LiveRewardViewDelegate.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/MainLoop.h"
#include "platform/ui/Geometry.h"

#include <json/value.h>

class LiveModel;
class LiveMsgObj;
class LiveTipsView;
class LiveViewBox;
class LiveAnchorView;
class LiveCommonChatView;
class LiveStudentMenuView;
class LiveSuperStudentListView;
class LiveSuperStudentListViewDelegate;
class LiveSystemMsgModel;
class WBViewController;
class BQLiveShareView;
class ProductModel;
class BQLiveFollowView;
class LiveRewardView;
namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
class ImageView;
}  // namespace plat::ui

// The alerts' tags: the debt, a gift beyond the balance, the exit question.
inline constexpr int64_t kWatchLiveAlertDebt = 100001;
inline constexpr int64_t kWatchLiveAlertNotEnough = 100002;
inline constexpr int64_t kWatchLiveAlertExit = 100003;

class WatchLiveViewController : public BaseViewController,
                                public BQCustomAlertViewDelegate,
                                public BQVedioMiniViewDelegate,
                                public LiveRewardViewDelegate,
                                public LiveAnchorViewDelegate {
 public:
  static constexpr double kWaitLoadingSeconds = 2;
  static constexpr double kTeacherTipSeconds = 30;
  static constexpr double kCourseCheckSeconds = 6;
  static constexpr double kCoverTickSeconds = 0.2;
  static constexpr double kCoverFadeSeconds = 0.2;
  static constexpr double kTipSeconds = 3600;
  static constexpr double kJoinDelaySeconds = 2;
  static constexpr double kNoticeDelaySeconds = 2.5;
  static constexpr double kRestartDelaySeconds = 1;
  static constexpr double kReStartLiveDelaySeconds = 0.2;
  static constexpr double kCoverBlurRadius = 18;
  static constexpr const char* kCoverPlaceholder = "default_head.jpg";
  static constexpr const char* kExitImage = "Exit2";
  static constexpr double kExitTop = 30;
  static constexpr double kFreeTickSeconds = 1;
  static constexpr double kReportSeconds = 60;
  static constexpr double kDebtCoverDelaySeconds = 0.5;

  static std::shared_ptr<WatchLiveViewController> initWithLiveModel(std::shared_ptr<LiveModel> model);
  ~WatchLiveViewController() override;

  void setLiveModel(std::shared_ptr<LiveModel> model) { liveModel_ = std::move(model); }
  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  // Starts the stream of the current record and puts up the cover; the
  // address given is kept (`playing`) but not used.
  void play(const std::string& url);
  const std::optional<std::string>& playing() const { return playing_; }
  // Leaves the room as the signed-out prompt asks: the same as leave().
  virtual void closeVc();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool needTitleBar() override { return false; }
  bool needTabBar() override { return false; }
  bool needStatusBar() override { return false; }
  bool needTitleBarOpacity() override { return false; }

  // ---- Stream ----
  void reStartLive();
  void clearVideo();
  void _restart();
  void timerRestart();
  void checkCourseIsEnd();
  // ---- Tips and cover ----
  void showWaitLoading();
  void showTeacherStepOutTip();
  void roomOwnerStepOut();
  void showLayerImg() { wantShowLayerImg_ = true; }
  void hideLayerImg() { wantShowLayerImg_ = false; }
  void doMTTimer();
  // ---- Player ----
  void onConnecting() override;
  void onPlaying() override;
  void responeCurrentBufferLen(int64_t length) override;
  bool getNewPlayUrlWithBlock(std::function<void(const std::string& url)> block) override;
  void moveChange() override;
  // ---- Room messages (the course's chat-room group) ----
  void handleRecMsg(const plat::Notification& notification);
  // A room message's record, by its type.
  void handleRoomMsg(const LiveMsgObj& msg);
  // ---- Notifications ----
  void handlerKeyboardWillShow();
  void handlerKeyboardDidHide();
  void wbBegin();
  void handlerCallStatus(const plat::Notification& notification);
  // ---- Exit ----
  void alertExit();
  void close();
  void leave();
  void showLiveEndView();
  void clearPage();
  void clearTimer();
  void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) override;

  // ---- Free time, minute reports and fees ----
  // Counts the free seconds down once a second from the first play.
  void caleFreeTime();
  void handlerFreeTimer();
  // Reports at once and then every 60 s.
  void startReportTask();
  void cancleReportTask();
  void reportRecord();
  // Acts on a minute report's answer code.
  void handleReportAnswer(const Json::Value& answer);
  void alertSufficientFunds() { alertSufficientFunds(false); }
  void alertSufficientFunds(bool animated);
  // The balance check after the viewer went to get coins.
  void blanceUpdate();
  // "MONEY_UPDATE_BANANCE": the coins just credited, announced.
  void blanceUpdate(const plat::Notification& notification);
  void arrrearsLimitExit();
  // The share-for-coins panel and its roads.
  void readyShare();
  void menuBlockShare();
  void share(const std::string& url);
  void invite();
  void shareSucceced();
  // The quick gift: the catalogue's first gift, once.
  void menuBlockMoney();
  void giveFileByNoTEnough() override;
  void giveSucc(int64_t amount) override;
  // The reward popup over the room, filled by its opener; cancelled before
  // the exit question, at the end of the course and when the room goes.
  const std::shared_ptr<LiveRewardView>& curRewardView() const { return curRewardView_; }
  void setCurRewardView(std::shared_ptr<LiveRewardView> view) { curRewardView_ = std::move(view); }
  const std::shared_ptr<BQLiveFollowView>& gzView() const { return gzView_; }
  // Room messages handed to the chat room (type and text, in order), and
  // the lines shown to the viewer alone; the chat room sends and shows
  // them once it is there.
  const std::vector<std::pair<int64_t, std::string>>& roomMessages() const { return roomMessages_; }
  const std::vector<std::string>& ownLines() const { return ownLines_; }
  void setCommonChatView(std::shared_ptr<LiveCommonChatView> chat) { commonChatView_ = std::move(chat); }
  bool hasFreeTimer() const { return freeTimer_.isValid(); }
  bool hasStuTimer() const { return stuTimer_.isValid(); }
  bool isGoingPay() const { return isGoingPay_; }
  bool isShowAlert() const { return isShowAlert_; }
  bool isShareLoad() const { return isShareLoad_; }
  bool isShare() const { return isShare_; }
  const std::shared_ptr<BQLiveShareView>& liveShareView() const { return liveShareView_; }

  // ---- Chat room, members and praise ----
  void checkChatRoom();
  void joinGroup();
  void initChatRoom();
  void getGroupMembersNumFromServer();
  void updateGroupMemberNum(int64_t count);
  void updateBtnLookNumber(int64_t count);
  // The viewer entered: the welcome line (and, as a super student, the
  // entry line to everybody).
  void handlerUserEnterMsg(bool isSuperStudent);
  void addSystemMsg(const LiveSystemMsgModel& line);
  void sendSysMsg(const std::string& text, int64_t contentType, const std::optional<std::string>& fromuid,
                  const std::optional<std::string>& touid, int64_t msgTextType);
  void sendPraise();
  void showPraiseAnima();
  void handlerShowPraise();
  void showPraise();
  void toggleTools(bool clear);
  // ---- Whiteboard ----
  void checkShowSk();
  void ckShowSk();
  void showSketchpad();
  void closeSketchpad();
  void handlerSyncWbStatus(const std::string& text);
  void menuBlockSave();
  // ---- Super students and the teacher ----
  void itemClick(const std::string& uid);
  void btnSuperClick();
  // The purchase card for the first product, over the room; none toasts.
  void showBecomeSuperStudentPage(const std::vector<std::shared_ptr<ProductModel>>& products);
  void addSuperStudent();
  void hideNoticeBtn();
  void handlerBecomeSuperStudent(const plat::Notification& notification);
  plat::ui::Rect getSuperListFrame(bool whiteboard) const;
  void goChatWithUid(const std::string& uid);
  void goUserIndexWithUid(const std::string& uid);
  void checkNotice();
  void showNoticeTips();
  // The teacher's card and the follow view: the viewer has just followed
  // the teacher; the card has loaded the teacher's record (it shows while
  // the course's whiteboard is closed).
  void onNotice() override;
  void setInfoComplete() override;
  const std::shared_ptr<LiveCommonChatView>& commonChatView() const { return commonChatView_; }
  const std::shared_ptr<LiveSuperStudentListView>& superList() const { return superList_; }
  const std::shared_ptr<WBViewController>& wbVc() const { return wbVc_; }
  bool isInSk() const { return isInSk_; }
  int64_t currentGroupMemberNum() const { return currentGroupMemberNum_; }
  int64_t pariseNum() const { return pariseNum_; }
  int64_t clickNum() const { return clickNum_; }
  bool hasPraiseTimer() const { return praiseTimer_.isValid(); }

  // ---- What tests look at ----
  const std::shared_ptr<BQBaseVedioView>& videoMinView() const { return videoMinView_; }
  const std::shared_ptr<plat::ui::ImageView>& layerImg() const { return layerImg_; }
  const std::shared_ptr<plat::ui::Button>& btnExit() const { return btnExit_; }
  const std::shared_ptr<plat::ui::Button>& btnLookNumber() const { return btnLookNumber_; }
  const std::shared_ptr<LiveViewBox>& viewBox() const { return viewBox_; }
  const std::shared_ptr<LiveTipsView>& tipsView() const { return tipsView_; }
  const std::shared_ptr<LiveAnchorView>& anchorView() const { return anchorView_; }
  const std::shared_ptr<LiveStudentMenuView>& menuView() const { return menuView_; }
  bool isClearScreem() const { return isClearScreem_; }
  const std::shared_ptr<BQCustomAlertView>& curShowCustomAlertView() const { return curShowCustomAlertView_; }
  bool isFree() const { return isFree_; }
  int32_t remainFreeTime() const { return remain_free_time_; }
  bool isFirstPlay() const { return isFirstPlay_; }
  bool isRestarting() const { return isRestarting_; }
  bool wantShowLayerImg() const { return wantShowLayerImg_; }
  bool currentLayerImgShown() const { return currentLayerImgShown_; }
  int64_t conntectingTime() const { return conntectingTime_; }
  int64_t hadBufferTiwce() const { return had_buffer_tiwce_; }
  bool overlaysBuilt() const { return overlaysBuilt_; }
  int overlayBuilds() const { return overlayBuilds_; }
  bool hasCourseCheck() const { return checkCourseIsCancleTimer_.isValid(); }

 private:
  std::shared_ptr<WatchLiveViewController> self();
  std::shared_ptr<BQVedioMiniViewDelegate> asPlayerOwner();
  void putUpCover();
  void replaceTip(const std::string& text);
  void removeTip();
  void initOtherViewBeforeVideoStar();
  // The student menu's six callbacks, each holding the room weakly.
  void showMenu();
  // The menu's heart: a praise shown and sent.
  void menuBlockFav();
  void menuBlockClear(bool clear) { toggleTools(clear); }
  // The private chat with the course's teacher.
  void goChat();
  // The member list over the room.
  void showMembersList();
  // After the join report: the reports start unless they run.
  void startStuTimer();
  void sendNoMoneyMsg();
  void sendRoomMsg(int64_t type, const std::string& text);
  void startPraiseTimer();
  void addSystemMsgToSelf(const std::string& text);

  std::shared_ptr<LiveAnchorView> anchorView_;
  std::shared_ptr<LiveStudentMenuView> menuView_;
  std::shared_ptr<BQLiveFollowView> gzView_;
  std::shared_ptr<LiveRewardView> curRewardView_;
  std::shared_ptr<BQBaseVedioView> videoMinView_;
  std::shared_ptr<BQCustomAlertView> curShowCustomAlertView_;
  std::shared_ptr<plat::ui::ImageView> layerImg_;
  std::shared_ptr<plat::ui::Button> btnLookNumber_;
  std::shared_ptr<LiveViewBox> viewBox_;
  plat::Timer timer_;
  bool isRestarting_ = false;
  int32_t remain_free_time_ = 0;
  bool isShowAlert_ = false;
  plat::Timer showTeacherLeaveTipTimer_;
  std::shared_ptr<plat::ui::Button> btnExit_;
  plat::Timer mMTTimer_;
  bool wantShowLayerImg_ = false;
  bool currentLayerImgShown_ = false;
  int64_t conntectingTime_ = 0;
  std::shared_ptr<LiveTipsView> tipsView_;
  std::shared_ptr<LiveTipsView> skiTeacherTip_;
  bool isInSk_ = false;
  plat::Timer checkCourseIsCancleTimer_;
  bool isFree_ = false;
  int32_t minW_ = 0;
  bool isFirstPlay_ = true;
  bool isNeedToCheckShowSK_ = false;
  int64_t had_buffer_tiwce_ = 0;
  std::shared_ptr<LiveModel> liveModel_;
  std::string record_section_id_;
  std::optional<std::string> playing_;
  // The overlays are built at the first playing event only.
  bool overlaysBuilt_ = false;
  int overlayBuilds_ = 0;
  bool closed_ = false;
  plat::Timer freeTimer_;
  plat::Timer stuTimer_;
  bool isGoingPay_ = false;
  bool isSendNoMoneyMsg_ = false;
  bool isShowLiveEnd_ = false;
  bool isShowWillExit_ = false;
  bool isShare_ = false;
  bool isShareLoad_ = false;
  std::shared_ptr<BQLiveShareView> liveShareView_;
  std::shared_ptr<LiveCommonChatView> commonChatView_;
  std::vector<std::pair<int64_t, std::string>> roomMessages_;
  std::vector<std::string> ownLines_;
  // Chat room, members and praise.
  std::shared_ptr<LiveSuperStudentListView> superList_;
  std::shared_ptr<LiveSuperStudentListViewDelegate> superListDelegate_;
  std::shared_ptr<WBViewController> wbVc_;
  int64_t currentGroupMemberNum_ = 0;
  plat::Timer praiseTimer_;
  int64_t pariseNum_ = 0;
  int64_t clickNum_ = 0;
  bool isClearScreem_ = false;
};
