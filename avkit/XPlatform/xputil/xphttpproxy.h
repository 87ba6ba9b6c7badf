// The HTTP CONNECT connect socket: asks an HTTP proxy for a tunnel to the
// target and hands over the descriptor once the proxy answers 200. A 401 or
// 407 to the plain request, when a user name is set, is answered once by a
// new connection whose request carries Basic credentials. Made and used on
// one CXPTaskIO thread. Credentials never reach the log.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpcnnsocket.h"
#include "avkit/XPlatform/xputil/xpfesocket.h"
#include "avkit/XPlatform/xputil/xpproxyendpoint.h"

// Stages of the exchange.
enum : int {
  XPHTTPPROXY_IDLE = 0,
  XPHTTPPROXY_PLAIN_SENT = 2,
  XPHTTPPROXY_AUTH_SENT = 4,
};

class CXPHttpProxyTCPCnnSocket : public CXPITCPCnnSocket, public CXPFESocketSink {
 public:
  CXPHttpProxyTCPCnnSocket();

  // As XPProxyEndpoint::SetProxy.
  bool SetProxy(const char* host, uint16_t port, const char* user, const char* password) {
    return m_endpoint.SetProxy(host, port, user, password);
  }
  void SetBindAddr(const char*, uint16_t) override {}
  void SetSink(CXPITCPCnnSocketSink* sink) override { m_sink = sink; }
  // False for a target XPProxyEndpoint::SetTarget refuses, or when the
  // connection to the proxy cannot be started (no report then).
  bool Connect(const char* host, uint16_t port, uint32_t timeoutMs) override;
  int Detach() override;

  int Stage() const { return m_stage; }

  void OnFERead() override;
  void OnFEWrite() override;
  void OnFEClose() override { Finish(false); }
  void OnFETimeout() override { Finish(false); }

 private:
  bool ConnectProxy();
  bool SendRequest(bool withCredentials);
  void Finish(bool result);

  XPProxyEndpoint m_endpoint;
  int m_fd = -1;
  CXPFESocket m_socket;
  CXPITCPCnnSocketSink* m_sink = nullptr;
  int m_stage = XPHTTPPROXY_IDLE;
};

// The status code of a proxy's answer: the number after the first blank,
// 0 when there is no blank.
int XPHttpProxyStatus(const char* answer, uint32_t length);
