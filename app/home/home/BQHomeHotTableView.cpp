/*
 * Keeps the recommended records in one flat vector and presents them as two sections, the first
 * record alone and the rest below it; recordAt translates between the two views. readDefData fills
 * the vector from stored JSON, while loadData resets the count and lets addData fetch the first
 * page. allCount_ serves both as the paging position sent to HomeMgr and as the mark of a first
 * page. isloadData_ is closed by each request and opened again by a full page or a new load.
 */
#include "app/home/home/BQHomeHotTableView.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/home/home/BQHomeHotModel.h"
#include "app/home/home/BQHomeHotTableViewCell.h"
#include "app/home/home/HomeMgr.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace homehot {
constexpr int32_t kLiveNow = 1;
constexpr int32_t kReplay = 2;
constexpr int kPagingLead = 10;

std::string loginUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }
}  // namespace homehot

BQHomeHotTableView::BQHomeHotTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style)
    : HomeListTableView(frame, style) {
  registerClassForCellReuseIdentifier<BQHomeHotTableViewCell>(kHomeHotCellIdentifier);
}

void BQHomeHotTableView::readDefData() {
  const std::string uid = homehot::loginUid();
  if (uid.empty()) return;
  const auto text = plat::UserDefaults::standardUserDefaults().stringForKey(kHomeHotListKey + uid);
  // Without stored text the current rows stay. Text that does not parse to an array empties the
  // list, because records is then still empty when it is moved in.
  if (text && !text->empty()) {
    Records records;
    const auto page = plat::json::parse(*text);
    if (page && page->isArray()) {
      for (const Json::Value& item : *page) {
        auto record = BQHomeHotModel::withItem(item);
        UserMgr::sharedInstance().getUserOldInfoByUid(record->uid);
        records.push_back(std::move(record));
      }
    }
    sourceData_ = std::move(records);
  }
  reloadData();
}

void BQHomeHotTableView::loadData(int size) {
  if (homehot::loginUid().empty()) return;
  // A count of 0 makes the next answer replace the rows instead of extending them, and the gate
  // must be open before addData is called or it returns at once.
  allCount_ = 0;
  isloadData_ = true;
  setUpdateTime(plat::Clock::current().unixSeconds());
  addData(size);
}

void BQHomeHotTableView::addData(int size) {
  if (!isloadData_) return;
  isloadData_ = false;
  std::weak_ptr<BQHomeHotTableView> weak = std::static_pointer_cast<BQHomeHotTableView>(shared());
  HomeMgr::sharedInstance().getHomeHotWithPagesize(
      static_cast<size_t>(std::max(size, 0)), plat::text::format("%zu", allCount_),
      [weak](const HomeMgr::HotList& page) {
        auto list = weak.lock();
        if (!list) return;
        list->endRefreshing();
        if (page.size() == static_cast<size_t>(kPageSize)) list->isloadData_ = true;
        // This reads the count from before this page, so it must run before allCount_ is updated
        // below. After an empty first page the count stays 0, and the next answer again counts as
        // a first page.
        if (list->allCount_ == 0) {
          list->sourceData_.clear();
          list->setFindButtonForFirstPage(page.size());
        }
        list->sourceData_.insert(list->sourceData_.end(), page.begin(), page.end());
        list->showFooterMessage();
        list->allCount_ = list->sourceData_.size();
        list->reloadData();
      },
      [weak](const std::string&) {
        if (auto list = weak.lock()) list->endRefreshing();
      });
}

std::shared_ptr<BQHomeHotModel> BQHomeHotTableView::recordAt(const plat::ui::IndexPath& indexPath) const {
  const size_t count = sourceData_.size();
  size_t index = static_cast<size_t>(indexPath.row);
  // With 5 records, section 0 gives index 0 and rows 0 to 3 of section 1 give indexes 1 to 4; a
  // row 4 would give 5 and so null. With fewer than two records the row is the index.
  if (count >= 2) index = indexPath.section == 0 ? 0 : index + 1;
  return index < count ? sourceData_[index] : nullptr;
}

int BQHomeHotTableView::numberOfSectionsInTableView(plat::ui::TableView&) { return sourceData_.size() < 2 ? 1 : 2; }

int BQHomeHotTableView::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  const int count = static_cast<int>(sourceData_.size());
  // No records give one section with no rows, and a single record gives one section with one row.
  if (count < 2) return count;
  return section == 0 ? 1 : count - 1;
}

std::shared_ptr<plat::ui::TableViewCell> BQHomeHotTableView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQHomeHotTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kHomeHotCellIdentifier, indexPath));
  if (!cell) return nullptr;
  std::weak_ptr<BQHomeHotTableView> weak = std::static_pointer_cast<BQHomeHotTableView>(shared());
  cell->setHeadBlock([weak](const std::string& uid) {
    if (auto list = weak.lock()) list->openUserPage(uid);
  });
  cell->setModel(recordAt(indexPath));
  const size_t count = sourceData_.size();
  const size_t row = static_cast<size_t>(indexPath.row);
  // The two flags mark the ends of a card. A lone record is both top and bottom, like the single
  // row of section 0.
  if (count < 2) {
    cell->setIsTopType(row == 0);
    cell->setIsDownType(row + 1 == count);
  } else if (indexPath.section == 0) {
    cell->setIsTopType(true);
    cell->setIsDownType(true);
  } else {
    cell->setIsTopType(row == 0);
    // Section 1 has count - 1 rows, so its last row is count - 2: with 5 records, row 3 closes the
    // card.
    cell->setIsDownType(row + 2 == count);
  }
  return cell;
}

void BQHomeHotTableView::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                                  const plat::ui::IndexPath& indexPath) {
  // The single row of section 0 never triggers paging. With 20 records, row 10 of section 1 is the
  // first to do so (10 + 10 >= 20).
  if (indexPath.section >= 1 && static_cast<size_t>(indexPath.row + homehot::kPagingLead) >= sourceData_.size()) {
    addData();
  }
}

void BQHomeHotTableView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                          const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto record = recordAt(indexPath);
  if (!record) return;
  // Two different fields decide this: multilive_status for a class running now, live_status for a
  // recorded one. A record matching either still opens the user page when its course_id is empty.
  const bool live = record->multilive_status == homehot::kLiveNow || record->live_status == homehot::kReplay;
  if (live && !record->course_id.empty()) {
    openCourse(record->course_id);
  } else {
    openUserPage(record->uid);
  }
}
