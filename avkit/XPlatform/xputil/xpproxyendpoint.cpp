#include "avkit/XPlatform/xputil/xpproxyendpoint.h"

bool XPProxyEndpoint::SetProxy(const char* host, uint16_t port, const char* userText,
                               const char* passwordText) {
  if (!host || port == 0) return false;
  proxyHost = host;
  proxyPort = port;
  if (userText) user = userText;
  if (passwordText) password = passwordText;
  return true;
}

bool XPProxyEndpoint::SetTarget(const char* host, uint16_t port, uint32_t timeout) {
  if (!host || !*host || port == 0 || timeout == 0) return false;
  xp::strutf8 target(host);
  if (target.length() > kXPProxyMaxField || user.length() > kXPProxyMaxField ||
      password.length() > kXPProxyMaxField)
    return false;
  targetHost = target;
  targetPort = port;
  timeoutMs = timeout;
  return true;
}
