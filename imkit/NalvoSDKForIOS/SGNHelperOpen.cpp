// Outside (open) accounts of SGNHelper: signing in with an open id and
// its access token (OIDB 0xa0b, service type 1, whose reply is filed as
// the ticket exchange's and maps the open id to its identifier), binding
// an open account to an identifier (0x601), asking which account an open
// id belongs to (0x602) and trading an authorisation code for an access
// token (0x483).
#include <chrono>

#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "oidb/cmd0x483.pb.h"
#include "oidb/cmd0x601.pb.h"
#include "oidb/cmd0x602.pb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace {

constexpr uint32_t kOpenLoginServiceType = 1;
constexpr uint32_t kOpenQueryServiceType = 2;
constexpr uint32_t kOpenBindServiceType = 3;
constexpr uint32_t kAccessTokenServiceType = 0;

corvane::im::oidb::OIDBHead OpenHead(uint32_t command, uint32_t serviceType) {
  corvane::im::oidb::OIDBHead head;
  head.set_uint32_command(command);
  head.set_uint32_service_type(serviceType);
  return head;
}

}  // namespace

int32_t SGNHelper::SGNOpenLogin(uint32_t accountType, const std::string& openId,
                                const std::string& openAppid, const std::string& accessToken,
                                std::shared_ptr<SGNOpenLoginListener> listener) {
  const auto held = lock();
  if (inProgress_) return kErrInProgress;
  if (!listener) return kErrExchangeEncode;
  setListener(listener);
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    account_ = openId;
    password_ = accessToken;
    openAppid_ = openAppid;
    openAccountType_ = accountType;
  }
  corvane::im::oidb::cmd0xa0b::ReqBody body;
  body.set_sdk_appid(appid_);
  body.set_open_appid(openAppid);
  body.set_account(openId);
  body.set_credential(accessToken);
  body.set_account_type(accountType);
  const std::optional<std::string> request =
      SGNPackOidb(OpenHead(kSGNOidbCmdExchange, kOpenLoginServiceType), body);
  if (!request) return kErrExchangeEncode;
  return SendTrans(*request, kRoleOpenLogin, kOpOpenLogin);
}

void SGNHelper::finishOpenLogin(uint64_t uin, const std::string& identifier) {
  std::string openId;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    openId = account_;
  }
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  info.setOpenIDMap(openId, identifier);
  info.setNameToConfig(identifier, uin);
  info.setLastLoginUserAccount(identifier);
  auto target = std::dynamic_pointer_cast<SGNOpenLoginListener>(listener());
  if (!target) {
    NALVO64_LOG(3, "need OnOpenLoginSuccess");
    return;
  }
  SGNUserInfo user;
  user.accountType = 0;
  user.identifier = identifier;
  target->OnOpenLoginSuccess(user);
}

int32_t SGNHelper::SGNOpenBind(const std::string& identifier, const std::string& userSig,
                               uint32_t accountType, const std::string& openAppid,
                               const std::string& openId, const std::string& accessToken,
                               std::shared_ptr<SGNOpenBindListener> listener) {
  const auto held = lock();
  if (inProgress_) {
    NALVO64_LOG(2, "Has in Process, return error");
    return kErrHasInProcess;
  }
  if (!listener) return kErrOpenEncode;
  corvane::im::oidb::cmd0x601::ReqBody body;
  auto* open = body.mutable_open_account();
  open->set_account_type(accountType);
  open->set_open_appid(openAppid);
  open->set_open_id(openId);
  auto* user = body.mutable_user_account();
  user->set_identifier(identifier);
  user->set_user_sig(userSig);
  auto* sig = body.mutable_open_sig();
  sig->set_open_appid(openAppid);
  sig->set_access_token(accessToken);
  body.set_sdk_appid(appid_);
  const std::optional<std::string> request =
      SGNPackOidb(OpenHead(kSGNOidbCmdOpenBind, kOpenBindServiceType), body);
  if (!request) {
    NALVO64_LOG(2, "encoding error");
    return kErrOpenEncode;
  }
  setListener(listener);
  return SendTrans(*request, kRoleOpenAccount, kOpOpenBind);
}

void SGNHelper::tranSuccessOpenBind(Nalvo64_NalvyTranSdk* engine, const std::string& data) {
  corvane::im::oidb::cmd0x601::RspBody body;
  if (!ReadOidbReply("tranSuccessOpenBind", engine, data, &body)) return;
  auto target = std::dynamic_pointer_cast<SGNOpenBindListener>(listener());
  if (!target) {
    NALVO64_LOG(1, "need OnOpenBindSuccess");
    return;
  }
  target->OnOpenBindSuccess();
}

