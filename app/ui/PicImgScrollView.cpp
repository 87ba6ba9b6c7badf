/*
 * Loads one big picture into a zooming page, with a ring and, if cached, a small picture in front
 * of it meanwhile. initWithBigImgUrl stacks the views, starts the download and attaches the
 * gestures; the completion removes the ring and passes the image to bigImageArrived, which sizes
 * the big view and lets the small one grow into its place. isAnimate_ is true from startLoading
 * until the growth ends or the load fails, and blocks double taps. The delegate methods keep the
 * picture centred and undo a pinch below scale 1.
 */
#include "app/ui/PicImgScrollView.h"

#include <algorithm>

#include "app/ui/PercentView.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace picpage {
// The placeholder frame of the big picture until it arrives.
constexpr double kBigTop = 200;
// Only the height lasts: initWithBigImgUrl centres the view afterwards, so on a page 667 high its
// top is 183.5, not kBigTop.
constexpr double kBigHeight = 300;

plat::ui::Size screenSize() { return plat::ui::Screen::mainScreen().bounds().size; }
plat::ui::Point screenCenter() {
  const plat::ui::Size s = screenSize();
  return {s.width / 2, s.height / 2};
}
}  // namespace picpage

PicImgScrollView::PicImgScrollView(const plat::ui::Rect& frame) : plat::ui::ScrollView(frame) {
  setMaximumZoomScale(kMaximumZoomScale);
  setMinimumZoomScale(kMinimumZoomScale);
}

PicImgScrollView::~PicImgScrollView() = default;

std::shared_ptr<PicImgScrollView> PicImgScrollView::initWithFrame(const plat::ui::Rect& frame) {
  auto page = std::make_shared<PicImgScrollView>(frame);
  // Needs the shared_ptr, so it cannot be done in the constructor.
  page->setDelegate(page);
  return page;
}

// A w x h rectangle around `center`: 100 x 100 around (187.5, 333.5) starts at (137.5, 283.5).
plat::ui::Rect PicImgScrollView::frameWithW(double w, double h, plat::ui::Point center) {
  return plat::ui::Rect(center.x - w / 2, center.y - h / 2, w, h);
}

void PicImgScrollView::initWithBigImgUrl(const std::string& bigImgStr, const std::string& smallImageUrl,
                                         int64_t tag) {
  namespace ui = plat::ui;
  bigImgStr_ = bigImgStr;
  const ui::Size page = frame().size;
  bigImgView_ = std::make_shared<ui::ImageView>(ui::Rect(0, picpage::kBigTop, page.width, picpage::kBigHeight));
  bigImgView_->setTag(tag);
  bigImgView_->setCenter({page.width / 2, page.height / 2});
  addSubview(bigImgView_);

  // The order of adding is the stacking order: big view, small view over it, ring on top.
  addSmallView(smallImageUrl, bigImgStr);
  startLoading();

  auto self = std::static_pointer_cast<PicImgScrollView>(shared());
  std::weak_ptr<PicImgScrollView> weak = self;
  // The completion captures the page strongly, so the page lives at least as long as the
  // completion. The ring goes first, so that it does not cover the growth.
  plat::net::setImageWithURL(*bigImgView_, bigImgStr, nullptr, 0, {},
                             [self, weak](ui::Image::Ptr image, const plat::net::ImageResult&) {
                               if (auto page = weak.lock()) page->endLoading();
                               self->bigImageArrived(image);
                             });

  addGestureRecognizer(tap_double_imageViewGesture());
  addGestureRecognizer(tap_single_imageViewGesture());
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([](ui::GestureRecognizer& g) {
    if (auto* page = dynamic_cast<PicImgScrollView*>(g.view())) {
      page->handleLongPressed(static_cast<ui::LongPressGestureRecognizer&>(g));
    }
  });
  press->setMinimumPressDuration(kLongPressSeconds);
  addGestureRecognizer(press);
  // Without this the first tap of a double tap would also reach the owner as a single tap. The
  // cost is that a single tap is reported only once a second one has failed to come.
  tap_single_imageViewGesture()->requireGestureRecognizerToFail(tap_double_imageViewGesture());
  // A press held long enough is no tap.
  tap_single_imageViewGesture()->requireGestureRecognizerToFail(press);
}

