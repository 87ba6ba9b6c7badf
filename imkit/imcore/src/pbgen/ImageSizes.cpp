#include "imkit/imcore/src/pbgen/ImageSizes.h"

#include "msg.pb.h"

#include <algorithm>
#include <cmath>

namespace imcore {

namespace {

uint32_t scaledSide(uint32_t longer, uint32_t shorter, uint32_t limit) {
  const double scaled = static_cast<double>(longer) * limit / shorter;
  return static_cast<uint32_t>(std::ceil(scaled));
}

}  // namespace

ImageSize limitedImageSize(ImageSize source, uint32_t limit) {
  const uint32_t h = source.height;
  const uint32_t w = source.width;
  ImageSize out;
  if (w > h) {
    out.height = std::min(h, limit);
    out.width = h <= limit ? w : scaledSide(w, h, limit);
  } else {
    out.width = std::min(w, limit);
    out.height = w <= limit ? h : scaledSide(h, w, limit);
  }
  return out;
}

void setImageSourceSize(pb::Msg_ImageElem& image, ImageSize source) {
  if (source.height == 0 || source.width == 0) {
    return;
  }
  const ImageSize thumb = limitedImageSize(source, kThumbImageLimit);
  const ImageSize large = limitedImageSize(source, kLargeImageLimit);
  image.set_source_height(static_cast<int32_t>(source.height));
  image.set_source_width(static_cast<int32_t>(source.width));
  image.set_thumb_height(static_cast<int32_t>(thumb.height));
  image.set_thumb_width(static_cast<int32_t>(thumb.width));
  image.set_large_height(static_cast<int32_t>(large.height));
  image.set_large_width(static_cast<int32_t>(large.width));
}

}  // namespace imcore
