/*
 * Runs the bill detail as a table: section 0 is the header cell, section 1 is `rows_`. Loading
 * goes through `getDetailList`, called when the view loads, by the footer, and by `entriesArrived`
 * when one list ends and the next begins. `loadListIdx_` tells which list is being read, and
 * `closeList` ends loading by adding the feedback row. A tap on an unpaid entry is remembered in
 * `selectedPath_` until a balance reply settles it. The bill has to be set before the view loads,
 * since the header is filled and the first page asked there.
 */
#include "app/money/MoneyBillViewController.h"

#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/money/BillCell.h"
#include "app/money/MoneyBillCell.h"
#include "app/money/MoneyHistoryCell.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace {
namespace moneybill {
namespace ui = plat::ui;
constexpr const char* kTable = "varsk";

ui::Color background() { return ui::Color::fromBytes(242, 242, 242); }
std::string kesa(const char* key) { return LangUtil::langForKey(key, kTable); }
}  // namespace moneybill
}  // namespace

MoneyBillViewController::~MoneyBillViewController() { NotificationUtil::removeObserver(this); }

// Uses `shared_from_this`, so the screen must already be held by a shared pointer.
void MoneyBillViewController::viewDidLoad() {
  using namespace moneybill;
  BaseViewController::viewDidLoad();
  setTitle(kesa("billDetial"));
  // The first gift and reward requests send -1; later ones send the time of the last entry
  // received.
  lastTime_ = rewardLastTime_ = -1;
  current_count_ = 0;
  isNoMoreData_ = false;
  loadListIdx_ = kGifts;
  selectedPath_.reset();
  view()->setBackgroundColor(background());
  // The list starts under the bar.
  ui::Rect tableFrame = view()->bounds();
  // Moves the top down and shortens the height by the same amount, so the bottom edge stays: 667
  // high with a top of 64 becomes 603 high from 64.
  tableFrame.origin.y = viewTop();
  tableFrame.size.height -= viewTop();
  tableView_ = std::make_shared<ui::TableView>(tableFrame);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(background());
  auto self = std::static_pointer_cast<MoneyBillViewController>(shared_from_this());
  // The screen owns the footer, so a strong pointer in its callback would keep the screen alive
  // for ever.
  std::weak_ptr<MoneyBillViewController> weak = self;
  footer_ = ui::RefreshComponent::create<CustomTextAutoFooter>([weak] {
    if (auto screen = weak.lock()) screen->getDetailList();
  });
  footer_->installIn(*tableView_);
  MoneyHistoryCell::registerInterfaceFile();
  tableView_->registerNibForCellReuseIdentifier(MoneyHistoryCell::kInterfaceFile, MoneyHistoryCell::kReuseIdentifier);
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  view()->addSubview(tableView_);
  NotificationUtil::registerNotification(
      this, [weak](const plat::Notification&) { if (auto s = weak.lock()) s->getBalance(); },
      kNotificationMoneyUpdateBalance);
  buildFeedbackView();
  // Filled before the table is reloaded, because the header row's height is read from this cell's
  // frame.
  topView_ = MoneyBillCell::create();
  if (topView_ && topViewData_) topView_->updateWithBillModel(*topViewData_);
  tableView_->reloadData();
  getDetailList();
}

// Builds the feedback cell once; the screen keeps it and returns it directly, outside the table's
// reuse queue. It must exist before `getDetailList` runs, which may add the feedback row at once.
void MoneyBillViewController::buildFeedbackView() {
  using namespace moneybill;
  const double width = ui::Screen::mainScreen().bounds().width();
  feedbackView_ = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "feedback");
  feedbackView_->setFrame({{0, 0}, {width, kFeedbackHeight}});
  feedbackView_->setBackgroundColor(background());
  feedbackView_->contentView()->setBackgroundColor(background());
  feedbackView_->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto label = std::make_shared<ui::Label>();
  label->setText(kesa("no more date"));
  label->setTextColor(ui::Color::fromBytes(159, 159, 159));
  label->setFont(ui::Font::systemFontOfSize(12));
  label->setBackgroundColor(ui::Color::clearColor());
  label->sizeToFit();
  // Centred, which needs the fitted width from `sizeToFit`: a label 60 wide on a 320 screen starts
  // at 160 - 30 = 130.
  label->setFrame({{width / 2 - label->frame().width() / 2, 4}, label->frame().size});
  auto button = std::make_shared<ui::Button>();
  button->setTitle(kesa("has feed back for bill"), ui::kControlStateNormal);
  button->setTitleColor(ui::Color::fromBytes(47, 202, 137), ui::kControlStateNormal);
  button->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  button->sizeToFit();
  button->setFrame({{width / 2, 80}, button->frame().size});
  std::weak_ptr<MoneyBillViewController> weak = std::static_pointer_cast<MoneyBillViewController>(shared_from_this());
  button->addTarget(this, [weak](ui::Control&) { if (auto s = weak.lock()) s->feedbackClick(); },
                    ui::kControlEventTouchUpInside);
  feedbackView_->contentView()->addSubview(label);
  feedbackView_->contentView()->addSubview(button);
  feedbackButton_ = button;
}

