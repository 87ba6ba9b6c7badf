// The user's hooks into the big-data transfer: uploads, download addresses,
// cancellation, progress, recompression, and the refresh of the transfer's
// keys and server addresses ("IMBDH.GetKeyAndIp").
#include <arpa/inet.h>

#include <atomic>
#include <memory>

#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/UserBdhCallBacks.h"
#include "open_bdh.pb.h"

namespace imcore {

namespace {

// Constant fields of the key-and-address request.
constexpr uint64_t kLoginSigType = 35;
constexpr uint32_t kClientKind = 3;
constexpr uint32_t kServiceTypes[] = {1, 2, 4};
constexpr uint32_t kServiceUpload = 1;
// Reply groups are matched against this number and the one above. Type 2 is requested as well, but
// no branch here picks its group out.
constexpr uint32_t kServiceDownload = 4;
// Picture uploads: business id and level.
constexpr uint32_t kPicBusinessId = 1;
constexpr uint32_t kPicLevel = 0;

// The client address text as the 32-bit network-order value; 0 when it is
// no dotted-decimal IPv4 address.
uint32_t ClientIpValue(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return 0;
  return address.s_addr;
}

// The reply as it may be logged: without the transfer's signature, session
// key and download key.
std::string LoggableReply(corvane::im::GetPicAddrAndKeyRspBody reply) {
  // The reply is taken by value, so the clearing touches a copy and the caller can still apply the
  // keys from its own object.
  reply.clear_transfer_sig();
  reply.clear_session_key();
  for (auto& group : *reply.mutable_srv_addrs()) {
    // mutable_auth_key() would create the sub-message where it is absent and so alter the logged
    // bytes, hence the presence check.
    if (group.has_auth_key()) group.mutable_auth_key()->clear_auth_key();
  }
  return BytesToHexString(reply.SerializeAsString());
}

// Sets the session keys first, then routes each address group by its service type. A group of
// another type is passed over, and a reply without groups changes only the session keys.
void ApplyKeyAndAddresses(openbdh::BdhMgr& bdh, const corvane::im::GetPicAddrAndKeyRspBody& reply) {
  bdh.setSessionKeys(reply.transfer_sig(), reply.session_key());
  for (const auto& group : reply.srv_addrs()) {
    if (group.service_type() == kServiceDownload) {
      std::vector<openbdh::DownloadServer> servers;
      for (const auto& addr : group.addrs()) {
        // Addresses with ip_type 0 are dropped. If that leaves none, the setter below is still
        // called, with an empty list.
        if (addr.ip_type() == 0) continue;
        servers.push_back({addr.ip(), static_cast<uint16_t>(addr.port())});
      }
      const auto& key = group.auth_key();
      bdh.setDownloadServers(servers, key.auth_key(), key.auth_key_param(),
                             key.auth_key_version());
    } else if (group.service_type() == kServiceUpload) {
      std::vector<sockaddr_in> servers;
      for (const auto& addr : group.addrs()) {
        if (addr.ip_type() == 0) continue;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = static_cast<uint16_t>(addr.port());
        address.sin_addr.s_addr = addr.ip();
        servers.push_back(address);
      }
      bdh.setUploadServers(servers, group.service_data());
    }
  }
}

}  // namespace

void UserImp::UpdatePicAddrAndKey() {
  corvane::im::GetPicAddrAndKeyReqBody request;
  request.set_tinyid(GetSelfUser()->tinyid_str);
  request.set_client_ip(ClientIpValue(IMCoreCtx::GetInstance().GetClientAddress()));
  auto* sig = request.mutable_login_sig();
  sig->set_sig_type(kLoginSigType);
  sig->set_app_id(sdk_app_id());
  sig->set_sig(a2());
  request.set_client_kind(kClientKind);
  for (uint32_t type : kServiceTypes) request.add_service_types(type);
  request.set_app_id(IMCoreCtx::GetInstance().GetConfig().transport_app_id);
  std::string body;
  request.SerializeToString(&body);

  // The closure holds the identifier instead of this, because the user may be gone when the reply
  // comes. The handler looks the user up again, and the shared_ptr keeps it alive while the keys
  // are applied. An identifier that is no longer known yields the placeholder, whose own manager
  // then takes the keys.
  const std::string owner = identifier();
  auto* closure = new Closure<EnvRequestClosure>(
      [owner](const std::string& bytes) {
        corvane::im::GetPicAddrAndKeyRspBody reply;
        // An unreadable reply is dropped without a log line, leaving the manager's present keys
        // and addresses in place.
        if (!reply.ParseFromString(bytes)) return;
        IMCORE_LOGD("GetPicAddrAndKey rsp: %s\n", LoggableReply(reply).c_str());
        std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(owner);
        if (openbdh::BdhMgr* bdh = user->GetBdhMgr()) ApplyKeyAndAddresses(*bdh, reply);
      },
      [](int code, const std::string& text) {
        IMCORE_LOGE("GetPicAddrAndKey failed: code=%d, desc=%s", code, text.c_str());
      });
  SSORequest(kCmdGetKeyAndIp, body, closure, 0);
}

int UserImp::SubmitUploadTask(const std::string& path, IImageUploadCallback* callback,
                              int extra) {
  openbdh::BdhMgr* bdh = GetBdhMgr();
  if (!MessageManagerReady() || bdh == nullptr) {
    IMCORE_LOGE("need to init before upload image");
    return 0;
  }
  // The adapter may be gone when submit returns (a refusal deletes it), so
  // the id reaches it through state of its own.
  auto taskId = std::make_shared<std::atomic<int32_t>>(0);
  auto* adapter = new PicUpCallBack(taskId, callback, identifier());
  const int32_t result = bdh->submitBdhUpTask(path, kPicBusinessId, adapter, kPicLevel, extra);
  // Only a positive result is stored as the task id. On 0 or below the shared value stays 0, while
  // the caller still receives the result itself.
  if (result > 0) taskId->store(result);
  return result;
}

int UserImp::ApplyDownloadFile(const std::string& uuid, uint32_t type,
                               IApplyDownloadFileCallback* callback) {
  // Returns before the adapter is allocated, so the callback hears nothing from this call and 0 is
  // the only sign.
  if (!MessageManagerReady()) return 0;
  return GetBdhMgr()->applyDownload(uuid, type, new ApplyDownloadVideoCallBack(type, callback));
}

int UserImp::CancelAllBdhTask() {
  openbdh::BdhMgr* bdh = GetBdhMgr();
  // Depends on the transfer manager alone, not on the message manager being ready; -1 means there
  // is no transfer manager.
  return bdh != nullptr ? bdh->cancelAllBdhTask() : -1;
}

void UserImp::CancelBdhTask(int taskId) {
  if (MessageManagerReady()) GetBdhMgr()->cancelBdhTask(taskId);
}

int UserImp::GetBdhTaskProgress(int taskId) {
  if (!MessageManagerReady()) return 0;
  return GetBdhMgr()->getBdhTaskProgress(taskId);
}

int UserImp::CompressPic(const std::string& source, const std::string& destination, int level) {
  // Here 1 is the not-ready answer, where the neighbouring methods use 0; the placeholder user
  // answers the same.
  if (!MessageManagerReady()) return 1;
  return GetBdhMgr()->compressPic(source, destination, static_cast<uint32_t>(level));
}

}  // namespace imcore
