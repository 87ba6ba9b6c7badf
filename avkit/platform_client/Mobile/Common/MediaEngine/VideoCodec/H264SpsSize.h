// H264SpsSize: the coded picture size of an H.264 sequence parameter set,
// read from the raw unit (the bytes after its NAL header byte, emulation
// prevention bytes left in place). The decoder controller uses it to tell
// whether a key frame exceeds what the hardware decoder takes.
//
// width = (pic_width_in_mbs_minus1 + 1) x 16, height = (2 - frame_mbs_only)
// x (pic_height_in_map_units_minus1 + 1) x 16, less the cropping offsets in
// crop units of the chroma format. False, with the outputs untouched, when
// the unit ends before the fields it needs or holds values H.264 does not
// allow (a size that crops to nothing or beyond).
#pragma once

#include <cstddef>
#include <cstdint>

class H264BitReader;

// The fields of a sequence parameter set that the readers use.
struct tagH264SpsFields {
  uint32_t profileIdc = 0;
  uint32_t id = 0;
  uint32_t chromaFormatIdc = 1;
  bool separateColourPlane = false;
  uint32_t lumaBitDepth = 8;
  uint32_t log2MaxFrameNum = 4;
  uint32_t picOrderCntType = 0;
  uint32_t log2MaxPicOrderCntLsb = 4;
  bool deltaPicOrderAlwaysZero = false;
  uint32_t widthMbsMinus1 = 0;
  uint32_t heightMapUnitsMinus1 = 0;
  bool frameMbsOnly = true;
  // left, right, top, bottom
  uint32_t cropOffsets[4] = {0, 0, 0, 0};
};

// Reads a sequence parameter set's payload from profile_idc up to
// frame_mbs_only_flag, and with `throughCropping` on to its cropping
// offsets. False for a code that is not H.264 or a value outside what the
// readers take: an id above 31, a chroma format above 3, bit depths above
// 12 (luma) or 4 more than 8 (chroma), frame-number and order-count
// lengths above 16 bits, a poc type above 2, an order-count cycle above
// 255. The chroma format, bit depths and scaling lists are read for the
// profiles that carry them (100, 110, 122, 244, 44, 83, 86, 118, 128, 138,
// 139, 134, 135).
bool ReadH264SpsFields(H264BitReader& bits, bool throughCropping, tagH264SpsFields* out);

bool H264SpsSize(const uint8_t* sps, size_t length, int32_t* width, int32_t* height);
