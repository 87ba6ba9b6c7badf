// AnimatedImage: an animated picture decoded from GIF bytes (a file of the
// bundle, or a download from a peer): its pictures, each whole as it shows
// (the file's partial pictures laid over what the previous ones leave, by
// the file's disposal rules), and how long each shows. Image views play it
// over and over on plat::Clock (ImageView::setAnimatedImage). Decoded by
// FFmpeg's GIF reader from memory; immutable once made, shared by
// std::shared_ptr and safe to read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/Image.h"

namespace plat::ui {

class AnimatedImage {
 public:
  using Ptr = std::shared_ptr<const AnimatedImage>;
  // The most pictures a file may hold: a file of many tiny pictures costs
  // more memory per byte than one of a few large ones.
  static constexpr size_t kMaxPictures = 10000;

  // True for bytes that begin as a GIF file does ("GIF87a", "GIF89a").
  static bool isGif(const std::vector<uint8_t>& data);
  // The animation of GIF bytes; null when they are no GIF or hold no
  // picture that decodes. A file whose canvas or pictures together exceed
  // the image decoder's limit (codec::kMaxDecodedPixels), or with more
  // than kMaxPictures pictures, is refused as damaged before those
  // pictures are kept; a file damaged after its first
  // pictures ends with the last one that decoded. Each picture shows for
  // the file's delay, a delay under 2 hundredths being taken as 10, as
  // browsers take it.
  static Ptr animatedImageWithGIFData(const std::vector<uint8_t>& data);
  // The bundle's GIF file of that name ("loading_1.gif") read as data;
  // null when there is none or it does not decode.
  static Ptr animatedImageNamed(const std::string& fileName);

  // The pictures in order, all of the canvas's size at scale 1.
  const std::vector<Image::Ptr>& images() const { return images_; }
  // How long each picture shows, in the same order.
  const std::vector<Duration>& delays() const { return delays_; }
  // One pass: the sum of the delays.
  Duration duration() const { return duration_; }
  // Size in points (the pictures' pixels).
  Size size() const;
  // The index of the picture shown `elapsed` after the start, the passes
  // repeating for ever.
  size_t indexAt(Duration elapsed) const;
  // The bundle name it was loaded by ("" for others), for dumps.
  const std::string& name() const { return name_; }

 private:
  std::vector<Image::Ptr> images_;
  std::vector<Duration> delays_;
  Duration duration_{};
  std::string name_;
};

}  // namespace plat::ui
