/*
 * Cuts a TCP stream into whole packets and holds back at most one packet that is not fully sent.
 * Receiving gathers the head first, asks the length function for the total, then collects the
 * body; m_recvLen and m_recvTotal carry this progress from one event to the next. Sending tries
 * the system directly and leaves the rest to OnSend. SetPacketInfo comes before Attach and any
 * traffic, because the buffer sizes and the length function come from it.
 */
#include "avkit/XPlatform/xputil/xpcombinesocket.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "avkit/XPlatform/xputil/xplog.h"

namespace xpcombine_detail {
constexpr const char* kModule = "CombineTCP";
// Room added when a buffer grows for a larger packet.
constexpr uint32_t kGrowSlack = 128;
}  // namespace xpcombine_detail

CXPCombineTCPSocket::CXPCombineTCPSocket(bool threadSafe) {
  if (threadSafe) m_hasMutex = xplock_init(&m_mutex) != nullptr;
  m_socket.SetSink(this);
}

CXPCombineTCPSocket::~CXPCombineTCPSocket() {
  // The member socket outlives this body, so it is cut off from this object before the buffers go.
  m_socket.SetSink(nullptr);
  std::free(m_recvBuf);
  std::free(m_sendBuf);
  if (m_hasMutex) xplock_destroy(&m_mutex);
}

void CXPCombineTCPSocket::Lock() {
  if (m_hasMutex) xplock_lock(&m_mutex);
}

void CXPCombineTCPSocket::Unlock() {
  if (m_hasMutex) xplock_unlock(&m_mutex);
}

bool CXPCombineTCPSocket::SetPacketInfo(uint32_t headLen, XPPacketLenFunction getPacketLen,
                                        uint32_t maxPacketSize) {
  // A head no longer than the largest packet is sure to fit the first receive buffer, which is
  // allocated with that size.
  if (!getPacketLen || headLen == 0 || headLen > maxPacketSize) return false;
  m_headLen = headLen;
  m_getPacketLen = std::move(getPacketLen);
  m_maxSendSize = maxPacketSize;
  m_maxRecvSize = maxPacketSize;
  return true;
}

void CXPCombineTCPSocket::RaiseSendBuf(uint32_t size) {
  int current = 0;
  if (!m_socket.GetSendBufSize(&current) || current >= static_cast<int>(size)) return;
  m_socket.SetSendBufSize(static_cast<int>(size));
  // Read back for the log, since the system may grant a size other than the one asked for.
  m_socket.GetSendBufSize(&current);
  xplog_print(XPLOG_DEBUG, xpcombine_detail::kModule, __LINE__, "Set Send Buf Size[%d]", current);
}

void CXPCombineTCPSocket::RaiseRecvBuf(uint32_t size) {
  int current = 0;
  if (!m_socket.GetRecvBufSize(&current) || current >= static_cast<int>(size)) return;
  m_socket.SetRecvBufSize(static_cast<int>(size));
  m_socket.GetRecvBufSize(&current);
  xplog_print(XPLOG_NOTICE, xpcombine_detail::kModule, __LINE__, "Set Recv Buf Size[%d]", current);
}

bool CXPCombineTCPSocket::Attach(int fd) {
  const bool watched = m_socket.Attach(fd);
  RaiseSendBuf(m_maxSendSize);
  RaiseRecvBuf(m_maxRecvSize);
  return watched;
}

bool CXPCombineTCPSocket::FlushWaiting() {
  // The bytes from m_sendDone up to m_sendLen are still waiting, and both are 0 when idle. With
  // 600 of 1000 bytes gone, the next call offers 400 from offset 600. Callers hold the lock.
  if (m_sendDone >= m_sendLen) return true;
  const int sent = m_socket.Send(m_sendBuf + m_sendDone, static_cast<int>(m_sendLen - m_sendDone));
  if (sent > 0) m_sendDone += static_cast<uint32_t>(sent);
  if (m_sendDone < m_sendLen) return false;
  m_sendLen = 0;
  m_sendDone = 0;
  return true;
}

uint32_t CXPCombineTCPSocket::Send(const uint8_t* packet, uint32_t length) {
  namespace d = xpcombine_detail;
  uint32_t total = 0;
  // The length function must give exactly `length`, so one call carries one packet, neither a part
  // nor several.
  if (!packet || !m_getPacketLen || !m_getPacketLen(packet, length, &total) || total != length) {
    xplog_print(XPLOG_ERROR, d::kModule, __LINE__,
                "Send ulen[%u] ,but len is error,why ???????????", length);
    return 0;
  }
  // Write events are requested before anything is tried, so the request is in place even when the
  // packet is refused below.
  m_socket.Select(XPSOCK_READ | XPSOCK_WRITE, false);
  Lock();
  // The older packet has to leave completely first, or the bytes of two packets would mix in the
  // stream.
  if (!FlushWaiting()) {
    Unlock();
    return 0;
  }
  if (length >= kXPMaxPacketLen) {
    xplog_print(XPLOG_ERROR, d::kModule, __LINE__, "Send ulen[%u] > MAX_PACKET_LEN[%u]", length,
                kXPMaxPacketLen);
    Unlock();
    return 0;
  }
  const int sent = m_socket.Send(packet, static_cast<int>(length));
  if (sent == static_cast<int>(length)) {
    Unlock();
    return length;
  }
  if (length > m_maxSendSize) {
    // Nothing waits in the old buffer after the flush above, so it is dropped without copying and
    // allocated below in the new size.
    std::free(m_sendBuf);
    m_sendBuf = nullptr;
    xplog_print(XPLOG_NOTICE, d::kModule, __LINE__, "Reset m_uMaxSendPacketSize[%u->%u]",
                m_maxSendSize, length + d::kGrowSlack);
    m_maxSendSize = length + d::kGrowSlack;
    RaiseSendBuf(m_maxSendSize);
  }
  if (!m_sendBuf) m_sendBuf = static_cast<uint8_t*>(std::malloc(m_maxSendSize));
  if (!m_sendBuf) {
    // Nothing can hold the rest: the packet is not taken.
    Unlock();
    return 0;
  }
  // The packet is copied whole, including bytes already sent, so that m_sendDone can serve as an
  // offset into it. A failed send counts as 0 bytes sent.
  std::memcpy(m_sendBuf, packet, length);
  m_sendLen = length;
  m_sendDone = sent > 0 ? static_cast<uint32_t>(sent) : 0;
  Unlock();
  return length;
}

