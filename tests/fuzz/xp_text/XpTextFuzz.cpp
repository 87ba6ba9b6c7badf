// Fuzz target: the AV runtime's readers of text that peers send (HTTP
// heads and bodies): xp_strtoul over the bytes as a text, the conversions
// from UTF-8 and GBK, and the xp string's search, trim and case changes.
// A UTF-8 text that converts to UTF-16 converts back to the same bytes; a
// found text is where find says; a trimmed text has no blank at either end;
// case changes keep the length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpconv.h"
#include "avkit/XPlatform/xputil/xpstring.h"
#include "tests/fuzz/FuzzCheck.h"

namespace xp_text_fuzz {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The bytes at `at` are the needle's, ASCII letters compared without case
// when asked.
bool matchesAt(const char* text, const std::string& needle, bool ignoreCase) {
  for (size_t i = 0; i < needle.size(); ++i) {
    const char a = text[i];
    const char b = needle[i];
    if (ignoreCase ? lower(a) != lower(b) : a != b) return false;
  }
  return true;
}

}  // namespace xp_text_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const uint32_t len = static_cast<uint32_t>(size);

  uint32_t value = 0;
  xp_strtoul(input.c_str(), &value);

  xp::strutf16 wide;
  if (xp_utf82utf16(input.data(), len, wide)) {
    xp::strutf8 back;
    FUZZ_CHECK(xp_utf162utf8(wide.c_str(), wide.length(), back));
    FUZZ_CHECK(back.length() == len && memcmp(back.c_str(), input.data(), len) == 0);
    char16_t* units = nullptr;
    FUZZ_CHECK(xp_utf82utf16_alloc(input.data(), len, &units) == wide.length());
    free(units);
  }
  xp::strutf16 fromGbk;
  if (xp_gbk2utf16(input.data(), len, fromGbk)) {
    xp::strutf8 gbk;
    xp_utf162gbk(fromGbk.c_str(), fromGbk.length(), gbk);
  }

  // The first bytes up to a zero are searched for in the rest.
  const xp::strutf8 text(input.data(), len);
  const size_t cut = strnlen(input.c_str(), size) / 2;
  const std::string needle = input.substr(0, cut).c_str();
  for (bool ignoreCase : {false, true}) {
    const uint32_t at = text.find(needle.c_str(), 1, ignoreCase);
    if (at != xp::npos) {
      FUZZ_CHECK(at >= 1 && at + needle.size() <= text.length());
      FUZZ_CHECK(xp_text_fuzz::matchesAt(text.c_str() + at, needle, ignoreCase));
    }
  }
  xp::strutf8 trimmed(text);
  trimmed.trim();
  if (!trimmed.empty()) {
    FUZZ_CHECK(!xp_text_fuzz::blank(trimmed[0]));
    FUZZ_CHECK(!xp_text_fuzz::blank(trimmed[trimmed.length() - 1]));
  }
  xp::strutf8 upper(text);
  FUZZ_CHECK(upper.to_upper().length() == text.length());
  FUZZ_CHECK(xp::strutf8(text).to_lower().length() == text.length());
  return 0;
}
