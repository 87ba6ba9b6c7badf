#include "avkit/XPlatform/xputil/xptcpsocket.h"

#include <new>

#include "avkit/XPlatform/xputil/xpnet.h"

CXPTCPSocket::CXPTCPSocket() { m_socket.SetSink(this); }

CXPTCPSocket::~CXPTCPSocket() { Close(); }

bool CXPTCPSocket::Attach(int fd) {
  m_socket.Attach(fd);
  m_fd = fd;
  return m_socket.Select(XPSOCK_READ | XPSOCK_WRITE, false);
}

int CXPTCPSocket::Detach() {
  m_fd = -1;
  return m_socket.Detach();
}

int CXPTCPSocket::Send(const void* data, int length) {
  m_socket.Select(XPSOCK_READ | XPSOCK_WRITE, false);
  if (!data || length <= 0 || m_fd < 0) return -1;
  return xpsocket_send(m_fd, data, length);
}

int CXPTCPSocket::Recv(void* buffer, int size) {
  if (!buffer || size <= 0 || m_fd < 0) return -1;
  return xpsocket_recv(m_fd, buffer, size);
}

int CXPTCPSocket::GetRecvableLen() { return m_fd < 0 ? 0 : xpsocket_recvablelen(m_fd); }

bool CXPTCPSocket::SetSendBufSize(int bytes) {
  return m_fd >= 0 && xpsocket_setsendbufsize(m_fd, bytes);
}
bool CXPTCPSocket::GetSendBufSize(int* out) {
  return m_fd >= 0 && xpsocket_getsendbufsize(m_fd, out);
}
bool CXPTCPSocket::SetRecvBufSize(int bytes) {
  return m_fd >= 0 && xpsocket_setrecvbufsize(m_fd, bytes);
}
bool CXPTCPSocket::GetRecvBufSize(int* out) {
  return m_fd >= 0 && xpsocket_getrecvbufsize(m_fd, out);
}
bool CXPTCPSocket::SetNoDelay(bool on) { return m_fd >= 0 && xpsocket_setnodelay(m_fd, on); }
bool CXPTCPSocket::GetLocalAddr(uint32_t* outIp, uint16_t* outPort) {
  return m_fd >= 0 && xpsocket_getsockname(m_fd, outIp, outPort);
}
bool CXPTCPSocket::GetPeerAddr(uint32_t* outIp, uint16_t* outPort) {
  return m_fd >= 0 && xpsocket_getpeername(m_fd, outIp, outPort);
}

bool CXPTCPSocket::Select(uint32_t events, bool remove) { return m_socket.Select(events, remove); }

bool CXPTCPSocket::Close() {
  m_fd = -1;
  return m_socket.Close();
}

void CXPTCPSocket::OnFERead() {
  if (m_sink) m_sink->OnRecv(this);
}

void CXPTCPSocket::OnFEWrite() {
  if (m_sink) m_sink->OnSend(this);
}

void CXPTCPSocket::OnFEClose() {
  m_fd = -1;
  if (m_sink) m_sink->OnClose(this);
}

CXPITCPSocket* XPCreateTCPSocket() { return new (std::nothrow) CXPTCPSocket(); }
