#include "avkit/XPlatform/xputil/xpproxy.h"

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
