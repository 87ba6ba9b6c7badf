#include "app/core/BQTabbarButton.h"

#include "app/account/UserUtil.h"
#include "app/ui/BadgeValue.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kBadgeTop = 2;
constexpr double kBadgeLeftPastCentre = 4;
}  // namespace

BQTabbarButton::BQTabbarButton() : plat::ui::Button(plat::ui::Rect(), plat::ui::ButtonType::Custom) {
  titleLabel()->setTextAlignment(plat::ui::TextAlignment::Center);
  titleLabel()->setFont(plat::ui::Font::systemFontOfSize(12));
  setTitleColor(plat::ui::Color::whiteColor(), plat::ui::kControlStateNormal);
  setTitleColor(plat::ui::Color::orangeColor(), plat::ui::kControlStateSelected);
  imageView()->setContentMode(plat::ui::ContentMode::Center);
  badgeValue_ = BadgeValue::badgeValueWithCenter(center());
  addSubview(badgeValue_);
  badgeValue_->setValue(0);
}

BQTabbarButton::~BQTabbarButton() {
  if (item_ && observer_) item_->removeBadgeObserver(observer_);
}

void BQTabbarButton::setItem(std::shared_ptr<plat::ui::TabBarItem> item) {
  if (item_ && observer_) item_->removeBadgeObserver(observer_);
  observer_ = 0;
  item_ = std::move(item);
  if (!item_) return;
  // The item belongs to the tab's screen, which the tab bar keeps as long as
  // this button; the observation ends with the button.
  observer_ = item_->addBadgeObserver([this](const std::optional<std::string>& badge) { badgeChanged(badge); });
  setImage(item_->image(), plat::ui::kControlStateNormal);
  setImage(item_->selectedImage(), plat::ui::kControlStateSelected);
}

void BQTabbarButton::badgeChanged(const std::optional<std::string>& badge) {
  badgeValue_->setValue(static_cast<int32_t>(plat::text::intValue(badge.value_or(""))));
  // The icon's badge is the sum of the counts the tab screens stored; a
  // badge shown again must not add to it a second time.
  UserUtil::updateApplicationBadgeNum();
}

void BQTabbarButton::setHighlighted(bool highlighted) { (void)highlighted; }

void BQTabbarButton::boundsSizeDidChange(plat::ui::Size oldSize) {
  plat::ui::Button::boundsSizeDidChange(oldSize);
  placeBadge();
}

void BQTabbarButton::placeBadge() {
  UIViewMorlin::setTop(*badgeValue_, kBadgeTop);
  UIViewMorlin::setLeft(*badgeValue_, UIViewMorlin::width(*this) / 2 + kBadgeLeftPastCentre);
}
