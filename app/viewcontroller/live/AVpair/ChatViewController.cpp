/*
 * Runs a one-to-one lesson screen from entering the AV room to the result shown afterwards.
 * loadview resets the state flags and IntoRoom starts the call; two restartable timers then watch
 * the partner's sound and picture. Hang-up, a phone call and a run-out countdown end the lesson
 * through dofinshavpair, which reports to the server, while a "205" notice brings the result
 * itself. Both routes meet in gofinshView and closeallswitch, and exit stops the AV context before
 * handOver shows the result. finsh marks an end under way, aleadfinsh a teardown begun, and
 * exitroom a room that needs no further leaving.
 */
#include "app/viewcontroller/live/AVpair/ChatViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/IMMgr.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/shareView.h"
#include "app/live/LiveTipsView.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/viewcontroller/live/AVpair/AVFrameDispatcher.h"
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "app/viewcontroller/live/AVpair/AVPairfinshViewController.h"
#include "app/viewcontroller/live/AVpair/AVpairtheme.h"
#include "app/viewcontroller/live/AVpair/LessonNotices.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "app/viewcontroller/live/AVpair/TimerView.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "app/viewcontroller/live/AVpair/teacherAvfinsh.h"
#include "app/viewcontroller/live/AVpair/translationListView.h"
#include "app/whiteboard/GlobalVars.h"
#include "app/whiteboard/WBViewController.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXAudioCtrl.h"
#include "platform/AudioSession.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace chatviewcontroller {
namespace ui = plat::ui;
constexpr const char* kLessonTable = "demvo";
constexpr int kAlertFailType = 2;
constexpr double kBackCameraDelay = 0.5;
constexpr double kWhiteboardShowDelay = 0.2;
constexpr double kAnimationSeconds = 0.5;
constexpr double kToolbarLift = 90;
constexpr int kShareTag = 0;
// The chat's lesson texts.
constexpr const char* kLearnTimeTable = "Pexley";
}  // namespace chatviewcontroller

ChatViewController::ChatViewController() = default;

ChatViewController::~ChatViewController() { NotificationUtil::removeObserver(this); }

// Needs the screen to be owned by a shared_ptr already, so it cannot be used in the constructor or
// destructor. Timers, delayed calls and callbacks lock the result first and skip the screen's work
// once it is gone.
std::weak_ptr<ChatViewController> ChatViewController::weakRoom() {
  return std::static_pointer_cast<ChatViewController>(shared_from_this());
}

void ChatViewController::viewDidLoad() {
  avPairUIViewController::viewDidLoad();
  lisen();
}

void ChatViewController::observe(const std::string& name, void (ChatViewController::*handler)()) {
  auto weak = weakRoom();
  NotificationUtil::registerNotification(
      this,
      [weak, handler](const plat::Notification&) {
        if (auto self = weak.lock()) ((*self).*handler)();
      },
      name);
}

void ChatViewController::lisen() {
  // A second registration would run the handlers twice per notification; remonotification clears
  // the flag so that listening can start again.
  if (listening_) return;
  listening_ = true;
  auto weak = weakRoom();
  observe(plat::ui::kApplicationDidBecomeActiveNotification, &ChatViewController::becomeActive);
  observe(plat::ui::kApplicationWillEnterForegroundNotification, &ChatViewController::WillEnterForeground);
  observe(plat::ui::kApplicationDidEnterBackgroundNotification, &ChatViewController::didEnterBackground);
  hangupToken_ = NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto self = weak.lock()) self->finshAVPair();
      },
      kNotificationDoHangUp);
  observe(kNotificationDoVideo, &ChatViewController::dovideo);
  observe(kNotificationDoBrush, &ChatViewController::dobrush);
  observe(kNotificationWbBegin, &ChatViewController::wbbeagn);
  observe(kNotificationShareTc, &ChatViewController::share);
  observe(kNotificationShowToolbar, &ChatViewController::showtoolbar);
  observe(kNotificationCloseToolbar, &ChatViewController::closetoolbar);
  observe(kNotificationSystemCallStatus, &ChatViewController::systemCallStatus);
  // Registered directly, since this handler takes the notification itself and observe passes none
  // on.
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto self = weak.lock()) self->keyboardWasChange(n);
      },
      plat::ui::kKeyboardWillChangeFrameNotification);
}

void ChatViewController::remonotification() {
  NotificationUtil::removeObserver(this);
  listening_ = false;
}

// ---- Room entry ----

void ChatViewController::loadview() {
  avPairUIViewController::loadview();
  plat::ui::Application::sharedApplication().setIdleTimerDisabled(true);
  exitroom = false;
  cameraCanMove = false;
  beinvplant = false;
  ispant = false;
  finsh = false;
  aleadfinsh = false;
  toolbaron = false;
  cdtimer = kEntryCountdown;
  // IntoRoom reads this, so it must be set first; a screen opened while the app is in the
  // background enters as "leave".
  selfstatus = DeviceMgr::sharedInstance().isAppOnForeground() ? "online" : "leave";
  IntoRoom();
}

