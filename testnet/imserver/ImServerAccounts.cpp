// The access point's account commands: the identifier and tiny-id
// conversions over its identifier table, and the big-data transfer's keys
// and servers ("IMBDH.GetKeyAndIp").
#include <arpa/inet.h>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "open_bdh.pb.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "svccmd_im_open_userid_to_tinyid.pb.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

namespace u2t = corvane::im::im_service::im_open::userid_to_tinyid;
namespace t2u = corvane::im::im_service::im_open::tinyid_to_userid;
using corvane::im::GetPicAddrAndKeyRspBody;
using corvane::im::im_service::im_open::common::ZELUserId;

constexpr const char* kCmdUserIdToTinyId = "openim.pbuseridtotinyid";
constexpr const char* kCmdTinyIdToUserId = "openim.pbtinyidtouserid";
constexpr const char* kCmdGetKeyAndIp = "IMBDH.GetKeyAndIp";
constexpr uint32_t kServiceUpload = 1;
constexpr uint32_t kServiceDownload = 4;
constexpr uint32_t kIpTypeUsable = 1;

void fillUserId(const ImAccountId& account, ZELUserId* id) {
  id->set_bytes_uidtype(account.accountType);
  id->set_uint32_userappid(account.appId);
  id->set_bytes_userid(account.identifier);
  id->set_uint64_tinyid(account.tinyid);
  if (account.uin != 0) id->set_uint64_uin(account.uin);
}

// The address in the wire form: its octets in network order as a fixed32,
// the port with its bytes swapped.
void addAddress(GetPicAddrAndKeyRspBody::SrvAddrs* group, const ServerAddress& server) {
  in_addr address{};
  if (inet_pton(AF_INET, server.address.c_str(), &address) != 1) return;
  auto* addr = group->add_addrs();
  addr->set_ip_type(kIpTypeUsable);
  addr->set_ip(address.s_addr);
  addr->set_port(htons(static_cast<uint16_t>(server.port)));
}

}  // namespace

void ImServer::addAccount(const ImAccountId& account) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->accountsById[account.identifier] = account;
  impl_->accountsByTinyId[account.tinyid] = account;
}

void ImServer::setTransferKeys(const TransferKeys& keys) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->transferKeys = keys;
}

void ImServer::Impl::installAccountHandlers() {
  std::lock_guard<std::mutex> lock(mutex);
  handlers[kCmdUserIdToTinyId] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    u2t::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("identifier conversion body does not parse");
      return std::nullopt;
    }
    u2t::RspBody rsp;
    rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
    std::lock_guard<std::mutex> l(mutex);
    for (const ZELUserId& id : body.rpt_msg_user_id()) {
      auto it = accountsById.find(id.bytes_userid());
      if (it == accountsById.end()) continue;
      fillUserId(it->second, rsp.add_rpt_msg_user_id());
    }
    return framedReply(rsp);
  };
  handlers[kCmdTinyIdToUserId] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    t2u::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("tiny-id conversion body does not parse");
      return std::nullopt;
    }
    t2u::RspBody rsp;
    rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
    std::lock_guard<std::mutex> l(mutex);
    for (uint64_t tinyid : body.rpt_uint64_tiny_id()) {
      auto it = accountsByTinyId.find(tinyid);
      if (it == accountsByTinyId.end()) continue;
      fillUserId(it->second, rsp.add_rpt_msg_user_id());
    }
    return framedReply(rsp);
  };
  handlers[kCmdGetKeyAndIp] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    corvane::im::GetPicAddrAndKeyReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("transfer key request body does not parse");
      return std::nullopt;
    }
    GetPicAddrAndKeyRspBody rsp;
    std::lock_guard<std::mutex> l(mutex);
    rsp.set_transfer_sig(transferKeys.transferSig);
    rsp.set_session_key(transferKeys.sessionKey);
    auto* upload = rsp.add_srv_addrs();
    upload->set_service_type(kServiceUpload);
    for (const ServerAddress& server : transferKeys.uploadServers) addAddress(upload, server);
    upload->set_service_data(transferKeys.uploadServiceData);
    auto* download = rsp.add_srv_addrs();
    download->set_service_type(kServiceDownload);
    for (const ServerAddress& server : transferKeys.downloadServers) addAddress(download, server);
    auto* key = download->mutable_auth_key();
    key->set_auth_key_version(transferKeys.authKeyVersion);
    key->set_auth_key(transferKeys.authKey);
    key->set_auth_key_param(transferKeys.authKeyParam);
    return framedReply(rsp);
  };
}

}  // namespace testnet
