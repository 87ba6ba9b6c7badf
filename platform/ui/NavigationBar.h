// NavigationBar: the bar across the top of a navigation controller: the
// top navigation item's title (or title view) between its left items (or
// the back button naming the item below) and its right items; a
// background (bar tint colour, or a background image for the default
// metrics, shown in an explicit background view that reaches up under the
// status bar), a shadow line (a shadow image; an empty one shows none),
// title text attributes, tint and translucency. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace plat::ui {

class Button;
class ImageView;
class Label;
class NavigationItem;

inline constexpr double kNavigationBarHeight = 44;
inline constexpr double kStatusBarHeight = 20;

class NavigationBar : public View {
 public:
  explicit NavigationBar(const Rect& frame = Rect());
  ~NavigationBar() override;

  // ---- Items, bottom to top ----
  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
  void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
  std::shared_ptr<NavigationItem> popNavigationItem(bool animated = false);
  std::shared_ptr<NavigationItem> topItem() const;
  std::shared_ptr<NavigationItem> backItem() const;
  // The back button was tapped (the navigation controller pops).
  void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

  // ---- Look ----
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool on);
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> color);
  Image::Ptr backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(Image::Ptr image);
  // None set: the default hairline; an image without pixels: no line.
  std::optional<Image::Ptr> shadowImage() const { return shadowImage_; }
  void setShadowImage(std::optional<Image::Ptr> image);
  const TextAttributes& titleTextAttributes() const { return titleAttributes_; }
  void setTitleTextAttributes(const TextAttributes& attributes);
  // The view that paints the bar's background (first subview).
  std::shared_ptr<ImageView> backgroundView() const { return background_; }

  // ---- What is shown (tests, dumps) ----
  std::shared_ptr<Label> titleLabel() const { return title_; }
  // The back button, or null while none shows.
  std::shared_ptr<Button> backButton() const;
  // The views of the top item's left and right items.
  const std::vector<std::shared_ptr<View>>& leftItemViews() const { return leftViews_; }
  const std::vector<std::shared_ptr<View>>& rightItemViews() const { return rightViews_; }

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  std::string dumpDetails() const override;

 private:
  void rebuild();
  void watch();

  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::function<void()> backAction_;
  bool translucent_ = true;
  std::optional<Color> barTint_;
  Image::Ptr backgroundImage_;
  std::optional<Image::Ptr> shadowImage_;
  TextAttributes titleAttributes_;
  std::shared_ptr<ImageView> background_;
  std::shared_ptr<View> shadow_;
  std::shared_ptr<Label> title_;
  std::shared_ptr<Button> back_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<View>> leftViews_;
  std::vector<std::shared_ptr<View>> rightViews_;
};

}  // namespace plat::ui
