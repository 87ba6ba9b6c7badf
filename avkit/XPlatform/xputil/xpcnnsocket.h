// Connect sockets: one attempt to open a TCP connection, reported once to
// the sink; on success the owner takes the descriptor out with Detach and
// hands it to the socket that carries the traffic. CXPTCPCnnSocket
// connects directly; the proxy connect sockets are in xpproxysocket.h.
// Made and used on one CXPTaskIO thread.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpfesocket.h"
#include "avkit/XPlatform/xputil/xpstring.h"

class CXPITCPCnnSocket;

class CXPITCPCnnSocketSink {
 public:
  virtual ~CXPITCPCnnSocketSink() = default;
  // `closed`: the failure came from the peer closing or an error (false
  // for a time-out or a proxy refusal).
  virtual void OnConnect(bool success, CXPITCPCnnSocket* socket, bool closed) = 0;
};

class CXPITCPCnnSocket {
 public:
  virtual ~CXPITCPCnnSocket() = default;
  virtual void SetBindAddr(const char* ipText, uint16_t port) = 0;
  virtual void SetSink(CXPITCPCnnSocketSink* sink) = 0;
  // True when the attempt was started.
  virtual bool Connect(const char* host, uint16_t port, uint32_t timeoutMs) = 0;
  // The descriptor, no longer watched nor owned.
  virtual int Detach() = 0;
};

class CXPTCPCnnSocket : public CXPFESocketSink, public CXPITCPCnnSocket {
 public:
  CXPTCPCnnSocket();

  void SetBindAddr(const char* ipText, uint16_t port) override;
  void SetSink(CXPITCPCnnSocketSink* sink) override { m_sink = sink; }
  bool Connect(const char* host, uint16_t port, uint32_t timeoutMs) override;
  int Detach() override { return m_socket.Detach(); }

  void OnFERead() override {}
  void OnFEWrite() override;
  void OnFEClose() override;
  void OnFETimeout() override;

 private:
  xp::strutf8 m_bindIp;
  uint16_t m_bindPort = 0;
  CXPFESocket m_socket;
  CXPITCPCnnSocketSink* m_sink = nullptr;
};

// A direct connect socket whatever the proxy settings; released with delete.
CXPITCPCnnSocket* XPCreateDirectTCPCnnSocket();
