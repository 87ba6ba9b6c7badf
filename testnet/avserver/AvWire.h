// AvWire: the AV room server's own bounded reader and writer of big-endian
// fields, and the frame-length rule that cuts the room channel's TCP byte
// stream. Every read checks the bytes left; nothing reads past the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace testnet::avwire {

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool u8(uint8_t& v) { return take(1, &v); }
  bool u16(uint16_t& v) {
    uint64_t x = 0;
    if (!be(2, x)) return false;
    v = static_cast<uint16_t>(x);
    return true;
  }
  bool u32(uint32_t& v) {
    uint64_t x = 0;
    if (!be(4, x)) return false;
    v = static_cast<uint32_t>(x);
    return true;
  }
  bool u64(uint64_t& v) { return be(8, v); }
  bool bytes(size_t n, std::string& out) {
    if (left() < n) return false;
    out.assign(bytes_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  bool skip(size_t n) {
    if (left() < n) return false;
    pos_ += n;
    return true;
  }
  size_t left() const { return bytes_.size() - pos_; }
  size_t pos() const { return pos_; }

 private:
  bool take(size_t n, uint8_t* out) {
    if (left() < n) return false;
    *out = static_cast<uint8_t>(bytes_[pos_]);
    pos_ += n;
    return true;
  }
  bool be(size_t n, uint64_t& v) {
    if (left() < n) return false;
    v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(bytes_[pos_ + i]);
    pos_ += n;
    return true;
  }
  std::string_view bytes_;
  size_t pos_ = 0;
};

class Writer {
 public:
  Writer& u8(uint8_t v) { return be(v, 1); }
  Writer& u16(uint16_t v) { return be(v, 2); }
  Writer& u32(uint32_t v) { return be(v, 4); }
  Writer& u64(uint64_t v) { return be(v, 8); }
  Writer& raw(std::string_view b) {
    out_.append(b);
    return *this;
  }
  // Overwrites the u16 at `offset` (a length field written before its frame
  // was complete).
  void patch16(size_t offset, uint16_t v) {
    out_[offset] = static_cast<char>(v >> 8);
    out_[offset + 1] = static_cast<char>(v & 0xFF);
  }
  size_t size() const { return out_.size(); }
  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  Writer& be(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  std::string out_;
};

// Bytes the frame-length rule needs before it can answer.
inline constexpr size_t kFrameHeadMin = 9;

// The length of the frame at the start of `bytes`: for 0x28 the two u32 at
// bytes 1 and 5 plus 10, for 0x02 the u16 at byte 1; 0 while fewer than 9
// bytes are there or for any other first byte (the stream is broken).
uint64_t frameLength(std::string_view bytes);

// Protobuf varint fields, written in ascending order by the caller.
void pbVarint(std::string& out, uint64_t v);
void pbField(std::string& out, uint32_t field, uint64_t v);
void pbBytes(std::string& out, uint32_t field, std::string_view bytes);
// Reads one field head and value; `bytes` is set for length-delimited
// fields, `value` for varints; other wire types are skipped. False at the
// end or for a field that does not fit.
bool pbNext(Reader& r, uint32_t& field, uint32_t& wireType, uint64_t& value, std::string& bytes);

}  // namespace testnet::avwire
