// CHttpCookieJar: the HTTP client's cookie store. It keeps nothing: asked
// for the cookies of a URL it has none, so no Cookie header goes out, and a
// cookie the server sets is only logged and accepted. One per client, on
// the client's task thread; logs under module "Http" with the request id.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpstring.h"

class CHttpCookieJar {
 public:
  explicit CHttpCookieJar(uint64_t requestId) : m_requestId(requestId) {}
  void SetRequestId(uint64_t requestId) { m_requestId = requestId; }

  // The cookie text for `url` (always empty); false without a URL.
  bool GetCookie(const char* url, xp::strutf8& out) const;
  // Takes a Set-Cookie value for `url`; false when either is missing.
  bool SetRawCookie(const char* url, const char* cookie);

 private:
  uint64_t m_requestId;
};