void PicImgScrollView::bigImageArrived(const plat::ui::Image::Ptr& image) {
  // After a failed load double taps work again; a small picture, if there is one, stays on view.
  if (!image) {
    isAnimate_ = false;
    return;
  }
  const plat::ui::Size screen = picpage::screenSize();
  const plat::ui::Size picture = image->size();
  bigImgView_->setImage(image);
  // Full screen width with the height from the picture's proportions: 750 x 1000 on a screen 375
  // wide becomes 375 x 500.
  bigImgView_->setBounds(plat::ui::Rect(0, 0, screen.width, screen.width * picture.height / picture.width));
  setContentSize(bigImgView_->frame().size);
  // Must come before the animation, which takes the big view's frame as its target.
  bigImgView_->setCenter(picpage::screenCenter());
  smallToDoScaleAnimation(image);
}

void PicImgScrollView::addSmallView(const std::string& smallImgStr, const std::string& bigImgStr) {
  namespace ui = plat::ui;
  auto& loader = plat::net::ImageLoader::sharedInstance();
  if (loader.cachedImageExistsForURL(bigImgStr) || !loader.cachedImageExistsForURL(smallImgStr)) return;
  const ui::Size screen = picpage::screenSize();
  smallView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, screen.width, screen.height));
  addSubview(smallView_);
  std::weak_ptr<ui::ImageView> weakSmall = smallView_;
  plat::net::setImageWithURL(*smallView_, smallImgStr, nullptr, 0, {},
                             [weakSmall](ui::Image::Ptr image, const plat::net::ImageResult&) {
                               auto small = weakSmall.lock();
                               if (!small || !image) return;
                               const ui::Size screen = picpage::screenSize();
                               const ui::Size picture = image->size();
                               const float ratio = static_cast<float>(picture.width / picture.height);
                               // Half the screen's width in the picture's proportions: 300 x 200
                               // has ratio 1.5, so on a screen 375 wide it shows at 187.5 x 125.
                               small->setBounds(ui::Rect(0, 0, screen.width / 2, (screen.width / 2) / ratio));
                               small->setCenter(picpage::screenCenter());
                             });
}

void PicImgScrollView::smallToDoScaleAnimation(const plat::ui::Image::Ptr& image) {
  if (!smallView_) {
    isAnimate_ = false;
    return;
  }
  // The small picture's own load must not put it back over the big one.
  plat::net::cancelCurrentImageLoad(*smallView_);
  // The small view now carries the big image and grows with it, while the real big view hides so
  // that the picture is not seen twice.
  smallView_->setImage(image);
  bigImgView_->setHidden(true);
  auto self = std::static_pointer_cast<PicImgScrollView>(shared());
  const plat::ui::Rect target = bigImgView_->frame();
  plat::ui::View::animateWithDuration(
      kGrowSeconds, [&] { smallView_->setFrame(target); },
      [self](bool) {
        // The big view appears before the small one is removed, so no gap shows between them. Only
        // now are double taps accepted again.
        self->bigImgView_->setHidden(false);
        self->isAnimate_ = false;
        if (self->smallView_) self->smallView_->removeFromSuperview();
        self->smallView_.reset();
      });
}

void PicImgScrollView::startLoading() {
  // Cleared by bigImageArrived or smallToDoScaleAnimation, not by endLoading, because the growth
  // may still follow.
  isAnimate_ = true;
  const plat::ui::Size page = frame().size;
  loadingView_ = std::make_shared<plat::ui::View>(
      frameWithW(kLoadingSide, kLoadingSide, {page.width / 2, page.height / 2}));
  addSubview(loadingView_);
  loadingView_->addSubview(PercentView::initInView(*loadingView_));
}

