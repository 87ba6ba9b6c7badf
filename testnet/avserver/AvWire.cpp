#include "testnet/avserver/AvWire.h"

namespace testnet::avwire {

uint64_t frameLength(std::string_view bytes) {
  if (bytes.size() < kFrameHeadMin) return 0;
  Reader r(bytes);
  uint8_t kind = 0;
  r.u8(kind);
  if (kind == 0x28) {
    uint32_t head = 0;
    uint32_t body = 0;
    r.u32(head);
    r.u32(body);
    return uint64_t{head} + body + 10;
  }
  if (kind == 0x02) {
    uint16_t length = 0;
    r.u16(length);
    return length;
  }
  return 0;
}

void pbVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void pbField(std::string& out, uint32_t field, uint64_t v) {
  pbVarint(out, uint64_t{field} << 3);
  pbVarint(out, v);
}

void pbBytes(std::string& out, uint32_t field, std::string_view bytes) {
  pbVarint(out, (uint64_t{field} << 3) | 2);
  pbVarint(out, bytes.size());
  out.append(bytes);
}

namespace {
bool readVarint(Reader& r, uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    uint8_t b = 0;
    if (!r.u8(b)) return false;
    v |= uint64_t{static_cast<uint8_t>(b & 0x7F)} << shift;
    if ((b & 0x80) == 0) return true;
  }
  return false;
}
}  // namespace

bool pbNext(Reader& r, uint32_t& field, uint32_t& wireType, uint64_t& value, std::string& bytes) {
  uint64_t key = 0;
  if (r.left() == 0 || !readVarint(r, key)) return false;
  field = static_cast<uint32_t>(key >> 3);
  wireType = static_cast<uint32_t>(key & 7);
  bytes.clear();
  value = 0;
  switch (wireType) {
    case 0:
      return readVarint(r, value);
    case 1:
      return r.skip(8);
    case 2: {
      uint64_t n = 0;
      if (!readVarint(r, n) || n > r.left()) return false;
      return r.bytes(static_cast<size_t>(n), bytes);
    }
    case 5:
      return r.skip(4);
    default:
      return false;
  }
}

}  // namespace testnet::avwire
