/*
 * Runs a panel that lists coin tasks (share, invite) above coin packages from the store in a
 * single table. Data arrives in stages: the share report fills the task rows, then setup obtains
 * the store products, directly if they are ready or else through a status notification. products_
 * holds the rows in display order, with tasks first and packages after them, and btn relies on
 * that order to match a row with its server package. Cells are reused and report a tap by row
 * number. A purchase shows the loading state in btn, and IAPNoti takes it away when the store
 * reports a result.
 */
#include "app/live/BQLiveShareView.h"

#include <algorithm>

#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/money/IAPMgr.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/ImageUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Touch.h"

namespace {
namespace liveshare {

namespace ui = plat::ui;

// The coin and the common texts of the panel.
constexpr const char* kTable = "varsk";
constexpr const char* kCellIdentifier = "cell";
constexpr const char* kIconImage = "livingG";
constexpr const char* kCloseImage = "return";
constexpr const char* kAccent = "F2AD2E";
constexpr const char* kBarColor = "5A5A5A";
constexpr const char* kDimText = "CDCDCD";
// The placeholder is filled by LangUtil::fill with the text form of the failure.
constexpr const char* kPackageFailure = "拉取服务器产品列表失败：%@";

constexpr double kIconLeft = 15;
constexpr double kTitleGap = 13;
constexpr double kButtonRight = 16;
constexpr double kButtonPadding = 30;
constexpr double kButtonHeight = 30;
constexpr double kFinishGap = 5;
constexpr double kCloseWidth = 31;
constexpr double kCloseHeight = 39;
constexpr double kCloseAlpha = 0.7;
constexpr double kBackdropAlpha = 0.8;
constexpr double kSectionSpacing = 0.1;

// A text that is no colour gives a clear one, so the view stays invisible instead of failing.
ui::Color hex(const char* text) { return ToolObject::colorWithHexString(text).value_or(ui::Color::clearColor()); }

// The amount is shown without decimals, and the space in the format parts it from the coin word.
std::string coinsText(int64_t fen) {
  return plat::text::format("%.0f ", MoneyMgr::converseMoneyFenToYuan(static_cast<double>(fen))) +
         LangUtil::langForKey("coins", kTable);
}

// A title of "60 coins" gives "60". Without a space find returns npos, and substr then returns the
// whole title.
std::string untilFirstSpace(const std::string& title) { return title.substr(0, title.find(' ')); }

std::shared_ptr<ui::Label> label(double size, const ui::Color& color) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(color);
  return l;
}

}  // namespace liveshare
}  // namespace

// ---- The row ----

