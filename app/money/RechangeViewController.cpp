/*
 * Runs a recharge screen made of one-row table sections: a balance card, a cell with the amount
 * field and two pay buttons, then any loaded bills. A button press travels from the cell through
 * its delegate to the screen, which checks the amount and hands it to MoneyMgr. Success ends in
 * paid, which sends the notices that refresh the wallet. The navigation bar is changed directly,
 * and titleBarFlag_ tells scrolling whether it may be clear.
 */
#include "app/money/RechangeViewController.h"

#include <algorithm>

#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TipsUtil.h"
#include "app/money/BillCell.h"
#include "app/money/MoneyHistoryCell.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/UIImageUtils.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {
namespace rechange {
namespace ui = plat::ui;
constexpr const char* kTable = "varsk";
// Holds what layoutSubviews places: the second button ends at 60 + 40 + 8 + 40 = 148.
constexpr double kPayCellHeight = 150;
constexpr double kSide = 15;
constexpr double kButtonHeight = 40;
// The balance card here: no buttons, a shorter bottom.
constexpr double kCardBottomLimit = 20;
constexpr double kCardCut = 34;
constexpr const char* kBarImage = "background2";

ui::Color background() { return ui::Color::fromBytes(242, 242, 242); }
std::string kesa(const char* key) { return LangUtil::langForKey(key, kTable); }

std::shared_ptr<ui::Button> payButton(const ui::Color& fill) {
  auto b = std::make_shared<ui::Button>();
  b->setBackgroundColor(fill);
  b->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  b->layer().setCornerRadius(3);
  return b;
}

// Builds the cell in code under an interface file name. The outlet names must match those in
// bindOutlet, or the part is shown but never filled, placed or wired. Button titles and frames are
// missing here because updateViewForLanguage and layoutSubviews supply them.
std::vector<std::shared_ptr<ui::View>> buildPayCell(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<RechangeTableViewCell>(ui::TableViewCellStyle::Default,
                                                      RechangeTableViewCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, kPayCellHeight}});
  cell->setBackgroundColor(background());
  auto tips = std::make_shared<ui::Label>();
  tips->setFont(ui::Font::systemFontOfSize(15));
  tips->setTextColor(ui::Color::fromBytes(90, 90, 90));
  auto field = std::make_shared<ui::TextField>();
  field->setBackgroundColor(ui::Color::whiteColor());
  field->setKeyboardType(ui::KeyboardType::NumberPad);
  field->setFont(ui::Font::systemFontOfSize(15));
  auto wechat = payButton(ui::Color::fromBytes(0, 184, 126));
  auto paypal = payButton(ui::Color::fromBytes(242, 173, 46));
  auto& content = *cell->contentView();
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>{tips, field, wechat, paypal}) content.addSubview(v);
  load.outlet("tips", tips);
  load.outlet("money", field);
  load.outlet("weixinPay", wechat);
  load.outlet("paypalPay", paypal);
  return {cell};
}
}  // namespace rechange
}  // namespace

void RechangeTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, rechange::buildPayCell);
}

// Registration comes first because the load looks the cell up by that name. It runs on each call
// and leaves it to registerFileOnce to cope with repeats.
std::shared_ptr<RechangeTableViewCell> RechangeTableViewCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<RechangeTableViewCell>(kInterfaceFile);
  if (cell) cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  return cell;
}

// A view of the wrong type leaves its member null, and a name not listed is ignored; the users of
// these members test for null.
void RechangeTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "tips") tips_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "money") money_ = std::dynamic_pointer_cast<plat::ui::TextField>(view);
  if (name == "weixinPay") weixinPay_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
  if (name == "paypalPay") paypalPay_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
}

// Needs the outlets bound already, since a button missing here would get no action. The height is
// that of the frame set by buildPayCell, 150, and the table reads it back as the row height.
void RechangeTableViewCell::awakeFromNib() {
  setCellHeight(frame().height());
  if (auto b = weixinPayButton()) {
    b->addTarget(this, [this](plat::ui::Control&) { weixinPay(); }, plat::ui::kControlEventTouchUpInside);
  }
  if (auto b = paypalPayButton()) {
    b->addTarget(this, [this](plat::ui::Control&) { paypalPay(); }, plat::ui::kControlEventTouchUpInside);
  }
  updateViewForLanguage();
}

