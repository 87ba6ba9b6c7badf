#include "imkit/Vossa/source/ZELInnerPush.h"

#include <memory>

#include "changed_im_push_msg_push.pb.h"
#include "changed_msg_subtype_0x22.pb.h"
#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELFennixWapper.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELInnerListener.h"
#include "imkit/Vossa/source/ZELInnerRequest.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg_sync_task/MsgSyncTask.h"
#include "imkit/imcore/src/pbgen/LogUploadPaths.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imkit/interface/source/ZELIMCoreImpl.h"
#include "platform/Text.h"

namespace {

namespace push = changed::im::im_service::msg_push;
namespace log_upload = changed::im::im_service::msg_subtype_0x22;

// The manager that serves `identifier`, when it has a signed-in account.
std::shared_ptr<ZELManager> signedInManager(const std::optional<std::string>& identifier) {
  if (!identifier) return nullptr;
  std::shared_ptr<ZELManager> manager = ZELManager::managerFor(*identifier);
  if (!manager || !manager->getLoginUser()) return nullptr;
  return manager;
}

// The push request behind the body's length prefix; logs and answers
// nothing when it does not parse.
std::optional<push::ReqBody> parsePush(const std::string& body) {
  push::ReqBody request;
  if (!imcore::parseFramedSsoMessage(body, request)) {
    VOSSA_LOGW("im_open_push.msg_push Parse failed:len=%d", static_cast<int>(body.size()));
    return std::nullopt;
  }
  return request;
}

bool isVideoMessage(const push::ReqBody& request) {
  return request.msg_msg().msg_head().msg_content_head().uint32_msg_type() == vossabridge::kSharpPushMsgType;
}

const std::string& messageBody(const push::ReqBody& request) {
  return request.msg_msg().msg_body().bytes_msg_content();
}

}  // namespace

ZELInnerPush& ZELInnerPush::sharedInstance() {
  static ZELInnerPush* push = new ZELInnerPush();
  return *push;
}

void ZELInnerPush::InitPushConfig() {
  YorSDKProxy& proxy = YorSDKProxy::sharedInstance();
  std::shared_ptr<YorPushListenerProtocol> listener;
  if (ZELGlobalConfig::sharedInstance().enableIM()) {
    listener = std::make_shared<ZELInnerIMAVPushListener>();
  } else {
    listener = std::make_shared<ZELInnerAVPushListener>();
  }
  proxy.addPushListener(imcore::kCmdMsgPush, listener);

  auto status = std::make_shared<ZELInnerUserStatusProtocol>();
  status->regSucc = &ZELInnerPush::onRegSucc;
  status->forceOffline = &ZELInnerPush::onForceOffline;
  status->regFail = &ZELInnerPush::onRegFail;
  proxy.setUserStatusListener(status);
}

void ZELInnerPush::onRegSucc(const std::string& identifier) {
  std::shared_ptr<ZELManager> manager = signedInManager(identifier);
  if (!manager) return;
  // Messages missed while the status was not registered are fetched again.
  manager->imcoreWapper().loginSyncMsg();
  manager->imcoreWapper().loginSyncCache();
}

void ZELInnerPush::onForceOffline(const std::string& identifier) {
  VOSSA_LOGI("ForceOffline|1-Recv|Succ|recv cmd im_open_status.stat_forceoffline");
  std::shared_ptr<ZELManager> manager = signedInManager(identifier);
  if (!manager) {
    VOSSA_LOGI("ForceOffline|2-Logout|Fail|can not get current ZELManager");
    return;
  }
  const std::shared_ptr<ZELInnerUser>& user = manager->user();
  ZELFennixWapper::logFennix(
      2, zel::kCrashReportTag,
      plat::text::format(
          "onforce offline: identifier=%s, sdkappid=%d, account_type=%s, appid_at_3rd=%s",
          user->identifier.c_str(), user->sdkAppId, user->accoutType.c_str(),
          user->appidAt3rd.c_str()));
  manager->logoutVossa();
  VOSSA_LOGI("ForceOffline|2-Logout|Succ|");
  std::shared_ptr<ZELUserStatusListener> listener = manager->userStatusListener();
  if (listener && listener->onForceOffline) {
    VOSSA_LOGI("ForceOffline|3-Callback|Succ|call user forceoffline callback, identifier=%s",
               identifier.c_str());
    listener->onForceOffline();
  } else {
    VOSSA_LOGI("ForceOffline|3-Callback|Fail|msg=user not set forceoffline callback, identifier=%s",
               identifier.c_str());
  }
}

