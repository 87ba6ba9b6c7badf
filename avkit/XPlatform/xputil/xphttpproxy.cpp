#include "avkit/XPlatform/xputil/xphttpproxy.h"

#include <cstdio>
#include <string>

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "platform/Crypto.h"

namespace xphttpproxy_detail {

constexpr const char* kModule = "httpproxy";
constexpr const char* kPlainRequest =
    "CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\nAccept: */*\r\nContent-Type: text/html\r\n"
    "Proxy-Connection: Keep-Alive\r\nContent-length: 0\r\n\r\n";
constexpr const char* kAuthRequest =
    "CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\nProxy-Authorization: Basic %s\r\nAccept: */*\r\n"
    "Content-Type: text/html\r\nProxy-Connection: Keep-Alive\r\nContent-length: 0\r\n\r\n";
constexpr int kPlainRequestMax = 255;
constexpr int kAuthRequestMax = 4095;
constexpr int kAnswerMax = 4096;
constexpr int kStatusOk = 200;
constexpr int kStatusUnauthorized = 401;
constexpr int kStatusProxyAuth = 407;

}  // namespace xphttpproxy_detail

int XPHttpProxyStatus(const char* answer, uint32_t length) {
  uint32_t i = 0;
  while (i < length && answer[i] != ' ') ++i;
  if (i >= length) return 0;
  ++i;
  int code = 0;
  for (; i < length; ++i) {
    const char c = answer[i];
    if (c == ' ' || c == '\r' || c == '\n') break;
    if (c < '0' || c > '9') return code;
    if (code > 99999) return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

CXPHttpProxyTCPCnnSocket::CXPHttpProxyTCPCnnSocket() { m_socket.SetSink(this); }

bool CXPHttpProxyTCPCnnSocket::Connect(const char* host, uint16_t port, uint32_t timeoutMs) {
  if (!m_endpoint.SetTarget(host, port, timeoutMs)) return false;
  m_stage = XPHTTPPROXY_IDLE;
  return ConnectProxy();
}

int CXPHttpProxyTCPCnnSocket::Detach() {
  m_fd = -1;
  return m_socket.Detach();
}

bool CXPHttpProxyTCPCnnSocket::ConnectProxy() {
  m_fd = -1;
  m_socket.Close();
  const int fd = xpsocket_create(true, false);
  if (fd < 0) return false;
  if (!xpsocket_connect(fd, m_endpoint.proxyHost.c_str(), m_endpoint.proxyPort)) {
    xpsocket_close(fd);
    return false;
  }
  m_socket.Attach(fd);
  m_fd = fd;
  if (m_socket.SelectOnce(XPSOCK_READ | XPSOCK_WRITE, m_endpoint.timeoutMs)) return true;
  m_fd = -1;
  m_socket.Close();
  return false;
}

bool CXPHttpProxyTCPCnnSocket::SendRequest(bool withCredentials) {
  namespace d = xphttpproxy_detail;
  const XPProxyEndpoint& e = m_endpoint;
  std::string request;
  int written = 0;
  if (!withCredentials) {
    request.resize(d::kPlainRequestMax + 1);
    written = std::snprintf(request.data(), request.size(), d::kPlainRequest, e.targetHost.c_str(),
                            e.targetPort, e.targetHost.c_str(), e.targetPort);
    // A request cut to fit would ask the proxy for another target.
    if (written < 0 || written > d::kPlainRequestMax) return false;
  } else {
    std::string pair(e.user.c_str(), e.user.length());
    pair.push_back(':');
    pair.append(e.password.c_str(), e.password.length());
    const std::string encoded = plat::Crypto::base64(pair);
    request.resize(d::kAuthRequestMax + 1);
    written = std::snprintf(request.data(), request.size(), d::kAuthRequest, e.targetHost.c_str(),
                            e.targetPort, e.targetHost.c_str(), e.targetPort, encoded.c_str());
    if (written < 0 || written > d::kAuthRequestMax) return false;
  }
  request.resize(static_cast<size_t>(written));
  return xpsocket_send(m_fd, request.data(), written) == written;
}

void CXPHttpProxyTCPCnnSocket::OnFEWrite() {
  if (!m_socket.SelectOnce(XPSOCK_READ, m_endpoint.timeoutMs)) return Finish(false);
  if (m_stage == XPHTTPPROXY_IDLE) {
    if (!SendRequest(false)) return Finish(false);
    m_stage = XPHTTPPROXY_PLAIN_SENT;
  } else if (m_stage == XPHTTPPROXY_PLAIN_SENT) {
    if (!SendRequest(true)) return Finish(false);
    m_stage = XPHTTPPROXY_AUTH_SENT;
  } else {
    Finish(false);
  }
}

void CXPHttpProxyTCPCnnSocket::OnFERead() {
  namespace d = xphttpproxy_detail;
  if (m_stage != XPHTTPPROXY_PLAIN_SENT && m_stage != XPHTTPPROXY_AUTH_SENT) return;
  char answer[d::kAnswerMax];
  const int got = xpsocket_recv(m_fd, answer, d::kAnswerMax);
  if (got <= 0) return;
  const int status = XPHttpProxyStatus(answer, static_cast<uint32_t>(got));
  if (status == d::kStatusOk) {
    m_stage = XPHTTPPROXY_IDLE;
    return Finish(true);
  }
  if ((status == d::kStatusUnauthorized || status == d::kStatusProxyAuth) &&
      m_stage == XPHTTPPROXY_PLAIN_SENT && !m_endpoint.user.empty()) {
    if (ConnectProxy()) return;
  } else {
    xplog_print(XPLOG_ERROR, d::kModule, __LINE__, "proxy refused the tunnel[%d]", status);
  }
  Finish(false);
}

void CXPHttpProxyTCPCnnSocket::Finish(bool result) {
  if (result) {
    m_socket.Select(XPSOCK_READ | XPSOCK_WRITE, true);
  } else {
    m_fd = -1;
    m_socket.Close();
  }
  if (m_sink) m_sink->OnConnect(result, this, false);
}
