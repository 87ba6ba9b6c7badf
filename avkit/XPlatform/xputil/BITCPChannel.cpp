/*
 * Runs a connection in two stages: a connecting socket (m_cnn) does the handshake, then its
 * descriptor moves to a framed socket (m_framed) that cuts packets and reports writability. Send
 * only queues a packet and asks for the writable event; the bytes leave in OnSendable, which walks
 * the queue. The timer asks for that event again once a retry or an expiry is due. The queue does
 * not depend on the sockets, so packets queued before the connection is up, or left over from an
 * earlier one, go out when the next one succeeds.
 */
#include "avkit/XPlatform/xputil/BITCPChannel.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpproxy.h"

namespace bitcpchannel_detail {
constexpr const char* kModule = "tcpchannel";
constexpr uint32_t kTimerId = 0;

uint32_t nowSeconds() { return static_cast<uint32_t>(xp_time()); }
}  // namespace bitcpchannel_detail

int BIDefaultGetPacketLen(const uint8_t* data, uint32_t length, uint32_t* outTotal) {
  if (!data || length < 2 || !outTotal) return 0;
  *outTotal = static_cast<uint32_t>((data[0] << 8) | data[1]);
  // Bytes 0x01 0x2C give a total of 300.
  return 1;
}

CBITCPChannel::CBITCPChannel() : CXPTimer(1), m_getPacketLen(&BIDefaultGetPacketLen) {}

CBITCPChannel::~CBITCPChannel() {
  // The timer goes first, so that no tick reaches a channel whose sockets are gone.
  KillTimer(kXPTimerAll);
  DestroySockets();
}

void CBITCPChannel::DestroySockets() {
  delete m_framed;
  m_framed = nullptr;
  delete m_cnn;
  m_cnn = nullptr;
  m_fd = -1;
}

void CBITCPChannel::ReportConnect(bool success) {
  if (CScopePtr<CBIIChannelSink> sink = m_sink.Get()) sink->OnConnect(success);
}

void CBITCPChannel::SetGetPacketLenFunc(XPPacketLenFunction function) {
  m_getPacketLen = std::move(function);
}

void CBITCPChannel::SetLengthFunction(BIFrameLengthFunc function) {
  if (!function) {
    m_getPacketLen = nullptr;
    return;
  }
  // Adapts the plain rule to the socket's form: a total of 0 becomes the answer 0 with outTotal
  // left untouched, any other total is stored and answered with 1.
  m_getPacketLen = [function](const uint8_t* data, uint32_t length, uint32_t* outTotal) {
    const uint32_t total = function(data, length);
    if (total == 0) return 0;
    *outTotal = total;
    return 1;
  };
}

void CBITCPChannel::Connect(uint32_t ip, uint16_t port) {
  // Keeps the channel alive to the end of the call, since the sink may drop the owner's reference
  // inside OnConnect.
  CScopePtr<CBITCPChannel> self(this);
  if (ip == 0 || port == 0) return ReportConnect(false);
  m_serverIp = ip;
  m_serverPort = port;
  // A second Connect abandons the earlier connection or attempt but leaves the queue as it is.
  DestroySockets();
  m_cnn = XPCreateTCPCnnSocket();
  if (!m_cnn) return ReportConnect(false);
  m_cnn->SetSink(this);
  const xp::strutf8 host = xp_inet_ntoa(ip);
  // True means only that the attempt has started; its outcome arrives in OnConnect below.
  if (m_cnn->Connect(host.c_str(), port, kBITCPConnectTimeoutMs)) {
    xplog_print(XPLOG_NOTICE, bitcpchannel_detail::kModule, __LINE__, "tcp connect %s:%d",
                host.c_str(), port);
    return;
  }
  delete m_cnn;
  m_cnn = nullptr;
  ReportConnect(false);
}

void CBITCPChannel::OnConnect(bool success, CXPITCPCnnSocket* socket, bool) {
  namespace d = bitcpchannel_detail;
  // A report from a socket that a later Connect has replaced must not touch the current attempt.
  if (socket != m_cnn) return;
  CScopePtr<CBITCPChannel> self(this);
  xplog_print(XPLOG_NOTICE, d::kModule, __LINE__, "CBITCPChannel::OnConnect [%d]", success ? 1 : 0);
  if (!success) return ReportConnect(false);
  // Detached first, so that deleting the connecting socket leaves the descriptor open for the
  // framed one.
  const int fd = m_cnn->Detach();
  // Inside its own report: it does nothing after this call returns.
  delete m_cnn;
  m_cnn = nullptr;
  if (!xpsocket_isvalid(fd)) return ReportConnect(false);
  delete m_framed;
  m_framed = XPCreateCombineTCPSocket();
  if (!m_framed) {
    // Between Detach and Attach no object owns the descriptor, so this path has to close it
    // itself.
    xpsocket_close(fd);
    return ReportConnect(false);
  }
  m_framed->SetSink(this);
  m_framed->SetPacketInfo(m_headLen, m_getPacketLen, m_maxPacketLen);
  m_framed->Attach(fd);
  // Asking for writable here is what starts the sending of packets queued while there was no
  // connection.
  m_framed->Select(XPSOCK_READ | XPSOCK_WRITE, false);
  m_fd = fd;
  CScopePtr<CBIIChannelSink> sink = m_sink.Get();
  if (!sink) return;
  uint32_t peerIp = 0;
  uint16_t peerPort = 0;
  m_framed->GetPeerAddr(&peerIp, &peerPort);
  xplog_print(XPLOG_DEBUG, d::kModule, __LINE__, "Notify OnConnect Success [%s:%d]!",
              xp_inet_ntoa(peerIp).c_str(), peerPort);
  sink->OnConnect(true);
}

