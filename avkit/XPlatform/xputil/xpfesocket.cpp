#include "avkit/XPlatform/xputil/xpfesocket.h"

#include "avkit/XPlatform/xputil/xpfevent.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xptask.h"

CXPFESocket::CXPFESocket()
    : m_io(xptask_current_io_context()), m_proxy(new CFEventProxy(this)), m_task(xptask_current()) {
  if (m_task) m_task->AddRef();
}

CXPFESocket::~CXPFESocket() {
  m_proxy->ClearSocket();
  CFEventProxy* proxy = m_proxy;
  m_proxy = nullptr;
  // Ending the watches gives back the loop's references to the proxy.
  Close();
  proxy->Release();
  if (m_task) m_task->Release();
}

void CXPFESocket::Unwatch() {
  if (m_io && m_fd >= 0 && xpfe_exists(m_io, m_fd)) xpfe_remove(m_io, m_fd, XPFE_ALL);
}

void CXPFESocket::Attach(int fd) {
  Close();
  m_fd = fd;
}

int CXPFESocket::Detach() {
  const int fd = m_fd;
  if (fd >= 0) Unwatch();
  m_fd = -1;
  return fd;
}

bool CXPFESocket::Close() {
  if (m_fd < 0) return false;
  Unwatch();
  const bool closed = xpsocket_close(m_fd);
  m_fd = -1;
  return closed;
}

bool CXPFESocket::Select(uint32_t events, bool remove) {
  if (m_fd < 0 || !m_io) return false;
  if (events == XPSOCK_ACCEPT) {
    m_listening = !remove;
    events = XPSOCK_READ;
  }
  if (remove) return xpfe_remove(m_io, m_fd, events) == 0;
  if (xpfe_exists(m_io, m_fd)) return xpfe_addevents(m_io, m_fd, events) == 0;
  m_proxy->AddRef();
  if (xpfe_add(m_io, m_fd, events, events & ~XPSOCK_WRITE, &CXPFESocket::OnEvent, m_proxy,
               &CXPFESocket::OnWatchEnd) != 0) {
    m_proxy->Release();
    return false;
  }
  return true;
}

bool CXPFESocket::SelectOnce(uint32_t events, uint32_t timeoutMs) {
  if (m_fd < 0 || !m_io) return false;
  m_listening = events == XPSOCK_ACCEPT;
  if (events == XPSOCK_ACCEPT) events = XPSOCK_READ;
  m_proxy->AddRef();
  if (xpfe_addonce(m_io, m_fd, events, &CXPFESocket::OnEvent, m_proxy, timeoutMs,
                   &CXPFESocket::OnWatchEnd) == 0)
    return true;
  Unwatch();
  if (xpfe_addonce(m_io, m_fd, events, &CXPFESocket::OnEvent, m_proxy, timeoutMs,
                   &CXPFESocket::OnWatchEnd) == 0)
    return true;
  m_proxy->Release();
  return false;
}

void CXPFESocket::OnWatchEnd(xpfe_context*, int64_t, void* user) {
  static_cast<CFEventProxy*>(user)->Release();
}

void CXPFESocket::OnEvent(xpfe_context*, int64_t, uint32_t fired, void* user) {
  CScopePtr<CFEventProxy> proxy(static_cast<CFEventProxy*>(user));
  CXPFESocket* socket = proxy->Socket();
  if (!socket) return;
  if (fired & XPSOCK_ERROR) {
    if (socket->m_sink) {
      socket->Close();
      socket->m_sink->OnFEClose();
    }
    return;
  }
  if (fired & XPSOCK_READ) {
    if (socket->m_listening || !socket->m_checkPeerClose ||
        xpsocket_recvablelen(socket->m_fd) > 0) {
      if (socket->m_sink) socket->m_sink->OnFERead();
    } else {
      socket->Close();
      if (socket->m_sink) socket->m_sink->OnFEClose();
      return;
    }
  }
  if (fired & XPSOCK_WRITE) {
    socket = proxy->Socket();
    if (!socket || socket->m_fd < 0) return;
    if (socket->m_sink) socket->m_sink->OnFEWrite();
  }
  if (fired & XPSOCK_TIMEOUT) {
    socket = proxy->Socket();
    if (!socket || socket->m_fd < 0) return;
    if (socket->m_sink) socket->m_sink->OnFETimeout();
  }
}
