// H264BitReader: reads an H.264 bit string most significant bit first:
// fixed-width fields and Exp-Golomb codes. Bits at or past the given bit
// count read as zero and mark the reader as overrun; nothing past the
// bytes is ever touched. Used by the header readers of this folder.
#pragma once

#include <cstddef>
#include <cstdint>

class H264BitReader {
 public:
  H264BitReader(const uint8_t* data, size_t bitCount) : data_(data), bitCount_(bitCount) {}

  // n = 0 to 32 bits as an unsigned value.
  uint32_t ReadBits(int n);
  bool ReadFlag() { return ReadBits(1) != 0; }
  void SkipBits(size_t n);
  // ue(v): false for a code of more than 31 leading zeros (not H.264).
  bool ReadUe(uint32_t* value);
  // se(v), mapped from ue(v): 1, 2, 3, 4 ... give 1, -1, 2, -2 ...
  bool ReadSe(int32_t* value);
  // Reads past one scaling_list() of `size` entries (16 or 64): its
  // delta_scale codes up to the first next scale of 0.
  bool SkipScalingList(int size);
  // Reads past seq_scaling_matrix_present_flag's lists: a present flag and
  // its list for each of six 4x4 lists and `lists8x8` 8x8 lists.
  bool SkipScalingMatrix(int lists8x8);

  // True once a read went past the bit count.
  bool overrun() const { return overrun_; }
  size_t position() const { return position_; }

 private:
  // The next n (at most 32) bits without moving; zeros past the end.
  uint32_t peek(int n) const;

  const uint8_t* data_;
  size_t bitCount_;
  size_t position_ = 0;
  bool overrun_ = false;
};
