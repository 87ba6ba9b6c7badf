/*
 * Shows the coin packages as a table and lets the user buy one through IAPMgr. viewDidLoad
 * registers for the manager's status notification, then setup takes over the lists the manager
 * already has or starts loading what is missing. Rows show the server's description and a spinner
 * until the store's products arrive, then the store's title and price. Tapping a priced row hands
 * the amount to MoneyMgr and starts the payment, whose outcome comes back through IAPNoti. All of
 * it depends on the products and packages being in matching order, since they are paired by row.
 */
#include "app/money/InAPPPurchaseViewController.h"

#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/money/IAPMgr.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/UIImageUtils.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace {
namespace inapppurchase {
namespace ui = plat::ui;
constexpr const char* kTable = "varsk";
constexpr const char* kTableQuilm = "quilm";
constexpr double kPriceWidth = 90;
constexpr double kPriceHeight = 30;
constexpr double kSide = 15;

ui::Color orange() { return ui::Color::fromBytes(242, 173, 46); }

// The first space-separated word; empty for none.
std::string firstWord(const std::string& text) {
  // "60 coins" gives "60", the amount that a row shows.
  const auto words = plat::text::componentsSeparatedByString(text, " ");
  return words.empty() ? std::string() : words.front();
}

// Builds in code the view tree that DiamondCell loads under its interface-file name. The outlet
// names must match those in bindOutlet, or the cell will not find its views. The subviews get no
// frames here; layoutSubviews places them.
std::vector<std::shared_ptr<ui::View>> buildDiamondCell(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<DiamondCell>(ui::TableViewCellStyle::Default, DiamondCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, DiamondCell::kHeight}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto label = std::make_shared<ui::Label>();
  label->setFont(ui::Font::systemFontOfSize(15));
  label->setTextColor(ui::Color::fromBytes(90, 90, 90));
  auto price = std::make_shared<ui::Button>();
  price->setTitleColor(orange(), ui::kControlStateNormal);
  // The button merely displays the price: with interaction off, a tap on it falls through to the
  // row, whose selection starts the purchase.
  price->setUserInteractionEnabled(false);
  auto spinner = std::make_shared<ui::ActivityIndicatorView>();
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  auto& content = *cell->contentView();
  content.addSubview(label);
  content.addSubview(price);
  content.addSubview(spinner);
  content.addSubview(line);
  load.outlet("diamondLabel", label);
  load.outlet("diamondBtn", price);
  load.outlet("activityView", spinner);
  load.outlet("line", line);
  return {cell};
}
}  // namespace inapppurchase
}  // namespace

void DiamondCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, inapppurchase::buildDiamondCell);
}

// Gives a cell in its waiting state: price hidden, spinner turning. tableViewCellForRowAtIndexPath
// reverses both once the row has a store product. Registration comes first because the load looks
// the builder up by name; repeating it for each cell is harmless, as it takes effect once.
std::shared_ptr<DiamondCell> DiamondCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<DiamondCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  if (auto price = cell->diamondBtn()) price->setHidden(true);
  if (auto spinner = cell->activityView()) {
    spinner->setHidden(false);
    spinner->startAnimating();
  }
  return cell;
}

// Receives the views that buildDiamondCell announces, by name. A view of another type casts to
// null, which is why the users of these outlets test them first.
void DiamondCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "diamondLabel") diamondLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "diamondBtn") diamondBtn_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
  if (name == "activityView") activityView_ = std::dynamic_pointer_cast<plat::ui::ActivityIndicatorView>(view);
  if (name == "line") line_ = view;
}

void DiamondCell::awakeFromNib() {
  if (auto price = diamondBtn()) {
    price->layer().setCornerRadius(2.5);
    price->layer().setMasksToBounds(true);
    price->layer().setBorderWidth(1);
    price->layer().setBorderColor(inapppurchase::orange());
  }
  // The separator's thickness, which layoutSubviews also uses for its position: in a cell 44 high
  // the line lies at 43.5.
  lineHeight_ = 0.5;
}

// Places the label on the left and the price at the right edge, with the spinner centred where the
// price will appear. With a content view of 375 by 50, the label spans x 15 to 270, the price
// starts at x 270 and y 10, and the spinner at x 305 and y 15, so both centre on x 315.
void DiamondCell::layoutSubviews() {
  using namespace inapppurchase;
  BaseCell::layoutSubviews();
  const plat::ui::Rect b = contentView()->bounds();
  // Before the content view has a height, the fixed row height stands in, which keeps the vertical
  // positions from turning negative.
  const double h = b.height() > 0 ? b.height() : kHeight;
  if (auto label = diamondLabel()) label->setFrame({{kSide, 0}, {b.width() - 2 * kSide - kPriceWidth, h}});
  if (auto price = diamondBtn()) {
    price->setFrame({{b.width() - kSide - kPriceWidth, (h - kPriceHeight) / 2}, {kPriceWidth, kPriceHeight}});
  }
  if (auto spinner = activityView()) {
    spinner->setFrame({{b.width() - kSide - kPriceWidth / 2 - 10, h / 2 - 10}, {20, 20}});
  }
  if (auto line = line_.lock()) line->setFrame({{0, h - lineHeight_}, {b.width(), lineHeight_}});
}