int32_t SGNHelper::SGNOpenQuery(uint32_t accountType, const std::string& openAppid,
                                const std::string& openId, const std::string& accessToken,
                                std::shared_ptr<SGNOpenQueryListener> listener) {
  const auto held = lock();
  if (inProgress_) {
    NALVO64_LOG(2, "Has in Process, return error");
    return kErrHasInProcess;
  }
  if (!listener) return kErrOpenEncode;
  corvane::im::oidb::cmd0x602::ReqBody body;
  auto* entry = body.add_open_accounts();
  entry->set_account_type(accountType);
  entry->set_open_appid(openAppid);
  entry->set_open_id(openId);
  entry->set_sdk_appid(appid_);
  entry->set_access_token(accessToken);
  const std::optional<std::string> request =
      SGNPackOidb(OpenHead(kSGNOidbCmdOpenQuery, kOpenQueryServiceType), body);
  if (!request) {
    NALVO64_LOG(2, "encoding error");
    return kErrOpenEncode;
  }
  setListener(listener);
  return SendTrans(*request, kRoleOpenAccount, kOpOpenQuery);
}

void SGNHelper::tranSuccessOpenQuery(Nalvo64_NalvyTranSdk* engine, const std::string& data) {
  corvane::im::oidb::cmd0x602::RspBody body;
  if (!ReadOidbReply("tranSuccessOpenQuery", engine, data, &body)) return;
  if (body.users_size() != 1) {
    tranFailed_v2(engine, kErrOidbReply, std::nullopt);
    return;
  }
  auto target = std::dynamic_pointer_cast<SGNOpenQueryListener>(listener());
  if (!target) {
    NALVO64_LOG(1, "need OnOpenQuerySuccess:");
    return;
  }
  target->OnOpenQuerySuccess(body.users(0).query_result());
}

int32_t SGNHelper::SGNOpenAccessToken(uint32_t accountType, const std::string& code,
                                      std::shared_ptr<SGNOpenAccessTokenListener> listener) {
  const auto held = lock();
  if (inProgress_) {
    NALVO64_LOG(2, "Has in Process, return error");
    return kErrHasInProcess;
  }
  if (!listener) return kErrOpenEncode;
  corvane::im::oidb::cmd0x483::ReqBody body;
  body.set_sdk_appid(appid_);
  body.set_account_type(accountType);
  body.set_code(code);
  const std::optional<std::string> request =
      SGNPackOidb(OpenHead(kSGNOidbCmdAccessToken, kAccessTokenServiceType), body);
  if (!request) {
    NALVO64_LOG(2, "encoding error");
    return kErrOpenEncode;
  }
  setListener(listener);
  return SendTrans(*request, kRoleAccessToken, kOpOpenAccessToken);
}

void SGNHelper::tranSuccessOpenAccessToken(Nalvo64_NalvyTranSdk* engine,
                                           const std::string& data) {
  corvane::im::oidb::OIDBHead head;
  corvane::im::oidb::cmd0x483::RspBody body;
  if (!SGNUnpackOidb(data, &head, &body)) {
    tranFailed_v2(engine, kErrOidbReply, std::nullopt);
    return;
  }
  if (head.uint32_result() != 0) {
    const int32_t result = int32_t(head.uint32_result());
    NALVO64_LOG(1, plat::text::format("tranSuccessOpenAccessToken ret %d", result));
    tranFailed_v2(engine, result,
                  body.error_text().empty() ? OIDBErrorCode2Msg(result) : body.error_text());
    return;
  }
  if (!body.has_token()) {
    tranFailed_v2(engine, kErrOidbReply, std::nullopt);
    return;
  }
  const auto& token = body.token();
  SGNTokenInfo info;
  info.openid = token.openid();
  info.accessToken = token.access_token();
  info.refreshToken = token.refresh_token();
  info.scope = token.scope();
  info.unionid = token.unionid();
  info.expireTime = plat::Clock::current().wallNow() + std::chrono::seconds(token.expires_in());
  auto target = std::dynamic_pointer_cast<SGNOpenAccessTokenListener>(listener());
  if (!target) {
    NALVO64_LOG(1, "need OnOpenAccessTokenSuccess:");
    return;
  }
  target->OnOpenAccessTokenSuccess(info);
}