void ZELInnerPush::onRegFail(const std::string& identifier, int32_t code, const std::string& err) {
  std::shared_ptr<ZELManager> manager = signedInManager(identifier);
  if (!manager) return;
  manager->logoutVossa();
  std::shared_ptr<ZELUserStatusListener> listener = manager->userStatusListener();
  if (listener && listener->onReConnFailed) {
    VOSSA_LOGI("event: call user reg failed succ: %s", identifier.c_str());
    listener->onReConnFailed(code, err);
  } else {
    VOSSA_LOGW("regfail callback not set: %s", identifier.c_str());
  }
}

void ZELInnerIMAVPushListener::onPushSucc(const std::string& body, const std::string&,
                                          const std::optional<std::string>& identifier) {
  std::shared_ptr<ZELManager> manager = signedInManager(identifier);
  if (!manager) return;
  // The core acknowledges the push and answers false for the types it
  // handles.
  if (manager->imcoreWapper().manualPush(body) == 0) return;
  std::optional<push::ReqBody> request = parsePush(body);
  if (!request) return;
  if (isVideoMessage(*request)) VossaInt::sharedInstance().doIMPush(messageBody(*request));
}

void ZELInnerIMAVPushListener::onPushFail(int32_t reason) {
  VOSSA_LOGW("video push failed:len=%d", reason);
}

void ZELInnerAVPushListener::onPushSucc(const std::string& body, const std::string&,
                                        const std::optional<std::string>& identifier) {
  std::shared_ptr<ZELManager> manager = signedInManager(identifier);
  if (!manager) return;
  std::optional<push::ReqBody> request = parsePush(body);
  if (!request) return;
  if (request->uint32_no_ack() != zel::kPushNoAck) {
    push::RspBody ack;
    ack.set_bytes_ack_cookie(request->bytes_ack_cookie());
    if (std::optional<std::string> framed = imcore::frameSsoMessage(ack)) {
      ZELInnerRequest::request(*identifier, imcore::kCmdMsgPush, *framed, nullptr, nullptr);
    }
  }
  if (isVideoMessage(*request)) {
    VossaInt::sharedInstance().doIMPush(messageBody(*request));
  } else {
    checkUploadLogFileMsg(body.substr(imcore::kSsoLengthPrefixSize), *identifier);
  }
}

void ZELInnerAVPushListener::onPushFail(int32_t reason) {
  VOSSA_LOGW("video push failed:len=%d", reason);
}

void ZELInnerAVPushListener::checkUploadLogFileMsg(const std::string& bytes,
                                                   const std::string& identifier) {
  VOSSA_LOGW("IMcore not loaded: check upload log file msg");
  push::ReqBody request;
  if (!request.ParseFromString(bytes)) {
    VOSSA_LOGW("online msg ParseFromString failed");
    return;
  }
  const auto& msg = request.msg_msg();
  if (msg.msg_head().msg_content_head().uint32_msg_subtype() != imcore::kSubTypeLogUpload) return;
  const std::string& content = msg.msg_body().bytes_msg_content();
  log_upload::MsgBody upload;
  if (!upload.ParseFromString(content)) {
    VOSSA_LOGW("0x22 ParseFromString failed:buf_size=%d", static_cast<int>(content.size()));
    return;
  }
  if (upload.rpt_uint64_value_size() > 0) {
    VOSSA_LOGW("0x22 old version");
    return;
  }
  const std::string& tag = upload.str_tag();
  for (const std::string& date : upload.rpt_str_date()) {
    std::shared_ptr<ZELManager> manager = ZELManager::managerFor(identifier);
    if (!manager) {
      VOSSA_LOGW("user not logined:identifier=%s", identifier.c_str());
      return;
    }
    // The tag and the date come from the service and name a file: only a
    // plain name inside the log folder is taken, never a cut one.
    std::optional<std::string> path =
        imcore::logUploadPath(manager->getLogPath(), tag, date,
                              [](const std::string& line) { VOSSA_LOGW("%s", line.c_str()); });
    if (!path) continue;
    manager->uploadLogFile(*path, tag);
  }
}

void ZELInnerYorLogListenerProtocol::log(int32_t type, const std::string& tag,
                                         const std::string& msg) {
  ZELManager::sharedInstance().log(type, tag, msg);
}
