// UDP sockets of the AV kit: one interface, two implementations. The
// direct CXPUDPSocket sends and receives datagrams itself; the SOCKS5 one
// first opens a UDP association over a control connection to the proxy and
// then wraps every datagram in the SOCKS5 UDP request header (RFC 1928,
// section 7). The owner hears of binding and of received datagrams through
// its CXPIUDPSocketSink.
//
// Made and used on one CXPTaskIO thread (the socket's CXPFESocket takes
// that thread's event loop); every operation and callback runs there.
// Released with delete.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpfesocket.h"
#include "avkit/XPlatform/xputil/xpproxyendpoint.h"
#include "avkit/XPlatform/xputil/xpsock5proxy.h"

class CXPIUDPSocket;

// Size of the receive buffer and of the SOCKS5 send buffer, and the least
// system buffer size a socket is raised to.
inline constexpr uint32_t kXPUdpBufSize = 10240;
// Bytes of the SOCKS5 UDP header in front of an IPv4 sender or destination.
inline constexpr uint32_t kXPSocks5UdpIPv4Head = 10;

class CXPIUDPSocketSink {
 public:
  virtual ~CXPIUDPSocketSink() = default;
  // The local address is the machine's IPv4 address when bound to any.
  virtual void OnBind(bool result, uint32_t localIp, uint16_t localPort, CXPIUDPSocket* socket) = 0;
  // `data` is valid only during the call.
  virtual void OnRecv(const uint8_t* data, uint32_t length, uint32_t fromIp, uint16_t fromPort,
                      CXPIUDPSocket* socket) = 0;
};

class CXPIUDPSocket {
 public:
  virtual ~CXPIUDPSocket() = default;
  // Makes and binds the socket; the time-out is used only by the SOCKS5
  // socket (for its association).
  virtual bool Create(uint32_t timeoutMs, uint32_t ip, uint16_t port) = 0;
  virtual void SetSink(CXPIUDPSocketSink* sink) = 0;
  virtual bool Attach(int fd) = 0;
  // The descriptor, no longer watched nor owned.
  virtual int Detach() = 0;
  // -1 when none.
  virtual int GetSocket() = 0;
  virtual int SendTo(const char* host, uint16_t port, const uint8_t* data, uint32_t length) = 0;
  virtual int SendTo(uint32_t ip, uint16_t port, const uint8_t* data, uint32_t length) = 0;
  // The length received.
  virtual int RecvFrom(uint8_t* buffer, uint32_t size, uint32_t* outIp, uint16_t* outPort) = 0;
  virtual bool SetSendBufSize(int bytes) = 0;
  virtual bool SetRecvBufSize(int bytes) = 0;
  virtual bool GetLocalAddr(uint32_t* outIp, uint16_t* outPort) = 0;
  virtual bool Select(uint32_t events, bool remove) = 0;
  virtual bool Close() = 0;
};

// Direct datagrams. A receive error re-creates the descriptor on the same
// address and port without telling the sink.
class CXPUDPSocket : public CXPIUDPSocket, public CXPFESocketSink {
 public:
  CXPUDPSocket();
  ~CXPUDPSocket() override;

  bool Create(uint32_t timeoutMs, uint32_t ip, uint16_t port) override;
  void SetSink(CXPIUDPSocketSink* sink) override { m_sink = sink; }
  bool Attach(int fd) override;
  int Detach() override;
  int GetSocket() override { return m_fd; }
  // The socket functions' sendto: the byte count, or a negative value with
  // the error in errno.
  int SendTo(const char* host, uint16_t port, const uint8_t* data, uint32_t length) override;
  int SendTo(uint32_t ip, uint16_t port, const uint8_t* data, uint32_t length) override;
  int RecvFrom(uint8_t* buffer, uint32_t size, uint32_t* outIp, uint16_t* outPort) override;
  bool SetSendBufSize(int bytes) override;
  bool SetRecvBufSize(int bytes) override;
  bool GetLocalAddr(uint32_t* outIp, uint16_t* outPort) override;
  bool Select(uint32_t events, bool remove) override { return m_socket.Select(events, remove); }
  bool Close() override;

  void OnFERead() override;
  void OnFEWrite() override {}
  void OnFEClose() override {}
  void OnFETimeout() override {}

  // Datagrams read while no sink was set (dropped).
  uint32_t DroppedCount() const { return m_dropped; }

 private:
  // A bound, watched descriptor on `ip`:`port` with its buffers raised;
  // -1 (nothing left open) on failure.
  int Bind(uint32_t ip, uint16_t port);
  void Recover();

