/*
 * Runs the teacher's live room from set-up to the end page. The main chain is asynchronous:
 * startContext() leads to reCreateRoom(), which fetches a room number, then createRoom(),
 * OnEnterRoomComplete() and opencamer(), which starts preview, microphone, push and recording.
 * Going to the background or a phone call suspends the room through hangLive(); activeLive()
 * resumes it or, after too long, leaves and rebuilds it along the same chain. Leaving passes
 * through exitVideoRoom() and OnExitRoomComplete() to showLiveEndView(). The flags isEnterExit_,
 * isReCreateing_, isBlackToFrundCreateVideoRoom_ and isShowLiveEnd_ tell these late callbacks
 * which path they belong to.
 */
#include "app/live/MutilLiveViewController.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseExtModel.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveRoomClose.h"
#include "app/live/LiveTipsView.h"
#include "app/live/LiveViewBox.h"
#include "app/viewcontroller/live/AVpair/AVGLImage.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "app/whiteboard/GlobalVars.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXAudioCtrl.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "platform/AudioSession.h"
#include "platform/CameraAccess.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace mutillive {

constexpr const char* kClassName = "MutilLiveViewController";
constexpr const char* kTable = "demvo";
constexpr const char* kCloseKey = "tesk_close";
constexpr const char* kNetworkErrorKey = "tesk_network_error";
constexpr const char* kConfirmCloseKey = "tesk_confirm_close_live";
constexpr const char* kExitKey = "tesk_exit";
constexpr const char* kCancelKey = "tesk_cancle";
constexpr const char* kCallStatus = "SYSTEM_CALL_STATUS";
constexpr const char* kCallDisconnected = "CTCallStateDisconnected";
constexpr const char* kNetworkChange = "NETWORK_CHANGE";
constexpr const char* kBackground = "blackboard.jpg";
// Key of the teacher's own picture in the preview: startPreview() stores the render view under it
// and OnLocalVideoPreview() looks it up again.
constexpr const char* kMaster = "master";
constexpr int kAlertType = 2;
// The audio session's option that lets Bluetooth input in.
constexpr unsigned kAllowBluetooth = 4;
// Room messages the room sends at its moments.
constexpr int kMsgEnd = 9;
// Sent when the room is suspended; kMsgResume is its counterpart on the return to the foreground.
constexpr int kMsgPause = 11;
constexpr int kMsgResume = 16;
constexpr double kPreviewInsetBottom = 60;
constexpr double kPreviewInsetRight = 20;

std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }

// Whole seconds, rounded down: 1000.9 gives 1000. Times compared with enterBackgroupTime_ have to
// come from here, since that field is in seconds while pauseBeginTime_ is in milliseconds.
int64_t nowSeconds() { return static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds())); }

// Looked up afresh at each use and null without a context: a rebuild destroys the shared context
// and makes a new one, so a stored control would belong to the old one.
std::shared_ptr<HVXVideoCtrl> videoCtrl() {
  auto context = QUtil::sharedContext();
  return context ? context->videoCtrl() : nullptr;
}

std::shared_ptr<HVXAudioCtrl> audioCtrl() {
  auto context = QUtil::sharedContext();
  return context ? context->audioCtrl() : nullptr;
}

}  // namespace mutillive

// The room has to be owned by a shared_ptr from the start, because self() relies on
// shared_from_this().
std::shared_ptr<MutilLiveViewController> MutilLiveViewController::initWithRoomID(int64_t roomId,
                                                                                 std::shared_ptr<LiveModel> liveinfo) {
  auto room = std::make_shared<MutilLiveViewController>();
  room->roomID_ = roomId;
  room->liveinfo_ = std::move(liveinfo);
  return room;
}

MutilLiveViewController::~MutilLiveViewController() {
  plat::ConsoleLog::log("  dealloc ..... MutilLiveController.....");
  NotificationUtil::removeObserver(this);
}

// Not usable in the constructor or destructor, where no shared_ptr owns the object.
std::shared_ptr<MutilLiveViewController> MutilLiveViewController::self() {
  return std::static_pointer_cast<MutilLiveViewController>(shared_from_this());
}

void MutilLiveViewController::report(const std::string& what) {
  BugMgr::sharedInstance().bugInfo(what, mutillive::kClassName);
}

