/*
 * Answers a table's questions from dataList_, with one section per group and one row per item.
 * Counts, titles and cells go through group() and item(), which turn a position outside the list
 * into null, so callers need no range checks of their own. dataList() hands out the list itself
 * for changing, and nothing here reloads the table afterwards; whoever changes it has to do so.
 */
#include "app/home/follow/UserBaseViewController.h"

#include "app/ui/HLSettingCell.h"

// With two groups, sections 0 and 1 give a group, while -1 and 2 give null.
std::shared_ptr<HLSettingGroup> UserBaseViewController::group(int section) const {
  if (section < 0 || static_cast<size_t>(section) >= dataList_.size()) return nullptr;
  return dataList_[static_cast<size_t>(section)];
}

// Null for a missing group as well as for a row outside the group's items.
std::shared_ptr<HLSettingItem> UserBaseViewController::item(const plat::ui::IndexPath& indexPath) const {
  auto g = group(indexPath.section);
  if (!g) return nullptr;
  const auto& items = *g->items();
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= items.size()) return nullptr;
  return items[static_cast<size_t>(indexPath.row)];
}

int UserBaseViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
  return static_cast<int>(dataList_.size());
}

int UserBaseViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  auto g = group(section);
  return g ? static_cast<int>(g->items()->size()) : 0;
}

// Cell reuse and creation are left to HLSettingCell, which is also handed a null item if the
// position has none.
std::shared_ptr<plat::ui::TableViewCell> UserBaseViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  return HLSettingCell::cellForItem(tableView, item(indexPath));
}

std::optional<std::string> UserBaseViewController::tableViewTitleForHeaderInSection(plat::ui::TableView&,
                                                                                    int section) {
  auto g = group(section);
  // A missing group has no title at all, whereas an existing one returns its header even when that
  // is empty.
  return g ? std::optional<std::string>(g->header()) : std::nullopt;
}

std::optional<std::string> UserBaseViewController::tableViewTitleForFooterInSection(plat::ui::TableView&,
                                                                                    int section) {
  auto g = group(section);
  return g ? std::optional<std::string>(g->footer()) : std::nullopt;
}

std::optional<double> UserBaseViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                              const plat::ui::IndexPath& indexPath) {
  return indexPath.row == 0 ? kFirstRowHeight : kRowHeight;
}

void UserBaseViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                              const plat::ui::IndexPath& indexPath) {
  // Comes first so that the highlight is already fading when the item's action or screen starts.
  tableView.deselectRowAtIndexPath(indexPath, true);
  HLSettingCell::selectItem(item(indexPath), *this);
}