void ChatViewController::IntoRoom() {
  // Play-and-record lets microphone and playback run together; the speaker option sends sound to
  // the loudspeaker instead of the earpiece.
  plat::AudioSession::sharedInstance().setCategory(plat::kAudioSessionCategoryPlayAndRecord,
                                                   plat::kAudioSessionOptionDefaultToSpeaker);
  auto weak = weakRoom();
  if (frontcammer) {
    TimeUtil::delayCall(chatviewcontroller::kBackCameraDelay, [weak] {
      if (auto self = weak.lock()) self->openbehindcam();
    });
  }
  hostDiscoonect();
  initclosebtn();
  initItemUI();
  sendSignal(kAvpairSignalContextStart);
  // In the background the start signal is followed by a leave signal, and the picture is stopped
  // instead of started.
  if (selfstatus == "leave") {
    if (_imageView) _imageView->stopDisplay();
    sendSignal(kAvpairSignalLeave);
    stopvideo();
  } else {
    startavpair();
  }
}

void ChatViewController::openbehindcam() {
  auto context = QUtil::sharedContext();
  auto video = context ? context->videoCtrl() : nullptr;
  if (!video) return;
  auto weak = weakRoom();
  // The callback may come after the screen has closed or its image view was dropped, so both are
  // tested again here. The result code is not looked at.
  video->switchCamera(1, [weak](int) {
    auto self = weak.lock();
    if (!self) return;
    if (self->btnchance) self->btnchance->setSelected(true);
    if (!self->ispant && self->_imageView) self->_imageView->blockImageForKey("null");
  });
}

void ChatViewController::contextstartcomplete() {
  avPairUIViewController::contextstartcomplete();
  // IntoRoom can therefore run more than once for a screen; hostDiscoonect replaces its timer, so
  // no second silence watch builds up.
  if (inroom) IntoRoom();
}

void ChatViewController::contextstartfail() {
  avPairUIViewController::contextstartfail();
  initclosebtn();
}

// ---- Presence ----

void ChatViewController::qaAudioframeAction() {
  if (tipview) {
    tipview->removeFromSuperview();
    tipview.reset();
  }
  // Setting "online" also stops a running countdown, since leave checks it on its next tick,
  // unless the count has already reached 0.
  otherstatus = "online";
  hostDiscoonect();
}

// Restarts a one-shot timer, so leaveandcd runs only when no further call arrives within
// kPartnerSilenceSeconds.
void ChatViewController::hostDiscoonect() {
  hostDiscoonectTimer.invalidate();
  auto weak = weakRoom();
  hostDiscoonectTimer = plat::Timer(plat::seconds(kPartnerSilenceSeconds), false, [weak] {
    if (auto self = weak.lock()) self->leaveandcd();
  });
}

void ChatViewController::leaveandcd() {
  if (othersizeopencammer && _imageView) _imageView->setHidden(false);
  if (selfstatus != "leave" && contextstart) {
    if (tipview) tipview->removeFromSuperview();
    tipview = LiveTipsView::showWithStr(LangUtil::langForKey("leave", chatviewcontroller::kLessonTable), view().get(),
                                        kAwayTipSeconds, true);
    if (tipview) tipview->resetUI();
  }
  cdtimer = kAwayCountdown;
  // Must precede leave(), which returns at once while the partner counts as "online".
  otherstatus = "leave";
  leave();
}

// Ticks once a second by rescheduling itself. From a count of 3 it leaves 2, 1 and 0 on the calls
// at 0, 1 and 2 seconds, and the call at 3 seconds starts the end.
void ChatViewController::leave() {
  auto weak = weakRoom();
  if (cdtimer <= 0) {
    // Once the count reached 0 the end goes on whatever comes after.
    if (!finsh) {
      // With befinsh set, the delayed finshAVPair ends the lesson without asking.
      befinsh = true;
      TimeUtil::delayCall(kForcedEndDelay, [weak] {
        if (auto self = weak.lock()) self->finshAVPair();
      });
    }
    return;
  }
  if (otherstatus == "online" || finsh) return;
  --cdtimer;
  TimeUtil::delayCall(1, [weak] {
    if (auto self = weak.lock()) self->leave();
  });
}

// Works like hostDiscoonect, but for the picture: each call puts the deadline off, and content
// runs after kPictureWatchSeconds without one.
void ChatViewController::hvxframeAction() {
  lookotherTimer.invalidate();
  auto weak = weakRoom();
  lookotherTimer = plat::Timer(plat::seconds(kPictureWatchSeconds), false, [weak] {
    if (auto self = weak.lock()) self->content();
  });
}

