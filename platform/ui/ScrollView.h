// ScrollView: a view whose bounds origin is the offset of a larger
// content: content size, offset and insets, scrolling by a pan of the
// finger or in code (animated moves finish on the main loop's clock),
// paging, zooming of the view its delegate names, and a delegate told of
// scrolls, drags and zooms. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/View.h"

namespace plat::ui {

class PanGestureRecognizer;
class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  // The view that zooms; none: the scroll view does not zoom.
  virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
  virtual void scrollViewDidZoom(ScrollView&) {}
  virtual void scrollViewDidEndZooming(ScrollView&, View* view, double scale) {
    (void)view;
    (void)scale;
  }
};

class ScrollView : public View {
 public:
  explicit ScrollView(const Rect& frame = Rect());
  ~ScrollView() override;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // Set at once. A paging scroll view moved inside an animations block is
  // drawn sliding from where it showed to the new offset over the block's
  // time (eased in and out), as a phone shows the move; its pages are all
  // laid out, so what lies between shows. Others, which lay out only what
  // their resting offset shows (a table's rows), are drawn there at once.
  void setContentOffset(Point offset);
  // Animated: the offset is set at once (a paging one is drawn sliding
  // there over 0.3 s), the delegate hears the end of the scrolling
  // animation after 0.3 s of clock time.
  void setContentOffset(Point offset, bool animated);
  // The offset drawn now: the offset, but while a slide to it runs.
  Point drawnContentOffset() const;
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& insets) { contentInset_ = insets; }
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(const EdgeInsets& insets) { indicatorInsets_ = insets; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on);
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool on) { paging_ = on; }
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool alwaysBounceVertical() const { return bounceVertical_; }
  void setAlwaysBounceVertical(bool on) { bounceVertical_ = on; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool on) { scrollsToTop_ = on; }
  bool isDragging() const { return dragging_; }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
  ScrollViewDelegate* delegate() const { return delegate_.lock().get(); }
  std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }

  // ---- Observers (pull-to-refresh and other views that follow the
  // scrolling besides the delegate) ----
  enum class ScrollEvent { DidScroll, WillBeginDragging, DidEndDragging, DidEndDecelerating, ContentSizeDidChange };
  using ScrollObserver = std::function<void(ScrollView&, ScrollEvent)>;
  uint64_t addScrollObserver(ScrollObserver observer);
  void removeScrollObserver(uint64_t id);

  // The largest offset the content allows (insets included).
  Point maximumContentOffset() const;
  Point minimumContentOffset() const;
  // Scrolls the least needed to show `rect` (content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);

  // ---- Zooming ----
  double minimumZoomScale() const { return minZoom_; }
  void setMinimumZoomScale(double s) { minZoom_ = s; }
  double maximumZoomScale() const { return maxZoom_; }
  void setMaximumZoomScale(double s) { maxZoom_ = s; }
  double zoomScale() const { return zoom_; }
  // Scales the delegate's zooming view (kept at the content's origin) to
  // `scale` within the limits; the content size follows it. Animated: the
  // delegate hears the end of the zoom after 0.3 s of clock time. A scale
  // it already has changes nothing and is not told.
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that `rect` (in the zooming view's coordinates) fills the
  // bounds as far as the limits allow, centred on it.
  void zoomToRect(const Rect& rect, bool animated);
  // A two-finger pinch that scales the zoom by `factor` over `steps`
  // moves: the delegate hears did-zoom for each and did-end-zooming once.
  void pinch(double factor, int steps = 4);

  // The user tapped the status bar: back to the top (animated) when the
  // scroll view scrolls to top.
  void scrollToTop();

 protected:
  // Called after every change of the offset.
  virtual void contentOffsetDidChange() {}
  Point drawnBoundsOrigin() const override { return drawnContentOffset(); }

 private:
  void handlePan();
  Point clamped(Point offset) const;
  void installPan();

  void afterAnimation(std::function<void(ScrollView&)> done);
  void notify(ScrollEvent event);
  // Beyond the edges a drag moves the content by half the finger's way.
  Point rubberBanded(Point offset) const;
  // Applies a zoom scale; false without a view to zoom.
  bool applyZoom(double scale);

  std::vector<std::pair<uint64_t, ScrollObserver>> observers_;
  uint64_t nextObserver_ = 1;

  Size contentSize_;
  double minZoom_ = 1;
  double maxZoom_ = 1;
  double zoom_ = 1;
  EdgeInsets contentInset_;
  EdgeInsets indicatorInsets_;
  bool scrollEnabled_ = true;
  bool paging_ = false;
  bool bounces_ = true;
  bool bounceVertical_ = false;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool scrollsToTop_ = true;
  bool dragging_ = false;
  Point dragStartOffset_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  // A paging move being drawn: from where it showed to the offset set.
  struct Slide {
    Point from;
    Point to;
    MonoTime begin{};
    double seconds = 0;
  };
  std::optional<Slide> slide_;
  std::shared_ptr<PanGestureRecognizer> pan_;
};

}  // namespace plat::ui
