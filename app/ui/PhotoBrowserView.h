// PhotoBrowserView: the photos and videos of a user's album one at a time,
// full screen on black over the key window. The tapped thumbnail grows to
// full screen in 0.5 s, each photo's full picture is shown or downloaded
// over its thumbnail, left and right swipes page through the album's
// shared list, and a left swipe past the last item posts
// "photoMoreRequest" and waits for the album screen's "photoNewLoad"
// (meanwhile swipes, double taps, long presses and the play button do
// nothing). A video item shows the play button, which presents the
// full-screen player from the presenting controller. A single tap shrinks
// the picture back onto the tapped place, in any state, and removes the
// browser. The caller adds it to the key window. Held by std::shared_ptr;
// main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/feed/Photo.h"
#include "app/ui/ZoomingPictureView.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"

namespace plat::ui {
class Button;
class Label;
class SwipeGestureRecognizer;
class ViewController;
}  // namespace plat::ui

class PhotoBrowserView : public ZoomingPictureView, public plat::ui::ActionSheetDelegate {
 public:
  static constexpr const char* kMoreRequestNotification = "photoMoreRequest";
  static constexpr const char* kNewLoadNotification = "photoNewLoad";
  static constexpr const char* kPlayImage = "my-video";
  static constexpr const char* kSaveTitle = "保存";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kLabelFont = "Helvetica-Bold";
  static constexpr double kLabelFontSize = 20;
  static constexpr double kPlaySide = 60;

  // Null when the index names no item of the list.
  static std::shared_ptr<PhotoBrowserView> initWithPhotoArray(std::shared_ptr<PhotoArray> photoArray,
                                                              int32_t curPhotoIdx, const plat::ui::Rect& fromRect,
                                                              std::shared_ptr<plat::ui::ViewController> controller);
  PhotoBrowserView(std::shared_ptr<PhotoArray> photoArray, int32_t curPhotoIdx, const plat::ui::Rect& fromRect,
                   std::shared_ptr<plat::ui::ViewController> controller);
  ~PhotoBrowserView() override;

  void initAllViews();
  void updateProgressShow();
  void dealCurrentPhoto();
  void handleLeftSwipes(plat::ui::SwipeGestureRecognizer& swipe);
  void handleRightSwipes(plat::ui::SwipeGestureRecognizer& swipe);
  void newPhotoLoaded(const plat::Notification& notification);
  void playVideo();
  void scaleImageView(plat::ui::TapGestureRecognizer& tap) override;

  int32_t currentPhotoIndex() const { return currentPhotoIndex_; }
  const std::shared_ptr<Photo>& currentPhoto() const { return currentPhoto_; }
  bool bWaitingNewDataNotify() const { return bWaitingNewDataNotify_; }
  const std::shared_ptr<plat::ui::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<plat::ui::Label>& labelProgress() const { return labelProgress_; }
  const std::shared_ptr<PhotoArray>& photoArray() const { return photoArray_; }
  const std::shared_ptr<plat::ui::ViewController>& controller() const { return controller_; }
  bool isObserving() const { return observing_; }

 protected:
  void handleLongPressed(plat::ui::LongPressGestureRecognizer& press) override;
  void didClose() override;

 private:
  // The step after an item's picture has grown to full screen.
  void showCurrentItem();
  void addSwipe(unsigned direction);
  void stopObserving();
  int32_t count() const;

  int32_t currentPhotoIndex_ = 0;
  std::shared_ptr<Photo> currentPhoto_;
  bool bWaitingNewDataNotify_ = false;
  std::shared_ptr<plat::ui::Button> playButton_;
  std::shared_ptr<PhotoArray> photoArray_;
  std::shared_ptr<plat::ui::ViewController> controller_;
  std::shared_ptr<plat::ui::Label> labelProgress_;
  bool observing_ = false;
};