// May be called again without effect, as the view is dropped after its removal.
void PicImgScrollView::endLoading() {
  if (loadingView_) loadingView_->removeFromSuperview();
  loadingView_.reset();
  loadProgressView_.reset();
}

void PicImgScrollView::resetZoom() { setZoomScale(1, false); }

// The block keeps only the member pointer and finds the page through the recognizer's view, so
// page and recognizer do not hold each other through it.
std::shared_ptr<plat::ui::TapGestureRecognizer> PicImgScrollView::makeTap(
    int taps, void (PicImgScrollView::*action)(plat::ui::TapGestureRecognizer&)) {
  namespace ui = plat::ui;
  auto tap = std::make_shared<ui::TapGestureRecognizer>([action](ui::GestureRecognizer& g) {
    if (auto* page = dynamic_cast<PicImgScrollView*>(g.view())) {
      (page->*action)(static_cast<ui::TapGestureRecognizer&>(g));
    }
  });
  tap->setNumberOfTapsRequired(taps);
  return tap;
}

const std::shared_ptr<plat::ui::TapGestureRecognizer>& PicImgScrollView::tap_single_imageViewGesture() {
  // Later calls must return the same object: the failure rule in initWithBigImgUrl has to name the
  // recognizers that were added to the page.
  if (!singleTap_) singleTap_ = makeTap(1, &PicImgScrollView::tap_single_imageViewTap);
  return singleTap_;
}

const std::shared_ptr<plat::ui::TapGestureRecognizer>& PicImgScrollView::tap_double_imageViewGesture() {
  if (!doubleTap_) doubleTap_ = makeTap(2, &PicImgScrollView::tap_double_imageViewTap);
  return doubleTap_;
}

void PicImgScrollView::tap_single_imageViewTap(plat::ui::TapGestureRecognizer&) {
  // Does nothing before the content is built or while the owner has set no block.
  if (bigImgView_ && singleTapClick_) singleTapClick_(bigImgView_);
}

void PicImgScrollView::handleLongPressed(plat::ui::LongPressGestureRecognizer& press) {
  if (press.state() != plat::ui::GestureState::Began) return;
  if (bigImgView_ && longTapClick_) longTapClick_(bigImgView_);
}

void PicImgScrollView::tap_double_imageViewTap(plat::ui::TapGestureRecognizer& tap) {
  if (isAnimate_) return;
  // Nothing in this class clears it again; that is left to the owner through setIsDoubleClickZoom.
  isDoubleClickZoom_ = true;
  if (zoomScale() <= 1) {
    // A 1 x 1 rectangle asks for far more magnification than is allowed, so the zoom stops at
    // kMaximumZoomScale, around the tapped point.
    zoomToRect(frameWithW(1, 1, tap.locationInView(tap.view())), true);
  } else {
    setZoomScale(1, true);
  }
}

// Only the big view is scaled; the small picture and the ring are not.
std::shared_ptr<plat::ui::View> PicImgScrollView::viewForZoomingInScrollView(plat::ui::ScrollView&) {
  return bigImgView_;
}

void PicImgScrollView::scrollViewDidZoom(plat::ui::ScrollView&) {
  if (!bigImgView_) return;
  const plat::ui::Size box = frame().size;
  const plat::ui::Size content = contentSize();
  // Centres in the larger of page and content on each axis. On a 375 x 667 page, a 375 x 500
  // picture at scale 2 has content 750 x 1000 and centre (375, 500); at 0.5 the page is larger, so
  // the centre is (187.5, 333.5).
  bigImgView_->setCenter({std::max(box.width, content.width) / 2, std::max(box.height, content.height) / 2});
}

void PicImgScrollView::scrollViewDidEndZooming(plat::ui::ScrollView&, plat::ui::View*, double) {
  // A pinch that ends at 0.6 animates back to 1; one that ends at 1.5 stays.
  if (zoomScale() <= 1) setZoomScale(1, true);
}
