#include "imkit/bdh/config/BdhConfigSettings.h"

#include <string>

#include "platform/BuildSettings.h"

namespace openbdh {

Json::Value bdhServerSetValue(const char* key) {
  plat::BuildSettings& settings = plat::BuildSettings::shared();
  return settings.value("imServerSets." + settings.string("imServerSet", "local") + "." + key);
}

}  // namespace openbdh
