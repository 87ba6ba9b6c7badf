/*
 * Shows a row of tab items as equally wide buttons and reports taps by index. setItems builds one
 * button per item and ties the two together: a change of the item refreshes its button, and a tap
 * on the button calls the selection handler. A tap does not move the selection by itself; the
 * owner answers it with setSelectedItem, which updates the buttons. The items and buttons lists
 * run in parallel, so one index serves both.
 */
#include "platform/ui/TabBar.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TabBarItem.h"

namespace plat::ui {

namespace {
constexpr double kImageSide = 30;
constexpr double kBadgeHeight = 18;
const Color kUnselected = Color::white(0.57);
}  // namespace

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item) : item_(std::move(item)) {
  image_ = std::make_shared<ImageView>();
  image_->setContentMode(ContentMode::Center);
  addSubview(image_);
  title_ = std::make_shared<Label>();
  title_->setFont(Font::systemFontOfSize(10));
  title_->setTextAlignment(TextAlignment::Center);
  addSubview(title_);
  badge_ = std::make_shared<Label>();
  badge_->setFont(Font::systemFontOfSize(13));
  badge_->setTextColor(Color::whiteColor());
  badge_->setTextAlignment(TextAlignment::Center);
  badge_->setBackgroundColor(Color::redColor());
  badge_->layer().setCornerRadius(kBadgeHeight / 2);
  badge_->setClipsToBounds(true);
  addSubview(badge_);
  refresh();
}

// Copies everything again from the item, so it can run at any time: on creation, on a change of
// selection and when the item changes. Layout is requested because the title and the badge text
// decide the frames.
void TabBarButton::refresh() {
  if (!item_) return;
  image_->setImage(isSelected() ? item_->selectedImage() : item_->image());
  title_->setText(item_->title());
  const Color tint = isSelected() ? tintColor() : kUnselected;
  title_->setTextColor(tint);
  image_->setTintColor(tint);
  const auto& badge = item_->badgeValue();
  badge_->setHidden(!badge.has_value());
  badge_->setText(badge.value_or(""));
  setNeedsLayout();
}

void TabBarButton::setSelected(bool selected) {
  Control::setSelected(selected);
  refresh();
}

void TabBarButton::layoutSubviews() {
  const Rect b = bounds();
  const bool hasTitle = !title_->text().empty();
  // In a bar 49 high the image starts at 4 above a title, or at (49 - 30) / 2 = 9.5 when there is
  // none.
  const double imageTop = hasTitle ? 4 : (b.height() - kImageSide) / 2;
  image_->setFrame({{(b.width() - kImageSide) / 2, imageTop}, {kImageSide, kImageSide}});
  title_->setFrame({{0, b.height() - 16}, {b.width(), 14}});
  // The badge grows with its text but is never narrower than it is high, so a single digit sits in
  // a circle of 18.
  const double w = std::max(kBadgeHeight, badge_->sizeThatFits(b.size).width + 10);
  badge_->setFrame({{b.width() / 2 + 6, 2}, {w, kBadgeHeight}});
}

std::string TabBarButton::dumpDetails() const {
  std::string s = "title=\"" + (item_ ? item_->title() : std::string()) + "\"";
  if (item_ && item_->badgeValue()) s += " badge=\"" + *item_->badgeValue() + "\"";
  if (isSelected()) s += " selected";
  return s;
}

TabBar::TabBar(const Rect& frame) : View(frame) {
  setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleTopMargin);
}

TabBar::~TabBar() {
  // The items are shared and may outlive the bar, so the handlers it gave them are taken back.
  for (auto& item : items_) item->setChangeHandler({});
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
  for (auto& button : buttons_) button->removeFromSuperview();
  // Old handlers go before the new ones are set further down, as an item may be in both lists and
  // must end up with the new one.
  for (auto& item : items_) item->setChangeHandler({});
  buttons_.clear();
  items_.clear();
  for (auto& item : items) {
    // Null entries are dropped, so indices count the kept items: in {A, null, B} a tap on B
    // reports 1.
    if (item) items_.push_back(std::move(item));
  }
  // Needs the bar to be held by a shared_ptr already; otherwise this pointer stays empty and taps
  // are ignored.
  std::weak_ptr<Responder> alive = weak_from_this();
  for (size_t i = 0; i < items_.size(); ++i) {
    auto button = std::make_shared<TabBarButton>(items_[i]);
    TabBar* self = this;
    button->addTarget(nullptr, [alive, self, i](Control&) {
      if (!alive.lock()) return;
      if (self->selected_) self->selected_(i);
    }, kControlEventTouchUpInside);
    std::weak_ptr<TabBarButton> weakButton = button;
    // The weak pointer keeps the item from owning its button, which holds the item in turn.
    items_[i]->setChangeHandler([weakButton] {
      if (auto b = weakButton.lock()) b->refresh();
    });
    buttons_.push_back(button);
    addSubview(button);
  }
  // The selection is kept by position, not by item, and goes back to the first tab when the new
  // list is too short.
  if (selectedIndex_ >= items_.size()) selectedIndex_ = 0;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == selectedIndex_);
  setNeedsLayout();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const {
  return selectedIndex_ < items_.size() ? items_[selectedIndex_] : nullptr;
}

// An item that is not in the bar leaves the selection as it is. The selection handler is not
// called, so the owner can use this while answering a tap.
void TabBar::setSelectedItem(const std::shared_ptr<TabBarItem>& item) {
  auto at = std::find(items_.begin(), items_.end(), item);
  if (at == items_.end()) return;
  selectedIndex_ = static_cast<size_t>(at - items_.begin());
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == selectedIndex_);
}

void TabBar::setBarTintColor(std::optional<Color> color) {
  barTint_ = color;
  setNeedsDisplay();
}

void TabBar::setBackgroundImage(Image::Ptr image) {
  backgroundImage_ = std::move(image);
  setNeedsDisplay();
}

Size TabBar::sizeThatFits(Size size) const { return {size.width, kTabBarHeight}; }

void TabBar::layoutSubviews() {
  if (buttons_.empty()) return;
  const Rect b = bounds();
  const double w = b.width() / static_cast<double>(buttons_.size());
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // A button taken out of the bar is not framed but still counts in the width: with four tabs in
    // 320 points each slot stays 80 wide.
    if (buttons_[i]->superview() == this) buttons_[i]->setFrame({{w * static_cast<double>(i), 0}, {w, b.height()}});
  }
}

void TabBar::drawRect(GraphicsContext& context, const Rect&) {
  const Rect b = bounds();
  if (backgroundImage_) {
    context.drawImage(*backgroundImage_, b);
  } else {
    Color c = barTint_.value_or(Color::white(0.97));
    // Only the default colour is made translucent; a bar tint keeps the alpha it was given.
    if (translucent_ && !barTint_) c.alpha = 0.94;
    context.setFillColor(c);
    context.fillRect(b);
  }
  // The top line comes last so that it also shows over a background image.
  context.setFillColor(Color::white(0.7));
  context.fillRect({{0, 0}, {b.width(), 0.5}});
}

}  // namespace plat::ui
