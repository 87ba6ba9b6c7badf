// The access point's built-in commands: the transport's own ("Client.CorrectTime",
// "Heartbeat.Alive", the echo of "SSO.HelloPush"), the status registration
// and heartbeat, the device report, the connection reports, and the
// configuration endpoint's server lists.
#include <optional>
#include <utility>

#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/DrxSDK/source/net/SsoWire.h"
#include "imkit/imcore/src/SsoListCipher.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imkit/imcore/src/pbgen/commands/SsoListPackage.h"
#include "monitor.pb.h"
#include "ssolist.pb.h"
#include "svccmd_im_status_stat_hello.pb.h"
#include "svccmd_im_status_stat_reg.pb.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

namespace mobroute = corvane::im::velquin::mobroute;

// Command of the server-list packages that answer a request or are pushed.
constexpr uint16_t kCommandServerList = 3;
// The first byte of a routing package.
constexpr uint8_t kRoutingPackageStart = 0x02;

void appendBE(std::string& out, uint32_t v, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

SsoReply dataReply(std::string data) {
  SsoReply reply;
  reply.data = std::move(data);
  return reply;
}

}  // namespace

bool signedIn(const SsoRequestRecord& request) { return request.encryptionType == kSsoEncryptSessionKey; }

std::optional<std::string> readConnReport(const std::string& body) {
  // A big-endian length that counts itself, then the report.
  ssowire::SsoReader reader(body);
  std::string report;
  if (!reader.string32(&report) || reader.remaining() != 0) return std::nullopt;
  Corvane::Yor::Monitor::Request parsed;
  if (!parsed.ParseFromString(report)) return std::nullopt;
  return report;
}

void ImServer::Impl::installBuiltinHandlers() {
  std::lock_guard<std::mutex> lock(mutex);
  handlers[kCmdCorrectTime] = [this](const SsoRequestRecord&) -> std::optional<SsoReply> {
    std::string data;
    appendBE(data, 8, 4);
    appendBE(data, now(), 4);
    return dataReply(std::move(data));
  };
  handlers[kCmdHeartbeatAlive] = [](const SsoRequestRecord&) -> std::optional<SsoReply> {
    return dataReply(imcore::frameSsoBody("").value_or(""));
  };
  // The client's echo of a hello push expects no answer.
  handlers[kCmdHelloPush] = [](const SsoRequestRecord&) -> std::optional<SsoReply> {
    return std::nullopt;
  };
  handlers[kCmdUserData] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    {
      std::lock_guard<std::mutex> l(mutex);
      userData.push_back(request.body);
    }
    return SsoReply{};
  };
  handlers[kCmdConnReport] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    std::optional<std::string> report = readConnReport(request.body);
    if (!report) {
      log("connection report does not parse");
      return std::nullopt;
    }
    {
      std::lock_guard<std::mutex> l(mutex);
      connReports.push_back(*report);
    }
    return SsoReply{};
  };
  handlers[kCmdStatReg] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    _n_::im::im_service::stat_reg::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("status registration body does not parse");
      return std::nullopt;
    }
    _n_::im::im_service::stat_reg::RspBody rsp;
    // Only a signed-in account registers its user, and only its own: the
    // relay's refusals otherwise, with none of the registration's answer.
    std::optional<std::pair<uint32_t, const char*>> refusal;
    if (!signedIn(request)) {
      log("status registration refused: nobody signed in on the connection");
      refusal.emplace(ImServer::kRelayRefusedSignedOut, kTextNotSignedIn);
    } else if (body.has_tinyid() && body.tinyid() != tinyIdOfAccount(request.account)) {
      log("status registration refused: the body names another user than " + request.account);
      refusal.emplace(ImServer::kRelayRefusedOtherAccount, kTextOtherAccount);
    }
    if (refusal) {
      rsp.mutable_result()->set_code(refusal->first);
      rsp.mutable_result()->set_message(refusal->second);
      rsp.set_errmsg(refusal->second);
      auto framed = imcore::frameSsoMessage(rsp);
      if (!framed) return std::nullopt;
      return dataReply(std::move(*framed));
    }
    uint32_t interval;
    {
      std::lock_guard<std::mutex> l(mutex);
      rsp.mutable_result()->set_code(statusResultCode);
      interval = helloInterval;
    }
    rsp.set_server_time(now());
    rsp.set_client_ip(request.peerAddress);
    // In network byte order: the value with its four bytes reversed.
    rsp.set_client_port(__builtin_bswap32(request.peerPort));
    rsp.set_hello_interval(interval);
    auto framed = imcore::frameSsoMessage(rsp);
    if (!framed) return std::nullopt;
    return dataReply(std::move(*framed));
  };
  handlers[kCmdStatHello] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    _n_::im::im_service::stat_hello::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("status heartbeat body does not parse");
      return std::nullopt;
    }
    _n_::im::im_service::stat_hello::RspBody rsp;
    {
      std::lock_guard<std::mutex> l(mutex);
      rsp.mutable_result()->set_code(statusResultCode);
      rsp.set_hello_interval(helloInterval);
    }
    auto framed = imcore::frameSsoMessage(rsp);
    if (!framed) return std::nullopt;
    return dataReply(std::move(*framed));
  };
}

