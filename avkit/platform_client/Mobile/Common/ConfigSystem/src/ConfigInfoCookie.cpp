#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/ConfigInfoCookie.h"

namespace configsys {

std::string& ConfigInfoCookie() {
  // Made on first use and never destroyed, like the configuration system.
  static std::string* const cookie = new std::string();
  return *cookie;
}

}  // namespace configsys
