// What a proxy connect socket keeps of its proxy and its target, and the
// checks both proxy sockets make on them.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpstring.h"

// Longest host name, user name or password a proxy socket takes (SOCKS5
// carries each behind a one-byte length).
inline constexpr uint32_t kXPProxyMaxField = 255;
inline constexpr uint32_t kXPProxyDefaultTimeoutMs = 5000;

struct XPProxyEndpoint {
  // False for a null host or port 0; user and password are kept only when
  // given.
  bool SetProxy(const char* host, uint16_t port, const char* user, const char* password);
  // False for a missing argument or a field too long for its length byte.
  bool SetTarget(const char* host, uint16_t port, uint32_t timeout);

  xp::strutf8 proxyHost;
  uint16_t proxyPort = 0;
  xp::strutf8 user;
  xp::strutf8 password;
  xp::strutf8 targetHost;
  uint16_t targetPort = 0;
  uint32_t timeoutMs = kXPProxyDefaultTimeoutMs;
};
