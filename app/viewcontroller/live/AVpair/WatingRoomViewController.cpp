/*
 * Carries a one-to-one call from the invitation to the start of the lesson, for the student who
 * calls and the teacher who is called. firstload sets up the screen, then the teacher starts the
 * countdown and AV at once, while the student does so after the server accepts the invitation.
 * Entering the AV room opens the camera and the ring. An agreement leads to startLiving, while a
 * refusal, cancel, time-out or hang-up leads to OutCall, which leaves the room, stops the context
 * and dismisses the screen. The flags inroom and aledyoutroom are shared by these asynchronous
 * paths, so late callbacks can tell that the waiting is over.
 */
#include "app/viewcontroller/live/AVpair/WatingRoomViewController.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/account/LocalMgr.h"
#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/IMMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/HoldAppMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/viewcontroller/live/AVpair/AVFrameDispatcher.h"
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLImage.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "app/viewcontroller/live/AVpair/LessonNotices.h"
#include "app/viewcontroller/live/AVpair/OneToOneMgr.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/interface/source/ZELConversation.h"
#include "imkit/Vossa/source/ZELGroupManager.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "platform/AudioPlayer.h"
#include "platform/AudioSession.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Json.h"
#include "platform/ConsoleLog.h"
#include "platform/SystemSound.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace watingroom {
constexpr const char* kTeacherUid = "teacher_uid";
constexpr const char* kStudentUid = "student_uid";
constexpr const char* kRoomId = "room_id";
constexpr const char* kContent = "content";
constexpr const char* kGidTag = "gid";
constexpr const char* kCheckNetSpeed = "CHECK_NET_SPEED";
constexpr int64_t kToastMs = 3000;
constexpr int kNoCache = 0;
constexpr int kTag = 0;
constexpr double kLessonStartDelay = 1.5;
constexpr double kRingDelay = 3.0;

bool isPad() {
  return plat::ui::Screen::mainScreen().userInterfaceIdiom() == plat::ui::UserInterfaceIdiom::Pad;
}

// The screen that was presented: the navigation controller the waiting
// room stands in (the call start presents it inside one), else the
// waiting room itself. Only the presented screen knows its presenter.
plat::ui::ViewController& presentedScreen(plat::ui::ViewController& room) {
  plat::ui::ViewController* navigation = room.navigationController();
  return navigation ? *navigation : room;
}
}  // namespace watingroom

WatingRoomViewController::WatingRoomViewController() = default;

WatingRoomViewController::~WatingRoomViewController() {
  // The clean-up without the screen (it is going away).
  if (observing_) NotificationUtil::removeObserver(this);
  if (theplayer) theplayer->stop();
}

// Callbacks capture this weak pointer and lock it when they run, so a pending request or timer
// does not keep the screen alive. The object must already be owned by a shared_ptr, because
// shared_from_this depends on it.
std::weak_ptr<WatingRoomViewController> WatingRoomViewController::weakSelf() {
  return std::static_pointer_cast<WatingRoomViewController>(shared_from_this());
}

std::shared_ptr<HVXRoomDelegate> WatingRoomViewController::roomDelegate() {
  auto self = weakSelf().lock();
  // The aliasing constructor shares ownership with the screen while pointing at its delegate base,
  // so whoever holds this pointer keeps the whole screen alive.
  return std::shared_ptr<HVXRoomDelegate>(self, static_cast<HVXRoomDelegate*>(this));
}

std::string WatingRoomViewController::loginUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }

// strOtherId is the other party, so which of the two ids belongs to the student depends on the
// side this device is on.
std::string WatingRoomViewController::studentId() const { return isTeacher ? strOtherId : loginUid(); }

std::string WatingRoomViewController::teacherId() const { return isTeacher ? loginUid() : strOtherId; }

// The type is appended in decimal with no separator: identifier "u7" with type 1 gives "u71".
std::string WatingRoomViewController::renderKey(const std::string& identifier, int type) {
  return identifier + std::to_string(type);
}

