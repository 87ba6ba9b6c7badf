// BQSearchViewController: the base of the live-course and friend searches:
// the search field across the top with "取消" beside it (which pops the
// screen), and a grouped table of the rows in `data` below. A return in an
// empty field is refused; scrolling and a tap on the table's empty area put
// the keyboard away, while a tap on a row selects it. The base shows plain
// rows; the subclasses fill `data` and draw their own. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/Record.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class BQSearchViewController : public BaseViewController,
                               public plat::ui::TextFieldDelegate,
                               public plat::ui::TableViewDelegate,
                               public plat::ui::TableViewDataSource,
                               public plat::ui::GestureRecognizerDelegate {
 public:
  using Rows = std::vector<std::shared_ptr<plat::Record>>;

  static constexpr double kHeaderHeight = 10;
  static constexpr double kFooterHeight = 0.1;
  static constexpr const char* kCellIdentifier = "cell";

  void viewDidLoad() override;
  // The screens show no navigation bar.
  bool needTitleBar() override { return false; }
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // An empty field answers NO; else the keyboard goes and YES.
  bool textFieldShouldReturn(plat::ui::TextField& field) override;
  // Taps on a row's content view go to the row's selection.
  bool gestureRecognizerShouldReceiveTouch(plat::ui::GestureRecognizer&, const plat::ui::Touch& touch) override;
  void scrollViewDidScroll(plat::ui::ScrollView&) override;
  void dismissKeyBoard();
  void popView();

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                          const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override { return kHeaderHeight; }
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int) override { return kFooterHeight; }

  Rows& data() { return data_; }
  std::shared_ptr<plat::ui::TableView> table() const { return table_; }
  std::shared_ptr<plat::ui::TextField> searchText() const { return searchText_; }
  std::shared_ptr<plat::ui::Button> cancelButton() const { return cancel_; }

 protected:
  Rows data_;
  std::shared_ptr<plat::ui::TableView> table_;
  std::shared_ptr<plat::ui::TextField> searchText_;
  std::shared_ptr<plat::ui::Button> cancel_;
};
