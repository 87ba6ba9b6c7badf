/*
 * Decodes fixed-width fields, Exp-Golomb codes and scaling lists on top of two primitives: peek
 * builds a value without moving, and SkipBits alone advances position_ and sets overrun_. ReadUe
 * first tries a table built at compile time and walks longer codes bit by bit; ReadSe and the
 * scaling skippers build on it. A fixed-width read past the end still returns a value, so callers
 * must consult overrun() to tell padding zeros from data.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264BitReader.h"

#include <array>

namespace h264bitreader_detail {

// Codes of up to 9 bits are looked up by their next 9 bits: the code's
// length (0 when longer) and its value.
struct ShortCode {
  uint8_t length;
  uint8_t value;
};

constexpr int kTableBits = 9;

constexpr std::array<ShortCode, 1u << kTableBits> makeShortCodes() {
  std::array<ShortCode, 1u << kTableBits> table{};
  // Every 9-bit pattern that starts with a short code gets that code's entry: 001010000 has two
  // leading zeros, so its length is 5, its code 00101 is 5 and its value 4.
  for (uint32_t bits = 0; bits < table.size(); ++bits) {
    int zeros = 0;
    while (zeros < kTableBits && !(bits & (1u << (kTableBits - 1 - zeros)))) ++zeros;
    const int length = 2 * zeros + 1;
    if (length > kTableBits) continue;
    const uint32_t code = bits >> (kTableBits - length);
    table[bits] = {static_cast<uint8_t>(length), static_cast<uint8_t>(code - 1)};
  }
  return table;
}

constexpr std::array<ShortCode, 1u << kTableBits> kShortCodes = makeShortCodes();

}  // namespace h264bitreader_detail

uint32_t H264BitReader::peek(int n) const {
  if (n <= 0) return 0;
  uint64_t window = 0;
  const size_t firstByte = position_ >> 3;
  const size_t byteCount = (bitCount_ + 7) >> 3;
  for (size_t i = 0; i < 5; ++i) {
    const size_t index = firstByte + i;
    window = (window << 8) | (index < byteCount ? data_[index] : 0u);
  }
  // The window holds 40 bits starting at the byte of position_.
  const int skip = static_cast<int>(position_ & 7);
  // Five bytes are enough for the worst case: 7 skipped bits plus 32 wanted ones make 39 of the
  // 40.
  uint64_t bits = (window >> (40 - skip - n)) & ((uint64_t{1} << n) - 1);
  // Bits at or past the count read as zero.
  if (position_ + static_cast<size_t>(n) > bitCount_) {
    const size_t valid = position_ >= bitCount_ ? 0 : bitCount_ - position_;
    const int invalid = n - static_cast<int>(valid);
    bits &= ~((uint64_t{1} << invalid) - 1);
  }
  return static_cast<uint32_t>(bits);
}

uint32_t H264BitReader::ReadBits(int n) {
  if (n <= 0) return 0;
  const uint32_t bits = peek(n);
  SkipBits(static_cast<size_t>(n));
  return bits;
}

void H264BitReader::SkipBits(size_t n) {
  position_ += n;
  if (position_ > bitCount_) {
    overrun_ = true;
    // Parking one past the end keeps later reads overrunning without position_ growing further.
    position_ = bitCount_ + 1;
  }
}

bool H264BitReader::ReadUe(uint32_t* value) {
  const auto& entry = h264bitreader_detail::kShortCodes[peek(h264bitreader_detail::kTableBits)];
  if (entry.length) {
    SkipBits(entry.length);
    *value = entry.value;
    return true;
  }
  int zeros = 0;
  while (!ReadBits(1)) {
    // This limit also ends the loop at the end of the data, where each read gives zero.
    if (++zeros > 31) return false;
  }
  const uint32_t suffix = ReadBits(zeros);
  *value = static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + suffix);
  return true;
}

bool H264BitReader::ReadSe(int32_t* value) {
  uint32_t code = 0;
  if (!ReadUe(&code)) return false;
  if (code & 1) {
    *value = static_cast<int32_t>((static_cast<uint64_t>(code) + 1) / 2);
  } else {
    *value = -static_cast<int32_t>(code / 2);
  }
  return true;
}

bool H264BitReader::SkipScalingList(int size) {
  int32_t last = 8;
  int32_t next = 8;
  for (int j = 0; j < size; ++j) {
    if (next != 0) {
      int32_t delta = 0;
      if (!ReadSe(&delta)) return false;
      // The 64-bit sum cannot overflow on an extreme delta. With last 8, a delta of -8 gives next
      // 0, and no more codes are read.
      next = static_cast<int32_t>((static_cast<int64_t>(last) + delta + 256) & 0xFF);
    }
    if (next != 0) last = next;
  }
  return true;
}

bool H264BitReader::SkipScalingMatrix(int lists8x8) {
  for (int i = 0; i < 6 + lists8x8; ++i) {
    if (ReadFlag() && !SkipScalingList(i < 6 ? 16 : 64)) return false;
  }
  return true;
}
