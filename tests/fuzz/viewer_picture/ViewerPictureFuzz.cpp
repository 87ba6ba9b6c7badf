// Fuzz target: a picture as the resource server sends it to the picture
// viewers (the big-picture page's download, the browsers' full pictures),
// decoded by the image kit from its cache and laid out by a zoomable
// page. Whatever the bytes, the page ends its loading at once (the cache
// answers before the call returns), and a picture that decodes is a real
// bitmap within the decoder's limits whose place on the page is finite
// and not negative, and which, written as PNG, reads back as the same
// pixels.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/PicImgScrollView.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
bool finite(const plat::ui::Rect& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height) && r.size.width >= 0 && r.size.height >= 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  static const bool bound = [] {
    plat::MainLoop::main().bindToCurrentThread();
    return true;
  }();
  (void)bound;
  const std::string address = "http://127.0.0.1:9/live-res/user/image/fuzz.jpg";
  auto& loader = plat::net::ImageLoader::sharedInstance();
  loader.imageCache().storeInMemory(address, std::make_shared<const std::vector<uint8_t>>(data, data + size));

  auto page = PicImgScrollView::initWithFrame(plat::ui::Rect(0, 0, 320, 568));
  page->initWithBigImgUrl(address, "", 0);
  FUZZ_CHECK(!page->isAnimate());
  FUZZ_CHECK(!page->loadingView());
  FUZZ_CHECK(!page->smallView());
  if (const auto picture = page->bigImgView()->image()) {
    FUZZ_CHECK(picture->pixelWidth() > 0 && picture->pixelHeight() > 0);
    FUZZ_CHECK(plat::ui::codec::fitsDecodeLimits(static_cast<uint64_t>(picture->pixelWidth()),
                                                 static_cast<uint64_t>(picture->pixelHeight())));
    FUZZ_CHECK(finite(page->bigImgView()->frame()));
    FUZZ_CHECK(std::isfinite(page->contentSize().width) && std::isfinite(page->contentSize().height));
    page->setZoomScale(2);
    FUZZ_CHECK(finite(page->bigImgView()->frame()));
    // (PNG keeps no orientation: only an upright picture reads back as
    // the very same bitmap.)
    if (picture->imageOrientation() == plat::ui::ImageOrientation::Up) {
      const auto again = plat::ui::Image::imageWithData(picture->pngData(), picture->scale());
      FUZZ_CHECK(again && again->pixelWidth() == picture->pixelWidth() &&
                 again->pixelHeight() == picture->pixelHeight());
      FUZZ_CHECK(again->pixels() == picture->pixels());
    }
  }
  loader.clearMemory();
  plat::MainLoop::main().runUntilIdle();
  return 0;
}
