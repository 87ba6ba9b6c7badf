/*
 * Lays out advert pictures side by side in a paging scroll view and keeps the scroll position and
 * the page indicator in step. initWithFrame makes the scroll view, then showImages stores the
 * lists and flags and builds the pages. With wrap-around, a timer step or a finished swipe ends in
 * contentOffsetAndPage, which jumps from a copy page to its original and updates the indicator;
 * without it no timer runs and the offset alone sets the indicator. count_ holds the number of
 * wrap-around slots, copies included, and stays 0 in the plain layout.
 */
#include "app/home/find/WJAdvertCircle.h"

#include <algorithm>

#include "app/core/AppServerMgr.h"
#include "app/core/LogUtil.h"
#include "app/ui/BQPageControl.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace advertcircle {
constexpr const char* kReleasedLog = "dealloc";
}  // namespace advertcircle

WJAdvertCircle::WJAdvertCircle(const plat::ui::Rect& frame) : plat::ui::View(frame) {}

WJAdvertCircle::~WJAdvertCircle() {
  timer_.invalidate();
  LogUtil::d(advertcircle::kReleasedLog);
}

// customView() hands the scroll view a shared pointer to this object, so it runs after make_shared
// and not in the constructor.
std::shared_ptr<WJAdvertCircle> WJAdvertCircle::initWithFrame(const plat::ui::Rect& frame) {
  auto circle = std::make_shared<WJAdvertCircle>(frame);
  circle->customView();
  return circle;
}

void WJAdvertCircle::customView() {
  namespace ui = plat::ui;
  src_ = std::make_shared<ui::ScrollView>(bounds());
  src_->setPagingEnabled(true);
  src_->setShowsHorizontalScrollIndicator(false);
  src_->setScrollsToTop(false);
  src_->setBounces(false);
  src_->setDelegate(std::static_pointer_cast<WJAdvertCircle>(shared()));
  addSubview(src_);
}

void WJAdvertCircle::showImages(const std::vector<std::string>& images, const std::vector<std::string>& urls,
                                bool isRepeat, bool isTiming) {
  imageArray_ = images;
  urlArray_ = urls;
  isRepeat_ = isRepeat;
  isTiming_ = isTiming;
  // isScroll_ starts out false and repeatCircle() ignores ticks while it is, so it goes on here.
  // All flags must be set before reloadData(), which picks the layout and starts the timer from
  // them.
  isScroll_ = true;
  reloadData();
}

// The slot is the position in the scroll view, not the index in the lists: with a width of 320,
// slot 2 starts at x = 640.
void WJAdvertCircle::addPage(size_t slot, const std::string& picture, const std::string& text) {
  namespace ui = plat::ui;
  const ui::Size size = bounds().size;
  const ui::Rect frame(static_cast<double>(slot) * size.width, 0, size.width, size.height);
  auto view = std::make_shared<ui::ImageView>(frame);
  src_->addSubview(view);
  image_.push_back(view);
  // Added before the early return below, so a page without a picture still takes taps and buttons_
  // stays in step with image_.
  addButton(frame, text);
  // An advert without a picture shows an empty page.
  if (picture.empty()) return;
  const std::string address = AppServerMgr::sharedInstance().getResUrl() + picture;
  // The completion holds the view weakly, so a slow download does not keep a discarded page alive.
  // The second request has no completion, so another failure ends the attempts.
  std::weak_ptr<ui::ImageView> weakView = view;
  plat::net::setImageWithURL(*view, address, nullptr, 0, {},
                             [weakView, address](ui::Image::Ptr, const plat::net::ImageResult& result) {
                               if (!result.error) return;
                               // Once more, past the kit's memory of the failure.
                               if (auto again = weakView.lock()) {
                                 plat::net::setImageWithURL(*again, address, nullptr,
                                                            plat::net::kImageViewRetryFailed);
                               }
                             });
}

// The title carries the page's text to click(), which reads it back; the clear title colour keeps
// it from showing over the picture.
void WJAdvertCircle::addButton(const plat::ui::Rect& frame, const std::string& text) {
  namespace ui = plat::ui;
  auto button = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
  button->setTitle(text, ui::kControlStateNormal);
  button->setTitleColor(ui::Color::clearColor(), ui::kControlStateNormal);
  button->setBackgroundColor(ui::Color::clearColor());
  button->addTarget(this, [this](ui::Control& sender) { click(static_cast<ui::Button&>(sender)); },
                    ui::kControlEventTouchUpInside);
  src_->addSubview(button);
  buttons_.push_back(button);
}

