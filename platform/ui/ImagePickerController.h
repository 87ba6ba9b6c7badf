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

// The still-image media type.
inline constexpr const char* kMediaTypeImage = "public.image";

// What one pick hands over.
struct PickedMediaInfo {
  std::string mediaType;
  Image::Ptr originalImage;
};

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

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  ImagePickerControllerDelegate* delegate() const { return delegate_.lock().get(); }

  // ---- The user, played by the host and tests ----
  // A picture taken or chosen; refused (false) for a media type the
  // picker does not offer or no picture.
  bool pick(const Image::Ptr& image, const std::string& mediaType = kMediaTypeImage);
  void cancel();

 private:
  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  std::vector<std::string> mediaTypes_{kMediaTypeImage};
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

}  // namespace plat::ui
