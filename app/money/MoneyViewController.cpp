/*
 * Runs the wallet screen as one table: section 0 is the balance card and the later sections are
 * days of bills. viewDidLoad builds the table, footer and card, then asks MoneyMgr for the
 * conversion flag, the balance and the first page of bills; the answers come back through weak
 * pointers, so a closed screen is left alone. Pages are chained by lastTime_ and folded into
 * sections_ by detailArrived. A restart goes through reloadData, which raises listGeneration_ so
 * that late pages are dropped. Three flags, setTitleAlpha_, isNextView_ and updateView_, carry
 * state between appearing, scrolling and pushing.
 */
#include "app/money/MoneyViewController.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/money/BQWithdrawCashViewController.h"
#include "app/money/BillCell.h"
#include "app/money/IAPMgr.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/money/MoneyBillViewController.h"
#include "app/money/MoneyHistoryCell.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Text.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
namespace moneyview {
namespace ui = plat::ui;
constexpr const char* kTable = "varsk";
constexpr const char* kTableQuilm = "quilm";
constexpr const char* kUpdateMainView = kNotificationMoneyUpdateMainView;
// One yuan in fen: below this withdrawable amount setMoneyTips leaves the red envelope text out.
constexpr double kRedEnvelopeFromFen = 100;
// Scroll offset at which the title bar is fully opaque; between 0 and this its alpha grows evenly.
constexpr double kTitleFadeDistance = 100;

ui::Color background() { return ui::Color::fromBytes(242, 242, 242); }
std::string msText(double ms) { return plat::text::format("%.0f", ms); }
}  // namespace moneyview
}  // namespace

// The observers were registered with this object as their key, so the same key takes them off
// before the object goes.
MoneyViewController::~MoneyViewController() { NotificationUtil::removeObserver(this); }

// The formatter takes its timestamp as text, so the number is first written without decimals. Two
// bills belong to one day exactly when these keys are equal.
std::string MoneyViewController::dayOf(double createTimeMs) {
  return TimeUtil::getTimestrWithTimestamp(moneyview::msText(createTimeMs), "yyyyMMdd");
}

void MoneyViewController::viewDidLoad() {
  using namespace moneyview;
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey("myWallet"));
  sections_.clear();
  lastTime_ = -1;
  timeStr_.reset();
  setTitleAlpha_ = isNextView_ = updateView_ = false;
  view()->setBackgroundColor(background());
  tableView_ = std::make_shared<BaseTableView>(view()->bounds());
  // shared_from_this gives a base type, and each delegate interface is a separate base, so the
  // pointer goes down to this class first and then up to the interface. The screen must already be
  // held by a shared_ptr here.
  auto self = std::static_pointer_cast<MoneyViewController>(shared_from_this());
  tableView_->setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(self));
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(background());
  // The screen owns the footer, so a strong pointer in the footer's block would keep both alive
  // for good.
  std::weak_ptr<MoneyViewController> weak = self;
  footer_ = ui::RefreshComponent::create<CustomTextAutoFooter>([weak] {
    if (auto screen = weak.lock()) screen->getDetailList();
  });
  footer_->setTitle(LangUtil::langForKey("no more date", kTable), ui::RefreshState::NoMoreData);
  footer_->installIn(*tableView_);
  MoneyHistoryCell::registerInterfaceFile();
  tableView_->registerNibForCellReuseIdentifier(MoneyHistoryCell::kInterfaceFile, MoneyHistoryCell::kReuseIdentifier);
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  view()->addSubview(tableView_);
  // The card has to exist before the requests below: their answers write into it, and
  // setWithItemVisible uses it without a null test. This call also puts the card's section in
  // front, so that bills land behind it.
  setupUserMoneyCell();
  loadWithdrawVisible();
  getBalance();
  getDetailList();
  NotificationUtil::registerNotification(
      this, [weak](const plat::Notification&) { if (auto s = weak.lock()) s->getBalance(); },
      kNotificationMoneyUpdateBalance);
  NotificationUtil::registerNotification(
      this, [weak](const plat::Notification&) { if (auto s = weak.lock()) s->reloadData(); },
      kNotificationMoneyUpdateList);
  NotificationUtil::registerNotification(
      this, [weak](const plat::Notification&) { if (auto s = weak.lock()) s->callUpdateView(); }, kUpdateMainView);
}

