// ImageView: shows an image in its bounds by its content mode (template
// images in the tint colour), a highlighted image, frame animations (a
// list of images shown in turn over a duration) and animated pictures
// (GIF: each picture for its own delay), both on the main loop's clock.
// Takes no touches by default. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/ui/AnimatedImage.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace plat::ui {

class ImageView : public View {
 public:
  explicit ImageView(const Rect& frame = Rect());
  // Sized to the image, at the origin.
  explicit ImageView(Image::Ptr image);
  ~ImageView() override;

  Image::Ptr image() const { return image_; }
  // Ends an animated picture.
  void setImage(Image::Ptr image);

  // ---- Animated pictures ----
  // Plays the animation from now on, over and over: image() becomes its
  // first picture and the view shows the picture of the clock's time.
  // Null shows nothing. A frame animation that runs is shown before it.
  void setAnimatedImage(AnimatedImage::Ptr animated);
  const AnimatedImage::Ptr& animatedImage() const { return animated_; }
  Image::Ptr highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(Image::Ptr image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);

  // ---- Frame animations ----
  const std::vector<Image::Ptr>& animationImages() const { return frames_; }
  void setAnimationImages(std::vector<Image::Ptr> images);
  // Seconds for one pass; 0 means one thirtieth of a second per image.
  double animationDuration() const { return duration_; }
  void setAnimationDuration(double seconds) { duration_ = seconds; }
  // 0 repeats for ever.
  int animationRepeatCount() const { return repeats_; }
  void setAnimationRepeatCount(int n) { repeats_ = n < 0 ? 0 : n; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The image shown now (the animation frame while animating, else the
  // animated picture's picture of the moment).
  Image::Ptr displayedImage() const;

  // Where the image lands in `bounds` for the content mode.
  static Rect imageRect(ContentMode mode, Size imageSize, const Rect& bounds);

  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 private:
  double passDuration() const;
  Image::Ptr image_;
  Image::Ptr highlightedImage_;
  bool highlighted_ = false;
  std::vector<Image::Ptr> frames_;
  double duration_ = 0;
  int repeats_ = 0;
  bool animating_ = false;
  double animationStart_ = 0;
  Timer stopTimer_;
  AnimatedImage::Ptr animated_;
  MonoTime animatedStart_{};
};

// How an image is named in dumps: its bundle name, else its size.
std::string imageForDump(const Image::Ptr& image);

}  // namespace plat::ui
