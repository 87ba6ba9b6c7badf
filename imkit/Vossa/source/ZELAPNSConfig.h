// ZELAPNSConfig: the push switch and sounds the service uses for the
// account's pushes. An `openPush` of 0 leaves the switch as it is and is not
// sent; a sound that is none is not sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ZELAPNSConfig {
  uint32_t openPush = 0;
  std::optional<std::string> c2cSound;
  std::optional<std::string> groupSound;
  std::optional<std::string> videoSound;
};
