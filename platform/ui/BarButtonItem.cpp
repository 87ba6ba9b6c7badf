#include "platform/ui/BarButtonItem.h"

namespace plat::ui {

std::shared_ptr<BarButtonItem> BarButtonItem::itemWithTitle(const std::string& title, BarButtonItemStyle style,
                                                            Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = title;
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::itemWithImage(Image::Ptr image, BarButtonItemStyle style,
                                                            Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->image_ = std::move(image);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::itemWithSystemItem(BarButtonSystemItem system, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->system_ = system;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::itemWithCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

void BarButtonItem::perform() {
  if (!enabled_ || !action_) return;
  auto keep = shared_from_this();
  action_(*this);
}

}  // namespace plat::ui
