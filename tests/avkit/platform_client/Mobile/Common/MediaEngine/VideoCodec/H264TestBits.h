// Test support: writes H.264 bit strings (fixed fields, Exp-Golomb codes,
// the RBSP stop bit, emulation prevention) to build parameter sets and
// slice headers whose fields a test chooses.
#pragma once

#include <cstdint>
#include <vector>

namespace h264_test {

class BitWriter {
 public:
  BitWriter& u(int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i) bit((v >> i) & 1);
    return *this;
  }
  BitWriter& ue(uint32_t v) {
    const uint64_t code = uint64_t{v} + 1;
    int length = 0;
    while ((code >> length) > 1) ++length;
    for (int i = 0; i < length; ++i) bit(0);
    for (int i = length; i >= 0; --i) bit((code >> i) & 1);
    return *this;
  }
  BitWriter& se(int32_t v) { return ue(v > 0 ? 2 * static_cast<uint32_t>(v) - 1 : 2 * static_cast<uint32_t>(-v)); }
  // The stop bit and zero bits up to the byte boundary.
  std::vector<uint8_t> rbsp() {
    bit(1);
    while (count_ % 8) bit(0);
    return bytes_;
  }

 private:
  void bit(uint32_t b) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (b) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
    ++count_;
  }
  std::vector<uint8_t> bytes_;
  size_t count_ = 0;
};

// A NAL unit: header byte, then the payload with 03 inserted after every
// 00 00 that precedes a byte of 03 or less.
inline std::vector<uint8_t> nalUnit(uint8_t header, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out{header};
  int zeros = 0;
  for (uint8_t b : payload) {
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

// Sequence parameter set fields a test varies; the rest are fixed small
// values (poc type 2, one reference frame, no VUI).
struct SpsFields {
  uint32_t profile = 66;
  uint32_t id = 0;
  uint32_t chromaFormat = 1;
  uint32_t lumaDepthMinus8 = 0;
  uint32_t log2MaxFrameNumMinus4 = 0;
  uint32_t pocType = 2;
  uint32_t widthMbsMinus1 = 19;
  uint32_t heightMapUnitsMinus1 = 14;
  bool frameMbsOnly = true;
  bool crop = false;
  uint32_t cropOffsets[4] = {0, 0, 0, 0};
};

inline std::vector<uint8_t> spsPayload(const SpsFields& f) {
  BitWriter w;
  w.u(8, f.profile).u(8, 0).u(8, 30).ue(f.id);
  if (f.profile >= 100) {
    w.ue(f.chromaFormat);
    if (f.chromaFormat == 3) w.u(1, 0);
    w.ue(f.lumaDepthMinus8).ue(f.lumaDepthMinus8).u(1, 0).u(1, 0);
  }
  w.ue(f.log2MaxFrameNumMinus4).ue(f.pocType);
  if (f.pocType == 0) w.ue(0);
  w.ue(1).u(1, 0).ue(f.widthMbsMinus1).ue(f.heightMapUnitsMinus1).u(1, f.frameMbsOnly);
  if (!f.frameMbsOnly) w.u(1, 0);
  w.u(1, 1).u(1, f.crop);
  if (f.crop) {
    for (uint32_t offset : f.cropOffsets) w.ue(offset);
  }
  w.u(1, 0);
  return w.rbsp();
}

// A picture parameter set over sequence set `spsId`, CAVLC, no weighting.
inline std::vector<uint8_t> ppsPayload(uint32_t id, uint32_t spsId, int32_t qpMinus26) {
  BitWriter w;
  w.ue(id).ue(spsId).u(1, 0).u(1, 0).ue(0).ue(0).ue(0).u(1, 0).u(2, 0).se(qpMinus26).se(0).se(0);
  w.u(1, 1).u(1, 0).u(1, 0);
  return w.rbsp();
}

// An I slice header of an IDR picture (nal_ref_idc 3) for a sequence set
// with 4-bit frame numbers and poc type 2.
inline std::vector<uint8_t> idrSlicePayload(uint32_t ppsId, int32_t qpDelta) {
  BitWriter w;
  w.ue(0).ue(7).ue(ppsId).u(4, 0).ue(0).u(1, 0).u(1, 0).se(qpDelta);
  return w.rbsp();
}

}  // namespace h264_test
