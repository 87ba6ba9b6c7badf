/*
 * Converts text between GBK, UTF-8 and UTF-16LE with iconv, and takes the file name from a path.
 * Each conversion runs through convert, which fills a zeroed temporary buffer sized for the worst
 * case. The string variants copy that buffer and free it, while the _alloc variants hand it to the
 * caller, who releases it with free(). Lengths count bytes for GBK and UTF-8, and 16-bit units for
 * UTF-16.
 */
#include "avkit/XPlatform/xputil/xpconv.h"

#include <iconv.h>

#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/xpstring.h"

namespace xpconv_detail {

constexpr const char* kGbk = "GBK";
constexpr const char* kUtf8 = "UTF-8";
// Naming the byte order keeps iconv from putting a byte order mark in front of the output.
constexpr const char* kUtf16 = "UTF-16LE";

// Converts `inBytes` bytes into a new buffer of `outSize` bytes (zeroed, so
// the result is terminated); the buffer and its used length, or null.
char* convert(const char* from, const char* to, const char* in, size_t inBytes, size_t outSize,
              size_t* outUsed) {
  // iconv_open takes the target encoding first, the reverse of this function's parameter order.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  char* out = static_cast<char*>(calloc(outSize, 1));
  if (!out) {
    iconv_close(cd);
    return nullptr;
  }
  char* src = const_cast<char*>(in);
  size_t srcLeft = inBytes;
  char* dst = out;
  // The last two bytes stay zero: a terminator of either width.
  size_t dstLeft = outSize - 2;
  size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  // A call without input writes out any shift state the converter still holds; it is made only
  // after the text itself went through.
  if (rc != static_cast<size_t>(-1)) rc = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  iconv_close(cd);
  const size_t used = static_cast<size_t>(dst - out);
  // All or nothing: an invalid sequence, a character cut off at the end or a full buffer discards
  // the partial output. Empty output counts as failure too.
  if (rc == static_cast<size_t>(-1) || srcLeft != 0 || used == 0) {
    free(out);
    return nullptr;
  }
  *outUsed = used;
  return out;
}

// Output sizes for `n` input characters, each with room for a terminator.
size_t toUtf16Size(uint32_t len) { return 2 * static_cast<size_t>(len) + 2; }
// A UTF-16 unit needs at most 3 bytes in UTF-8. A surrogate pair needs 4 bytes for its two units,
// within the 6 reserved.
size_t utf16ToUtf8Size(uint32_t count) { return 3 * static_cast<size_t>(count) + 2; }
// GBK uses one or two bytes for a character.
size_t utf16ToGbkSize(uint32_t count) { return 2 * static_cast<size_t>(count) + 2; }

bool toUtf16(const char* from, const char* text, uint32_t len, xp::strutf16& outString) {
  if (!text || len == 0) return false;
  size_t used = 0;
  // No input byte yields more than one UTF-16 unit. Three ASCII bytes get a buffer of 8, use 6 of
  // it and give 3 units.
  char* out = convert(from, kUtf16, text, len, toUtf16Size(len), &used);
  // A failed conversion leaves outString as it was.
  if (!out) return false;
  const bool ok = outString.assign(reinterpret_cast<const char16_t*>(out),
                                   static_cast<uint32_t>(used / 2));
  free(out);
  return ok;
}

bool fromUtf16(const char* to, size_t outSize, const char16_t* chars, uint32_t count,
               xp::strutf8& outString) {
  if (!chars || count == 0) return false;
  size_t used = 0;
  char* out = convert(kUtf16, to, reinterpret_cast<const char*>(chars),
                      static_cast<size_t>(count) * 2, outSize, &used);
  if (!out) return false;
  outString = xp::strutf8(out, static_cast<uint32_t>(used));
  free(out);
  // Comparing lengths shows whether the string took the whole text.
  return outString.length() == used;
}

uint32_t toUtf16Alloc(const char* from, const char* text, uint32_t len, char16_t** outBuffer) {
  if (!text || len == 0 || !outBuffer) return 0;
  size_t used = 0;
  char* out = convert(from, kUtf16, text, len, toUtf16Size(len), &used);
  if (!out) return 0;
  *outBuffer = reinterpret_cast<char16_t*>(out);
  // Units, not bytes, without the terminator. On each 0 return *outBuffer is left unwritten, so
  // callers test the count before using the pointer.
  return static_cast<uint32_t>(used / 2);
}

uint32_t fromUtf16Alloc(const char* to, size_t outSize, const char16_t* chars, uint32_t count,
                        char** outBuffer) {
  if (!chars || count == 0 || !outBuffer) return 0;
  size_t used = 0;
  char* out = convert(kUtf16, to, reinterpret_cast<const char*>(chars),
                      static_cast<size_t>(count) * 2, outSize, &used);
  if (!out) return 0;
  *outBuffer = out;
  return static_cast<uint32_t>(used);
}

}  // namespace xpconv_detail

bool xp_gbk2utf16(const char* text, uint32_t len, xp::strutf16& outString) {
  return xpconv_detail::toUtf16(xpconv_detail::kGbk, text, len, outString);
}

bool xp_utf82utf16(const char* text, uint32_t len, xp::strutf16& outString) {
  return xpconv_detail::toUtf16(xpconv_detail::kUtf8, text, len, outString);
}

bool xp_utf162utf8(const char16_t* chars, uint32_t count, xp::strutf8& outString) {
  return xpconv_detail::fromUtf16(xpconv_detail::kUtf8, xpconv_detail::utf16ToUtf8Size(count),
                                  chars, count, outString);
}

bool xp_utf162gbk(const char16_t* chars, uint32_t count, xp::strutf8& outString) {
  return xpconv_detail::fromUtf16(xpconv_detail::kGbk, xpconv_detail::utf16ToGbkSize(count), chars,
                                  count, outString);
}

uint32_t xp_gbk2utf16_alloc(const char* text, uint32_t len, char16_t** outBuffer) {
  return xpconv_detail::toUtf16Alloc(xpconv_detail::kGbk, text, len, outBuffer);
}

uint32_t xp_utf82utf16_alloc(const char* text, uint32_t len, char16_t** outBuffer) {
  return xpconv_detail::toUtf16Alloc(xpconv_detail::kUtf8, text, len, outBuffer);
}

uint32_t xp_utf162utf8_alloc(const char16_t* chars, uint32_t count, char** outBuffer) {
  return xpconv_detail::fromUtf16Alloc(xpconv_detail::kUtf8, xpconv_detail::utf16ToUtf8Size(count),
                                       chars, count, outBuffer);
}

uint32_t xp_utf162gbk_alloc(const char16_t* chars, uint32_t count, char** outBuffer) {
  return xpconv_detail::fromUtf16Alloc(xpconv_detail::kGbk, xpconv_detail::utf16ToGbkSize(count),
                                       chars, count, outBuffer);
}

void xp_getfilename(const xp::strutf16& path, xp::strutf16& outName) {
  const char16_t* chars = path.c_str();
  uint32_t start = 0;
  // Both separators count, and the last one wins: in "a/b\c.txt" start ends at 4, giving "c.txt".
  // A path without separators is returned whole, and one that ends in a separator gives an empty
  // name.
  for (uint32_t i = 0; i < path.length(); ++i)
    if (chars[i] == u'/' || chars[i] == u'\\') start = i + 1;
  // The name is built apart from outName because chars points into path, which may be the same
  // object as outName.
  xp::strutf16 name(chars + start, path.length() - start);
  outName = name;
}
