// ZELTokenParam: the push token the application hands to the kit, with
// the business id of its push certificate.
#pragma once

#include <cstdint>
#include <string>

struct ZELTokenParam {
  std::string token;
  uint32_t busiId = 0;
};
