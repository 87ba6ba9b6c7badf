// BQLiveListViewController: "全部直播", the screen of all live courses: a
// search button on the left, the teacher's "开课" button on the right
// (shown only for a teacher: after "10001" with a teacher's profile, or
// after "BQNotificationBecomeTeacher"), and the pager of the "直播中" and
// "未开始" pages; only the visible page scrolls to the top on a status-bar
// tap. Keeps the tab bar. Main thread.
#pragma once

#include <memory>

#include "app/core/BaseViewController.h"

class BQLiveListMainView;
class BQLiveTableView;

namespace plat::ui {
class Button;
}  // namespace plat::ui

class BQLiveListViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "全部直播";
  static constexpr const char* kCreateTitle = "开课";
  static constexpr double kSegmentHeight = 40;

  ~BQLiveListViewController() override;
  void viewDidLoad() override;
  bool needTabBar() override { return true; }

  void initView();
  void loadData();
  void becomeTeacher();
  // Pushes the course search.
  void left();
  // Presents the course creation in a navigation screen of its own.
  void right();

  const std::shared_ptr<BQLiveTableView>& livingTable() const { return livingTable_; }
  const std::shared_ptr<BQLiveTableView>& noEndTable() const { return noEndTable_; }
  const std::shared_ptr<BQLiveListMainView>& mainView() const { return mainView_; }
  const std::shared_ptr<plat::ui::Button>& createButton() const { return createButton_; }

 private:
  std::shared_ptr<BQLiveTableView> livingTable_;
  std::shared_ptr<BQLiveTableView> noEndTable_;
  std::shared_ptr<BQLiveListMainView> mainView_;
  std::shared_ptr<plat::ui::Button> createButton_;
};