BQLiveShareViewCell::BQLiveShareViewCell(std::string reuseIdentifier, double width)
    : BaseTableViewCell(plat::ui::TableViewCellStyle::Default, std::move(reuseIdentifier)), width_(width) {
  using namespace liveshare;
  // The frames below are computed from the width passed in and the fixed height, so the cell does
  // not follow a later change of its width.
  setFrame({{0, 0}, {width, kHeight}});
  auto content = contentView();
  content->setFrame({{0, 0}, {width, kHeight}});

  icon_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kIconImage));
  // The title and the bar are placed from the icon's right edge, so a missing image still needs a
  // size; 18 by 18 stands in for it.
  ui::Size iconSize = icon_->image() ? icon_->image()->size() : ui::Size{18, 18};
  icon_->setFrame({{kIconLeft, (kHeight - iconSize.height) / 2}, iconSize});
  content->addSubview(icon_);

  title_ = label(15, ui::Color::whiteColor());
  title_->setText("10");
  content->addSubview(title_);

  // With the 18-point icon the bar starts at 15 + 18 + 13 = 46 points, in line with the title, and
  // 5 points below the middle of the row.
  const double barX = icon_->frame().maxX() + kTitleGap;
  progressBg_ = std::make_shared<ui::View>(ui::Rect{{barX, kHeight / 2 + 5}, {kBarWidth, kBarHeight}});
  progressBg_->setBackgroundColor(hex(kBarColor));
  progressView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {0, kBarHeight}});
  progressView_->setBackgroundColor(hex(kAccent));
  // The fill is added before the count label, so the count is drawn over it.
  progressBg_->addSubview(progressView_);
  progressTitle_ = label(10, ui::Color::whiteColor());
  progressTitle_->setTextAlignment(ui::TextAlignment::Center);
  progressTitle_->setFrame({{0, 0}, {kBarWidth, kBarHeight}});
  progressTitle_->setText("0/5");
  progressBg_->addSubview(progressTitle_);
  content->addSubview(progressBg_);

  rightBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  rightBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(15));
  rightBtn_->setTitleColor(hex(kAccent), ui::kControlStateNormal);
  rightBtn_->setBackgroundImage(ImageUtil::createImageWithColor(ui::Color::grayColor()), ui::kControlStateHighlighted);
  rightBtn_->layer().setBorderWidth(0.5);
  rightBtn_->layer().setBorderColor(hex(kAccent));
  rightBtn_->layer().setCornerRadius(2);
  content->addSubview(rightBtn_);
  // Gives the button a first frame from a sample price. doneLab_ does not exist yet, which is why
  // setButtonTitle checks it.
  setButtonTitle("6666.00");

  doneLab_ = label(15, hex(kDimText));
  doneLab_->setTextAlignment(ui::TextAlignment::Right);
  doneLab_->setText(LangUtil::langForKey("doned", kTable));
  doneLab_->setHidden(true);
  content->addSubview(doneLab_);

  finishLab_ = label(11, hex(kDimText));
  finishLab_->setNumberOfLines(2);
  finishLab_->setText(LangUtil::langForKey("shareFinish", kTable));
  const double finishX = progressBg_->frame().maxX() + kFinishGap;
  // A row too narrow to leave space beside the bar gets a width of 0 and not a negative one.
  finishLab_->setFrame({{finishX, 0}, {std::max(0.0, width - kFinishGap - finishX), kHeight}});
  finishLab_->setHidden(true);
  content->addSubview(finishLab_);

  separator_ = std::make_shared<ui::View>(ui::Rect{{0, kHeight - 0.5}, {width, 0.5}});
  separator_->setBackgroundColor(hex(kBarColor));
  content->addSubview(separator_);
}

// Sizes the button to its text while its right edge stays 16 points from the row's edge. A
// 40-point text in a 320-point row gives a button 70 wide at x = 234. The "done" label is
// stretched to the same right edge, so its right-aligned text ends where the button would.
void BQLiveShareViewCell::setButtonTitle(const std::string& text) {
  using namespace liveshare;
  rightBtn_->setTitle(text, plat::ui::kControlStateNormal);
  // The label is given the text directly so that sizeToFit measures the new title and not the one
  // before.
  rightBtn_->titleLabel()->setText(text);
  rightBtn_->titleLabel()->sizeToFit();
  const double w = rightBtn_->titleLabel()->frame().size.width + kButtonPadding;
  rightBtn_->setFrame({{width_ - kButtonRight - w, (kHeight - kButtonHeight) / 2}, {w, kButtonHeight}});
  if (doneLab_) doneLab_->setFrame({{0, 0}, {rightBtn_->frame().maxX(), kHeight}});
}

// With a bar, the title's bottom edge sits on the middle of the row, as the bar begins 5 points
// below it; without one the title is centred.
void BQLiveShareViewCell::placeTitle(bool bottomAtMiddle) {
  using namespace liveshare;
  title_->sizeToFit();
  plat::ui::Rect f = title_->frame();
  f.origin.x = icon_->frame().maxX() + kTitleGap;
  f.origin.y = bottomAtMiddle ? kHeight / 2 - f.size.height : (kHeight - f.size.height) / 2;
  title_->setFrame(f);
}

void BQLiveShareViewCell::showBar(bool shown) { progressBg_->setHidden(!shown); }

