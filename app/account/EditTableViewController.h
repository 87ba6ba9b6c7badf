// EditTableViewController: a small generic editor of one value: one line
// of text (EditTableViewCell) or, with edit type 1, the choice between
// "男" and "女" (GenderTableViewCell rows, the chosen one checked). Its
// "保存" button keeps the edited value in `value` and tells the delegate.
// A plain table screen; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class EditTableViewCell;
class GenderTableViewCell;
namespace plat::ui {
class ProgressHUD;
}

class EditControllerDelegate {
 public:
  virtual ~EditControllerDelegate() = default;
  virtual void editSuccess() {}
};

inline constexpr int32_t kEditTypeGender = 1;

class EditTableViewController : public plat::ui::ViewController,
                                public plat::ui::TableViewDataSource,
                                public plat::ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 44;
  static constexpr const char* kSaveTitle = "保存";
  static constexpr const char* kMaleText = "男";
  static constexpr const char* kFemaleText = "女";

  EditTableViewController();

  const std::string& navTitle() const { return navTitle_; }
  void setNavTitle(const std::string& v) { navTitle_ = v; }
  int32_t editType() const { return editType_; }
  void setEditType(int32_t v) { editType_ = v; }
  const std::string& value() const { return value_; }
  void setValue(const std::string& v) { value_ = v; }
  void setDelegate(std::weak_ptr<EditControllerDelegate> d) { delegate_ = std::move(d); }

  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<EditTableViewCell> editCell() const { return editCell_; }
  std::shared_ptr<GenderTableViewCell> genderCell(int row) const { return row == 0 ? maleCell_ : femaleCell_; }
  int64_t selectedIndex() const { return selectedIndex_; }
  std::shared_ptr<plat::ui::ProgressHUD> progressView() const { return hud_; }

  // The right-hand button: the field's text, or the chosen row's label,
  // becomes `value`; then the delegate's editSuccess.
  void save();

  void loadView() override;
  void viewDidLoad() override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  void showCheck();

  std::string navTitle_;
  int32_t editType_ = 0;
  std::string value_;
  std::weak_ptr<EditControllerDelegate> delegate_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<EditTableViewCell> editCell_;
  std::shared_ptr<GenderTableViewCell> maleCell_;
  std::shared_ptr<GenderTableViewCell> femaleCell_;
  int64_t selectedIndex_ = -1;
  std::shared_ptr<plat::ui::ProgressHUD> hud_;
};
