/*
 * Keeps the scroll position as the origin of the view's bounds and routes its changes through
 * setContentOffset(), which tells the observers and then the delegate. Drags, zooms and
 * programmatic scrolls all end there, usually clamped to limits made from the content size, the
 * insets and the bounds. The stored offset jumps to its target at once; for paging views a slide
 * record lets drawnContentOffset() trail behind it. End-of-animation events come from timers and
 * not from the drawing.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <chrono>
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
  // Several setters call this as well as the constructor, so repeated calls must add no second
  // recognizer.
  if (pan_) return;
  // The recognizer belongs to this view and reaches it through its view.
  pan_ = std::make_shared<PanGestureRecognizer>([](GestureRecognizer& g) {
    if (auto* self = dynamic_cast<ScrollView*>(g.view())) self->handlePan();
  });
  addGestureRecognizer(pan_);
}

void ScrollView::setContentSize(Size size) {
  const bool changed = !(contentSize_ == size);
  contentSize_ = size;
  installPan();
  // Sent after the new size is stored, so observers can compute limits from it; setting an equal
  // size sends nothing.
  if (changed) notify(ScrollEvent::ContentSizeDidChange);
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  const Size b = bounds().size;
  // The max keeps the upper limit from falling below the lower one when the content is short. With
  // a top inset of 64, content 300 high and a view of 480, the sum gives -180 and the result is
  // -64. std::clamp in clamped() depends on this order.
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
  // An equal offset raises no event, which also ends the recursion when an observer sets the
  // offset it was just told of.
  if (b.origin == offset) return;
  double duration = 0;
  double delay = 0;
  if (paging_ && View::currentAnimationTiming(&duration, &delay) && duration > 0) {
    // The start must be read before the bounds change below, while the old offset or a running
    // slide still gives the drawn position.
    slide_ = Slide{drawnContentOffset(), offset, Clock::current().monotonicNow() + seconds(delay), duration};
  } else {
    slide_.reset();
  }
  b.origin = offset;
  setBounds(b);
  contentOffsetDidChange();
  // An observer or the delegate may drop the last outside reference to this view; this one holds
  // it until both are told.
  auto keep = shared();
  notify(ScrollEvent::DidScroll);
  if (auto* d = delegate()) d->scrollViewDidScroll(*this);
}

uint64_t ScrollView::addScrollObserver(ScrollObserver observer) {
  const uint64_t id = nextObserver_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void ScrollView::removeScrollObserver(uint64_t id) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [id](auto& o) { return o.first == id; }),
                   observers_.end());
}

void ScrollView::notify(ScrollEvent event) {
  // Observers may come and go while told.
  auto observers = observers_;
  for (auto& [id, observer] : observers) {
    // The loop runs over a copy, so the live list is checked each time: an observer removed by an
    // earlier one is skipped, and one added now waits for the next event.
    const bool still = std::any_of(observers_.begin(), observers_.end(), [id = id](auto& o) { return o.first == id; });
    if (still && observer) observer(*this, event);
  }
}

Point ScrollView::rubberBanded(Point o) const {
  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  // Vertical bouncing can be allowed for content that fits, which lets a short list be pulled to
  // refresh; horizontal bouncing needs content wider than the view.
  const bool vertical = bounces_ && (bounceVertical_ || contentSize_.height > bounds().height());
  const bool horizontal = bounces_ && contentSize_.width > bounds().width();
  auto band = [](double v, double low, double high, bool allowed) {
    if (!allowed) return std::clamp(v, low, high);
    // Half of the overshoot shows: with a limit of -64, a drag to -104 gives -84.
    if (v < low) return low + (v - low) / 2;
    if (v > high) return high + (v - high) / 2;
    return v;
  };
  return {band(o.x, lo.x, hi.x, horizontal), band(o.y, lo.y, hi.y, vertical)};
}

void ScrollView::afterAnimation(std::function<void(ScrollView&)> done) {
  std::weak_ptr<Responder> weak = weak_from_this();
  // The timer holds the view weakly, so nothing runs if it is gone by then. A later scroll does
  // not cancel it, so overlapping animations each report their end.
  MainLoop::main().postDelayed(seconds(kScrollAnimationSeconds), [weak, done = std::move(done)] {
    if (auto self = weak.lock()) done(*static_cast<ScrollView*>(self.get()));
  });
}

Point ScrollView::drawnContentOffset() const {
  const Point offset = contentOffset();
  // A slide shows only while the offset is where it goes.
  if (!slide_ || !(slide_->to == offset)) return offset;
  const double elapsed = std::chrono::duration<double>(Clock::current().monotonicNow() - slide_->begin).count();
  // Before a delayed slide begins the elapsed time is negative, and the clamp holds the drawing at
  // the start.
  const double t = std::clamp(elapsed / slide_->seconds, 0.0, 1.0);
  // Eases in and out: 0.075 of 0.3 seconds gives t = 0.25 and eased = 0.15625, so a slide from 0
  // to 320 is drawn at 50.
  const double eased = t * t * (3 - 2 * t);
  return {slide_->from.x + (offset.x - slide_->from.x) * eased, slide_->from.y + (offset.y - slide_->from.y) * eased};
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  // Taken before the plain overload below resets the slide, so a page turn that interrupts another
  // starts from where the content is drawn.
  const Point from = drawnContentOffset();
  const bool moves = !(contentOffset() == offset);
  setContentOffset(offset);
  if (!animated) return;
  if (paging_ && moves) slide_ = Slide{from, offset, Clock::current().monotonicNow(), kScrollAnimationSeconds};
  // Posted even if the offset did not move, so a delegate waiting for the end of an animated
  // scroll still hears it.
  afterAnimation([](ScrollView& sv) {
    if (auto* d = sv.delegate()) d->scrollViewDidEndScrollingAnimation(sv);
  });
}

bool ScrollView::applyZoom(double scale) {
  auto* d = delegate();
  std::shared_ptr<View> view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  // Without a delegate that names a view to zoom, the scale stays as it was and the callers stop
  // too.
  if (!view) return false;
  // Ordering the limits first keeps std::clamp valid even if the minimum is set above the maximum.
  zoom_ = std::clamp(scale, std::min(minZoom_, maxZoom_), std::max(minZoom_, maxZoom_));
  const Size base = view->bounds().size;
  view->setTransform(AffineTransform::makeScale(zoom_, zoom_));
  // Half the scaled size as centre puts the scaled view's top left corner at the content origin:
  // 200 by 100 at scale 2 gives centre (200, 100) and a content size of 400 by 200.
  view->setCenter({base.width * zoom_ / 2, base.height * zoom_ / 2});
  setContentSize({base.width * zoom_, base.height * zoom_});
  // Follows the new content size, because clamped() takes its limits from it.
  setContentOffset(clamped(contentOffset()));
  // Fetched again, since the calls above run observers and delegate code that may have replaced
  // the delegate.
  if (auto* dd = delegate()) dd->scrollViewDidZoom(*this);
  return true;
}

void ScrollView::setZoomScale(double scale, bool animated) {
  auto keep = shared();
  // Asked for the scale it has: nothing zooms and the delegate hears
  // nothing, so a delegate that settles the scale when a zoom ends is not
  // called again and again.
  if (std::clamp(scale, std::min(minZoom_, maxZoom_), std::max(minZoom_, maxZoom_)) == zoom_) return;
  if (!applyZoom(scale)) return;
  auto ended = [](ScrollView& sv) {
    auto* d = sv.delegate();
    std::shared_ptr<View> v = d ? d->viewForZoomingInScrollView(sv) : nullptr;
    if (d) d->scrollViewDidEndZooming(sv, v.get(), sv.zoomScale());
  };
  // The scale itself is applied at once either way; animated only delays the report of the end.
  if (animated) afterAnimation(ended);
  else ended(*this);
}

void ScrollView::pinch(double factor, int steps) {
  auto keep = shared();
  if (steps < 1) steps = 1;
  const double start = zoom_;
  for (int i = 1; i <= steps; ++i) {
    // Each step is a power of the factor applied to the starting scale: from 1 with factor 4 and 2
    // steps, the scales are 2 and 4. The last exponent is 1, so the end is the same for any number
    // of steps, and the delegate hears of the end once.
    if (!applyZoom(start * std::pow(factor, static_cast<double>(i) / steps))) return;
  }
  auto* d = delegate();
  std::shared_ptr<View> v = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  if (d) d->scrollViewDidEndZooming(*this, v.get(), zoom_);
}

void ScrollView::scrollToTop() {
  if (!scrollsToTop_) return;
  setContentOffset({contentOffset().x, minimumContentOffset().y}, true);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const Size b = bounds().size;
  // The smaller ratio lets the whole rectangle fit: 100 by 100 in a view of 320 by 480 gives 3.2,
  // not 4.8.
  setZoomScale(std::min(b.width / rect.width(), b.height / rect.height()), animated);
  // Uses zoom_ and not the ratio asked for, as the limits may have changed it. At 3.2 a rectangle
  // centred on x = 150 gives 150 * 3.2 - 160 = 320 before clamping.
  setContentOffset(clamped({rect.midX() * zoom_ - b.width / 2, rect.midY() * zoom_ - b.height / 2}));
}

void ScrollView::setScrollEnabled(bool on) {
  scrollEnabled_ = on;
  // Makes sure pan_ exists before it is used on the next line.
  installPan();
  pan_->setEnabled(on);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Point o = contentOffset();
  const Size b = bounds().size;
  // Moves only as far as needed: at offset 0 in a view 480 high, a rectangle from y = 500 to 540
  // gives offset 60, and one already in view leaves the offset alone.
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
    // Each change is worked out from this offset and the whole translation, so the rubber band is
    // not applied again to an offset it has already halved.
    dragStartOffset_ = contentOffset();
    notify(ScrollEvent::WillBeginDragging);
    if (auto* d = delegate()) d->scrollViewWillBeginDragging(*this);
  }
  if (state == GestureState::Began || state == GestureState::Changed) {
    const Point t = pan_->translationInView(nullptr);
    // Content follows the finger; horizontal only when the content is wider.
    Point o{dragStartOffset_.x - (contentSize_.width > bounds().width() ? t.x : 0), dragStartOffset_.y - t.y};
    setContentOffset(rubberBanded(o));
    return;
  }
  if (state == GestureState::Ended || state == GestureState::Cancelled) {
    // Cleared before the observers run, so they see the drag as over.
    dragging_ = false;
    // Observers first: a pull-to-refresh header changes the insets here,
    // and the content settles within them.
    notify(ScrollEvent::DidEndDragging);
    Point target = clamped(contentOffset());
    if (paging_ && bounds().width() > 0) {
      // Rounds to the nearest page: at width 320, offset 500 is 1.56 pages and settles at 640,
      // while 140 settles at 0.
      const double page = std::round(contentOffset().x / bounds().width());
      target = clamped({page * bounds().width(), target.y});
    }
    const bool decelerate = !(target == contentOffset());
    // Told before the content moves; with no distance left to settle, this is the last event of
    // the drag.
    if (auto* d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) return;
    // Clamped once more because the delegate may have changed the insets or the content size in
    // the call above.
    setContentOffset(clamped(target));
    afterAnimation([](ScrollView& sv) {
      sv.notify(ScrollEvent::DidEndDecelerating);
      if (auto* d = sv.delegate()) d->scrollViewDidEndDecelerating(sv);
    });
  }
}

}  // namespace plat::ui
