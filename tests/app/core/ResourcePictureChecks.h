// Checks of the pictures the application shows, shared by the test of the
// pictures the code names and by the host's walk over its screens: whether
// a picture is one flat colour, the pictures that are flat on purpose (each
// with why), and what is wrong with a picture as the code asks the bundle
// for it: no file, or one flat colour.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/AnimatedImage.h"
#include "platform/ui/Image.h"

namespace resourcepictures {

// The one colour of every pixel (premultiplied; clear is 0 whatever its
// stored channels, and so is an empty bitmap), or none.
inline std::optional<uint32_t> flatColourOf(const plat::ui::Image& image) {
  const auto& pixels = image.pixels();
  const auto seen = [](uint32_t p) { return (p >> 24) == 0 ? 0u : p; };
  const uint32_t first = pixels.empty() ? 0u : seen(pixels.front());
  if (!std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return seen(p) == first; })) return std::nullopt;
  return first;
}

inline bool isOneFlatColour(const plat::ui::Image& image) { return flatColourOf(image).has_value(); }

struct FlatOnPurpose {
  const char* name;  // as the code names it, without scale or type
  const char* why;
};

inline constexpr FlatOnPurpose kFlatOnPurpose[] = {
    {"slide",
     "the segment view's indicator: a bar of the accent colour, 3 points high, that the view stretches to a "
     "segment's width; any shape drawn in it would stretch with it"},
};

// The name without its type and scale ("slide@2x.png" -> "slide").
inline std::string bareName(const std::string& name) {
  std::string bare = name;
  for (const char* type : {".png", ".jpg", ".gif"}) {
    const std::string t = type;
    if (bare.size() > t.size() && bare.compare(bare.size() - t.size(), t.size(), t) == 0) {
      bare.resize(bare.size() - t.size());
      break;
    }
  }
  for (const char* scale : {"@2x", "@3x"}) {
    const std::string s = scale;
    if (bare.size() > s.size() && bare.compare(bare.size() - s.size(), s.size(), s) == 0) bare.resize(bare.size() - s.size());
  }
  return bare;
}

inline bool isFlatOnPurpose(const std::string& name) {
  const std::string bare = bareName(name);
  return std::any_of(std::begin(kFlatOnPurpose), std::end(kFlatOnPurpose),
                     [&](const FlatOnPurpose& f) { return bare == f.name; });
}

inline constexpr const char* kNoFile = "no picture file";
inline constexpr const char* kFlat = "a picture of one flat colour";

// What is wrong with the picture `name` of the main bundle, as the code
// asks for it: "" when nothing, kNoFile or kFlat. A ".gif" is read as an
// animation (flat when every picture is the same flat colour); "x.png" is
// found as the phone finds it, also at the screen's scale ("x@2x.png").
inline std::string pictureProblem(const std::string& name) {
  namespace ui = plat::ui;
  const auto endsWith = [&](const std::string& tail) {
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (endsWith(".gif")) {
    const auto animation = ui::AnimatedImage::animatedImageNamed(name);
    if (!animation) return kNoFile;
    const auto& images = animation->images();
    const auto colour = flatColourOf(*images.front());
    const bool flat = colour && std::all_of(images.begin(), images.end(), [&](const ui::Image::Ptr& image) {
                        return flatColourOf(*image) == colour;
                      });
    return flat && !isFlatOnPurpose(name) ? kFlat : "";
  }
  ui::Image::Ptr image = ui::Image::imageNamed(name);
  if (!image && endsWith(".png") && name.find('@') == std::string::npos) image = ui::Image::imageNamed(bareName(name));
  if (!image) return kNoFile;
  return isOneFlatColour(*image) && !isFlatOnPurpose(name) ? kFlat : "";
}

}  // namespace resourcepictures