void ChatViewController::content() {
  // A missing picture is worth a restart only when all four hold; with either side away or the
  // partner's camera off, no picture is expected.
  if (othersizeopencammer && selfstatus == "online" && otherstatus == "online" && othersisecontextstart) {
    startavpair();
  }
}

// ---- Application state ----

void ChatViewController::didEnterBackground() {
  selfstatus = "leave";
  if (!inroom) {
    if (_imageView) _imageView->stopDisplay();
    noteDisplay();
    return;
  }
  sendSignal(kAvpairSignalLeave);
  if (_imageView) _imageView->stopDisplay();
  noteDisplay();
  auto context = QUtil::sharedContext();
  // Sound is cut in both directions while the app is in the background; the context or its audio
  // control may be null.
  if (auto audio = context ? context->audioCtrl() : nullptr) {
    audio->enableMic(false);
    audio->enableSpeaker(false);
  }
}

void ChatViewController::WillEnterForeground() {
  if (inroom) {
    selfstatus = "online";
    restarHVXitem();
    return;
  }
  // Drawing resumes only once OpenGL was set up; otherwise the setup itself is tried a second
  // later.
  if (_imageView && openglinitfinsh) {
    _imageView->startDisplay();
    noteDisplay();
  } else {
    auto weak = weakRoom();
    TimeUtil::delayCall(1, [weak] {
      if (auto self = weak.lock()) self->initOpengl();
    });
  }
}

// An interruption such as a phone call can leave the audio session inactive, so it is activated
// again on return.
void ChatViewController::becomeActive() { plat::AudioSession::sharedInstance().setActive(true); }

void ChatViewController::systemCallStatus() { dofinshavpair(); }

// ---- Ending ----

void ChatViewController::hungup() {
  // Clears a forced end, so that a hang-up made here is confirmed first.
  befinsh = false;
  finshAVPair();
}

void ChatViewController::finshAVPair() {
  if (befinsh) {
    dofinshavpair();
    return;
  }
  if (alert) alert->close(false);
  alert = BQCustomAlertView::create("", LangUtil::langForKey("endAVpair", chatviewcontroller::kLessonTable), {},
                                    LangUtil::langForKey("YES", chatviewcontroller::kLessonTable),
                                    LangUtil::langForKey("NO", chatviewcontroller::kLessonTable),
                                    chatviewcontroller::kAlertFailType);
  auto weak = weakRoom();
  alert->setBtnClick([weak](int64_t index) {
    // Only index 0 ends the lesson; any other button leaves it running.
    if (index != 0) return;
    if (auto self = weak.lock()) self->dofinshavpair();
  });
  alert->show();
}

void ChatViewController::dofinshavpair() {
  // Lets a single stop request through: the countdown, a hang-up and a phone call can all arrive
  // while the first is pending. finsh also halts the ticking in leave.
  if (finsh) return;
  finsh = true;
  plat::NotificationCenter::defaultCenter().removeObserver(this, kNotificationDoHangUp);
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["record_id"] = strroomcode;
  params["login_uid"] = login.login_uid;
  params["login_token"] = login.login_token;
  ++stopRequests;
  auto weak = weakRoom();
  UserMgr::sharedInstance().queryApiName(
      kStopApi, &params, 0, 0, false,
      [weak](const Json::Value& answer) {
        auto self = weak.lock();
        if (!self) return;
        // An unreadable answer keeps the values held so far. Closing goes ahead whether the
        // request succeeded or failed, so a server error does not hold the user in the lesson.
        if (const auto result = readStopReply(answer)) {
          self->takeResult(result->duration, result->original_price, result->unpay_price, result->total_price);
        }
        self->gofinshView();
      },
      [weak](const std::string&) {
        if (auto self = weak.lock()) self->gofinshView();
      });
}

void ChatViewController::takeResult(int64_t duration, const std::string& original, const std::string& unpaid,
                                    const std::string& charged) {
  finshtime = duration;
  original_price = original;
  unpay = unpaid;
  total_price = charged;
}

void ChatViewController::recieveMessage(const plat::Notification& notification) {
  avPairUIViewController::recieveMessage(notification);
  if (!inroom) return;
  const auto model = notification.object.as<BQNotifyMsgModel>();
  if (!model) return;
  const std::string tag = model->tag.value_or("");
  if (tag == "TIMEOUT") {
    befinsh = false;
    finshAVPair();
  } else if (tag == "205") {
    const LessonResult result = readEndNotice(model->msg);
    takeResult(result.duration, result.original_price, result.unpay_price, result.total_price);
    befinsh = true;
    // The notice already carries the result, so finsh is set here: a later dofinshavpair returns
    // at once and sends no stop request.
    finsh = true;
    gofinshView();
  }
}

