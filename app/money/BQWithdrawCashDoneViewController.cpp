#include "app/money/BQWithdrawCashDoneViewController.h"

#include "app/core/BQTabBarController.h"
#include "app/core/NotificationUtil.h"
#include "app/core/StringUtil.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyViewController.h"
#include "app/money/WithdrawCashMgr.h"
#include "app/money/WithdrawScreenKit.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {
namespace withdrawdone {
namespace ui = plat::ui;
constexpr const char* kAppliedImage = "apply";
constexpr double kImageTop = 45;
constexpr double kImageSize = 52;
constexpr double kSpace = 10;
constexpr double kCardSpace = 15;
constexpr double kSide = 40;
constexpr double kButtonSpace = 74;

std::shared_ptr<ui::Label> label(const std::string& text, double font) {
  auto l = ui::make<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(font));
  l->setTextColor(ui::Color::fromBytes(90, 90, 90));
  l->setText(text);
  l->sizeToFit();
  return l;
}
}  // namespace withdrawdone
}  // namespace

void BQWithdrawCashDoneViewController::viewDidLoad() {
  using namespace withdrawdone;
  using withdrawkit::quilm;
  using withdrawkit::tobrek;
  using withdrawkit::setTakesTouches;
  BaseViewController::viewDidLoad();
  navigationItem()->setHidesBackButton(true);
  setTitle(tobrek("hongbao_xiangqin_title"));
  view()->setBackgroundColor(basecolors::screenBackground());
  const double width = view()->bounds().width();
  auto image = ui::make<ui::ImageView>(ui::Image::imageNamed(kAppliedImage));
  image->setFrame(ui::Rect((width - kImageSize) / 2, viewTop() + kImageTop, kImageSize, kImageSize));
  view()->addSubview(image);
  auto applied = label(tobrek("hongbao_xiangqin_shenqing_le"), 16);
  UIViewMorlin::setTop(*applied, UIViewMorlin::bottom(*image) + kSpace);
  UIViewMorlin::setCenterX(*applied, width / 2);
  view()->addSubview(applied);

  // Two rows: a title at 40 pt from the left, its value right-aligned up
  // to 40 pt from the right edge.
  double y = UIViewMorlin::bottom(*applied) + kCardSpace;
  auto row = [&](const std::string& title, const std::string& value) {
    auto key = label(title, 14);
    UIViewMorlin::setLeft(*key, kSide);
    UIViewMorlin::setTop(*key, y);
    view()->addSubview(key);
    const double left = UIViewMorlin::right(*key) + kSpace;
    auto shown = label(value, 14);
    shown->setTextAlignment(ui::TextAlignment::Right);
    shown->setFrame(ui::Rect(left, y, width - kSide - left, key->frame().height()));
    view()->addSubview(shown);
    y = UIViewMorlin::bottom(*key) + kSpace;
    return std::make_pair(key, shown);
  };
  cardLabel_ = row(quilm("card"), bankInfo_).second;
  auto [moneyTitle, moneyValue] = row(tobrek("hongbao_money"), StringUtil::getYuanWithFen(money_));
  moneyLabel_ = moneyValue;
  btn_ = createButtonWithTitle(quilm("done"));
  UIViewMorlin::setTop(*btn_, UIViewMorlin::bottom(*moneyTitle) + kButtonSpace);
  std::weak_ptr<BQWithdrawCashDoneViewController> weak =
      std::static_pointer_cast<BQWithdrawCashDoneViewController>(shared_from_this());
  btn_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->done();
      },
      ui::kControlEventTouchUpInside);
  view()->addSubview(btn_);

  NotificationUtil::postNotification(kNotificationWithdrawCashSuccess);
  NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
  NotificationUtil::postNotification(kNotificationMoneyUpdateList);
  NotificationUtil::postNotification(kNotificationMoneyUpdateMainView);
}

void BQWithdrawCashDoneViewController::done() {
  if (auto* nav = navigationController()) {
    std::shared_ptr<plat::ui::ViewController> wallet;
    for (const auto& screen : nav->viewControllers()) {
      if (std::dynamic_pointer_cast<MoneyViewController>(screen)) wallet = screen;
    }
    if (wallet) {
      nav->popToViewController(wallet, true);
    } else {
      nav->popToRootViewControllerAnimated(true);
    }
  }
  NotificationUtil::postNotification(kNotificationPopToViewController);
}
