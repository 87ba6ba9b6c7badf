/*
 * Derives preview sizes by passing both sides through one limiter and returning one of them.
 */
#include "imkit/imcore/src/msg/Elem.h"

#include "imkit/imcore/src/pbgen/ImageSizes.h"

namespace imcore {

namespace {

ImageSize Limited(uint32_t h, uint32_t w, uint32_t limit) {
  // Zero sides skip the scaling and give 0. Height 1000, width 500 at limit 198 becomes 396 by
  // 198.
  if (h == 0 || w == 0) return ImageSize{};
  return limitedImageSize(ImageSize{h, w}, limit);
}

}  // namespace

uint32_t ImageThumbHeight(uint32_t h, uint32_t w) { return Limited(h, w, kThumbImageLimit).height; }
uint32_t ImageThumbWidth(uint32_t h, uint32_t w) { return Limited(h, w, kThumbImageLimit).width; }
uint32_t ImageLargeHeight(uint32_t h, uint32_t w) { return Limited(h, w, kLargeImageLimit).height; }
uint32_t ImageLargeWidth(uint32_t h, uint32_t w) { return Limited(h, w, kLargeImageLimit).width; }

}  // namespace imcore
