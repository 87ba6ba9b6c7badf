// Fuzz target: a picture as the resource server sends it to a page of the
// paging picture viewer, as both its thumbnail and its big picture,
// decoded by the image kit from its cache. Whatever the bytes, a picture
// that decodes ends the loading (the spinner stops) and is laid out at a
// finite, non-negative place with zoom limits from 1 to at most 20, also
// zoomed in fully and back; bytes that decode to nothing leave the page
// without a picture and its spinner turning.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/feed/BQImageArrayModel.h"
#include "app/feed/QDPhotoView.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
bool finite(const plat::ui::Rect& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height) && r.size.width >= 0 && r.size.height >= 0;
}
bool finite(const plat::ui::Size& s) {
  return std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  static const bool bound = [] {
    plat::MainLoop::main().bindToCurrentThread();
    return true;
  }();
  (void)bound;
  const std::string big = "http://127.0.0.1:9/live-res/user/image/fuzz.jpg";
  const std::string thumbnail = "http://127.0.0.1:9/live-res/user/image/fuzz-s.jpg";
  auto& loader = plat::net::ImageLoader::sharedInstance();
  const auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  loader.imageCache().storeInMemory(big, bytes);
  loader.imageCache().storeInMemory(thumbnail, bytes);

  auto model = std::make_shared<BQImageArrayModel>();
  model->setThumbnail(thumbnail);
  model->setBigIma(big);
  auto page = QDPhotoView::initWithModel(model, plat::ui::Rect(10, 100, 80, 80));
  page->loadBigIma();
  plat::MainLoop::main().runUntilIdle();
  const auto& scroll = *page->scrollView();
  if (const auto picture = page->imageView()->image()) {
    FUZZ_CHECK(picture->pixelWidth() > 0 && picture->pixelHeight() > 0);
    FUZZ_CHECK(!page->activityIndicator()->isAnimating());
    FUZZ_CHECK(std::isfinite(scroll.minimumZoomScale()) && std::isfinite(scroll.maximumZoomScale()));
    FUZZ_CHECK(scroll.minimumZoomScale() == QDPhotoView::kMinimumZoomScale);
    FUZZ_CHECK(scroll.maximumZoomScale() >= scroll.minimumZoomScale() &&
               scroll.maximumZoomScale() <= QDPhotoView::kZoomLimit);
    FUZZ_CHECK(finite(page->minSize()));
    FUZZ_CHECK(finite(page->imageView()->frame()));
    FUZZ_CHECK(finite(scroll.contentSize()));
    page->scrollView()->setZoomScale(scroll.maximumZoomScale());
    FUZZ_CHECK(finite(page->imageView()->frame()));
    page->scrollView()->setZoomScale(scroll.minimumZoomScale());
    FUZZ_CHECK(finite(page->imageView()->frame()));
  } else {
    FUZZ_CHECK(page->activityIndicator()->isAnimating());
  }
  loader.clearMemory();
  plat::MainLoop::main().runUntilIdle();
  return 0;
}
