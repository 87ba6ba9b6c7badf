// ImageSizes: the heights and widths of an image's thumbnail and large
// variants, derived from the source picture's size.
//
// The wire carries only the source picture's height and width; the
// thumbnail (limit 198) and the large image (limit 720) get theirs by
// capping the shorter side at the limit and scaling the longer side by the
// same factor, rounded up. A picture whose shorter side is within the limit
// keeps its size. Used when an upload reports the source size and when a
// received image is stored.
#pragma once

#include <cstdint>

namespace imcore {

namespace pb {
class Msg_ImageElem;
}

inline constexpr uint32_t kThumbImageLimit = 198;
inline constexpr uint32_t kLargeImageLimit = 720;

struct ImageSize {
  uint32_t height = 0;
  uint32_t width = 0;

  bool operator==(const ImageSize&) const = default;
};

// The size of the variant with the given limit. Both sides of the source
// must be non-zero.
ImageSize limitedImageSize(ImageSize source, uint32_t limit);

// Sets the source height and width of the image record and the thumbnail's
// and large image's heights and widths derived from them. When the height or
// the width is 0 none of the six fields is touched.
void setImageSourceSize(pb::Msg_ImageElem& image, ImageSize source);

}  // namespace imcore
