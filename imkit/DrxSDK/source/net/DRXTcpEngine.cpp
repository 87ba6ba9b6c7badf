#include "imkit/DrxSDK/source/net/DRXTcpEngine.h"

#include <algorithm>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/net/CPacketStat.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DRXNetworkEnv.h"
#include "imkit/DrxSDK/source/net/DrxParams.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/net/SsoHeartbeat.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"

namespace {

int32_t networkType() {
  DRXNetworkEnv* env = DrxGlobals::shared().netEnv;
  return env ? env->currentNetWorkType() : -1;
}

}  // namespace

DRXTcpEngine::DRXTcpEngine() = default;

DRXTcpEngine::~DRXTcpEngine() {
  for (auto& a : attempts_) a->close();
  if (conn_) conn_->close();
}

void DRXTcpEngine::clearConnect(int32_t reason) {
  const bool had = !attempts_.empty() || conn_ || broken_;
  DRX_LOG(1, kDrxTagNetwork, "## TCP clear connect, reason:%d, connected:%d, connecting:%d", reason,
          isConnected() ? 1 : 0, isConnecting() ? 1 : 0);
  for (auto& a : attempts_) a->close();
  attempts_.clear();
  DropConnection(false);
  if (had && event_) event_->onDisConnect();
}

void DRXTcpEngine::DropConnection(bool tell) {
  const bool had = conn_ || broken_;
  if (conn_) conn_->close();
  conn_.reset();
  broken_.reset();
  writing_ = false;
  if (had && tell && event_) event_->onDisConnect();
}

void DRXTcpEngine::buildConnect(const char* reasonName, int32_t reason, int32_t source,
                                bool isWifi, bool isChangeIP) {
  DRX_LOG(1, kDrxTagNetwork, "## [conn begin] TCP build connect, reason:%s(%d), source:%d, wifi:%d, changeIP:%d",
          reasonName ? reasonName : "", reason, source, isWifi ? 1 : 0, isChangeIP ? 1 : 0);
  for (auto& a : attempts_) a->close();
  attempts_.clear();
  DropConnection(true);
  isWifi_ = isWifi;
  connNum_ = 0;
  attemptsStarted_ = 0;
  if (event_) event_->onConnectStart();
  if (auto* lists = DrxGlobals::shared().serverList; lists && !isChangeIP) {
    lists->ValidateAllAddrs();
    lists->ResetAddrChoice();
  }
  std::string host;
  int32_t port = 0;
  int32_t protocol = 0;
  auto* config = DrxGlobals::shared().configModule;
  testServer_ = config && config->GetSsoServer(&host, &port, &protocol);
  const int32_t parallel = testServer_ ? 1 : kParallelAttempts;
  for (int32_t i = 0; i < parallel; ++i) StartAttempt();
  EndIfNoAttemptLeft();
}

void DRXTcpEngine::StartAttempt() {
  auto* lists = DrxGlobals::shared().serverList;
  while (attemptsStarted_ < (testServer_ ? 1 : kMaxAttempts) &&
         (testServer_ || (lists && lists->HasValidAddr_Tcp()))) {
    if (event_) event_->onConnectStartInternal();
    DrxAddrRecord addr;
    int32_t protocol = 0;
    auto* config = DrxGlobals::shared().configModule;
    if (testServer_ && config && config->GetSsoServer(&addr.ip, &addr.port, &protocol)) {
      addr.protocol = static_cast<uint8_t>(protocol);
      DRX_LOG(1, kDrxTagNetwork, "load sso ip and port from sso_config.txt ok!");
    } else if (!lists || !lists->GetAddressAndRecordIt_Tcp(&addr)) {
      return;
    }
    ++attemptsStarted_;
    const int32_t connId = ++connNum_;
    auto conn = DRXTcpConnection::create(connId, this);
    conn->setProtocol(addr.protocol);
    DRX_LOG(1, kDrxTagNetwork, "## [conn begin] TCP Connecting to sso(i=%d),%s:%d-%s, nettype:%d", connId,
            addr.ip.c_str(), addr.port, isWifi_ ? "wifi" : "xg", networkType());
    if (conn->connect(addr.ip, addr.port, DrxConnectTimeout(connId, addr.connTimeout, isWifi_))) {
      attempts_.push_back(conn);
      return;
    }
    connLog_.push_back({connId, addr.ip, addr.port, false, 0});
    if (lists) lists->InvalidateAddr_Tcp(addr.ip, addr.port);
  }
}

void DRXTcpEngine::EndIfNoAttemptLeft() {
  if (!attempts_.empty() || conn_) return;
  DRX_LOG(1, kDrxTagNetwork, "## [conn end] TCP Connect fail, tried:%d", attemptsStarted_);
  if (event_) event_->onConnectEnd(false);
}

