// BQTabBarController: the root screen of the main window: four tabs (home,
// find a teacher, recent messages, me), each a navigation screen, under a
// drawn bar of its own laid over the system tab bar (whose own buttons it
// takes out again whenever the system makes them). It carries the red
// point of the discovery tab and a zoom transition for tab changes that
// other screens ask for ("BQNotificationpTabBerDidClick"). The one shown
// is reachable through sharedTabBar(). Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/ui/TabBarController.h"

namespace plat::ui {
class ImageView;
class NavigationController;
class View;
}  // namespace plat::ui

class BQTabbarButton;
class MyViewController;

inline constexpr const char* kFindTabRedPointKey = "FindTabRedPoint";
inline constexpr const char* kNotificationPopToViewController = "BQNotificationpPopToViewController";
// Object: the tab index as a number (int or int64_t).
inline constexpr const char* kNotificationTabBarDidClick = "BQNotificationpTabBerDidClick";

class BQTabBarController : public plat::ui::TabBarController {
 public:
  static constexpr int kTabCount = 4;
  static constexpr double kZoomSeconds = 0.5;

  BQTabBarController();
  ~BQTabBarController() override;

  // The tab-bar controller whose view loaded last; null when it is gone.
  static std::shared_ptr<BQTabBarController> sharedTabBar();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewDidAppear(bool animated) override;

  void addtabber();
  void addChildView();
  void addChildViewController(const Ptr& screen, const std::string& title, const std::string& image,
                              const std::string& selectedimage);
  void addTabberButtion(const std::shared_ptr<plat::ui::TabBarItem>& item);
  void btnClick(BQTabbarButton& button);
  void btnClick(BQTabbarButton& button, bool isAnimate);
  // Selects, with the zoom, the tab whose button's tag is the number.
  void btnClicked(const plat::Notification& notification);
  // Takes the system tab bar's own buttons out again.
  void deleteTabBar();
  // Shows or hides the discovery tab's red point from "FindTabRedPoint".
  void setPoint();
  // The navigation screen of tab 0 to 3.
  std::shared_ptr<plat::ui::NavigationController> getVc(size_t index) const;

  std::shared_ptr<plat::ui::View> mytabber() const { return mytabber_; }
  BQTabbarButton* mybtn() const { return mybtn_; }
  const std::vector<std::shared_ptr<BQTabbarButton>>& tabButtons() const { return buttons_; }
  std::shared_ptr<MyViewController> user() const { return user_; }
  // Null before the first setPoint.
  std::shared_ptr<plat::ui::ImageView> pointimageview() const { return pointimageview_; }

 private:
  void placeNavigationBar();

  std::shared_ptr<plat::ui::View> mytabber_;
  BQTabbarButton* mybtn_ = nullptr;
  std::shared_ptr<MyViewController> user_;
  std::shared_ptr<plat::ui::ImageView> pointimageview_;
  std::vector<std::shared_ptr<BQTabbarButton>> buttons_;
  std::vector<Ptr> navigations_;
};
