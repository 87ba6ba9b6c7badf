// H264HeaderReader: keeps the sequence and picture parameter sets of one
// H.264 stream and reads the quantiser (QP) of each slice header. The
// decode thread reads it, through the frame quantiser of the quality
// estimates, for pictures whose decoder reports no QP. One reader per
// video decoder; not thread-safe.
//
// Per unit: Unescape copies the unit without its emulation prevention
// bytes and keeps its nal_ref_idc and nal_unit_type; then ParseSps,
// ParsePps or ParseSliceHeader reads the copy. Reads never go past the
// copied payload (bits beyond it read as zero). A failed parse leaves the
// tables and the last slice QP as they were; a newer set with the same id
// replaces the stored one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class H264HeaderReader {
 public:
  static constexpr int kMaxSps = 32;
  static constexpr int kMaxPps = 256;

  struct Sps {
    uint32_t chromaFormatIdc = 1;
    bool separateColourPlane = false;
    uint32_t log2MaxFrameNum = 4;
    uint32_t picOrderCntType = 0;
    uint32_t log2MaxPicOrderCntLsb = 4;
    bool deltaPicOrderAlwaysZero = false;
    bool frameMbsOnly = true;
    uint32_t lumaBitDepth = 8;
  };

  struct Pps {
    uint32_t seqParameterSetId = 0;
    bool entropyCodingMode = false;
    bool bottomFieldPicOrderInFramePresent = false;
    uint32_t numRefIdxL0DefaultActive = 1;
    uint32_t numRefIdxL1DefaultActive = 1;
    bool weightedPred = false;
    uint32_t weightedBipredIdc = 0;
    int32_t picInitQp = 26;
    bool deblockingFilterControlPresent = false;
    bool redundantPicCntPresent = false;
  };

  H264HeaderReader();
  ~H264HeaderReader();
  H264HeaderReader(const H264HeaderReader&) = delete;
  H264HeaderReader& operator=(const H264HeaderReader&) = delete;

  // One NAL unit without its start code: 0, or -1 for a null or empty
  // unit. A 00 00 03 sequence loses the 03; 00 00 followed by 00, 01 or
  // 02 ends the unit.
  int Unescape(const uint8_t* unit, size_t length);
  // Each reads the held payload, limited to `bits` (and to its bytes).
  bool ParseSps(size_t bits);
  bool ParsePps(size_t bits);
  bool ParseSliceHeader(size_t bits);

  // Empties both tables and the last slice QP (the decoder's Init).
  void Reset();

  uint32_t nalRefIdc() const { return nalRefIdc_; }
  uint32_t nalUnitType() const { return nalUnitType_; }
  const uint8_t* payload() const { return buffer_.data(); }
  size_t payloadSize() const { return payloadSize_; }
  // The payload's bits without the RBSP stop bit and the zero bits after
  // it (0 when the payload holds no set bit).
  size_t payloadBits() const;
  // 0 until a slice header was read.
  int32_t lastSliceQp() const { return lastSliceQp_; }

  const Sps* sps(uint32_t id) const { return id < kMaxSps ? sps_[id].get() : nullptr; }
  const Pps* pps(uint32_t id) const { return id < kMaxPps ? pps_[id].get() : nullptr; }

 private:
  size_t limit(size_t bits) const;

  // The unescaped payload, followed by zeroed spare room.
  std::vector<uint8_t> buffer_;
  size_t payloadSize_ = 0;
  uint32_t nalRefIdc_ = 0;
  uint32_t nalUnitType_ = 0;
  int32_t lastSliceQp_ = 0;
  std::unique_ptr<Sps> sps_[kMaxSps];
  std::unique_ptr<Pps> pps_[kMaxPps];
};