void MoneyViewController::updateViewForLanguage() {
  setTitle(LangUtil::langForKey("My wallet", moneyview::kTable));
  if (usermoneyCell_) usermoneyCell_->updateViewForLanguage();
}

void MoneyViewController::setTitleBarAlpha(double alpha) {
  if (auto bar = getNavBackgroudView()) bar->setAlpha(alpha);
}

void MoneyViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The fade is otherwise driven by scrolling, and no scroll need happen on return, so the bar is
  // set by hand here.
  if (tableView_ && tableView_->contentOffset().y <= moneyview::kTitleFadeDistance) setTitleBarAlpha(0);
  setTitleAlpha_ = false;
  if (tableView_) {
    // viewWillDisappear took the delegate away; it goes back before the reload, which needs it for
    // row heights and headers.
    tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(
        std::static_pointer_cast<MoneyViewController>(shared_from_this())));
    // callUpdateView merely sets this flag, so the reload waits until the screen is shown again
    // and happens once however many notices came in.
    if (updateView_) {
      tableView_->reloadData();
      updateView_ = false;
    }
  }
}

// Without its delegate the table no longer reports scrolling while the screen leaves.
// detailArrived still calls scrollViewDidScroll directly, and for that path setTitleAlpha_ asks
// for a full bar instead of a fade.
void MoneyViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  setTitleAlpha_ = true;
  if (tableView_) tableView_->setDelegate({});
}

void MoneyViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Cleared once the return is complete, so scroll calls during the transition still leave the bar
  // alone.
  isNextView_ = false;
}

// The reply is used for its code alone, a missing code counting as failure; the four amounts, in
// fen, are read from MoneyMgr. On failure the previous amounts and texts stay.
void MoneyViewController::getBalance() {
  std::weak_ptr<MoneyViewController> weak = std::static_pointer_cast<MoneyViewController>(shared_from_this());
  MoneyMgr::sharedInstance().getBalance(
      [weak](const Json::Value& reply) {
        auto screen = weak.lock();
        if (!screen || plat::json::integerValue(reply.get("code", -1)) != 0) return;
        const MoneyMgr& money = MoneyMgr::sharedInstance();
        screen->available_money_ = money.available_money();
        screen->withdraw_money_ = money.withdraw_money();
        screen->unpay_money_ = money.unpay_money();
        screen->duein_money_ = money.duein_money();
        screen->setMoneyTips();
      },
      nullptr);
}

void MoneyViewController::loadWithdrawVisible() {
  std::weak_ptr<MoneyViewController> weak = std::static_pointer_cast<MoneyViewController>(shared_from_this());
  MoneyMgr::sharedInstance().getWithdrawVisible(
      [weak](const Json::Value&) {
        auto screen = weak.lock();
        if (!screen) return;
        const int64_t now = MoneyMgr::sharedInstance().hasWithdraw();
        // An unchanged flag needs no work, which spares the table a reload on each refresh.
        if (now == screen->hasWithdraw_) return;
        screen->hasWithdraw_ = now;
        // The card's height is set before the reload, because the table reads it from the card as
        // the height of row 0. The tips come last, since their text depends on the flag too.
        screen->setWithItemVisible();
        screen->tableView_->reloadData();
        screen->setMoneyTips();
      },
      nullptr);
}

void MoneyViewController::getDetailList() {
  std::weak_ptr<MoneyViewController> weak = std::static_pointer_cast<MoneyViewController>(shared_from_this());
  // The generation is copied at the time of asking. A page asked under 3 that arrives after
  // reloadData has made it 4 matches no longer and is dropped, whether it succeeded or failed.
  const uint64_t generation = listGeneration_;
  MoneyMgr::sharedInstance().detailList(
      lastTime_, kPageSize,
      [weak, generation](const Json::Value& content) {
        auto screen = weak.lock();
        if (screen && screen->listGeneration_ == generation) screen->detailArrived(content);
      },
      [weak, generation](const Json::Value&) {
        auto screen = weak.lock();
        if (screen && screen->listGeneration_ == generation) screen->detailFailed();
      });
}

