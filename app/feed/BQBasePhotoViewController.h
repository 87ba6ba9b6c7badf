// BQBasePhotoViewController: the base of the screens that take one picture
// from the user: initPhoto asks where it comes from (a sheet of the camera,
// the photo library, or both, by baseSourceType: 1 the camera only, 2 the
// library only, any other value both), photoCamera and photoAlbumr open the
// system picker (editing allowed), and the picked picture reaches the
// backImage hook once the picker is gone: the edited square when
// allowsEditing is YES (as the view's load sets it), else the picture as
// taken. Closing the picker, by a pick or a cancel, gives the status bar
// its light look again. A source the device lacks is told in an alert.
// Subclasses override backImage and may override the sheet's and the
// picker's answers. Held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "app/core/BaseViewController.h"
#include "app/ui/BQActionSheet.h"
#include "platform/ui/ImagePickerController.h"

inline constexpr int32_t kPhotoSourceCamera = 1;
inline constexpr int32_t kPhotoSourceAlbum = 2;

class BQBasePhotoViewController : public BaseViewController,
                                  public BQActionSheetDelegate,
                                  public plat::ui::ImagePickerControllerDelegate {
 public:
  void viewDidLoad() override;

  int32_t baseSourceType() const { return baseSourceType_; }
  void setBaseSourceType(int32_t type) { baseSourceType_ = type; }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool on) { allowsEditing_ = on; }

  // The sheet of the sources baseSourceType offers.
  void initPhoto();
  // The photo library (or the alert that there is none).
  void photoAlbumr();
  // The camera (or the alert that there is none).
  void photoCamera();
  // The picked picture; nothing in the base.
  virtual void backImage(const plat::ui::Image::Ptr& image) { (void)image; }

  // The screens that offer their sources their own way (the picture grids
  // of the course screens) keep this; it shows nothing here.
  virtual void offerPictureSource() {}

  // ---- The sheet and the picker ----
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                          const plat::ui::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) override;

 private:
  void presentPicker(plat::ui::ImagePickerSourceType source);

  int32_t baseSourceType_ = 0;
  bool allowsEditing_ = false;
};
