/*
 * Sends queued packets as datagrams to one server and passes up only what that server sends back.
 * Connect creates a socket, and the bind result in OnBind stands for the connection's outcome; a
 * good bind opens the channel and starts the timer. Send and the timer both lead to SendPending,
 * which walks the queue and replaces the socket's binding when a send shows that the network has
 * gone. The walk runs under the queue's lock, so bind results that arrive during it are parked in
 * m_connectPending and reported afterwards. Owners must therefore expect OnConnect more than once.
 */
#include "avkit/XPlatform/xputil/BIUDPChannel.h"

#include <cerrno>
#include <new>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpproxy.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace biudpchannel_detail {
constexpr const char* kSource = "XPlatform/xputil/BIUDPChannel";
constexpr uint32_t kTimerId = 0;
#define BIUDP_LOG(level, function, ...)                                                        \
  LogWriter::Print(LogWriter::Instance(), level, "udpchannel", biudpchannel_detail::kSource, \
                   __LINE__, function, __VA_ARGS__)

uint32_t nowSeconds() { return static_cast<uint32_t>(xp_time()); }

// Send errors that mean the socket no longer has its network under it.
bool needsRebind(int error) {
  switch (error) {
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EBADF:
    case ENOTSOCK:
    case EPROTOTYPE:
    case ESOCKTNOSUPPORT:
      return true;
    default:
      return false;
  }
}
}  // namespace biudpchannel_detail

CBIUDPChannel::CBIUDPChannel() : CXPTimer(1) {}

CBIUDPChannel::~CBIUDPChannel() {
  KillTimer(kXPTimerAll);
  delete m_socket;
  m_socket = nullptr;
}

void CBIUDPChannel::Connect(uint32_t ip, uint16_t port) {
  CScopePtr<CBIUDPChannel> self(this);
  auto fail = [this] {
    if (CScopePtr<CBIIChannelSink> sink = m_sink.Get()) sink->OnConnect(false);
  };
  if (ip == 0 || port == 0) return fail();
  int proxyType = XPPROXY_NONE;
  XPGetProxyInfo(&proxyType, nullptr, nullptr, nullptr, nullptr);
  // With a proxy configured the address is used exactly as given, without a local lookup.
  if (proxyType == XPPROXY_NONE) {
    // The resolver may give an address suited to the local network (a
    // NAT64 one on an IPv6-only network).
    bool lookedUp = false;
    const uint32_t resolved = xpnet_gethostbyname(xp_inet_ntoa(ip).c_str(), &lookedUp);
    // Only a lookup that ran and found nothing is a failure; when none ran, the given address is
    // kept.
    if (lookedUp && resolved == 0) return fail();
    if (lookedUp) ip = resolved;
  }
  // The address after the lookup is stored, because OnRecv compares each sender with it.
  m_remoteIp = ip;
  m_remotePort = port;
  delete m_socket;
  m_socket = new (std::nothrow) CXPUDPSocket();
  if (!m_socket) return fail();
  m_socket->SetSink(this);
  // Only a failed Create is reported here; success is left to OnBind, so the owner does not hear
  // of it twice.
  if (!m_socket->Create(0, 0, 0)) {
    delete m_socket;
    m_socket = nullptr;
    fail();
  }
}

void CBIUDPChannel::OnBind(bool result, uint32_t, uint16_t, CXPIUDPSocket*) {
  CScopePtr<CBIUDPChannel> self(this);
  // Until a bind succeeds, Send queues packets without trying to send them.
  if (result) m_closed = false;
  BIUDP_LOG(3, "OnBind", "Enter CBIUDPChannel::OnBind [%d]", result ? 1 : 0);
  // SendPending is in the middle of its walk and the queue's lock is held; calling the sink now
  // would let its Send or Forget run into that lock.
  if (m_walking) {
    m_connectPending = true;
    m_connectResult = result;
  } else if (CScopePtr<CBIIChannelSink> sink = m_sink.Get()) {
    sink->OnConnect(result);
  }
  if (!result) return;
  SetTimer(kBIChannelTimerMs, biudpchannel_detail::kTimerId);
  if (!m_rebinding) SendPending();
}

bool CBIUDPChannel::Send(uint8_t* data, uint32_t length, uint32_t* outCookie, uint32_t tries,
                         uint32_t intervalMs, bool notify) {
  if (!data || length == 0) return false;
  CScopePtr<CBIUDPChannel> self(this);
  const uint32_t cookie = m_queue.Add(data, length, tries, intervalMs, notify);
  if (outCookie) *outCookie = cookie;
  // On an open channel the first try is made within this call, so the sink may be called before
  // Send returns.
  if (!m_closed) SendPending();
  return true;
}