// Cancels a package load still under way and drops the notification registration, which was made
// under this object's address and must not outlive it.
InAPPPurchaseViewController::~InAPPPurchaseViewController() {
  if (request_) IAPMgr::sharedInstance().cancelRequest(request_);
  NotificationUtil::removeObserver(this);
}

void InAPPPurchaseViewController::viewDidLoad() {
  using namespace inapppurchase;
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey("Recharge", kTable));
  auto self = std::static_pointer_cast<InAPPPurchaseViewController>(shared_from_this());
  // The bar buttons and the notification registration keep their blocks for as long as they live.
  // A strong reference there would keep the screen alive, and the destructor that ends the
  // registration would not run.
  std::weak_ptr<InAPPPurchaseViewController> weak = self;
  auto* nav = navigationController();
  // As the first screen of its stack there is nothing to go back to, so the back button is left
  // out; "done" closes the screen in either place.
  if (nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() != this) {
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithImage(
        UIImageUtils::imageWithTintColor(ui::Image::imageNamed("return2"), ui::Color::blackColor()),
        ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
          if (auto screen = weak.lock()) screen->back();
        }));
  }
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey("done", kTableQuilm), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->done();
      }));
  // Registered before setup runs, so that the reply to a store request started there is not
  // missed.
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto screen = weak.lock()) screen->IAPNoti(n.userInfo);
      },
      kNotificationIapMgrStatus);
  products_.clear();
  serviceProducts_.clear();
  // The list starts under the bar.
  ui::Rect tableFrame = view()->bounds();
  // The offset is also taken off the height, so the table still ends at the bottom of the view: a
  // top of 64 in a height of 667 leaves 603.
  tableFrame.origin.y = viewTop();
  tableFrame.size.height -= viewTop();
  tableView_ = std::make_shared<ui::TableView>(tableFrame);
  tableView_->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  view()->addSubview(tableView_);
  // Comes last because setup reloads tableView_, which must exist by then.
  setup();
}

// Picks up wherever the manager's loading stands. With store products known, both lists are copied
// and no request is needed; with packages alone, they are shown while the store is asked; with
// neither, the packages are loaded first and then the store is asked. The store's answer comes
// through IAPNoti, not through a return value.
void InAPPPurchaseViewController::setup() {
  IAPMgr& iap = IAPMgr::sharedInstance();
  if (!iap.appleProducts().empty()) {
    products_ = iap.appleProducts();
    serviceProducts_ = iap.serviceProducts();
    tableView_->reloadData();
    return;
  }
  if (!iap.serviceProducts().empty()) {
    serviceProducts_ = iap.serviceProducts();
    tableView_->reloadData();
    iap.requestAppleProducts(serviceProducts_);
    return;
  }
  std::weak_ptr<InAPPPurchaseViewController> weak =
      std::static_pointer_cast<InAPPPurchaseViewController>(shared_from_this());
  // The handle is kept so that the destructor can cancel the load. Both blocks clear it, so that a
  // finished request is not cancelled later.
  request_ = iap.loadProductList(
      [weak](const std::vector<DiamondModel>&) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->request_ = {};
        screen->serviceProducts_ = IAPMgr::sharedInstance().serviceProducts();
        screen->tableView_->reloadData();
        IAPMgr::sharedInstance().requestAppleProducts(screen->serviceProducts_);
      },
      [weak](const Json::Value& failure) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->request_ = {};
        screen->hideLoading();
        BugMgr::sharedInstance().bugInfo(
            LangUtil::fill("拉取服务器产品列表失败：%@", {plat::json::textForm(failure)}), "InAPPPurchaseViewController");
      });
}

void InAPPPurchaseViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // From here on the manager hears nothing of the payment queue until the next buy call registers
  // its listener again. Leaving the screen for any reason has this effect, also when another
  // screen covers it.
  IAPMgr::sharedInstance().removeTransactionObserver();
}

void InAPPPurchaseViewController::IAPNoti(const Json::Value& userInfo) {
  // A missing status reads as -1, which matches no case. kIapStatusPurchasing also ends in the
  // default branch, so the loading indicator shown at the tap stays up while the payment runs.
  const int64_t status = plat::json::integerValue(userInfo.get(kIapMgrStatusKey, -1));
  switch (status) {
    case kIapStatusProducts: {
      // Replaces the list as a whole, rebuilding the products from their dictionaries in the
      // manager's price order. A missing key gives an empty text or a price of 0.
      products_.clear();
      for (const Json::Value& p : userInfo.get(kIapAppleProductsKey, Json::Value(Json::arrayValue))) {
        plat::StoreProduct product;
        product.productIdentifier = p.get("productIdentifier", "").asString();
        product.localizedTitle = p.get("localizedTitle", "").asString();
        product.localizedDescription = p.get("localizedDescription", "").asString();
        product.price = p.get("price", 0).asDouble();
        product.priceLocale = p.get("priceLocale", "").asString();
        products_.push_back(product);
      }
      tableView_->reloadData();
      break;
    }
    case kIapStatusPurchased:
      hideLoading();
      // In this mode a purchase closes the screen; in any other it stays open and just the loading
      // indicator goes.
      if (type_ == kTypeTopUp) {
        if (option_) option_();
        done();
      }
      break;
    case kIapStatusFailed:
    case kIapStatusRestored:
    case kIapStatusDeferred:
      hideLoading();
      break;
    default:
      break;
  }
}

