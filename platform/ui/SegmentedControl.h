// SegmentedControl: a row of segments (titles or images) of which one is
// selected; a tap selects the segment under the finger and sends
// value-changed (a momentary control shows no lasting selection). Title
// font and colour per state. The selection shows as the segment filled in
// the tint colour inside a tinted outline, or, with a selection indicator,
// as a line under the selected title and no outline. Main thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace plat::ui {

inline constexpr int kSegmentedControlNoSegment = -1;

class SegmentedControl : public Control {
 public:
  explicit SegmentedControl(const std::vector<std::string>& titles = {}, const Rect& frame = Rect());

  size_t numberOfSegments() const { return segments_.size(); }
  void insertSegmentWithTitle(const std::string& title, size_t index);
  void insertSegmentWithImage(Image::Ptr image, size_t index);
  void removeSegmentAtIndex(size_t index);
  void removeAllSegments();
  void setTitle(const std::string& title, size_t segment);
  std::string titleForSegmentAtIndex(size_t segment) const;
  void setImage(Image::Ptr image, size_t segment);
  Image::Ptr imageForSegmentAtIndex(size_t segment) const;
  using Control::setEnabled;
  void setEnabled(bool enabled, size_t segment);
  bool isEnabledForSegmentAtIndex(size_t segment) const;
  // 0: shared equally.
  void setWidth(double width, size_t segment);
  double widthForSegmentAtIndex(size_t segment) const;

  int selectedSegmentIndex() const { return selected_; }
  // In code: no event.
  void setSelectedSegmentIndex(int index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool on) { momentary_ = on; }
  void setTitleFont(const Font& font, unsigned state) { fonts_[state] = font; }
  void setTitleColor(const Color& color, unsigned state) { colors_[state] = color; }
  Font titleFont(unsigned state) const { return fontFor(state); }
  // A line of `color`, `height` points high along the bottom edge, under
  // the selected title and as wide as it plus a little on either side;
  // nullopt gives back the filled segment and the outline.
  void setSelectionIndicator(std::optional<Color> color, double height = 2);
  const std::optional<Color>& selectionIndicatorColor() const { return indicator_; }
  // Where the indicator lies now (empty without a selection or indicator).
  Rect selectionIndicatorRect() const;

  // The segment's rectangle in the bounds.
  Rect rectForSegmentAtIndex(size_t segment) const;

  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 protected:
  void endTracking(const Touch& touch, bool inside) override;

 private:
  struct Segment {
    std::string title;
    Image::Ptr image;
    bool enabled = true;
    double width = 0;
  };
  Font fontFor(unsigned state) const;
  Color colorFor(unsigned state) const;
  std::vector<Segment> segments_;
  int selected_ = kSegmentedControlNoSegment;
  bool momentary_ = false;
  std::optional<Color> indicator_;
  double indicatorHeight_ = 2;
  std::map<unsigned, Font> fonts_;
  std::map<unsigned, Color> colors_;
};

}  // namespace plat::ui
