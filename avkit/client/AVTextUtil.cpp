#include "avkit/client/AVTextUtil.h"

#include <cstdarg>
#include <cstdio>

std::string AVFormatText(const char* format, ...) {
  // Each call formats into its own buffer, so that callers on different
  // threads cannot overwrite each other's text.
  char buffer[kAVFormatTextMax + 1] = {};
  if (!format) return std::string();
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (written < 0) return std::string();
  return std::string(buffer);
}

std::string AVHexDump(const uint8_t* bytes, size_t length) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  if (!bytes) return out;
  out.reserve(length * 3);
  for (size_t i = 0; i < length; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0F]);
    out.push_back(' ');
  }
  return out;
}
