#include "imkit/DrxSDK/source/service/CConfigModule.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "commands/SsoListPackage.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/CNetworkRequestSO.h"
#include "imkit/DrxSDK/source/base/CNetworkResponseSO.h"
#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/base/DRXKeySettings.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "ssolist.pb.h"

namespace {

constexpr const char* kListTag = "@SL";
constexpr const char* kMarkerError = "invalid p  push pkg";
// The server-list request's field 2.
constexpr const char* kRequestTag2 = "0";
constexpr size_t kCorrectTimeReplySize = 8;
constexpr int32_t kKindFirst = 1;
constexpr int32_t kKindLast = 4;
constexpr int32_t kKindAfterCheck = 2;
constexpr int32_t kReportOk = 0;
constexpr int32_t kReportFailed = 1;
constexpr int32_t kFetchTimeout = 30;

std::atomic<int64_t>& lastFailFetchTime() {
  static std::atomic<int64_t> t{0};
  return t;
}

std::atomic<int32_t>& Environment() {
  static std::atomic<int32_t> env{0};
  return env;
}

int64_t ConfigNowSeconds() { return plat::Clock::current().unixMillis() / 1000; }

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

int32_t DecimalAt(const std::string& text, size_t pos) {
  return int32_t(std::strtol(text.c_str() + pos, nullptr, 10));
}

// The configuration server's key: the server set's server-list key.
bool ListKey(DRXCCrypt* crypt) {
  const auto key = imcore::SsoListKeyFromSettings(DRXKeySettings::ServerSet());
  if (!key) return false;
  crypt->Init(0, 0);
  crypt->SetKey(key->data(), int32_t(key->size()));
  return true;
}

void ReportFetch(int32_t kind, int32_t result) {
  if (kind == kKindAfterCheck) DRXRDMEventReporter::instance().updateConnAndRecvEvent_HttpRequestRes(result);
}

}  // namespace

void CConfigModule::SetAccessEnvironment(int32_t env) { Environment().store(env); }
int32_t CConfigModule::AccessEnvironment() { return Environment().load(); }

void CConfigModule::resetForTesting() {
  lastFailFetchTime().store(0);
  Environment().store(0);
}

void CConfigModule::SetSsoServer(const std::string& host, int32_t port, int32_t protocol) {
  ssoHost_ = host;
  ssoPort_ = port;
  ssoProtocol_ = protocol & 0xff;
}

bool CConfigModule::GetSsoServer(std::string* host, int32_t* port, int32_t* protocol) {
  if (ssoHost_.empty() && !ReadSsoConfigFile()) return false;
  *host = ssoHost_;
  *port = ssoPort_;
  *protocol = ssoProtocol_;
  return true;
}

bool CConfigModule::ReadSsoConfigFile() {
  const std::string path = DRXFileUtil::GetSsoConfigPath();
  if (!plat::FileManager::fileExists(path)) return false;
  if (AccessEnvironment() != kAccessTestEnvironment) {
    DRX_LOG(2, kDrxTagGeneral, "sso_config.txt ignored: not the test environment");
    return false;
  }
  std::string text;
  if (!DRXFileUtil::DeSerialize(path, false, &text)) return false;
  const size_t ip = text.find("ip=");
  if (ip == std::string::npos) return false;
  const size_t port = text.find("port=", ip + 3);
  if (port == std::string::npos) return false;
  const std::string host = Trim(text.substr(ip + 3, port - ip - 3));
  if (host.empty()) return false;
  const size_t protocol = text.find("protocol=", port + 5);
  SetSsoServer(host, DecimalAt(text, port + 5),
               protocol == std::string::npos ? 0 : DecimalAt(text, protocol + 9));
  return true;
}

// --- clock correction and hello pushes ----------------------------------------

void CConfigModule::SendCorrectTime(bool force) {
  if (force) correctTimePending_ = true;
  if (!correctTimePending_) return;
  auto* packets = DrxGlobals::shared().packetModule;
  if (!packets) return;
  auto request = std::make_unique<CNetworkRequestSO>();
  request->seq = NetSeqIdMgr::shared().NextNetSeq();
  request->isNotResend = 1;
  request->event.cmd = kCmdCorrectTime;
  request->event.data = std::string("\x00\x00\x00\x04", 4);
  packets->ResendPacket(std::move(request));
}

bool CConfigModule::OnConfigPacket(const CNetworkResponseSO& response, int64_t costMs,
                                   int64_t recvTimeMs) {
  const std::string& cmd = response.event.cmd;
  if (cmd == kCmdCorrectTime) {
    HandleCorrectTime(response, costMs, recvTimeMs);
    return true;
  }
  if (cmd == kCmdHelloPush) {
    ReplyHelloPush(response);
    return true;
  }
  if (cmd == kCmdConfigPush) return HandleConfigPushSvc(response);
  return false;
}

void CConfigModule::HandleCorrectTime(const CNetworkResponseSO& response, int64_t costMs,
                                      int64_t recvTimeMs) {
  correctTimePending_ = false;
  const std::string& data = response.event.data;
  if (data.size() != kCorrectTimeReplySize) return;
  uint32_t serverTime = 0;
  for (size_t i = 4; i < 8; ++i) serverTime = (serverTime << 8) | uint8_t(data[i]);
  if (DrxEventSink* sink = DrxGlobals::shared().eventSink) sink->OnServerTime(serverTime, costMs, recvTimeMs);
}

