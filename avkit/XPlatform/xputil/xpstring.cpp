#include "avkit/XPlatform/xputil/xpstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xpconv.h"
#include "avkit/XPlatform/xputil/xplog.h"

namespace xpstring_detail {

constexpr const char* kModule = "xpstream";
// What a refused growth reports: the length limit, or the buffer that could
// not be had.
constexpr const char* kLengthCheck = "_l <= 0x7FFFFFFF/sizeof(T)";
constexpr const char* kBufferCheck = "data";
constexpr uint32_t kFormatStart = 1024;
constexpr uint32_t kFormatLimit = 524288;
constexpr uint32_t kKmpStackTable = 50;

// Twice the highest power of two in n + 1, kept within 32 bits.
uint32_t capacityFor(uint32_t n, uint32_t maxLength) {
  const uint64_t need = static_cast<uint64_t>(n) + 1;
  uint64_t power = 1;
  while (power * 2 <= need) power *= 2;
  const uint64_t cap = power * 2;
  return static_cast<uint32_t>(cap > static_cast<uint64_t>(maxLength) + 1 ? maxLength + 1 : cap);
}

bool isTrimmed(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Number of trail bytes a lead byte announces (0 for ASCII and stray trail
// bytes).
uint32_t trailBytes(unsigned char c) {
  if (c >= 0xF0) return 3;
  if (c >= 0xE0) return 2;
  if (c >= 0xC0) return 1;
  return 0;
}

template <typename F>
void mapAscii(char* s, uint32_t n, F f) {
  for (uint32_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      s[i] = f(s[i]);
      ++i;
    } else {
      i += 1 + trailBytes(c);
    }
  }
}

// Knuth-Morris-Pratt over `hay` (n bytes) for `needle` (m bytes, m <= n).
uint32_t kmpFind(const char* hay, uint32_t n, const char* needle, uint32_t m, bool ignoreCase) {
  if (m == 0) return 0;
  auto same = [ignoreCase](char a, char b) {
    return ignoreCase ? upperAscii(a) == upperAscii(b) : a == b;
  };
  uint32_t stackTable[kKmpStackTable];
  uint32_t* table = m <= kKmpStackTable ? stackTable
                                        : static_cast<uint32_t*>(malloc(sizeof(uint32_t) * m));
  if (!table) return xp::npos;
  table[0] = 0;
  for (uint32_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && !same(needle[i], needle[k])) k = table[k - 1];
    if (same(needle[i], needle[k])) ++k;
    table[i] = k;
  }
  uint32_t found = xp::npos;
  for (uint32_t i = 0, k = 0; i < n; ++i) {
    while (k > 0 && !same(hay[i], needle[k])) k = table[k - 1];
    if (same(hay[i], needle[k])) ++k;
    if (k == m) {
      found = i + 1 - m;
      break;
    }
  }
  if (table != stackTable) free(table);
  return found;
}

}  // namespace xpstring_detail

