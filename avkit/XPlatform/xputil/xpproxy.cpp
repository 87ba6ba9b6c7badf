#include "avkit/XPlatform/xputil/xpproxy.h"

#include <new>

#include "avkit/XPlatform/xputil/xpcnnsocket.h"
#include "avkit/XPlatform/xputil/xphttpproxy.h"
#include "avkit/XPlatform/xputil/xpsock5proxy.h"

namespace xpproxy_detail {

struct Settings {
  int type = XPPROXY_NONE;
  const char* host = "";
  uint16_t port = 0;
  const char* user = "";
  const char* password = "";
};

// Never written (see the header): read without a lock.
const Settings kSettings{};

}  // namespace xpproxy_detail

void XPGetProxyInfo(int* outType, xp::strutf8* outHost, uint16_t* outPort, xp::strutf8* outUser,
                    xp::strutf8* outPassword) {
  const xpproxy_detail::Settings& s = xpproxy_detail::kSettings;
  if (outType) *outType = s.type;
  if (outHost) *outHost = s.host;
  if (outPort) *outPort = s.port;
  if (outUser) *outUser = s.user;
  if (outPassword) *outPassword = s.password;
}

namespace xpproxy_detail {

template <class T>
CXPITCPCnnSocket* makeProxied(const char* host, uint16_t port, const char* user,
                              const char* password) {
  T* socket = new (std::nothrow) T();
  if (!socket) return nullptr;
  if (!socket->SetProxy(host, port, user, password)) {
    delete socket;
    return nullptr;
  }
  return socket;
}

}  // namespace xpproxy_detail

CXPITCPCnnSocket* XPCreateTCPCnnSocketEx(int type, const char* host, uint16_t port,
                                         const char* user, const char* password) {
  switch (type) {
    case XPPROXY_NONE:
      return XPCreateDirectTCPCnnSocket();
    case XPPROXY_HTTP:
      return xpproxy_detail::makeProxied<CXPHttpProxyTCPCnnSocket>(host, port, user, password);
    case XPPROXY_SOCKS5:
      return xpproxy_detail::makeProxied<CXPSocks5ProxyTCPCnnSocket>(host, port, user, password);
    default:
      return nullptr;
  }
}

CXPITCPCnnSocket* XPCreateTCPCnnSocket() {
  const xpproxy_detail::Settings& s = xpproxy_detail::kSettings;
  return XPCreateTCPCnnSocketEx(s.type, s.host, s.port, s.user, s.password);
}
