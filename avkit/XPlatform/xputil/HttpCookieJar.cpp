#include "avkit/XPlatform/xputil/HttpCookieJar.h"

#include "avkit/XPlatform/xputil/xplog.h"

bool CHttpCookieJar::GetCookie(const char* url, xp::strutf8& out) const {
  out.clear();
  return url != nullptr && *url != '\0';
}

bool CHttpCookieJar::SetRawCookie(const char* url, const char* cookie) {
  if (url == nullptr || *url == '\0' || cookie == nullptr || *cookie == '\0') return false;
  xplog_print(XPLOG_NOTICE, "Http", __LINE__, "Id[%llu] SetRawCookie [%s] bRet[%d]",
              static_cast<unsigned long long>(m_requestId), cookie, 1);
  return true;
}
