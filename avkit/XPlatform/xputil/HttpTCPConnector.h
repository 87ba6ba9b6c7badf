// CHttpTCPConnector: opens the HTTP client's TCP connection. It turns a
// list of host names into the distinct IPv4 addresses they stand for and
// connects to them one after the other, directly or through the
// process-wide proxy settings, until one connection is up; the sink (the
// HTTP client, not owned) hears once whether one came up and gets its
// descriptor. Made and used on one CXPTaskIO thread; logs under module
// "Http" with the request id.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/XPlatform/xputil/xpcnnsocket.h"
#include "avkit/XPlatform/xputil/xpstring.h"

class CHttpTCPConnectorSink {
 public:
  virtual ~CHttpTCPConnectorSink() = default;
  // `descriptor` is the connected socket (now the sink's), -1 on failure.
  virtual void OnConnect(bool success, int descriptor) = 0;
};

class CHttpTCPConnector : public CXPITCPCnnSocketSink {
 public:
  static constexpr uint32_t kDefaultTimeoutMs = 5000;

  CHttpTCPConnector(uint64_t requestId, bool useProxy);
  ~CHttpTCPConnector() override;
  CHttpTCPConnector(const CHttpTCPConnector&) = delete;
  CHttpTCPConnector& operator=(const CHttpTCPConnector&) = delete;

  void SetSink(CHttpTCPConnectorSink* sink) { m_sink = sink; }
  // Local address and port every connect socket binds to.
  void SetBindAddr(const char* ipText, uint16_t port);
  // True when an attempt is under way; the sink hears its end. A time-out
  // of 0 means kDefaultTimeoutMs.
  bool Connect(const std::vector<xp::strutf8>& hosts, uint16_t port, uint32_t timeoutMs);

  // The addresses not tried yet, the current one first.
  const std::vector<xp::strutf8>& PendingAddresses() const { return m_ips; }

  void OnConnect(bool success, CXPITCPCnnSocket* socket, bool closed) override;

 private:
  bool startConnect(const xp::strutf8& ip);

  bool m_useProxy;
  uint64_t m_requestId;
  uint16_t m_port = 0;
  uint32_t m_timeoutMs = kDefaultTimeoutMs;
  std::vector<xp::strutf8> m_ips;
  xp::strutf8 m_bindIp;
  uint16_t m_bindPort = 0;
  CHttpTCPConnectorSink* m_sink = nullptr;
  std::unique_ptr<CXPITCPCnnSocket> m_socket;
};