void MutilLiveViewController::appendPauseRecord(int64_t pauseMs) {
  // The payload is the pause length as eight raw bytes in the machine's own byte order; a reader
  // of the record has to take it the same way.
  LiveRecorder::sharedInstance().append(kLiveRecordPause, 0, reinterpret_cast<const uint8_t*>(&pauseMs),
                                        sizeof(pauseMs));
}

// ---- Start-up ----

void MutilLiveViewController::viewDidLoad() {
  namespace ui = plat::ui;
  namespace ml = mutillive;
  BaseViewController::viewDidLoad();
  cameraActionQueue_.clear();
  currentCameraPos_ = 0;
  DeviceMgr::sharedInstance().setIsBusy(true);
  DeviceMgr::sharedInstance().setIsLiveing(true);
  // True when the course was already live as the teacher came in; activeLive() sets it as well
  // when it rebuilds the room.
  isReCreateRoom_ = liveinfo_ && liveinfo_->live_status == kLiveStatusLive;
  viewBoxHidden_ = false;

  // The screen owns the objects that store these callbacks, so they hold it weakly and do nothing
  // once it is gone.
  std::weak_ptr<MutilLiveViewController> weak = self();
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithTitle(
      ml::text(ml::kCloseKey), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto room = weak.lock()) room->close();
      }));
  // The board picture fills the screen behind the broadcast.
  view()->setBackgroundColor(ui::Color::blackColor());
  if (auto board = ui::Image::imageNamed(ml::kBackground)) {
    backdrop_ = std::make_shared<ui::ImageView>(view()->bounds());
    backdrop_->setImage(board);
    view()->addSubview(backdrop_);
  }
  viewBox_ = std::make_shared<LiveViewBox>(ui::Screen::mainScreen().bounds());
  view()->addSubview(viewBox_);

  auto& session = plat::AudioSession::sharedInstance();
  // Category and mode are set before the session is activated, so that it starts with them.
  session.setCategory(plat::kAudioSessionCategoryRecord, ml::kAllowBluetooth);
  session.setMode(plat::kAudioSessionModeDefault);
  session.setActive(true);

  // Registers under `this`, which is what the destructor removes; the weak lock covers a
  // notification that arrives while the room is going away.
  auto on = [this, weak](const char* name, std::function<void(MutilLiveViewController&, const plat::Notification&)> f) {
    NotificationUtil::registerNotification(
        this, [weak, f](const plat::Notification& n) { if (auto room = weak.lock()) f(*room, n); }, name);
  };
  on(ui::kApplicationDidBecomeActiveNotification,
     [](MutilLiveViewController& r, const plat::Notification&) { r.becomeActive(); });
  // On a return from the background the system sends this one before the did-become-active
  // notification; becomeActive() depends on that order through backFromBackground_.
  on(ui::kApplicationWillEnterForegroundNotification,
     [](MutilLiveViewController& r, const plat::Notification&) { r.WillEnterForeground(); });
  on(ui::kApplicationDidEnterBackgroundNotification,
     [](MutilLiveViewController& r, const plat::Notification&) { r.didEnterBackground(); });
  on(ml::kCallStatus, [](MutilLiveViewController& r, const plat::Notification& n) { r.handlerCallStatus(n); });
  on(ml::kNetworkChange, [](MutilLiveViewController& r, const plat::Notification&) { r.handlerNetChange(); });

  // Only starts the context: the set-up below runs on without waiting for a room, so it must not
  // assume that there is one.
  startContext();
  initLiveAnchor();
  checkChatRoom();
  initLiveWbMenu();
  initLiveMenu();
  initTopRightButtons();
  initCameraTask();

  ui::Application::sharedApplication().setIdleTimerDisabled(true);
  // Added after the backdrop and the view box, so it lies above them.
  operatorView_ = std::make_shared<OperatorView>(ui::Screen::mainScreen().bounds());
  view()->addSubview(operatorView_);
  beautyOpen_ = false;

  // The recorder has to exist before pauses and the end mark are appended to it;
  // clearBeforeExitRoom() closes it.
  LiveRecorder::sharedInstance().create(std::nullopt);
  reportRecordEvnet();
  initLookNumberAndSuperList();
}

void MutilLiveViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Repeated on each appearance because viewWillDisappear() lets the screen sleep again.
  plat::ui::Application::sharedApplication().setIdleTimerDisabled(true);
}

void MutilLiveViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The pushing screen shows its own bar again after the push: the room's
  // top buttons lie where that bar would be.
  if (plat::ui::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void MutilLiveViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  plat::ui::Application::sharedApplication().setIdleTimerDisabled(false);
  // The room hid the status bar: whatever screen comes next has it back.
  giveStatusBarBack();
}

// ---- AV context and room ----

void MutilLiveViewController::startContext() {
  std::weak_ptr<MutilLiveViewController> weak = self();
  // Runs at load and again from OnExitRoomComplete() during a rebuild; success goes on to
  // reCreateRoom() both times.
  QUtil::startContextwithcomplete(
      [weak] {
        if (auto room = weak.lock()) room->reCreateRoom();
      },
      [weak](const std::string& error) {
        if (auto room = weak.lock()) room->report(plat::text::format("启动context失败:  err : %s", error.c_str()));
      });
}

void MutilLiveViewController::reCreateRoom() {
  // startPreview() returns early while a preview exists, so the old one has to go before the new
  // room can get its own.
  if (previewView_) previewView_->removeFromSuperview();
  previewView_.reset();
  isStartPush = false;
  isStartReco = false;
  // A strong reference on purpose or not, it keeps the screen alive until the server has answered.
  auto me = self();
  LiveMgr::sharedInstance().courseGetRoomIdSucc([me](const Json::Value& envelope) {
    // A missing code counts as a failure, like any code other than 0: no room is created.
    const Json::Value* code = plat::json::find(envelope, "code");
    if (!code || plat::json::intValue(*code) != 0) return;
    // A number that comes after the teacher left opens no room.
    if (me->isEnterExit_ || me->isShowLiveEnd_) return;
    const Json::Value* content = plat::json::find(envelope, "content");
    // Read through its text form into the 64-bit field; an answer without content gives room
    // number 0.
    me->roomID_ = content ? plat::text::integerValue(plat::json::textForm(*content)) : 0;
    me->createRoom();
  });
}

void MutilLiveViewController::createRoom() {
  auto context = QUtil::sharedContext();
  if (!context) return;
  auto param = std::make_shared<HVXMultiParam>();
  // The parameter takes 32 bits, so a room number has to be below 4294967296 to arrive unchanged.
  param->roomID = static_cast<uint32_t>(roomID_);
  param->audioCategory = 0;
  param->controlRole = NetMgr::sharedInstance().getLiveRoleName();
  // Every bit set: no permission is held back from the teacher.
  param->authBitMap = ~0ull;
  auto me = self();
  // Shares ownership with `me` but points at the HVXRoomDelegate part of this object, which a
  // plain reinterpretation of the pointer would miss under multiple inheritance.
  const int code = context->enterRoom(param, std::shared_ptr<HVXRoomDelegate>(me, static_cast<HVXRoomDelegate*>(this)));
  // This code only tells whether the attempt began; the outcome of entering arrives in
  // OnEnterRoomComplete().
  if (code >= 1) {
    showLiveEndView();
    report(plat::text::format("创建房间操作失败: code %ld ", static_cast<long>(code)));
  }
}

void MutilLiveViewController::OnEnterRoomComplete(int result) {
  if (result != 0) {
    report(plat::text::format("加入房间失败OnEnterRoomComplete error: code %ld ", static_cast<long>(result)));
    showLiveEndView();
    return;
  }
  opencamer();
  // From here on a later long absence may start another rebuild; activeLive() refuses one while
  // this flag is set.
  isReCreateing_ = false;
}

// ---- Camera and microphone ----

void MutilLiveViewController::opencamer() {
  const auto status = plat::CameraAccess::shared().authorizationStatus();
  // Only an explicit refusal stops here; a permission not yet decided goes on to enableCamera().
  if (status == plat::CameraAuthorization::Restricted || status == plat::CameraAuthorization::Denied) return;
  auto video = mutillive::videoCtrl();
  if (!video) return;
  std::weak_ptr<MutilLiveViewController> weak = self();
  // Nothing starts until the camera reports success. The preview opens at once, and the three
  // delays below all count from this same moment, not from one another. Each delayed step locks
  // the room again, as it may have closed meanwhile.
  const int code = video->enableCamera(0, true, [weak](int result) {
    auto room = weak.lock();
    if (!room || result != 0) return;
    plat::ConsoleLog::log("open ok");
    room->startPreview();
    TimeUtil::delayCall(static_cast<float>(kMicDelaySeconds), [weak] {
      if (auto r = weak.lock()) r->openMic();
    });
    TimeUtil::delayCall(static_cast<float>(kPushDelaySeconds), [weak] {
      if (auto r = weak.lock()) r->push(kPushEncodeType);
    });
    TimeUtil::delayCall(static_cast<float>(kRecordDelaySeconds), [weak] {
      if (auto r = weak.lock()) r->recVideo();
    });
  });
  // Covers a request that was turned down at once; a failure reported later to the callback above
  // starts nothing.
  if (code != 0) {
    report(plat::text::format("启动摄像头失败 Failed: err=[%ld %s]", static_cast<long>(code),
                              LoginMgr::sharedInstance().getLoginUserInfo().login_uid.c_str()));
  }
}

