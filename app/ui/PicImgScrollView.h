// PicImgScrollView: one page of the big-picture viewer: a zooming scroll
// view (scale 0.1 to 2.0, its own delegate) that downloads one big picture
// under a loading ring. When only the small picture is in the image cache,
// it shows at half the screen's width meanwhile and grows into the big
// picture's place in 0.3 s once that arrives. Double taps zoom to 2.0
// around the tap or back to 1 (not while loading or growing); a page
// pinched below its size springs back to 1. Single taps and long presses
// go to the owner through two blocks, with the big picture's view. Held by
// std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"

namespace plat::ui {
class ImageView;
class Label;
class LongPressGestureRecognizer;
class TapGestureRecognizer;
}  // namespace plat::ui

class PicImgScrollView : public plat::ui::ScrollView, public plat::ui::ScrollViewDelegate {
 public:
  using ImageViewBlock = std::function<void(const std::shared_ptr<plat::ui::ImageView>& imageView)>;

  static constexpr double kMinimumZoomScale = 0.1;
  static constexpr double kMaximumZoomScale = 2.0;
  static constexpr double kGrowSeconds = 0.3;
  static constexpr double kLoadingSide = 100;
  static constexpr double kLongPressSeconds = 1.0;

  // The page as its own delegate with its zoom limits.
  static std::shared_ptr<PicImgScrollView> initWithFrame(const plat::ui::Rect& frame);
  explicit PicImgScrollView(const plat::ui::Rect& frame);
  ~PicImgScrollView() override;

  // Builds the page's content and starts the big picture's download; the
  // big picture's view gets `tag`.
  void initWithBigImgUrl(const std::string& bigImgStr, const std::string& smallImageUrl, int64_t tag);
  // Back to scale 1 at once.
  void resetZoom();
  static plat::ui::Rect frameWithW(double w, double h, plat::ui::Point center);
  void startLoading();
  void endLoading();
  void smallToDoScaleAnimation(const plat::ui::Image::Ptr& image);
  void addSmallView(const std::string& smallImgStr, const std::string& bigImgStr);

  void tap_single_imageViewTap(plat::ui::TapGestureRecognizer& tap);
  void tap_double_imageViewTap(plat::ui::TapGestureRecognizer& tap);
  void handleLongPressed(plat::ui::LongPressGestureRecognizer& press);

  std::shared_ptr<plat::ui::View> viewForZoomingInScrollView(plat::ui::ScrollView& scrollView) override;
  void scrollViewDidZoom(plat::ui::ScrollView& scrollView) override;
  void scrollViewDidEndZooming(plat::ui::ScrollView& scrollView, plat::ui::View* view, double scale) override;

  const ImageViewBlock& singleTapClick() const { return singleTapClick_; }
  void setSingleTapClick(ImageViewBlock block) { singleTapClick_ = std::move(block); }
  const ImageViewBlock& longTapClick() const { return longTapClick_; }
  void setLongTapClick(ImageViewBlock block) { longTapClick_ = std::move(block); }
  bool isDoubleClickZoom() const { return isDoubleClickZoom_; }
  void setIsDoubleClickZoom(bool on) { isDoubleClickZoom_ = on; }

  const std::string& bigImgStr() const { return bigImgStr_; }
  bool isAnimate() const { return isAnimate_; }
  const std::shared_ptr<plat::ui::ImageView>& bigImgView() const { return bigImgView_; }
  // Present only while the small picture stands in for the big one.
  const std::shared_ptr<plat::ui::ImageView>& smallView() const { return smallView_; }
  const std::shared_ptr<plat::ui::View>& loadingView() const { return loadingView_; }
  const std::shared_ptr<plat::ui::Label>& loadProgressView() const { return loadProgressView_; }
  // Made on first read: one tap, and two taps.
  const std::shared_ptr<plat::ui::TapGestureRecognizer>& tap_single_imageViewGesture();
  const std::shared_ptr<plat::ui::TapGestureRecognizer>& tap_double_imageViewGesture();

 private:
  void bigImageArrived(const plat::ui::Image::Ptr& image);
  // A recognizer of `taps` taps that calls `action` on the page it is on.
  static std::shared_ptr<plat::ui::TapGestureRecognizer> makeTap(
      int taps, void (PicImgScrollView::*action)(plat::ui::TapGestureRecognizer&));

  std::string bigImgStr_;
  bool isAnimate_ = false;
  std::shared_ptr<plat::ui::ImageView> smallView_;
  bool isDoubleClickZoom_ = false;
  std::shared_ptr<plat::ui::ImageView> bigImgView_;
  ImageViewBlock singleTapClick_;
  ImageViewBlock longTapClick_;
  std::shared_ptr<plat::ui::TapGestureRecognizer> singleTap_;
  std::shared_ptr<plat::ui::TapGestureRecognizer> doubleTap_;
  std::shared_ptr<plat::ui::Label> loadProgressView_;
  std::shared_ptr<plat::ui::View> loadingView_;
};
