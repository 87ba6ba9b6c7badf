#include "app/feed/QDPhotoView.h"

#include <algorithm>
#include <cmath>

#include "app/core/LangUtil.h"
#include "app/feed/BQImageArrayModel.h"
#include "app/feed/QDUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/PictureSaving.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Color.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace qdphotoview {
namespace ui = plat::ui;

constexpr unsigned kFlexibleEverywhere = ui::kAutoresizingFlexibleLeftMargin | ui::kAutoresizingFlexibleWidth |
                                         ui::kAutoresizingFlexibleRightMargin | ui::kAutoresizingFlexibleTopMargin |
                                         ui::kAutoresizingFlexibleHeight | ui::kAutoresizingFlexibleBottomMargin;

ui::Rect screenBounds() { return ui::Screen::mainScreen().bounds(); }

// The larger of two ratios, either of which may be endless or not a
// number (a picture without area), within 1 and the limit.
double zoomLimit(double a, double b, double limit) {
  double m = 0;
  for (double v : {a, b}) {
    if (std::isnan(v)) continue;
    m = std::max(m, v);
  }
  return std::clamp(m, 1.0, limit);
}
}  // namespace qdphotoview

std::shared_ptr<QDPhotoView> QDPhotoView::initWithModel(std::shared_ptr<BQImageArrayModel> model,
                                                        const plat::ui::Rect& fromRect) {
  auto page = std::make_shared<QDPhotoView>(std::move(model), fromRect);
  page->build();
  return page;
}

QDPhotoView::QDPhotoView(std::shared_ptr<BQImageArrayModel> model, const plat::ui::Rect& fromRect)
    : plat::ui::View(qdphotoview::screenBounds()), model_(std::move(model)), fromRect_(fromRect) {}

QDPhotoView::~QDPhotoView() = default;

std::weak_ptr<QDPhotoView> QDPhotoView::weakSelf() { return std::static_pointer_cast<QDPhotoView>(shared()); }

void QDPhotoView::build() {
  namespace ui = plat::ui;
  scrollView_ = std::make_shared<ui::ScrollView>(bounds());
  scrollView_->setDelegate(std::static_pointer_cast<QDPhotoView>(shared()));
  scrollView_->setBounces(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  addSubview(scrollView_);

  imageView_ = std::make_shared<ui::ImageView>(bounds());
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  scrollView_->addSubview(imageView_);

  activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
  activityIndicator_->setCenter(center());
  activityIndicator_->setAutoresizingMask(qdphotoview::kFlexibleEverywhere);
  addSubview(activityIndicator_);
  activityIndicator_->startAnimating();

  addGestures();
}

void QDPhotoView::addGestures() {
  namespace ui = plat::ui;
  auto single = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& g) {
    if (auto* self = dynamic_cast<QDPhotoView*>(g.view())) self->removeFromSuperviewAnimation();
  });
  auto twice = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& g) {
    if (auto* self = dynamic_cast<QDPhotoView*>(g.view())) self->tapHandler(static_cast<ui::TapGestureRecognizer&>(g));
  });
  twice->setNumberOfTapsRequired(2);
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([](ui::GestureRecognizer& g) {
    if (auto* self = dynamic_cast<QDPhotoView*>(g.view())) {
      self->handleLongPressed(static_cast<ui::LongPressGestureRecognizer&>(g));
    }
  });
  press->setMinimumPressDuration(kLongPressSeconds);
  addGestureRecognizer(single);
  addGestureRecognizer(twice);
  addGestureRecognizer(press);
  single->requireGestureRecognizerToFail(twice);
  // The platform's recognizers do not exclude each other: a press held
  // long enough must not close the page when the finger lifts.
  single->requireGestureRecognizerToFail(press);
}

void QDPhotoView::loadBigIma() {
  if (isBigLoaded_) return;
  isBigLoaded_ = true;
  if (!model_) return;
  if (!NSStringUtils::isHttp(model_->thumbnail())) {
    loadBigIma1();
    return;
  }
  auto weak = weakSelf();
  plat::net::setImageWithURL(*imageView_, model_->thumbnail(), nullptr, 0, {},
                             [weak](plat::ui::Image::Ptr image, const plat::net::ImageResult&) {
                               auto self = weak.lock();
                               // No thumbnail: no big picture either; the spinner keeps turning.
                               if (!self || !image) return;
                               self->loadBigIma1();
                             });
}

void QDPhotoView::loadBigIma1() {
  if (!NSStringUtils::isHttp(model_->bigIma())) {
    stopActivity();
    imageView_->setImage(plat::ui::Image::imageNamed(model_->bigIma()));
    initView();
    return;
  }
  auto weak = weakSelf();
  // The thumbnail stays while the big picture comes, and when it fails.
  plat::net::setImageWithURL(*imageView_, model_->bigIma(), imageView_->image(), 0, {},
                             [weak](plat::ui::Image::Ptr, const plat::net::ImageResult&) {
                               auto self = weak.lock();
                               if (!self) return;
                               self->stopActivity();
                               self->initView();
                             });
}

