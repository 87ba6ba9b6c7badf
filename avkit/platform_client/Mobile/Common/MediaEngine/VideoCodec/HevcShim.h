// The HEVC decoding shim: a handful of C functions over libavcodec's HEVC
// decoder that H265Dec calls. Each call takes one NAL unit without its start
// code; the shim puts a four-byte start code back (parser and decoder read
// Annex B) and hands the unit to the decoder as one packet. One context per
// decoder; not thread-safe.
#pragma once

#include <cstdint>

struct HevcShimContext;

extern "C" {
// The decoder with `threads` slice threads (0: automatic); null, after a
// message on standard error, when it cannot be made.
HevcShimContext* HevcShimOpen(int threads);
// 1 when a picture is ready, 0 when none, -1 on a decoding error.
int HevcShimDecode(HevcShimContext* context, const uint8_t* unit, int length);
// The ready picture's three line sizes, width and height (zeros without
// one).
void HevcShimFrameInfo(HevcShimContext* context, int lineSizes[3], int* width, int* height);
// Whether the ready picture is 8-bit 4:2:0, the only layout copied.
int HevcShimIsI420(HevcShimContext* context);
// Copies the ready picture into tightly packed planes; answers width x
// height.
int HevcShimCopyPicture(HevcShimContext* context, uint8_t* y, uint8_t* u, uint8_t* v);
void HevcShimClose(HevcShimContext* context);
}
