// QDPhotoView: one full-screen page of the paging picture viewer
// (BQImageArrayView) for one BQImageArrayModel: a zooming scroll view
// (its delegate is the page) around one aspect-fit image view, and a white
// spinner that turns until the big picture is shown. Loading (once) shows
// the thumbnail when it is a web address, then the big picture (a web
// address, or a picture of the bundle by name); a thumbnail address that
// gives no picture stops there, spinner turning. Once the big picture is
// in, the picture is laid out at its size fitted to the screen, zooming
// from 1 up to the larger of the screen's height over the picture's and
// twice its width over the picture's (20 at most). The page the viewer
// opens at grows its picture out of `fromRect` in 0.3 s. A double tap
// zooms to the 50 × 50 points around the tap or back; a single tap shrinks
// the picture back onto `fromRect` on the screen while the page fades to
// half, then runs the close block (the page does not remove itself); a
// long press of a second offers to save the picture, with the watermark at
// twice its size, to the saved-photos album. Made by initWithModel; held
// by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/BQActionSheet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class BQImageArrayModel;
namespace plat::ui {
class ActivityIndicatorView;
class ImageView;
class LongPressGestureRecognizer;
class TapGestureRecognizer;
}  // namespace plat::ui

class QDPhotoView : public plat::ui::View, public plat::ui::ScrollViewDelegate, public BQActionSheetDelegate {
 public:
  static constexpr double kMinimumZoomScale = 1;
  static constexpr double kZoomLimit = 20;
  static constexpr double kMoveSeconds = 0.3;
  static constexpr double kClosedAlpha = 0.5;
  static constexpr double kTapZoomSide = 50;
  static constexpr double kLongPressSeconds = 1;
  static constexpr double kMarkScale = 2;

  // A page of the main screen's size for the picture; empty until loaded.
  static std::shared_ptr<QDPhotoView> initWithModel(std::shared_ptr<BQImageArrayModel> model,
                                                    const plat::ui::Rect& fromRect);
  // Use initWithModel: the page is its scroll view's delegate.
  QDPhotoView(std::shared_ptr<BQImageArrayModel> model, const plat::ui::Rect& fromRect);
  ~QDPhotoView() override;

  const std::shared_ptr<BQImageArrayModel>& model() const { return model_; }
  // Screen coordinates the page opens from and closes to.
  plat::ui::Rect fromRect() const { return fromRect_; }
  const std::function<void()>& closeBlock() const { return closeBlock_; }
  void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
  // The page the viewer opens at: its first layout after the big picture
  // runs the opening; that layout clears it.
  bool fristLoadBigIma() const { return fristLoadBigIma_; }
  void setFristLoadBigIma(bool on) { fristLoadBigIma_ = on; }
  const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<plat::ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<plat::ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  // The fitted size of the picture at the last layout.
  plat::ui::Size minSize() const { return minSize_; }
  // Loading has started (it starts once).
  bool isBigLoaded() const { return isBigLoaded_; }

  // Starts loading the thumbnail and then the big picture; nothing the
  // second time.
  void loadBigIma();
  // Back to the minimum zoom, animated.
  void minScale();
  // The closing (see above); the close block runs at its end.
  void removeFromSuperviewAnimation();

  // ---- Gestures and saving ----
  void tapHandler(plat::ui::TapGestureRecognizer& tap);
  void handleLongPressed(plat::ui::LongPressGestureRecognizer& press);
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  // The picture with the watermark into the saved-photos album; the result
  // shows over the page for 2 s.
  void saveImageToPhotos(const plat::ui::Image::Ptr& image);
  void imageDidFinishSavingWithError(const std::optional<std::string>& error);

  // ---- Layout ----
  // Lays the arrived picture out (and runs the opening on the first page).
  void initView();
  void setMaxMinZoomScale();
  // Keeps a picture smaller than the page in its middle at every zoom.
  void centerContent();

  std::shared_ptr<plat::ui::View> viewForZoomingInScrollView(plat::ui::ScrollView& scrollView) override;
  void scrollViewDidZoom(plat::ui::ScrollView& scrollView) override;

 private:
  void build();
  void addGestures();
  void loadBigIma1();
  void stopActivity();
  std::weak_ptr<QDPhotoView> weakSelf();

  std::shared_ptr<BQImageArrayModel> model_;
  plat::ui::Rect fromRect_;
  std::function<void()> closeBlock_;
  bool fristLoadBigIma_ = false;
  bool isBigLoaded_ = false;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::shared_ptr<plat::ui::ImageView> imageView_;
  std::shared_ptr<plat::ui::ActivityIndicatorView> activityIndicator_;
  plat::ui::Size minSize_;
};