void CXPCombineTCPSocket::OnSend(CXPITCPSocket*) {
  Lock();
  if (m_sendDone < m_sendLen) {
    FlushWaiting();
    Unlock();
    // Even when the flush finished the packet, OnSendable waits for the next write event.
    m_socket.Select(XPSOCK_READ | XPSOCK_WRITE, false);
    return;
  }
  // The lock is released before the sink runs, because the sink may call Send, which takes it
  // again.
  Unlock();
  if (m_sink) m_sink->OnSendable(this);
}

void CXPCombineTCPSocket::OnRecv(CXPITCPSocket*) {
  namespace d = xpcombine_detail;
  if (m_headLen == 0 || !m_getPacketLen || m_maxRecvSize == 0) return;
  if (!m_recvBuf) {
    m_recvBuf = static_cast<uint8_t*>(std::malloc(m_maxRecvSize));
    if (!m_recvBuf) return;
  }
  // m_recvTotal is 0 while the head is still incomplete; afterwards it is the length to reach.
  const bool headPending = m_recvTotal == 0;
  const uint32_t target = headPending ? m_headLen : m_recvTotal;
  const int waiting = m_socket.GetRecvableLen();
  uint32_t want = target - m_recvLen;
  // Asks for no more than has arrived. A negative count means it is unknown, and the full missing
  // amount is requested.
  if (waiting >= 0 && static_cast<uint32_t>(waiting) < want) want = static_cast<uint32_t>(waiting);
  const int got = m_socket.Recv(m_recvBuf + m_recvLen, static_cast<int>(want));
  if (got < 0) return;
  m_recvLen += static_cast<uint32_t>(got);

  if (headPending && m_recvLen == m_headLen) {
    uint32_t total = 0;
    const bool valid = m_getPacketLen(m_recvBuf, m_headLen, &total) != 0;
    if (!valid || total < m_headLen) {
      xplog_print(XPLOG_ERROR, d::kModule, __LINE__,
                  "m_pgetpklenfun fail or m_uRecvPacketTotalLen[%u] < m_uPacketHeadLen[%u]", total,
                  m_headLen);
    } else if (total >= kXPMaxPacketLen) {
      xplog_print(XPLOG_ERROR, d::kModule, __LINE__,
                  "m_pgetpklenfun m_uRecvPacketTotalLen[%u] > MAX_PACKET_LEN[%u]", total,
                  kXPMaxPacketLen);
    } else {
      m_recvTotal = total;
    }
    // An accepted total is at least the head length and so never 0, which makes 0 the sign of a
    // refused head.
    if (m_recvTotal == 0) {
      m_recvLen = 0;
      m_socket.Close();
      if (m_sink) m_sink->OnClose(this);
      return;
    }
    if (m_recvTotal > m_maxRecvSize) {
      const uint32_t grown = m_recvTotal + d::kGrowSlack;
      xplog_print(XPLOG_NOTICE, d::kModule, __LINE__, "Reset m_uMaxRecvPacketSize[%u->%u]",
                  m_maxRecvSize, grown);
      // realloc keeps the head already read. On failure the old buffer still belongs to m_recvBuf
      // and is freed by the destructor.
      auto* bigger = static_cast<uint8_t*>(std::realloc(m_recvBuf, grown));
      if (!bigger) {
        m_recvLen = 0;
        m_recvTotal = 0;
        m_socket.Close();
        if (m_sink) m_sink->OnClose(this);
        return;
      }
      m_recvBuf = bigger;
      m_maxRecvSize = grown;
      RaiseRecvBuf(grown);
    }
    const uint32_t body = m_recvTotal - m_headLen;
    // Reads the body in the same event if all of it is there. With a head of 4 and a total of 20,
    // 16 waiting bytes complete the packet now; with fewer, later events collect them.
    if (body > 0 && m_socket.GetRecvableLen() >= static_cast<int>(body)) {
      const int more = m_socket.Recv(m_recvBuf + m_recvLen, static_cast<int>(body));
      if (more > 0) m_recvLen += static_cast<uint32_t>(more);
    }
  }

  if (m_recvTotal != 0 && m_recvLen == m_recvTotal) {
    const uint32_t total = m_recvTotal;
    // Reset before the callback, so the next event starts a new head and no member is touched
    // after the sink returns.
    m_recvLen = 0;
    m_recvTotal = 0;
    if (m_sink) m_sink->OnRecvPacket(m_recvBuf, total, this);
  }
}

void CXPCombineTCPSocket::OnClose(CXPITCPSocket*) {
  if (m_sink) m_sink->OnClose(this);
}

CXPICombineTCPSocket* XPCreateCombineTCPSocket() {
  return new (std::nothrow) CXPCombineTCPSocket(false);
}
