// BQImageBrowserView: one picture full screen on black in a zooming scroll
// view. Made with initWithImage it is the plain zoomable preview that its
// host screen places and removes (double taps only). Made with
// initWithThumbnail it is the pop-up viewer that the caller adds to the key
// window: the thumbnail grows from the tapped rectangle to full screen in
// 0.5 s, the big picture downloads over it (the thumbnail stays when the
// download fails), a long press offers to save the picture with the
// watermark at twice its size, and a single tap shrinks it back onto the
// tapped place and removes it. Held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/BQActionSheet.h"
#include "app/ui/ZoomingPictureView.h"
#include "platform/ui/Image.h"

class BQImageBrowserView : public ZoomingPictureView, public BQActionSheetDelegate {
 public:
  static constexpr double kMarkScale = 2;

  static std::shared_ptr<BQImageBrowserView> initWithImage(const plat::ui::Image::Ptr& image);
  static std::shared_ptr<BQImageBrowserView> initWithThumbnail(const plat::ui::Image::Ptr& thumbnail,
                                                               const std::string& pathBig,
                                                               const plat::ui::Rect& fromRect);
  BQImageBrowserView(const plat::ui::Rect& fromRect, std::string pathBig);

  const std::string& pathBig() const { return pathBig_; }

  void initAllViews();
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void saveImageToPhotos(const plat::ui::Image::Ptr& image);
  void imageDidFinishSavingWithError(const std::optional<std::string>& error);

 protected:
  void handleLongPressed(plat::ui::LongPressGestureRecognizer& press) override;

 private:
  void open();

  std::string pathBig_;
};
