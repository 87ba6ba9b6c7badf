// SOCKS5 through a proxy (RFC 1928, with the user-name and password method
// of RFC 1929): the engine CXPSock5ProxyTCP that runs the exchange on one
// descriptor, for CONNECT (the connect socket below) and UDP ASSOCIATE (the
// SOCKS5 UDP socket), and the connect socket CXPSocks5ProxyTCPCnnSocket.
// Made and used on one CXPTaskIO thread. Credentials never reach the log.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpcnnsocket.h"
#include "avkit/XPlatform/xputil/xpfesocket.h"
#include "avkit/XPlatform/xputil/xpproxyendpoint.h"
#include "avkit/XPlatform/xputil/xpstring.h"

// Engine states.
enum : int {
  XPSOCK5_IDLE = 0,
  XPSOCK5_STARTING = 3,
  XPSOCK5_CONNECTING = 4,
  XPSOCK5_GREETING_SENT = 5,
  XPSOCK5_METHOD_REPLY = 6,
  XPSOCK5_AUTH_REPLY = 7,
  XPSOCK5_REQUEST_SENT = 8,
  XPSOCK5_COMMAND_REPLY = 9,
  XPSOCK5_ESTABLISHED = 10,
};

// Commands.
enum : uint8_t {
  XPSOCK5_CMD_CONNECT = 1,
  XPSOCK5_CMD_BIND = 2,
  XPSOCK5_CMD_UDP_ASSOCIATE = 3,
};

class CXPSock5ProxyTCPSink {
 public:
  virtual ~CXPSock5ProxyTCPSink() = default;
  virtual void OnProxyConnect(bool /*result*/) {}
  virtual void OnProxyBind(bool /*result*/) {}
  virtual void OnProxyBindAccept(bool /*result*/) {}
  virtual void OnProxyUdpAssociate(bool /*result*/, uint32_t /*relayIp*/,
                                   uint16_t /*relayPort*/) {}
  virtual void OnProxySendable() {}
  virtual void OnProxyClose() {}
};

// What the engine is to reach and through which proxy. For UDP ASSOCIATE
// the target port is the local UDP port to announce.
struct tagXPSock5ProxyInfo {
  const char* proxyHost = nullptr;
  uint16_t proxyPort = 0;
  const char* user = nullptr;
  const char* password = nullptr;
  const char* targetHost = nullptr;
  uint16_t targetPort = 0;
};

class CXPSock5ProxyTCP : public CXPFESocketSink {
 public:
  CXPSock5ProxyTCP();
  ~CXPSock5ProxyTCP() override;

  void SetSink(CXPSock5ProxyTCPSink* owner) { m_owner = owner; }
  // Texts are copied, and only from non-empty inputs.
  void SetProxyInfo(const tagXPSock5ProxyInfo& info);
  // Each starts from state 3 and goes straight to connecting (state 4);
  // a proxy that cannot be reached is reported at once.
  void StartConnect(uint32_t timeoutMs);
  void StartUdpAssociate(uint32_t timeoutMs);
  int Detach();
  bool Close();

  int State() const { return m_state; }
  int GetSocket() const { return m_fd; }
  uint32_t RelayIp() const { return m_relayIp; }
  uint16_t RelayPort() const { return m_relayPort; }
  uint32_t BoundIp() const { return m_boundIp; }
  uint16_t BoundPort() const { return m_boundPort; }

  void OnFERead() override;
  void OnFEWrite() override;
  void OnFEClose() override;
  void OnFETimeout() override;

 private:
  void ConnectProxy();
  void SendGreeting();
  void ReadMethodReply();
  void ReadAuthReply();
  void SendRequest();
  void ReadCommandReply();
  void Finish(bool result);
  // Whether all of the bytes went out in one send.
  bool SendAll(const uint8_t* bytes, uint32_t length);

  xp::strutf8 m_proxyHost;
  uint16_t m_proxyPort = 0;
  xp::strutf8 m_user;
  xp::strutf8 m_password;
  xp::strutf8 m_targetHost;
  uint16_t m_targetPort = 0;
  uint32_t m_localIp = 0;
  uint16_t m_localPort = 0;
  uint32_t m_relayIp = 0;
  uint16_t m_relayPort = 0;
  uint32_t m_boundIp = 0;
  uint16_t m_boundPort = 0;
  uint32_t m_bindIp = 0;
  uint8_t m_command = XPSOCK5_CMD_CONNECT;
  uint8_t m_method = 0;
  int m_state = XPSOCK5_IDLE;
  int m_fd = -1;
  CXPFESocket m_socket;
  uint32_t m_timeoutMs = kXPProxyDefaultTimeoutMs;
  CXPSock5ProxyTCPSink* m_owner = nullptr;
};

class CXPSocks5ProxyTCPCnnSocket : public CXPITCPCnnSocket, public CXPSock5ProxyTCPSink {
 public:
  CXPSocks5ProxyTCPCnnSocket();

  // As XPProxyEndpoint::SetProxy.
  bool SetProxy(const char* host, uint16_t port, const char* user, const char* password) {
    return m_endpoint.SetProxy(host, port, user, password);
  }
  void SetBindAddr(const char*, uint16_t) override {}
  void SetSink(CXPITCPCnnSocketSink* sink) override { m_sink = sink; }
  // False for a target XPProxyEndpoint::SetTarget refuses. A proxy that
  // cannot be reached has been reported when it returns.
  bool Connect(const char* host, uint16_t port, uint32_t timeoutMs) override;
  int Detach() override { return m_engine.Detach(); }

  void OnProxyConnect(bool result) override;

 private:
  XPProxyEndpoint m_endpoint;
  CXPSock5ProxyTCP m_engine;
  CXPITCPCnnSocketSink* m_sink = nullptr;
};