int WatingRoomViewController::screenRotation(int deviceOrientation) {
  switch (static_cast<plat::DeviceOrientation>(deviceOrientation)) {
    case plat::DeviceOrientation::portrait:
      return 0;
    case plat::DeviceOrientation::portraitUpsideDown:
      return 2;
    case plat::DeviceOrientation::landscapeLeft:
      return 1;
    case plat::DeviceOrientation::landscapeRight:
      return 3;
    // Orientations outside the four above, such as lying flat, count as portrait.
    default:
      return 0;
  }
}

std::vector<std::string> WatingRoomViewController::starImages(const std::string& evaluateStar) {
  const double s = plat::text::doubleValue(evaluateStar);
  std::vector<std::string> images;
  for (int i = 1; i <= 5; ++i) {
    // A rating of 3.5 gives "evaluate2" for places 1 to 3, "evaluate3" for place 4 because 4.5 >
    // 4, and "evaluate" for place 5 because 4.5 is not above 5.
    images.push_back(s >= i ? "evaluate2" : (s + 1 > i ? "evaluate3" : "evaluate"));
  }
  return images;
}

void WatingRoomViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  smallimagewidth = watingroom::isPad() ? 210.5 : 90.0;
}

// ---- Opening ----

bool WatingRoomViewController::roomCancelled() const {
  // The list is stored per signed-in user, so another account on the same device does not see
  // these cancellations.
  const Json::Value list = plat::UserDefaults::standardUserDefaults().objectForKey(kWaitingListKeyPrefix + loginUid());
  if (!list.isArray() || strroomid.empty()) return false;
  return std::any_of(list.begin(), list.end(),
                     [this](const Json::Value& v) { return plat::json::textForm(v) == strroomid; });
}

void WatingRoomViewController::closeCancelled() {
  // The toast is shown after the dismissal has finished, since the same block serves as its
  // completion.
  auto done = [] {
    DeviceMgr::sharedInstance().setIsBusy(false);
    auto toast = plat::ui::Toast::makeText(LangUtil::langForKey(kCancelledKey, kLessonTextTable));
    toast->setDurationMs(watingroom::kToastMs);
    toast->show();
  };
  // A screen not presented yet (the check runs before presentation) has
  // nothing to take down.
  plat::ui::ViewController& shown = watingroom::presentedScreen(*this);
  if (!shown.presentingViewController()) {
    done();
    return;
  }
  shown.dismissViewControllerAnimated(true, done);
}

void WatingRoomViewController::showToast(const std::string& key, const std::string& table) {
  auto toast = plat::ui::Toast::makeText(LangUtil::langForKey(key, table));
  toast->setDurationMs(watingroom::kToastMs);
  toast->show();
}

void WatingRoomViewController::firstload() {
  DeviceMgr::sharedInstance().setIsBusy(true);
  HoldAppMgr::sharedInstance().stopHoldplayer(true);
  DeviceMgr::sharedInstance().checkCamera();
  DeviceMgr::sharedInstance().checkMic();
  NotificationUtil::postNotification(watingroom::kCheckNetSpeed);
  // A call cancelled before the screen opened ends here, before observers are registered, the
  // countdown begins or AV is started.
  if (roomCancelled()) {
    closeCancelled();
    return;
  }
  // These fields are reset before initui and before the observers and the countdown, which read
  // them.
  timerstop = false;
  othersisecontextstart = true;
  turntimer = 60;
  strgid = "";
  inroom = false;
  aledyoutroom = false;
  initui();
  loaduserdata();
  auto weak = weakSelf();
  observing_ = true;
  // Both handlers are registered with this object as the observer, so the single
  // removeObserver(this) in OutCall, removeall or the destructor covers the two.
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto self = weak.lock()) self->recieveMessage(n);
      },
      kNotificationNotifyMessage, {});
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto self = weak.lock()) self->requtmessage(n);
      },
      kNotificationNewMessage, {});
  // The teacher's side goes straight to the countdown and AV. The student's side has to wait for
  // the invitation's reply, which supplies the room id that AV entry needs.
  if (isTeacher) {
    countdown();
    startAV();
  } else {
    invite();
  }
}