// Clears what an earlier row may have left, then draws an invite row (type not 0) or a share row
// with its progress. The button is hidden here for a completed task but not shown again, so the
// caller has to make it visible before calling.
void BQLiveShareViewCell::setShareMoneyModel(const std::shared_ptr<ShareMoneyModel>& model) {
  using namespace liveshare;
  doneLab_->setHidden(true);
  finishLab_->setHidden(true);
  showBar(false);
  model_ = model;
  if (!model) return;
  if (model->type != 0) {
    title_->setText(coinsText(model->account_invite_cycle_money));
    placeTitle(false);
    setButtonTitle(LangUtil::langForKey("invite", kTable));
    return;
  }
  showBar(true);
  const int64_t n = model->multilive_share_unpayCount;
  // A cycle shorter than one counts as one, since the bar width is divided by it below.
  const int64_t c = model->multilive_share_cycle_time < 1 ? 1 : model->multilive_share_cycle_time;
  progressTitle_->setText(plat::text::format("%lld/%lld", static_cast<long long>(n), static_cast<long long>(c)));
  // With 2 of 5 shares done the fill takes two fifths of the bar.
  progressView_->setFrame({{0, 0}, {static_cast<double>(n) * (kBarWidth / static_cast<double>(c)), kBarHeight}});
  title_->setText(coinsText(model->multilive_share_cycle_money));
  placeTitle(true);
  setButtonTitle(LangUtil::langForKey("share", kTable));
  // This round is complete, so the "done" label takes the place of the button.
  if (n == c) {
    doneLab_->setHidden(false);
    rightBtn_->setHidden(true);
  }
  // A finished task shows a full bar whatever the count says: 0 of 5 is redrawn as "5/5".
  if (model->multilive_share_is_finished) {
    finishLab_->setHidden(false);
    rightBtn_->setHidden(true);
    progressTitle_->setText(plat::text::format("%lld/%lld", static_cast<long long>(c), static_cast<long long>(c)));
    progressView_->setFrame({{0, 0}, {kBarWidth, kBarHeight}});
  }
}

// Turns a reused cell into a package row: no bar, no labels, the store's price on the button and
// the first word of the product's title before the coin word.
void BQLiveShareViewCell::setProduct(const plat::StoreProduct& product) {
  using namespace liveshare;
  model_.reset();
  showBar(false);
  doneLab_->setHidden(true);
  finishLab_->setHidden(true);
  setButtonTitle(IAPMgr::productFormattedPrice(product));
  title_->setText(untilFirstSpace(product.localizedTitle) + " " + LangUtil::langForKey("coins", kTable));
  placeTitle(false);
}

// ---- The panel ----

std::shared_ptr<BQLiveShareView> BQLiveShareView::initWithType(unsigned showType) {
  // The panel needs a shared owner before build runs, because build hands out pointers to it.
  // requestReport comes last, as its answer reloads the table that build creates.
  auto panel = plat::ui::make<BQLiveShareView>(showType);
  panel->build();
  panel->requestReport();
  return panel;
}

BQLiveShareView::BQLiveShareView(unsigned showType)
    : BaseView(plat::ui::Screen::mainScreen().bounds()), showType_(showType) {}

BQLiveShareView::~BQLiveShareView() {
  if (productRequest_) IAPMgr::sharedInstance().cancelRequest(productRequest_);
  // Covers a panel that goes away without close having run; removal there happens in the
  // animation's completion.
  NotificationUtil::removeObserver(this);
}

