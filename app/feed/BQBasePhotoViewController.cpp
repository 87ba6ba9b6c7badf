/*
 * Leads from a choice of source to one picture handed to backImage. initPhoto shows the sheet, its
 * answer goes to photoCamera or photoAlbumr, and both end in presentPicker, with this object as
 * the delegate of sheet and picker. The sheet's titles and the reading of its button index both
 * depend on baseSourceType_, so it must not change while the sheet is up.
 */
#include "app/feed/BQBasePhotoViewController.h"

#include <string>
#include <vector>

#include "app/feed/FeedTexts.h"
#include "platform/ui/Application.h"

namespace basephoto {
namespace ui = plat::ui;

constexpr const char* kCancelKey = "cancel";
constexpr const char* kCameraKey = "camera";
constexpr const char* kPhotoKey = "photo";
constexpr const char* kNoLibraryKey = "noCameraAndNoPhoto";
constexpr const char* kNoCameraKey = "noCameraGongNeng";

void lightStatusBar() { ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent); }

}  // namespace basephoto

void BQBasePhotoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Overwrites whatever was set before the view loaded; a subclass that wants the original picture
  // has to turn this off after calling the base viewDidLoad.
  allowsEditing_ = true;
}

void BQBasePhotoViewController::initPhoto() {
  using namespace basephoto;
  std::vector<std::string> titles;
  // The order of the titles is what actionSheetClickedButtonAtIndex decodes: index 0 is the
  // library for an album-only screen and the camera otherwise, and index 1 counts only when both
  // are offered.
  if (baseSourceType_ == kPhotoSourceCamera) {
    titles = {feedtexts::text(kCameraKey)};
  } else if (baseSourceType_ == kPhotoSourceAlbum) {
    titles = {feedtexts::text(kPhotoKey)};
  } else {
    titles = {feedtexts::text(kCameraKey), feedtexts::text(kPhotoKey)};
  }
  auto sheet = BQActionSheet::create(std::nullopt,
                                     std::static_pointer_cast<BQActionSheetDelegate>(
                                         std::static_pointer_cast<BQBasePhotoViewController>(shared_from_this())),
                                     feedtexts::text(kCancelKey), std::nullopt, titles);
  sheet->showInView(view().get());
}

void BQBasePhotoViewController::actionSheetClickedButtonAtIndex(BQActionSheet&, int64_t buttonIndex) {
  if (baseSourceType_ == kPhotoSourceCamera) {
    if (buttonIndex == 0) photoCamera();
  } else if (baseSourceType_ == kPhotoSourceAlbum) {
    if (buttonIndex == 0) photoAlbumr();
  } else if (buttonIndex == 0) {
    photoCamera();
  } else if (buttonIndex == 1) {
    photoAlbumr();
  }
}

void BQBasePhotoViewController::photoAlbumr() {
  if (!plat::ui::ImagePickerController::isSourceTypeAvailable(plat::ui::ImagePickerSourceType::PhotoLibrary)) {
    showAlert(feedtexts::text(basephoto::kNoLibraryKey));
    return;
  }
  presentPicker(plat::ui::ImagePickerSourceType::PhotoLibrary);
}

void BQBasePhotoViewController::photoCamera() {
  if (!plat::ui::ImagePickerController::isSourceTypeAvailable(plat::ui::ImagePickerSourceType::Camera)) {
    showAlert(feedtexts::text(basephoto::kNoCameraKey));
    return;
  }
  presentPicker(plat::ui::ImagePickerSourceType::Camera);
}

void BQBasePhotoViewController::presentPicker(plat::ui::ImagePickerSourceType source) {
  auto picker = std::make_shared<plat::ui::ImagePickerController>();
  picker->setDelegate(std::static_pointer_cast<plat::ui::ImagePickerControllerDelegate>(
      std::static_pointer_cast<BQBasePhotoViewController>(shared_from_this())));
  // The picker always offers editing; allowsEditing_ merely decides which of the two pictures is
  // taken from the answer.
  picker->setAllowsEditing(true);
  picker->setSourceType(source);
  presentViewController(picker, true);
}

void BQBasePhotoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    plat::ui::ImagePickerController& picker, const plat::ui::PickedMediaInfo& info) {
  const plat::ui::Image::Ptr picture = allowsEditing_ ? info.editedImage : info.originalImage;
  std::weak_ptr<BQBasePhotoViewController> weak =
      std::static_pointer_cast<BQBasePhotoViewController>(shared_from_this());
  // The picture is captured by pointer because info is only a reference. The hook waits for the
  // dismissal to end, so an override can present a screen of its own; a screen gone by then gets
  // nothing.
  picker.dismissViewControllerAnimated(true, [weak, picture] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->backImage(picture);
    basephoto::lightStatusBar();
  });
}

void BQBasePhotoViewController::imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
  basephoto::lightStatusBar();
}
