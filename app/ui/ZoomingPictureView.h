// ZoomingPictureView: the base of the full-screen picture browsers. A
// black view the size of the key window holding a zooming scroll view
// (scale 1 to 2, no indicators) around one aspect-fit picture and a grey
// spinner over it. A double tap zooms to twice the size around the tapped
// point, or back to 1; the picture stays centred while zoomed; closing
// shrinks the picture back onto the rectangle of the key window it grew
// from, as it shows at the current scroll position, while the view fades
// out, then the view leaves its superview. The browsers derive from it and
// add their own gestures and steps. Held by std::shared_ptr; main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace plat::ui {
class ActivityIndicatorView;
class ImageView;
class LongPressGestureRecognizer;
class TapGestureRecognizer;
}  // namespace plat::ui

class ZoomingPictureView : public plat::ui::View, public plat::ui::ScrollViewDelegate {
 public:
  static constexpr double kMinimumZoomScale = 1.0;
  static constexpr double kMaximumZoomScale = 2.0;
  static constexpr double kDoubleTapScale = 2;
  static constexpr double kMoveSeconds = 0.5;
  static constexpr double kLongPressSeconds = 1.0;

  // Framed to the key window's bounds (the main screen's without one), black.
  explicit ZoomingPictureView(const plat::ui::Rect& fromRect);
  ~ZoomingPictureView() override;

  const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<plat::ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<plat::ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  // Where the picture grew from, in key-window coordinates.
  plat::ui::Rect fromRect() const { return fromRect_; }

  // Double tap: back to scale 1 when zoomed, else twice the size around
  // the tap's place in the scroll view.
  virtual void scaleImageView(plat::ui::TapGestureRecognizer& tap);
  // Zooms to the rectangle of the scroll view's size divided by `scale`,
  // centred on the point.
  void zoomScrollView(plat::ui::ScrollView& scrollView, plat::ui::Point point, double scale, bool animated);
  // Closes (see above).
  virtual void removeFromSuperviewAnimation();

  std::shared_ptr<plat::ui::View> viewForZoomingInScrollView(plat::ui::ScrollView& scrollView) override;
  void scrollViewDidZoom(plat::ui::ScrollView& scrollView) override;

 protected:
  // The scroll view filling the view, with the image view at the source
  // rectangle inside it.
  void addScrollView();
  // The grey spinner, hidden, centred on the scroll view and inside it.
  void addActivityIndicator();
  // A double tap that zooms; the pop-up form also has a single tap that
  // closes (waiting for the double tap to fail) and a long press.
  void addDoubleTap();
  void addPopUpGestures();
  virtual void handleLongPressed(plat::ui::LongPressGestureRecognizer& press) { (void)press; }
  // The picture moves to the view's bounds in 0.5 s; `done` runs at the end.
  void growImageView(std::function<void()> done);
  // At the end of the closing, once the view has left its superview.
  virtual void didClose() {}
  void showActivity(bool on);

 private:
  plat::ui::Rect fromRect_;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::shared_ptr<plat::ui::ImageView> imageView_;
  std::shared_ptr<plat::ui::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<plat::ui::TapGestureRecognizer> doubleTap_;
};
