// ThemePickerViewController: a one-level picker over the teaching-theme
// categories that LoginMgr keeps: the items whose id is among the chosen
// ids text (split at ",") start chosen, a tap flips one (no maximum), and
// Done answers the chosen ids, each followed by ",", in list order, or
// refuses an empty choice with a tip. A failed load leaves the list empty.
// CourseStyleViewController (`courses`, arrow hidden) and
// UserTagsViewController (`tags`) are its two forms. Pushed by its
// opener; main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

class ThemeCategoriesModel;

class ThemePickerViewController : public BaseViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 45;

  void viewDidLoad() override;
  void done();

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {
    return kRowHeight;
  }
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override { return 0.01; }
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView&) override;

  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }

 protected:
  // The chosen ids text, the list shown, the arrow, the answer.
  virtual std::string& chosenIds() = 0;
  virtual std::vector<ThemeCategoriesModel>& items() = 0;
  virtual bool hidesArrow() const = 0;
  virtual void answer(const std::string& ids) = 0;

 private:
  std::shared_ptr<plat::ui::TableView> tableView_;
};
