// BQTabBarController: the root screen of the main window: four tabs (home,
// find a teacher, recent messages, me) under a drawn tab bar. For now each
// tab is an empty page and the bar holds the four buttons; the tabs' screens,
// their titles, images, badges and the discovery red point join with the
// tab bar's own screens.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/View.h"

class BQTabBarController : public plat::ui::ScreenController {
 public:
  static constexpr int kTabCount = 4;
  static constexpr double kTabBarHeight = 49;

  std::shared_ptr<plat::ui::View> screenView() override;

  size_t selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(size_t index);
  // The drawn bar and the page of each tab.
  std::shared_ptr<plat::ui::View> mytabber() const { return mytabber_; }
  const std::vector<std::shared_ptr<plat::ui::View>>& tabPages() const { return pages_; }
  const std::vector<std::shared_ptr<plat::ui::Button>>& tabButtons() const { return buttons_; }

 private:
  void loadView();

  std::shared_ptr<plat::ui::View> view_;
  std::shared_ptr<plat::ui::View> mytabber_;
  std::vector<std::shared_ptr<plat::ui::View>> pages_;
  std::vector<std::shared_ptr<plat::ui::Button>> buttons_;
  size_t selectedIndex_ = 0;
};
