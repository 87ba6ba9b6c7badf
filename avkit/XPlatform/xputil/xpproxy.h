// The process-wide proxy settings of the AV network layer, which the
// connect sockets follow: type (0 none, 1 HTTP proxy, 2 SOCKS5 proxy),
// proxy host, port, user name and password.
//
// Nothing in the kit writes them, so they stay type 0 with empty texts; a
// proxy is reached by naming it to the connect socket's factory instead.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpstring.h"

class CXPITCPCnnSocket;

enum : int {
  XPPROXY_NONE = 0,
  XPPROXY_HTTP = 1,
  XPPROXY_SOCKS5 = 2,
};

// Copies of the settings; null out pointers are skipped.
void XPGetProxyInfo(int* outType, xp::strutf8* outHost, uint16_t* outPort, xp::strutf8* outUser,
                    xp::strutf8* outPassword);

// A connect socket for the current settings (as XPCreateTCPCnnSocketEx
// with them).
CXPITCPCnnSocket* XPCreateTCPCnnSocket();
// Type 0 a direct connect socket, 1 an HTTP CONNECT one, 2 a SOCKS5 one,
// each with the proxy given; null for other types or a proxy its SetProxy
// refuses. Released with delete.
CXPITCPCnnSocket* XPCreateTCPCnnSocketEx(int type, const char* host, uint16_t port,
                                         const char* user, const char* password);

// The room layer's name for XPGetProxyInfo.
inline void xp_get_proxy(int* outType, xp::strutf8* outHost, uint16_t* outPort,
                         xp::strutf8* outUser, xp::strutf8* outPassword) {
  XPGetProxyInfo(outType, outHost, outPort, outUser, outPassword);
}
