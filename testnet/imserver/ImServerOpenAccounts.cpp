// The login service's outside (open) accounts inside "nalvo64.trans_emp":
// the open-account sign-in (OIDB 0xa0b, service type 1) answered with the
// exchange's tickets and the bound identifier, binding (0x601), the query
// of an open id (0x602) and the access token for an authorisation code
// (0x483). A scripted result answers a command in their place.
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "oidb/cmd0x483.pb.h"
#include "oidb/cmd0x601.pb.h"
#include "oidb/cmd0x602.pb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

constexpr size_t kOpenTgtSize = 64;

std::string OpenReplyFrame(uint32_t command, uint32_t serviceType, uint32_t result,
                           const google::protobuf::MessageLite& body) {
  corvane::im::oidb::OIDBHead head;
  head.set_uint32_command(command);
  head.set_uint32_service_type(serviceType);
  head.set_uint32_result(result);
  return SGNPackOidb(head, body).value_or("");
}

}  // namespace

void ImServer::Impl::installOpenHandlersLocked() {
  openAccounts.clear();
  accessCodes.clear();
  openResults.clear();
  transferHandlers[kSGNOidbCmdOpenBind] = [this](const TransferRecord& r) {
    return answerOpenBind(r);
  };
  transferHandlers[kSGNOidbCmdOpenQuery] = [this](const TransferRecord& r) {
    return answerOpenQuery(r);
  };
  transferHandlers[kSGNOidbCmdAccessToken] = [this](const TransferRecord& r) {
    return answerAccessToken(r);
  };
}

std::optional<TransferAnswer> ImServer::Impl::answerOpenLogin(const TransferRecord& record) {
  corvane::im::oidb::OIDBHead head;
  corvane::im::oidb::cmd0xa0b::ReqBody request;
  corvane::im::oidb::cmd0xa0b::RspBody reply;
  TransferAnswer answer;
  SGNUnpackOidb(record.body, &head, &request);
  const uint32_t serviceType = head.uint32_service_type();
  std::lock_guard<std::mutex> lock(mutex);
  auto scripted = openResults.find(kSGNOidbCmdExchange);
  if (scripted != openResults.end()) {
    answer.body = OpenReplyFrame(kSGNOidbCmdExchange, serviceType, scripted->second.first, reply);
    return answer;
  }
  auto found = openAccounts.find(request.account());
  if (found == openAccounts.end() || found->second.accessToken != request.credential() ||
      found->second.openAppid != request.open_appid() ||
      found->second.accountType != request.account_type() || found->second.identifier.empty()) {
    answer.body = OpenReplyFrame(kSGNOidbCmdExchange, serviceType, ImServer::kOpenBadToken, reply);
    return answer;
  }
  OpenAccount& account = found->second;
  if (account.uin == 0) account.uin = nextExchangeUin++;
  IssuedLogin issued;
  issued.tgt = randomText(kOpenTgtSize);
  std::tie(issued.d2, issued.d2Key) = newTicketLocked(std::to_string(account.uin));
  issuedExchanges[account.uin] = issued;
  reply.set_uin(account.uin);
  reply.set_tgt(issued.tgt);
  reply.set_d2(issued.d2);
  reply.set_d2_key(issued.d2Key);
  reply.set_identifier(account.identifier);
  answer.body = OpenReplyFrame(kSGNOidbCmdExchange, serviceType, 0, reply);
  return answer;
}

