/*
 * readDefData fills the table from stored JSON, and loadData replaces that with HomeMgr's answers:
 * first the user's latest post, then, from that success block, the first page of records. Later
 * pages are requested as rows near the end come on screen. isloadData_ is the gate for paging:
 * addData closes it before it sends a request, and a full page or a new load opens it again, so a
 * short page ends the paging. Completion blocks hold the list weakly, so an answer that arrives
 * after the list is gone leaves it alone.
 */
#include "app/home/home/BQHomeFollowTableView.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/BaseViewController.h"
#include "app/core/NotificationUtil.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQMyDynamicListViewController.h"
#include "app/home/home/BQHomeUserListCell.h"
#include "app/home/home/HomeMgr.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ImageView.h"

namespace homefollow {
constexpr int32_t kLiveNow = 1;
constexpr int32_t kReplay = 2;
constexpr int32_t kOnline = 1;
constexpr int64_t kTeacherType = 2;
// Rows still to come when the next page is asked for.
constexpr int kPagingLead = 10;

std::string loginUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }

}  // namespace homefollow

BQHomeFollowTableView::BQHomeFollowTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style)
    : HomeListTableView(frame, style), model_(std::make_shared<BQDynamicModel>()) {
  registerClassForCellReuseIdentifier<BQHomeUserListCell>(kHomeFollowCellIdentifier);
}

void BQHomeFollowTableView::readDefData() {
  using namespace homefollow;
  const std::string uid = loginUid();
  if (uid.empty()) return;
  auto latest = std::make_shared<BQDynamicModel>();
  if (auto stored = HomeMgr::storedJson(kHomeLatestDynamicKey + uid); stored && stored->isObject()) {
    latest = BQDynamicModel::withItem(*stored);
    // The stored online state is dropped, as loadData does with a fetched post, so the user's own
    // card starts from 0 whatever the JSON held.
    latest->online_status = 0;
  }
  // Both parts are replaced even when nothing is stored: model_ becomes an empty record rather
  // than null, and the rows become an empty list, so nothing of an earlier uid stays on screen.
  model_ = latest;
  const auto page = HomeMgr::storedJson(kHomeDataListKey + uid);
  sourceData_ = page ? HomeMgr::storedHomeRecords(*page) : Records();
  reloadData();
}

void BQHomeFollowTableView::loadData(int size) {
  using namespace homefollow;
  const std::string uid = loginUid();
  if (uid.empty()) return;
  // The cursor, the count and the gate must be reset before the request, because addData reads all
  // three when the latest post arrives. The old rows stay visible until the first page replaces
  // them.
  lastTime_ = HomeMgr::kFirstPageTime;
  allCount_ = 0;
  isloadData_ = true;
  setUpdateTime(plat::Clock::current().unixSeconds());
  std::weak_ptr<BQHomeFollowTableView> weak = std::static_pointer_cast<BQHomeFollowTableView>(shared());
  HomeMgr::sharedInstance().getMyLatestDynamicWithUid(
      uid,
      [weak, size](const std::shared_ptr<BQDynamicModel>& record) {
        auto list = weak.lock();
        if (!list) return;
        list->model_ = record ? record : std::make_shared<BQDynamicModel>();
        list->model_->online_status = 0;
        list->addData(size);
      },
      [weak](const std::string&) {
        // Without the latest post no page is requested from here; only the refresh indicator is
        // ended.
        if (auto list = weak.lock()) list->endRefreshing();
      });
}

void BQHomeFollowTableView::addData(int size) {
  if (!isloadData_) return;
  isloadData_ = false;
  std::weak_ptr<BQHomeFollowTableView> weak = std::static_pointer_cast<BQHomeFollowTableView>(shared());
  // A negative size is raised to 0 before the cast, which would otherwise wrap it to a huge
  // unsigned number.
  HomeMgr::sharedInstance().getHomeDataWithPagesize(
      static_cast<size_t>(std::max(size, 0)), lastTime_, plat::text::format("%zu", allCount_),
      [weak](const HomeMgr::DynamicList& page) {
        auto list = weak.lock();
        if (!list) return;
        list->endRefreshing();
        if (page.size() == static_cast<size_t>(kPageSize)) list->isloadData_ = true;
        // The cursor still has its first-page value only until a record has set it, so this test
        // must come before the cursor moves below. Clearing here, not in loadData, keeps the old
        // rows if the request fails.
        if (list->lastTime_ == HomeMgr::kFirstPageTime) {
          list->sourceData_.clear();
          list->setFindButtonForFirstPage(page.size());
        }
        list->sourceData_.insert(list->sourceData_.end(), page.begin(), page.end());
        if (!list->sourceData_.empty()) list->lastTime_ = list->sourceData_.back()->create_time;
        list->showFooterMessage();
        // Counted after the append, since the next request sends this total. For example, pages of
        // 20 and 7 records give 27, and the second page leaves the gate closed.
        list->allCount_ = list->sourceData_.size();
        list->reloadData();
        if (list->allCount_ == 0) NotificationUtil::postNotification(kNotificationNoFollowData);
      },
      [weak](const std::string&) {
        if (auto list = weak.lock()) list->endRefreshing();
      });
}