void BQLiveShareView::build() {
  using namespace liveshare;
  const ui::Rect screen = bounds();
  // The panel view itself covers the whole screen, and this strip at the bottom holds the visible
  // content. A touch above it can thus still reach touchesEnded and close the panel.
  bottomView_ = std::make_shared<ui::View>(
      ui::Rect{{0, screen.size.height - kBottomHeight}, {screen.size.width, kBottomHeight}});
  auto backdrop = std::make_shared<ui::View>(ui::Rect{{0, 0}, {screen.size.width, kBottomHeight}});
  backdrop->setBackgroundColor(ui::Color::rgba(0, 0, 0, kBackdropAlpha));
  bottomView_->addSubview(backdrop);

  // The button belongs to the panel, so its handler holds the panel weakly to avoid a cycle.
  std::weak_ptr<BQLiveShareView> weakSelf = std::static_pointer_cast<BQLiveShareView>(shared());
  closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  closeButton_->setFrame({{0, 0}, {kCloseWidth, kCloseHeight}});
  closeButton_->setImage(ui::Image::imageNamed(kCloseImage), ui::kControlStateNormal);
  closeButton_->setAlpha(kCloseAlpha);
  closeButton_->addTarget(
      this,
      [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->close();
      },
      ui::kControlEventTouchUpInside);
  bottomView_->addSubview(closeButton_);

  tableView_ = std::make_shared<ui::TableView>(
      ui::Rect{{0, kHeaderHeight}, {screen.size.width, kBottomHeight - kHeaderHeight}}, ui::TableViewStyle::Plain);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clearColor());
  auto self = std::static_pointer_cast<BQLiveShareView>(shared());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  // A spinner one row high serves as the table's footer, below the rows already there, until
  // packagesIn stops it.
  activityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
  activityView_->setFrame({{0, 0}, {screen.size.width, BQLiveShareViewCell::kHeight}});
  activityView_->startAnimating();
  tableView_->setTableFooterView(activityView_);
  bottomView_->addSubview(tableView_);
  addSubview(bottomView_);
}

// The callbacks hold the panel strongly, so it lives until the report is answered even if it has
// left the screen.
void BQLiveShareView::requestReport() {
  auto self = std::static_pointer_cast<BQLiveShareView>(shared());
  ShareMoneyMgr::sharedInstance().getMultiliveShareInfo(
      [self](const ShareMoneyModel& report) {
        *self->shareMoneyModel_ = report;
        // The report is copied into the existing model, not swapped for a new one. Type 0 makes
        // the cell draw the progress and btn call the share block.
        self->shareMoneyModel_->type = 0;
        // The same report also feeds the invite row, which gets a model of its own with type 1 and
        // the invite fields alone.
        self->accountShareMoneyModel_ = std::make_shared<ShareMoneyModel>();
        self->accountShareMoneyModel_->type = 1;
        self->accountShareMoneyModel_->account_invite_available = report.account_invite_available;
        self->accountShareMoneyModel_->account_invite_cycle_money = report.account_invite_cycle_money;
        self->accountShareMoneyModel_->account_invite_cycle_time = report.account_invite_cycle_time;
        // In the recharge-only form no task rows are added, but both models are filled all the
        // same.
        if (self->showType_ != kBQLiveShareRechargeOnly) {
          if (self->shareMoneyModel_->multilive_share_available) self->products_.emplace_back(self->shareMoneyModel_);
          if (self->accountShareMoneyModel_->account_invite_available) {
            self->products_.emplace_back(self->accountShareMoneyModel_);
          }
        }
        self->tableView_->reloadData();
        // Called after the task rows are in, so that the packages land below them.
        self->setup();
      },
      [self](const std::string& text) {
        plat::ui::Toast::tip(text);
        // A failed report costs the task rows, not the packages: those are requested anyway.
        self->setup();
      });
}