void WatingRoomViewController::invite() {
  using namespace watingroom;
  Json::Value params(Json::objectValue);
  params[kTeacherUid] = strOtherId;
  params[kStudentUid] = loginUid();
  auto weak = weakSelf();
  UserMgr::sharedInstance().queryApiName(
      kInviteApi, &params, kNoCache, kTag, false,
      [weak](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        const LessonInviteReply reply = readInviteReply(envelope);
        if (!reply.accepted) {
          // The screen stays open with the server's message. The flag tells OutCall that no AV was
          // started for this call, so a later hang-up just closes the screen.
          self->teacherisbusy = true;
          if (self->labwating) self->labwating->setText(reply.message);
          return;
        }
        // The id is stored before startAV, because the start's completion reads strroomid to
        // choose the room.
        self->strroomid = reply.roomId;
        const int64_t unpaid = reply.unpaidYuan;
        // With an unpaid amount, neither the countdown nor AV begins; the alert is shown instead.
        if (unpaid <= 0) {
          self->countdown();
          self->startAV();
          return;
        }
        const std::string message = LangUtil::langForKey("unpay", kLessonTextTable) + "\n" +
                                    plat::text::format(LangUtil::langForKey("unpaymoney", kLessonTextTable).c_str(),
                                                       static_cast<long long>(unpaid));
        auto alert = BQCustomAlertView::create("", message, {}, LangUtil::langForKey("pay", kLessonTextTable),
                                               LangUtil::langForKey("out", kLessonTextTable), 2);
        alert->setBtnClick([](int64_t index) {
          // Index 0 goes on to payment; other buttons do nothing here.
          if (index != 0) return;
          plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
          auto root = key ? std::dynamic_pointer_cast<plat::ui::ViewController>(key->rootViewController()) : nullptr;
          if (root) MoneyUtil::goInAppPayWithVc(root);
        });
        alert->show();
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (self && self->labwating) self->labwating->setText(error);
      });
}

// ---- Countdown, time-out and hang-up ----

void WatingRoomViewController::countdown() {
  // One chain at a time: a second one would take two seconds off turntimer for each real second.
  if (countdownRunning_) return;
  countdownRunning_ = true;
  auto weak = weakSelf();
  // One tick of the chain: the time-out at 0, else one second less and,
  // unless stopped, the next tick a second later. The pending call holds
  // the chain; a chain that ends lets go of it.
  auto tick = std::make_shared<std::function<void()>>();
  // The function refers to itself weakly, because a strong capture would make it own itself and
  // never be freed.
  std::weak_ptr<std::function<void()>> weakTick = tick;
  *tick = [weak, weakTick] {
    auto self = weak.lock();
    if (!self) return;
    // Starting from 60, the first tick runs at once and leaves 59, the tick at 59 seconds leaves
    // 0, and the one at 60 seconds gets here and times the call out.
    if (self->turntimer <= 0) {
      self->countdownRunning_ = false;
      self->cutdownAction();
      return;
    }
    --self->turntimer;
    if (self->timerstop) {
      // Clearing the mark lets a later countdown() start a fresh chain.
      self->countdownRunning_ = false;
      return;
    }
    auto next = weakTick.lock();
    if (!next) return;
    TimeUtil::delayCall(1, [next] { (*next)(); });
  };
  (*tick)();
}

void WatingRoomViewController::cutdownAction() {
  using namespace watingroom;
  // Disabled at once so that a second tap cannot send the cancel request twice.
  if (btnhungup) btnhungup->setEnabled(false);
  // Without a room id there is no invitation to name to the server, so the screen leaves directly.
  if (strroomid.empty()) {
    OutCall();
    return;
  }
  Json::Value params(Json::objectValue);
  params[kTeacherUid] = teacherId();
  params[kStudentUid] = studentId();
  params[kRoomId] = strroomid;
  auto weak = weakSelf();
  // Success and failure of the cancel request end the same way, so a network error cannot hold the
  // user on this screen.
  auto finish = [weak] {
    auto self = weak.lock();
    // The lesson may have started while the request was under way; it is then left running and no
    // cancel notice is sent.
    if (!self || self->inroom) return;
    // The cancel notice carries no value at all.
    IMMgr::sharedInstance().sendJosnMsg(LangUtil::langForKey(kCancelTeachingKey, kLessonTextTable),
                                        Json::Value(self->strOtherId), kCancelCallMsgType, std::nullopt, {}, {});
    self->OutCall();
  };
  UserMgr::sharedInstance().queryApiName(
      kCancelInviteApi, &params, kNoCache, kTag, false, [finish](const Json::Value&) { finish(); },
      [finish](const std::string&) { finish(); });
}

