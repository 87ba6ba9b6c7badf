// Fuzz target: a PNG file as the bundle holds it, named by the image kit,
// which reads its size from the file's structure at once and decodes its
// pixels when the picture is first drawn. A size the structure read passes
// is within the decoder's limits and is the size the file decodes to; the
// later decode then succeeds exactly when decoding the file at once does,
// with that many pixels, the same ones.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace codec = plat::ui::codec;
  const std::vector<uint8_t> bytes(data, data + size);
  uint32_t width = 0, height = 0;
  if (!codec::readPngSize(bytes, &width, &height)) return 0;
  FUZZ_CHECK(codec::isPng(bytes));
  FUZZ_CHECK(codec::fitsDecodeLimits(width, height));
  std::shared_ptr<plat::ui::Image> eager;
  const bool decoded = codec::decodePng(bytes, &eager, 1);
  std::vector<uint32_t> pixels;
  const bool later = codec::decodePngPixels(bytes, width, height, &pixels);
  FUZZ_CHECK(later == decoded);
  if (!decoded) return 0;
  FUZZ_CHECK(eager->pixelWidth() == static_cast<int>(width) && eager->pixelHeight() == static_cast<int>(height));
  FUZZ_CHECK(pixels.size() == static_cast<size_t>(width) * height);
  FUZZ_CHECK(pixels == eager->pixels());
  return 0;
}
