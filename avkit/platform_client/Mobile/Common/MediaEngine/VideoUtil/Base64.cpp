#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/Base64.h"

namespace base64_detail {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
}  // namespace base64_detail

int Base64Encode(const uint8_t* data, int32_t length, char* output, int32_t* capacity) {
  if (length < 0 || !output || !capacity || (length > 0 && !data)) return -1;
  const int64_t textLength = (static_cast<int64_t>(length) + 2) / 3 * 4;
  if (static_cast<int64_t>(*capacity) < textLength + 1) return -1;
  const char* alphabet = base64_detail::kAlphabet;
  char* out = output;
  int32_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const uint32_t group = (static_cast<uint32_t>(data[i]) << 16) |
                           (static_cast<uint32_t>(data[i + 1]) << 8) | data[i + 2];
    *out++ = alphabet[(group >> 18) & 0x3F];
    *out++ = alphabet[(group >> 12) & 0x3F];
    *out++ = alphabet[(group >> 6) & 0x3F];
    *out++ = alphabet[group & 0x3F];
  }
  const int32_t rest = length - i;
  if (rest > 0) {
    uint32_t group = static_cast<uint32_t>(data[i]) << 16;
    if (rest == 2) group |= static_cast<uint32_t>(data[i + 1]) << 8;
    *out++ = alphabet[(group >> 18) & 0x3F];
    *out++ = alphabet[(group >> 12) & 0x3F];
    *out++ = rest == 2 ? alphabet[(group >> 6) & 0x3F] : base64_detail::kPad;
    *out++ = base64_detail::kPad;
  }
  *out = '\0';
  *capacity = static_cast<int32_t>(out - output);
  return 0;
}
