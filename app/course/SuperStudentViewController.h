// SuperStudentViewController: the paged list of one teacher's super
// students, twenty a page, in server order. On the teacher's own list the
// congratulation row leads on his first visit from this device (kept in
// the user defaults under "SuperStudentViewController_<uid>"), then the
// notes row; a student row opens the student's page and clears its unread
// mark at once. A failed page shows the network-error page over an emptied
// list; its refresh rebuilds the head rows and asks the page after the
// current cursor. Tells its delegate `readSuperstudent` whenever it is about
// to disappear. Opened by the profile pages; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/course/SuperStudentModel.h"
#include "app/ui/BaseTableView.h"
#include "platform/ui/TableView.h"

class CongratulationCell;
class CustomTextAutoFooter;
class SuperHeadCell;

class SuperStudentViewControllerDelegate {
 public:
  virtual ~SuperStudentViewControllerDelegate() = default;
  virtual void readSuperstudent() {}
};

class SuperStudentViewController : public BaseViewController,
                                   public plat::ui::TableViewDataSource,
                                   public plat::ui::TableViewDelegate,
                                   public BaseTableViewDelegate {
 public:
  static constexpr int32_t kPageSize = 20;
  static constexpr double kTop = 64;
  static constexpr const char* kFirstVisitKeyFormat = "SuperStudentViewController_%s";

  // One row: a head cell (own list only) or a student.
  struct Row {
    std::shared_ptr<plat::ui::TableViewCell> head;
    std::shared_ptr<SuperStudentModel> student;
  };

  ~SuperStudentViewController() override;

  void setUid(const std::string& uid) { uid_ = uid; }
  const std::string& uid() const { return uid_; }
  void setIsSelf(bool isSelf) { isSelf_ = isSelf; }
  bool isSelf() const { return isSelf_; }
  void setDelegate(std::weak_ptr<SuperStudentViewControllerDelegate> d) { delegate_ = std::move(d); }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void loadData();

  // BaseTableViewDelegate.
  void clearDataSource() override;
  void btnRefreshClick() override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                          const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override { return 0.1; }
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int) override { return 0.1; }
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;

  const std::vector<Row>& dataList() const { return dataList_; }
  std::shared_ptr<BaseTableView> tableView() const { return tableView_; }
  std::shared_ptr<CustomTextAutoFooter> footer() const { return footer_; }
  const std::shared_ptr<CongratulationCell>& congratulationCell() const { return congratulationCell_; }
  const std::shared_ptr<SuperHeadCell>& superHeadCell() const { return superHeadCell_; }
  const std::optional<std::string>& lastTime() const { return lastTime_; }
  bool isFirst() const { return isFirst_; }

 private:
  void addHeadRows();
  void pageArrived(const Json::Value& reply);
  void pageFailed();

  std::string uid_;
  bool isSelf_ = false;
  std::weak_ptr<SuperStudentViewControllerDelegate> delegate_;
  std::shared_ptr<BaseTableView> tableView_;
  std::shared_ptr<CustomTextAutoFooter> footer_;
  std::vector<Row> dataList_;
  std::shared_ptr<CongratulationCell> congratulationCell_;
  std::shared_ptr<SuperHeadCell> superHeadCell_;
  std::optional<std::string> lastTime_;
  int32_t pageSize_ = kPageSize;
  bool isFirst_ = false;
};
