/*
 * Shows the top of a stack of navigation items as a title between left and right views, over a
 * background and a thin line. Changes to the stack, to the look or to the top item itself end in
 * rebuild, which throws away the item views and makes them anew from the stored state. It only
 * asks for a layout; layoutSubviews then places the views and gives the title what room is left.
 * Stack changes also call watch, which moves the change handler to the new top item.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace plat::ui {

namespace {
constexpr double kNavBarEdge = 8;
constexpr double kNavBarItemGap = 6;
constexpr const char* kBackArrow = "\u2039 ";  // a single left angle before the back title
constexpr const char* kDefaultBackTitle = "Back";
const Color kDefaultBarColor = Color::white(0.97);
const Color kHairline = Color::white(0.7);
}  // namespace

// The background is added first so that it lies behind the line, the title and the views rebuild
// adds later.
NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
  setAutoresizingMask(kAutoresizingFlexibleWidth);
  background_ = std::make_shared<ImageView>();
  background_->setBackgroundColor(kDefaultBarColor);
  addSubview(background_);
  shadow_ = std::make_shared<View>();
  shadow_->setBackgroundColor(kHairline);
  addSubview(shadow_);
  title_ = std::make_shared<Label>();
  title_->setFont(Font::boldSystemFontOfSize(17));
  title_->setTextAlignment(TextAlignment::Center);
  addSubview(title_);
}

// Items are shared and may outlive the bar, so their handlers into it are taken away.
NavigationBar::~NavigationBar() {
  for (auto& item : items_) item->setChangeHandler({});
}

// Only the top item reports changes: handlers are cleared on the whole stack first, so an item
// just covered by a push no longer triggers rebuilds. The weak pointer is empty unless a
// shared_ptr owns the bar, and then changes are ignored.
void NavigationBar::watch() {
  for (auto& item : items_) item->setChangeHandler({});
  if (auto top = topItem()) {
    View* self = this;
    std::weak_ptr<Responder> alive = weak_from_this();
    top->setChangeHandler([self, alive] {
      if (alive.lock()) static_cast<NavigationBar*>(self)->rebuild();
    });
  }
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
  for (auto& item : items_) item->setChangeHandler({});
  items_.clear();
  for (auto& item : items) {
    // Null entries are dropped, so the rest of the class can use items without checking them.
    if (item) items_.push_back(std::move(item));
  }
  watch();
  rebuild();
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool) {
  if (!item) return;
  items_.push_back(std::move(item));
  watch();
  rebuild();
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool) {
  if (items_.empty()) return nullptr;
  auto top = items_.back();
  // Cleared by hand, because watch only reaches items still on the stack and the caller may keep
  // this one.
  top->setChangeHandler({});
  items_.pop_back();
  watch();
  rebuild();
  return top;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

std::shared_ptr<Button> NavigationBar::backButton() const { return back_; }

void NavigationBar::setTranslucent(bool on) {
  translucent_ = on;
  rebuild();
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
  barTint_ = color;
  rebuild();
}

void NavigationBar::setBackgroundImage(Image::Ptr image) {
  backgroundImage_ = std::move(image);
  rebuild();
}

void NavigationBar::setShadowImage(std::optional<Image::Ptr> image) {
  shadowImage_ = std::move(image);
  rebuild();
}

void NavigationBar::setTitleTextAttributes(const TextAttributes& attributes) {
  titleAttributes_ = attributes;
  rebuild();
}

void NavigationBar::rebuild() {
  // Background: the image, else the tint colour (see-through when
  // translucent), else the system's light grey.
  background_->setImage(backgroundImage_);
  if (backgroundImage_) {
    background_->setBackgroundColor(Color::clearColor());
  } else {
    Color c = barTint_.value_or(kDefaultBarColor);
    // Only the default grey becomes see-through here; a tint colour that was set keeps its own
    // alpha.
    if (translucent_ && !barTint_) c.alpha = 0.94;
    background_->setBackgroundColor(c);
  }
  // An optional holding a null image counts as set and hides the line, unlike an empty optional,
  // which falls back to the default hairline.
  if (shadowImage_) {
    const Image::Ptr& img = *shadowImage_;
    const bool none = !img || img->size().width <= 0 || img->size().height <= 0;
    shadow_->setHidden(none);
  } else {
    // The system draws its hairline only over its own background.
    shadow_->setHidden(backgroundImage_ != nullptr);
  }

  // Old views leave before new ones are added; the title view belongs to its item and may be the
  // same one again.
  if (titleView_) titleView_->removeFromSuperview();
  titleView_.reset();
  if (back_) back_->removeFromSuperview();
  back_.reset();
  for (auto& v : leftViews_) v->removeFromSuperview();
  for (auto& v : rightViews_) v->removeFromSuperview();
  leftViews_.clear();
  rightViews_.clear();

  auto top = topItem();
  title_->setFont(titleAttributes_.font.value_or(Font::boldSystemFontOfSize(17)));
  title_->setTextColor(titleAttributes_.foregroundColor.value_or(Color::blackColor()));
  title_->setText(top && !top->titleView() ? top->title() : "");
  if (top && top->titleView()) {
    titleView_ = top->titleView();
    addSubview(titleView_);
  }
  if (top) {
    for (auto& item : top->leftBarButtonItems()) {
      if (auto v = BarButtonItem::makeView(item)) leftViews_.push_back(v);
    }
    auto below = backItem();
    // Left items take the place of the back button, which also needs an item below and a top item
    // that doesn't hide it.
    if (leftViews_.empty() && below && !top->hidesBackButton()) {
      auto backItem = below->backBarButtonItem();
      back_ = Button::buttonWithType(ButtonType::System);
      // A back item's own title wins, even when empty. Without one, a title of "Inbox" below gives
      // "‹ Inbox" and an empty title gives "‹ Back"; a background image drops the arrow.
      std::string text = backItem ? backItem->title() : (below->title().empty() ? kDefaultBackTitle : below->title());
      if (backItem && backItem->backButtonBackgroundImage()) {
        back_->setBackgroundImage(backItem->backButtonBackgroundImage(), kControlStateNormal);
      } else {
        text = kBackArrow + text;
      }
      if (!text.empty()) back_->setTitle(text, kControlStateNormal);
      back_->sizeToFit();
      std::weak_ptr<Responder> alive = weak_from_this();
      NavigationBar* self = this;
      back_->addTarget(nullptr, [alive, self](Control&) {
        // The action is looked up at the tap, so one set after this button was built still runs.
        if (alive.lock() && self->backAction_) self->backAction_();
      }, kControlEventTouchUpInside);
      addSubview(back_);
    }
    for (auto& item : top->rightBarButtonItems()) {
      if (auto v = BarButtonItem::makeView(item)) rightViews_.push_back(v);
    }
  }
  for (auto& v : leftViews_) addSubview(v);
  for (auto& v : rightViews_) addSubview(v);
  setNeedsLayout();
  setNeedsDisplay();
}

Size NavigationBar::sizeThatFits(Size size) const { return {size.width, kNavigationBarHeight}; }

void NavigationBar::layoutSubviews() {
  const Rect b = bounds();
  // The background reaches up under the status bar when the bar sits below it.
  const double above = std::max(0.0, frame().minY());
  // A bar at y 20 and 44 high gets a background from -20 with a height of 64, while the line sits
  // just under the bar's bottom edge.
  background_->setFrame({{0, -above}, {b.width(), b.height() + above}});
  shadow_->setFrame({{0, b.height()}, {b.width(), 0.5}});
  // Keeps a view's own size, asking sizeThatFits only when a side is zero, caps the height at the
  // bar's, centres it vertically and returns the width so the caller can advance.
  auto place = [&](View& v, double x) {
    Size s = v.frame().size;
    if (s.width <= 0 || s.height <= 0) s = v.sizeThatFits(b.size);
    s.height = std::min(s.height, b.height());
    v.setFrame({{x, (b.height() - s.height) / 2}, s});
    return s.width;
  };
  double left = kNavBarEdge;
  if (back_) left += place(*back_, left) + kNavBarItemGap;
  for (auto& v : leftViews_) left += place(*v, left) + kNavBarItemGap;
  double right = b.width() - kNavBarEdge;
  // Runs from the right edge inwards, so the first right item is the outermost; the width is
  // needed before placing because x is the view's left side.
  for (auto& v : rightViews_) {
    Size s = v->frame().size;
    if (s.width <= 0) s = v->sizeThatFits(b.size);
    right -= s.width;
    place(*v, right);
    right -= kNavBarItemGap;
  }
  // The title stays centred on the bar while it fits between the sides.
  const double room = std::max(0.0, std::min(b.midX() - left, right - b.midX()) * 2);
  // Twice the narrower side keeps the title centred: with a width of 320, left at 80 and right at
  // 280, room is min(80, 120) * 2 = 160, so the title spans 80 to 240. A title view is narrowed to
  // that room but keeps its height.
  if (titleView_) {
    Size s = titleView_->frame().size;
    s.width = std::min(s.width, std::max(room, 0.0));
    titleView_->setFrame({{b.midX() - s.width / 2, (b.height() - s.height) / 2}, s});
  }
  title_->setFrame({{b.midX() - room / 2, 0}, {room, b.height()}});
}

// Gives the top item's title even while a title view is shown in its place, and an empty string
// without items.
std::string NavigationBar::dumpDetails() const {
  auto top = topItem();
  return top ? "title=\"" + top->title() + "\"" : "";
}

}  // namespace plat::ui