std::vector<ServerAddress> ImServer::Impl::tcpList() const {
  if (!options.tcpList.empty()) return options.tcpList;
  return {{options.bindAddress, tcpPort}};
}

std::vector<ServerAddress> ImServer::Impl::httpList() const {
  if (!options.httpList.empty()) return options.httpList;
  return {{options.bindAddress, httpPort}};
}

std::string ImServer::Impl::serverListPackage(uint32_t sequence) const {
  mobroute::MobRouteSSOList list;
  list.set_uint32_timeout(serverListTimeout);
  for (const auto& server : tcpList()) {
    auto* entry = list.add_rpt_msg_tcp_list();
    entry->set_str_ip(server.address);
    entry->set_uint32_port(server.port);
  }
  for (const auto& server : httpList()) {
    auto* entry = list.add_rpt_msg_http_list();
    entry->set_str_ip(server.address);
    entry->set_uint32_port(server.port);
  }
  return imcore::BuildSsoListPackage(kCommandServerList, sequence, list.SerializeAsString());
}

std::optional<ConfigListRequest> readConfigListRequest(const std::string& body,
                                                       const std::string& key) {
  if (key.size() != imcore::SsoListCipher::kKeySize) return std::nullopt;
  std::string plain;
  if (!imcore::SsoListCipher::Instance().Decrypt(body.data(), body.size(),
                                                 reinterpret_cast<const uint8_t*>(key.data()),
                                                 &plain)) {
    return std::nullopt;
  }
  ConfigListRequest request;
  request.body = body;
  std::string_view message = plain;
  request.framed = !plain.empty() && static_cast<uint8_t>(plain[0]) == kRoutingPackageStart;
  if (request.framed) {
    const std::optional<std::string_view> inner = imcore::SsoListPackageMessage(plain);
    if (!inner) return std::nullopt;
    message = *inner;
    // Start mark, length, version and command come before the sequence.
    ssowire::SsoReader head(plain);
    head.skip(9);
    head.u32(&request.sequence);
  }
  // A full parse: a message without one of its required fields is refused.
  mobroute::MobRouteSSOListReq parsed;
  if (!parsed.ParseFromArray(message.data(), static_cast<int>(message.size()))) return std::nullopt;
  request.tag1 = parsed.uint32_tag1();
  request.tag2 = parsed.str_tag2();
  request.carrierCode = parsed.str_carrier_code();
  request.netType = parsed.uint32_net_type();
  request.appId = parsed.uint32_app_id();
  request.deviceId = parsed.str_device_id();
  return request;
}

std::optional<std::string> ImServer::Impl::handleConfigList(const std::string& body) {
  std::optional<ConfigListRequest> request = readConfigListRequest(body, ssoListKey);
  if (!request) return std::nullopt;
  // A framed request's answer takes its sequence number; the bare form
  // carries none, and its answer says 0.
  const std::string answer = serverListPackage(request->framed ? request->sequence : 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    configListRequests.push_back(std::move(*request));
  }
  return imcore::SsoListCipher::Instance().Encrypt(
      answer.data(), answer.size(), reinterpret_cast<const uint8_t*>(ssoListKey.data()));
}

}  // namespace testnet
