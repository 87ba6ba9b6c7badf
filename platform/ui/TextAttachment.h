// TextAttachment: a picture that stands in a text as one character
// (U+FFFC), laid out at bounds that the attachment answers. Subclasses
// override attachmentBounds() to size it or to note where it was placed.
// Held by std::shared_ptr from the attributed text; main thread.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat::ui {

class TextAttachment {
 public:
  virtual ~TextAttachment() = default;

  std::shared_ptr<const Image> image() const { return image_; }
  void setImage(std::shared_ptr<const Image> image) { image_ = std::move(image); }
  // Empty: the image's size.
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds) { bounds_ = bounds; }

  // Asked at layout: the line's rectangle, where the attachment's glyph
  // sits (x in the line, y the line's top, in text-container coordinates)
  // and its index in the text (UTF-16). The width and height of the answer
  // are the room it takes; y moves it up from the baseline when negative.
  virtual Rect attachmentBounds(const Rect& lineFragment, Point glyphPosition,
                                size_t characterIndex);
  // The picture drawn for it.
  virtual std::shared_ptr<const Image> imageForBounds(const Rect& bounds, size_t characterIndex);

 private:
  std::shared_ptr<const Image> image_;
  Rect bounds_;
};

}  // namespace plat::ui
