#include "avkit/XPlatform/xputil/xpsock5proxy.h"

#include <arpa/inet.h>

#include <cstring>
#include <vector>

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpnet.h"

namespace xpsock5_detail {

constexpr const char* kModule = "sock5proxy";
constexpr uint8_t kVersion = 0x05;
constexpr uint8_t kAuthVersion = 0x01;
constexpr uint8_t kMethodNone = 0x00;
constexpr uint8_t kMethodUserPass = 0x02;
constexpr uint8_t kAtypIPv4 = 0x01;
constexpr uint8_t kAtypName = 0x03;
constexpr uint32_t kReplyLen = 10;

void putPort(std::vector<uint8_t>& out, uint16_t port) {
  out.push_back(static_cast<uint8_t>(port >> 8));
  out.push_back(static_cast<uint8_t>(port & 0xFF));
}

// Network-order IPv4 number as its four bytes in wire order.
void putIp(std::vector<uint8_t>& out, uint32_t ip) {
  const auto* b = reinterpret_cast<const uint8_t*>(&ip);
  out.insert(out.end(), b, b + 4);
}

bool isDotted(const char* host) {
  in_addr a{};
  return inet_pton(AF_INET, host, &a) == 1;
}

}  // namespace xpsock5_detail

CXPSock5ProxyTCP::CXPSock5ProxyTCP() { m_socket.SetSink(this); }

CXPSock5ProxyTCP::~CXPSock5ProxyTCP() { m_socket.SetSink(nullptr); }

void CXPSock5ProxyTCP::SetProxyInfo(const tagXPSock5ProxyInfo& info) {
  if (info.proxyHost && *info.proxyHost) m_proxyHost = info.proxyHost;
  m_proxyPort = info.proxyPort;
  if (info.user && *info.user) m_user = info.user;
  if (info.password && *info.password) m_password = info.password;
  if (info.targetHost && *info.targetHost) m_targetHost = info.targetHost;
  m_targetPort = info.targetPort;
}

void CXPSock5ProxyTCP::StartConnect(uint32_t timeoutMs) {
  m_command = XPSOCK5_CMD_CONNECT;
  m_timeoutMs = timeoutMs;
  m_state = XPSOCK5_STARTING;
  ConnectProxy();
}

void CXPSock5ProxyTCP::StartUdpAssociate(uint32_t timeoutMs) {
  m_command = XPSOCK5_CMD_UDP_ASSOCIATE;
  m_timeoutMs = timeoutMs;
  m_state = XPSOCK5_STARTING;
  ConnectProxy();
}

int CXPSock5ProxyTCP::Detach() {
  m_fd = -1;
  return m_socket.Detach();
}

bool CXPSock5ProxyTCP::Close() {
  m_fd = -1;
  return m_socket.Close();
}

void CXPSock5ProxyTCP::ConnectProxy() {
  m_state = XPSOCK5_CONNECTING;
  Close();
  const int fd = xpsocket_create(true, false);
  if (fd < 0) return Finish(false);
  if (!xpsocket_connect(fd, m_proxyHost.c_str(), m_proxyPort)) {
    xpsocket_close(fd);
    return Finish(false);
  }
  m_socket.Attach(fd);
  m_fd = fd;
  if (!m_socket.SelectOnce(XPSOCK_READ | XPSOCK_WRITE, m_timeoutMs)) Finish(false);
}

bool CXPSock5ProxyTCP::SendAll(const uint8_t* bytes, uint32_t length) {
  return m_fd >= 0 && xpsocket_send(m_fd, bytes, static_cast<int>(length)) ==
                          static_cast<int>(length);
}

void CXPSock5ProxyTCP::SendGreeting() {
  namespace d = xpsock5_detail;
  if (!xpsocket_getsockname(m_fd, &m_localIp, &m_localPort)) return Finish(false);
  m_state = XPSOCK5_GREETING_SENT;
  m_method = m_user.empty() ? d::kMethodNone : d::kMethodUserPass;
  const uint8_t greeting[3] = {d::kVersion, 0x01, m_method};
  if (!SendAll(greeting, sizeof greeting)) return Finish(false);
  if (!m_socket.SelectOnce(XPSOCK_READ, m_timeoutMs)) Finish(false);
}

void CXPSock5ProxyTCP::ReadMethodReply() {
  namespace d = xpsock5_detail;
  m_state = XPSOCK5_METHOD_REPLY;
  uint8_t reply[2] = {};
  if (xpsocket_recv(m_fd, reply, 2) != 2 || reply[0] != d::kVersion || reply[1] != m_method)
    return Finish(false);
  if (m_method == d::kMethodNone) return SendRequest();
  std::vector<uint8_t> auth;
  auth.push_back(d::kAuthVersion);
  auth.push_back(static_cast<uint8_t>(m_user.length()));
  auth.insert(auth.end(), m_user.c_str(), m_user.c_str() + m_user.length());
  auth.push_back(static_cast<uint8_t>(m_password.length()));
  auth.insert(auth.end(), m_password.c_str(), m_password.c_str() + m_password.length());
  // The state stays 6: the next readable event is the status of the check.
  if (!SendAll(auth.data(), static_cast<uint32_t>(auth.size()))) Finish(false);
}

void CXPSock5ProxyTCP::ReadAuthReply() {
  m_state = XPSOCK5_AUTH_REPLY;
  uint8_t reply[2] = {};
  if (xpsocket_recv(m_fd, reply, 2) != 2 || reply[1] != 0x00) return Finish(false);
  SendRequest();
}

