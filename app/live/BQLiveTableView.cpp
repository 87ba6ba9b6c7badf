/*
 * Feeds a self-hosting table, which is its own delegate and data source, from the live list
 * service. A refresh resets the cursor and reopens the paging gate; displaying rows near the end
 * asks for more, and each answer passes through one function that updates the gate, the rows and
 * the cursor together. Booking runs beside this: a press sends the request, and a separate
 * notification changes the row. Callbacks hold the table weakly, so an answer that arrives after
 * the table has gone does nothing.
 */
#include "app/live/BQLiveTableView.h"

#include "app/account/LoginMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveUtil.h"
#include "app/profile/MyViewController.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

// The observers were registered under the table's raw pointer, so they must be removed under that
// same address before it becomes invalid.
BQLiveTableView::~BQLiveTableView() { NotificationUtil::removeObserver(this); }

// Wiring happens here rather than in a constructor because the delegate, data source and weak
// captures all need a shared owner, which exists only once make_shared has returned.
std::shared_ptr<BQLiveTableView> BQLiveTableView::initWithFrame(const plat::ui::Rect& frame,
                                                                plat::ui::TableViewStyle style) {
  namespace ui = plat::ui;
  auto table = std::make_shared<BQLiveTableView>(frame, style);
  table->setBackgroundColor(ui::Color::whiteColor());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(table));
  table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(table));
  std::weak_ptr<BQLiveTableView> weak = table;
  table->header_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto t = weak.lock()) t->loadData();
  });
  table->header_->installIn(*table);
  NotificationUtil::registerNotification(
      table.get(), [weak](const plat::Notification&) { if (auto t = weak.lock()) t->loadData(); },
      kNotificationLiveListReload);
  NotificationUtil::registerNotification(
      table.get(), [weak](const plat::Notification& n) { if (auto t = weak.lock()) t->subscribeCourseOk(n); },
      kNotificationLiveSubscribed);
  return table;
}

// Reopens the gate first, so a refresh works even after a short page or a failure closed it. The
// old rows stay in data_ until an answer comes, so a failed refresh leaves them in place.
void BQLiveTableView::loadData() {
  allSize_ = 0;
  isloadData_ = true;
  addData();
}

void BQLiveTableView::addData() {
  if (!isloadData_) return;
  // One page at a time: the answer decides whether another may follow.
  isloadData_ = false;
  std::weak_ptr<BQLiveTableView> weak = std::static_pointer_cast<BQLiveTableView>(shared());
  LiveMgr::sharedInstance().liveListWithStatus(
      static_cast<int32_t>(liveStatus_), plat::text::format("%d", allSize_), kPageSize,
      [weak](const LiveMgr::Courses& rows) {
        if (auto t = weak.lock()) t->received(rows);
      },
      [weak](const std::string&) {
        // The gate stays closed here; only the pull indicator is ended.
        auto t = weak.lock();
        if (t && t->header_) t->header_->endRefreshing();
      });
}

void BQLiveTableView::received(const std::vector<std::shared_ptr<LiveModel>>& rows) {
  if (header_) header_->endRefreshing();
  if (rows.size() == static_cast<size_t>(kPageSize)) isloadData_ = true;
  // A zero cursor marks the answer to a refresh, so this test must come before the cursor is
  // advanced below.
  if (allSize_ == 0) data_.clear();
  // Null rows are dropped here, which lets the other methods dereference the entries of data_
  // unchecked.
  for (const auto& row : rows) {
    if (row) data_.push_back(row);
  }
  reloadData();
  // Counts the rows received, not those kept, so a dropped null does not shift the next request.
  // After pages of 20 and 7 the cursor is 27 and the gate is closed.
  allSize_ += static_cast<int>(rows.size());
}

// The id is compared in text form, so it may arrive as a number or a string. Only the first
// matching row is marked; a missing id or an unlisted course changes nothing.
void BQLiveTableView::subscribeCourseOk(const plat::Notification& notification) {
  const Json::Value* id =
      notification.userInfo.isObject() ? plat::json::find(notification.userInfo, "course_id") : nullptr;
  if (!id) return;
  const std::string courseId = plat::json::textForm(*id);
  for (const auto& row : data_) {
    if (row->course_id == courseId) {
      row->subscribe_status = 1;
      reloadData();
      return;
    }
  }
}

