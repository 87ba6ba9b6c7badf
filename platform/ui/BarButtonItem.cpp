/*
 * Builds bar items and turns them into views that stay in step with them. Each factory fills in
 * one kind of content, makeView picks what to show, and showItem copies the item's state to a
 * button. Taps travel from the button through perform to the action; changes travel back from the
 * item's setters through its change handler to showItem.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/Button.h"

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
  // The item must be owned by a shared_ptr, as the factories make it, or shared_from_this throws.
  // The extra reference keeps the item alive when the action drops the last other one.
  auto keep = shared_from_this();
  action_(*this);
}

namespace {
// Texts of system items that show as words.
std::string systemTitle(BarButtonSystemItem item) {
  switch (item) {
    case BarButtonSystemItem::Done: return "Done";
    case BarButtonSystemItem::Cancel: return "Cancel";
    case BarButtonSystemItem::Edit: return "Edit";
    case BarButtonSystemItem::Save: return "Save";
    case BarButtonSystemItem::Add: return "+";
    default: return "";
  }
}

void showItem(Button& button, const BarButtonItem& item) {
  // The item's own title wins over the system word; with neither, as for an untitled Camera item,
  // nullopt clears the button's title.
  const std::string title = item.title().empty() ? systemTitle(item.systemItem()) : item.title();
  button.setTitle(title.empty() ? std::nullopt : std::optional<std::string>(title), kControlStateNormal);
  button.setImage(item.image(), kControlStateNormal);
  if (item.tintColor()) button.setTintColor(*item.tintColor());
  button.setEnabled(item.isEnabled());
  button.sizeToFit();
}
}  // namespace

std::shared_ptr<View> BarButtonItem::makeView(const std::shared_ptr<BarButtonItem>& item) {
  if (!item) return nullptr;
  if (item->customView()) return item->customView();
  if (item->isSpace()) return nullptr;
  auto button = Button::buttonWithType(ButtonType::System);
  showItem(*button, *item);
  // Weak on both sides: the item holds the change handler and the button holds the tap handler, so
  // strong captures would form a cycle and neither would be freed.
  std::weak_ptr<BarButtonItem> weak = item;
  button->addTarget(nullptr, [weak](Control&) {
    if (auto i = weak.lock()) i->perform();
  }, kControlEventTouchUpInside);
  std::weak_ptr<Button> weakButton = button;
  item->setChangeHandler([weak, weakButton] {
    auto i = weak.lock();
    auto b = weakButton.lock();
    if (i && b) showItem(*b, *i);
  });
  return button;
}

}  // namespace plat::ui
