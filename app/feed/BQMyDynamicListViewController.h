// BQMyDynamicListViewController: the signed-in user's feed in two pages
// side by side, "all" (the posts of the users followed) and "my" (the own
// posts), switched by the segmented control in the navigation bar or by a
// swipe; only the page shown answers the status-bar tap. Both tables
// start loading at once. Pushed from the home follow list's first
// section. Held by std::shared_ptr; main thread.
#pragma once

#include <memory>

#include "app/core/BaseViewController.h"
#include "platform/ui/ScrollView.h"

class BQDynamicListTableView;

namespace plat::ui {
class SegmentedControl;
}

class BQMyDynamicListViewController : public BaseViewController, public plat::ui::ScrollViewDelegate {
 public:
  static constexpr double kSegmentWidth = 120;
  static constexpr double kSegmentHeight = 30;
  static constexpr double kSegmentSeconds = 0.2;
  // The "my" page moves to its place this long after the view loads.
  static constexpr double kSecondPageDelay = 0.5;

  ~BQMyDynamicListViewController() override;

  void viewDidLoad() override;
  void updateViewForLanguage() override;

  // Which table answers the status-bar tap.
  void selectWithIndex(int index);
  void segmentChanged();
  void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;

  const std::shared_ptr<plat::ui::SegmentedControl>& segmentControl() const { return segmentControl_; }
  const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<BQDynamicListTableView>& allList() const { return allList_; }
  const std::shared_ptr<BQDynamicListTableView>& myList() const { return myList_; }

 private:
  std::shared_ptr<plat::ui::SegmentedControl> segmentControl_;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::shared_ptr<BQDynamicListTableView> allList_;
  std::shared_ptr<BQDynamicListTableView> myList_;
};