void InAPPPurchaseViewController::back() {
  if (option_) option_();
  auto* nav = navigationController();
  // Pops when this screen is on top, so a second tap during the closing animation does not take
  // away the screen beneath.
  if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

// Closes the screen in the way it was opened. Alone in its stack, or with no stack, it is
// dismissed by whoever presented it; with a screen beneath it, as in a stack of two, it is popped.
void InAPPPurchaseViewController::done() {
  if (option_) option_();
  auto* nav = navigationController();
  // A screen that is closing already (a purchase's status can reach it
  // while it leaves) closes nothing else.
  if (nav && nav->topViewController().get() != this) return;
  if (!nav || nav->viewControllers().size() < 2) {
    // Inside a navigation controller it is the controller that was presented, so that one is asked
    // for the presenter. The cast gives both branches of the choice one common type.
    if (auto* presenter = (nav ? static_cast<plat::ui::ViewController*>(nav) : this)->presentingViewController()) {
      presenter->dismissViewControllerAnimated(true);
    }
  } else {
    nav->popViewControllerAnimated(true);
  }
}

int InAPPPurchaseViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  // The store's list takes over as soon as it holds anything, so the row count can change on its
  // arrival: six packages of which the store knows five give six rows, then five.
  return static_cast<int>(products_.empty() ? serviceProducts_.size() : products_.size());
}

std::shared_ptr<plat::ui::TableViewCell> InAPPPurchaseViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& path) {
  using namespace inapppurchase;
  // Each call makes a new cell, so no state of an earlier row has to be undone.
  auto cell = DiamondCell::create();
  const size_t row = static_cast<size_t>(path.row);
  if (!products_.empty() && row < products_.size()) {
    const plat::StoreProduct& product = products_[row];
    if (auto spinner = cell->activityView()) {
      spinner->stopAnimating();
      spinner->setHidden(true);
    }
    if (auto price = cell->diamondBtn()) {
      price->setHidden(false);
      const std::string text = IAPMgr::productFormattedPrice(product);
      for (unsigned state : {ui::kControlStateNormal, ui::kControlStateHighlighted, ui::kControlStateSelected,
                             ui::kControlStateDisabled}) {
        // Set for all four states, so that the price reads the same whichever state the button is
        // in.
        price->setTitle(text, state);
      }
    }
    if (auto label = cell->diamondLabel()) {
      // The store's title supplies just the amount; the unit comes from the app's own texts, so a
      // title "60 Diamonds" shows as "60" and the localized word for "coins".
      label->setText(LangUtil::fill("%@ %@", {firstWord(product.localizedTitle), LangUtil::langForKey("coins", kTable)}));
    }
  } else if (row < serviceProducts_.size()) {
    // The store's answer is still out: the server's description supplies the amount, and the cell
    // keeps the hidden price and the spinner it was created with.
    if (auto label = cell->diamondLabel()) label->setText(firstWord(serviceProducts_[row].product_desc));
  }
  return cell;
}

std::optional<double> InAPPPurchaseViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                   const plat::ui::IndexPath&) {
  return DiamondCell::kHeight;
}

std::optional<double> InAPPPurchaseViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return 10;
}

std::shared_ptr<plat::ui::View> InAPPPurchaseViewController::tableViewViewForHeaderInSection(plat::ui::TableView&,
                                                                                            int) {
  auto header = std::make_shared<plat::ui::View>();
  // Clear, so the table's grey background shows through as a gap above the rows.
  header->setBackgroundColor(plat::ui::Color::clearColor());
  return header;
}

void InAPPPurchaseViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                   const plat::ui::IndexPath& path) {
  const size_t row = static_cast<size_t>(path.row);
  // Without a store product there is nothing to pay for, so a tap on a waiting row does nothing.
  if (products_.empty() || row >= products_.size()) return;
  // Stays up until IAPNoti hears that the purchase was paid, failed, restored or deferred.
  showLoading();
  // The lists are paired by position; without a package there the
  // purchase goes on with no amount in hand.
  MoneyMgr::sharedInstance().setMoneying(
      row < serviceProducts_.size()
          ? MoneyMgr::converseMoneyFenToYuan(plat::text::doubleValue(serviceProducts_[row].bank_amount))
          : 0);
  // Started after the amount is set, so that MoneyMgr already has it when the first status of this
  // payment arrives.
  IAPMgr::sharedInstance().directBuyProduct(products_[row]);
}

void InAPPPurchaseViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { view()->endEditing(true); }