// ---- The teacher's answer ----

void WatingRoomViewController::btnAction(plat::ui::Button& button) {
  switch (button.tag()) {
    case kWaitingAnswerTag:
      answer(true, button);
      break;
    case kWaitingRefuseTag:
      answer(false, button);
      break;
    case kWaitingHangUpTag:
      cutdownAction();
      break;
    default:
      break;
  }
}

void WatingRoomViewController::answer(bool agree, plat::ui::Button& button) {
  using namespace watingroom;
  // Set before the request goes out, so one tap gives one answer. The button is not enabled again
  // here, since the paths that follow lead to the lesson or away from the screen.
  button.setUserInteractionEnabled(false);
  Json::Value params(Json::objectValue);
  params[kTeacherUid] = loginUid();
  params[kStudentUid] = strOtherId;
  auto weak = weakSelf();
  if (!agree) {
    // The refusal leaves the screen whether or not the server could be reached.
    auto leave = [weak] {
      if (auto self = weak.lock()) self->OutCall();
    };
    UserMgr::sharedInstance().queryApiName(
        kRefuseInviteApi, &params, kNoCache, kTag, false, [leave](const Json::Value&) { leave(); },
        [leave](const std::string&) { leave(); });
    return;
  }
  UserMgr::sharedInstance().queryApiName(
      kAgreeInviteApi, &params, kNoCache, kTag, false,
      [weak](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        if (!BaseMgr::isAccepted(envelope)) {
          self->OutCall();
          return;
        }
        // The student can cancel while the agreement is travelling, so the stored list is checked
        // again before the lesson is set in motion.
        if (self->roomCancelled()) {
          self->closeCancelled();
          return;
        }
        // addgroup later files the group id under this record id, so it has to be set before
        // startLiving runs.
        self->strroomcode = recordIdOfContent(envelope[kContent]);
        // The call can still be ended during these 1.5 seconds; startLiving then sees aledyoutroom
        // and does nothing.
        TimeUtil::delayCall(kLessonStartDelay, [weak] {
          if (auto s = weak.lock()) s->startLiving();
        });
      },
      [weak](const std::string&) {
        if (auto self = weak.lock()) self->OutCall();
      });
}

// ---- Notices ----

void WatingRoomViewController::recieveMessage(const plat::Notification& notification) {
  using namespace watingroom;
  // Call notices concern the waiting stage and are ignored once the lesson runs.
  if (inroom) return;
  const auto model = notification.object.as<BQNotifyMsgModel>();
  if (!model) return;
  const std::string tag = model->tag.value_or("");
  auto weak = weakSelf();
  // This tag takes the same route as the teacher's own agreement: the record id is stored, then
  // the lesson starts after the same delay.
  if (tag == "203") {
    strroomcode = recordIdOfNotice(model->msg);
    TimeUtil::delayCall(kLessonStartDelay, [weak] {
      if (auto s = weak.lock()) s->startLiving();
    });
  } else if (tag == "202") {
    showToast(kTeacherRefusedKey, kLessonTextTable);
    IMMgr::sharedInstance().sendJosnMsg(kTeacherRefusedKey, Json::Value(strOtherId), kTeacherRefusedMsgType, "", {},
                                        {});
    OutCall();
  } else if (tag == "204") {
    // The notice must name both this other party and this room, so a cancel that belongs to
    // another call does not close the current one.
    if (!isCancelOf(model->msg, strOtherId, strroomid)) return;
    if (isTeacher) {
      showToast(kCancelledKey, kLessonTextTable);
      OutCall();
    }
  }
}

// A non-empty strgid also marks the group as found, which makes takeGroupId and the loop in
// requtmessage pass over later candidates.
void WatingRoomViewController::openGroupConversation(const std::string& gid) {
  strgid = gid;
  conversation = ZELManager::sharedInstance().getConversation(ZELConversationTypeGroup, gid);
}

