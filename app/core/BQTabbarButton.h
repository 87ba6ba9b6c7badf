// BQTabbarButton: one button of the main tab bar's drawn bar. It mirrors
// its tab item: the item's image (normal) and selected image (selected), and
// its badge text as a red count badge; highlighting does nothing. Owned by
// the drawn bar; main thread.
#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/TabBarItem.h"

class BadgeValue;

class BQTabbarButton : public plat::ui::Button {
 public:
  BQTabbarButton();
  ~BQTabbarButton() override;

  std::shared_ptr<plat::ui::TabBarItem> item() const { return item_; }
  // Keeps the item, shows its images and follows its badge.
  void setItem(std::shared_ptr<plat::ui::TabBarItem> item);
  std::shared_ptr<BadgeValue> badgeValue() const { return badgeValue_; }

  void setHighlighted(bool highlighted) override;

 protected:
  void boundsSizeDidChange(plat::ui::Size oldSize) override;

 private:
  void badgeChanged(const std::optional<std::string>& badge);
  void placeBadge();

  std::shared_ptr<plat::ui::TabBarItem> item_;
  plat::ui::TabBarItem::ObserverId observer_ = 0;
  std::shared_ptr<BadgeValue> badgeValue_;
};
