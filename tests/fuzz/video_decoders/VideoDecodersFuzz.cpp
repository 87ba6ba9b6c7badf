// Fuzz target: the decoder controller with the software decoders over
// received frames. The input's first byte picks the codec (bit 0: HEVC,
// else H.264) and gives the option bytes' crop offsets (bits 1 to 7); the
// rest is a run of frames, each a frame-type byte, a two-byte big-endian
// length and that many bytes.
//
// Each frame is copied to an exact heap block. Every delivered picture
// fits the largest picture the controller passes on.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoDecoder.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzPackets.h"

namespace {

void onPicture(void*, const uint8_t* picture, int32_t width, int32_t height, int32_t, int32_t,
               int32_t, const tagDecFrameAttr*) {
  FUZZ_CHECK(width >= 0 && width <= 1920 && height >= 0 && height <= 1200);
  if (width > 0 && height > 0) {
    // Touch the picture's first and last bytes.
    volatile uint8_t sum = picture[0];
    sum = static_cast<uint8_t>(sum + picture[static_cast<size_t>(width) * height * 3 / 2 - 1]);
    (void)sum;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  av_log_set_level(AV_LOG_QUIET);
  CVideoDecoder dec;
  dec.SetDecodeCallback(nullptr, &onPicture, nullptr);
  if (!dec.Init((data[0] & 1) ? 6 : 3, 0)) return 0;
  tagDecFrameAttr attr;
  const uint8_t offsets = static_cast<uint8_t>(data[0] >> 1);
  const uint8_t items[] = {1, 4, 0, offsets, 0, static_cast<uint8_t>(offsets & 7)};
  memcpy(attr.option, items, sizeof(items));
  attr.nOptionLen = sizeof(items);
  int32_t index = 0;
  ForEachTypedFrame(data, size, 1, [&](uint8_t kind, uint8_t* block, int32_t length) {
    const int32_t type = kind % 7;
    int32_t width = 0;
    int32_t height = 0;
    // Key frames restart the frame index; others reference the previous.
    index = type == 0 ? 0 : index + 1;
    const uint64_t ref = static_cast<uint64_t>(index > 0 ? index - 1 : 0) << 32;
    dec.DecodeFrame(1, type, index, block, length, &width, &height, ref, &attr, 0);
  });
  return 0;
}
