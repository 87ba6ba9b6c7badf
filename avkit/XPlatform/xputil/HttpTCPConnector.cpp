/*
 * Resolves host names in place, then tries the addresses one at a time, with the one under trial
 * at the front of m_ips. Connect starts the first attempt that startConnect accepts; from then on
 * the socket's report arrives in OnConnect, which either hands the descriptor to the sink or moves
 * on to the next address. Connect's return value tells of attempts that never started, the sink of
 * one that did.
 */
#include "avkit/XPlatform/xputil/HttpTCPConnector.h"

#include <algorithm>

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpproxy.h"

namespace {

constexpr const char* kConnectorModule = "Http";

}  // namespace

CHttpTCPConnector::CHttpTCPConnector(uint64_t requestId, bool useProxy)
    : m_useProxy(useProxy), m_requestId(requestId) {}

CHttpTCPConnector::~CHttpTCPConnector() = default;

void CHttpTCPConnector::SetBindAddr(const char* ipText, uint16_t port) {
  m_bindIp = ipText;
  m_bindPort = port;
}

bool CHttpTCPConnector::Connect(const std::vector<xp::strutf8>& hosts, uint16_t port,
                                uint32_t timeoutMs) {
  const auto id = static_cast<unsigned long long>(m_requestId);
  if (hosts.empty() || port == 0) {
    xplog_print(XPLOG_WARNING, kConnectorModule, __LINE__,
                "Id[%llu] Connect:strIPs is empty or wPort[%tu] is 0", id,
                static_cast<ptrdiff_t>(port));
    return false;
  }
  // The limit is passed afresh to each address's socket, so it bounds one attempt and not the
  // whole call.
  m_timeoutMs = timeoutMs == 0 ? kDefaultTimeoutMs : timeoutMs;
  m_port = port;
  m_ips.clear();
  // First-seen order is kept and is the order of trial: hosts giving A, B and B, C leave A, B, C.
  auto addUnique = [this](const xp::strutf8& ip) {
    if (std::find(m_ips.begin(), m_ips.end(), ip) == m_ips.end()) m_ips.push_back(ip);
  };
  for (const xp::strutf8& host : hosts) {
    xplog_print(XPLOG_DEBUG, kConnectorModule, __LINE__, "gethostbyname of ip %s", host.c_str());
    tagXPNetAddrList found;
    bool lookedUp = false;
    const bool resolved = xpnet_resolve(host.c_str(), &found, &lookedUp);
    // Without a lookup the host text is itself the address, so it is listed as given.
    if (!lookedUp) {
      if (resolved) addUnique(host);
      continue;
    }
    // A host that fails is passed over, so the others can still supply addresses.
    if (!resolved || found.count == 0) {
      xplog_print(XPLOG_WARNING, kConnectorModule, __LINE__,
                  "Id[%llu] gethostbyname fail for host [%s]", id, host.c_str());
      continue;
    }
    for (uint32_t i = 0; i < found.count; ++i) {
      const xp::strutf8 ip = xp_inet_ntoa(found.addrs[i]);
      addUnique(ip);
      xplog_print(XPLOG_DEBUG, kConnectorModule, __LINE__,
                  "Id[%llu] gethostbyname for host [%s]->[%tu][%s]", id, host.c_str(),
                  static_cast<ptrdiff_t>(i), ip.c_str());
    }
  }
  for (const xp::strutf8& ip : m_ips)
    xplog_print(XPLOG_DEBUG, kConnectorModule, __LINE__,
                "CHttpTCPConnector::Connect:Id[%llu] unique ip of vecIPs:%s", id, ip.c_str());
  if (m_ips.empty()) return false;

  xplog_print(XPLOG_NOTICE, kConnectorModule, __LINE__, "Id[%llu] Start Connect To [%s:%tu]", id,
              m_ips.front().c_str(), static_cast<ptrdiff_t>(m_port));
  while (!startConnect(m_ips.front())) {
    xplog_print(XPLOG_WARNING, kConnectorModule, __LINE__,
                "Id[%llu] InternalConnect To [%s:%tu] failed", id, m_ips.front().c_str(),
                static_cast<ptrdiff_t>(m_port));
    m_ips.erase(m_ips.begin());
    if (m_ips.empty()) return false;
    xplog_print(XPLOG_NOTICE, kConnectorModule, __LINE__, "Id[%llu] Connect To Next IP [%s:%tu] ",
                id, m_ips.front().c_str(), static_cast<ptrdiff_t>(m_port));
  }
  return true;
}

bool CHttpTCPConnector::startConnect(const xp::strutf8& ip) {
  // Dropping the old socket first keeps two from existing at once; a single reset would create the
  // new one before deleting the old.
  m_socket.reset();
  m_socket.reset(m_useProxy ? XPCreateTCPCnnSocket() : XPCreateDirectTCPCnnSocket());
  if (!m_socket) return false;
  m_socket->SetSink(this);
  m_socket->SetBindAddr(m_bindIp.c_str(), m_bindPort);
  return m_socket->Connect(ip.c_str(), m_port, m_timeoutMs);
}

void CHttpTCPConnector::OnConnect(bool success, CXPITCPCnnSocket* socket, bool /*closed*/) {
  // Reports from a socket that has since been replaced are ignored, or they would strike the wrong
  // address off the list.
  if (socket != m_socket.get()) return;
  if (success) {
    const int fd = m_socket->Detach();
    // The sink may destroy this connector: nothing is touched after it.
    if (m_sink) m_sink->OnConnect(true, fd);
    return;
  }
  if (!m_ips.empty()) m_ips.erase(m_ips.begin());
  while (!m_ips.empty()) {
    xplog_print(XPLOG_NOTICE, kConnectorModule, __LINE__, "Id[%llu] Connect To Next IP [%s:%zd] ",
                static_cast<unsigned long long>(m_requestId), m_ips.front().c_str(),
                static_cast<ssize_t>(m_port));
    // The new attempt reports through this method again, so the sink is told nothing yet.
    if (startConnect(m_ips.front())) return;
    m_ips.erase(m_ips.begin());
  }
  m_socket.reset();
  if (m_sink) m_sink->OnConnect(false, -1);
}