void DRXTcpEngine::onTcpConnected(DRXTcpConnection& conn) {
  auto it = std::find_if(attempts_.begin(), attempts_.end(),
                         [&](const auto& a) { return a.get() == &conn; });
  if (it == attempts_.end()) return;
  std::shared_ptr<DRXTcpConnection> winner = *it;
  attempts_.erase(it);
  for (auto& a : attempts_) a->close();
  attempts_.clear();
  conn_ = winner;
  connLog_.push_back({conn.connId(), conn.ip(), conn.port(), true, conn.connectCostMs()});
  if (auto* lists = DrxGlobals::shared().serverList; lists && !testServer_) {
    lists->RecordConnectResult(conn.ip(), conn.port(), true);
  }
  DRXRDMEventReporter::instance().updateConnAndRecvEvent_Conn(
      conn.ip(), conn.port(), 0, conn.connectCostMs(), networkType());
  const DRXParamMgr& p = DrxCurrentParams();
  conn_->setPing([this](int32_t* seq) { return BuildPing(seq); }, p.pingTimeout,
                 p.pingBlockCheckTimeout);
  DRX_LOG(1, kDrxTagNetwork, "## [conn end] TCP Connect ok,%s:%d, cost:%lld", conn.ip().c_str(), conn.port(),
          static_cast<long long>(conn.connectCostMs()));
  if (event_) event_->onConnectEnd(true);
  if (conn_.get() != &conn) return;  // dropped by the receiver
  if (event_) event_->onPreSendData(conn.connId());
  if (conn_.get() == &conn) tryWrite();
}

void DRXTcpEngine::onTcpConnectFailed(DRXTcpConnection& conn, const std::string& error) {
  auto it = std::find_if(attempts_.begin(), attempts_.end(),
                         [&](const auto& a) { return a.get() == &conn; });
  if (it == attempts_.end()) return;
  std::shared_ptr<DRXTcpConnection> keep = *it;
  attempts_.erase(it);
  DRX_LOG(1, kDrxTagNetwork, "(%d)connect fail,%s:%d - %s", conn.connId(), conn.ip().c_str(), conn.port(),
          error.c_str());
  connLog_.push_back({conn.connId(), conn.ip(), conn.port(), false, conn.connectCostMs()});
  if (auto* lists = DrxGlobals::shared().serverList; lists && !testServer_) {
    lists->RecordConnectResult(conn.ip(), conn.port(), false);
    lists->InvalidateAddr_Tcp(conn.ip(), conn.port());
  }
  if (!conn_) StartAttempt();
  EndIfNoAttemptLeft();
}

void DRXTcpEngine::onTcpError(DRXTcpConnection& conn, int32_t state) {
  if (conn_.get() != &conn) return;
  broken_ = conn_;
  conn_.reset();
  writing_ = false;
  DRXRDMEventReporter::instance().updateConnAndRecvEvent_Conn(conn.ip(), conn.port(), state, 0,
                                                              networkType());
  if (event_) event_->onConnectError(state);
  // Unless the receiver cleared or rebuilt the link meanwhile, the broken
  // connection is reported as dropped.
  if (broken_.get() == &conn) {
    broken_.reset();
    if (event_) event_->onDisConnect();
  }
}

void DRXTcpEngine::onTcpFrame(DRXTcpConnection& conn, const std::string& frame) {
  if (conn_.get() != &conn || !dataDelegate_) return;
  // The socket may tell of an answer before it tells that the request went
  // out; the request then counts as sent first, so that the answer finds it
  // waiting.
  const bool wasWriting = writing_;
  if (wasWriting) {
    writing_ = false;
    dataDelegate_->onSendPacketDone(kDrxLinkTcp, writingSendId_, writingLength_);
  }
  dataDelegate_->onRecvPacket(kDrxLinkTcp, reinterpret_cast<const uint8_t*>(frame.data()),
                              static_cast<int32_t>(frame.size()));
  if (wasWriting) tryWrite();
}

void DRXTcpEngine::onTcpPingAnswer(DRXTcpConnection& conn, const std::string& frame) {
  if (conn_.get() != &conn || !dataDelegate_) return;
  dataDelegate_->onRecvPingPacket(kDrxLinkTcp, reinterpret_cast<const uint8_t*>(frame.data()),
                                  static_cast<int32_t>(frame.size()));
}

void DRXTcpEngine::tryWrite() {
  if (!isConnected() || writing_ || !dataDelegate_) return;
  if (!dataDelegate_->GetPacketToSend()) return;
  int32_t sendId = 0, seq = 0, timeout = 0;
  std::string frame, description, cmd;
  if (!dataDelegate_->onToSendPacket(kDrxLinkTcp, &sendId, &frame, &description, &seq, &cmd,
                                     &timeout) ||
      frame.empty()) {
    return;
  }
  if (!isConnected()) return;
  writing_ = true;
  writingSendId_ = sendId;
  writingLength_ = static_cast<int32_t>(frame.size());
  conn_->write(std::move(frame), sendId);
}

void DRXTcpEngine::onTcpWritten(DRXTcpConnection& conn, long tag) {
  if (conn_.get() != &conn || !writing_ || tag != writingSendId_) return;
  writing_ = false;
  if (dataDelegate_) dataDelegate_->onSendPacketDone(kDrxLinkTcp, writingSendId_, writingLength_);
  tryWrite();
}

std::string DRXTcpEngine::BuildPing(int32_t* seq) const {
  HeartbeatParams params;
  params.seq = NetSeqIdMgr::shared().NextNetSeq();
  params.appId = appId_;
  params.netType = static_cast<uint8_t>(networkType());
  params.imei = imei_;
  params.extra = BuildExtraField(DRXDeviceInfo::GetCarrierCode(), DRXDeviceInfo::GetBundleVersion());
  params.uin = uin_ ? std::to_string(uin_) : "0";
  *seq = params.seq;
  return BuildHeartbeatFrame(params);
}

std::optional<std::string> DRXTcpEngine::connIP() const {
  if (!conn_) return std::nullopt;
  return conn_->ip();
}

int32_t DRXTcpEngine::connPort() const { return conn_ ? conn_->port() : 0; }

int32_t DRXTcpEngine::connProtocol() const { return conn_ ? conn_->protocol() : 0; }
