// Text helpers of the transfer engine.
#pragma once

#include <string>

#include "platform/Text.h"

namespace openbdh {

// True when `text` is at least as long as `suffix` and ends with it
// (case-sensitive: "a.JPG" does not end with ".jpg").
inline bool endsWith(const std::string& text, const std::string& suffix) {
  return plat::text::hasSuffix(text, suffix);
}

}  // namespace openbdh
