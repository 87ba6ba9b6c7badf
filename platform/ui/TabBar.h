// TabBar: the bar of tabs at the bottom of a tab-bar controller: one
// button per tab item (image, selected image, title, badge), the selected
// item, a background and a top line. Its own buttons are controls the
// application may take out and replace with drawn ones laid over the bar;
// the bar makes its buttons again only when its items change. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace plat::ui {

class ImageView;
class Label;
class TabBarItem;

inline constexpr double kTabBarHeight = 49;

// One tab's button.
class TabBarButton : public Control {
 public:
  explicit TabBarButton(std::shared_ptr<TabBarItem> item);
  std::shared_ptr<TabBarItem> item() const { return item_; }
  std::shared_ptr<ImageView> imageView() const { return image_; }
  std::shared_ptr<Label> titleLabel() const { return title_; }
  std::shared_ptr<Label> badgeLabel() const { return badge_; }
  // Shows the item as it is now.
  void refresh();
  void layoutSubviews() override;
  void setSelected(bool selected) override;
  std::string dumpDetails() const override;

 private:
  std::shared_ptr<TabBarItem> item_;
  std::shared_ptr<ImageView> image_;
  std::shared_ptr<Label> title_;
  std::shared_ptr<Label> badge_;
};

class TabBar : public View {
 public:
  explicit TabBar(const Rect& frame = Rect());
  ~TabBar() override;

  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
  std::shared_ptr<TabBarItem> selectedItem() const;
  void setSelectedItem(const std::shared_ptr<TabBarItem>& item);
  // The bar's own buttons, in item order (also those the application took
  // out of the bar).
  const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }
  // A button was tapped: the index of its item.
  void setSelectionHandler(std::function<void(size_t index)> handler) { selected_ = std::move(handler); }

  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> color);
  Image::Ptr backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(Image::Ptr image);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool on) { translucent_ = on; setNeedsDisplay(); }
  // The colour of the selected button's title and template image.
  std::optional<Color> selectedImageTintColor() const { return selectedTint_; }
  void setSelectedImageTintColor(std::optional<Color> c) { selectedTint_ = c; }

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::vector<std::shared_ptr<TabBarItem>> items_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  size_t selectedIndex_ = 0;
  std::function<void(size_t)> selected_;
  std::optional<Color> barTint_;
  Image::Ptr backgroundImage_;
  std::optional<Color> selectedTint_;
  bool translucent_ = true;
};

}  // namespace plat::ui