void ChatViewController::gofinshView() {
  // The stop answer and a "205" notice can both arrive; the flag set in closeallswitch lets the
  // first one tear down and the second do nothing.
  if (!aleadfinsh) closeallswitch();
}

void ChatViewController::closeallswitch() {
  aleadfinsh = true;
  if (tipview) {
    tipview->removeFromSuperview();
    tipview.reset();
  }
  if (alert) alert->close(false);
  hostDiscoonectTimer.invalidate();
  lookotherTimer.invalidate();
  if (timer) timer->stop();
  GlobalVars::shareInstance().reNilWriteBoard();
  closePreview();
  // Observers go before the image view does, so a late foreground or keyboard notification does
  // not reach a half-dismantled screen.
  remonotification();
  auto context = QUtil::sharedContext();
  if (auto audio = context ? context->audioCtrl() : nullptr) audio->unregisterAudioDataCallbackAll();
  if (chatview) chatview->removenotific();
  if (_imageView) {
    _imageView->destroyOpenGL();
    _imageView->stopDisplay();
    _imageView->removeFromSuperview();
    _imageView.reset();
    noteDisplay();
  }
  if (_frameDispatcher) _frameDispatcher->setImageView(nullptr);
  // exit sets exitroom beforehand, so a teardown started there neither leaves the room nor
  // dismisses the screen here.
  if (!exitroom) {
    if (contextstart && context) {
      context->exitRoom();
    } else {
      // No AV room to leave: the screen closes with no finish to show.
      auto weak = weakRoom();
      dismissViewControllerAnimated(true, [weak] {
        if (auto self = weak.lock()) self->removeall();
      });
    }
  }
  exitroom = true;
}

void ChatViewController::exit() {
  if (!aleadfinsh) {
    exitroom = true;
    closeallswitch();
  }
  auto context = QUtil::sharedContext();
  if (!context) {
    handOver();
    return;
  }
  auto weak = weakRoom();
  context->stopContext([weak](int code) {
    auto self = weak.lock();
    if (!self) return;
    if (code != 0) {
      // The screen closes all the same; the context stays for the next
      // start to stop again.
      BugMgr::sharedInstance().bugInfo(
          plat::text::format("stopContext failed: code %d, record %s", code, self->strroomcode.c_str()),
          "ChatViewController");
      self->handOver();
      return;
    }
    // handOver runs on either outcome, but the shared context is destroyed only after a successful
    // stop.
    self->handOver();
    QUtil::destroyShardContext();
  });
}

void ChatViewController::handOver() {
  if (!isTeacher) {
    // A lesson length of 0 sends no message. For 25, the text "25" fills the phrase and is also
    // passed as a value of its own.
    if (finshtime != 0) {
      // The teacher's chat shows the lesson's length ("updatedLook" is
      // added by the sender).
      const std::string minutes = std::to_string(finshtime);
      IMMgr::sharedInstance().sendJosnMsg(LangUtil::fill(LangUtil::langForKey("learntime", chatviewcontroller::kLearnTimeTable), {minutes}),
                                          Json::Value(strOtherId), kLearnTimeMsgType, minutes, {}, {});
    }
    auto page = std::make_shared<AVPairfinshViewController>();
    page->setTime(finshtime);
    page->setUnpay(unpay);
    page->setTotal_price(original_price);
    page->setIsteacher(isTeacher);
    page->setStrroomcode(strroomcode);
    page->setOtherusermode(otherusermode);
    page->setTeacher_id(strOtherId);
    page->setPayment(total_price);
    page->setEntryStyle(true);
    if (auto* nav = navigationController()) nav->pushViewController(page, true);
    return;
  }
  // Copied out of the screen because the card is built after removeall, and perhaps after the
  // screen itself is gone.
  auto partner = otherusermode;
  const int64_t minutes = finshtime;
  const std::string before = original_price;
  const std::string unpaid = unpay;
  const std::string charged = total_price;
  auto weak = weakRoom();
  auto show = [partner, minutes, before, unpaid, charged] {
    NotificationUtil::postNotification(kNotificationExitAVPairRoom);
    auto card = std::make_shared<teacherAvfinsh>();
    card->otherusermode = partner;
    card->time = minutes;
    card->payment = before;
    card->unpay = unpaid;
    card->total_price = charged;
    card->show();
  };
  // A screen that was not presented has nothing to dismiss, so clean-up and card follow at once
  // instead of waiting for the completion.
  if (!presentingViewController()) {
    removeall();
    show();
    return;
  }
  dismissViewControllerAnimated(true, [weak, show] {
    if (auto self = weak.lock()) self->removeall();
    show();
  });
}