// Finds the packages at the furthest stage already reached: store products at hand, server
// packages at hand, or nothing yet. The observer is registered first, because in the last two
// cases the store products are announced by a notification.
void BQLiveShareView::setup() {
  using namespace liveshare;
  // The flag keeps a further call from registering the panel twice.
  if (!observing_) {
    observing_ = true;
    std::weak_ptr<BQLiveShareView> weakSelf = std::static_pointer_cast<BQLiveShareView>(shared());
    NotificationUtil::registerNotification(
        this,
        [weakSelf](const plat::Notification& n) {
          if (auto self = weakSelf.lock()) self->IAPNoti(n.userInfo);
        },
        kNotificationIapMgrStatus);
  }
  IAPMgr& iap = IAPMgr::sharedInstance();
  if (!iap.appleProducts().empty()) {
    appendStoreProducts(iap.appleProducts());
    packagesIn();
    return;
  }
  if (!iap.serviceProducts().empty()) {
    serviceProducts_ = iap.serviceProducts();
    // The result does not come back here; IAPNoti receives it as a status.
    iap.requestAppleProducts(serviceProducts_);
    return;
  }
  auto self = std::static_pointer_cast<BQLiveShareView>(shared());
  productRequest_ = iap.loadProductList(
      [self](const std::vector<DiamondModel>&) {
        // A finished request is forgotten, so the destructor does not cancel it.
        self->productRequest_.reset();
        self->serviceProducts_ = IAPMgr::sharedInstance().serviceProducts();
        self->tableView_->reloadData();
        // The server's list is the first half of the work; the store still has to supply its
        // products before the rows can be added.
        IAPMgr::sharedInstance().requestAppleProducts(self->serviceProducts_);
      },
      [self](const Json::Value& failure) {
        self->productRequest_.reset();
        self->hideLoading();
        BugMgr::sharedInstance().bugInfo(LangUtil::fill(kPackageFailure, {plat::json::textForm(failure)}),
                                         "BQLiveShareView");
      });
}

// Adds the packages below the tasks, once. A second batch would show them twice and spoil the row
// arithmetic in btn. The server packages are copied at the same moment, so both lists come from
// the same state of the manager.
void BQLiveShareView::appendStoreProducts(const std::vector<plat::StoreProduct>& list) {
  if (storeProductsAdded_) return;
  storeProductsAdded_ = true;
  for (const plat::StoreProduct& product : list) products_.emplace_back(product);
  serviceProducts_ = IAPMgr::sharedInstance().serviceProducts();
}

void BQLiveShareView::packagesIn() {
  activityView_->stopAnimating();
  tableView_->reloadData();
}

// Handles two kinds of status: products have arrived, or a purchase has reached a result. The
// second is tested as a range from purchased to deferred, so it depends on the numeric order of
// those constants.
void BQLiveShareView::IAPNoti(const Json::Value& userInfo) {
  const int64_t status = plat::json::integerValue(userInfo.get(kIapMgrStatusKey, -1));
  if (status == kIapStatusProducts) {
    if (plat::json::hasKey(userInfo, kIapAppleProductsKey) && !storeProductsAdded_) {
      // The notification's key serves as a sign that there are products; the list itself is taken
      // from the manager. The spinner is stopped even when the key is absent.
      appendStoreProducts(IAPMgr::sharedInstance().appleProducts());
    }
    packagesIn();
  } else if (status >= kIapStatusPurchased && status <= kIapStatusDeferred) {
    hideLoading();
  }
}

void BQLiveShareView::setShareMoneySuccecedModel(const ShareMoneySuccecedModel& model) {
  // The share row in products_ points to this same model, so changing it and reloading is enough
  // to redraw the progress.
  shareMoneyModel_->multilive_share_unpayCount = model.unpayCount;
  shareMoneyModel_->multilive_share_is_finished = model.is_finished;
  tableView_->reloadData();
}

