#include "app/money/BQResetWithDrawInfoViewController.h"

#include "app/money/BQResetWithDrawPwdViewController.h"
#include "app/money/WithdrawScreenKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
namespace resetinfo {
namespace ui = plat::ui;
constexpr double kTop = 10;
constexpr double kRowHeight = 39;
constexpr double kMargin = 15;
constexpr double kArrowWidth = 6;
constexpr double kArrowHeight = 10.5;
constexpr const char* kArrowImage = "skip";
}  // namespace resetinfo
}  // namespace

void BQResetWithDrawInfoViewController::viewDidLoad() {
  using namespace resetinfo;
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(basecolors::screenBackground());
  setTitle(withdrawkit::tobrek("forget_pwd_title"));
  const double width = view()->bounds().width();
  row_ = ui::make<ui::Button>(ui::Rect(0, viewTop() + kTop, width, kRowHeight));
  row_->setBackgroundColor(ui::Color::whiteColor());
  auto text = ui::make<ui::Label>(ui::Rect(kMargin, 0, width - 3 * kMargin - kArrowWidth, kRowHeight));
  text->setFont(ui::Font::systemFontOfSize(14));
  text->setTextColor(ui::Color::fromBytes(90, 90, 90));
  text->setText(bankInfo_);
  text->setUserInteractionEnabled(false);
  row_->addSubview(text);
  auto arrow = ui::make<ui::ImageView>(ui::Image::imageNamed(kArrowImage));
  arrow->setFrame(ui::Rect(width - kMargin - kArrowWidth, (kRowHeight - kArrowHeight) / 2, kArrowWidth, kArrowHeight));
  arrow->setUserInteractionEnabled(false);
  row_->addSubview(arrow);
  view()->addSubview(row_);
  std::weak_ptr<BQResetWithDrawInfoViewController> weak =
      std::static_pointer_cast<BQResetWithDrawInfoViewController>(shared_from_this());
  row_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->openForm();
      },
      ui::kControlEventTouchUpInside);
}

void BQResetWithDrawInfoViewController::openForm() {
  auto form = std::make_shared<BQResetWithDrawPwdViewController>();
  form->setBankInfo(bankInfo_);
  pushViewController(form, true);
}