void MutilLiveViewController::openMic() {
  if (auto audio = mutillive::audioCtrl()) {
    audio->enableMic(true);
    audio->enableSpeaker(true);
  }
}

void MutilLiveViewController::initCameraTask() {
  // Keeps a second call from replacing the running pump timer.
  if (cameraTaskStarted_) return;
  cameraTaskStarted_ = true;
  std::weak_ptr<MutilLiveViewController> weak = self();
  cameraActionTimer_ = plat::Timer(plat::seconds(kCameraPumpSeconds), true, [weak] {
    if (auto room = weak.lock()) room->pumpCamera();
  });
}

void MutilLiveViewController::pumpCamera() {
  // One camera action at a time: with two entries queued, the first tick starts one and later
  // ticks leave the other waiting until `done` clears cameraWorking_.
  if (cameraActionQueue_.empty() || cameraWorking_) return;
  const std::string first = cameraActionQueue_.front();
  cameraActionQueue_.pop_front();
  // Entries are numbers as text: "1" switches the camera on, "0" would switch it off.
  cameraAction(plat::text::intValue(first) > 0);
}

// Queued instead of run directly, because the switch-off from hangLive() may still be under way
// when the app returns.
void MutilLiveViewController::openVideoCtrlCamera() { cameraActionQueue_.push_back("1"); }

void MutilLiveViewController::cameraAction(bool on) {
  auto video = mutillive::videoCtrl();
  // Returns before the flag is set; otherwise no callback would ever clear it and the pump would
  // stand still.
  if (!video) return;
  cameraWorking_ = true;
  std::weak_ptr<MutilLiveViewController> weak = self();
  // The result is ignored, so a failed action frees the pump just as a successful one does.
  auto done = [weak](int) {
    if (auto room = weak.lock()) room->cameraWorking_ = false;
  };
  if (on) {
    video->enableCamera(currentCameraPos_, true, done);
  } else {
    video->enableCamera(0, false, done);
  }
}

// ---- Preview ----

void MutilLiveViewController::startPreview() {
  namespace ui = plat::ui;
  // Both opencamer() and activeLive() come here, and on a quick return the preview may already be
  // there.
  if (previewView_) return;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  previewView_ = std::make_shared<BQLiveAVGView>(screen);
  auto me = self();
  previewView_->setLiveAvgViewDelegate(std::shared_ptr<BQLiveAVGViewDelegate>(me, static_cast<BQLiveAVGViewDelegate*>(this)));
  // Touches go through the picture to the views beneath it.
  previewView_->setUserInteractionEnabled(false);
  previewView_->setIsLockBound(true);
  previewView_->setInsets(ui::EdgeInsets{0, 0, mutillive::kPreviewInsetBottom, mutillive::kPreviewInsetRight});
  previewView_->initOpenGL();
  auto master = AVGLRenderView::initWithFrame(screen);
  master->setHasBlackEdge(false);
  master->setNickNameHidden(true);
  master->setBoundsWithWidth(0);
  master->setDisplayBlock(false);
  master->setCuttingEnable(true);
  previewView_->addSubview(master, mutillive::kMaster);
  view()->addSubview(previewView_);
  const auto ext = liveinfo_ ? CourseExtModel::fromJsonText(liveinfo_->course_ext) : std::nullopt;
  // Only a readable course_ext with wb_status 1 takes the whiteboard path; no course, unreadable
  // text or another status puts the picture at the back.
  if (ext && ext->wb_status == 1) {
    std::weak_ptr<MutilLiveViewController> weak = me;
    TimeUtil::delayCall(static_cast<float>(kSketchpadDelaySeconds), [weak] {
      if (auto room = weak.lock()) room->showSketchpad();
    });
  } else {
    // Preview to the back, then the board behind it: the final order from the bottom is board,
    // picture, controls.
    view()->sendSubviewToBack(previewView_.get());
    // The board stays behind everything, as a background does.
    if (backdrop_) view()->sendSubviewToBack(backdrop_.get());
  }
  if (auto video = mutillive::videoCtrl()) {
    video->setLocalVideoDelegate(std::shared_ptr<HVXLocalVideoDelegate>(me, static_cast<HVXLocalVideoDelegate*>(this)));
  }
  previewView_->startDisplay();
  previewView_->setHidden(false);
}

