// PQBaseTableView: the refreshable list table that the feature lists
// derive from: its own data source and delegate, a pull-down header
// (refreshData) and a pull-up back footer (loadData) with the application's
// texts, the rows' records, an automatic refresh every 5 s while its timer
// runs, and a multi-selection of records while editing. Subclasses load the
// pages, supply the cells and delete the selected rows. Make it with
// PQBaseTableView::create<T>(frame). Main thread.
#pragma once

#include <memory>
#include <vector>

#include "app/core/BaseModel.h"
#include "app/ui/BaseTableView.h"
#include "platform/MainLoop.h"

class CustomTextBackFooter;
class CustomTextNormalHeader;

class PQBaseTableView : public BaseTableView,
                        public plat::ui::TableViewDataSource,
                        public plat::ui::TableViewDelegate {
 public:
  using Record = std::shared_ptr<BaseModel>;

  template <class T = PQBaseTableView>
  static std::shared_ptr<T> create(const plat::ui::Rect& frame) {
    auto table = std::make_shared<T>(frame);
    table->setUp();
    return table;
  }
  explicit PQBaseTableView(const plat::ui::Rect& frame);
  ~PQBaseTableView() override;

  // Starts the header's refreshing, which calls refreshData.
  void beginRefreshing();
  // The first page, the next page, deleting the selected rows: subclasses.
  virtual void refreshData() {}
  virtual void loadData() {}
  virtual void clickDelBtn(plat::ui::Button& button) { (void)button; }

  void startRefreshTimer();
  void stopRefreshTimer();

  bool canEdit() const { return _canEdit; }
  void setCanEdit(bool on) { _canEdit = on; }
  std::vector<Record>& datas() { return _datas; }
  const std::vector<Record>& selectArray() const { return _selectArray; }
  std::shared_ptr<CustomTextNormalHeader> header() const { return _header; }
  std::shared_ptr<CustomTextBackFooter> footer() const { return _footer; }

  // ---- Data source and delegate ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  // Subclasses supply every cell.
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewDidDeselectRowAtIndexPath(plat::ui::TableView& tableView,
                                          const plat::ui::IndexPath& indexPath) override;

 protected:
  std::shared_ptr<CustomTextNormalHeader> _header;
  std::shared_ptr<CustomTextBackFooter> _footer;
  std::vector<Record> _datas;
  plat::Timer _refreshTimer;
  bool _isLoading = false;
  std::vector<Record> _selectArray;
  bool _canEdit = false;

 private:
  void setUp();
  Record recordAt(const plat::ui::IndexPath& indexPath) const;
};