void WatingRoomViewController::requtmessage(const plat::Notification& notification) {
  const auto batch = notification.object.as<BQNewMessages>();
  if (!batch) return;
  for (const auto& msg : batch->msgs) {
    if (!msg) continue;
    const int count = msg->elemCount();
    // The loop condition stops the search at the first element that yields a group id, so later
    // messages cannot replace the conversation.
    for (int i = 0; i < count && strgid.empty(); ++i) takeGroupId(msg->getElem(i));
  }
}

void WatingRoomViewController::takeGroupId(const std::shared_ptr<ZELElem>& elem) {
  using namespace watingroom;
  if (!strgid.empty() || !elem) return;
  // The group id can come from two kinds of element: a group system element carries it as a field,
  // and a text element has it parsed out by groupIdOfText.
  if (auto system = std::dynamic_pointer_cast<ZELGroupSystemElem>(elem)) {
    if (system->group && !system->group->empty()) openGroupConversation(*system->group);
  } else if (auto text = std::dynamic_pointer_cast<ZELTextElem>(elem)) {
    if (const auto gid = groupIdOfText(text->text)) openGroupConversation(*gid);
  }
}

// ---- AV start and room ----

void WatingRoomViewController::startAV() {
  plat::ConsoleLog::log("启动context");
  auto weak = weakSelf();
  QUtil::startContextwithcomplete(
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        plat::ConsoleLog::log("启动context成功");
        auto context = QUtil::sharedContext();
        if (!context) return;
        auto param = std::make_shared<HVXMultiParam>();
        // The room id is text throughout this screen but a 32-bit number for the AV kit. It is
        // read when the context has started, not when startAV is called.
        param->roomID = static_cast<uint32_t>(plat::text::longLongValue(self->strroomid));
        param->audioCategory = 0;
        param->controlRole = NetMgr::sharedInstance().getP2pRoleName();
        param->authBitMap = ~0ull;
        context->enterRoom(param, self->roomDelegate());
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        BugMgr::sharedInstance().bugInfo(
            plat::text::format("一对一startcontext失败 Failed: err=[%s %s]===[%s]", self->strOtherId.c_str(),
                               loginUid().c_str(), error.c_str()),
            "ChatViewController");
      });
}

void WatingRoomViewController::OnEnterRoomComplete(int) {
  if (inroom) return;
  auto weak = weakSelf();
  // In the background the camera step is left out, as openFrontCamera's callback would give up
  // there anyway. The ring is still scheduled, so the user hears the call.
  if (!DeviceMgr::sharedInstance().isAppOnForeground()) {
    TimeUtil::delayCall(watingroom::kRingDelay, [weak] {
      if (auto s = weak.lock()) s->playmusic();
    });
    return;
  }
  openFrontCamera(true);
}

// Room entry passes true to have the ring follow the preview; initOpengl passes false and brings
// up the picture alone.
void WatingRoomViewController::openFrontCamera(bool ring) {
  auto context = QUtil::sharedContext();
  auto video = context ? context->videoCtrl() : nullptr;
  if (!video) return;
  auto weak = weakSelf();
  video->enableCamera(0, true, [weak, ring](int result) {
    auto self = weak.lock();
    if (!self) return;
    if (result != 0) {
      BugMgr::sharedInstance().bugInfo(
          plat::text::format("摄像头启动失败 Failed: err=[学生id:%s 老师id:%s]===code:[%d]", self->studentId().c_str(),
                             self->teacherId().c_str(), result),
          "ChatViewController");
      self->contextstartfail();
      return;
    }
    // Enabling the camera is asynchronous. By now the lesson may have begun, the call may have
    // ended or the app may have gone to the background, and a preview must not be set up in those
    // cases.
    if (self->inroom || self->aledyoutroom || !DeviceMgr::sharedInstance().isAppOnForeground()) return;
    self->initAVGLBase1();
    self->startPreview();
    // The context is looked up again rather than captured, so this callback does not extend the
    // life of one that has since been destroyed.
    auto context = QUtil::sharedContext();
    auto video = context ? context->videoCtrl() : nullptr;
    if (video) {
      video->setRemoteVideoDelegate(std::shared_ptr<HVXRemoteVideoDelegate>(self, self.get()));
      video->setScreenVideoDelegate(std::shared_ptr<HVXScreenVideoDelegate>(self, self.get()));
      video->inputBeautyParam(9.0f);
    }
    self->updateRender1();
    if (ring) {
      // playmusic checks aledyoutroom itself, so a call that ends within these 3 seconds does not
      // ring.
      TimeUtil::delayCall(watingroom::kRingDelay, [weak] {
        if (auto s = weak.lock()) s->playmusic();
      });
    }
    self->contextstartcomplete();
  });
}

