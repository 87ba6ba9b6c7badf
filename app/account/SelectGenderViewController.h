// SelectGenderViewController: the screen on which the user picks a gender:
// two rows, male and female, the current value checked. Touching a row
// hands the new value ("1" male, "0" female) to the delegate and returns to
// the previous screen; `done` does the same with the value as it stands.
// Pushed by its caller; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

namespace plat::ui {
class ImageView;
}

class SelectGenderViewControllerDelegate {
 public:
  virtual ~SelectGenderViewControllerDelegate() = default;
  // The chosen gender, "1" or "0".
  virtual void selectGenderDidFinish(const std::string& gender) { (void)gender; }
};

inline constexpr const char* kGenderMale = "1";
inline constexpr const char* kGenderFemale = "0";

class SelectGenderViewController : public BaseViewController,
                                   public plat::ui::TableViewDataSource,
                                   public plat::ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "CellIdentifier";
  static constexpr double kRowHeight = 50;

  SelectGenderViewController();

  const std::string& content() const { return content_; }
  void setContent(const std::string& content) { content_ = content; }
  void setDelegate(std::weak_ptr<SelectGenderViewControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<plat::ui::ImageView> accessoryView() const { return accessoryView_; }
  // True when the row (0 male, 1 female) is checked for `content`.
  bool isRowChecked(int row) const;

  // Hands `content` to the delegate and pops the screen.
  void done();

  void viewDidLoad() override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;

 private:
  void deliverAndPop();

  std::string content_;
  std::weak_ptr<SelectGenderViewControllerDelegate> delegate_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::ImageView> accessoryView_;
};
