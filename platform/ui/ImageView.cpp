/*
 * Chooses which picture to show at the moment of asking, and where it lands in the bounds. Both
 * kinds of animation store only a start time; displayedImage() works out the current picture from
 * the clock, and drawing, measuring and dumps all go through it. A timer is used only to end a
 * frame animation that has a repeat count.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.h"

namespace plat::ui {

namespace {
double animationNowSeconds() { return toSeconds(Clock::current().monotonicNow()); }
}

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(Image::Ptr image) : ImageView(Rect()) {
  if (image) setFrame(Rect(Point{}, image->size()));
  image_ = std::move(image);
}

ImageView::~ImageView() = default;

void ImageView::setImage(Image::Ptr image) {
  // displayedImage() prefers an animated picture to image_, so the new image would stay hidden if
  // this were kept.
  animated_.reset();
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setAnimatedImage(AnimatedImage::Ptr animated) {
  animated_ = std::move(animated);
  animatedStart_ = Clock::current().monotonicNow();
  // An animated picture must hold at least one image, since front() on an empty list is undefined.
  image_ = animated_ ? animated_->images().front() : nullptr;
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(Image::Ptr image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
  highlighted_ = h;
  setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<Image::Ptr> images) {
  frames_ = std::move(images);
  if (frames_.empty()) stopAnimating();
}

double ImageView::passDuration() const {
  // Without a positive duration, 12 images take 12 / 30 = 0.4 seconds.
  return duration_ > 0 ? duration_ : static_cast<double>(frames_.size()) / 30.0;
}

void ImageView::startAnimating() {
  if (frames_.empty()) return;
  animating_ = true;
  animationStart_ = animationNowSeconds();
  // A timer left from an earlier run would otherwise cut this one short.
  stopTimer_.invalidate();
  if (repeats_ > 0) {
    std::weak_ptr<Responder> weak = weak_from_this();
    // Three passes of 0.4 seconds stop after 1.2. The length is fixed here, so a duration or
    // repeat count set later does not move the stop until the next start.
    stopTimer_ = Timer(seconds(passDuration() * repeats_), false, [weak] {
      if (auto self = weak.lock()) static_cast<ImageView*>(self.get())->stopAnimating();
    });
  }
}

void ImageView::stopAnimating() {
  animating_ = false;
  stopTimer_.invalidate();
}

// The order of the checks is the order of precedence: a running frame animation, then an animated
// picture, then the highlighted image, then the plain one. A highlighted image is therefore not
// seen while an animated picture is set.
Image::Ptr ImageView::displayedImage() const {
  if (animating_ && !frames_.empty()) {
    const double pass = passDuration();
    const double t = pass > 0 ? std::fmod(animationNowSeconds() - animationStart_, pass) / pass : 0;
    // With 4 images over 2 seconds, 2.75 seconds after the start is 0.75 into the second pass: t
    // is 0.375, and 0.375 * 4 = 1.5 gives image 1. The min keeps the index in range should
    // rounding bring it up to the count.
    const size_t i = std::min(frames_.size() - 1, static_cast<size_t>(t * frames_.size()));
    return frames_[i];
  }
  if (animated_) return animated_->images()[animated_->indexAt(Clock::current().monotonicNow() - animatedStart_)];
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  return image_;
}

Rect ImageView::imageRect(ContentMode mode, Size s, const Rect& b) {
  // An empty size would divide by zero in the aspect modes.
  if (s.width <= 0 || s.height <= 0) return b;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      const double fx = b.width() / s.width, fy = b.height() / s.height;
      // For a 200 x 100 image in 100 x 100 bounds the factors are 0.5 and 1. Fit takes 0.5 and
      // gives 100 x 50 at y 25; fill takes 1 and gives 200 x 100 at x -50, past both sides.
      const double f = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
      const Size d{s.width * f, s.height * f};
      return Rect(b.x() + (b.width() - d.width) / 2, b.y() + (b.height() - d.height) / 2, d.width, d.height);
    }
    // From here on the image keeps its own size, so one larger than the bounds reaches outside
    // them.
    case ContentMode::Center: return Rect(b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height);
    case ContentMode::Top: return Rect(b.midX() - s.width / 2, b.y(), s.width, s.height);
    case ContentMode::Bottom: return Rect(b.midX() - s.width / 2, b.maxY() - s.height, s.width, s.height);
    case ContentMode::Left: return Rect(b.x(), b.midY() - s.height / 2, s.width, s.height);
    case ContentMode::Right: return Rect(b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height);
    case ContentMode::TopLeft: return Rect(b.x(), b.y(), s.width, s.height);
    case ContentMode::TopRight: return Rect(b.maxX() - s.width, b.y(), s.width, s.height);
    case ContentMode::BottomLeft: return Rect(b.x(), b.maxY() - s.height, s.width, s.height);
    case ContentMode::BottomRight: return Rect(b.maxX() - s.width, b.maxY() - s.height, s.width, s.height);
  }
  return b;
}

Size ImageView::sizeThatFits(Size size) const {
  (void)size;
  auto img = displayedImage();
  return img ? img->size() : Size{};
}

void ImageView::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  auto img = displayedImage();
  if (!img) return;
  Image::Ptr shown = img;
  // Only the drawn picture is swapped for the tinted one; the target is still worked out from the
  // original.
  if (img->renderingMode() == ImageRenderingMode::AlwaysTemplate) shown = img->imageTintedWithColor(tintColor());
  // A resizable image fills the bounds with its caps kept.
  const Rect target = img->isResizable() ? bounds() : imageRect(contentMode(), img->size(), bounds());
  ctx.drawImage(*shown, target);
}

std::string imageForDump(const Image::Ptr& image) {
  if (!image) return "none";
  if (!image->name().empty()) return "\"" + image->name() + "\"";
  return toString(image->size());
}

std::string ImageView::dumpDetails() const {
  // An animated picture is named as a whole unless a frame animation is covering it, so the dump
  // does not change with the clock.
  std::string out = "image=" + (animated_ && !animating_ && !animated_->name().empty()
                                    ? "\"" + animated_->name() + "\""
                                    : imageForDump(displayedImage()));
  if (animating_ || (animated_ && animated_->images().size() > 1)) out += " animating";
  return out;
}

}  // namespace plat::ui