// Adds a row whose `bill` is null, so code reading `rows_` must test `feedback` or `bill` first.
// `isNoMoreData_` then stops `getDetailList`, which keeps this row from being added twice. Callers
// reload the table themselves.
void MoneyBillViewController::closeList() {
  rows_.push_back({nullptr, true});
  isNoMoreData_ = true;
  footer_->setTitle("", plat::ui::RefreshState::NoMoreData);
  footer_->endRefreshingWithNoMoreData();
}

// Does nothing without a bill, while a page is on its way or after the lists are closed, so it can
// be called at any time.
void MoneyBillViewController::getDetailList() {
  if (!topViewData_ || loading_ || isNoMoreData_) return;
  const BillCell& bill = *topViewData_;
  // Needs no request: the bill itself is the one record, and the list closes at once.
  if (bill.order_src != BillCell::kKindLive) {
    hasSection1_ = true;
    rows_.push_back({topViewData_, false});
    closeList();
    tableView_->reloadData();
    return;
  }
  // Set before the request and cleared first in both reply handlers; left set, it would block
  // further pages.
  loading_ = true;
  std::weak_ptr<MoneyBillViewController> weak = std::static_pointer_cast<MoneyBillViewController>(shared_from_this());
  // Copied into the callbacks, so a reply is handled as the list it was asked for.
  const int32_t list = loadListIdx_;
  auto arrived = [weak, list](const Json::Value& content) {
    if (auto s = weak.lock()) s->entriesArrived(list, content);
  };
  auto failed = [weak, list](const Json::Value&) {
    if (auto s = weak.lock()) s->entriesFailed(list);
  };
  MoneyMgr& money = MoneyMgr::sharedInstance();
  const Json::Value orderId(bill.order_id);
  if (list == kGifts) {
    money.giftList(lastTime_, bill.type, orderId, kPageSize, arrived, failed);
  } else if (list == kRewards) {
    money.rewardList(rewardLastTime_, bill.type, orderId, kPageSize, arrived, failed);
  } else {
    money.courseList(std::to_string(current_count_), bill.type, orderId, kPageSize, arrived, failed);
  }
}

// Appends one page and decides what comes next. Content that is not an array counts as an empty
// page, and so as the end of that list.
void MoneyBillViewController::entriesArrived(int32_t list, const Json::Value& content) {
  loading_ = false;
  hasSection1_ = true;
  const Json::Value entries = content.isArray() ? content : Json::Value(Json::arrayValue);
  for (const Json::Value& dic : entries) {
    auto entry = std::make_shared<BillCell>(BillCell::initWithDetailData(dic));
    entry->billPayType = list;
    // Course-fee entries take the type of the bill they belong to; the tap handler and
    // `getBalance` go by that type.
    if (list == kCourseFees) entry->type = topViewData_->type;
    rows_.push_back({entry, false});
    // Overwritten by each entry, so the last one of the page remains as the start of the next
    // request. An empty page leaves it unchanged.
    if (list == kGifts) lastTime_ = BaseModel::getDoubleValueInDic(dic, "create_time");
    if (list == kRewards) rewardLastTime_ = BaseModel::getDoubleValueInDic(dic, "create_time");
  }
  // Fewer than 8 entries means the list has ended. A list of exactly 8 takes one more request,
  // which returns none.
  const bool shortPage = entries.size() < static_cast<Json::ArrayIndex>(kPageSize);
  if (list == kCourseFees) {
    current_count_ += static_cast<int32_t>(entries.size());
    if (shortPage) {
      closeList();
    } else {
      footer_->endRefreshing();
    }
    tableView_->reloadData();
    return;
  }
  // Goes straight on to the next list and leaves the footer and the table to that reply. With 3
  // gifts, no rewards and 2 course fees, three requests run before one reload shows 5 entries and
  // the feedback row. `list + 1` stays within the lists, as course fees have returned above.
  if (shortPage) {
    loadListIdx_ = list + 1;
    getDetailList();
    return;
  }
  footer_->endRefreshing();
  tableView_->reloadData();
}

// A failed course-fee page closes the list, so the feedback row still appears. For gifts and
// rewards neither the index nor the last time has changed.
void MoneyBillViewController::entriesFailed(int32_t list) {
  loading_ = false;
  if (list == kCourseFees) {
    hasSection1_ = true;
    closeList();
    tableView_->reloadData();
    return;
  }
  // The same page is asked again by the next pull.
  footer_->endRefreshing();
  tableView_->reloadData();
}