void WatingRoomViewController::initOpengl() { openFrontCamera(false); }

void WatingRoomViewController::OnExitRoomComplete(int) {
  // Once the lesson runs, leaving the room does not take down the context or the screen from here.
  if (inroom) return;
  auto context = QUtil::sharedContext();
  auto weak = weakSelf();
  auto stopped = [weak](int result) {
    if (result != 0) {
      plat::ConsoleLog::log("stopContext " + std::to_string(result));
      return;
    }
    // The context is destroyed after it has stopped and before the screen closes, so the next call
    // builds a new one from the settings of that moment.
    QUtil::destroyShardContext();
    DeviceMgr::sharedInstance().setIsBusy(false);
    if (auto self = weak.lock()) self->dismissAndClean();
  };
  // With no context there is nothing to stop, so the stopped path runs directly and the screen
  // still closes.
  if (!context) {
    stopped(0);
    return;
  }
  context->stopContext(stopped);
}

void WatingRoomViewController::OnEndpointsUpdateInfo(int, const std::vector<std::shared_ptr<HVXEndpointImpl>>&) {}

// ---- Lesson start and leaving ----

void WatingRoomViewController::startLiving() {
  // The flag is set both by OutCall and at the end of the animation below, so a late start after a
  // hang-up, or a repeated one after the lesson has opened, does nothing.
  if (aledyoutroom) return;
  // The teacher's side alone creates the group, so the two devices do not make one each.
  if (isTeacher) addgroup();
  const plat::ui::Rect screen = view()->bounds();
  const double w = smallimagewidth;
  // Keeps the screen's proportions: width 90 on a 375 by 750 screen gives height 180. A screen
  // width of 0 gives a square instead of a division by zero.
  const double h = screen.width() > 0 ? w * screen.height() / screen.width() : w;
  auto weak = weakSelf();
  plat::ui::View::animateWithDuration(
      1.0,
      [weak, w, h] {
        auto self = weak.lock();
        if (!self) return;
        if (self->_previewView) self->_previewView->setFrame(plat::ui::Rect(10, 10, w, h));
        if (self->waitingView) self->waitingView->setAlpha(0);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        // The waiting stage is closed down first: the countdown, the vibration and the ring end,
        // and inroom is set before loadview, so callbacks arriving from then on treat the lesson
        // as running.
        self->timerstop = true;
        if (self->waitingView) self->waitingView->removeFromSuperview();
        self->aledyoutroom = true;
        self->inroom = true;
        self->zhendong = false;
        if (self->theplayer) self->theplayer->stop();
        plat::ui::Application::sharedApplication().setStatusBarHidden(true, true);
        HoldAppMgr::sharedInstance().stopHoldplayer(false);
        self->loadview();
      });
}

void WatingRoomViewController::addgroup() {
  Json::Value members(Json::arrayValue);
  members.append(strOtherId);
  members.append(loginUid());
  auto weak = weakSelf();
  // The group's name is the room id followed by the teacher's uid, as this runs on the teacher's
  // side.
  ZELGroupManager::sharedInstance()->CreatePrivateGroup(
      members, strroomid + loginUid(),
      [weak](const std::string& groupId) {
        auto self = weak.lock();
        if (!self) return;
        self->openGroupConversation(groupId);
        if (self->conversation) self->conversation->setReadMessage();
        // Sends the new group id with the other party's id under the "gid" tag, then the line
        // below stores it with the lesson record.
        IMMgr::sharedInstance().sendNotifyMsg(groupId, watingroom::kGidTag, self->strOtherId, {}, {});
        OneToOneMgr::sharedInstance().updateRecord(self->strroomcode, groupId, [](const Json::Value&) {});
      },
      [weak](int, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        BugMgr::sharedInstance().bugInfo(plat::text::format("创建讨论组失败 Failed: err=[%s %s]",
                                                            self->strOtherId.c_str(), loginUid().c_str()),
                                         "ChatViewController");
      });
}

