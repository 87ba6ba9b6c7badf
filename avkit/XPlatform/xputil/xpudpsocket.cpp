#include "avkit/XPlatform/xputil/xpudpsocket.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpproxy.h"

namespace xpudpsocket_detail {

constexpr const char* kModule = "unnamed";
constexpr uint8_t kAtypIPv4 = 1;
constexpr uint8_t kAtypName = 3;
constexpr uint32_t kBroadcast = 0xFFFFFFFFu;
constexpr const char* kBroadcastText = "255.255.255.255";

// Raises the system buffers to the least size when smaller, reading each
// back into the two outs.
void raiseBuffers(int fd, int* outSend, int* outRecv) {
  const int least = static_cast<int>(kXPUdpBufSize);
  int size = 0;
  if (xpsocket_getsendbufsize(fd, &size) && size < least) xpsocket_setsendbufsize(fd, least);
  xpsocket_getsendbufsize(fd, outSend);
  size = 0;
  if (xpsocket_getrecvbufsize(fd, &size) && size < least) xpsocket_setrecvbufsize(fd, least);
  xpsocket_getrecvbufsize(fd, outRecv);
}

// A UDP descriptor bound to ip:port with its bound address read back; -1
// (nothing left open) on failure.
int bindUdp(uint32_t ip, uint16_t port, uint32_t* outIp, uint16_t* outPort) {
  const int fd = xpsocket_create(false, false);
  if (fd < 0) return -1;
  if (!xpsocket_bind(fd, ip, port) || !xpsocket_getsockname(fd, outIp, outPort)) {
    xpsocket_close(fd);
    return -1;
  }
  return fd;
}

uint32_t reportedIp(uint32_t ip) { return ip != 0 ? ip : xpnet_getlocalip(); }

// A receive that gives nothing to report and is no fault of the socket:
// an empty datagram, or a readable descriptor whose datagram went.
bool isHarmlessReceive(int got) {
  return got == 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

uint8_t* allocRecvBuf(uint8_t*& buf, uint32_t size) {
  if (!buf) {
    buf = static_cast<uint8_t*>(std::malloc(size));
    if (!buf) xplog_print(XPLOG_ERROR, kModule, __LINE__, "malloc recvbuf fail len[%u]", size);
  }
  return buf;
}

}  // namespace xpudpsocket_detail

// --- CXPUDPSocket ---------------------------------------------------------

CXPUDPSocket::CXPUDPSocket() {
  m_socket.SetSink(this);
  // Every readable event must reach OnFERead: an empty datagram is no
  // closed peer.
  m_socket.SetCheckPeerClose(false);
}

CXPUDPSocket::~CXPUDPSocket() {
  m_socket.SetSink(nullptr);
  std::free(m_recvBuf);
}

int CXPUDPSocket::Bind(uint32_t ip, uint16_t port) {
  namespace d = xpudpsocket_detail;
  uint32_t boundIp = 0;
  uint16_t boundPort = 0;
  const int fd = d::bindUdp(ip, port, &boundIp, &boundPort);
  if (fd < 0) return -1;
  m_boundIp = boundIp;
  m_boundPort = boundPort;
  m_fd = fd;
  m_socket.Attach(fd);
  m_socket.Select(XPSOCK_READ, false);
  return fd;
}

bool CXPUDPSocket::Create(uint32_t, uint32_t ip, uint16_t port) {
  namespace d = xpudpsocket_detail;
  if (Bind(ip, port) < 0) return false;
  int sendSize = 0;
  int recvSize = 0;
  d::raiseBuffers(m_fd, &sendSize, &recvSize);
  xplog_print(XPLOG_NOTICE, d::kModule, __LINE__, "Udp Create sendbufsize[%d] recvbufsize[%d] port[%d]",
              sendSize, recvSize, m_boundPort);
  if (m_sink) m_sink->OnBind(true, d::reportedIp(m_boundIp), m_boundPort, this);
  return true;
}

bool CXPUDPSocket::Attach(int fd) {
  Close();
  m_fd = fd;
  m_socket.Attach(fd);
  return fd < 0 || m_socket.Select(XPSOCK_READ, false);
}

int CXPUDPSocket::Detach() {
  m_fd = -1;
  return m_socket.Detach();
}

bool CXPUDPSocket::Close() {
  m_fd = -1;
  return m_socket.Close();
}

int CXPUDPSocket::SendTo(const char* host, uint16_t port, const uint8_t* data, uint32_t length) {
  return xpsocket_sendto(m_fd, data, static_cast<int>(length), host, port);
}

int CXPUDPSocket::SendTo(uint32_t ip, uint16_t port, const uint8_t* data, uint32_t length) {
  return xpsocket_sendtoip(m_fd, data, static_cast<int>(length), ip, port);
}

int CXPUDPSocket::RecvFrom(uint8_t* buffer, uint32_t size, uint32_t* outIp, uint16_t* outPort) {
  return xpsocket_recvfrom(m_fd, buffer, static_cast<int>(size), outIp, outPort);
}

bool CXPUDPSocket::SetSendBufSize(int bytes) { return xpsocket_setsendbufsize(m_fd, bytes); }
bool CXPUDPSocket::SetRecvBufSize(int bytes) { return xpsocket_setrecvbufsize(m_fd, bytes); }
bool CXPUDPSocket::GetLocalAddr(uint32_t* outIp, uint16_t* outPort) {
  return xpsocket_getsockname(m_fd, outIp, outPort);
}

void CXPUDPSocket::Recover() {
  namespace d = xpudpsocket_detail;
  Close();
  if (Bind(m_boundIp, m_boundPort) < 0) {
    xplog_print(XPLOG_ERROR, d::kModule, __LINE__, "Udp RecoverSocket fail port[%d] ?????????",
                m_boundPort);
    return;
  }
  int sendSize = 0;
  int recvSize = 0;
  d::raiseBuffers(m_fd, &sendSize, &recvSize);
  xplog_print(XPLOG_NOTICE, d::kModule, __LINE__, "Udp RecoverSocket success port[%d] !!",
              m_boundPort);
}

void CXPUDPSocket::OnFERead() {
  namespace d = xpudpsocket_detail;
  if (!d::allocRecvBuf(m_recvBuf, m_recvBufSize)) return;
  uint32_t fromIp = 0;
  uint16_t fromPort = 0;
  const int got = RecvFrom(m_recvBuf, m_recvBufSize, &fromIp, &fromPort);
  if (got > 0) {
    // Without a sink the datagram is read and dropped: left queued it
    // would keep the descriptor readable and the loop spinning.
    if (m_sink) m_sink->OnRecv(m_recvBuf, static_cast<uint32_t>(got), fromIp, fromPort, this);
    else ++m_dropped;
    return;
  }
  // Any host can send an empty datagram, and a readable descriptor may
  // have lost its datagram again: neither is a broken socket.
  if (d::isHarmlessReceive(got)) return;
  Recover();
}

// --- SOCKS5 UDP header ----------------------------------------------------

uint32_t XPSocks5UnwrapUdp(const uint8_t* data, uint32_t length, uint32_t* outIp,
                           uint16_t* outPort) {
  if (!data || length <= kXPSocks5UdpIPv4Head) return 0;
  if (data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != xpudpsocket_detail::kAtypIPv4)
    return 0;
  uint32_t ip = 0;
  std::memcpy(&ip, data + 4, 4);
  if (outIp) *outIp = ip;
  if (outPort) *outPort = static_cast<uint16_t>((data[8] << 8) | data[9]);
  return kXPSocks5UdpIPv4Head;
}

// --- CXPSocks5ProxyUDPSocket ----------------------------------------------

CXPSocks5ProxyUDPSocket::CXPSocks5ProxyUDPSocket() {
  m_socket.SetSink(this);
  // As for the direct socket: an empty datagram from anyone must not close
  // the descriptor.
  m_socket.SetCheckPeerClose(false);
  m_engine.SetSink(this);
}

CXPSocks5ProxyUDPSocket::~CXPSocks5ProxyUDPSocket() {
  m_socket.SetSink(nullptr);
  m_engine.SetSink(nullptr);
  std::free(m_recvBuf);
  std::free(m_sendBuf);
}

bool CXPSocks5ProxyUDPSocket::Create(uint32_t timeoutMs, uint32_t ip, uint16_t port) {
  namespace d = xpudpsocket_detail;
  uint32_t boundIp = 0;
  uint16_t boundPort = 0;
  const int fd = d::bindUdp(ip, port, &boundIp, &boundPort);
  if (fd < 0) return false;
  m_fd = fd;
  m_socket.Attach(fd);
  int sendSize = 0;
  int recvSize = 0;
  d::raiseBuffers(fd, &sendSize, &recvSize);
  xplog_print(XPLOG_NOTICE, d::kModule, __LINE__, "Udp Create sendbufsize[%d] recvbufsize[%d]",
              sendSize, recvSize);
  tagXPSock5ProxyInfo info;
  info.proxyHost = m_proxy.proxyHost.c_str();
  info.proxyPort = m_proxy.proxyPort;
  info.user = m_proxy.user.c_str();
  info.password = m_proxy.password.c_str();
  info.targetPort = boundPort;
  m_engine.SetProxyInfo(info);
  m_engine.StartUdpAssociate(timeoutMs);
  return true;
}

void CXPSocks5ProxyUDPSocket::OnProxyUdpAssociate(bool result, uint32_t relayIp,
                                                  uint16_t relayPort) {
  if (!result) {
    if (m_sink) m_sink->OnBind(false, 0, 0, this);
    return;
  }
  m_relayIp = relayIp;
  m_relayPort = relayPort;
  m_relayText = xp_inet_ntoa(relayIp);
  uint32_t localIp = 0;
  uint16_t localPort = 0;
  xpsocket_getsockname(m_fd, &localIp, &localPort);
  m_socket.Select(XPSOCK_READ, false);
  if (m_sink) m_sink->OnBind(true, xpudpsocket_detail::reportedIp(localIp), localPort, this);
}

bool CXPSocks5ProxyUDPSocket::Attach(int fd) {
  m_fd = -1;
  m_socket.Close();
  m_fd = fd;
  m_socket.Attach(fd);
  return fd < 0 || m_socket.Select(XPSOCK_READ, false);
}

int CXPSocks5ProxyUDPSocket::Detach() {
  m_fd = -1;
  return m_socket.Detach();
}

bool CXPSocks5ProxyUDPSocket::Close() {
  m_fd = -1;
  m_engine.Close();
  return m_socket.Close();
}

int CXPSocks5ProxyUDPSocket::SendWrapped(uint8_t type, const uint8_t* address,
                                         uint32_t addressLen, uint16_t port, const uint8_t* data,
                                         uint32_t length) {
  namespace d = xpudpsocket_detail;
  // Header: reserved (2), fragment (1), type (1), the address, port (2).
  const uint32_t head = 4 + addressLen + 2;
  if (length > m_sendBufSize || head > m_sendBufSize - length) return 0;
  if (!m_sendBuf) {
    m_sendBuf = static_cast<uint8_t*>(std::malloc(m_sendBufSize));
    if (!m_sendBuf) {
      xplog_print(XPLOG_ERROR, d::kModule, __LINE__, "SendTo malloc fail len[%u]", m_sendBufSize);
      return 0;
    }
  }
  uint8_t* p = m_sendBuf;
  *p++ = 0;
  *p++ = 0;
  *p++ = 0;
  *p++ = type;
  std::memcpy(p, address, addressLen);
  p += addressLen;
  *p++ = static_cast<uint8_t>(port >> 8);
  *p++ = static_cast<uint8_t>(port & 0xFF);
  std::memcpy(p, data, length);
  const int total = static_cast<int>(head + length);
  if (m_relayIp == 0 || m_relayPort == 0) return 0;
  const int sent = xpsocket_sendto(m_fd, m_sendBuf, total, m_relayText.c_str(), m_relayPort);
  return sent == total ? static_cast<int>(length) : 0;
}

int CXPSocks5ProxyUDPSocket::SendNamed(const char* name, uint16_t port, const uint8_t* data,
                                       uint32_t length) {
  const size_t nameLen = std::strlen(name);
  if (nameLen > kXPProxyMaxField) return 0;
  uint8_t field[1 + kXPProxyMaxField];
  field[0] = static_cast<uint8_t>(nameLen);
  std::memcpy(field + 1, name, nameLen);
  return SendWrapped(xpudpsocket_detail::kAtypName, field, static_cast<uint32_t>(nameLen + 1), port,
                     data, length);
}

int CXPSocks5ProxyUDPSocket::SendTo(const char* host, uint16_t port, const uint8_t* data,
                                    uint32_t length) {
  if (!host || !*host || port == 0 || !data || length == 0) return 0;
  in_addr parsed{};
  if (inet_pton(AF_INET, host, &parsed) == 1)
    return SendWrapped(xpudpsocket_detail::kAtypIPv4,
                       reinterpret_cast<const uint8_t*>(&parsed.s_addr), 4, port, data, length);
  return SendNamed(host, port, data, length);
}

int CXPSocks5ProxyUDPSocket::SendTo(uint32_t ip, uint16_t port, const uint8_t* data,
                                    uint32_t length) {
  namespace d = xpudpsocket_detail;
  if (ip == 0 || port == 0 || !data || length == 0) return 0;
  // The broadcast number goes by name.
  if (ip == d::kBroadcast) return SendNamed(d::kBroadcastText, port, data, length);
  return SendWrapped(d::kAtypIPv4, reinterpret_cast<const uint8_t*>(&ip), 4, port, data, length);
}

int CXPSocks5ProxyUDPSocket::RecvFrom(uint8_t* buffer, uint32_t size, uint32_t* outIp,
                                      uint16_t* outPort) {
  uint32_t fromIp = 0;
  uint16_t fromPort = 0;
  const int got = xpsocket_recvfrom(m_fd, buffer, static_cast<int>(size), &fromIp, &fromPort);
  if (got <= 0) return 0;
  // Only the relay speaks for the proxy: anyone else could name any sender.
  if (fromIp != m_relayIp || fromPort != m_relayPort || m_relayPort == 0) return 0;
  const uint32_t offset = XPSocks5UnwrapUdp(buffer, static_cast<uint32_t>(got), outIp, outPort);
  if (offset == 0) return 0;
  const uint32_t payload = static_cast<uint32_t>(got) - offset;
  std::memmove(buffer, buffer + offset, payload);
  return static_cast<int>(payload);
}

void CXPSocks5ProxyUDPSocket::OnFERead() {
  if (!xpudpsocket_detail::allocRecvBuf(m_recvBuf, m_recvBufSize)) return;
  uint32_t fromIp = 0;
  uint16_t fromPort = 0;
  const int payload = RecvFrom(m_recvBuf, m_recvBufSize, &fromIp, &fromPort);
  if (payload <= 0 || !m_sink) {
    ++m_dropped;
    return;
  }
  m_sink->OnRecv(m_recvBuf, static_cast<uint32_t>(payload), fromIp, fromPort, this);
}

bool CXPSocks5ProxyUDPSocket::SetSendBufSize(int bytes) {
  return xpsocket_setsendbufsize(m_fd, bytes);
}
bool CXPSocks5ProxyUDPSocket::SetRecvBufSize(int bytes) {
  return xpsocket_setrecvbufsize(m_fd, bytes);
}
bool CXPSocks5ProxyUDPSocket::GetLocalAddr(uint32_t* outIp, uint16_t* outPort) {
  return xpsocket_getsockname(m_fd, outIp, outPort);
}

// --- factories ------------------------------------------------------------

CXPIUDPSocket* XPCreateUDPSocketEx(int type, const char* host, uint16_t port, const char* user,
                                   const char* password) {
  switch (type) {
    case XPPROXY_NONE:
    case XPPROXY_HTTP:
      return new (std::nothrow) CXPUDPSocket();
    case XPPROXY_SOCKS5: {
      auto* socket = new (std::nothrow) CXPSocks5ProxyUDPSocket();
      if (socket && !socket->SetProxy(host, port, user, password)) {
        delete socket;
        return nullptr;
      }
      return socket;
    }
    default:
      return nullptr;
  }
}

CXPIUDPSocket* XPCreateUDPSocket() {
  int type = XPPROXY_NONE;
  xp::strutf8 host;
  uint16_t port = 0;
  xp::strutf8 user;
  xp::strutf8 password;
  XPGetProxyInfo(&type, &host, &port, &user, &password);
  return XPCreateUDPSocketEx(type, host.c_str(), port, user.c_str(), password.c_str());
}
