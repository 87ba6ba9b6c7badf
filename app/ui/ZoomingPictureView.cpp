/*
 * Covers the key window with a zoomable picture and animates it from a source rectangle and back
 * onto it. A subclass calls addScrollView first, because the spinner, the gesture handlers and
 * both animations use the views it creates. Gesture callbacks find the view again through their
 * recognizer and call virtual methods where a subclass may step in. The scroll view asks the
 * delegate methods at the end what to scale and reports each zoom, upon which the picture is
 * centred again.
 */
#include "app/ui/ZoomingPictureView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace zoomingpicture {
// Called while the base class is still being constructed, so it must not touch the view itself.
plat::ui::Rect keyWindowBounds() {
  if (plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow()) return window->bounds();
  return plat::ui::Screen::mainScreen().bounds();
}
}  // namespace zoomingpicture

ZoomingPictureView::ZoomingPictureView(const plat::ui::Rect& fromRect)
    : plat::ui::View(zoomingpicture::keyWindowBounds()), fromRect_(fromRect) {
  setBackgroundColor(plat::ui::Color::blackColor());
}

ZoomingPictureView::~ZoomingPictureView() = default;

void ZoomingPictureView::addScrollView() {
  namespace ui = plat::ui;
  scrollView_ = std::make_shared<ui::ScrollView>(bounds());
  scrollView_->setMinimumZoomScale(kMinimumZoomScale);
  scrollView_->setMaximumZoomScale(kMaximumZoomScale);
  scrollView_->setBackgroundColor(ui::Color::clearColor());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  // shared() needs an owning shared_ptr, so this method cannot be called from a constructor.
  scrollView_->setDelegate(std::static_pointer_cast<ZoomingPictureView>(shared()));
  addSubview(scrollView_);
  // The picture starts on the source rectangle. Key-window coordinates serve unchanged here, since
  // the scroll view fills the window and is not scrolled yet.
  imageView_ = std::make_shared<ui::ImageView>(fromRect_);
  imageView_->setBackgroundColor(ui::Color::clearColor());
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  scrollView_->addSubview(imageView_);
}

void ZoomingPictureView::addActivityIndicator() {
  namespace ui = plat::ui;
  activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
  // The centre is given in this view's coordinates but used inside the scroll view; the two agree
  // because the scroll view starts at the origin and is unscrolled.
  activityIndicator_->setCenter(scrollView_->center());
  activityIndicator_->setHidden(true);
  scrollView_->addSubview(activityIndicator_);
}

// Does nothing when no spinner was added, so it may be called in a browser without one.
void ZoomingPictureView::showActivity(bool on) {
  if (!activityIndicator_) return;
  if (on) activityIndicator_->startAnimating();
  else activityIndicator_->stopAnimating();
  activityIndicator_->setHidden(!on);
}

void ZoomingPictureView::addDoubleTap() {
  namespace ui = plat::ui;
  // The callback captures nothing and reaches the view through the recognizer, so the recognizer
  // the view keeps in doubleTap_ holds no reference back to it.
  doubleTap_ = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& g) {
    if (auto* self = dynamic_cast<ZoomingPictureView*>(g.view())) {
      self->scaleImageView(static_cast<ui::TapGestureRecognizer&>(g));
    }
  });
  doubleTap_->setNumberOfTapsRequired(2);
  addGestureRecognizer(doubleTap_);
}

void ZoomingPictureView::addPopUpGestures() {
  namespace ui = plat::ui;
  auto single = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& g) {
    if (auto* self = dynamic_cast<ZoomingPictureView*>(g.view())) self->removeFromSuperviewAnimation();
  });
  addGestureRecognizer(single);
  addDoubleTap();
  // Without this the first tap of a double tap would already close the view. doubleTap_ must exist
  // by now, hence addDoubleTap before it.
  single->requireGestureRecognizerToFail(doubleTap_);
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([](ui::GestureRecognizer& g) {
    if (auto* self = dynamic_cast<ZoomingPictureView*>(g.view())) {
      self->handleLongPressed(static_cast<ui::LongPressGestureRecognizer&>(g));
    }
  });
  press->setMinimumPressDuration(kLongPressSeconds);
  addGestureRecognizer(press);
  // A press held long enough is no tap.
  single->requireGestureRecognizerToFail(press);
}

// The first lambda captures by reference and so has to run before this method returns. The
// completion runs later: it owns `done` and keeps the view alive through `self`. An empty `done`
// is allowed.
void ZoomingPictureView::growImageView(std::function<void()> done) {
  auto self = std::static_pointer_cast<ZoomingPictureView>(shared());
  const plat::ui::Rect target = bounds();
  plat::ui::View::animateWithDuration(
      kMoveSeconds, [&] { imageView_->setFrame(target); },
      [self, done = std::move(done)](bool) {
        if (done) done();
      });
}

void ZoomingPictureView::removeFromSuperviewAnimation() {
  auto self = std::static_pointer_cast<ZoomingPictureView>(shared());
  const plat::ui::Point offset = scrollView_->contentOffset();
  // The picture's frame is in scrolled content coordinates, so the offset is added to land on the
  // same spot of the window. A source at (20, 100) with an offset of (50, 30) gives (70, 130),
  // which shows at (20, 100).
  const plat::ui::Rect target(fromRect_.origin.x + offset.x, fromRect_.origin.y + offset.y, fromRect_.size.width,
                              fromRect_.size.height);
  plat::ui::View::animateWithDuration(
      kMoveSeconds,
      [&] {
        imageView_->setFrame(target);
        setAlpha(0);
      },
      [self](bool) {
        // `self` keeps the view alive here, since leaving the superview may drop its last other
        // owner; didClose still needs it.
        self->removeFromSuperview();
        self->didClose();
      });
}

void ZoomingPictureView::scaleImageView(plat::ui::TapGestureRecognizer& tap) {
  const plat::ui::Point point = tap.locationInView(scrollView_.get());
  if (scrollView_->zoomScale() > 1) {
    scrollView_->setZoomScale(1, true);
    return;
  }
  zoomScrollView(*scrollView_, point, kDoubleTapScale, true);
}

// The smaller the rectangle, the larger the zoom, so `scale` must not be zero. For a 400 by 800
// scroll view, scale 2 and the point (100, 300), it is 200 by 400 at (0, 100). Near an edge the
// origin may turn negative and is passed on like that.
void ZoomingPictureView::zoomScrollView(plat::ui::ScrollView& scrollView, plat::ui::Point point, double scale,
                                        bool animated) {
  const double width = scrollView.frame().size.width / scale;
  const double height = scrollView.frame().size.height / scale;
  scrollView.zoomToRect(plat::ui::Rect(point.x - width / 2, point.y - height / 2, width, height), animated);
}

// Only the picture is scaled, not the spinner beside it. Null until addScrollView has run.
std::shared_ptr<plat::ui::View> ZoomingPictureView::viewForZoomingInScrollView(plat::ui::ScrollView&) {
  return imageView_;
}

// While the content is narrower than the scroll view, the picture sits in the middle of the view;
// otherwise in the middle of the content, for example at (300, 450) for content of 600 by 900.
void ZoomingPictureView::scrollViewDidZoom(plat::ui::ScrollView& scrollView) {
  const plat::ui::Size content = scrollView.contentSize();
  if (scrollView.bounds().size.width > content.width) {
    imageView_->setCenter(center());
  } else {
    imageView_->setCenter({content.width / 2, content.height / 2});
  }
}