int BQLiveShareView::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(products_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQLiveShareView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
  using namespace liveshare;
  auto cell = std::dynamic_pointer_cast<BQLiveShareViewCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<BQLiveShareViewCell>(kCellIdentifier, tableView.bounds().size.width);
    cell->setBackgroundColor(ui::Color::clearColor());
    std::weak_ptr<BQLiveShareView> weakSelf = std::static_pointer_cast<BQLiveShareView>(shared());
    // The handler lives inside the button, so it keeps a plain pointer to it; a shared one would
    // be a cycle. Reading the tag at the time of the tap lets a reused cell report the row it
    // stands for now.
    ui::Button* button = &cell->rightBtn();
    cell->rightBtn().addTarget(
        this,
        [weakSelf, button](ui::Control&) {
          if (auto self = weakSelf.lock()) self->btn(static_cast<int>(button->tag()));
        },
        ui::kControlEventTouchUpInside);
  }
  // Done before the content is set, because a completed task hides the button and a reused cell
  // would carry that over to a package.
  cell->rightBtn().setHidden(false);
  cell->rightBtn().setTag(path.row);
  const size_t row = static_cast<size_t>(path.row);
  // A row beyond the list is returned without new content, so that products_ is not read out of
  // range.
  if (row >= products_.size()) return cell;
  if (const auto* task = std::get_if<std::shared_ptr<ShareMoneyModel>>(&products_[row])) {
    cell->setShareMoneyModel(*task);
  } else {
    cell->setProduct(std::get<plat::StoreProduct>(products_[row]));
  }
  return cell;
}

std::optional<double> BQLiveShareView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                       const plat::ui::IndexPath&) {
  return BQLiveShareViewCell::kHeight;
}

std::optional<double> BQLiveShareView::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return liveshare::kSectionSpacing;
}

std::optional<double> BQLiveShareView::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  return liveshare::kSectionSpacing;
}

void BQLiveShareView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                       const plat::ui::IndexPath& path) {
  // A tap on the row beside its button has no action, so the selection is just taken back.
  tableView.deselectRowAtIndexPath(path, false);
}

// Acts on the row whose number the button carries: a task calls the share or invite block if one
// is set, a package starts a purchase. A number outside the current list is ignored.
void BQLiveShareView::btn(int tag) {
  if (tag < 0 || static_cast<size_t>(tag) >= products_.size()) return;
  if (const auto* task = std::get_if<std::shared_ptr<ShareMoneyModel>>(&products_[static_cast<size_t>(tag)])) {
    const Block& go = (*task)->type != 0 ? goInvite_ : goShare_;
    if (go) go();
    return;
  }
  // The packages match the store rows from the end: the last row buys the
  // last package. A row with no package to match does nothing.
  const int64_t index = static_cast<int64_t>(serviceProducts_.size()) + tag - static_cast<int64_t>(products_.size());
  if (index < 0 || index >= static_cast<int64_t>(serviceProducts_.size())) return;
  const DiamondModel& package = serviceProducts_[static_cast<size_t>(index)];
  // The amount is handed over before the purchase starts, converted from the package's text value.
  MoneyMgr::sharedInstance().setMoneying(
      MoneyMgr::converseMoneyFenToYuan(static_cast<double>(plat::text::integerValue(package.bank_amount))));
  // Stays up until IAPNoti sees a status in the purchase range.
  showLoading();
  IAPMgr::sharedInstance().directBuyProduct(std::get<plat::StoreProduct>(products_[static_cast<size_t>(tag)]));
}

// A touch that ends on the panel itself closes it, as the close button does.
void BQLiveShareView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                   const plat::ui::Event& event) {
  BaseView::touchesEnded(touches, event);
  close();
}

// Slides the panel down by the height of its strip and then takes it off the screen. The animation
// holds the panel strongly, since leaving the superview may drop its last other owner while the
// completion is still running.
void BQLiveShareView::close() {
  IAPMgr::sharedInstance().removeTransactionObserver();
  plat::ui::Rect target = frame();
  target.origin.y += kBottomHeight;
  auto self = std::static_pointer_cast<BQLiveShareView>(shared());
  plat::ui::View::animateWithDuration(
      kCloseSeconds, [self, target] { self->setFrame(target); },
      [self](bool) {
        // Notifications stop before the owner is told, and the owner is told before the view
        // leaves its parent, so goClose_ still finds the panel in place.
        NotificationUtil::removeObserver(self.get());
        if (self->goClose_) self->goClose_();
        self->removeFromSuperview();
      });
}