// Folds one page into the day sections. Content that is not an array counts as an empty page,
// which ends the list. Bills dated 20240305, 20240305 and 20240304 give two new sections, the
// first with two bills.
void MoneyViewController::detailArrived(const Json::Value& content) {
  const Json::Value list = content.isArray() ? content : Json::Value(Json::arrayValue);
  for (const Json::Value& dic : list) {
    auto bill = std::make_shared<BillCell>(BillCell::initWithDic(dic));
    // Only the last section is compared, so the grouping relies on bills arriving in time order.
    // timeStr_ outlives the page, which lets a day go on across a page border. The size test keeps
    // bills out of the card's section, which is the first one.
    if (timeStr_ && sections_.size() > 1 &&
        dayOf(plat::text::doubleValue(*timeStr_)) == dayOf(bill->create_time)) {
      sections_.back().items.push_back(bill);
    } else {
      MoneyDaySection day;
      day.header = moneyview::msText(bill->create_time);
      day.items.push_back(bill);
      timeStr_ = day.header;
      sections_.push_back(std::move(day));
    }
    // The last bill's time is where the next getDetailList starts.
    lastTime_ = BaseModel::getDoubleValueInDic(dic, "create_time");
  }
  // A short page means the end: 19 bills close the footer, 20 keep it open. A list of exactly 20
  // therefore costs one more request, which comes back empty.
  if (list.size() < static_cast<Json::ArrayIndex>(kPageSize)) {
    footer_->endRefreshingWithNoMoreData();
  } else {
    footer_->endRefreshing();
  }
  tableView_->reloadData();
  tableView_->hideNetErrorPage();
  // Called by hand to work out the bar again, as clearDataSource may have made it opaque. It
  // follows hideNetErrorPage because scrollViewDidScroll leaves the bar as it is while the error
  // page is in place.
  scrollViewDidScroll(*tableView_);
  if (usermoneyCell_) usermoneyCell_->setHidden(false);
}

// lastTime_ is untouched, so the next pull asks for the same page again.
void MoneyViewController::detailFailed() {
  if (usermoneyCell_) usermoneyCell_->setHidden(true);
  footer_->endRefreshing();
  // One section is just the card. The error page appears when there are no bills to show; bills
  // already loaded stay.
  if (sections_.size() <= 1) tableView_->showNetErrorPage();
}

// Starts the list over. The generation goes up first so that pages under way are refused, and
// sections_ is emptied before setupUserMoneyCell, which adds the card's section only to an empty
// list.
void MoneyViewController::reloadData() {
  ++listGeneration_;
  lastTime_ = -1;
  timeStr_.reset();
  sections_.clear();
  setupUserMoneyCell();
  if (footer_) footer_->resetNoMoreData();
  getDetailList();
}

// reloadData makes a new card with a blank balance label, so the balance is asked for again after
// it.
void MoneyViewController::btnRefreshClick() {
  reloadData();
  loadWithdrawVisible();
  getBalance();
}

// This drops the card's section along with the bills; setupUserMoneyCell, reached through
// reloadData, puts it back.
void MoneyViewController::clearDataSource() {
  sections_.clear();
  setTitleBarAlpha(1);
}