// Gives the channel a fresh binding after a failed send and sends the packet again at once. It
// runs inside the queue's walk, so it leaves reports to SendPending, and it needs a non-null
// m_socket, which SendFrame checks.
void CBIUDPChannel::Rebind(const CBISendQueue::Frame& frame, int ret) {
  // The old port is read before Close, while the socket still has it, for the log lines.
  const uint16_t oldPort = [this] {
    uint32_t ip = 0;
    uint16_t port = 0;
    m_socket->GetLocalAddr(&ip, &port);
    return port;
  }();
  BIUDP_LOG(3, "SendQueue", "send [%u:%d] fail $$$$ ret[%d],to rebind udp port[%d]", m_remoteIp,
            m_remotePort, ret, oldPort);
  m_rebinding = true;
  m_socket->Close();
  m_socket->SetSink(this);
  const bool bound = m_socket->Create(0, 0, 0);
  uint32_t ip = 0;
  uint16_t newPort = 0;
  m_socket->GetLocalAddr(&ip, &newPort);
  if (!bound) {
    const int error = errno;
    BIUDP_LOG(1, "SendQueue", "send [%u:%d] fail $$$$ ret[%d],rebind udp port[%d] fail,error[%d]",
              m_remoteIp, m_remotePort, ret, newPort, error);
    // The owner hears that the channel is up again, as on every rebind;
    // the packet then runs out of sends and times out.
    m_connectPending = true;
    m_connectResult = true;
    return;
  }
  BIUDP_LOG(3, "SendQueue", "resend [%u:%d] $$$$ ret[%d],rebind udp port[%d] suc", m_remoteIp,
            m_remotePort, ret, newPort);
  // The walk takes the failed try off only after this returns, so a packet that fails on the first
  // of 3 tries goes out 3 times here and keeps 2 tries for later walks.
  for (uint32_t i = 0; i < frame.triesLeft; ++i)
    m_socket->SendTo(m_remoteIp, m_remotePort, frame.data, frame.length);
}

void CBIUDPChannel::SendFrame(CBISendQueue::Frame& frame) {
  const int ret = m_socket ? m_socket->SendTo(m_remoteIp, m_remotePort, frame.data, frame.length)
                           : -1;
  if (ret >= 0) return;
  // errno is saved before the log call, which could change it.
  const int error = m_socket ? errno : EBADF;
  BIUDP_LOG(1, "SendQueue", "Send Fail %d", error);
  // Other errors only cost the try; the packet is sent again after its interval if it has tries
  // left.
  if (m_socket && biudpchannel_detail::needsRebind(error)) Rebind(frame, ret);
}

void CBIUDPChannel::SendPending() {
  CScopePtr<CBIUDPChannel> self(this);
  if (m_closed || !m_socket) return;
  m_walking = true;
  m_connectPending = false;
  CBISendQueue::WalkResult walked =
      m_queue.Walk(biudpchannel_detail::nowSeconds(), [this](CBISendQueue::Frame& frame) {
        SendFrame(frame);
        // Datagrams are independent, so one failed send does not hold back the packets behind it.
        return CBISendQueue::SendResult::kGoOn;
      });
  m_walking = false;
  CScopePtr<CBIIChannelSink> sink = m_sink.Get();
  if (!sink) return;
  // The new binding is reported before the timeouts, so the owner knows the channel's state when
  // it handles them.
  if (m_connectPending) {
    m_connectPending = false;
    sink->OnConnect(m_connectResult);
  }
  // walked is local, so a Send from inside OnTimeOut, which starts a walk of its own, does not
  // disturb this loop.
  for (const CBISendQueue::Expired& e : walked.expired) sink->OnTimeOut(e.cookie, 0);
}

void CBIUDPChannel::OnTimer(uint32_t) { SendPending(); }

void CBIUDPChannel::OnRecv(const uint8_t* data, uint32_t length, uint32_t fromIp,
                           uint16_t fromPort, CXPIUDPSocket*) {
  // Only the server speaks on this channel: a datagram from elsewhere
  // could pose as its reply.
  if (fromIp != m_remoteIp || fromPort != m_remotePort) {
    ++m_dropped;
    return;
  }
  CScopePtr<CBIUDPChannel> self(this);
  if (CScopePtr<CBIIChannelSink> sink = m_sink.Get()) sink->OnRecv(data, length);
}

void CBIUDPChannel::Close(uint32_t reason) {
  CScopePtr<CBIUDPChannel> self(this);
  // The sink hears of the dropped packets while the socket still exists; the timer and the socket
  // go afterwards.
  BICloseSendQueue(m_queue, m_sink, reason);
  KillTimer(kXPTimerAll);
  delete m_socket;
  m_socket = nullptr;
  // A later Send still accepts packets, but they wait in the queue until a new Connect binds.
  m_closed = true;
}

int CBIUDPChannel::GetSocket() { return m_socket ? m_socket->GetSocket() : -1; }

bool CreateBIUDPChannel(CBIUDPChannel** out) {
  if (!out) return false;
  *out = new (std::nothrow) CBIUDPChannel();
  // False for a failed allocation too, in which case *out is null.
  return *out != nullptr;
}
