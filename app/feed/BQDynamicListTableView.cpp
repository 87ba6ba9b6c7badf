/*
 * Shows a paged feed of posts in a table that is its own data source and delegate. A pull-down
 * runs loadData, which rewinds the time cursor and asks for the first page through addData; rows
 * displayed near the end call addData for the next one. The answers fill sourceData_, the list
 * from which the row count, cells and heights are read, so it has to change before the table is
 * told to reload or delete. The cursor lastTime_ and the flag isloadData_ are shared by both paths
 * and decide what is requested and whether a request goes out.
 */
#include "app/feed/BQDynamicListTableView.h"

#include "app/account/LoginMgr.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/FeedTexts.h"
#include "app/home/home/HomeMgr.h"
#include "app/ui/RefreshCustomText.h"

namespace dynamiclisttable {
constexpr double kPictureTop = 80;
constexpr const char* kNoPostsKey = "noDynamic";
constexpr const char* kNoOwnPostsKey = "noDynamicLead";
constexpr const char* kPublishOneKey = "noDynamicFayigeshishi";
}  // namespace dynamiclisttable

// Set-up is a second step after construction because setUp needs the shared pointer that self()
// returns. A table built without it has no header_, which beginRefreshing and both request answers
// dereference.
std::shared_ptr<BQDynamicListTableView> BQDynamicListTableView::create(const plat::ui::Rect& frame,
                                                                       plat::ui::TableViewStyle style) {
  auto table = plat::ui::make<BQDynamicListTableView>(frame, style);
  table->setUp();
  return table;
}

BQDynamicListTableView::BQDynamicListTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style)
    : BQTableView(frame, style) {}

BQDynamicListTableView::~BQDynamicListTableView() = default;

std::shared_ptr<BQDynamicListTableView> BQDynamicListTableView::self() {
  return std::static_pointer_cast<BQDynamicListTableView>(shared());
}

void BQDynamicListTableView::setUp() {
  const auto me = self();
  setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(me));
  setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(me));
  setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(me));
  setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  setBackgroundColor(plat::ui::Color::clearColor());
  registerClassForCellReuseIdentifier<BQDynamicCell>(kCellIdentifier);
  // The table keeps the header and the header keeps this block, so a strong capture would form a
  // cycle that never frees the table.
  std::weak_ptr<BQDynamicListTableView> weak = me;
  header_ = plat::ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto table = weak.lock()) table->loadData();
  });
  header_->installIn(*this);
}

// Replaces the empty-list view and sets the kind sent with later requests; it loads nothing
// itself, so rows already shown stay until the next load. The view takes the table's bounds as
// they are at this call.
void BQDynamicListTableView::setType(int32_t type) {
  using namespace dynamiclisttable;
  type_ = type;
  if (noNotiView_) noNotiView_->removeFromSuperview();
  const std::vector<std::string> texts =
      type == kOwnType ? std::vector<std::string>{feedtexts::text(kNoOwnPostsKey), feedtexts::text(kPublishOneKey)}
                       : std::vector<std::string>{feedtexts::text(kNoPostsKey)};
  noNotiView_ = dynamiclist::makeEmptyView(bounds(), kPictureTop, texts);
  addSubview(noNotiView_);
}

void BQDynamicListTableView::beginRefreshing() { header_->beginRefreshing(); }

void BQDynamicListTableView::loadData() {
  lastTime_ = HomeMgr::kFirstPageTime;
  // Reopens the gate in addData, which a short last page leaves closed. The old rows stay on
  // screen until the first page arrives.
  isloadData_ = true;
  addData();
}

void BQDynamicListTableView::addData() {
  if (!isloadData_) return;
  // Closed before the request goes out, so the many rows that ask while scrolling start only one.
  isloadData_ = false;
  std::weak_ptr<BQDynamicListTableView> weak = self();
  HomeMgr::sharedInstance().getAllWithUid(
      LoginMgr::sharedInstance().getLoginUserInfo().login_uid, BQDynamicListViewController::kPageSize, lastTime_,
      type_, std::string(),
      [weak](const HomeMgr::DynamicList& page) {
        auto table = weak.lock();
        if (!table) return;
        table->header_->endRefreshing();
        // Only a full page suggests that more may follow. When the total is an exact multiple of
        // the page size, one further request brings an empty page and ends the paging.
        if (page.size() == BQDynamicListViewController::kPageSize) table->isloadData_ = true;
        // The cursor still holds the first-page value here, which marks this answer as a
        // replacement rather than an addition. The test must therefore come before the cursor
        // moves to the last post's time below.
        if (table->lastTime_ == HomeMgr::kFirstPageTime) table->sourceData_.clear();
        table->sourceData_.insert(table->sourceData_.end(), page.begin(), page.end());
        const bool empty = table->sourceData_.empty();
        if (!empty) table->lastTime_ = table->sourceData_.back()->create_time;
        if (table->noNotiView_) table->noNotiView_->setHidden(!empty);
        table->reloadData();
        table->hideNetErrorPage();
      },
      [weak](const std::string&) {
        auto table = weak.lock();
        if (!table) return;
        table->header_->endRefreshing();
        // With rows already loaded, a failure leaves them in place instead of covering them.
        if (table->sourceData_.empty()) table->showNetErrorPage();
      });
}

void BQDynamicListTableView::DeleteCellWithIndexPath(const plat::ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= sourceData_.size()) return;
  // The post leaves the list first, since the table's row count must already be one lower when the
  // row deletion is animated.
  sourceData_.erase(sourceData_.begin() + indexPath.row);
  deleteRowsAtIndexPaths({plat::ui::IndexPath::forRow(indexPath.row, 0)}, plat::ui::TableViewRowAnimation::Fade);
  std::weak_ptr<BQDynamicListTableView> weak = self();
  // Cells below the removed row still hold delete blocks made for their old positions. The reload
  // binds them again: after row 2 goes, the post from row 3 gets a block for row 2.
  TimeUtil::delayCall(static_cast<float>(BQDynamicListViewController::kDeleteReloadSeconds), [weak] {
    if (auto table = weak.lock()) table->reloadData();
  });
}

int BQDynamicListTableView::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(sourceData_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQDynamicListTableView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQDynamicCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  // A row outside the list gets its cell back unbound.
  if (!cell || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= sourceData_.size()) return cell;
  cell->setVc(baseVc_.lock());
  cell->setBaseVC(nullptr);
  cell->setType(0);
  cell->setModel(sourceData_[static_cast<size_t>(indexPath.row)]);
  std::weak_ptr<BQDynamicListTableView> weak = self();
  cell->setDelectBlock([weak, indexPath] {
    if (auto table = weak.lock()) table->DeleteCellWithIndexPath(indexPath);
  });
  return cell;
}

std::optional<double> BQDynamicListTableView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                              const plat::ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= sourceData_.size()) return 0.0;
  const auto& row = sourceData_[static_cast<size_t>(indexPath.row)];
  return row ? BQDynamicCell::heightForContent(*row) : 0.0;
}

std::optional<double> BQDynamicListTableView::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return BQDynamicListViewController::kThinHeight;
}

std::optional<double> BQDynamicListTableView::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  return BQDynamicListViewController::kThinHeight;
}

void BQDynamicListTableView::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                                      const plat::ui::IndexPath& indexPath) {
  // With 20 posts loaded, this asks from row 20 minus the lead onwards; addData drops the repeats.
  if (static_cast<size_t>(indexPath.row) + BQDynamicListViewController::kPrefetchLead >= sourceData_.size()) addData();
}

void BQDynamicListTableView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                              const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
}
