#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264SpsSize.h"

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264BitReader.h"

namespace h264spssize_detail {

// The profiles whose sequence parameter sets carry the chroma format, the
// bit depths and the scaling matrix.
bool hasChromaFields(uint32_t profile) {
  switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128:
    case 138: case 139: case 134: case 135:
      return true;
    default:
      return false;
  }
}

}  // namespace h264spssize_detail

bool H264SpsSize(const uint8_t* sps, size_t length, int32_t* width, int32_t* height) {
  if (!sps || !width || !height) return false;
  H264BitReader bits(sps, length * 8);
  const uint32_t profile = bits.ReadBits(8);
  bits.SkipBits(16);  // constraint flags, level_idc
  uint32_t value = 0;
  if (!bits.ReadUe(&value) || value > 31) return false;  // seq_parameter_set_id
  uint32_t chromaFormat = 1;
  bool separatePlanes = false;
  if (h264spssize_detail::hasChromaFields(profile)) {
    if (!bits.ReadUe(&chromaFormat) || chromaFormat > 3) return false;
    if (chromaFormat == 3) separatePlanes = bits.ReadFlag();
    uint32_t lumaDepth = 0;
    uint32_t chromaDepth = 0;
    if (!bits.ReadUe(&lumaDepth) || !bits.ReadUe(&chromaDepth)) return false;
    bits.SkipBits(1);  // qpprime_y_zero_transform_bypass_flag
    if (bits.ReadFlag() && !bits.SkipScalingMatrix(chromaFormat == 3 ? 6 : 2)) return false;
  }
  uint32_t log2MaxFrameNumMinus4 = 0;
  uint32_t pocType = 0;
  if (!bits.ReadUe(&log2MaxFrameNumMinus4) || !bits.ReadUe(&pocType) || pocType > 2) return false;
  if (pocType == 0) {
    if (!bits.ReadUe(&value)) return false;  // log2_max_pic_order_cnt_lsb_minus4
  } else if (pocType == 1) {
    bits.SkipBits(1);  // delta_pic_order_always_zero_flag
    int32_t offset = 0;
    uint32_t cycle = 0;
    if (!bits.ReadSe(&offset) || !bits.ReadSe(&offset) || !bits.ReadUe(&cycle) || cycle > 255) {
      return false;
    }
    for (uint32_t i = 0; i < cycle; ++i) {
      if (!bits.ReadSe(&offset)) return false;
    }
  }
  if (!bits.ReadUe(&value)) return false;  // max_num_ref_frames
  bits.SkipBits(1);                         // gaps_in_frame_num_value_allowed_flag
  uint32_t widthMbsMinus1 = 0;
  uint32_t heightMapUnitsMinus1 = 0;
  if (!bits.ReadUe(&widthMbsMinus1) || !bits.ReadUe(&heightMapUnitsMinus1)) return false;
  const bool frameMbsOnly = bits.ReadFlag();
  if (!frameMbsOnly) bits.SkipBits(1);  // mb_adaptive_frame_field_flag
  bits.SkipBits(1);                     // direct_8x8_inference_flag
  uint32_t crop[4] = {0, 0, 0, 0};      // left, right, top, bottom
  if (bits.ReadFlag()) {
    for (uint32_t& offset : crop) {
      if (!bits.ReadUe(&offset)) return false;
    }
  }
  if (bits.overrun()) return false;

  int64_t w = (static_cast<int64_t>(widthMbsMinus1) + 1) * 16;
  int64_t h = (frameMbsOnly ? 1 : 2) * (static_cast<int64_t>(heightMapUnitsMinus1) + 1) * 16;
  const uint32_t chromaArrayType = separatePlanes ? 0 : chromaFormat;
  int64_t cropUnitX = 1;
  int64_t cropUnitY = frameMbsOnly ? 1 : 2;
  if (chromaArrayType != 0) {
    const int64_t subWidth = chromaArrayType == 3 ? 1 : 2;
    const int64_t subHeight = chromaArrayType == 1 ? 2 : 1;
    cropUnitX = subWidth;
    cropUnitY = subHeight * (frameMbsOnly ? 1 : 2);
  }
  w -= cropUnitX * (static_cast<int64_t>(crop[0]) + crop[1]);
  h -= cropUnitY * (static_cast<int64_t>(crop[2]) + crop[3]);
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}
