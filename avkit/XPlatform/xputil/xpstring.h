// The xp strings: text and bytes of the AV runtime and its HTTP code.
//
// All three share one shape: a capacity and a length in characters and a
// heap buffer (null when empty) that always holds a terminating zero after
// the last character. Capacities are powers of two: holding n characters
// takes twice the highest power of two in n + 1 (capacity + 1 characters
// allocated), and a string whose new length + 1 is below half its capacity
// shrinks by the same rule. `xp::strutf8` and `xp::stream` hold bytes,
// `xp::strutf16` UTF-16 code units. A growth past the largest length
// (0x7FFFFFFF / character size) or an allocation that fails leaves the
// string as it was, logged at level 1 in module "xpstream".
#pragma once

#include <cstdint>

class tag_bi_str;

namespace xp {

class strutf16;

// Found-nothing answer of find().
inline constexpr uint32_t npos = 0xFFFFFFFFu;

template <typename T>
class xpstr_base {
 public:
  xpstr_base() = default;
  ~xpstr_base();
  xpstr_base(const xpstr_base&) = delete;
  xpstr_base& operator=(const xpstr_base&) = delete;

  uint32_t length() const { return length_; }
  uint32_t size() const { return length_; }
  uint32_t capacity() const { return capacity_; }
  bool empty() const { return length_ == 0; }
  // Never null: an empty string gives an empty text.
  const T* c_str() const;
  const T* data() const { return c_str(); }
  // The buffer itself (null when nothing was ever held).
  T* buffer() { return data_; }
  T operator[](uint32_t i) const { return data_[i]; }
  void clear() { setLength(0); }

  static constexpr uint32_t kMaxLength = 0x7FFFFFFFu / sizeof(T);

 protected:
  // Resizes to `n` characters by the capacity rule, keeping what fits and
  // writing the terminator; false (unchanged) when it cannot.
  bool setLength(uint32_t n);
  // Replaces the content; false (unchanged) when it cannot grow.
  bool assignRaw(const T* chars, uint32_t n);
  bool appendRaw(const T* chars, uint32_t n);
  void swapWith(xpstr_base& other);
  // Whether `chars` points into this string's buffer.
  bool holds(const T* chars) const;

  T* data_ = nullptr;
  uint32_t length_ = 0;
  uint32_t capacity_ = 0;
};

class strutf8 : public xpstr_base<char> {
 public:
  strutf8() = default;
  // Length 0 means up to the terminating zero.
  strutf8(const char* text, uint32_t len = 0);
  strutf8(const strutf8& other);
  explicit strutf8(const strutf16& text);

  // Null empties.
  strutf8& operator=(const char* text);
  strutf8& operator=(const strutf8& other);
  strutf8& operator=(const strutf16& text);
  // Length 0 means up to the terminating zero.
  strutf8& append(const char* text, uint32_t len = 0);
  strutf8& append(const strutf8& other) { return append(other.c_str(), other.length()); }
  // Formatted assignment like sprintf; emptied when the result would pass
  // 524288 bytes.
  strutf8& format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // Case of ASCII letters, in place; multi-byte characters step over
  // unchanged.
  strutf8& to_lower();
  strutf8& to_upper();
  // Tab, line feed, carriage return and space off one end or both.
  strutf8& trim_right();
  strutf8& trim_left();
  strutf8& trim();
  // Position of `text` at or after `start`, or npos.
  uint32_t find(const char* text, uint32_t start = 0, bool ignoreCase = false) const;

  friend strutf8 operator+(const strutf8& a, const strutf8& b);
  friend bool operator==(const strutf8& a, const strutf8& b);
};

class strutf16 : public xpstr_base<char16_t> {
 public:
  strutf16() = default;
  // UTF-8 text, converted.
  strutf16(const char* utf8);
  // Count 0 means up to the terminating zero.
  strutf16(const char16_t* chars, uint32_t count = 0);
  explicit strutf16(const strutf8& text);
  strutf16(const strutf16& other);

  // Null empties.
  strutf16& operator=(const char* utf8);
  // Empty empties.
  strutf16& operator=(const strutf8& text);
  strutf16& operator=(const strutf16& other);
  // Replaces the content with `count` code units (used by the conversions).
  bool assign(const char16_t* chars, uint32_t count);

  friend bool operator==(const strutf16& a, const strutf16& b);
};

class stream : public xpstr_base<char> {
 public:
  stream() = default;
  // Length 0 with non-null bytes means up to the terminating zero.
  stream(const void* bytes, uint32_t len);
  stream(const stream& other);

  // Null or length 0 empties.
  stream& assign(const void* bytes, uint32_t len);
  stream& operator=(const char* text);
  stream& operator=(const stream& other);
  // Length 0 means up to the terminating zero; null appends nothing.
  stream& append(const char* text, uint32_t len = 0);
  // Hands the built text over to `out` (its old value is freed) and
  // empties the stream; an empty stream empties `out`.
  void detach(tag_bi_str& out);
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(c_str()); }
};

}  // namespace xp