void CConfigModule::ReplyHelloPush(const CNetworkResponseSO& push) {
  auto* packets = DrxGlobals::shared().packetModule;
  if (!packets) return;
  auto request = std::make_unique<CNetworkRequestSO>();
  request->seq = NetSeqIdMgr::shared().NextNetSeq();
  request->event = CNetworkEvent(kCmdHelloPush, push.event.uin, push.event.data);
  request->answerFlag = 0;
  packets->SendUrgentPacket(std::move(request));
}

// --- server lists ---------------------------------------------------------------

bool CConfigModule::HandleConfigPushSvc(const CNetworkResponseSO& push) {
  if (push.event.cmd != kCmdConfigPush || push.event.data.size() <= 4) return false;
  CSsoServerList list;
  if (ParseSsoList(push.event.data.substr(4), &list)) {
    if (auto* lists = DrxGlobals::shared().serverList) lists->HandlePushServerList(list);
  }
  return true;
}

bool CConfigModule::ParseSsoList(const std::string& frame, CSsoServerList* list) {
  const auto message = imcore::SsoListPackageMessage(
      frame, [](int level, const std::string& line) {
        // The framing's errors are this module's failures (level 2); its
        // head line is an ordinary event (level 1).
        DRX_LOG(level == 1 ? 2 : 1, kListTag, "%s", line.c_str());
      },
      kMarkerError);
  if (!message) return false;
  corvane::im::velquin::mobroute::MobRouteSSOList parsed;
  if (!parsed.ParseFromArray(message->data(), int(message->size()))) {
    DRX_LOG(2, kListTag, "ParseFromArray failed");
    return false;
  }
  list->iTimeout = parsed.uint32_timeout();
  list->tcpList.clear();
  list->httpList.clear();
  for (const auto& e : parsed.rpt_msg_tcp_list()) list->tcpList.push_back({e.str_ip(), e.uint32_port()});
  for (const auto& e : parsed.rpt_msg_http_list()) list->httpList.push_back({e.str_ip(), e.uint32_port()});
  return true;
}

std::string CConfigModule::ServerListRequest(const std::string& carrierCode, bool wifi,
                                             uint32_t appId, const std::string& deviceId) {
  return imcore::BuildSsoListRequestMessage(
      deviceId, carrierCode, wifi, kRequestTag2, appId,
      [](int, const std::string& line) { DRX_LOG(2, kListTag, "%s", line.c_str()); });
}

std::string CConfigModule::ServerListRequestBody(const DRXCCrypt& crypt, const std::string& request) {
  if (DRXCCrypt::EncryptLength(int32_t(request.size())) <= 0) return {};
  return crypt.Encrypt(request);
}

void CConfigModule::RequestHttpServerList(int32_t type) {
  if (type < kFetchOnConnect || type > kFetchOnConnectFail) return;
  auto* lists = DrxGlobals::shared().serverList;
  if (type == kFetchOnConnect && lists && lists->IsServerListUpdated()) return;
  if (type == kFetchOnConnectFail) {
    const int64_t now = ConfigNowSeconds();
    const int64_t last = lastFailFetchTime().load();
    if (last != 0 && now - last < kFailFetchInterval) return;
    lastFailFetchTime().store(now);
  }
  DRX_LOG(1, kListTag, "to request http server list ...");
  auto* engine = DrxGlobals::shared().httpSysEngine;
  const std::string host = plat::BuildSettings::shared().string(
      "imServerSets." + DRXKeySettings::ServerSet() + ".configServerHost");
  if (!engine || host.empty()) {
    DRX_LOG(2, kListTag, "no configuration server");
    return;
  }
  auto* mgr = DrxGlobals::shared().networkMgr;
  const std::string message =
      ServerListRequest(DRXDeviceInfo::GetCarrierCode(), mgr && mgr->IsWifi(),
                        DrxGlobals::shared().appId, DRXDeviceInfo::getIMEI());
  std::string body;
  DRXCCrypt crypt;
  if (!message.empty() && ListKey(&crypt)) body = ServerListRequestBody(crypt, message);
  CHttpRequestSO request;
  request.SetRequest(1, "http://" + host + kConfigListPath,
                     {{"Content-Length", std::to_string(body.size())}}, body);
  request.seq = type + 1;
  request.timeout = kFetchTimeout;
  engine->HttpRequest(request, this);
}

void CConfigModule::onHttpSysEngineResponse(const CHttpResponseSO& response, int32_t, int32_t) {
  HandleHttpServerListResponse(response);
}

void CConfigModule::HandleHttpServerListResponse(const CHttpResponseSO& response) {
  const int32_t kind = response.seq;
  if (kind < kKindFirst || kind > kKindLast) return;
  if (response.errCode != 0) {
    DRX_LOG(2, kListTag, "http reponse error, %d, %s", kind, response.extra.c_str());
    ReportFetch(kind, kReportFailed);
    return;
  }
  if (response.data.empty()) {
    DRX_LOG(2, kListTag, "reponse data is empty");
    ReportFetch(kind, kReportOk);
    return;
  }
  DRXCCrypt crypt;
  std::string frame;
  if (!ListKey(&crypt) || !crypt.Decrypt(response.data, &frame)) {
    DRX_LOG(2, kListTag, "decrypte error:%s", response.data.c_str());
    ReportFetch(kind, kReportFailed);
    return;
  }
  CSsoServerList list;
  if (!ParseSsoList(frame, &list)) {
    ReportFetch(kind, kReportFailed);
    return;
  }
  if (auto* lists = DrxGlobals::shared().serverList) lists->HandleHttpServerList(list);
  ReportFetch(kind, kReportOk);
}
