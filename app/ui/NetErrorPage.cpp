#include "app/ui/NetErrorPage.h"

#include "app/core/LangUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

using plat::ui::Color;
using plat::ui::Rect;

namespace {
constexpr const char* kTable = "demvo";
constexpr const char* kTipKey = "demvo_net_error_tip";
constexpr const char* kRetryKey = "demvo_net_error_refresh_btn";
constexpr const char* kRetryingKey = "demvo_net_error_refresh_ing";
constexpr const char* kPicture = "HomeHat";
constexpr const char* kPageColour = "f1f1f1";
constexpr const char* kButtonColour = "f3ad2e";
}  // namespace

void NetErrorPage::build(plat::ui::View& list) {
  const Rect bounds{{0, 0}, list.frame().size};
  const plat::ui::Point centre{bounds.size.width / 2, bounds.size.height / 2};
  netErrorView_ = std::make_shared<plat::ui::View>(bounds);
  netErrorView_->setBackgroundColor(ImageUtil::colorWithStr(kPageColour));

  auto picture = std::make_shared<plat::ui::ImageView>(plat::ui::Image::imageNamed(kPicture));
  picture->setCenter(centre);
  UIViewMorlin::setTop(*picture, 52);
  netErrorView_->addSubview(picture);

  auto label = std::make_shared<plat::ui::Label>(Rect{{0, 0}, {bounds.size.width, 20}});
  label->setTextAlignment(plat::ui::TextAlignment::Center);
  label->setTextColor(Color::grayColor());
  label->setFont(plat::ui::Font::systemFontOfSize(14));
  label->setText(LangUtil::langForKey(kTipKey, kTable));
  label->setCenter(centre);
  UIViewMorlin::setTop(*label, 125);
  netErrorView_->addSubview(label);

  btnRefresh_ = std::make_shared<plat::ui::Button>(Rect{{0, 0}, {103, 30}}, plat::ui::ButtonType::Custom);
  btnRefresh_->setBackgroundImage(ImageUtil::getImageWithColorStr(kButtonColour), plat::ui::kControlStateNormal);
  btnRefresh_->setTitle(LangUtil::langForKey(kRetryKey, kTable), plat::ui::kControlStateNormal);
  btnRefresh_->setTitle(LangUtil::langForKey(kRetryingKey, kTable), plat::ui::kControlStateDisabled);
  btnRefresh_->setTitleColor(Color::whiteColor(), plat::ui::kControlStateNormal);
  btnRefresh_->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(13));
  btnRefresh_->setClipsToBounds(true);
  btnRefresh_->layer().setCornerRadius(5);
  btnRefresh_->layer().setBorderColor(Color::clearColor());
  btnRefresh_->layer().setBorderWidth(0);
  btnRefresh_->setCenter(centre);
  UIViewMorlin::setTop(*btnRefresh_, 166);
  // The page lives as long as the list, and so does its button.
  btnRefresh_->addTarget(this, [this](plat::ui::Control&) { refreshClick(); }, plat::ui::kControlEventTouchUpInside);
  netErrorView_->addSubview(btnRefresh_);

  loading_ = std::make_shared<plat::ui::ActivityIndicatorView>(plat::ui::ActivityIndicatorViewStyle::White);
  loading_->setFrame(Rect{{0, 0}, {32, 32}});
  loading_->setCenter(btnRefresh_->center());
  UIViewMorlin::setLeft(*loading_, UIViewMorlin::left(*loading_) - 35);
  loading_->setHidden(true);
  loading_->startAnimating();
}

void NetErrorPage::show(plat::ui::View& list, const std::function<void()>& reload) {
  const Actions actions = actions_();
  if (!netErrorView_) build(list);
  btnRefresh_->setEnabled(true);
  loading_->setHidden(true);
  loading_->removeFromSuperview();
  netErrorView_->removeFromSuperview();
  list.addSubview(netErrorView_);
  list.bringSubviewToFront(netErrorView_.get());
  if (actions.clearDataSource) {
    actions.clearDataSource();
    if (reload) reload();
  }
}

void NetErrorPage::hide() {
  if (!netErrorView_) return;
  netErrorView_->removeFromSuperview();
  btnRefresh_->setEnabled(true);
  loading_->setHidden(true);
}

void NetErrorPage::refreshClick() {
  const Actions actions = actions_();
  if (!actions.btnRefreshClick) return;
  actions.btnRefreshClick();
  netErrorView_->addSubview(loading_);
  btnRefresh_->setEnabled(false);
  loading_->setHidden(false);
}
