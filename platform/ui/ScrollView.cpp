#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/MainLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace plat::ui {

namespace {
constexpr double kScrollAnimationSeconds = 0.3;
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
  installPan();
}

ScrollView::~ScrollView() = default;

void ScrollView::installPan() {
  if (pan_) return;
  // The recognizer belongs to this view and reaches it through its view.
  pan_ = std::make_shared<PanGestureRecognizer>([](GestureRecognizer& g) {
    if (auto* self = dynamic_cast<ScrollView*>(g.view())) self->handlePan();
  });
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

void ScrollView::afterAnimation(std::function<void(ScrollView&)> done) {
  std::weak_ptr<Responder> weak = weak_from_this();
  MainLoop::main().postDelayed(seconds(kScrollAnimationSeconds), [weak, done = std::move(done)] {
    if (auto self = weak.lock()) done(*static_cast<ScrollView*>(self.get()));
  });
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  setContentOffset(offset);
  if (!animated) return;
  afterAnimation([](ScrollView& sv) {
    if (auto* d = sv.delegate()) d->scrollViewDidEndScrollingAnimation(sv);
  });
}

void ScrollView::setZoomScale(double scale, bool animated) {
  auto* d = delegate();
  std::shared_ptr<View> view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  if (!view) return;
  auto keep = shared();
  zoom_ = std::clamp(scale, std::min(minZoom_, maxZoom_), std::max(minZoom_, maxZoom_));
  const Size base = view->bounds().size;
  view->setTransform(AffineTransform::makeScale(zoom_, zoom_));
  view->setCenter({base.width * zoom_ / 2, base.height * zoom_ / 2});
  setContentSize({base.width * zoom_, base.height * zoom_});
  setContentOffset(clamped(contentOffset()));
  if (auto* dd = delegate()) dd->scrollViewDidZoom(*this);
  std::weak_ptr<Responder> weakView = view;
  auto ended = [weakView](ScrollView& sv) {
    auto v = weakView.lock();
    if (auto* dd = sv.delegate()) dd->scrollViewDidEndZooming(sv, static_cast<View*>(v.get()), sv.zoomScale());
  };
  if (animated) afterAnimation(ended);
  else ended(*this);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const Size b = bounds().size;
  setZoomScale(std::min(b.width / rect.width(), b.height / rect.height()), animated);
  setContentOffset(clamped({rect.midX() * zoom_ - b.width / 2, rect.midY() * zoom_ - b.height / 2}));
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
