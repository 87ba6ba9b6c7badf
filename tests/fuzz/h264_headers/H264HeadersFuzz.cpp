// Fuzz target: the H.264 header readers over a received frame: the frame
// quantiser's walk (start codes, Unescape, the parameter-set and slice
// parsers) and H264SpsSize over the bytes after the first byte.
//
// The input is copied to an exact heap block, so a read past it is a
// fault the sanitizer sees. A quantiser is -1 or one the slice limit
// allows (at most 6 x 12 + 3); a size that reads is positive; every unit
// copy fits in its unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaQuality.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264HeaderReader.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264SpsSize.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* block = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (size) memcpy(block, data, size);

  H264HeaderReader reader;
  const int qp = FrameQuantiser(block, size, &reader);
  FUZZ_CHECK(qp == -1 || qp <= 75);
  FUZZ_CHECK(reader.payloadSize() <= size);
  FUZZ_CHECK(reader.payloadBits() <= reader.payloadSize() * 8);
  // A second pass over the same bytes with the sets the first one kept.
  const int again = FrameQuantiser(block, size, &reader);
  FUZZ_CHECK(again == -1 || again <= 75);

  if (size > 1) {
    int32_t width = -7;
    int32_t height = -7;
    if (H264SpsSize(block + 1, size - 1, &width, &height)) {
      FUZZ_CHECK(width > 0 && height > 0);
    } else {
      FUZZ_CHECK(width == -7 && height == -7);
    }
  }
  free(block);
  return 0;
}