void RechangeTableViewCell::updateViewForLanguage() {
  using namespace rechange;
  if (auto t = tips()) t->setText(kesa("Amount"));
  if (auto f = money()) f->setPlaceholder(LangUtil::langForKey("please input recharge"));
  if (auto b = weixinPayButton()) b->setTitle(kesa("what Pay"), plat::ui::kControlStateNormal);
  if (auto b = paypalPayButton()) b->setTitle(kesa("Pay"), plat::ui::kControlStateNormal);
  setNeedsLayout();
}

void RechangeTableViewCell::layoutSubviews() {
  using namespace rechange;
  BaseCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  if (auto t = tips()) t->setFrame({{kSide, 10}, {80, 40}});
  // The field fills what the label leaves: at a width of 320 it starts at 95 and is 210 wide,
  // ending at 305, which keeps the side margin of 15.
  if (auto f = money()) f->setFrame({{kSide + 80, 10}, {w - 2 * kSide - 80, 40}});
  if (auto b = weixinPayButton()) b->setFrame({{kSide, 60}, {w - 2 * kSide, kButtonHeight}});
  if (auto b = paypalPayButton()) b->setFrame({{kSide, 60 + kButtonHeight + 8}, {w - 2 * kSide, kButtonHeight}});
}

// A number pad has no return key, so the tap recogniser of the screen ends the input through here.
void RechangeTableViewCell::completeInput() {
  if (auto f = money()) f->resignFirstResponder();
}

void RechangeTableViewCell::weixinPay() {
  if (auto d = delegate_.lock()) d->recharge();
}

// The cell borrows the wallet card's delegate interface, so withDrawCash means the PayPal button
// on this screen and no withdrawal is begun. The delegate is held weakly, and a press after it has
// gone does nothing.
void RechangeTableViewCell::paypalPay() {
  if (auto d = delegate_.lock()) d->withDrawCash();
}

void RechangeViewController::viewDidLoad() {
  using namespace rechange;
  BaseViewController::viewDidLoad();
  auto self = std::static_pointer_cast<RechangeViewController>(shared_from_this());
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false);
  view()->setBackgroundColor(background());
  tableView_ = std::make_shared<ui::TableView>(view()->bounds());
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(background());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  getBalance();
  balanceCell_ = UserMoneyCell::create();
  balanceCell_->setDelegate(std::static_pointer_cast<UserMoneyDelegate>(self));
  // Shows a zero amount until getBalance answers.
  if (auto cash = balanceCell_->cashLabel()) cash->setText(MoneyMgr::stringConverseMoneyFenToYuan(0));
  if (auto buttons = balanceCell_->btnView()) buttons->setHidden(true);
  balanceCell_->view1BottomLimit = kCardBottomLimit;
  // Takes off the room of the hidden buttons; a card of 200 becomes 166.
  // tableViewHeightForRowAtIndexPath returns this value.
  balanceCell_->setCellHeight(balanceCell_->frame().height() - kCardCut);
  payCell_ = RechangeTableViewCell::create();
  payCell_->setDelegate(std::static_pointer_cast<UserMoneyDelegate>(self));
  // Until viewWillAppear clears the flag, scroll calls during set-up give a full bar, not a clear
  // one.
  titleBarFlag_ = true;
  std::weak_ptr<RechangeViewController> weak = self;
  // The block uses payCell_ without a test, so the cell is made before the recogniser is added.
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto screen = weak.lock()) screen->payCell_->completeInput();
  });
  // The tap that closes the keyboard must still reach the pay buttons and the field beneath it.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
}

void RechangeViewController::updateViewForLanguage() {
  setTitle(rechange::kesa("Recharge"));
  if (balanceCell_) balanceCell_->updateViewForLanguage();
  if (payCell_) payCell_->updateViewForLanguage();
}

void RechangeViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) {
    // The bar belongs to the navigation screen and is shared with its other screens, so what is
    // changed here is put back in viewWillDisappear.
    nav->navigationBar()->setBackgroundImage(UIImageUtils::createImageWithColor(plat::ui::Color::clearColor()));
    nav->navigationBar()->setTranslucent(true);
  }
  titleBarFlag_ = false;
}

void RechangeViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) {
    auto image = plat::ui::Image::imageNamed(rechange::kBarImage);
    // The caps keep the edges from stretching: an image of 100 by 40 gets a left cap of 50 and a
    // top cap of 4. If the image is not found, the background is set to null.
    nav->navigationBar()->setBackgroundImage(image ? image->stretchableImageWithLeftCapWidth(
                                                         static_cast<int>(image->size().width * 0.5),
                                                         static_cast<int>(image->size().height * 0.1))
                                                   : nullptr);
    nav->navigationBar()->setTranslucent(false);
  }
  // From now on a late scroll call takes the opaque branch and cannot clear the bar of the next
  // screen.
  titleBarFlag_ = true;
}

// At the top or pulled down, the bar is clear. Below that the image returns and fades in: an
// offset of 30 gives alpha 0.3, and 100 or more gives 1. With titleBarFlag_ set, the bar is opaque
// at any offset.
void RechangeViewController::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
  auto* nav = navigationController();
  if (!nav) return;
  auto bar = nav->navigationBar();
  const double y = scrollView.contentOffset().y;
  if (!titleBarFlag_ && y <= 0) {
    bar->setBackgroundImage(UIImageUtils::createImageWithColor(plat::ui::Color::clearColor()));
    bar->setTranslucent(true);
    bar->setAlpha(1);
    return;
  }
  bar->setBackgroundImage(plat::ui::Image::imageNamed(rechange::kBarImage));
  bar->setTranslucent(false);
  bar->setAlpha(titleBarFlag_ ? 1 : std::min(1.0, y / 100));
}

void RechangeViewController::getBalance() {
  std::weak_ptr<RechangeViewController> weak = std::static_pointer_cast<RechangeViewController>(shared_from_this());
  MoneyMgr::sharedInstance().getBalance(
      [weak](const Json::Value& reply) {
        auto screen = weak.lock();
        // A reply without a code counts as failed, and the card keeps the amount it shows.
        if (!screen || plat::json::integerValue(reply.get("code", -1)) != 0) return;
        // Here the amount comes from the reply itself, in fen; a missing one reads as 0.
        screen->cash_ = plat::json::floatValue(reply["content"].get("available_money", 0));
        const std::string text = MoneyMgr::stringConverseMoneyFenToYuan(screen->cash_);
        // The request is sent in viewDidLoad before the card is made, so the answer tests for it.
        if (!screen->balanceCell_) return;
        if (auto cash = screen->balanceCell_->cashLabel()) cash->setText(text);
        if (auto line = screen->balanceCell_->withDrawLab()) {
          line->setText(LangUtil::fill(rechange::kesa("Withdrawal amount:%@"), {text}));
        }
      },
      nullptr);
}

// Asks from the start of the list (-1) for one page and appends the bills to those already held.
// Each bill becomes a section of its own, so the table is reloaded afterwards. A failure changes
// nothing.
void RechangeViewController::loadBankStatements() {
  std::weak_ptr<RechangeViewController> weak = std::static_pointer_cast<RechangeViewController>(shared_from_this());
  MoneyMgr::sharedInstance().detailList(
      -1, kStatementPageSize,
      [weak](const Json::Value& content) {
        auto screen = weak.lock();
        if (!screen || !content.isArray()) return;
        for (const Json::Value& dic : content) {
          screen->statements_.push_back(std::make_shared<BillCell>(BillCell::initWithDic(dic)));
        }
        screen->tableView_->reloadData();
      },
      nullptr);
}