void MutilLiveViewController::OnLocalVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) {
  if (!frame) return;
  // Applied on the first frame after each start; hangLive() clears the flag so that a reopened
  // camera gets the setting again.
  if (!beautyOpen_) {
    if (auto video = mutillive::videoCtrl()) video->inputBeautyParam(kBeautyLevel);
    beautyOpen_ = true;
  }
  // The frame does not own its pixels and the drawing runs later: the
  // pixels go along as a copy.
  const size_t size = frame->data ? frame->dataSize : 0;
  // A frame without data gives an empty copy, which the posted step drops.
  auto pixels = std::make_shared<std::vector<uint8_t>>(frame->data, frame->data + size);
  const auto desc = frame->frameDesc;
  std::weak_ptr<MutilLiveViewController> weak = self();
  plat::MainLoop::main().post([weak, pixels, desc] {
    auto room = weak.lock();
    // The preview can be closed between the posting and this step, so it is checked again here.
    if (!room || !room->previewView_ || pixels->empty()) return;
    AVGLImage image;
    image.angle = 270;
    // Borrowed from `pixels`, which the posted step holds until it returns.
    image.data = pixels->data();
    image.width = desc.width;
    image.height = desc.height;
    image.isFullScreenShow = true;
    image.viewStatus = kAVGLViewStatusYUV;
    image.dataFormat = 0;
    if (auto master = room->previewView_->getSubviewForKey(mutillive::kMaster)) master->setImage(image);
  });
}

void MutilLiveViewController::closePreview() {
  if (!previewView_) return;
  // The frame source is cut off first, so that no new frames are asked for while the drawing side
  // is taken down.
  if (auto video = mutillive::videoCtrl()) video->setLocalVideoDelegate(nullptr);
  previewView_->destroyOpenGL();
  previewView_->stopDisplay();
  previewView_->removeFromSuperview();
  previewView_.reset();
}

// ---- Pause and resume ----

void MutilLiveViewController::didEnterBackground() {
  isEnterBackgroundEver_ = true;
  // Noted before hangLive(), so the time needed to suspend the room counts as absence.
  enterBackgroupTime_ = mutillive::nowSeconds();
  hangLive();
  // Whole seconds turned into milliseconds: leaving at 1000.7 s is kept as 1000000, so a measured
  // pause can be up to a second longer than the real one.
  pauseBeginTime_ = enterBackgroupTime_ * 1000;
  sendRoomMessage(mutillive::kMsgPause);
}

// Shared by the background and phone-call paths. It releases camera, preview and sound but stays
// in the AV room, so that a short absence can be resumed without entering again.
void MutilLiveViewController::hangLive() {
  sendRoomMessage(mutillive::kMsgPause);
  cameraAction(false);
  closePreview();
  auto audio = mutillive::audioCtrl();
  if (audio) audio->unregisterAudioDataCallbackAll();
  // The timers are not invalidated here; the flag marks them as held until activeLive() clears it.
  timersHeld_ = true;
  beautyOpen_ = false;
  if (audio) {
    audio->enableMic(false);
    audio->enableSpeaker(false);
  }
}

void MutilLiveViewController::WillEnterForeground() {
  sendRoomMessage(mutillive::kMsgResume);
  // Both sides are in milliseconds: a start of 1000000 and a return at 1007500 give a pause of
  // 7500.
  const int64_t pause = plat::Clock::current().unixMillis() - pauseBeginTime_;
  if (callStatus_) {
    callStatus_.reset();
    // With the start at 0 the absence computed in activeLive() is the whole time since 1970, far
    // over the limit, so a return after a call takes the rebuild path.
    enterBackgroupTime_ = 0;
  }
  // Set here for the activation that follows, which uses it up.
  backFromBackground_ = true;
  activeLive();
  appendPauseRecord(pause);
}

