// BQFindFiendViewController: "查找", finds a friend of the signed-in user by
// the exact IM identifier typed in the search field ("搜索"; the keyboard's
// search key runs it): the IM kit's friendship manager answers the friend
// profiles of that identifier (a failed lookup is asked once more), and
// the results show in a table over the screen's own empty table while
// there are any. A result opens the one-to-one chat. Opened by the recent
// list's ToFind. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class ZELUserProfile;

class BQFindFiendViewController : public BaseViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate,
                                  public plat::ui::TextFieldDelegate {
 public:
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr double kSearchBarHeight = 44;

  void viewDidLoad() override;
  // Runs the search for the field's text as typed.
  void searchBarSearchButtonClicked();
  // Shows the identifiers of the profiles found.
  void updateSearchList(const std::vector<std::shared_ptr<ZELUserProfile>>& profiles);

  const std::vector<std::string>& data() const { return data_; }
  const std::vector<std::string>& filterData() const { return filterData_; }
  const std::shared_ptr<plat::ui::TableView>& table() const { return table_; }
  const std::shared_ptr<plat::ui::TableView>& resultsTable() const { return results_; }
  const std::shared_ptr<plat::ui::TextField>& searchBar() const { return searchBar_; }

  bool textFieldShouldReturn(plat::ui::TextField& field) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  void lookUp(const std::vector<std::string>& identifiers, bool retry);
  const std::vector<std::string>& rowsOf(const plat::ui::TableView& tableView) const;

  std::shared_ptr<plat::ui::TableView> table_;
  std::shared_ptr<plat::ui::TableView> results_;
  std::shared_ptr<plat::ui::TextField> searchBar_;
  std::vector<std::string> data_;
  std::vector<std::string> filterData_;
};