// Gives the typed amount when it lies between 1 and INT32_MAX; otherwise it prompts the user, puts
// the cursor back in the field and returns nothing. A missing field counts as 0 and is refused as
// well.
std::optional<int32_t> RechangeViewController::checkedAmount() {
  auto field = payCell_ ? payCell_->money() : nullptr;
  const int64_t amount = field ? plat::text::longLongValue(field->text()) : 0;
  // Tested in 64 bits before the cast: 2147483647 passes, while 2147483648 would not fit the
  // 32-bit result.
  if (amount <= 0 || amount > INT32_MAX) {
    showTextHud(LangUtil::langForKey("please input recharge", rechange::kTable));
    if (field) field->becomeFirstResponder();
    return std::nullopt;
  }
  return static_cast<int32_t>(amount);
}

void RechangeViewController::toast(const std::string& text) {
  lastToast_ = text;
  TipsUtil::showWithText(text);
}

// The wallet listens to both notices: the first makes it ask for its balance again, the second
// restarts its bills with a new card. This screen follows neither here, so its own card is
// refreshed only when the caller asks for it.
void RechangeViewController::paid(bool refreshBalance) {
  toast(rechange::kesa("Recharge Ok"));
  NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
  NotificationUtil::postNotification(kNotificationMoneyUpdateList);
  if (refreshBalance) getBalance();
}

void RechangeViewController::recharge() {
  const auto amount = checkedAmount();
  // checkedAmount has already told the user what is wrong.
  if (!amount) return;
  std::weak_ptr<RechangeViewController> weak = std::static_pointer_cast<RechangeViewController>(shared_from_this());
  auto failed = [weak](const Json::Value&) {
    if (auto screen = weak.lock()) screen->toast(rechange::kesa("pay fail"));
  };
  MoneyMgr::sharedInstance().payWithType(
      MoneyMgr::kPayTypeWeChat, *amount, LangUtil::langForKey(rechange::kesa("Recharge")),
      [weak](const Json::Value&) {
        if (auto screen = weak.lock()) screen->paid(false);
      },
      failed, failed);
}

// The PayPal way of paying. Unlike recharge, it has paid ask for the balance of this screen's card
// too.
void RechangeViewController::withDrawCash() {
  const auto amount = checkedAmount();
  if (!amount) return;
  // The payment keeps this block until the next one, and the screen with it.
  auto self = std::static_pointer_cast<RechangeViewController>(shared_from_this());
  std::weak_ptr<RechangeViewController> weak = self;
  auto failed = [weak](const Json::Value&) {
    if (auto screen = weak.lock()) screen->toast(rechange::kesa("pay fail"));
  };
  MoneyMgr::sharedInstance().payWithType(
      MoneyMgr::kPayTypePaypal, *amount, rechange::kesa("Recharge"), [self](const Json::Value&) { self->paid(true); },
      failed, failed);
}

int RechangeViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
  // Two fixed sections plus one for each bill: three bills make five sections.
  return 2 + static_cast<int>(statements_.size());
}

int RechangeViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 1; }

std::shared_ptr<plat::ui::TableViewCell> RechangeViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& path) {
  if (path.section == 0) return balanceCell_;
  if (path.section == 1) return payCell_;
  auto cell = MoneyHistoryCell::create();
  // Skips the two fixed sections, so section 4 shows the bill at index 2. An index beyond the list
  // gives an unfilled cell.
  const size_t index = static_cast<size_t>(path.section - 2);
  if (index < statements_.size()) cell->updateWithBillModel(*statements_[index]);
  return cell;
}

std::optional<double> RechangeViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                               const plat::ui::IndexPath& path) {
  if (path.section == 0) {
    const double h = balanceCell_ ? balanceCell_->cellHeight() : 0;
    // A missing card or one without a height falls back to the height of a bill row.
    return h > 0 ? h : kStatementRowHeight;
  }
  if (path.section == 1) return payCell_ ? payCell_->cellHeight() : rechange::kPayCellHeight;
  return kStatementRowHeight;
}
