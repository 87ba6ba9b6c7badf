/*
 * Keeps one rectangle, frame_, for where the picture lies under a fixed crop rectangle, both in
 * the coordinates of the screen's view. Drags and pinches change frame_ first; keepCovering() then
 * pulls it back within the size limits and over the crop, and show() copies it to the image view.
 * Confirming turns the crop's place within frame_ into pixels of the picture and hands that part
 * to the delegate.
 */
#include "platform/ui/ImageCropper.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace plat::ui {

ImageCropperViewController::ImageCropperViewController(Image::Ptr image, const Rect& cropFrame, double limitScaleRatio)
    : image_(std::move(image)), crop_(cropFrame), limit_(std::max(1.0, limitScaleRatio)) {
  // At first the picture fills the frame's width, centred on the frame.
  const Size s = image_ ? image_->size() : Size{1, 1};
  const double w = crop_.width();
  const double h = s.width > 0 ? s.height * w / s.width : 0;
  frame_ = {{crop_.minX(), crop_.midY() - h / 2}, {w, h}};
  initial_ = frame_;
  // keepCovering() takes its size limits from initial_, so that is set before the call and again
  // after it, when the frame may have grown. A 640 x 320 picture over a 320 x 320 crop starts at
  // 320 x 160 and grows to 640 x 320; with a limit of 3 its width may then run from 640 to 1920.
  keepCovering();
  initial_ = frame_;
}

void ImageCropperViewController::loadView() {
  auto view = std::make_shared<View>(Screen::mainScreen().bounds());
  view->setBackgroundColor(Color::blackColor());
  view->setClipsToBounds(true);
  imageView_ = std::make_shared<ImageView>(image_);
  view->addSubview(imageView_);
  auto overlay = std::make_shared<View>(crop_);
  overlay->setBackgroundColor(Color::clearColor());
  overlay->layer().setBorderColor(Color::whiteColor());
  overlay->layer().setBorderWidth(1);
  overlay->setUserInteractionEnabled(false);
  view->addSubview(overlay);
  const Rect b = view->bounds();
  std::weak_ptr<Responder> weak = weak_from_this();
  auto cancelButton = std::make_shared<Button>(Rect{{0, b.height() - 50}, {100, 50}}, ButtonType::Custom);
  cancelButton->setTitle(std::string("Cancel"), kControlStateNormal);
  cancelButton->addTarget(nullptr, [weak](Control&) {
    if (auto s = weak.lock()) static_cast<ImageCropperViewController*>(s.get())->cancel();
  }, kControlEventTouchUpInside);
  auto confirmButton = std::make_shared<Button>(Rect{{b.width() - 100, b.height() - 50}, {100, 50}}, ButtonType::Custom);
  confirmButton->setTitle(std::string("OK"), kControlStateNormal);
  confirmButton->addTarget(nullptr, [weak](Control&) {
    if (auto s = weak.lock()) static_cast<ImageCropperViewController*>(s.get())->confirm();
  }, kControlEventTouchUpInside);
  view->addSubview(cancelButton);
  view->addSubview(confirmButton);
  setView(view);
  show();
}

void ImageCropperViewController::show() {
  // Until loadView() has made the image view, moves change frame_ alone; loadView() ends with a
  // call here to catch up.
  if (imageView_) imageView_->setFrame(frame_);
}

void ImageCropperViewController::keepCovering() {
  // No smaller than the first fit, no larger than the limit; no gap
  // inside the crop frame.
  const double minW = std::max(initial_.width(), crop_.width()), maxW = initial_.width() * limit_;
  const double w = std::clamp(frame_.width(), minW, std::max(minW, maxW));
  const double ratio = frame_.width() > 0 ? w / frame_.width() : 1;
  const Point c{frame_.midX(), frame_.midY()};
  frame_ = {{c.x - w / 2, c.y - frame_.height() * ratio / 2}, {w, frame_.height() * ratio}};
  if (frame_.height() < crop_.height() && frame_.height() > 0) {
    const double grow = crop_.height() / frame_.height();
    frame_ = {{frame_.midX() - frame_.width() * grow / 2, crop_.minY()}, {frame_.width() * grow, crop_.height()}};
  }
  // The size is settled first because std::clamp needs its lower bound at or below its upper one,
  // which holds once the frame is as large as the crop. A 640-wide picture over a crop from x 0 to
  // 320 may have its left edge from -320 to 0.
  frame_.origin.x = std::clamp(frame_.minX(), crop_.maxX() - frame_.width(), crop_.minX());
  frame_.origin.y = std::clamp(frame_.minY(), crop_.maxY() - frame_.height(), crop_.minY());
}

void ImageCropperViewController::moveImageBy(Point delta) {
  frame_.origin.x += delta.x;
  frame_.origin.y += delta.y;
  keepCovering();
  show();
}

void ImageCropperViewController::scaleImageBy(double factor) {
  if (factor <= 0) return;
  const Point c{crop_.midX(), crop_.midY()};
  // With the crop's centre at x 160, a left edge at -160 and a factor of 1.5, the edge moves to
  // -320 and a width of 640 becomes 960, so 160 stays the middle.
  frame_ = {{c.x + (frame_.minX() - c.x) * factor, c.y + (frame_.minY() - c.y) * factor},
            {frame_.width() * factor, frame_.height() * factor}};
  keepCovering();
  show();
}

Image::Ptr ImageCropperViewController::croppedImage() const {
  if (!image_ || frame_.width() <= 0) return nullptr;
  // From the view's points to the picture's pixels.
  const double perPoint = image_->size().width * image_->scale() / frame_.width();
  // Whole pixels: the frame's size in pixels, from its rounded corner.
  const Rect pixels{{std::round((crop_.minX() - frame_.minX()) * perPoint), std::round((crop_.minY() - frame_.minY()) * perPoint)},
                    {std::round(crop_.width() * perPoint), std::round(crop_.height() * perPoint)}};
  // A picture 1280 pixels wide shown 640 points wide has 2 pixels to the point, so a 320-point
  // crop starting 160 points in is 640 pixels wide from pixel 320.
  return image_->uprightImage()->croppedToPixelRect(pixels);
}

void ImageCropperViewController::confirm() {
  // The delegate may drop the last other reference to this screen during the call, as the picker's
  // does by resetting cropper_.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->imageCropperDidFinished(*this, croppedImage());
}

void ImageCropperViewController::cancel() {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->imageCropperDidCancel(*this);
}

}  // namespace plat::ui
