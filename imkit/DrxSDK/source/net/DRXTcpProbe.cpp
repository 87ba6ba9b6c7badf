#include "imkit/DrxSDK/source/net/DRXTcpProbe.h"

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/net/CPacketStat.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DrxParams.h"
#include "imkit/DrxSDK/source/net/SsoHeartbeat.h"

namespace {
// Probe connections are numbered apart from the engine's.
constexpr int32_t kProbeConnId = 1000;
}  // namespace

bool DRXTcpProbe::Connect() {
  Drop();
  auto* lists = DrxGlobals::shared().serverList;
  DrxAddrRecord addr;
  if (!lists || !lists->GetFirstValidAddr_Tcp(&addr)) return false;
  const DRXParamMgr& p = DrxCurrentParams();
  auto conn = DRXTcpConnection::create(kProbeConnId, this);
  conn->setPing(
      [](int32_t* seq) {
        HeartbeatParams params;
        params.seq = NetSeqIdMgr::shared().NextNetSeq();
        params.appId = DrxGlobals::shared().appId;
        params.imei = DRXDeviceInfo::getIMEI();
        params.extra =
            BuildExtraField(DRXDeviceInfo::GetCarrierCode(), DRXDeviceInfo::GetBundleVersion());
        *seq = params.seq;
        return BuildHeartbeatFrame(params);
      },
      p.pingTimeout, p.pingBlockCheckTimeout);
  if (!conn->connect(addr.ip, addr.port, p.connTimeout)) return false;
  conn_ = conn;
  return true;
}

void DRXTcpProbe::Drop() {
  if (conn_) conn_->close();
  conn_.reset();
}

void DRXTcpProbe::onTcpConnected(DRXTcpConnection& conn) {
  if (conn_.get() == &conn && events_.connected) events_.connected();
}

void DRXTcpProbe::onTcpConnectFailed(DRXTcpConnection& conn, const std::string&) {
  if (conn_.get() != &conn) return;
  conn_.reset();
  if (events_.failed) events_.failed();
}

void DRXTcpProbe::onTcpError(DRXTcpConnection& conn, int32_t) {
  if (conn_.get() != &conn) return;
  conn_.reset();
  if (events_.failed) events_.failed();
}

void DRXTcpProbe::onTcpPingAnswer(DRXTcpConnection& conn, const std::string&) {
  if (conn_.get() == &conn && events_.pingAnswered) events_.pingAnswered();
}
