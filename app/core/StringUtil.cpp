#include "app/core/StringUtil.h"

#include <cstdint>

#include "platform/Crypto.h"
#include "platform/Text.h"

std::string StringUtil::getRandString(int count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(static_cast<size_t>(count));
  // Bytes of 234 and above are dropped so that every letter is equally likely
  // (234 = 9 * 26).
  while (out.size() < static_cast<size_t>(count)) {
    for (uint8_t b : plat::Crypto::randomBytes(static_cast<size_t>(count) * 2)) {
      if (b >= 234) continue;
      out.push_back(static_cast<char>('A' + b % 26));
      if (out.size() == static_cast<size_t>(count)) break;
    }
  }
  return out;
}

std::string StringUtil::getYuanWithFen(std::string_view fen) {
  return plat::text::format("%0.2f", plat::text::doubleValue(fen) / 100);
}

std::string StringUtil::getFenWithYuan(std::string_view yuan) {
  return plat::text::format("%0.f", plat::text::doubleValue(yuan) * 100);
}