void MoneyViewController::setupUserMoneyCell() {
  usermoneyCell_ = UserMoneyCell::create();
  usermoneyCell_->setDelegate(std::static_pointer_cast<UserMoneyDelegate>(
      std::static_pointer_cast<MoneyViewController>(shared_from_this())));
  if (auto cash = usermoneyCell_->cashLabel()) cash->setText("");
  // The untouched sizes of the new card are recorded before setWithItemVisible changes them,
  // because that method reckons from these originals.
  usermoneyCell_->setCellHeight(usermoneyCell_->frame().height());
  usermoneyCell_->originMainHeight = usermoneyCell_->frame().height();
  usermoneyCell_->originBtnView2Height = usermoneyCell_->btnView2Height;
  usermoneyCell_->originView1BottomHeight = usermoneyCell_->view1BottomHeight;
  // The card is section 0, as an empty first section of its own.
  setWithItemVisible();
  // A repeated call replaces the card but must not add a second section for it.
  if (sections_.empty()) sections_.push_back(MoneyDaySection{});
}

// Shows the conversion area for the flag value 1 and hides it for any other. Sizes are reckoned
// from the originals, not from the current ones, so repeated calls do not shrink the card further:
// a card of 200 becomes 162 however often it is hidden, and 200 again when shown. The card must
// exist.
void MoneyViewController::setWithItemVisible() {
  auto& cell = *usermoneyCell_;
  if (auto tips = cell.withDrawLab()) tips->setHidden(false);
  const double cut = hasWithdraw_ == 1 ? 0 : kConversionHeight;
  if (auto area = cell.btnView2()) area->setHidden(hasWithdraw_ != 1);
  cell.setCellHeight(cell.originMainHeight - cut);
  cell.btnView2Height = cell.originBtnView2Height - cut;
  cell.view1BottomHeight = cell.originView1BottomHeight - cut;
  cell.setNeedsLayout();
}

void MoneyViewController::setMoneyTips() {
  using namespace moneyview;
  const auto user = UserMgr::sharedInstance().getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  // A user who is not found gets the student text, which names the unpaid amount alone; the
  // teacher text adds the amount due in.
  const bool teacher = user && plat::text::longLongValue(user->user_type) == 2;
  const std::string tip =
      teacher ? LangUtil::fill(LangUtil::langForKey("wallet_cneter_tip_teacher", kTableQuilm),
                               {MoneyUtil::getUnit(unpay_money_), MoneyUtil::getUnit(duein_money_)})
              : LangUtil::fill(LangUtil::langForKey("wallet_cneter_tip_student", kTableQuilm),
                               {MoneyUtil::getUnit(unpay_money_)});
  std::string line = tip;
  if (withdraw_money_ >= kRedEnvelopeFromFen && hasWithdraw_ == 1) {
    // The translated text carries "%.02f" as a plain marker that is replaced, not used as a
    // format. The amount is cut to whole yuan: 1250 fen gives 12.5, then 12, shown as "12.00".
    const std::string red = plat::text::replaceOccurrences(
        LangUtil::langForKey("(can be to receive a red envelope: %.02f yuan)", kTable), "%.02f",
        plat::text::format("%.2f", std::floor(withdraw_money_ / 100)));
    line = red + ", " + tip;
  }
  if (!usermoneyCell_) return;
  if (auto cash = usermoneyCell_->cashLabel()) cash->setText(MoneyMgr::stringConverseMoneyFenToYuan(available_money_));
  if (auto tips = usermoneyCell_->withDrawLab()) tips->setText(line);
}

void MoneyViewController::recharge() {
  pushViewController(std::make_shared<InAPPPurchaseViewController>(), true);
  // From here until viewDidAppear runs again, scrollViewDidScroll does nothing, so this table
  // cannot change the bar under the pushed screen.
  isNextView_ = true;
}

void MoneyViewController::withDrawCash() {
  pushViewController(std::make_shared<BQWithdrawCashViewController>(), true);
  isNextView_ = true;
}

int MoneyViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
  return static_cast<int>(sections_.size());
}

int MoneyViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  // The card's entry in sections_ has no items, so its single row is counted from the card itself.
  if (section == 0) return usermoneyCell_ ? 1 : 0;
  return section < static_cast<int>(sections_.size()) ? static_cast<int>(sections_[section].items.size()) : 0;
}

