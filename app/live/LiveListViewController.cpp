/*
 * Shows a paged table of live courses. viewDidLoad leads to initViews, which builds the table with
 * its refresh header and footer and asks for the first page. loadMore sends the cursor lastTime_
 * and appends the reply to datalist_, which the table methods read; the header resets both before
 * loading, the footer simply goes on.
 */
#include "app/live/LiveListViewController.h"

#include "app/live/LiveListCell.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/ui/Screen.h"

namespace livetitlelist {
constexpr double kTableTop = 44;
}  // namespace livetitlelist

void LiveListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initViews();
}

void LiveListViewController::initViews() {
  namespace ui = plat::ui;
  lastTime_ = "-1";
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  // shared_from_this needs a controller already owned by a shared_ptr, so this cannot run from a
  // constructor.
  auto self = std::static_pointer_cast<LiveListViewController>(shared_from_this());
  mTableView_ = std::make_shared<ui::TableView>(
      ui::Rect{{0, livetitlelist::kTableTop}, {screen.width, screen.height - livetitlelist::kTableTop}});
  mTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  mTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  mTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  LiveListCell::registerInterfaceFile();
  mTableView_->registerNibForCellReuseIdentifier(LiveListCell::kInterfaceFile, kCellIdentifier);
  view()->addSubview(mTableView_);
  // The blocks hold the controller weakly, because it owns the header and footer they are given
  // to; a strong hold would close a cycle.
  std::weak_ptr<LiveListViewController> weak = self;
  header_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    auto s = weak.lock();
    if (!s) return;
    // Cursor and rows are reset together: with the old rows kept, the first page would be appended
    // to them a second time.
    s->lastTime_ = "-1";
    s->datalist_.clear();
    s->loadMore();
  });
  header_->installIn(*mTableView_);
  footer_ = ui::RefreshComponent::create<CustomTextBackFooter>([weak] {
    if (auto s = weak.lock()) s->loadMore();
  });
  footer_->installIn(*mTableView_);
  // Comes last, because the reply uses the table, header and footer without a null check.
  loadMore();
}

void LiveListViewController::loadMore() {
  std::weak_ptr<LiveListViewController> weak = std::static_pointer_cast<LiveListViewController>(shared_from_this());
  LiveMgr::sharedInstance().liveListWithStatus(
      static_cast<int32_t>(kLiveStatusLive), lastTime_, kPageSize,
      [weak](const LiveMgr::Courses& rows) {
        auto s = weak.lock();
        if (!s) return;
        for (const auto& row : rows) {
          if (!row) continue;
          s->datalist_.push_back(row);
          // The last non-null row sets the cursor for the next page; an empty page leaves it as it
          // was.
          s->lastTime_ = row->course_time;
        }
        s->mTableView_->reloadData();
        s->header_->endRefreshing();
        s->footer_->endRefreshing();
      },
      [](const std::string&) {});
}

int LiveListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(datalist_.size());
}

std::shared_ptr<plat::ui::TableViewCell> LiveListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<LiveListCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  // The table gets a plain cell when the dequeued one is missing or of another type.
  if (!cell) return std::make_shared<plat::ui::TableViewCell>();
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  cell->setSelected(false, false);
  const auto row = static_cast<size_t>(indexPath.row);
  // A pull down empties datalist_ before the table reloads, so an index the table still holds can
  // lie past the end.
  if (row < datalist_.size()) cell->setContent(datalist_[row]);
  return cell;
}

std::optional<double> LiveListViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                               const plat::ui::IndexPath&) {
  return LiveListCell::kHeight;
}

void LiveListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= datalist_.size()) return;
  LiveUtil::sharedInstance().presentLivePageWithVc(this, datalist_[row]->course_id);
}
