// TableView: a scroll view of rows in sections, plain or grouped. A data
// source answers the sections, rows and cells; a delegate the heights,
// header and footer views, and hears of selection, display, editing, swipe
// actions and the copy menu. Only the rows that the offset and frame show
// have cells: a cell that scrolls away goes to a pool by its reuse
// identifier, from which the data source takes cells again (registered
// classes and interface files make new ones). A tap on a row selects it.
// Main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {

class TableIndexView;
class TableView;

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewScrollPosition { None = 0, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade = 0, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
enum class TableViewRowActionStyle { Default = 0, Destructive = 0, Normal = 1 };

// One button of a row's swipe actions.
struct TableViewRowAction {
  TableViewRowActionStyle style = TableViewRowActionStyle::Default;
  std::string title;
  // None: red for Default, grey for Normal.
  std::optional<Color> backgroundColor;
  std::function<void(const TableViewRowAction& action, const IndexPath& indexPath)> handler;
};

// The action names of the copy menu.
extern const char* const kMenuActionCopy;  // "copy:"

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int tableViewNumberOfRowsInSection(TableView& tableView, int section) = 0;
  virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                       const IndexPath& indexPath) = 0;
  virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int section) {
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, int section) {
    (void)section;
    return std::nullopt;
  }
  // The titles of the side index beside the rows; empty: no index.
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
  // The section a touch on the index title at `index` shows.
  virtual int tableViewSectionForSectionIndexTitle(TableView&, const std::string& title, int index) {
    (void)title;
    return index;
  }
  virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
  virtual void tableViewCommitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // None: the table's own heights.
  virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
  virtual std::optional<double> tableViewHeightForHeaderInSection(TableView&, int) { return std::nullopt; }
  virtual std::optional<double> tableViewHeightForFooterInSection(TableView&, int) { return std::nullopt; }
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int) { return nullptr; }
  virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) {
    return "Delete";
  }
  // Empty: the delete button for rows that can be edited with the delete style.
  virtual std::vector<TableViewRowAction> tableViewEditActionsForRowAtIndexPath(TableView&, const IndexPath&) {
    return {};
  }
  virtual bool tableViewShouldShowMenuForRowAtIndexPath(TableView&, const IndexPath&) { return false; }
  virtual bool tableViewCanPerformAction(TableView&, const std::string& action, const IndexPath&) {
    (void)action;
    return false;
  }
  virtual void tableViewPerformAction(TableView&, const std::string& action, const IndexPath&) { (void)action; }
};

