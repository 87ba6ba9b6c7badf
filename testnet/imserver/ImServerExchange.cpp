// The login service's ticket exchange inside "nalvo64.trans_emp": an OIDB
// 0xa0b request of service type 2 carrying (appid, identifier, user
// signature) is checked against the signatures tests registered and
// answered with the account's uin, a TGT and a D2 ticket whose session key the access point files in
// its ticket table, so the transport's frames of that uin decrypt under it.
// Service type 1, the open-account sign-in, is answered in
// ImServerOpenAccounts.cpp.
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

constexpr uint32_t kExchangeServiceType = 2;
constexpr uint32_t kOpenLoginServiceType = 1;
constexpr size_t kTgtSize = 64;

std::string Frame(uint32_t result, const google::protobuf::MessageLite& body) {
  corvane::im::oidb::OIDBHead head;
  head.set_uint32_command(kSGNOidbCmdExchange);
  head.set_uint32_service_type(kExchangeServiceType);
  head.set_uint32_result(result);
  return SGNPackOidb(head, body).value_or("");
}

}  // namespace

std::optional<TransferAnswer> ImServer::Impl::answerExchange(const TransferRecord& record) {
  corvane::im::oidb::OIDBHead head;
  corvane::im::oidb::cmd0xa0b::ReqBody request;
  corvane::im::oidb::cmd0xa0b::RspBody reply;
  TransferAnswer answer;
  if (SGNUnpackOidb(record.body, &head, &request) &&
      head.uint32_service_type() == kOpenLoginServiceType) {
    return answerOpenLogin(record);
  }
  if (!SGNUnpackOidb(record.body, &head, &request) ||
      head.uint32_service_type() != kExchangeServiceType) {
    log("ticket exchange request does not read");
    answer.body = Frame(ImServer::kExchangeBadUserSig, reply);
    return answer;
  }
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = userSigs.find({request.sdk_appid(), request.account()});
    known = found != userSigs.end() && request.has_credential() &&
            found->second.userSig == request.credential();
    if (known) {
      UserSigEntry& entry = found->second;
      if (entry.uin == 0) entry.uin = nextExchangeUin++;
      IssuedLogin issued;
      issued.tgt = randomText(kTgtSize);
      std::tie(issued.d2, issued.d2Key) = newTicketLocked(std::to_string(entry.uin));
      issuedExchanges[entry.uin] = issued;
      reply.set_uin(entry.uin);
      reply.set_tgt(issued.tgt);
      reply.set_d2(issued.d2);
      reply.set_d2_key(issued.d2Key);
    }
  }
  if (!known) {
    // `log` takes the mutex itself.
    log("ticket exchange refused for " + request.account());
    answer.body = Frame(ImServer::kExchangeBadUserSig, reply);
    return answer;
  }
  answer.body = Frame(0, reply);
  return answer;
}

void ImServer::addUserSig(uint32_t appid, const std::string& identifier,
                          const std::string& userSig, uint64_t uin) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->userSigs[{appid, identifier}] = {userSig, uin};
}

std::optional<IssuedLogin> ImServer::issuedExchange(uint64_t uin) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  const auto found = impl_->issuedExchanges.find(uin);
  if (found == impl_->issuedExchanges.end()) return std::nullopt;
  return found->second;
}

}  // namespace testnet