  CXPIUDPSocketSink* m_sink = nullptr;
  int m_fd = -1;
  CXPFESocket m_socket;
  uint8_t* m_recvBuf = nullptr;
  uint32_t m_recvBufSize = kXPUdpBufSize;
  uint32_t m_boundIp = 0;
  uint16_t m_boundPort = 0;
  uint32_t m_dropped = 0;
};

// Datagrams through a SOCKS5 proxy's UDP relay. Only datagrams that come
// from the relay, carry an unfragmented IPv4 sender and some payload count;
// the rest are dropped (and counted).
class CXPSocks5ProxyUDPSocket : public CXPIUDPSocket,
                                public CXPFESocketSink,
                                public CXPSock5ProxyTCPSink {
 public:
  CXPSocks5ProxyUDPSocket();
  ~CXPSocks5ProxyUDPSocket() override;

  // False for a null host or port 0; user and password are kept only when
  // given. The factory calls it before Create.
  bool SetProxy(const char* host, uint16_t port, const char* user, const char* password) {
    return m_proxy.SetProxy(host, port, user, password);
  }
  // Binds and starts the association; the outcome comes through OnBind.
  bool Create(uint32_t timeoutMs, uint32_t ip, uint16_t port) override;
  void SetSink(CXPIUDPSocketSink* sink) override { m_sink = sink; }
  bool Attach(int fd) override;
  int Detach() override;
  int GetSocket() override { return m_fd; }
  // `length` when the whole datagram went to the relay, else 0 (also for
  // one that would not fit the send buffer, and before the association).
  int SendTo(const char* host, uint16_t port, const uint8_t* data, uint32_t length) override;
  int SendTo(uint32_t ip, uint16_t port, const uint8_t* data, uint32_t length) override;
  // The payload, moved to the start of `buffer`; 0 for a datagram that
  // does not count.
  int RecvFrom(uint8_t* buffer, uint32_t size, uint32_t* outIp, uint16_t* outPort) override;
  bool SetSendBufSize(int bytes) override;
  bool SetRecvBufSize(int bytes) override;
  bool GetLocalAddr(uint32_t* outIp, uint16_t* outPort) override;
  bool Select(uint32_t events, bool remove) override { return m_socket.Select(events, remove); }
  // Closes the descriptor and the control connection.
  bool Close() override;

  void OnFERead() override;
  void OnFEWrite() override {}
  void OnFEClose() override {}
  void OnFETimeout() override {}
  void OnProxyUdpAssociate(bool result, uint32_t relayIp, uint16_t relayPort) override;

  uint32_t RelayIp() const { return m_relayIp; }
  uint16_t RelayPort() const { return m_relayPort; }
  uint32_t DroppedCount() const { return m_dropped; }

 private:
  // Wraps and sends; `length` or 0.
  int SendWrapped(uint8_t type, const uint8_t* address, uint32_t addressLen, uint16_t port,
                  const uint8_t* data, uint32_t length);
  // Type 3: the name behind its length byte (at most 255 bytes).
  int SendNamed(const char* name, uint16_t port, const uint8_t* data, uint32_t length);

  CXPIUDPSocketSink* m_sink = nullptr;
  int m_fd = -1;
  CXPFESocket m_socket;
  CXPSock5ProxyTCP m_engine;
  XPProxyEndpoint m_proxy;
  xp::strutf8 m_relayText;
  uint32_t m_relayIp = 0;
  uint16_t m_relayPort = 0;
  uint8_t* m_recvBuf = nullptr;
  uint32_t m_recvBufSize = kXPUdpBufSize;
  uint8_t* m_sendBuf = nullptr;
  uint32_t m_sendBufSize = kXPUdpBufSize;
  uint32_t m_dropped = 0;
};

// The SOCKS5 UDP header of a received datagram: the payload's offset (the
// 10-byte IPv4 header) with the sender, or 0 when the datagram does not
// count (10 bytes or fewer, reserved bytes or fragment number not 0, a
// sender that is not IPv4).
uint32_t XPSocks5UnwrapUdp(const uint8_t* data, uint32_t length, uint32_t* outIp,
                           uint16_t* outPort);

// Type 0 or 1: a direct socket; 2: a SOCKS5 socket through the proxy given
// (null when its SetProxy refuses it); other types: null.
CXPIUDPSocket* XPCreateUDPSocketEx(int type, const char* host, uint16_t port, const char* user,
                                   const char* password);
// As XPCreateUDPSocketEx with the process-wide proxy settings.
CXPIUDPSocket* XPCreateUDPSocket();
