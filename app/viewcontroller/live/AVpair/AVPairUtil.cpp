/*
 * Starts one-to-one lessons from either side and presents the lesson screen over whatever the key
 * window shows. A student's call travels as one shared CallStart through startCall and
 * afterPermissions, then through the balance answer and the teacher's record, each step running in
 * the callback of the one before. The first refusal ends the chain, so the screen is built only in
 * the innermost callback. An incoming invitation skips these checks apart from the busy one. Both
 * ways end in present, and the order of the checks decides which refusal a caller hears.
 */
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/NSDateUtils.h"
#include "app/viewcontroller/live/AVpair/ChatViewController.h"
#include "platform/AudioSession.h"
#include "platform/CameraAccess.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace avpairutil {
constexpr const char* kQueryTextKey = "querytext";
constexpr const char* kTimeKey = "time";
constexpr const char* kUidKey = "uid";
// "cannoself" lives beside the other call texts' neighbours.
constexpr const char* kSelfTable = "demvo";
constexpr const char* kLessonTable = "demvo";
constexpr int kAlertFailType = 2;
constexpr int kNoTeacherToastMs = 3000;
constexpr const char* kStudentType = "1";

// Reads a whole number through its text form, so a value sent as 500 or as "500" gives the same
// result. A missing key, or a reply that is no object, gives 0.
int64_t integerIn(const Json::Value& object, const char* key) {
  const Json::Value* v = object.isObject() ? plat::json::find(object, key) : nullptr;
  return v ? plat::text::longLongValue(plat::json::textForm(*v)) : 0;
}

// Shows a one-line toast in the middle of the screen for `ms`.
void centredToast(const std::string& text, int ms = 0) {
  auto toast = plat::ui::Toast::makeText(text);
  toast->setGravity(plat::ui::ToastGravity::Center);
  // A duration of 0 leaves the toast with its own default.
  if (ms > 0) toast->setDurationMs(ms);
  toast->show();
}
}  // namespace avpairutil

// One call start on its way through the checks.
struct AVPairUtil::CallStart {
  // Tells the two entries apart after they have joined: a start from a dictionary reports nothing
  // and takes its price from another field of the teacher's record.
  bool fromDictionary = false;
  std::string uid;
  std::string nickname;
  std::string avatar;
  UserBlock completion;
  FaildBlock faild;
  // Filled from the balance answer and read later in the teacher callback; that is why it lives in
  // the shared object and not in a local variable.
  int64_t available = 0;
  // Callers may pass an empty block, and invoking an empty std::function would throw.
  void fail(const std::string& text) const {
    if (faild) faild(text);
  }
};

AVPairUtil& AVPairUtil::sharedInstance() {
  // Lives until the process ends, so the callbacks below can capture this without a weak pointer.
  static AVPairUtil util;
  return util;
}

// Both callbacks may be empty. The failure block serves two paths: a reply that is not accepted
// reaches it through messageOf, a request that fails reaches it directly.
void AVPairUtil::tratext(const std::string& text, CompletionBlock complete, FaildBlock faild) {
  Json::Value params;
  params[avpairutil::kQueryTextKey] = text;
  params[avpairutil::kTimeKey] = NSDateUtils::timeStamp();
  postApiName(
      kTranslateApi, &params,
      [complete, faild](const Json::Value& answer) {
        if (isAccepted(answer)) {
          if (complete) complete(answer);
        } else if (faild) {
          faild(messageOf(answer));
        }
      },
      faild);
}

std::string AVPairUtil::maxMinutes(int64_t availableFen, int64_t priceFen) {
  // Guards the integer division below, which also drops the begun minute: 2500 at a price of 600
  // gives "4".
  if (priceFen == 0) return "0";
  return std::to_string(availableFen / priceFen);
}