void CXPSock5ProxyTCP::SendRequest() {
  namespace d = xpsock5_detail;
  m_state = XPSOCK5_REQUEST_SENT;
  std::vector<uint8_t> req = {d::kVersion, m_command, 0x00};
  if (m_command == XPSOCK5_CMD_UDP_ASSOCIATE) {
    req.push_back(d::kAtypIPv4);
    d::putIp(req, 0);
    d::putPort(req, m_targetPort);
  } else if (m_command == XPSOCK5_CMD_BIND) {
    req.push_back(d::kAtypIPv4);
    d::putIp(req, m_bindIp);
    d::putPort(req, 0);
  } else if (d::isDotted(m_targetHost.c_str())) {
    req.push_back(d::kAtypIPv4);
    d::putIp(req, xp_inet_addr(m_targetHost.c_str()));
    d::putPort(req, m_targetPort);
  } else {
    if (m_targetHost.length() > kXPProxyMaxField) return Finish(false);
    req.push_back(d::kAtypName);
    req.push_back(static_cast<uint8_t>(m_targetHost.length()));
    req.insert(req.end(), m_targetHost.c_str(), m_targetHost.c_str() + m_targetHost.length());
    d::putPort(req, m_targetPort);
  }
  if (!SendAll(req.data(), static_cast<uint32_t>(req.size()))) Finish(false);
}

void CXPSock5ProxyTCP::ReadCommandReply() {
  namespace d = xpsock5_detail;
  if (m_state != XPSOCK5_ESTABLISHED) m_state = XPSOCK5_COMMAND_REPLY;
  uint8_t reply[d::kReplyLen] = {};
  const int got = xpsocket_recv(m_fd, reply, static_cast<int>(d::kReplyLen));
  if (got < static_cast<int>(d::kReplyLen) || reply[0] != d::kVersion || reply[1] != 0x00 ||
      reply[2] != 0x00 || reply[3] != d::kAtypIPv4) {
    xplog_print(XPLOG_ERROR, d::kModule, __LINE__, "command reply refused[%d]", got);
    return Finish(false);
  }
  uint32_t ip = 0;
  std::memcpy(&ip, reply + 4, 4);
  const uint16_t port = static_cast<uint16_t>((reply[8] << 8) | reply[9]);
  if (m_command == XPSOCK5_CMD_UDP_ASSOCIATE) {
    m_relayIp = ip;
    m_relayPort = port;
  } else {
    m_boundIp = ip;
    m_boundPort = port;
  }
  Finish(true);
}

void CXPSock5ProxyTCP::Finish(bool result) {
  const int before = m_state;
  m_socket.Select(XPSOCK_READ | XPSOCK_WRITE, true);
  if (result) {
    m_state = XPSOCK5_ESTABLISHED;
  } else {
    Close();
    m_state = XPSOCK5_IDLE;
  }
  if (!m_owner) return;
  switch (m_command) {
    case XPSOCK5_CMD_CONNECT:
      m_owner->OnProxyConnect(result);
      break;
    case XPSOCK5_CMD_UDP_ASSOCIATE:
      m_owner->OnProxyUdpAssociate(result, m_relayIp, m_relayPort);
      break;
    default:
      if (before == XPSOCK5_ESTABLISHED) m_owner->OnProxyBindAccept(result);
      else m_owner->OnProxyBind(result);
      break;
  }
}

void CXPSock5ProxyTCP::OnFEWrite() {
  if (m_state == XPSOCK5_CONNECTING) return SendGreeting();
  if (m_state == XPSOCK5_ESTABLISHED && m_owner) m_owner->OnProxySendable();
}

void CXPSock5ProxyTCP::OnFERead() {
  if (!m_socket.SelectOnce(XPSOCK_READ, m_timeoutMs)) return Finish(false);
  switch (m_state) {
    case XPSOCK5_GREETING_SENT:
      return ReadMethodReply();
    case XPSOCK5_METHOD_REPLY:
      return ReadAuthReply();
    case XPSOCK5_REQUEST_SENT:
    case XPSOCK5_ESTABLISHED:
      return ReadCommandReply();
    default:
      return;
  }
}

void CXPSock5ProxyTCP::OnFEClose() {
  m_fd = -1;
  if (m_state == XPSOCK5_ESTABLISHED) {
    if (m_owner) m_owner->OnProxyClose();
    return;
  }
  Finish(false);
}

void CXPSock5ProxyTCP::OnFETimeout() {
  // A step that timed out leaves its descriptor open: it goes as a close.
  m_socket.Close();
  OnFEClose();
}

CXPSocks5ProxyTCPCnnSocket::CXPSocks5ProxyTCPCnnSocket() { m_engine.SetSink(this); }

bool CXPSocks5ProxyTCPCnnSocket::Connect(const char* host, uint16_t port, uint32_t timeoutMs) {
  if (!m_endpoint.SetTarget(host, port, timeoutMs)) return false;
  tagXPSock5ProxyInfo info;
  info.proxyHost = m_endpoint.proxyHost.c_str();
  info.proxyPort = m_endpoint.proxyPort;
  info.user = m_endpoint.user.c_str();
  info.password = m_endpoint.password.c_str();
  info.targetHost = m_endpoint.targetHost.c_str();
  info.targetPort = m_endpoint.targetPort;
  m_engine.SetProxyInfo(info);
  m_engine.StartConnect(timeoutMs);
  return true;
}

void CXPSocks5ProxyTCPCnnSocket::OnProxyConnect(bool result) {
  if (m_sink) m_sink->OnConnect(result, this, false);
}
