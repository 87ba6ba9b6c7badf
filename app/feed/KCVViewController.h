// KCVViewController: the camera screen behind a new post, the root of the
// camera flow (plat::ui::CameraCaptureController) that the home screens
// present. A square live preview of the recording component
// (plat::ui::CameraRecorder, whose delegate the screen is while it
// exists), a record ring that records while it is held (up to
// `maxVideoTime`), a press of at most `minVideoTime` giving a picture (the
// clip's first frame) instead of a video, an album button that picks a
// saved photo or video, a flip button and a close button. Exactly one
// result, a picture or a video's file path, goes to the flow's delegate.
// Main thread; the progress timer and the delayed stop are main-loop
// timers on plat::Clock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/MainLoop.h"
#include "platform/ui/CameraRecorder.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageCropper.h"
#include "platform/ui/ImagePickerController.h"

namespace plat::ui {
class CircularProgressView;
class CounterLabel;
class ImageView;
class LongPressGestureRecognizer;
class MovieExportSession;
}  // namespace plat::ui

class KCVViewController : public BaseViewController,
                          public plat::ui::CameraRecorderDelegate,
                          public plat::ui::GestureRecognizerDelegate,
                          public plat::ui::ImagePickerControllerDelegate,
                          public plat::ui::ImageCropperDelegate {
 public:
  // What the current press yields.
  static constexpr int kOutUndecided = -1;
  static constexpr int kOutPicture = 1;
  static constexpr int kOutVideo = 2;

  KCVViewController();
  ~KCVViewController() override;

  bool needTabBar() override { return false; }
  bool needTitleBar() override { return false; }
  bool needStatusBar() override { return false; }
  bool needTitleBarOpacity() override { return true; }
  bool needChangeTitleBarOpacity() override { return true; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  double maxVideoTime() const { return maxVideoTime_; }
  void setMaxVideoTime(double s) { maxVideoTime_ = s; }
  double minVideoTime() const { return minVideoTime_; }
  void setMinVideoTime(double s) { minVideoTime_ = s; }
  int cameraOutType() const { return cameraOutType_; }
  double passTimeCount() const { return passTimeCount_; }
  double halfViewHeight() const { return halfViewHeight_; }
  const plat::ui::CameraRecording& currentVideo() const { return currentVideo_; }

  const std::shared_ptr<plat::ui::View>& previewView() const { return previewView_; }
  const std::shared_ptr<plat::ui::View>& topContainerView() const { return topContainerView_; }
  const std::shared_ptr<plat::ui::View>& bottomContainerView() const { return bottomContainerView_; }
  const std::shared_ptr<plat::ui::CircularProgressView>& progress() const { return progress_; }
  const std::shared_ptr<plat::ui::ImageView>& fontView() const { return fontView_; }
  const std::shared_ptr<plat::ui::ImageView>& touchImageView() const { return touchImageView_; }
  const std::shared_ptr<plat::ui::CounterLabel>& counterLabel() const { return counterLabel_; }
  const std::shared_ptr<plat::ui::LongPressGestureRecognizer>& longPressGestureRecognizer() const {
    return longPress_;
  }
  const std::shared_ptr<plat::ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<plat::ui::Button>& flipButton() const { return flipButton_; }
  const std::shared_ptr<plat::ui::Button>& albumButton() const { return albumButton_; }

  // ---- Results ----
  void outPutImage(const plat::ui::Image::Ptr& image);
  void outPutVideo(const std::string& path);

  // ---- Operations ----
  // The first frame of the movie at `url` ("file://" + path or a path),
  // upright; null without one.
  static plat::ui::Image::Ptr getImage(const std::string& url);
  // Exports `input` at medium quality as a QuickTime movie to `output`;
  // `handler` runs with the session only when the export completed.
  static void convertVideoQuailtyWithInputURL(
      const std::string& input, const std::string& output,
      std::function<void(const std::shared_ptr<plat::ui::MovieExportSession>&)> handler);
  // A picture narrower than 640 unchanged, else scaled so that its
  // shorter side is 640.
  static plat::ui::Image::Ptr imageByScalingToMaxSize(const plat::ui::Image::Ptr& image);
  static plat::ui::Image::Ptr imageByScalingAndCroppingForSourceImage(const plat::ui::Image::Ptr& image,
                                                                     plat::ui::Size target);
  std::shared_ptr<plat::ui::Button> buildButton(const plat::ui::Rect& frame, const std::string& normalImgStr,
                                                const std::string& highlightImgStr,
                                                const std::string& selectedImgStr,
                                                std::function<void()> action, plat::ui::View& parentView);
  void setCameraMode(plat::ui::CameraRecorderMode mode);
  void openTouch();
  void stopCapture();
  void photoAlbumr();
  void dismissBtnPressed();
  void handleFlipButton();

  // ---- The recording component's reports ----
  void cameraRecorderDidStartPreview(plat::ui::CameraRecorder& recorder) override;
  void cameraRecorderWillStopPreview(plat::ui::CameraRecorder& recorder) override;
  void cameraRecorderDidFinishRecording(plat::ui::CameraRecorder& recorder,
                                        const plat::ui::CameraRecording& recording,
                                        const std::string& error) override;
  // A still photo from the component (photo mode): it goes through the
  // square crop before it is handed out.
  void didCapturePhoto(const plat::ui::Image::Ptr& photo);

  // ---- Picker and cropper ----
  void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                         const plat::ui::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) override;
  void imageCropperDidFinished(plat::ui::ImageCropperViewController& cropper,
                               plat::ui::Image::Ptr editedImage) override;
  void imageCropperDidCancel(plat::ui::ImageCropperViewController& cropper) override;

 private:
  void resetCapture();
  void handleLongPress(plat::ui::GestureRecognizer& recognizer);
  void rerecordTime();
  void endLongPass();
  void beginAimate();
  void endAimate();
  void endCapture();
  std::shared_ptr<KCVViewController> self();

  double maxVideoTime_ = 30;
  double minVideoTime_ = 1.5;
  bool allowsEditing_ = true;
  int cameraOutType_ = kOutUndecided;
  double passTimeCount_ = -1;
  double halfViewHeight_ = 0;
  plat::Timer timer_;
  plat::Timer delayedStop_;
  plat::ui::CameraRecording currentVideo_;

  std::shared_ptr<plat::ui::View> previewView_;
  std::shared_ptr<plat::ui::View> topContainerView_;
  std::shared_ptr<plat::ui::View> bottomContainerView_;
  std::shared_ptr<plat::ui::CircularProgressView> progress_;
  std::shared_ptr<plat::ui::ImageView> fontView_;
  std::shared_ptr<plat::ui::ImageView> touchImageView_;
  std::shared_ptr<plat::ui::CounterLabel> counterLabel_;
  std::shared_ptr<plat::ui::LongPressGestureRecognizer> longPress_;
  std::shared_ptr<plat::ui::Button> closeButton_;
  std::shared_ptr<plat::ui::Button> flipButton_;
  std::shared_ptr<plat::ui::Button> albumButton_;
};
