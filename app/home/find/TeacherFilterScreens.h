// The teacher filter's screens. filterViewController shows and edits the
// shared filter state (filterModel): four option rows (sex, stars, status,
// price) whose buttons write their option index, and three choice rows
// that open the direction, country and region choices. Every time it goes
// off screen it posts "reloadteacherlist", on which the filtered list
// reloads. filterTableViewCell is one row of it, built for its section;
// selectcountyViewController is the country choice. They keep no state of
// their own: every row is drawn from the filter state. Main thread.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/account/LocalModel.h"
#include "app/account/LocalViewController.h"
#include "app/core/BaseTableViewController.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

class filterModel;
namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

// Posted (no object) each time the filter screen goes off screen.
inline constexpr const char* kReloadTeacherListNotification = "reloadteacherlist";

class filterdelegate {
 public:
  virtual ~filterdelegate() = default;
  virtual void btnselect(plat::ui::Button& button) = 0;
};

class filterTableViewCell : public plat::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "filterTableViewCell";
  static constexpr int kOptionSections = 4;
  static constexpr int kChoiceSection = 4;
  static constexpr double kOptionRowHeight = 38;
  static constexpr double kChoiceRowHeight = 45;

  // The cell of the index path's section: option buttons for sections 0
  // to 3, the title, value label and arrow of a choice row for section 4.
  filterTableViewCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                      const plat::ui::IndexPath& index);
  // Draws the row of `index` from the filter state.
  void setdata(const filterModel& model, const plat::ui::IndexPath& index);
  // The option buttons' action: hands the button to the delegate.
  void btn(plat::ui::Button& button);

  int section() const { return section_; }
  // The option buttons of this row, by option index (empty on a choice row).
  const std::vector<std::shared_ptr<plat::ui::Button>>& buttons() const { return btn_; }
  // Element s holds the option buttons of a cell of section s.
  const std::array<std::vector<std::shared_ptr<plat::ui::Button>>, 6>& arrytitle() const { return arrytitle_; }
  std::shared_ptr<plat::ui::Label> lab() const { return lab_; }
  std::shared_ptr<plat::ui::ImageView> skipImage() const { return skip_; }
  void setDelegate(std::weak_ptr<filterdelegate> d) { delegate_ = std::move(d); }

  // The option titles of an option section (empty for another).
  static const std::vector<std::string>& optionTitles(int section);
  // The titles of the choice rows.
  static const std::vector<std::string>& choiceTitles();

 private:
  int section_ = 0;
  std::vector<std::shared_ptr<plat::ui::Button>> btn_;
  std::array<std::vector<std::shared_ptr<plat::ui::Button>>, 6> arrytitle_;
  std::shared_ptr<plat::ui::Label> lab_;
  std::shared_ptr<plat::ui::ImageView> skip_;
  std::weak_ptr<filterdelegate> delegate_;
};

class filterViewController : public BaseTableViewController,
                             public filterdelegate,
                             public LocalViewControllerDelegate {
 public:
  static constexpr const char* kTitle = "筛选";
  static constexpr const char* kConfirmTitle = "确定";
  static constexpr double kHeaderHeight = 24;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool needTabBar() override { return false; }

  // Writes the tapped option into the filter state and redraws.
  void btnselect(plat::ui::Button& button) override;
  // The region picked on the region screen.
  void localViewPickerResults(const NowLocalModel& result) override;
  // "确定": pops the screen.
  void right();

  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
};

class selectcountyViewController : public BaseTableViewController {
 public:
  static constexpr const char* kAnyTitle = "不限";
  static constexpr double kRowHeight = 45;
  static constexpr double kTableInset = 10;

  void viewDidLoad() override;

  // The countries after the "不限" row, in the region list's order.
  const std::vector<LocalModel>& countries() const { return countries_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::vector<LocalModel> countries_;
};
