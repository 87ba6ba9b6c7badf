/*
 * Holds one process-wide AV context in a lazily filled slot and starts it on behalf of the lesson
 * screens. A start saves the AV settings, makes sure the IM kit has a signed-in user, and then
 * reaches startShared, either at once or from the sign-in's success callback. The context is built
 * from UserConfig when the slot is empty, so settings saved later have no effect on it until
 * destroyShardContext empties the slot.
 */
#include "app/viewcontroller/live/AVpair/QUtil.h"

#include "app/account/LoginMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/LogUtil.h"
#include "app/core/UserConfig.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "platform/Text.h"

namespace qutil {

constexpr const char* kNoContextLog = "QUtil: the AV kit made no context; the start ends";
constexpr const char* kStartReturnedFormat = "QUtil: startContext answered %d";

// The slot is allocated on the heap and not deleted, so no static destructor releases the context
// at process exit, when objects it depends on may already be gone.
std::shared_ptr<HVXContext>& contextSlot() {
  static auto* slot = new std::shared_ptr<HVXContext>();
  return *slot;
}

QUtil::ContextFactory& factorySlot() {
  static auto* slot = new QUtil::ContextFactory();
  return *slot;
}

void startShared(const QUtil::CompleteBlock& complete, const QUtil::FailedBlock& failed) {
  std::shared_ptr<HVXContext> context = QUtil::sharedContext();
  if (!context) {
    LogUtil::e(kNoContextLog);
    return;
  }
  // Both blocks are captured by value because the result may arrive after this function has
  // returned. Result 0 means started; other results become the fixed text kQUtilStartRefused.
  const int answered = context->startContext([complete, failed](int result) {
    if (result == 0) {
      if (complete) complete();
    } else if (failed) {
      failed(kQUtilStartRefused);
    }
  });
  if (answered != 0) LogUtil::e(plat::text::format(kStartReturnedFormat, answered));
}

}  // namespace qutil

std::shared_ptr<HVXContext> QUtil::sharedContext() {
  std::shared_ptr<HVXContext>& context = qutil::contextSlot();
  if (!context) {
    UserConfig& config = UserConfig::shareConfig();
    HVXContextConfig param;
    param.sdk_app_id = config.sdkAppId().value_or("");
    param.app_id_at3rd = config.AppIdThird().value_or("");
    param.account_type = config.accountType().value_or("");
    // A missing or non-string id gives an empty identifier rather than a failed conversion.
    const Json::Value id = config.currentUser().get("id", Json::Value());
    param.identifier = id.isString() ? id.asString() : std::string();
    const ContextFactory& factory = qutil::factorySlot();
    context = factory ? factory(param) : HVXContext::CreateContext(param);
  }
  return context;
}

void QUtil::destroyShardContext() {
  std::shared_ptr<HVXContext>& context = qutil::contextSlot();
  if (!context) return;
  // The slot is a reference, so the reset below empties the shared holder itself and not a local
  // copy.
  HVXContext::DestroyContext(context);
  context.reset();
}

ZELLoginParam QUtil::loginParam() {
  UserConfig& config = UserConfig::shareConfig();
  const LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
  ZELLoginParam param;
  param.accountType = config.accountType().value_or("");
  param.sdkAppId = plat::text::intValue(config.sdkAppId().value_or(""));
  param.appidAt3rd = plat::text::format("%lld", static_cast<long long>(IMMgr::imAppId()));
  param.identifier = record.login_uid;
  param.userSig = record.sgn_usersin;
  return param;
}

void QUtil::startContextwithcomplete(CompleteBlock complete, FailedBlock failed) {
  UserConfig::shareConfig().saveAppSetting();
  const ZELLoginParam param = loginParam();
  ZELManager& im = ZELManager::sharedInstance();
  // An existing IM login is reused as it is; the parameters built above then go unused.
  if (im.getLoginUser()) {
    qutil::startShared(complete, failed);
    return;
  }
  im.login(
      param, [complete, failed] { qutil::startShared(complete, failed); },
      [failed](int32_t code, const std::string& text) {
        const std::string line =
            plat::text::format(kQUtilSignInFailedFormat, static_cast<long>(code), text.c_str());
        if (failed) failed(line);
        BugMgr::sharedInstance().bugInfo(line, kQUtilReportClass);
      });
}

void QUtil::resetForTesting() { qutil::contextSlot().reset(); }

void QUtil::setContextFactoryForTesting(ContextFactory factory) { qutil::factorySlot() = std::move(factory); }
