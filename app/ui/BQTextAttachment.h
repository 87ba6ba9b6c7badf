// BQTextAttachment: a picture of a stored text, standing where its picture
// marker stood: the size it is laid out at, its name on the server, the
// marker's range in the source text, where layout last placed it, and its
// number among the text's pictures. Held by the attributed text and by
// the text view that opens it; main thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Text.h"
#include "platform/ui/TextAttachment.h"

class BQTextAttachment : public plat::ui::TextAttachment {
 public:
  plat::ui::Size imageSize() const { return imageSize_; }
  void setImageSize(plat::ui::Size s) { imageSize_ = s; }
  const std::string& imageName() const { return imageName_; }
  void setImageName(const std::string& n) { imageName_ = n; }
  plat::text::Range range() const { return range_; }
  void setRange(plat::text::Range r) { range_ = r; }
  plat::ui::Point position() const { return position_; }
  void setPosition(plat::ui::Point p) { position_ = p; }
  int32_t index() const { return index_; }
  void setIndex(int32_t i) { index_ = i; }

  // Notes the glyph's position and answers imageSize at the origin, so
  // the picture always takes exactly that room.
  plat::ui::Rect attachmentBounds(const plat::ui::Rect& lineFragment, plat::ui::Point glyphPosition,
                                  size_t characterIndex) override;

 private:
  plat::ui::Size imageSize_;
  std::string imageName_;
  plat::text::Range range_;
  plat::ui::Point position_;
  int32_t index_ = 0;
};