void AVPairUtil::goAVPairWithmodel(const std::shared_ptr<UserModel>& model, UserBlock completion,
                                   FaildBlock faild) {
  // Held by shared pointer because the permission, balance, profile and alert callbacks outlive
  // this method.
  auto call = std::make_shared<CallStart>();
  call->uid = model ? model->uid : std::string();
  call->nickname = model ? model->nickname : std::string();
  call->avatar = model ? model->avatar : std::string();
  call->completion = std::move(completion);
  call->faild = std::move(faild);
  if (DeviceMgr::sharedInstance().getIsBusy()) {
    call->fail(kAVPairErrorBusy);
    return;
  }
  // The rate check: a clock set back counts as too soon as well.
  const int64_t now = static_cast<int64_t>(plat::Clock::current().unixSeconds());
  plat::ConsoleLog::log(plat::text::format("call start at %lld", static_cast<long long>(now)));
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  const auto last = defaults.stringForKey(kAVPairLastCallKey);
  // With a stored 100, a start at 102 is refused (2 is below 3) and one at 103 passes. No stored
  // value means no earlier start, which passes too.
  if (last && now - plat::text::longLongValue(*last) < kAVPairCallInterval) {
    call->fail(kAVPairErrorTooFast);
    return;
  }
  // Written only after the check has passed, so refused tries do not lengthen the wait. A start
  // that a later check refuses still counts.
  defaults.setObject(Json::Value(std::to_string(now)), kAVPairLastCallKey);
  startCall(call);
}

// Joins the same path as the other entry after the busy check. Neither block is set here, and the
// flag also keeps the later steps from reporting.
void AVPairUtil::goAVPair(const Json::Value& dic) {
  if (DeviceMgr::sharedInstance().getIsBusy()) return;
  auto call = std::make_shared<CallStart>();
  call->fromDictionary = true;
  call->uid = ToolObject::getStringValueInDic(dic, avpairutil::kUidKey);
  call->nickname = ToolObject::getStringValueInDic(dic, "nickname");
  call->avatar = ToolObject::getStringValueInDic(dic, "avatar");
  startCall(call);
}

void AVPairUtil::startCall(const std::shared_ptr<CallStart>& call) {
  // Camera first; then the microphone. A refusal ends the start with the
  // device manager's own prompts and no report.
  const auto camera = plat::CameraAccess::shared().authorizationStatus();
  // Only these two states stop the start here; any other camera status goes on to the microphone
  // request.
  if (camera == plat::CameraAuthorization::Restricted || camera == plat::CameraAuthorization::Denied) {
    DeviceMgr::sharedInstance().checkCamera();
    DeviceMgr::sharedInstance().checkMic();
    return;
  }
  // The answer comes through a callback, so the rest of the start continues from there and this
  // method may return first.
  plat::AudioSession::sharedInstance().requestRecordPermission([this, call](bool granted) {
    if (!granted) {
      DeviceMgr::sharedInstance().checkCamera();
      DeviceMgr::sharedInstance().checkMic();
      return;
    }
    afterPermissions(call);
  });
}

