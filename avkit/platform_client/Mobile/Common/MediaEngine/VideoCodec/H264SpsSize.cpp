/*
 * Parses a sequence parameter set field by field and turns its macroblock counts and cropping into
 * a pixel size. Most fields are codes of variable length, so even a value nobody uses has to be
 * read for the next one to start at the right bit. ReadH264SpsFields fills a local record and
 * copies it out only on success; it does not ask the reader about overrun, which H264SpsSize does
 * once after the parse.
 */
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

bool ReadH264SpsFields(H264BitReader& bits, bool throughCropping, tagH264SpsFields* out) {
  tagH264SpsFields f;
  f.profileIdc = bits.ReadBits(8);
  bits.SkipBits(16);  // constraint flags, level_idc
  if (!bits.ReadUe(&f.id) || f.id > 31) return false;
  if (h264spssize_detail::hasChromaFields(f.profileIdc)) {
    if (!bits.ReadUe(&f.chromaFormatIdc) || f.chromaFormatIdc > 3) return false;
    // The flag is present only for 4:4:4; reading it for another format would shift every later
    // field by one bit.
    if (f.chromaFormatIdc == 3) f.separateColourPlane = bits.ReadFlag();
    uint32_t lumaMinus8 = 0;
    uint32_t chromaMinus8 = 0;
    if (!bits.ReadUe(&lumaMinus8) || !bits.ReadUe(&chromaMinus8)) return false;
    if (lumaMinus8 > 4 || chromaMinus8 > 4) return false;
    f.lumaBitDepth = 8 + lumaMinus8;
    bits.SkipBits(1);  // qpprime_y_zero_transform_bypass_flag
    // The argument is the number of 8x8 scaling lists, 6 for 4:4:4 and 2 otherwise, which come on
    // top of the 4x4 ones.
    if (bits.ReadFlag() && !bits.SkipScalingMatrix(f.chromaFormatIdc == 3 ? 6 : 2)) return false;
  }
  uint32_t value = 0;
  // Frame numbers and picture order counts are fields of up to 16 bits.
  if (!bits.ReadUe(&value) || value > 12) return false;
  // The stream stores the length less 4, so the accepted codes 0 to 12 give 4 to 16 bits.
  f.log2MaxFrameNum = value + 4;
  if (!bits.ReadUe(&f.picOrderCntType) || f.picOrderCntType > 2) return false;
  if (f.picOrderCntType == 0) {
    if (!bits.ReadUe(&value) || value > 12) return false;
    f.log2MaxPicOrderCntLsb = value + 4;
  } else if (f.picOrderCntType == 1) {
    f.deltaPicOrderAlwaysZero = bits.ReadFlag();
    int32_t offset = 0;
    uint32_t cycle = 0;
    // The offsets are read into one throwaway variable just to move past them. The bound on the
    // cycle also limits the loop below to 255 reads.
    if (!bits.ReadSe(&offset) || !bits.ReadSe(&offset) || !bits.ReadUe(&cycle) || cycle > 255) {
      return false;
    }
    for (uint32_t i = 0; i < cycle; ++i) {
      if (!bits.ReadSe(&offset)) return false;
    }
  }
  if (!bits.ReadUe(&value)) return false;  // max_num_ref_frames
  bits.SkipBits(1);                         // gaps_in_frame_num_value_allowed_flag
  if (!bits.ReadUe(&f.widthMbsMinus1) || !bits.ReadUe(&f.heightMapUnitsMinus1)) return false;
  f.frameMbsOnly = bits.ReadFlag();
  if (throughCropping) {
    // This flag exists only in streams that allow field coding, so the skip depends on the flag
    // read just before.
    if (!f.frameMbsOnly) bits.SkipBits(1);  // mb_adaptive_frame_field_flag
    bits.SkipBits(1);                       // direct_8x8_inference_flag
    // With the cropping flag clear the four offsets keep their zeros, and the size is left
    // uncropped.
    if (bits.ReadFlag()) {
      for (uint32_t& offset : f.cropOffsets) {
        if (!bits.ReadUe(&offset)) return false;
      }
    }
  }
  *out = f;
  return true;
}

bool H264SpsSize(const uint8_t* sps, size_t length, int32_t* width, int32_t* height) {
  if (!sps || !width || !height) return false;
  H264BitReader bits(sps, length * 8);
  tagH264SpsFields f;
  if (!ReadH264SpsFields(bits, true, &f) || bits.overrun()) return false;

  const bool frameMbsOnly = f.frameMbsOnly;
  // Widened to 64 bits before adding 1, so the largest 32-bit code cannot wrap to zero. A stored
  // 119 gives 120 x 16 = 1920.
  int64_t w = (static_cast<int64_t>(f.widthMbsMinus1) + 1) * 16;
  // Without frame_mbs_only a map unit covers two macroblock rows: a stored 33 gives 2 x 34 x 16 =
  // 1088, the same as a stored 67 in a frame-only stream.
  int64_t h = (frameMbsOnly ? 1 : 2) * (static_cast<int64_t>(f.heightMapUnitsMinus1) + 1) * 16;
  // Separately coded colour planes count as monochrome here, so cropping then moves in single luma
  // samples horizontally.
  const uint32_t chromaArrayType = f.separateColourPlane ? 0 : f.chromaFormatIdc;
  int64_t cropUnitX = 1;
  int64_t cropUnitY = frameMbsOnly ? 1 : 2;
  if (chromaArrayType != 0) {
    const int64_t subWidth = chromaArrayType == 3 ? 1 : 2;
    const int64_t subHeight = chromaArrayType == 1 ? 2 : 1;
    cropUnitX = subWidth;
    cropUnitY = subHeight * (frameMbsOnly ? 1 : 2);
  }
  w -= cropUnitX * (static_cast<int64_t>(f.cropOffsets[0]) + f.cropOffsets[1]);
  // For frame-only 4:2:0 the vertical unit is 2, so 1088 rows with a bottom offset of 4 become
  // 1088 - 2 x 4 = 1080.
  h -= cropUnitY * (static_cast<int64_t>(f.cropOffsets[2]) + f.cropOffsets[3]);
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}
