#include "app/money/BQPwdAlertView.h"

#include "app/ui/ImageUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {
namespace pwdalert {
namespace ui = plat::ui;
constexpr double kDimAlpha = 0.5;
constexpr double kSide = 25;
constexpr double kPanelHeight = 125;
constexpr double kPanelCorner = 5;
constexpr double kBarHeight = 4;
constexpr double kBottomSpace = 262;
constexpr double kTitleFont = 15;
constexpr double kTitleTop = 20;
constexpr double kTitleInset = 15;
constexpr double kInputWidth = 210;
constexpr double kInputHeight = 35;
constexpr double kInputSpace = 21;
constexpr double kSmall = 0.8;
constexpr double kLarge = 1.1;
}  // namespace pwdalert
}  // namespace

BQPwdAlertView::BQPwdAlertView() : View(plat::ui::Screen::mainScreen().bounds()) {}

std::shared_ptr<BQPwdAlertView> BQPwdAlertView::initWithTitle(const std::string& title) {
  auto alert = plat::ui::make<BQPwdAlertView>();
  alert->build(title);
  return alert;
}

void BQPwdAlertView::build(const std::string& title) {
  using namespace pwdalert;
  const ui::Rect screen = bounds();
  setBackgroundColor(ui::Color::blackColor().withAlpha(kDimAlpha));
  const double width = screen.width() - 2 * kSide;
  bgView_ = ui::make<ui::View>(ui::Rect(kSide, screen.height() - kBottomSpace - kPanelHeight, width, kPanelHeight));
  addSubview(bgView_);
  auto panel = ui::make<ui::View>(ui::Rect(0, 0, width, kPanelHeight));
  panel->setBackgroundColor(ui::Color::whiteColor());
  panel->layer().setCornerRadius(kPanelCorner);
  panel->setClipsToBounds(true);
  bgView_->addSubview(panel);
  auto bar = ui::make<ui::View>(ui::Rect(0, 0, width, kBarHeight));
  bar->setBackgroundColor(ui::Color::fromBytes(242, 173, 46));
  panel->addSubview(bar);

  title_ = ui::make<ui::Label>(ui::Rect(kTitleInset, kTitleTop, width - 2 * kTitleInset, kPanelHeight));
  title_->setFont(ui::Font::systemFontOfSize(kTitleFont));
  title_->setNumberOfLines(2);
  title_->setTextAlignment(ui::TextAlignment::Center);
  title_->setTextColor(ui::Color::fromBytes(90, 90, 90));
  title_->setText(title);
  title_->sizeToFit();
  UIViewMorlin::setTop(*title_, kTitleTop);
  UIViewMorlin::setCenterX(*title_, width / 2);
  panel->addSubview(title_);

  pwdView_ = BQWithdrawPwdView::initWithFrame(ui::Rect(0, 0, kInputWidth, kInputHeight));
  UIViewMorlin::setTop(*pwdView_, UIViewMorlin::bottom(*title_) + kInputSpace);
  UIViewMorlin::setCenterX(*pwdView_, width / 2);
  pwdView_->setDelegate(std::static_pointer_cast<BQPwdAlertView>(shared()));
  panel->addSubview(pwdView_);

  imageView_ = ui::make<ui::ImageView>(ImageUtil::createImageFromView(*bgView_));
  imageView_->setFrame(bgView_->frame());
  imageView_->setHidden(true);
  addSubview(imageView_);
}

void BQPwdAlertView::showSnapshotAt(double scale) {
  namespace ui = plat::ui;
  const ui::Rect panel = bgView_->frame();
  const double w = panel.width() * scale;
  const double h = panel.height() * scale;
  imageView_->setFrame(ui::Rect(panel.midX() - w / 2, panel.midY() - h / 2, w, h));
}

void BQPwdAlertView::show() {
  using namespace pwdalert;
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  if (!key) return;
  key->addSubview(shared());
  bgView_->setHidden(true);
  imageView_->setHidden(false);
  showSnapshotAt(kSmall);
  auto self = std::static_pointer_cast<BQPwdAlertView>(shared());
  View::animateWithDuration(
      kAnimationSeconds, [self] { self->showSnapshotAt(kLarge); },
      [self](bool) {
        View::animateWithDuration(
            kAnimationSeconds, [self] { self->showSnapshotAt(1); },
            [self](bool) {
              if (self->leaving_) return;
              self->bgView_->setHidden(false);
              self->imageView_->setHidden(true);
            });
      });
}

void BQPwdAlertView::shrinkAway(std::function<void()> then) {
  if (leaving_) return;
  leaving_ = true;
  imageView_->setImage(ImageUtil::createImageFromView(*bgView_));
  showSnapshotAt(1);
  bgView_->setHidden(true);
  imageView_->setHidden(false);
  auto self = std::static_pointer_cast<BQPwdAlertView>(shared());
  View::animateWithDuration(
      kAnimationSeconds, [self] { self->showSnapshotAt(pwdalert::kSmall); },
      [self, then = std::move(then)](bool) {
        if (then) then();
        self->removeFromSuperview();
      });
}

void BQPwdAlertView::close() { shrinkAway(nullptr); }

void BQPwdAlertView::textFieldDidEnd(const std::string& text) {
  endEditing(true);
  auto self = std::static_pointer_cast<BQPwdAlertView>(shared());
  shrinkAway([self, text] {
    if (self->back_) self->back_(text);
  });
}

void BQPwdAlertView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                  const plat::ui::Event& event) {
  (void)touches;
  (void)event;
  close();
}
