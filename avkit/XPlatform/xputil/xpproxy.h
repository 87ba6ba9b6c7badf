// The process-wide proxy settings of the AV network layer, which the
// connect sockets follow: type (0 none, 1 HTTP proxy, 2 SOCKS5 proxy),
// proxy host, port, user name and password.
//
// Nothing in the kit writes them, so they stay type 0 with empty texts; a
// proxy is reached by naming it to the connect socket's factory instead.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpstring.h"

enum : int {
  XPPROXY_NONE = 0,
  XPPROXY_HTTP = 1,
  XPPROXY_SOCKS5 = 2,
};

// Copies of the settings; null out pointers are skipped.
void XPGetProxyInfo(int* outType, xp::strutf8* outHost, uint16_t* outPort, xp::strutf8* outUser,
                    xp::strutf8* outPassword);

// The room layer's name for XPGetProxyInfo.
inline void xp_get_proxy(int* outType, xp::strutf8* outHost, uint16_t* outPort,
                         xp::strutf8* outUser, xp::strutf8* outPassword) {
  XPGetProxyInfo(outType, outHost, outPort, outUser, outPassword);
}
