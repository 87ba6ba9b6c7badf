// Character-set conversion between GBK, UTF-8 and UTF-16LE (iconv).
//
// Four functions fill an xp string (true on success, the string untouched
// otherwise); four hand out a new buffer that the caller frees with free()
// and return its length (UTF-16 units or bytes, 0 on failure). A null input,
// a zero length, a null out pointer, an invalid or cut sequence or an empty
// result hands nothing out.
#pragma once

#include <cstdint>

namespace xp {
class strutf8;
class strutf16;
}  // namespace xp

bool xp_gbk2utf16(const char* text, uint32_t len, xp::strutf16& outString);
bool xp_utf82utf16(const char* text, uint32_t len, xp::strutf16& outString);
bool xp_utf162utf8(const char16_t* chars, uint32_t count, xp::strutf8& outString);
bool xp_utf162gbk(const char16_t* chars, uint32_t count, xp::strutf8& outString);

uint32_t xp_gbk2utf16_alloc(const char* text, uint32_t len, char16_t** outBuffer);
uint32_t xp_utf82utf16_alloc(const char* text, uint32_t len, char16_t** outBuffer);
// The text is terminated by a zero byte (not counted).
uint32_t xp_utf162utf8_alloc(const char16_t* chars, uint32_t count, char** outBuffer);
uint32_t xp_utf162gbk_alloc(const char16_t* chars, uint32_t count, char** outBuffer);

// The four allocating conversions under one name, by the 8-bit character
// set on the other side of UTF-16LE.
enum class xp_charset { gbk, utf8 };
inline uint32_t xp_iconv_convert(xp_charset from, const char* text, uint32_t len,
                                 char16_t** outBuffer) {
  return from == xp_charset::gbk ? xp_gbk2utf16_alloc(text, len, outBuffer)
                                 : xp_utf82utf16_alloc(text, len, outBuffer);
}
inline uint32_t xp_iconv_convert(const char16_t* chars, uint32_t count, xp_charset to,
                                 char** outBuffer) {
  return to == xp_charset::gbk ? xp_utf162gbk_alloc(chars, count, outBuffer)
                               : xp_utf162utf8_alloc(chars, count, outBuffer);
}

// The part of `path` after its last slash or back-slash (all of it when it
// has none).
void xp_getfilename(const xp::strutf16& path, xp::strutf16& outName);