class TableView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

  explicit TableView(const Rect& frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  TableViewStyle style() const { return style_; }
  // A table that has loaded lays itself out again, at its next layout,
  // when its data source or delegate becomes another.
  void setDataSource(std::weak_ptr<TableViewDataSource> d);
  TableViewDataSource* dataSource() const { return dataSource_.lock().get(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> d);
  TableViewDelegate* delegate() const { return delegate_.lock().get(); }

  // ---- Sizes and look ----
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  // The default heights of headers and footers (used where a section has
  // a title or a view and the delegate answers none).
  double sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(double h) { headerHeight_ = h; }
  double sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(double h) { footerHeight_ = h; }
  std::shared_ptr<View> tableHeaderView() const { return tableHeader_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  std::shared_ptr<View> tableFooterView() const { return tableFooter_; }
  void setTableFooterView(std::shared_ptr<View> view);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle s);
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& c);
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& i);
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);

  // ---- The side index ----
  // The titles the data source gave at the last reload (empty: no index).
  std::vector<std::string> sectionIndexTitles() const;
  // The index column at the right edge of the shown area; null without
  // titles.
  std::shared_ptr<TableIndexView> sectionIndexView() const;
  std::optional<Color> sectionIndexBackgroundColor() const { return indexBackground_; }
  void setSectionIndexBackgroundColor(std::optional<Color> c);
  std::optional<Color> sectionIndexColor() const { return indexColor_; }
  void setSectionIndexColor(std::optional<Color> c);
  // What a touch on the index title at `index` does: shows the section the
  // data source names for it at the top (as far as the content allows).
  void touchSectionIndexAtIndex(int index);

  // ---- Cells ----
  void registerClassForCellReuseIdentifier(CellFactory factory, const std::string& identifier);
  template <class Cell>
  void registerClassForCellReuseIdentifier(const std::string& identifier) {
    registerClassForCellReuseIdentifier(
        [](const std::string& id) { return std::make_shared<Cell>(TableViewCellStyle::Default, id); }, identifier);
  }
  // Cells made from the interface file's last top-level object.
  void registerNibForCellReuseIdentifier(const std::string& fileName, const std::string& identifier);
  // A pooled cell, else a new one from the registration, else null.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The same; a registration must exist (null without one).
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                  const IndexPath& indexPath);
  // Cells waiting in the pool under the identifier.
  size_t reusableCellCount(const std::string& identifier) const;

  // ---- Data ----
  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  int numberOfRowsInSection(int section) const;
  void reloadData();
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void reloadSections(const std::set<int>& sections, TableViewRowAnimation animation);
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void insertSections(const std::set<int>& sections, TableViewRowAnimation animation);
  void deleteSections(const std::set<int>& sections, TableViewRowAnimation animation);
  void beginUpdates() { ++updates_; }
  void endUpdates();
  // The animation the last row or section update asked for (the rows
  // change at once; tests read how they were meant to go).
  std::optional<TableViewRowAnimation> lastUpdateAnimation() const { return lastUpdateAnimation_; }

  // ---- Geometry ----
  Rect rectForSection(int section) const;
  Rect rectForHeaderInSection(int section) const;
  Rect rectForFooterInSection(int section) const;
  Rect rectForRowAtIndexPath(const IndexPath& path) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point contentPoint) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  // The cell of a visible row; null otherwise.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::shared_ptr<View> headerViewForSection(int section) const;
  std::shared_ptr<View> footerViewForSection(int section) const;
  void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

  // ---- Selection ----
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on) { allowsSelection_ = on; }
  bool allowsMultipleSelection() const { return allowsMultiple_; }
  void setAllowsMultipleSelection(bool on) { allowsMultiple_ = on; }
  bool allowsSelectionDuringEditing() const { return allowsDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool on) { allowsDuringEditing_ = on; }
  bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleDuringEditing_; }
  void setAllowsMultipleSelectionDuringEditing(bool on) { allowsMultipleDuringEditing_ = on; }
  // While editing, a row whose editing style is MultipleSelection takes
  // taps and is picked beside the others, whatever the flags above say.
  // In code: the delegate is not told.
  void selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(const IndexPath& path, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
  // What a user's tap on the row does (selection rules, then the delegate).
  void userSelectRowAtIndexPath(const IndexPath& path);

  // ---- Editing ----
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  // Reveals a row's swipe actions, as a swipe to the left does; false when
  // the row has none.
  bool showEditActionsForRowAtIndexPath(const IndexPath& path);
  std::optional<IndexPath> revealedActionsIndexPath() const { return revealed_; }
  void hideEditActions();
  // The copy menu, as a long press on a row shows it; false when the
  // delegate shows none there.
  bool showMenuForRowAtIndexPath(const IndexPath& path);
  std::optional<IndexPath> menuIndexPath() const { return menu_; }
  // The menu's actions the delegate allows ("copy:").
  std::vector<std::string> menuActions() const;
  // The user picked an action of the shown menu; false when not allowed.
  bool performMenuAction(const std::string& action);

  void layoutSubviews() override;
  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  std::string dumpDetails() const override;

 protected:
  void contentOffsetDidChange() override;
  void boundsSizeDidChange(Size oldSize) override;

 private:
  struct Section {
    double top = 0;
    double headerHeight = 0;
    std::vector<double> rowTops;
    std::vector<double> rowHeights;
    double footerTop = 0;
    double footerHeight = 0;
    std::optional<std::string> headerTitle;
    std::optional<std::string> footerTitle;
  };
  void computeLayout();
  // Applies an insertion of rows (sorted, final positions) to the kept
  // layout, asking only the new rows' heights; false when it does not
  // match the data source's counts (the caller then reloads).
  bool insertRowsInPlace(const std::vector<IndexPath>& sorted,
                         const std::function<IndexPath(const IndexPath&)>& moved);
  // Places the rows from `row` of section `s` on, and every later section,
  // after the row before; answers the content height.
  double restackFrom(int s, int row);
  void clampOffset();
  // The first row of section `s` that may reach down past `y`.
  int firstRowReaching(int s, double y) const;
  void tile();
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void dropAllCells();
  void dropCells(const std::function<bool(const IndexPath&)>& match);
  void prepareCell(TableViewCell& cell, const IndexPath& path);
  std::shared_ptr<View> makeHeaderFooter(int section, bool header);
  bool validPath(const IndexPath& path) const;
  // The row's style as the data source and delegate give it (None for a
  // row that cannot be edited).
  TableViewCellEditingStyle editingStyleAt(const IndexPath& path);
  // Editing, with the row's selection mark shown.
  bool marksSelection(const IndexPath& path);
  // Whether a tap selects the row now, and whether beside the others.
  bool selectsMany(const IndexPath& path);
  bool takesSelection(const IndexPath& path);
  void shiftSelection(const std::function<std::optional<IndexPath>(const IndexPath&)>& map);
  void layoutHeaderFooterViews();
  void reloadSectionIndex();
  void layoutSectionIndex();
  void layoutAnswersChanged();

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = 44;
  double headerHeight_;
  double footerHeight_;
  std::shared_ptr<View> tableHeader_;
  std::shared_ptr<View> tableFooter_;
  std::shared_ptr<View> backgroundView_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::white(0.78);
  std::optional<TableViewRowAnimation> lastUpdateAnimation_;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  ReusePool<TableViewCell> pool_;
  std::vector<Section> sections_;
  bool loaded_ = false;
  // Loaded with another data source or delegate than the present ones.
  bool stale_ = false;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<int, std::shared_ptr<View>> headers_;
  std::map<int, std::shared_ptr<View>> footers_;
  std::set<IndexPath> selected_;
  // Cells that carry the table's swipe and long-press recognizers.
  std::map<const TableViewCell*, std::weak_ptr<TableViewCell>> gestured_;
  bool allowsSelection_ = true;
  bool allowsMultiple_ = false;
  bool allowsDuringEditing_ = false;
  bool allowsMultipleDuringEditing_ = false;
  bool editing_ = false;
  int updates_ = 0;
  bool pendingReload_ = false;
  std::optional<IndexPath> touched_;
  std::optional<IndexPath> revealed_;
  std::optional<IndexPath> menu_;
  bool tiling_ = false;
  std::shared_ptr<TableIndexView> index_;
  std::optional<Color> indexBackground_;
  std::optional<Color> indexColor_;
};

}  // namespace plat::ui