// Appends to image_ and buttons_ without clearing them, so slot and index match only when it runs
// once per carousel.
void WJAdvertCircle::reloadData() {
  namespace ui = plat::ui;
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  pageControl_ = std::make_shared<BQPageControl>(
      ui::Rect(0, h - kIndicatorHeight, ui::Screen::mainScreen().bounds().size.width, kIndicatorHeight));
  pageControl_->setHidden(imageArray_.size() == 1);
  // The shorter list decides: three pictures with two texts give two pages, and the third picture
  // is left out.
  const size_t pictures = std::min(imageArray_.size(), urlArray_.size());
  if (isRepeat_) {
    count_ = 0;
    if (pictures > 0) {
      // The last picture before the first, the first after the last.
      addPage(0, imageArray_[pictures - 1], urlArray_[pictures - 1]);
      for (size_t i = 0; i < pictures; ++i) addPage(i + 1, imageArray_[i], urlArray_[i]);
      addPage(pictures + 1, imageArray_[0], urlArray_[0]);
      // Pictures A, B, C fill five slots as C A B C A. At a width of 320 the content is 1600 wide
      // and the start offset 320, which is the real A. A single picture gives A A A.
      count_ = pictures + 2;
      currentPage_ = 1;
    }
    pageControl_->setNumberOfPages(static_cast<int>(pictures));
    pageControl_->setCurrentPage(0);
    src_->setContentSize({static_cast<double>(count_) * w, h});
    src_->setContentOffset({count_ > 0 ? w : 0, 0});
  } else {
    for (size_t i = 0; i < pictures; ++i) addPage(i, imageArray_[i], urlArray_[i]);
    pageControl_->setNumberOfPages(static_cast<int>(pictures));
    src_->setContentSize({static_cast<double>(pictures) * w, h});
  }
  addSubview(pageControl_);
  if (isTiming_ && isRepeat_ && count_ > 0) startTimer();
}

void WJAdvertCircle::startTimer() {
  // A strong pointer here would keep the carousel alive for as long as its repeating timer runs,
  // and the destructor that stops the timer would not be reached.
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  timer_ = plat::Timer(plat::seconds(kAdvanceSeconds), true, [weak] {
    if (auto self = weak.lock()) static_cast<WJAdvertCircle*>(self.get())->repeatCircle();
  });
}

void WJAdvertCircle::click(plat::ui::Button& button) {
  if (auto d = delegate_.lock()) d->clickWithUrl(button.titleForState(plat::ui::kControlStateNormal).value_or(""));
}

void WJAdvertCircle::repeatCircle() {
  // Ticks are skipped while isScroll_ is off, but the timer keeps running, so turning it on again
  // resumes with the next tick.
  if (!isScroll_) return;
  const plat::ui::Point to{src_->contentOffset().x + bounds().size.width, 0};
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  plat::ui::View::animateWithDuration(
      kStepSeconds, [this, to] { src_->setContentOffset(to); },
      [weak](bool) {
        if (auto self = weak.lock()) static_cast<WJAdvertCircle*>(self.get())->contentOffsetAndPage();
      });
}

// Wrap-around example with five slots of width 320: x = 1280 is the trailing copy of the first
// picture, so the offset goes to 320, currentPage_ becomes 1 and the indicator 0. At x = 0 the
// offset goes to 960, the real last picture, and the indicator to 2.
void WJAdvertCircle::contentOffsetAndPage() {
  const double w = bounds().size.width;
  // Guards the divisions by w below.
  if (w <= 0) return;
  const double x = src_->contentOffset().x;
  if (!isRepeat_) {
    pageControl_->setCurrentPage(static_cast<int>(x / w));
    return;
  }
  if (count_ < 2) return;
  if (x == 0) {
    // The copy of the last picture: on to the real one.
    src_->setContentOffset({w * static_cast<double>(count_ - 2), 0});
  } else if (x == w * static_cast<double>(count_ - 1)) {
    src_->setContentOffset({w, 0});
  }
  // Reads the offset again because the jump above may have changed it. The leading copy in slot 0
  // makes slots run one ahead of the indicator.
  currentPage_ = static_cast<long>(src_->contentOffset().x / w);
  pageControl_->setCurrentPage(static_cast<int>(currentPage_ - 1));
}

void WJAdvertCircle::scrollViewWillBeginDragging(plat::ui::ScrollView&) { timer_.invalidate(); }

void WJAdvertCircle::scrollViewDidEndDecelerating(plat::ui::ScrollView&) {
  // Leaves a copy page before the timer starts again, so the next step sets out from a real page
  // with another one after it.
  contentOffsetAndPage();
  if (isTiming_ && isRepeat_ && count_ > 0) startTimer();
}

void WJAdvertCircle::removeAdvert() {
  timer_.invalidate();
  // The strong reference keeps the view alive through the fade until the completion has removed
  // it.
  auto self = shared();
  plat::ui::View::animateWithDuration(
      kFadeSeconds, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}