int BQHomeFollowTableView::numberOfSectionsInTableView(plat::ui::TableView&) {
  // Section 0 exists even without records, because the user's own card is always shown.
  return sourceData_.empty() ? 1 : 2;
}

int BQHomeFollowTableView::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  return section == 0 ? 1 : static_cast<int>(sourceData_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQHomeFollowTableView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQHomeUserListCell>(
      tableView.dequeueReusableCellWithIdentifier(kHomeFollowCellIdentifier, indexPath));
  if (!cell) return nullptr;
  std::weak_ptr<BQHomeFollowTableView> weak = std::static_pointer_cast<BQHomeFollowTableView>(shared());
  if (indexPath.section == 0) {
    cell->showOwnPost(model_);
    cell->setHeadBlock([weak](const std::string& uid) {
      if (auto list = weak.lock()) list->openUserPage(uid);
    });
    return cell;
  }
  const size_t row = static_cast<size_t>(indexPath.row);
  auto record = sourceData_[row];
  cell->showRecord(record, row, sourceData_.size());
  // The block keeps the record itself, not its row, so a reload that moves the rows cannot make a
  // tap mark a different record.
  cell->setHeadBlock([weak, record](const std::string& uid) {
    auto list = weak.lock();
    if (!list) return;
    list->markRead(record);
    list->openUserPage(uid);
  });
  return cell;
}

void BQHomeFollowTableView::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                                     const plat::ui::IndexPath& indexPath) {
  // With 40 records, row 30 is the first to ask for more (30 + 10 >= 40). The rows after it ask
  // too, but the closed gate in addData ignores them.
  if (static_cast<size_t>(indexPath.row + homefollow::kPagingLead) >= sourceData_.size()) addData();
}

void BQHomeFollowTableView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                             const plat::ui::IndexPath& indexPath) {
  using namespace homefollow;
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section == 0) {
    if (auto vc = baseVc()) vc->pushViewController(std::make_shared<BQMyDynamicListViewController>(), true);
    return;
  }
  const size_t row = static_cast<size_t>(indexPath.row);
  if (row >= sourceData_.size()) return;
  auto record = sourceData_[row];
  const bool onlineTeacher =
      record->online_status == kOnline && plat::text::integerValue(record->user_type) == kTeacherType;
  // The order of the branches sets the priority: a live class, then an online teacher's page, then
  // a replay, then the owner's page. A record with live_status 2, online_status 1 and user_type
  // "2" therefore opens the page, not the replay. An empty record_id rules out both course
  // branches, and opening a course does not mark the record read.
  if (record->live_status == kLiveNow && !record->record_id.empty()) {
    openCourse(record->record_id);
  } else if (onlineTeacher) {
    markRead(record);
    openUserPage(record->content_owner_uid);
  } else if (record->live_status == kReplay && !record->record_id.empty()) {
    openCourse(record->record_id);
  } else {
    markRead(record);
    openUserPage(record->content_owner_uid);
  }
}

void BQHomeFollowTableView::markRead(const std::shared_ptr<BQDynamicModel>& record) {
  std::weak_ptr<BQHomeFollowTableView> weak = std::static_pointer_cast<BQHomeFollowTableView>(shared());
  HomeMgr::sharedInstance().updateReadWithDid(
      record->record_id, record->content_owner_uid,
      [weak, record](const Json::Value&) {
        // Set only in the success block, so a refused request keeps the unread count. The record
        // is held strongly and is updated even if the list is gone.
        record->unread_count = 0;
        if (auto list = weak.lock()) list->reloadData();
      },
      nullptr);
}
