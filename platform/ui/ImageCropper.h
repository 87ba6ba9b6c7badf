// ImageCropperViewController: a screen that shows a picture under a crop
// frame; the user moves and scales the picture (scale between fitting the
// frame's width and that times the scale limit), then confirms, and the
// delegate gets the part of the picture inside the frame, or cancels.
// Main thread.
#pragma once

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace plat::ui {

class ImageCropperViewController;
class ImageView;

class ImageCropperDelegate {
 public:
  virtual ~ImageCropperDelegate() = default;
  virtual void imageCropperDidFinished(ImageCropperViewController&, Image::Ptr editedImage) { (void)editedImage; }
  virtual void imageCropperDidCancel(ImageCropperViewController&) {}
};

class ImageCropperViewController : public ViewController {
 public:
  ImageCropperViewController(Image::Ptr image, const Rect& cropFrame, double limitScaleRatio);

  void setDelegate(std::weak_ptr<ImageCropperDelegate> d) { delegate_ = std::move(d); }
  Image::Ptr originalImage() const { return image_; }
  Rect cropFrame() const { return crop_; }
  // Where the picture is shown now, in the screen's view.
  Rect imageFrame() const { return frame_; }

  // The user's gestures: a drag by `delta`, a pinch by `factor` about the
  // crop frame's centre. The picture always covers the crop frame.
  void moveImageBy(Point delta);
  void scaleImageBy(double factor);
  // The part inside the crop frame, as the confirm button hands it out.
  Image::Ptr croppedImage() const;
  void confirm();
  void cancel();

  void loadView() override;

 private:
  void keepCovering();
  void show();

  Image::Ptr image_;
  Rect crop_;
  double limit_;
  Rect frame_;
  Rect initial_;
  std::weak_ptr<ImageCropperDelegate> delegate_;
  std::shared_ptr<ImageView> imageView_;
};

}  // namespace plat::ui
