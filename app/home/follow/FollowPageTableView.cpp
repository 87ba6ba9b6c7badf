/*
 * Pages relations into table rows and answers taps and swipes on them. loadData asks the
 * subclass's requestPage for the page after lastTime_; appendPage then adds the records, moves
 * lastTime_ on and sets the footer, so the next loadData continues from there. _datas and
 * lastTime_ must move together, since the cursor stands for the last record loaded. The subclasses
 * choose the FollowMgr call and, through showsFans, which of a record's two users a tap opens.
 */
#include "app/home/follow/FollowPageTableView.h"

#include <algorithm>

#include "app/core/ToolObject.h"
#include "app/home/follow/FollowCellModel.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/follow/FollowTableViewCell.h"
#include "app/ui/RefreshCustomText.h"

namespace followpages {
constexpr const char* kAttentionTimeKey = "attention_time";
}  // namespace followpages

FollowPageTableView::FollowPageTableView(const plat::ui::Rect& frame) : PQBaseTableView(frame) {}

std::shared_ptr<FollowCellModel> FollowPageTableView::recordAt(int row) const {
  // The test for a negative row comes first, as the cast would turn -1 into a huge index. Callers
  // get null for a row that does not exist and check for it.
  if (row < 0 || static_cast<size_t>(row) >= _datas.size()) return nullptr;
  return std::dynamic_pointer_cast<FollowCellModel>(_datas[static_cast<size_t>(row)]);
}

void FollowPageTableView::loadData() {
  // Weak, so a pending request does not keep a closed table alive; a late answer then finds no
  // table and is dropped.
  std::weak_ptr<FollowPageTableView> weak = std::static_pointer_cast<FollowPageTableView>(shared());
  requestPage(
      [weak](const Json::Value& page) {
        if (auto table = weak.lock()) table->appendPage(page);
      },
      [weak] {
        auto table = weak.lock();
        if (!table) return;
        table->_header->endRefreshing();
        table->_footer->endRefreshingWithNoMoreData();
      });
}

void FollowPageTableView::appendPage(const Json::Value& page) {
  Json::ArrayIndex count = 0;
  if (page.isArray()) {
    for (const Json::Value& item : page) {
      // Overwritten for each item, so the time of the page's last record remains as the cursor. An
      // empty page leaves the old cursor in place.
      lastTime_ = ToolObject::getStringValueInDic(item, followpages::kAttentionTimeKey);
      _datas.push_back(FollowCellModel::initWithDic(item));
    }
    count = page.size();
  }
  reloadData();
  _header->endRefreshing();
  // A page shorter than asked for is the last one: 5 of 8 ends the list, while 8 of 8 leaves the
  // footer ready for another pull. If the list held exactly 8, that pull brings 0 records and ends
  // it. Anything but an array counts as 0 too.
  if (count < static_cast<Json::ArrayIndex>(pageSize_)) {
    _footer->endRefreshingWithNoMoreData();
  } else {
    _footer->endRefreshing();
  }
}

void FollowPageTableView::refreshData() {
  _header->endRefreshing();
  _footer->endRefreshing();
}

std::shared_ptr<plat::ui::TableViewCell> FollowPageTableView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<FollowTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(FollowTableViewCell::kReuseIdentifier));
  if (!cell) cell = FollowTableViewCell::loadFromFile(this);
  if (!cell) return nullptr;
  // showsFans is fixed for each table class, so a cell reused within its table never needs the
  // flag cleared.
  if (showsFans()) cell->setIsFans(true);
  cell->updateWithFollowCellModel(recordAt(indexPath.row));
  return cell;
}

std::optional<double> FollowPageTableView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                            const plat::ui::IndexPath&) {
  return FollowTableViewCell::kRowHeight;
}

void FollowPageTableView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                           const plat::ui::IndexPath& indexPath) {
  // Done before the checks, so the row does not stay highlighted when there is no delegate or
  // record.
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto d = userDelegate();
  auto record = recordAt(indexPath.row);
  if (!d || !record) return;
  d->goUserInfoViewByUID(showsFans() ? record->uid : record->targetUid);
}

std::string MyFollowTableView::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
  return kUnfollowTitle;
}

void MyFollowTableView::tableViewCommitEditingStyle(plat::ui::TableView&, plat::ui::TableViewCellEditingStyle style,
                                                    const plat::ui::IndexPath& indexPath) {
  if (style != plat::ui::TableViewCellEditingStyle::Delete) return;
  auto record = recordAt(indexPath.row);
  if (!record) return;
  std::weak_ptr<MyFollowTableView> weak = std::static_pointer_cast<MyFollowTableView>(shared());
  FollowMgr::sharedInstance().delFollowById(
      record->targetUid,
      [weak, record](const Json::Value&) {
        auto table = weak.lock();
        if (!table) return;
        // The row of the record as it stands now: rows before it may have
        // gone meanwhile.
        auto& rows = table->_datas;
        // Compares pointers, so it finds this very record and not another one with the same ids.
        const auto found = std::find(rows.begin(), rows.end(), std::static_pointer_cast<BaseModel>(record));
        // The record may be gone already, for instance when the same row was unfollowed twice and
        // the other answer came first.
        if (found == rows.end()) return;
        // The index is taken first because erase makes found invalid. The record leaves _datas
        // before the table deletes its row, so that the rows and the data agree when the table
        // looks again.
        const int row = static_cast<int>(found - rows.begin());
        rows.erase(found);
        table->deleteRowsAtIndexPaths({plat::ui::IndexPath::forRow(row, 0)}, plat::ui::TableViewRowAnimation::Fade);
      },
      nullptr);
}

void MyFollowTableView::requestPage(Completion completion, Failure failure) {
  // lastTime() starts as "-1", the manager's first-page cursor, so the first load needs no case of
  // its own.
  FollowMgr::sharedInstance().loadMyFollowList(
      lastTime(), pageSize(), targetUID(), [completion](const Json::Value& page) { completion(page); },
      [failure](const Json::Value&) { failure(); });
}

void FollowMeTableView::requestPage(Completion completion, Failure failure) {
  FollowMgr::sharedInstance().loadFollowMeList(
      lastTime(), pageSize(), targetUID(), [completion](const Json::Value& page) { completion(page); },
      [failure](const Json::Value&) { failure(); });
}