std::optional<TransferAnswer> ImServer::Impl::answerOpenBind(const TransferRecord& record) {
  corvane::im::oidb::OIDBHead head;
  corvane::im::oidb::cmd0x601::ReqBody request;
  corvane::im::oidb::cmd0x601::RspBody reply;
  TransferAnswer answer;
  const bool read = SGNUnpackOidb(record.body, &head, &request);
  const uint32_t serviceType = head.uint32_service_type();
  auto result = [&](uint32_t code) {
    answer.body = OpenReplyFrame(kSGNOidbCmdOpenBind, serviceType, code, reply);
    return answer;
  };
  std::lock_guard<std::mutex> lock(mutex);
  auto scripted = openResults.find(kSGNOidbCmdOpenBind);
  if (scripted != openResults.end()) return result(scripted->second.first);
  auto found = read ? openAccounts.find(request.open_account().open_id()) : openAccounts.end();
  if (found == openAccounts.end() ||
      found->second.accessToken != request.open_sig().access_token() ||
      found->second.openAppid != request.open_account().open_appid())
    return result(ImServer::kOpenBadToken);
  const std::string& identifier = request.user_account().identifier();
  auto sig = userSigs.find({request.sdk_appid(), identifier});
  if (identifier.empty() || sig == userSigs.end() ||
      sig->second.userSig != request.user_account().user_sig())
    return result(ImServer::kExchangeBadUserSig);
  OpenAccount& account = found->second;
  if (!account.identifier.empty() && account.identifier != identifier)
    return result(ImServer::kOpenHasBind);
  if (sig->second.uin == 0) sig->second.uin = nextExchangeUin++;
  account.identifier = identifier;
  account.uin = sig->second.uin;
  return result(0);
}

std::optional<TransferAnswer> ImServer::Impl::answerOpenQuery(const TransferRecord& record) {
  corvane::im::oidb::OIDBHead head;
  corvane::im::oidb::cmd0x602::ReqBody request;
  corvane::im::oidb::cmd0x602::RspBody reply;
  TransferAnswer answer;
  SGNUnpackOidb(record.body, &head, &request);
  std::lock_guard<std::mutex> lock(mutex);
  auto scripted = openResults.find(kSGNOidbCmdOpenQuery);
  uint32_t code = 0;
  if (scripted != openResults.end()) {
    code = scripted->second.first;
  } else {
    for (const auto& asked : request.open_accounts()) {
      auto found = openAccounts.find(asked.open_id());
      const bool bound = found != openAccounts.end() && !found->second.identifier.empty() &&
                         found->second.openAppid == asked.open_appid();
      reply.add_users()->set_query_result(bound ? 0 : 1);
    }
  }
  answer.body = OpenReplyFrame(kSGNOidbCmdOpenQuery, head.uint32_service_type(), code, reply);
  return answer;
}

std::optional<TransferAnswer> ImServer::Impl::answerAccessToken(const TransferRecord& record) {
  corvane::im::oidb::OIDBHead head;
  corvane::im::oidb::cmd0x483::ReqBody request;
  corvane::im::oidb::cmd0x483::RspBody reply;
  TransferAnswer answer;
  SGNUnpackOidb(record.body, &head, &request);
  uint32_t code = 0;
  std::lock_guard<std::mutex> lock(mutex);
  auto scripted = openResults.find(kSGNOidbCmdAccessToken);
  auto found = accessCodes.find(request.code());
  if (scripted != openResults.end()) {
    code = scripted->second.first;
    reply.set_error_text(scripted->second.second);
  } else if (found == accessCodes.end()) {
    code = ImServer::kOpenBadToken;
  } else {
    auto* token = reply.mutable_token();
    token->set_access_token(found->second.accessToken);
    token->set_expires_in(found->second.expiresIn);
    token->set_refresh_token(found->second.refreshToken);
    token->set_openid(found->second.openId);
    token->set_scope(found->second.scope);
    token->set_unionid(found->second.unionid);
  }
  answer.body = OpenReplyFrame(kSGNOidbCmdAccessToken, head.uint32_service_type(), code, reply);
  return answer;
}

void ImServer::addOpenAccount(const OpenAccount& account) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->openAccounts[account.openId] = account;
}

std::optional<OpenAccount> ImServer::openAccount(const std::string& openId) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->openAccounts.find(openId);
  if (found == impl_->openAccounts.end()) return std::nullopt;
  return found->second;
}

void ImServer::addAccessCode(const AccessCode& code) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->accessCodes[code.code] = code;
}

void ImServer::setOpenResult(uint32_t command, uint32_t result, const std::string& errorText) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (result == 0) {
    impl_->openResults.erase(command);
  } else {
    impl_->openResults[command] = {result, errorText};
  }
}

}  // namespace testnet
