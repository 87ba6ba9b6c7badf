/*
 * Opens a UDP channel to the given address, probes it on a timer and decides from the answers and
 * time-outs whether the path works. The channel's connect event starts the probing; each sent
 * probe is kept in m_waiting under its sequence until an answer or a time-out removes it. An
 * answer confirms the path and clears the loss count, while enough losses in a row report failure
 * and stop everything. Datagrams that are not answers pass through to the callback unchanged.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGOCConn.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "avkit/XPlatform/xputil/BIUDPChannel.h"
#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace avgocconn_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/AVGOCConn";
constexpr const char* kModule = "AVGSDK";
// Dotted text of a host-order address.
std::string dotted(uint32_t hostIp) { return xp_inet_ntoa(htonl(hostIp)).c_str(); }
}  // namespace avgocconn_detail

#define OCCONN_LOG(func, ...)                                                                          \
  LogWriter::Print(LogWriter::Instance(), 4, avgocconn_detail::kModule, avgocconn_detail::kSource, __LINE__, \
                   func, __VA_ARGS__)

CAVGOCConn::CAVGOCConn() : m_probeSeq(static_cast<uint32_t>(xp_rand())) {}

CAVGOCConn::~CAVGOCConn() {
  KillTimer(kProbeTimerId);
  if (m_channel) {
    m_channel->SetSink(nullptr);
    m_channel->Release();
    m_channel = nullptr;
  }
}

void CAVGOCConn::StartOCRecv(uint32_t ip, uint16_t port) {
  if (m_channel == nullptr && !CreateBIUDPChannel(&m_channel)) return;
  m_channel->SetSink(this);
  // The same address announced again while it is being probed or is confirmed changes nothing;
  // after a stop, the same address connects anew because m_state is then kStopped.
  if (ip == m_ocIp && port == m_ocPort && (m_state == kProbing || m_state == kConfirmed)) return;
  OCCONN_LOG("StartOCRecv", "StartOCRecv IP[%s:%d]", avgocconn_detail::dotted(ip).c_str(), port);
  m_channel->Connect(htonl(ip), port);
  m_state = kProbing;
  m_ocIp = ip;
  m_ocPort = port;
}

// Also runs from inside OnTimeOut, that is, during a channel callback. The member is therefore
// cleared first and the channel is detached and released through a local pointer, so that
// SendProbe finds no channel from then on. A later start creates a new one.
void CAVGOCConn::StopOCRecv() {
  OCCONN_LOG("StopOCRecv", "StopOCRecv");
  KillTimer(kProbeTimerId);
  m_timeOutCount = 0;
  m_state = kStopped;
  m_waiting.clear();
  if (m_channel) {
    CBIUDPChannel* channel = m_channel;
    m_channel = nullptr;
    channel->SetSink(nullptr);
    channel->Release();
  }
}

void CAVGOCConn::OnConnect(bool success) {
  OCCONN_LOG("OnConnect", "AVGOCConn OnConnect bSuccess[%d]", success ? 1 : 0);
  if (!success) return;
  // The first probe leaves at once, as the timer would otherwise delay it by a whole interval.
  SendProbe();
  SetTimer(kProbeIntervalMs, kProbeTimerId);
}

void CAVGOCConn::OnTimer(uint32_t timerId) {
  if (timerId == kProbeTimerId) SendProbe();
}

// The fields add up to 1+2+4+2+4+2+2+1 = 18 bytes, which is kProbeSize. The length word says 16
// because it leaves out the first and the last byte. A changed field needs both numbers changed,
// since the copy below takes exactly kProbeSize bytes.
void CAVGOCConn::BuildProbe(uint32_t seq, uint8_t* out) {
  CBIPack pack;
  pack.AddByte(0x02);
  pack.AddWord(16, true);
  pack.AddDWord(seq, true);
  pack.AddWord(kProbeCmd, true);
  pack.AddDWord(0, true);
  pack.AddWord(0, true);
  pack.AddWord(0, true);
  pack.AddByte(0x03);
  CBIBuffer bytes;
  pack.GetPackBuf(bytes);
  std::memcpy(out, bytes.GetNativeBuf(), kProbeSize);
}

void CAVGOCConn::SendProbe() {
  if (m_channel == nullptr) return;
  const uint32_t seq = ++m_probeSeq;
  auto* probe = static_cast<uint8_t*>(std::malloc(kProbeSize));
  if (probe == nullptr) return;
  BuildProbe(seq, probe);
  uint32_t cookie = 0;
  // One try: an unanswered probe comes back as a time-out one probe
  // interval later.
  if (!m_channel->Send(probe, kProbeSize, &cookie, 1, kProbeIntervalMs, true)) {
    // The buffer is freed here only when the send was refused; after an accepted send this class
    // no longer touches it.
    std::free(probe);
    return;
  }
  m_waiting[seq] = cookie;
}

void CAVGOCConn::OnRecv(const uint8_t* data, uint32_t length) {
  CBIPack unpack;
  if (data == nullptr || !unpack.SetUnpackBuf(data, length, false)) return;
  uint8_t start = 0;
  uint16_t declared = 0;
  if (!unpack.GetByte(&start) || start != 0x02) return;
  // A length word greater than the datagram marks it as cut short, for example 20 in a datagram of
  // 18 bytes, and it is dropped. A smaller one passes, as the probe's own 16 in 18 does.
  if (!unpack.GetWord(&declared, true) || declared > length) return;
  uint32_t seq = 0;
  uint16_t cmd = 0;
  // With fewer than 9 bytes there is no sequence and command to read, so the datagram cannot be an
  // answer and goes to the owner.
  if (!unpack.GetDWord(&seq, true) || !unpack.GetWord(&cmd, true)) {
    if (m_callback) m_callback->OnOCRecv(length, data);
    return;
  }
  if (cmd != kAnswerCmd) {
    if (m_callback) m_callback->OnOCRecv(length, data);
    return;
  }
  uint32_t selfIp = 0;
  uint16_t selfPort = 0;
  if (!unpack.GetDWord(&selfIp, true) || !unpack.GetWord(&selfPort, true)) return;
  // The answered probe no longer counts as lost.
  auto waiting = m_waiting.find(seq);
  if (waiting != m_waiting.end()) {
    // Without this the channel would still report the probe as timed out, and OnTimeOut would
    // count a loss for an answered probe.
    if (m_channel) m_channel->Forget(waiting->second);
    m_waiting.erase(waiting);
  }
  // Success is reported on the change to confirmed only; later answers just keep the path alive by
  // resetting the count.
  if (m_state != kConfirmed) {
    OCCONN_LOG("OnRecv", "Report OC Success OC[%s:%d] Self[%s:%d]", avgocconn_detail::dotted(m_ocIp).c_str(),
               m_ocPort, avgocconn_detail::dotted(selfIp).c_str(), selfPort);
    if (m_callback) m_callback->OnOCStateChange(1, m_ocIp, m_ocPort, selfIp, selfPort);
  }
  m_state = kConfirmed;
  m_timeOutCount = 0;
}

void CAVGOCConn::OnTimeOut(uint32_t cookie, uint32_t /*reason*/) {
  for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
    if (it->second == cookie) {
      m_waiting.erase(it);
      break;
    }
  }
  // With a limit of 3, two losses return here and the third gives up. Loss, loss, answer, loss
  // leaves the count at 1. If nothing is ever answered, probes sent at 0, 2 and 4 s end the path
  // about 6 s after the connect.
  if (++m_timeOutCount < kTimeOutLimit) return;
  OCCONN_LOG("OnTimeOut", "OCTimeOut Limit[%d]", static_cast<int>(kTimeOutLimit));
  if (m_callback) m_callback->OnOCStateChange(0, m_ocIp, m_ocPort, 0, 0);
  StopOCRecv();
}

void CAVGOCConn::OnClose() { OCCONN_LOG("OnClose", "OnClose "); }

#undef OCCONN_LOG