// Settles the entry remembered by the last tap. A reply that is not accepted returns early and
// keeps `selectedPath_` for the next balance.
void MoneyBillViewController::getBalance() {
  std::weak_ptr<MoneyBillViewController> weak = std::static_pointer_cast<MoneyBillViewController>(shared_from_this());
  MoneyMgr::sharedInstance().getBalance(
      [weak](const Json::Value& reply) {
        auto s = weak.lock();
        if (!s || !BaseMgr::isAccepted(reply)) return;
        const Json::Value* content = plat::json::find(reply, "content");
        const double available = content ? BaseModel::getDoubleValueInDic(*content, "available_money") : 0;
        if (!s->selectedPath_) return;
        const int row = s->selectedPath_->row;
        // Guards the index and the feedback row's null bill.
        if (row >= 0 && row < static_cast<int>(s->rows_.size()) && s->rows_[row].bill) {
          BillCell& entry = *s->rows_[row].bill;
          if (entry.type == BillCell::kTypeExpense && entry.unpay_price > 0) {
            // With 50 to pay, 30 available leaves 20, and 80 available leaves 0, never a negative
            // amount. For a bill that is not a live lesson this entry is `topViewData_` itself, so
            // that changes too.
            const double left = entry.unpay_price - available;
            entry.unpay_price = static_cast<float>(left < 0 ? 0 : left);
          }
        }
        // Forgotten once used, so a later balance is not taken off the same entry again.
        s->selectedPath_.reset();
        s->tableView_->reloadData();
      },
      nullptr);
}

void MoneyBillViewController::feedbackClick() {
  auto editor = std::make_shared<TextAreaViewController>();
  editor->setContent("");
  editor->setDelegate(std::static_pointer_cast<TextAreaViewControllerDelegate>(
      std::static_pointer_cast<MoneyBillViewController>(shared_from_this())));
  editor->setTitle(moneybill::kesa("Feedback"));
  editor->setMaxCount(kFeedbackMaxCount);
  pushViewController(editor, true);
}

// The callback captures nothing of the screen, so the success tip can show even after the screen
// has closed.
void MoneyBillViewController::editTextAreaDidFinish(const std::string& text) {
  if (!topViewData_) return;
  MoneyMgr::sharedInstance().feedback(
      Json::Value(topViewData_->serial_id), text,
      [](const Json::Value&) { plat::ui::Toast::tip(moneybill::kesa("Feedback success")); }, nullptr);
}

// Section 1 exists from the first list reply that sets `hasSection1_`, or at once for bills that
// need no request.
int MoneyBillViewController::numberOfSectionsInTableView(plat::ui::TableView&) { return hasSection1_ ? 2 : 1; }

int MoneyBillViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  if (section == 0) return topView_ ? 1 : 0;
  return static_cast<int>(rows_.size());
}

std::shared_ptr<plat::ui::TableViewCell> MoneyBillViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& table, const plat::ui::IndexPath& path) {
  if (path.section == 0) return topView_;
  const Row& row = rows_[path.row];
  // Has to come before `row.bill` is read, which is null for this row.
  if (row.feedback) return feedbackView_;
  auto cell = std::dynamic_pointer_cast<MoneyHistoryCell>(
      table.dequeueReusableCellWithIdentifier(MoneyHistoryCell::kReuseIdentifier));
  if (!cell) cell = MoneyHistoryCell::create();
  // A bill's own row is filled from itself; a list entry also needs the bill it belongs to.
  if (row.bill->detailType == BillCell::kDetailBill) {
    cell->updateWithBillModel(*row.bill);
  } else {
    cell->updateWithDetailData(*topViewData_, *row.bill);
  }
  return cell;
}

std::optional<double> MoneyBillViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                const plat::ui::IndexPath& path) {
  // The height that `updateWithBillModel` gave the header: 256, or more when a text has wrapped.
  if (path.section == 0) return topView_ ? topView_->frame().height() : 0;
  if (path.row < static_cast<int>(rows_.size()) && rows_[path.row].feedback) return kFeedbackHeight;
  return kRowHeight;
}

void MoneyBillViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table,
                                                               const plat::ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  if (path.section != 1 || path.row >= static_cast<int>(rows_.size())) return;
  const Row& row = rows_[path.row];
  if (row.feedback || !row.bill) return;
  if (row.bill->type == BillCell::kTypeExpense && row.bill->unpay_price > 0) {
    // Stored before the purchase opens, so the balance notification that follows finds the entry
    // to settle.
    selectedPath_ = path;
    MoneyUtil::goInAppPayWithVc(std::static_pointer_cast<MoneyBillViewController>(shared_from_this()));
  }
}
