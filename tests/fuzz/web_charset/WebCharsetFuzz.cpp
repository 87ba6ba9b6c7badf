// Fuzz target: the page process's reading of a page's character set. The
// first byte chooses the set an answer names (none, UTF-8, a Latin set, a
// Chinese set, UTF-16, an unknown name, UTF-7 which is read as UTF-8, the
// user-defined set, a set read as one replacement, a Japanese set of
// escapes), the rest is the page. The set
// chosen is lower case; the text comes out as valid UTF-8 (no stray or
// overlong sequence, no surrogate, nothing past U+10FFFF).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Text.h"
#include "platform/ui/web/engine/WebCharset.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
bool validUtf8(const std::string& s) {
  for (size_t at = 0; at < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[at]);
    size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || s.size() - at < n) return false;
    uint32_t code = n == 1 ? c : c & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
      const unsigned char next = static_cast<unsigned char>(s[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const uint32_t least = n == 1 ? 0 : n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += n;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace charset = plat::ui::webcharset;
  if (size == 0) return 0;
  static const char* const kNamed[] = {"",         "utf-8",          "iso-8859-1",  "gb2312",     "utf-16le",
                                       "x-no-such-set", "Shift_JIS", "utf-7", "x-user-defined", "iso-2022-kr",
                                       "iso-2022-jp"};
  const std::string declared = kNamed[data[0] % (sizeof kNamed / sizeof kNamed[0])];
  const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string set = charset::charsetOf(page, declared);
  FUZZ_CHECK(!set.empty() && set == plat::text::lowercaseAscii(set));
  const std::string meta = charset::metaCharset(page);
  FUZZ_CHECK(meta == plat::text::lowercaseAscii(meta));
  const std::string text = charset::toUtf8(page, set);
  FUZZ_CHECK(validUtf8(text));
  return 0;
}
