// SsoWire: big-endian writing and bounded reading of the SSO frames' fields.
//
// Every SSO frame (the request and response frames and their contents) is a
// row of big-endian integers and of byte strings whose length prefix counts
// itself. SsoWriter appends them; SsoReader reads them from a fixed view and
// fails, without reading past the end, when a field runs past the data or a
// prefix is smaller than its own size. Used by the frame classes only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ssowire {

class SsoWriter {
 public:
  explicit SsoWriter(std::string& out) : out_(out) {}
  void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void u16(uint16_t v) { be(v, 2); }
  void u32(uint32_t v) { be(v, 4); }
  void zeros(size_t n) { out_.append(n, '\0'); }
  void raw(std::string_view bytes) { out_.append(bytes); }
  // A 32-bit length that counts itself, then the bytes.
  void string32(std::string_view bytes) {
    u32(static_cast<uint32_t>(bytes.size() + 4));
    raw(bytes);
  }
  // A 16-bit length that counts itself, then the bytes.
  void string16(std::string_view bytes) {
    u16(static_cast<uint16_t>(bytes.size() + 2));
    raw(bytes);
  }

 private:
  void be(uint32_t v, int width) {
    for (int i = width - 1; i >= 0; --i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  std::string& out_;
};

class SsoReader {
 public:
  explicit SsoReader(std::string_view data) : data_(data) {}
  size_t pos() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }

  bool u8(uint8_t* v) {
    uint32_t w = 0;
    if (!be(1, &w)) return false;
    *v = static_cast<uint8_t>(w);
    return true;
  }
  bool u16(uint16_t* v) {
    uint32_t w = 0;
    if (!be(2, &w)) return false;
    *v = static_cast<uint16_t>(w);
    return true;
  }
  bool u32(uint32_t* v) { return be(4, v); }
  bool skip(size_t n) {
    if (n > remaining()) return false;
    pos_ += n;
    return true;
  }
  bool raw(size_t n, std::string* out) {
    if (n > remaining()) return false;
    out->assign(data_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  bool string32(std::string* out) {
    uint32_t n = 0;
    if (!u32(&n) || n < 4) return false;
    return raw(n - 4, out);
  }
  bool string16(std::string* out) {
    uint16_t n = 0;
    if (!u16(&n) || n < 2) return false;
    return raw(n - 2u, out);
  }
  // Everything left.
  void rest(std::string* out) {
    out->assign(data_.substr(pos_));
    pos_ = data_.size();
  }

 private:
  bool be(size_t width, uint32_t* v) {
    if (width > remaining()) return false;
    uint32_t w = 0;
    for (size_t i = 0; i < width; ++i) w = (w << 8) | static_cast<uint8_t>(data_[pos_ + i]);
    pos_ += width;
    *v = w;
    return true;
  }
  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace ssowire
