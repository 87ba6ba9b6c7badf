#include "app/live/LiveTipsView.h"

#include "app/core/TimeUtil.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace livetipsview {
constexpr double kTextSize = 14;
constexpr double kPadding = 12;
constexpr double kLoadingSide = 30;
constexpr double kCornerRadius = 6;
constexpr double kShortScreenHeight = 480;
constexpr double kShortScreenGrowth = 10;
constexpr double kShortScreenTextShift = 5;
}  // namespace livetipsview

LiveTipsView::LiveTipsView(const plat::ui::Rect& frame) : plat::ui::View(frame) {}

std::shared_ptr<LiveTipsView> LiveTipsView::showWithStr(const std::string& text, plat::ui::View* view,
                                                        double seconds, bool showLoading) {
  using namespace livetipsview;
  plat::ui::View* host = view;
  if (!host) host = plat::ui::Application::sharedApplication().keyWindow();
  if (!host) return nullptr;
  const plat::ui::Rect bounds = host->bounds();
  const double width = std::max(0.0, bounds.width() - 2 * kSideMargin);
  auto label = std::make_shared<plat::ui::Label>(plat::ui::Rect(kPadding, 0, std::max(0.0, width - 2 * kPadding), 0));
  label->setFont(plat::ui::Font::systemFontOfSize(kTextSize));
  label->setTextColor(plat::ui::Color::whiteColor());
  label->setTextAlignment(plat::ui::TextAlignment::Center);
  label->setNumberOfLines(kMaxLines);
  label->setText(text);
  const double textHeight = label->sizeThatFits(plat::ui::Size{label->frame().width(), 1e6}).height;
  const double loadingHeight = showLoading ? kLoadingSide + kPadding : 0;
  const double height = kPadding + loadingHeight + textHeight + kPadding;
  auto tip = std::make_shared<LiveTipsView>(
      plat::ui::Rect(kSideMargin, (bounds.height() - height) / 2, width, height));
  tip->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.75));
  tip->layer().setCornerRadius(kCornerRadius);
  tip->layer().setMasksToBounds(true);
  if (showLoading) {
    tip->loading_ = std::make_shared<plat::ui::ActivityIndicatorView>(
        plat::ui::Rect((width - kLoadingSide) / 2, kPadding, kLoadingSide, kLoadingSide));
    tip->loading_->setActivityIndicatorViewStyle(plat::ui::ActivityIndicatorViewStyle::White);
    tip->loading_->startAnimating();
    tip->addSubview(tip->loading_);
  }
  plat::ui::Rect textFrame = label->frame();
  label->setFrame(plat::ui::Rect(textFrame.x(), kPadding + loadingHeight, textFrame.width(), textHeight));
  tip->label_ = label;
  tip->addSubview(label);
  host->addSubview(tip);
  std::weak_ptr<LiveTipsView> weak = tip;
  TimeUtil::delayCall(static_cast<float>(seconds), [weak] {
    if (auto shown = weak.lock()) shown->removeFromSuperview();
  });
  return tip;
}

void LiveTipsView::resetUI() {
  using namespace livetipsview;
  if (plat::ui::Screen::mainScreen().bounds().height() != kShortScreenHeight) return;
  const plat::ui::Rect f = frame();
  setFrame(plat::ui::Rect(f.x(), f.y(), f.width(), f.height() + kShortScreenGrowth));
  if (label_) {
    const plat::ui::Rect t = label_->frame();
    label_->setFrame(plat::ui::Rect(t.x(), t.y() + kShortScreenTextShift, t.width(), t.height()));
  }
}
