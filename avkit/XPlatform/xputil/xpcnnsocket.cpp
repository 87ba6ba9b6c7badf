/*
 * Starts a direct TCP connection and turns the events of the watched descriptor into the sink's
 * OnConnect: writable counts as connected, while a close and a time-out are failures told apart by
 * the last argument.
 */
#include "avkit/XPlatform/xputil/xpcnnsocket.h"

#include <new>

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpnet.h"

namespace xpcnnsocket_detail {
constexpr const char* kModule = "unnamed";
}

CXPTCPCnnSocket::CXPTCPCnnSocket() { m_socket.SetSink(this); }

void CXPTCPCnnSocket::SetBindAddr(const char* ipText, uint16_t port) {
  m_bindIp = ipText;
  m_bindPort = port;
}

bool CXPTCPCnnSocket::Connect(const char* host, uint16_t port, uint32_t timeoutMs) {
  const int fd = xpsocket_create(true, false);
  if (fd < 0) return false;
  // A failed bind is logged and the attempt goes on. With an empty address the bind is skipped and
  // the port is ignored too.
  if (!m_bindIp.empty() && !xpsocket_bind(fd, xp_inet_addr(m_bindIp.c_str()), m_bindPort))
    xplog_print(XPLOG_ERROR, xpcnnsocket_detail::kModule, __LINE__,
                "CXPTCPCnnSocket::Connect xpsocket_bind failed.");
  if (!xpsocket_connect(fd, host, port)) {
    // The descriptor has not been attached yet, so it must be closed by hand here.
    xpsocket_close(fd);
    return false;
  }
  m_socket.Attach(fd);
  return m_socket.SelectOnce(XPSOCK_READ | XPSOCK_WRITE, timeoutMs);
}

void CXPTCPCnnSocket::OnFEWrite() {
  if (m_sink) m_sink->OnConnect(true, this, false);
}

void CXPTCPCnnSocket::OnFEClose() {
  if (m_sink) m_sink->OnConnect(false, this, true);
}

void CXPTCPCnnSocket::OnFETimeout() {
  if (m_sink) m_sink->OnConnect(false, this, false);
}

CXPITCPCnnSocket* XPCreateDirectTCPCnnSocket() { return new (std::nothrow) CXPTCPCnnSocket(); }
