// Toolbar: a bar of items laid out from the left, flexible spaces sharing
// the room left over; each title or image item is shown as a button that
// performs the item, a custom view as itself. Bar style and tint. Main
// thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace plat::ui {

enum class BarStyle { Default = 0, Black = 1 };

class Toolbar : public View {
 public:
  explicit Toolbar(const Rect& frame = Rect());

  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle s) { style_ = s; }
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> c) { barTint_ = c; setNeedsDisplay(); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool on) { translucent_ = on; }
  // The view showing an item (null for spaces).
  std::shared_ptr<View> viewForItem(const BarButtonItem& item) const;

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
  std::vector<std::shared_ptr<View>> itemViews_;
  BarStyle style_ = BarStyle::Default;
  std::optional<Color> barTint_;
  bool translucent_ = true;
};

}  // namespace plat::ui
