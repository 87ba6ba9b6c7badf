// LevelViewController: the grade page: the head row (the teacher's grade,
// the next one and the progress towards it, with his points) and the fixed
// text on what grades bring. It asks LevelMgr for the configuration of the
// signed-in user's grade each time it has appeared; the bar and the count
// are laid out by the first success only. A failed load shows the table's
// network-error page, whose button loads again. No signed-in user's record:
// the sign-in screen comes over the page. Opened from the own profile
// page; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/ui/BaseTableView.h"

class BaseCell;
class LevelCell;
class LevelHeadCell;
class UserModel;

class LevelViewController : public BaseViewController,
                            public plat::ui::TableViewDataSource,
                            public plat::ui::TableViewDelegate,
                            public BaseTableViewDelegate {
 public:
  // One table section: its rows, each a fixed cell.
  struct Group {
    std::vector<std::shared_ptr<BaseCell>> items;
  };
  static constexpr const char* kClassName = "LevelViewController";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;

  void btnRefreshClick() override { loadLevel(); }
  void clearDataSource() override {}

  std::shared_ptr<BaseTableView> tableView() const { return tableView_; }
  std::shared_ptr<LevelHeadCell> headCell() const { return headCell_; }
  std::shared_ptr<LevelCell> levelCell() const { return levelCell_; }
  const std::shared_ptr<UserModel>& model() const { return model_; }
  int64_t requiredPoint() const { return requiredPoint_; }
  bool progressLaidOut() const { return progressLaidOut_; }
  // Made empty on first use.
  std::vector<Group>& dataList();

 private:
  void loadLevel();

  std::shared_ptr<BaseTableView> tableView_;
  std::optional<std::vector<Group>> dataList_;
  std::shared_ptr<LevelHeadCell> headCell_;
  std::shared_ptr<LevelCell> levelCell_;
  std::shared_ptr<UserModel> model_;
  int64_t requiredPoint_ = 0;
  bool progressLaidOut_ = false;
};
