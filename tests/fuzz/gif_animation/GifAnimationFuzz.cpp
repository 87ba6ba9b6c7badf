// Fuzz target: an animated GIF as a file holds it or a peer sends it, read
// by the platform's GIF reader and played by an image view on a manual
// clock. What reads is GIF bytes with at least one picture; its pictures
// share one canvas within the decoder's limits, together too; there is a
// delay per picture, none negative, summing to the pass; and the picture
// of any moment, also the view's, is one of them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/AnimatedImage.h"
#include "platform/ui/ImageView.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ui = plat::ui;
  const std::vector<uint8_t> bytes(data, data + size);
  const auto animation = ui::AnimatedImage::animatedImageWithGIFData(bytes);
  if (!animation) return 0;
  FUZZ_CHECK(ui::AnimatedImage::isGif(bytes));
  const auto& images = animation->images();
  FUZZ_CHECK(!images.empty() && images.size() <= ui::AnimatedImage::kMaxPictures);
  FUZZ_CHECK(animation->delays().size() == images.size());
  const int w = images.front()->pixelWidth();
  const int h = images.front()->pixelHeight();
  FUZZ_CHECK(w > 0 && h > 0);
  uint64_t pixels = 0;
  for (const auto& image : images) {
    FUZZ_CHECK(image && image->pixelWidth() == w && image->pixelHeight() == h);
    FUZZ_CHECK(image->pixels().size() == static_cast<size_t>(w) * static_cast<size_t>(h));
    pixels += image->pixels().size();
  }
  FUZZ_CHECK(pixels <= ui::codec::kMaxDecodedPixels);
  plat::Duration sum{};
  for (const plat::Duration d : animation->delays()) {
    FUZZ_CHECK(d >= plat::Duration::zero());
    sum += d;
  }
  FUZZ_CHECK(sum == animation->duration());
  for (const plat::Duration at : {plat::Duration::zero(), sum / 2, sum, sum * 3 + plat::millis(7)}) {
    FUZZ_CHECK(animation->indexAt(at) < images.size());
  }
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 10, 10));
  view->setAnimatedImage(animation);
  for (int step = 0; step < 3; ++step) {
    const auto shown = view->displayedImage();
    bool listed = false;
    for (const auto& image : images) listed = listed || image == shown;
    FUZZ_CHECK(listed);
    clock->advance(sum / 2 + plat::millis(13));
  }
  return 0;
}
