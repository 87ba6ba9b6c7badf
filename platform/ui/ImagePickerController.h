// ImagePickerController: the system's photo library and camera picker, a
// navigation stack that the application presents and may push its own
// pages on (a preview before sending). It shows the library or the
// camera; what the user takes or chooses comes from whoever plays the user
// (the host or a test) through pick(), and goes to the delegate with its
// media type and original picture. Whether the camera may be used is
// plat::CameraAccess's business; the picker does not ask. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace plat::ui {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera };

// The still-image media type (the movie type is kMediaTypeMovie).
inline constexpr const char* kMediaTypeImage = "public.image";

// What one pick hands over: a picture (and, when editing is allowed, its
// square crop) or a movie file.
struct PickedMediaInfo {
  std::string mediaType;
  Image::Ptr originalImage;
  Image::Ptr editedImage;
  std::string mediaURL;
};

enum class ImagePickerCameraDevice { Rear, Front };
enum class ImagePickerCameraCaptureMode { Photo, Video };
// The recording sizes the camera offers.
enum class ImagePickerQualityType { High, Medium, Low, Type640x480 };

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const PickedMediaInfo& info) {
    (void)picker;
    (void)info;
  }
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker) { (void)picker; }
};

class ImagePickerController : public NavigationController {
 public:
  ImagePickerController();

  // Whether the device offers the source (both do unless the host or a
  // test says otherwise); a picker keeps its default source when asked
  // for one that is not there.
  static bool isSourceTypeAvailable(ImagePickerSourceType type);
  static void setSourceTypeAvailable(ImagePickerSourceType type, bool available);
  // Both sources available again.
  static void resetAvailabilityForTesting();

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  ImagePickerControllerDelegate* delegate() const { return delegate_.lock().get(); }

  // Editing: a picked picture goes through the square crop (pushed on the
  // picker) before the delegate hears of it; a movie through the trimmer,
  // which hands it on as it is.
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool on) { allowsEditing_ = on; }
  // The camera's recording settings; they only matter for the camera.
  ImagePickerCameraDevice cameraDevice() const { return cameraDevice_; }
  void setCameraDevice(ImagePickerCameraDevice d) { cameraDevice_ = d; }
  ImagePickerCameraCaptureMode cameraCaptureMode() const { return captureMode_; }
  void setCameraCaptureMode(ImagePickerCameraCaptureMode m) { captureMode_ = m; }
  ImagePickerQualityType videoQuality() const { return videoQuality_; }
  void setVideoQuality(ImagePickerQualityType q) { videoQuality_ = q; }
  // Seconds; 0: no limit.
  double videoMaximumDuration() const { return videoMaximumDuration_; }
  void setVideoMaximumDuration(double s) { videoMaximumDuration_ = s; }
  // Shown over the camera's picture.
  std::shared_ptr<View> cameraOverlayView() const { return cameraOverlay_; }
  void setCameraOverlayView(std::shared_ptr<View> v);
  // The square crop on screen while a picked picture is being edited.
  std::shared_ptr<class ImageCropperViewController> cropper() const { return cropper_; }

  // ---- The user, played by the host and tests ----
  // A picture taken or chosen; refused (false) for a media type the
  // picker does not offer or no picture.
  // With editing allowed the crop screen comes up and the delegate hears
  // of the pick when the crop is confirmed (a cancelled crop returns to
  // the picker).
  bool pick(const Image::Ptr& image, const std::string& mediaType = kMediaTypeImage);
  // A movie file recorded or chosen; refused when the picker does not
  // offer movies.
  bool pickMovie(const std::string& path);
  void cancel();

 private:
  class Cropping;
  void deliver(const PickedMediaInfo& info);
  void finishCropping();

  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  std::vector<std::string> mediaTypes_{kMediaTypeImage};
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  bool allowsEditing_ = false;
  ImagePickerCameraDevice cameraDevice_ = ImagePickerCameraDevice::Rear;
  ImagePickerCameraCaptureMode captureMode_ = ImagePickerCameraCaptureMode::Photo;
  ImagePickerQualityType videoQuality_ = ImagePickerQualityType::Medium;
  double videoMaximumDuration_ = 0;
  std::shared_ptr<View> cameraOverlay_;
  std::shared_ptr<ImageCropperViewController> cropper_;
  std::shared_ptr<Cropping> cropping_;
};

}  // namespace plat::ui