void AVPairUtil::afterPermissions(const std::shared_ptr<CallStart>& call) {
  using namespace avpairutil;
  const std::string own = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  // Uids are compared as numbers, so differences in how the same number is written do not matter.
  if (plat::text::integerValue(call->uid) == plat::text::integerValue(own)) {
    centredToast(LangUtil::langForKey(kAVPairCannotCallSelfKey, kSelfTable));
    if (!call->fromDictionary) call->fail(kAVPairErrorSelf);
    return;
  }
  // Recorded before the balance is asked for, so the list also holds calls that a later check
  // refuses, but none to oneself.
  calls_.push_back(call->uid);
  // "pay" in either alert goes to the purchase; "out" only closes it.
  auto alert = [call](const std::string& message) {
    auto view = BQCustomAlertView::create("", message, {}, LangUtil::langForKey("pay", kLessonTable),
                                          LangUtil::langForKey("out", kLessonTable), kAlertFailType);
    view->setBtnClick([call](int64_t index) {
      // Index 0 is the "pay" button. The no-money report is made on that press, not when the alert
      // appears.
      if (index != 0) return;
      if (!call->fromDictionary) call->fail(kAVPairErrorNoMoney);
      plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
      auto root = window ? std::dynamic_pointer_cast<plat::ui::ViewController>(window->rootViewController()) : nullptr;
      MoneyUtil::goInAppPayWithVc(root);
    });
    view->show();
  };
  // Serves both requests: the balance request hands over a JSON value, the profile request a
  // string that is wrapped first. A string passes on without JSON quoting, other values in their
  // text form.
  auto failed = [call](const Json::Value& reason) {
    if (call->fromDictionary) return;
    call->fail(reason.isString() ? reason.asString() : plat::json::textForm(reason));
  };
  MoneyMgr::sharedInstance().getBalance(
      [this, call, alert, failed](const Json::Value& reply) {
        if (!BaseMgr::isAccepted(reply)) {
          failed(Json::Value(BaseMgr::messageOf(reply)));
          return;
        }
        const Json::Value& content = reply["content"];
        const int64_t unpaidFen = integerIn(content, "unpay_money");
        // The amount is cut to whole hundreds before the test, so an unpaid 99 gives 0 and lets
        // the call go on, while 100 gives 1 and stops it.
        if (static_cast<int64_t>(static_cast<double>(unpaidFen) * 0.01) > 0) {
          alert(LangUtil::langForKey("unpay", kLessonTable) + "\n" +
                LangUtil::fill(LangUtil::langForKey("unpaymoney", kLessonTable),
                               {MoneyUtil::getUnit(static_cast<double>(unpaidFen))}));
          return;
        }
        call->available = integerIn(content, "available_money");
        // The profile is loaded afresh, so the teacher's type and price come from this answer and
        // not from the caller's record.
        UserMgr::sharedInstance().loadUserInfoWithId(
            call->uid,
            [this, call, alert](const std::shared_ptr<UserModel>& teacher) {
              if (!teacher) return;
              if (teacher->user_type == kStudentType) {
                centredToast(LangUtil::langForKey("noteacher", kLessonTable), kNoTeacherToastMs);
                if (!call->fromDictionary) call->fail(kAVPairErrorNoTeacher);
                return;
              }
              if (call->available == 0) {
                alert(LangUtil::langForKey("canpay", kLessonTable));
                return;
              }
              // Asked again because the permission prompt and two requests lie between the first
              // check and this point, time enough for another lesson to begin.
              if (DeviceMgr::sharedInstance().getIsBusy()) {
                if (!call->fromDictionary) call->fail(kAVPairErrorBusy);
                return;
              }
              auto screen = std::make_shared<ChatViewController>();
              screen->isTeacher = false;
              screen->strOtherId = call->uid;
              screen->otherusermode = teacher;
              screen->strusername = call->nickname;
              const std::string price =
                  call->fromDictionary ? teacher->charging_standard : teacher->singlelive_unit_price;
              screen->maxtime = maxMinutes(call->available, plat::text::longLongValue(price));
              screen->struserimg = AppServerMgr::sharedInstance().getResUrl() + "user/image/" + call->avatar;
              // Called once the fields above are set and before the screen is presented;
              // beInvAvpair keeps the same order.
              screen->firstload();
              present(screen);
              if (call->completion) call->completion(teacher);
            },
            [failed](const std::string& msg) { failed(Json::Value(msg)); });
      },
      failed);
}

void AVPairUtil::beInvAvpair(const Json::Value& invitation) {
  // A dropped invitation is not recorded either, since the list is extended only below.
  if (DeviceMgr::sharedInstance().getIsBusy()) return;
  invitations_.push_back(invitation);
  auto screen = std::make_shared<ChatViewController>();
  screen->isTeacher = true;
  screen->struserimg = AppServerMgr::sharedInstance().getResUrl() + "user/image/" +
                       ToolObject::getStringValueInDic(invitation, "avatar");
  screen->strusername = ToolObject::getStringValueInDic(invitation, "nickname");
  screen->strOtherId = ToolObject::getStringValueInDic(invitation, avpairutil::kUidKey);
  screen->strroomid = ToolObject::getStringValueInDic(invitation, "room_id");
  screen->firstload();
  present(screen);
}

void AVPairUtil::present(const std::shared_ptr<ChatViewController>& screen) {
  // Only a ViewController can present another. The cast also gives null when there is no key
  // window, so one test covers both cases.
  auto front = std::dynamic_pointer_cast<plat::ui::ViewController>(getPresentedViewController());
  if (!front) return;
  front->presentViewController(plat::ui::NavigationController::withRootViewController(screen), true);
}

std::shared_ptr<plat::ui::ScreenController> AVPairUtil::getPresentedViewController() const {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return nullptr;
  auto root = window->rootViewController();
  auto controller = std::dynamic_pointer_cast<plat::ui::ViewController>(root);
  // A root that is no ViewController, or that presents nothing, is returned itself.
  if (controller && controller->presentedViewController()) return controller->presentedViewController();
  return root;
}