void WatingRoomViewController::OutCall() {
  // Set before anything else, so a delayed startLiving or playmusic and a pending camera callback
  // find the call over and do nothing.
  aledyoutroom = true;
  NotificationUtil::removeObserver(this);
  observing_ = false;
  HoldAppMgr::sharedInstance().stopHoldplayer(false);
  if (theplayer) theplayer->stop();
  theplayer.reset();
  zhendong = false;
  timerstop = true;
  // This return has to come before sharedContext below, which would create a context just to leave
  // a room that was never entered.
  if (teacherisbusy) {
    dismissAndClean();
    return;
  }
  auto context = QUtil::sharedContext();
  if (!inroom) {
    // Preview, audio callbacks and the drawing view are released before the room is left. During a
    // lesson this block is skipped, because the lesson is still using them.
    closePreview();
    if (auto audio = context ? context->audioCtrl() : nullptr) audio->unregisterAudioDataCallbackAll();
    if (_imageView) {
      _imageView->destroyOpenGL();
      _imageView->stopDisplay();
      _imageView->removeFromSuperview();
      _imageView.reset();
    }
    // The dispatcher is detached as well, so it no longer points at the view just taken down.
    if (_frameDispatcher) _frameDispatcher->setImageView(nullptr);
  }
  // A room that was never entered (or a kit without a context) may answer
  // the exit with no callback: the context is stopped and the screen
  // closes whatever the exit reports.
  const int exited = context ? context->exitRoom() : -1;
  if (exited != 0 && !inroom) OnExitRoomComplete(exited);
}

void WatingRoomViewController::dismissAndClean() {
  auto weak = weakSelf();
  // A screen that was never presented has nothing to take down.
  plat::ui::ViewController& shown = watingroom::presentedScreen(*this);
  if (!shown.presentingViewController()) {
    removeall();
    return;
  }
  // Clean-up waits for the dismissal to finish, and the weak capture allows the screen to be
  // released before then.
  shown.dismissViewControllerAnimated(true, [weak] {
    if (auto self = weak.lock()) self->removeall();
  });
}

// Repeats part of OutCall because the screen can be closed by other routes; the player is checked
// for null, so running it after OutCall does no harm.
void WatingRoomViewController::removeall() {
  DeviceMgr::sharedInstance().setIsBusy(false);
  NotificationUtil::removeObserver(this);
  observing_ = false;
  timerstop = true;
  zhendong = false;
  if (theplayer) theplayer->stop();
  theplayer.reset();
}

// ---- Ring ----

void WatingRoomViewController::playmusic() {
  // This usually runs from a delayed call, and the call may have ended in the meantime.
  if (aledyoutroom) return;
  zhendong = true;
  const auto path = plat::Bundle::main().pathForResource(kRingName, kRingType);
  // If the sound file is missing, theplayer is left as it was and the ring is silent, but the
  // teacher's device still vibrates.
  if (path) theplayer = plat::AudioPlayer::createWithContentsOfFile(*path);
  if (theplayer) {
    theplayer->prepareToPlay();
    // A count of -1 repeats the sound until stop is called, which startLiving, OutCall, removeall
    // and the destructor do.
    theplayer->setNumberOfLoops(-1);
    theplayer->play();
  }
  auto& session = plat::AudioSession::sharedInstance();
  session.setActive(true);
  session.setCategory(plat::kAudioSessionCategoryPlayback);
  if (isTeacher) vibrate();
}

void WatingRoomViewController::vibrate() {
  // Clearing zhendong ends the chain at its next step, up to a second later. Without this check
  // the device would vibrate for as long as the screen exists.
  if (!zhendong) return;
  plat::SystemSound::play(plat::kSystemSoundVibrate);
  auto weak = weakSelf();
  TimeUtil::delayCall(1, [weak] {
    if (auto s = weak.lock()) s->vibrate();
  });
}