bool CBITCPChannel::Send(uint8_t* data, uint32_t length, uint32_t* outCookie, uint32_t tries,
                         uint32_t intervalMs, bool notify) {
  if (!data || length == 0) return false;
  // From here the queue owns the block and may free it, so data must not be used again below.
  const uint32_t cookie = m_queue.Add(data, length, tries, intervalMs, notify);
  if (outCookie) *outCookie = cookie;
  // Without a connection the packet simply waits in the queue; it loses no tries, because walks
  // come only from a framed socket's event.
  if (m_framed) m_framed->Select(XPSOCK_READ | XPSOCK_WRITE, false);
  SetTimer(kBIChannelTimerMs, bitcpchannel_detail::kTimerId);
  return true;
}

void CBITCPChannel::OnSendable(CXPICombineTCPSocket*) {
  namespace d = bitcpchannel_detail;
  CScopePtr<CBITCPChannel> self(this);
  CBISendQueue::WalkResult walked =
      m_queue.Walk(d::nowSeconds(), [this](CBISendQueue::Frame& frame) {
        // A result below 1 ends the pass, since the packets behind this one would meet the same
        // socket; the failed attempt still counts as a try.
        if (!m_framed || m_framed->Send(frame.data, frame.length) < 1)
          return CBISendQueue::SendResult::kStop;
        return CBISendQueue::SendResult::kGoOn;
      });
  for (const CBISendQueue::Expired& e : walked.expired)
    xplog_print(XPLOG_NOTICE, d::kModule, __LINE__, "TimeOut,TryCount[%u] Next Time[%u]", 0u,
                e.nextTime);
  // Only a packet due now needs the next writable event; the rest wait for
  // the timer (asking while nothing is due would spin the loop).
  if (walked.dueNow && m_framed) m_framed->Select(XPSOCK_READ | XPSOCK_WRITE, false);
  if (walked.expired.empty()) return;
  CScopePtr<CBIIChannelSink> sink = m_sink.Get();
  if (!sink) return;
  // The expired packets are already out of the queue and its lock is free, so the sink may call
  // Send or Forget here.
  for (const CBISendQueue::Expired& e : walked.expired) sink->OnTimeOut(e.cookie, 0);
}

void CBITCPChannel::SendPending() {
  if (m_framed && m_queue.AnyDue(bitcpchannel_detail::nowSeconds()))
    m_framed->Select(XPSOCK_READ | XPSOCK_WRITE, false);
}

void CBITCPChannel::OnTimer(uint32_t) { SendPending(); }

void CBITCPChannel::OnRecvPacket(const uint8_t* data, uint32_t length, CXPICombineTCPSocket*) {
  CScopePtr<CBITCPChannel> self(this);
  if (CScopePtr<CBIIChannelSink> sink = m_sink.Get()) sink->OnRecv(data, length);
}

void CBITCPChannel::OnClose(CXPICombineTCPSocket*) {
  CScopePtr<CBITCPChannel> self(this);
  xplog_print(XPLOG_NOTICE, bitcpchannel_detail::kModule, __LINE__, "OnClose...");
  // Only reports the loss: the framed socket and the queued packets stay until the owner calls
  // Close or Connect.
  if (CScopePtr<CBIIChannelSink> sink = m_sink.Get()) sink->OnClose();
}

void CBITCPChannel::Close(uint32_t reason) {
  CScopePtr<CBITCPChannel> self(this);
  // The reports run while the framed socket still exists; it is deleted only after the sink has
  // heard of each flagged packet.
  BICloseSendQueue(m_queue, m_sink, reason);
  delete m_framed;
  m_framed = nullptr;
  m_fd = -1;
}

bool BICreateTCPChannel(CBITCPChannel** out, CBIIChannel** outAlso) {
  if (!out) return false;
  auto* channel = new (std::nothrow) CBITCPChannel();
  *out = channel;
  if (outAlso) *outAlso = channel;
  return channel != nullptr;
}
