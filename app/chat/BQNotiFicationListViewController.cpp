/*
 * Shows notices in a grouped table, one section with a single row per notice, and loads further
 * pages as the user nears the end. viewDidLoad builds the views and asks for the first page; later
 * requests come from tableViewWillDisplayCell. isloadData_ is the gate for both: loadData lowers
 * it before asking, and only a full page raises it again. lastTime_ is the cursor that links one
 * page to the next. Rows, heights and taps find their notice through noticeAt, by section number.
 */
#include "app/chat/BQNotiFicationListViewController.h"

#include "app/chat/BQChatViewController.h"
#include "app/chat/BQNoticeModel.h"
#include "app/chat/BQNoticeTableViewCell.h"
#include "app/chat/ChatEmptyView.h"
#include "app/chat/IMMgr.h"
#include "app/core/BaseModel.h"
#include "app/core/LangUtil.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace noticelist {
constexpr const char* kTable = "varsk";
constexpr const char* kTitleKey = "Notice";
constexpr const char* kEmptyKey = "No new notice!";
constexpr const char* kContentKey = "content";
constexpr const char* kCreateTimeKey = "create_time";
constexpr double kHeaderHeight = 10;
constexpr double kLastFooterHeight = 10;
constexpr double kFooterHeight = 0.1;
// A page is asked for when a section this close to the end shows.
constexpr int kSectionsBeforeEnd = 10;
}  // namespace noticelist

void BQNotiFicationListViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace noticelist;
  BaseViewController::viewDidLoad();
  navigationItem()->setTitle(LangUtil::langForKey(kTitleKey, kTable));
  auto self = std::static_pointer_cast<BQNotiFicationListViewController>(shared_from_this());
  const ui::Rect bounds = view()->bounds();
  const double top = viewTop();
  // The table starts below viewTop() and fills the rest: with bounds 667 high and a top of 64 it
  // is 603 high.
  table_ = std::make_shared<ui::TableView>(ui::Rect(0, top, bounds.width(), bounds.height() - top),
                                           ui::TableViewStyle::Grouped);
  table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // The screen owns the table, so the table gets weak references back to it; strong ones would
  // form a cycle.
  table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  BQNoticeTableViewCell::registerInterfaceFile();
  table_->registerNibForCellReuseIdentifier(BQNoticeTableViewCell::kInterfaceFile, kCellIdentifier);
  view()->addSubview(table_);
  // The cursor and the gate must be set before loadData below, which returns at once when the gate
  // is down.
  lastTime_ = kFirstPageTime;
  isloadData_ = true;
  // Added after the table, so it lies over it. Nothing has to hide it again once loadData shows
  // it: if no notice is held after an answer, that page was not full and paging has ended.
  ChatEmptyView empty = makeChatEmptyView(table_->frame(), bounds.width(), LangUtil::langForKey(kEmptyKey, kTable));
  noNotiView_ = empty.view;
  noNotiLabel_ = empty.label;
  view()->addSubview(noNotiView_);
  loadData();
}

// Runs on every appearance, also on the way back from a pushed screen, while loading starts once
// in viewDidLoad.
void BQNotiFicationListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  IMMgr::sharedInstance().setIsUpdateBusiNotify(false);
}

void BQNotiFicationListViewController::loadData() {
  if (!isloadData_) return;
  // Lowered before the request goes out, so that several rows appearing during one request do not
  // ask for the same page again.
  isloadData_ = false;
  // The answer may arrive after the screen has gone; the callback then finds no screen and does
  // nothing.
  std::weak_ptr<BQNotiFicationListViewController> weakSelf =
      std::static_pointer_cast<BQNotiFicationListViewController>(shared_from_this());
  // A failed page ends the paging: the flag stays cleared.
  IMMgr::sharedInstance().getBusiNotifyList(
      lastTime_, kPageSize,
      [weakSelf](const Json::Value& envelope) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        // An answer that is no dictionary, or has no list under the key, ends up as null here. It
        // adds nothing and leaves the gate down, like a short page.
        const Json::Value& list = envelope.isObject() ? envelope[noticelist::kContentKey] : Json::Value::nullSingleton();
        if (list.isArray()) {
          // Only exactly 20 entries count as a full page. With 40 notices in all, the pages hold
          // 20, 20 and 0 entries, and the empty third one ends the paging. The gate is raised
          // before reloadData, so rows shown by the reload can already ask for the next page.
          if (list.size() == static_cast<Json::ArrayIndex>(kPageSize)) screen->isloadData_ = true;
          for (const Json::Value& entry : list) {
            screen->data_.push_back(BQNoticeModel::initWithDic(entry));
            // Overwritten by each entry, so after the loop it holds the time of the page's last
            // one, from which the next page is asked.
            screen->lastTime_ = BaseModel::getStringValueInDic(entry, noticelist::kCreateTimeKey);
          }
        }
        if (screen->table_) screen->table_->reloadData();
        if (screen->data_.empty() && screen->noNotiView_) screen->noNotiView_->setHidden(false);
      },
      nullptr);
}