void MutilLiveViewController::becomeActive() {
  // Other audio is not tracked by the session here: the room's own session
  // is made active again.
  plat::AudioSession::sharedInstance().setActive(true);
  // Resumes after a call that left the app in the foreground, where WillEnterForeground() does not
  // run; this holds as long as the app has not been in the background during this room.
  if (callStatus_ && !isEnterBackgroundEver_) {
    callStatus_.reset();
    isEnterBackgroundEver_ = false;
    activeLive();
  }
  // Only a return from the background has a pause that began when it
  // left; an activation without one records nothing.
  if (backFromBackground_) {
    backFromBackground_ = false;
    appendPauseRecord(plat::Clock::current().unixMillis() - pauseBeginTime_);
  }
}

void MutilLiveViewController::activeLive() {
  // The absence in whole seconds decides: gone at 1000 and back at 1005 is 5. Below the limit the
  // same room goes on; at or above it the room is left and built anew.
  if (mutillive::nowSeconds() - enterBackgroupTime_ < kResumeLimitSeconds) {
    openVideoCtrlCamera();
    startPreview();
    std::weak_ptr<MutilLiveViewController> weak = self();
    TimeUtil::delayCall(static_cast<float>(kMicDelaySeconds), [weak] {
      if (auto room = weak.lock()) room->openMic();
    });
    sendRestartIMMessage();
  } else {
    // A second activation must not leave the room again while the first rebuild is running.
    if (isReCreateing_) return;
    isReCreateing_ = true;
    // Tells OnExitRoomComplete() to start a fresh context instead of showing the end page.
    isBlackToFrundCreateVideoRoom_ = true;
    isReCreateRoom_ = true;
    stopPushStreamer();
    endRec();
    exitVideoRoom();
    std::weak_ptr<MutilLiveViewController> weak = self();
    TimeUtil::delayCall(static_cast<float>(kMicDelaySeconds), [weak] {
      if (auto room = weak.lock()) room->openMic();
    });
    report("激活app 时 超过20秒，执行退房间重新创建操作");
  }
  // The held clock and report fire at once and run on.
  timersHeld_ = false;
  // Validity is checked because a timer that was never started has nothing to catch up on.
  if (timerCaleTime_.isValid()) calcTime();
  if (timerCourse_.isValid()) courseReport();
}

void MutilLiveViewController::handlerCallStatus(const plat::Notification& notification) {
  const auto state = notification.object.as<std::string>();
  // A notification without a text still counts as a call: the field then holds an empty string,
  // which differs from having no value.
  callStatus_ = state ? *state : std::string();
  // Each state except the disconnect moves the start of the absence forward, so it is counted from
  // the last such state and not from the hang-up.
  if (*callStatus_ != mutillive::kCallDisconnected) enterBackgroupTime_ = mutillive::nowSeconds();
  hangLive();
}

void MutilLiveViewController::handlerNetChange() {
  // The old tip goes first, so network changes in quick succession never stack tips; only status 0
  // puts up a new one.
  if (tipView_) tipView_->removeFromSuperview();
  tipView_.reset();
  if (NetMgr::sharedInstance().getNetStatus() == 0) {
    tipView_ = LiveTipsView::showWithStr(mutillive::text(mutillive::kNetworkErrorKey), view().get(), kTipSeconds, true);
  }
}

// ---- Exit ----

void MutilLiveViewController::exitClick() {
  namespace ml = mutillive;
  // Repeated taps replace the question instead of piling up alerts.
  if (exitAlert_) exitAlert_->close();
  auto me = self();
  exitAlert_ = BQCustomAlertView::create(
      "", ml::text(ml::kConfirmCloseKey),
      std::shared_ptr<BQCustomAlertViewDelegate>(me, static_cast<BQCustomAlertViewDelegate*>(this)),
      ml::text(ml::kExitKey), ml::text(ml::kCancelKey), ml::kAlertType);
  exitAlert_->setTag(kMutilLiveAlertExit);
  exitAlert_->show();
}

void MutilLiveViewController::clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) {
  // The tag set in exitClick() ties the answer to the exit question.
  if (alert.tag() != kMutilLiveAlertExit) return;
  exitAlert_.reset();
  if (buttonIndex != kCustomAlertDoneIndex) return;
  exitEnter();
  report("用户点击了退出房间操作");
}

void MutilLiveViewController::closeVc() {
  // Has to be set before exitEnter(), because a failing exit calls showLiveEndView() straight
  // away, and that reads the flag.
  unShowLiveEnd_ = true;
  exitEnter();
}

