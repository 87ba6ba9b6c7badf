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

bool H264SpsSize(const uint8_t* sps, size_t length, int32_t* width, int32_t* height);
