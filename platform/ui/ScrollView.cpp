#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/MainLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace plat::ui {

namespace {
constexpr double kScrollAnimationSeconds = 0.3;
}

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() = default;

void ScrollView::installPan() {
  if (pan_) return;
  // The recognizer holds the view weakly: the view owns it.
  std::weak_ptr<Responder> weak = weak_from_this();
  pan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto self = weak.lock()) static_cast<ScrollView*>(self.get())->handlePan();
  });
  pan_->setCancelsTouchesInView(true);
  addGestureRecognizer(pan_);
}

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
  installPan();
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  const Size b = bounds().size;
  return {std::max(-contentInset_.left, contentSize_.width + contentInset_.right - b.width),
          std::max(-contentInset_.top, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clamped(Point o) const {
  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(Point offset) {
  installPan();
  Rect b = bounds();
  if (b.origin == offset) return;
  b.origin = offset;
  setBounds(b);
  contentOffsetDidChange();
  auto keep = shared();
  if (auto* d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  setContentOffset(offset);
  if (!animated) return;
  std::weak_ptr<Responder> weak = weak_from_this();
  MainLoop::main().postDelayed(seconds(kScrollAnimationSeconds), [weak] {
    if (auto self = weak.lock()) {
      auto* sv = static_cast<ScrollView*>(self.get());
      if (auto* d = sv->delegate()) d->scrollViewDidEndScrollingAnimation(*sv);
    }
  });
}

void ScrollView::setScrollEnabled(bool on) {
  scrollEnabled_ = on;
  installPan();
  pan_->setEnabled(on);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Point o = contentOffset();
  const Size b = bounds().size;
  if (rect.minX() < o.x) o.x = rect.minX();
  else if (rect.maxX() > o.x + b.width) o.x = rect.maxX() - b.width;
  if (rect.minY() < o.y) o.y = rect.minY();
  else if (rect.maxY() > o.y + b.height) o.y = rect.maxY() - b.height;
  setContentOffset(clamped(o), animated);
}

void ScrollView::handlePan() {
  if (!scrollEnabled_) return;
  auto keep = shared();
  const GestureState state = pan_->state();
  if (state == GestureState::Began) {
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    if (auto* d = delegate()) d->scrollViewWillBeginDragging(*this);
  }
  if (state == GestureState::Began || state == GestureState::Changed) {
    const Point t = pan_->translationInView(nullptr);
    // Content follows the finger; horizontal only when the content is wider.
    Point o{dragStartOffset_.x - (contentSize_.width > bounds().width() ? t.x : 0), dragStartOffset_.y - t.y};
    setContentOffset(clamped(o));
    return;
  }
  if (state == GestureState::Ended || state == GestureState::Cancelled) {
    dragging_ = false;
    if (paging_ && bounds().width() > 0) {
      const double page = std::round(contentOffset().x / bounds().width());
      setContentOffset(clamped({page * bounds().width(), contentOffset().y}));
    }
    if (auto* d = delegate()) {
      d->scrollViewDidEndDragging(*this, false);
    }
  }
}

}  // namespace plat::ui