void QDPhotoView::stopActivity() {
  activityIndicator_->stopAnimating();
  activityIndicator_->setHidden(true);
}

void QDPhotoView::initView() {
  namespace ui = plat::ui;
  const ui::Size fitted = QDUtil::contentSize(*imageView_);
  const double w = fitted.width;
  const double h = fitted.height;
  imageView_->setFrame(ui::Rect(0, 0, w, h));
  imageView_->setBounds(ui::Rect(0, 0, w, h));
  imageView_->setCenter({w / 2, h / 2});
  scrollView_->setContentSize({w, h});
  minSize_ = fitted;
  setMaxMinZoomScale();
  centerContent();
  if (!fristLoadBigIma_) return;
  fristLoadBigIma_ = false;
  scrollView_->setFrame(qdphotoview::screenBounds());
  scrollView_->setContentSize(scrollView_->frame().size);
  imageView_->setFrame(fromRect_);
  auto self = std::static_pointer_cast<QDPhotoView>(shared());
  const ui::Size page = scrollView_->frame().size;
  ui::View::animateWithDuration(
      kMoveSeconds,
      [&] {
        imageView_->setFrame(ui::Rect(0, 0, w, h));
        imageView_->setCenter({page.width / 2, page.height / 2});
      },
      [self, w, h](bool) {
        self->scrollView_->setContentSize({w, h});
        self->centerContent();
      });
}

void QDPhotoView::setMaxMinZoomScale() {
  const plat::ui::Size page = frame().size;
  const double maximum =
      qdphotoview::zoomLimit(page.height / minSize_.height, 2 * page.width / minSize_.width, kZoomLimit);
  scrollView_->setMaximumZoomScale(maximum);
  scrollView_->setMinimumZoomScale(kMinimumZoomScale);
}

void QDPhotoView::centerContent() {
  const plat::ui::Size page = scrollView_->bounds().size;
  const plat::ui::Size content = scrollView_->contentSize();
  imageView_->setCenter({std::max(page.width, content.width) / 2, std::max(page.height, content.height) / 2});
}

void QDPhotoView::minScale() { scrollView_->setZoomScale(scrollView_->minimumZoomScale(), true); }

void QDPhotoView::removeFromSuperviewAnimation() {
  namespace ui = plat::ui;
  const ui::Point offset = scrollView_->contentOffset();
  const ui::Rect target(fromRect_.origin.x + offset.x, fromRect_.origin.y + offset.y, fromRect_.size.width,
                        fromRect_.size.height);
  auto self = std::static_pointer_cast<QDPhotoView>(shared());
  ui::View::animateWithDuration(
      kMoveSeconds,
      [&] {
        imageView_->setFrame(target);
        setAlpha(kClosedAlpha);
      },
      [self](bool) {
        if (self->closeBlock_) self->closeBlock_();
      });
}

void QDPhotoView::tapHandler(plat::ui::TapGestureRecognizer& tap) {
  namespace ui = plat::ui;
  ui::ScrollView& scroll = *scrollView_;
  if (scroll.zoomScale() > scroll.minimumZoomScale()) {
    scroll.setZoomScale(scroll.minimumZoomScale(), true);
    return;
  }
  if (scroll.zoomScale() >= scroll.maximumZoomScale()) return;
  // The rectangle is in the zoomed view's own coordinates.
  const ui::Point at = tap.locationInView(imageView_.get());
  scroll.zoomToRect(ui::Rect(at.x - kTapZoomSide / 2, at.y - kTapZoomSide / 2, kTapZoomSide, kTapZoomSide), true);
}

void QDPhotoView::handleLongPressed(plat::ui::LongPressGestureRecognizer& press) {
  if (press.state() != plat::ui::GestureState::Began) return;
  auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<QDPhotoView>(shared()),
                                     LangUtil::langForKey(PictureSaving::kCancelKey, PictureSaving::kTable),
                                     std::nullopt, {LangUtil::langForKey(PictureSaving::kSaveKey, PictureSaving::kTable)});
  sheet->showInView(this);
}

void QDPhotoView::actionSheetClickedButtonAtIndex(BQActionSheet&, int64_t buttonIndex) {
  if (buttonIndex == 0) saveImageToPhotos(imageView_->image());
}

void QDPhotoView::saveImageToPhotos(const plat::ui::Image::Ptr& image) {
  auto weak = weakSelf();
  PictureSaving::saveMarkedPicture(image, kMarkScale, [weak](const std::optional<std::string>& error) {
    if (auto self = weak.lock()) self->imageDidFinishSavingWithError(error);
  });
}

void QDPhotoView::imageDidFinishSavingWithError(const std::optional<std::string>& error) {
  PictureSaving::showSaveResult(this, error);
}

std::shared_ptr<plat::ui::View> QDPhotoView::viewForZoomingInScrollView(plat::ui::ScrollView&) { return imageView_; }

void QDPhotoView::scrollViewDidZoom(plat::ui::ScrollView&) { centerContent(); }