namespace xp {

template <typename T>
xpstr_base<T>::~xpstr_base() {
  free(data_);
}

template <typename T>
const T* xpstr_base<T>::c_str() const {
  static const T empty[1] = {0};
  return data_ ? data_ : empty;
}

template <typename T>
bool xpstr_base<T>::setLength(uint32_t n) {
  if (n > kMaxLength) {
    xplog_print(XPLOG_ERROR, xpstring_detail::kModule, __LINE__, "growx: %s (%u)",
                xpstring_detail::kLengthCheck, n);
    return false;
  }
  if (n == 0) {
    free(data_);
    data_ = nullptr;
    length_ = capacity_ = 0;
    return true;
  }
  const bool grow = !data_ || static_cast<uint64_t>(n) + 1 > capacity_;
  const bool shrink = !grow && static_cast<uint64_t>(n) + 1 < capacity_ / 2;
  if (grow || shrink) {
    const uint32_t cap = xpstring_detail::capacityFor(n, kMaxLength);
    T* fresh = static_cast<T*>(malloc((static_cast<size_t>(cap) + 1) * sizeof(T)));
    if (!fresh) {
      xplog_print(XPLOG_ERROR, xpstring_detail::kModule, __LINE__, "%s: %s (%u)",
                  grow ? "growx" : "shrinkx", xpstring_detail::kBufferCheck, n);
      return false;
    }
    if (data_) memcpy(fresh, data_, (length_ < n ? length_ : n) * sizeof(T));
    free(data_);
    data_ = fresh;
    capacity_ = cap;
  }
  length_ = n;
  data_[n] = 0;
  return true;
}

template <typename T>
bool xpstr_base<T>::holds(const T* chars) const {
  const auto at = reinterpret_cast<uintptr_t>(chars);
  const auto begin = reinterpret_cast<uintptr_t>(data_);
  return data_ && at >= begin && at <= begin + capacity_ * sizeof(T);
}

template <typename T>
bool xpstr_base<T>::assignRaw(const T* chars, uint32_t n) {
  if (!chars || n == 0) return setLength(0);
  if (holds(chars)) {
    // A part of this string: copy it out before the buffer may move.
    xpstr_base<T> copy;
    if (!copy.assignRaw(chars, n)) return false;
    swapWith(copy);
    return true;
  }
  const uint32_t keep = length_;
  length_ = 0;  // nothing of the old content needs keeping
  if (!setLength(n)) {
    length_ = keep;
    return false;
  }
  memcpy(data_, chars, n * sizeof(T));
  return true;
}

template <typename T>
bool xpstr_base<T>::appendRaw(const T* chars, uint32_t n) {
  if (!chars || n == 0) return true;
  if (static_cast<uint64_t>(length_) + n > kMaxLength) {
    xplog_print(XPLOG_ERROR, xpstring_detail::kModule, __LINE__, "growx: %s (%llu)",
                xpstring_detail::kLengthCheck, static_cast<unsigned long long>(length_) + n);
    return false;
  }
  if (holds(chars)) {
    xpstr_base<T> copy;
    if (!copy.assignRaw(chars, n)) return false;
    return appendRaw(copy.data_, n);
  }
  const uint32_t old = length_;
  if (!setLength(old + n)) return false;
  memcpy(data_ + old, chars, n * sizeof(T));
  return true;
}

template <typename T>
void xpstr_base<T>::swapWith(xpstr_base& other) {
  T* d = data_;
  data_ = other.data_;
  other.data_ = d;
  const uint32_t l = length_;
  length_ = other.length_;
  other.length_ = l;
  const uint32_t c = capacity_;
  capacity_ = other.capacity_;
  other.capacity_ = c;
}

template class xpstr_base<char>;
template class xpstr_base<char16_t>;

// ---- strutf8 ----

strutf8::strutf8(const char* text, uint32_t len) {
  if (text) assignRaw(text, len ? len : static_cast<uint32_t>(strlen(text)));
}

strutf8::strutf8(const strutf8& other) : xpstr_base<char>() {
  assignRaw(other.data_, other.length_);
}

strutf8::strutf8(const strutf16& text) { *this = text; }

strutf8& strutf8::operator=(const char* text) {
  assignRaw(text, text ? static_cast<uint32_t>(strlen(text)) : 0);
  return *this;
}

strutf8& strutf8::operator=(const strutf8& other) {
  if (this != &other) assignRaw(other.data_, other.length_);
  return *this;
}

strutf8& strutf8::operator=(const strutf16& text) {
  strutf8 converted;
  if (!text.empty()) xp_utf162utf8(text.c_str(), text.length(), converted);
  swapWith(converted);
  return *this;
}

strutf8& strutf8::append(const char* text, uint32_t len) {
  if (text) appendRaw(text, len ? len : static_cast<uint32_t>(strlen(text)));
  return *this;
}

strutf8& strutf8::format(const char* fmt, ...) {
  if (!fmt) {
    clear();
    return *this;
  }
  uint32_t size = length_ > xpstring_detail::kFormatStart ? length_ : xpstring_detail::kFormatStart;
  for (;;) {
    char* buf = static_cast<char*>(malloc(size));
    if (!buf) break;
    va_list args;
    va_start(args, fmt);
    const int n = vsnprintf(buf, size, fmt, args);
    va_end(args);
    if (n >= 0 && static_cast<uint32_t>(n) < size) {
      assignRaw(buf, static_cast<uint32_t>(n));
      free(buf);
      return *this;
    }
    free(buf);
    if (n < 0 || size >= xpstring_detail::kFormatLimit) break;
    size = size * 2 > xpstring_detail::kFormatLimit ? xpstring_detail::kFormatLimit : size * 2;
  }
  clear();
  return *this;
}

strutf8& strutf8::to_lower() {
  if (data_) xpstring_detail::mapAscii(data_, length_, xpstring_detail::lowerAscii);
  return *this;
}

strutf8& strutf8::to_upper() {
  if (data_) xpstring_detail::mapAscii(data_, length_, xpstring_detail::upperAscii);
  return *this;
}

strutf8& strutf8::trim_right() {
  uint32_t n = length_;
  while (n > 0 && xpstring_detail::isTrimmed(data_[n - 1])) --n;
  setLength(n);
  return *this;
}

strutf8& strutf8::trim_left() {
  uint32_t skip = 0;
  while (skip < length_ && xpstring_detail::isTrimmed(data_[skip])) ++skip;
  if (skip > 0) assignRaw(data_ + skip, length_ - skip);
  return *this;
}

strutf8& strutf8::trim() { return trim_right().trim_left(); }

uint32_t strutf8::find(const char* text, uint32_t start, bool ignoreCase) const {
  if (!text || start > length_) return npos;
  const size_t m = strlen(text);
  if (m > length_ - start) return npos;
  const uint32_t at =
      xpstring_detail::kmpFind(c_str() + start, length_ - start, text, static_cast<uint32_t>(m),
                               ignoreCase);
  return at == npos ? npos : at + start;
}

strutf8 operator+(const strutf8& a, const strutf8& b) {
  strutf8 joined(a);
  joined.append(b);
  return joined;
}

bool operator==(const strutf8& a, const strutf8& b) {
  return a.length_ == b.length_ && memcmp(a.c_str(), b.c_str(), a.length_) == 0;
}

// ---- strutf16 ----

strutf16::strutf16(const char* utf8) { *this = utf8; }

strutf16::strutf16(const char16_t* chars, uint32_t count) {
  if (!chars) return;
  if (count == 0)
    while (chars[count]) ++count;
  assignRaw(chars, count);
}

strutf16::strutf16(const strutf8& text) { *this = text; }

strutf16::strutf16(const strutf16& other) : xpstr_base<char16_t>() {
  assignRaw(other.data_, other.length_);
}

strutf16& strutf16::operator=(const char* utf8) {
  strutf16 converted;
  if (utf8 && *utf8) xp_utf82utf16(utf8, static_cast<uint32_t>(strlen(utf8)), converted);
  swapWith(converted);
  return *this;
}

strutf16& strutf16::operator=(const strutf8& text) {
  strutf16 converted;
  if (!text.empty()) xp_utf82utf16(text.c_str(), text.length(), converted);
  swapWith(converted);
  return *this;
}

strutf16& strutf16::operator=(const strutf16& other) {
  if (this != &other) assignRaw(other.data_, other.length_);
  return *this;
}

bool strutf16::assign(const char16_t* chars, uint32_t count) { return assignRaw(chars, count); }

bool operator==(const strutf16& a, const strutf16& b) {
  return a.length_ == b.length_ && memcmp(a.c_str(), b.c_str(), a.length_ * sizeof(char16_t)) == 0;
}

// ---- stream ----

stream::stream(const void* bytes, uint32_t len) {
  if (!bytes) return;
  const char* chars = static_cast<const char*>(bytes);
  assignRaw(chars, len ? len : static_cast<uint32_t>(strlen(chars)));
}

stream::stream(const stream& other) : xpstr_base<char>() { assignRaw(other.data_, other.length_); }

stream& stream::assign(const void* bytes, uint32_t len) {
  assignRaw(static_cast<const char*>(bytes), bytes ? len : 0);
  return *this;
}

stream& stream::operator=(const char* text) {
  assignRaw(text, text ? static_cast<uint32_t>(strlen(text)) : 0);
  return *this;
}

stream& stream::operator=(const stream& other) {
  if (this != &other) assignRaw(other.data_, other.length_);
  return *this;
}

stream& stream::append(const char* text, uint32_t len) {
  if (text) appendRaw(text, len ? len : static_cast<uint32_t>(strlen(text)));
  return *this;
}

void stream::detach(tag_bi_str& out) {
  if (!data_ || length_ == 0) {
    out.Clear();
    return;
  }
  // The buffer is malloc'd and terminated, as the field keeps its text.
  out.Attach(data_, length_);
  data_ = nullptr;
  length_ = capacity_ = 0;
}

}  // namespace xp