std::shared_ptr<plat::ui::TableViewCell> MoneyViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& table, const plat::ui::IndexPath& path) {
  // The card is one kept object, not a recycled cell, so its texts survive scrolling out of view.
  if (path.section == 0) return usermoneyCell_;
  auto cell = std::dynamic_pointer_cast<MoneyHistoryCell>(
      table.dequeueReusableCellWithIdentifier(MoneyHistoryCell::kReuseIdentifier));
  if (!cell) cell = MoneyHistoryCell::create();
  const auto& items = sections_[path.section].items;
  cell->updateForMoneyMainView(*items[path.row]);
  // The last bill of a day has no line under it: of three bills, row 2 hides it. The value is set
  // both ways because a recycled cell may come with its line hidden.
  if (auto line = cell->bottomLine()) line->setHidden(path.row + 1 == static_cast<int>(items.size()));
  return cell;
}

std::optional<double> MoneyViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                            const plat::ui::IndexPath& path) {
  if (path.section == 0) {
    const double h = usermoneyCell_ ? usermoneyCell_->cellHeight() : 0;
    // A card without a height yet gets the height of a bill row instead of vanishing.
    return h > 0 ? h : kRowHeight;
  }
  return kRowHeight;
}

std::optional<double> MoneyViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) {
  return section == 0 ? 0 : kSectionHeaderHeight;
}

std::shared_ptr<plat::ui::View> MoneyViewController::tableViewViewForHeaderInSection(plat::ui::TableView&,
                                                                                    int section) {
  using namespace moneyview;
  // The card has no header, and a section beyond the list gets none either.
  if (section == 0 || section >= static_cast<int>(sections_.size())) return nullptr;
  const double width = view()->bounds().width();
  auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kSectionHeaderHeight}});
  header->setBackgroundColor(background());
  auto label = std::make_shared<ui::Label>(ui::Rect{{15, 2}, {width - 15, kSectionHeaderHeight}});
  label->setBackgroundColor(ui::Color::clearColor());
  label->setTextColor(ui::Color::fromBytes(159, 159, 159));
  label->setFont(ui::Font::systemFontOfSize(12));
  label->setText(TimeUtil::getTimestrWithTimestamp(sections_[section].header, "yyyy-MM-dd"));
  header->addSubview(label);
  return header;
}

void MoneyViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table,
                                                           const plat::ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  if (path.section == 0 || path.section >= static_cast<int>(sections_.size())) return;
  const auto& bill = sections_[path.section].items[path.row];
  auto detail = std::make_shared<MoneyBillViewController>();
  // The detail screen is given the bill before it is pushed, so the data is there when its view
  // loads.
  detail->setTopViewData(bill);
  pushViewController(detail, true);
  isNextView_ = true;
  // The flag is cleared on the first tap, so the server is told once at most. A bill without a
  // message id loses its flag without a call, and the row is then filled again from the changed
  // bill.
  if (!bill->rightNowPay) return;
  bill->rightNowPay = false;
  if (!bill->repay_message_id.empty()) {
    MoneyMgr::sharedInstance().readNewPayMoneyTips(Json::Value(bill->repay_message_id), nullptr, nullptr);
  }
  table.reloadRowsAtIndexPaths({path}, plat::ui::TableViewRowAnimation::Automatic);
}

void MoneyViewController::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
  using namespace moneyview;
  // The order of these tests matters: a pushed screen leaves the bar untouched, even when
  // setTitleAlpha_ is set as well.
  if (isNextView_) return;
  if (setTitleAlpha_) {
    setTitleBarAlpha(1);
    return;
  }
  const float y = static_cast<float>(scrollView.contentOffset().y);
  if (!tableView_ || !tableView_->getNetErrorView() || !tableView_->getNetErrorView()->superview()) {
    // An offset of -20 gives alpha 0, 40 gives 0.4, and 100 or more gives 1.
    setTitleBarAlpha(y < 0 ? 0 : y < kTitleFadeDistance ? y / kTitleFadeDistance : 1);
  }
  // The card gets the raw offset, negative while the table is pulled down.
  if (usermoneyCell_) usermoneyCell_->updateBgImageWithScrollY(y);
}
