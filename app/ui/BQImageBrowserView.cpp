/*
 * Builds the viewer in one of two ways and handles saving from it. Both factories create the
 * object first and add its views afterwards; the pop-up one then starts the growth, whose callback
 * begins the download. A long press leads through the action sheet to the save and on to the
 * result message. Callbacks that may outlast the viewer hold it weakly and do nothing once it is
 * gone.
 */
#include "app/ui/BQImageBrowserView.h"

#include "app/core/LangUtil.h"
#include "app/ui/PictureSaving.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

BQImageBrowserView::BQImageBrowserView(const plat::ui::Rect& fromRect, std::string pathBig)
    : ZoomingPictureView(fromRect), pathBig_(std::move(pathBig)) {}

std::shared_ptr<BQImageBrowserView> BQImageBrowserView::initWithImage(const plat::ui::Image::Ptr& image) {
  auto browser = std::make_shared<BQImageBrowserView>(plat::ui::Rect(), "");
  browser->initAllViews();
  browser->imageView()->setImage(image);
  // No growth animation runs here to size the picture, so it is given the full bounds directly.
  browser->imageView()->setFrame(browser->bounds());
  browser->addDoubleTap();
  return browser;
}

std::shared_ptr<BQImageBrowserView> BQImageBrowserView::initWithThumbnail(const plat::ui::Image::Ptr& thumbnail,
                                                                       const std::string& pathBig,
                                                                       const plat::ui::Rect& fromRect) {
  auto browser = std::make_shared<BQImageBrowserView>(fromRect, pathBig);
  browser->initAllViews();
  browser->imageView()->setImage(thumbnail);
  // Needs the thumbnail already set, since the download later reuses the shown image as its
  // placeholder. It also calls shared(), so it runs here and not in the constructor, before a
  // shared pointer owns the object.
  browser->open();
  browser->addPopUpGestures();
  return browser;
}

void BQImageBrowserView::initAllViews() {
  addScrollView();
  addActivityIndicator();
}

void BQImageBrowserView::open() {
  std::weak_ptr<BQImageBrowserView> weak = std::static_pointer_cast<BQImageBrowserView>(shared());
  growImageView([weak] {
    auto self = weak.lock();
    // With an empty path the thumbnail simply stays, enlarged.
    if (!self || self->pathBig_.empty()) return;
    // The indicator appears on a progress report and not at the start, so a picture that arrives
    // without such reports never shows it. The done callback hides it whatever the result.
    auto progress = [weak](int64_t, int64_t) {
      if (auto browser = weak.lock()) browser->showActivity(true);
    };
    auto done = [weak](plat::ui::Image::Ptr, const plat::net::ImageResult&) {
      if (auto browser = weak.lock()) browser->showActivity(false);
    };
    plat::net::setImageWithURL(*self->imageView(), self->pathBig_, self->imageView()->image(),
                               plat::net::kImageViewRetryFailed, progress, done);
  });
}

void BQImageBrowserView::handleLongPressed(plat::ui::LongPressGestureRecognizer& press) {
  // One press passes through several states; acting on the first alone keeps it from opening a
  // second sheet when the finger moves or lifts.
  if (press.state() != plat::ui::GestureState::Began) return;
  auto sheet = BQActionSheet::create(
      std::nullopt, std::static_pointer_cast<BQImageBrowserView>(shared()),
      LangUtil::langForKey(PictureSaving::kCancelKey, PictureSaving::kTable), std::nullopt,
      {LangUtil::langForKey(PictureSaving::kSaveKey, PictureSaving::kTable)});
  sheet->showInView(this);
}

void BQImageBrowserView::actionSheetClickedButtonAtIndex(BQActionSheet&, int64_t buttonIndex) {
  // Index 0 is the single entry of the button list, the save button; other indices do nothing. The
  // image is read at this moment, so a save before the download ends stores the thumbnail.
  if (buttonIndex == 0) saveImageToPhotos(imageView()->image());
}

void BQImageBrowserView::saveImageToPhotos(const plat::ui::Image::Ptr& image) {
  std::weak_ptr<BQImageBrowserView> weak = std::static_pointer_cast<BQImageBrowserView>(shared());
  // If the viewer has been closed by the time saving ends, the result is dropped without a
  // message.
  PictureSaving::saveMarkedPicture(image, kMarkScale, [weak](const std::optional<std::string>& error) {
    if (auto self = weak.lock()) self->imageDidFinishSavingWithError(error);
  });
}

void BQImageBrowserView::imageDidFinishSavingWithError(const std::optional<std::string>& error) {
  PictureSaving::showSaveResult(this, error);
}