void MutilLiveViewController::exitEnter() {
  // Set first: it stops a late room number from opening a room and keeps OnExitRoomComplete() from
  // cleaning up a second time.
  isEnterExit_ = true;
  clearBeforeExitRoom();
  exitVideoRoom();
}

void MutilLiveViewController::clearBeforeExitRoom() {
  // The end mark has to be written before the recorder is closed on the next line.
  LiveRecorder::sharedInstance().append(kLiveRecordEnd, 0, nullptr, 0);
  LiveRecorder::sharedInstance().close();
  stopPushStreamer();
  endRec();
  GlobalVars::shareInstance().reNilWriteBoard();
  closePreview();
}

void MutilLiveViewController::exitVideoRoom() {
  if (auto audio = mutillive::audioCtrl()) audio->unregisterAudioDataCallbackAll();
  auto context = QUtil::sharedContext();
  // Without a context, or when the exit is refused, the code does not wait for
  // OnExitRoomComplete() and ends the live here.
  if (!context || context->exitRoom() != 0) showLiveEndView();
}

void MutilLiveViewController::OnExitRoomComplete(int) {
  // An exit that did not come through exitEnter(), such as a rebuild, has not been cleaned up yet.
  if (!isEnterExit_) clearBeforeExitRoom();
  auto context = QUtil::sharedContext();
  if (!context) {
    showLiveEndView();
    return;
  }
  auto me = self();
  const int code = context->stopContext([me](int result) {
    // The old context is destroyed before startContext() asks for one, so the rebuild begins with
    // a new context.
    QUtil::destroyShardContext();
    if (result == 0 && me->isBlackToFrundCreateVideoRoom_) {
      // Used once, so that the next exit ends the live instead of rebuilding again. If stopping
      // fails, even a rebuild ends on the end page.
      me->isBlackToFrundCreateVideoRoom_ = false;
      me->startContext();
      return;
    }
    me->showLiveEndView();
  });
  if (code != 0) showLiveEndView();
}

void MutilLiveViewController::showLiveEndView() {
  // Several failure paths and the normal exit can all arrive here; the flag lets the end message,
  // the clean-up and the course stop run once.
  if (isShowLiveEnd_) return;
  isShowLiveEnd_ = true;
  if (auto nav = getNavBackgroudView()) nav->setHidden(false);
  sendRoomMessage(mutillive::kMsgEnd);
  reportRecordEvnet();
  clear();
  // After closeVc() the screen closes directly: no end page is made and courseStop is not called
  // from here.
  if (unShowLiveEnd_) {
    close();
    return;
  }
  if (liveinfo_) navigationItem()->setTitle(liveinfo_->nickname);
  auto page = std::make_shared<BQLiveEndViewController>();
  page->setLiveinfo(liveinfo_);
  std::weak_ptr<MutilLiveViewController> weak = self();
  page->setClose([weak] {
    if (auto room = weak.lock()) room->close();
  });
  auto me = self();
  const std::string courseId = liveinfo_ ? liveinfo_->course_id : std::string();
  // The end page follows on either answer; a failure is reported as well. The callbacks hold room
  // and page until the answer comes.
  LiveMgr::sharedInstance().courseStop(
      courseId, [me, page](const Json::Value&) { me->pushViewController(page, false); },
      [me, page](const std::string& error) {
        me->pushViewController(page, false);
        me->report(plat::text::format("停止课程出错 失败:  err : %s", error.c_str()));
      });
}

void MutilLiveViewController::clear() {
  timerCourse_.invalidate();
  timerCaleTime_.invalidate();
  timerRePush_.invalidate();
  praiseTimer_.invalidate();
  // The pump stops along with its queue, so no waiting camera action runs after the end.
  cameraActionTimer_.invalidate();
  cameraActionQueue_.clear();
  GlobalVars::shareInstance().clearAll();
}

void MutilLiveViewController::close() {
  // Takes back the two marks set in viewDidLoad().
  DeviceMgr::sharedInstance().setIsBusy(false);
  DeviceMgr::sharedInstance().setIsLiveing(false);
  if (operatorView_) operatorView_->removeFromSuperview();
  operatorView_.reset();
  GlobalVars::shareInstance().setWhiteBoardView(nullptr);
  previewView_.reset();
  // Comes last, after the room has let go of its own views and the shared whiteboard reference.
  closeLiveRoomScreen(*this);
}