void BQLiveTableView::btnClick(const std::shared_ptr<LiveModel>& model) {
  if (!model) return;
  // Another teacher's course to come that the user holds no reservation
  // of: its button ("预约") books it, and "40002" then marks the row. Any
  // other button opens the course as its row does.
  const int64_t me = plat::text::integerValue(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  if (model->live_status == kLiveStatusNotStarted && model->teacher_uid != me && model->subscribe_status != 1) {
    subscribe(model);
    return;
  }
  LiveUtil::sharedInstance().onCourseClickWithCourseID(model->course_id, context(), false);
}

void BQLiveTableView::subscribe(const std::shared_ptr<LiveModel>& model) {
  // One booking of a course at a time: a second press before the answer
  // is not taken.
  if (!subscribing_.insert(model->course_id).second) return;
  std::weak_ptr<BQLiveTableView> weak = std::static_pointer_cast<BQLiveTableView>(shared());
  // Copied so that the key erased later is the one inserted, even if the model changes meanwhile.
  const std::string courseId = model->course_id;
  // Both outcomes run this; otherwise the course would stay in subscribing_ and later presses
  // would be ignored.
  auto done = [weak, courseId] {
    if (auto t = weak.lock()) t->subscribing_.erase(courseId);
  };
  LiveMgr::sharedInstance().courseSubScribeCourseID(
      courseId, [done](const Json::Value&) { done(); },
      [done](const std::string& why) {
        done();
        if (!why.empty()) plat::ui::Toast::tip(why);
      });
}

void BQLiveTableView::play(const std::string& url) {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  auto root = window ? std::dynamic_pointer_cast<plat::ui::ViewController>(window->rootViewController()) : nullptr;
  if (!root) return;
  auto player = std::make_shared<AVPlayerMp4ViewController>();
  player->setMediaURL(url);
  root->presentViewController(player, true);
}

// Does nothing once the owning screen is gone, since context() then gives null.
void BQLiveTableView::live(const std::string& courseId) {
  if (auto* screen = context()) LiveUtil::sharedInstance().presentLivePageWithVc(screen, courseId);
}

int BQLiveTableView::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(data_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQLiveTableView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQLiveListCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<BQLiveListCell>(plat::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    cell->setDelegate(std::static_pointer_cast<BQLiveListCellDelegate>(
        std::static_pointer_cast<BQLiveTableView>(shared())));
  }
  const auto row = static_cast<size_t>(indexPath.row);
  if (row < data_.size()) cell->setContent(data_[row]);
  // Captured afresh for each cell handed out, so a reused cell follows the current context. The
  // weak pointer keeps the cell from holding the screen alive.
  std::weak_ptr<plat::ui::ViewController> owner = context_;
  cell->setHeadViewBlock([owner](const std::string& uid) {
    auto screen = std::dynamic_pointer_cast<BaseViewController>(owner.lock());
    if (!screen) return;
    auto page = std::make_shared<MyViewController>();
    page->setUid(uid);
    screen->pushViewController(page, true);
  });
  return cell;
}

std::optional<double> BQLiveTableView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                        const plat::ui::IndexPath&) {
  return BQLiveListCell::rowHeight();
}

std::optional<double> BQLiveTableView::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) { return 0.1; }

std::optional<double> BQLiveTableView::tableViewHeightForFooterInSection(plat::ui::TableView&, int) { return 0.1; }

void BQLiveTableView::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                               const plat::ui::IndexPath& indexPath) {
  // With 20 rows, row 15 is the first to ask for more, as 15 + 5 reaches 20. Later rows ask again,
  // but addData ignores them while its gate is closed.
  if (indexPath.row + kPrefetchRows >= static_cast<int>(data_.size())) addData();
}

void BQLiveTableView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                       const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // A negative row becomes a huge unsigned value, so the single comparison rejects both ends of
  // the range.
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= data_.size()) return;
  LiveUtil::sharedInstance().onCourseClickWithCourseID(data_[row]->course_id, context(), false);
}