// Gives null for a section outside the list; callers turn that into a height of 0, an empty
// content or an ignored tap.
std::shared_ptr<BQNoticeModel> BQNotiFicationListViewController::noticeAt(int section) const {
  if (section < 0 || static_cast<size_t>(section) >= data_.size()) return nullptr;
  return data_[static_cast<size_t>(section)];
}

int BQNotiFicationListViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
  return static_cast<int>(data_.size());
}

int BQNotiFicationListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 1; }

std::shared_ptr<plat::ui::TableViewCell> BQNotiFicationListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath);
  if (auto notice = std::dynamic_pointer_cast<BQNoticeTableViewCell>(cell)) notice->setContent(noticeAt(indexPath.section));
  return cell;
}

std::optional<double> BQNotiFicationListViewController::tableViewHeightForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  auto notice = noticeAt(indexPath.section);
  // The model keeps its height after the first call, so asking again while scrolling costs no new
  // text measurement.
  return notice ? notice->itemHeight() : 0;
}

std::optional<double> BQNotiFicationListViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return noticelist::kHeaderHeight;
}

// Two neighbouring notices are 10.1 points apart, a footer of 0.1 and the next header of 10. With
// 20 sections only section 19 gets the footer of 10, which closes the list.
std::optional<double> BQNotiFicationListViewController::tableViewHeightForFooterInSection(plat::ui::TableView&,
                                                                                           int section) {
  const bool last = static_cast<size_t>(section) + 1 == data_.size();
  return last ? noticelist::kLastFooterHeight : noticelist::kFooterHeight;
}

void BQNotiFicationListViewController::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                                                const plat::ui::IndexPath& indexPath) {
  // With 40 notices held, section 30 is the first to ask, as 30 + 10 >= 40. In a list of ten or
  // fewer every row asks; loadData drops the calls that come while its gate is down.
  if (static_cast<size_t>(indexPath.section + noticelist::kSectionsBeforeEnd) >= data_.size()) loadData();
}

void BQNotiFicationListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                        const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto notice = noticeAt(indexPath.section);
  if (!notice) return;
  switch (notice->type) {
    // These three types open a chat with the user the notice names, titled with the nickname.
    case kNoticeSharedLive:
    case kNoticeSharedUser:
    case kNoticeLeftSuperLesson: {
      auto chat = std::make_shared<BQChatViewController>();
      chat->setUid(notice->uid);
      chat->setTitle(notice->nickname);
      pushViewController(chat, true);
      break;
    }
    case kNoticeFollowedTeacherLive:
    case kNoticeFollowedTeacherOneToOne: {
      // Without a post id there is nothing to open, so the tap only deselects the row.
      if (notice->dynamic_id.empty()) break;
      auto detail = std::make_shared<BQDynamicDetailViewController>();
      detail->setDynamic_id(notice->dynamic_id);
      pushViewController(detail, true);
      break;
    }
    case kNoticeRedPacket: {
      auto wallet = std::make_shared<MoneyViewController>();
      // Read from MoneyMgr at the moment of the tap and handed over before the wallet is pushed.
      wallet->setHasWithdraw(MoneyMgr::sharedInstance().hasWithdraw());
      if (auto* nav = navigationController()) nav->pushViewController(wallet, true);
      break;
    }
    // The remaining types, unknown ones included, have no screen to open.
    default: break;
  }
}
