// BarButtonItem: an item of a toolbar or navigation bar: a title, an
// image, a system item (flexible and fixed space among them) or a custom
// view, with an action, enabled state, width and tint. The bar that shows
// it makes the view; the item keeps what is shown. Held by std::shared_ptr.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace plat::ui {

class BarButtonItem;
class View;

enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
enum class BarButtonSystemItem {
  None = -1,
  Done = 0,
  Cancel,
  Edit,
  Save,
  Add,
  FlexibleSpace,
  FixedSpace,
  Compose,
  Reply,
  Action,
  Organize,
  Bookmarks,
  Search,
  Refresh,
  Stop,
  Camera,
  Trash,
  Play,
  Pause,
  Rewind,
  FastForward,
};

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem&)>;

  static std::shared_ptr<BarButtonItem> itemWithTitle(const std::string& title, BarButtonItemStyle style,
                                                      Action action);
  static std::shared_ptr<BarButtonItem> itemWithImage(Image::Ptr image, BarButtonItemStyle style, Action action);
  static std::shared_ptr<BarButtonItem> itemWithSystemItem(BarButtonSystemItem item, Action action);
  static std::shared_ptr<BarButtonItem> itemWithCustomView(std::shared_ptr<View> view);

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; changed(); }
  Image::Ptr image() const { return image_; }
  void setImage(Image::Ptr image) { image_ = std::move(image); changed(); }
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle s) { style_ = s; }
  BarButtonSystemItem systemItem() const { return system_; }
  std::shared_ptr<View> customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> v) { customView_ = std::move(v); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; changed(); }
  // For fixed space; 0 lets the bar decide.
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }
  std::optional<Color> tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> c) { tint_ = c; changed(); }
  int64_t tag() const { return tag_; }
  void setTag(int64_t t) { tag_ = t; }
  void setAction(Action action) { action_ = std::move(action); }
  // The user tapped the item: runs the action when enabled.
  void perform();
  // The picture behind the item when it shows as a back button (normal
  // state, default metrics).
  Image::Ptr backButtonBackgroundImage() const { return backBackground_; }
  void setBackButtonBackgroundImage(Image::Ptr image) { backBackground_ = std::move(image); changed(); }
  // Told after the title, image, tint or enabled state changed (the bar
  // showing the item keeps its button in step).
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }
  // A button showing the item (title or image; the system item's word),
  // which performs it; the custom view for a custom item; null for spaces.
  // The button follows later changes of the item.
  static std::shared_ptr<View> makeView(const std::shared_ptr<BarButtonItem>& item);
  bool isSpace() const {
    return system_ == BarButtonSystemItem::FlexibleSpace || system_ == BarButtonSystemItem::FixedSpace;
  }

 private:
  std::string title_;
  Image::Ptr image_;
  BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
  BarButtonSystemItem system_ = BarButtonSystemItem::None;
  std::shared_ptr<View> customView_;
  bool enabled_ = true;
  double width_ = 0;
  std::optional<Color> tint_;
  int64_t tag_ = 0;
  Action action_;
  Image::Ptr backBackground_;
  std::function<void()> changed_;
  void changed() {
    if (changed_) changed_();
  }
};

}  // namespace plat::ui
