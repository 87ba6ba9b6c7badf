/*
 * Shows a short message on a dark rounded panel in the middle of a view or of the screen, and
 * takes it away again after a given time. showWithStr() does the whole run: it picks the host,
 * sizes and fills the tip, adds the loading picture if wanted and starts the timer. The host's
 * view tree is what keeps the tip on screen, as the timer holds it only weakly.
 */
#include "app/live/LiveTipsView.h"

#include <cmath>

#include "app/core/TimeUtil.h"
#include "platform/ui/AnimatedImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {
namespace livetipsview {
constexpr double kTextSize = 15;
constexpr double kCornerRadius = 10;
constexpr double kBackdropAlpha = 0.7;
constexpr double kTextTop = 5;
constexpr double kTextRightInset = 20;
constexpr double kTextBottomInset = 15;
constexpr double kLoadingTextTop = 12;
constexpr double kLoadingTextShift = 5;
constexpr double kLoadingTop = 13;
constexpr double kShortScreenHeight = 480;
constexpr double kShortScreenGrowth = 10;
constexpr double kShortScreenTextShift = 5;
}  // namespace livetipsview
}  // namespace

LiveTipsView::LiveTipsView(const plat::ui::Rect& frame) : BaseView(frame) {
  using namespace livetipsview;
  const double w = frame.width();
  const double h = frame.height();
  bgView_ = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, w, h));
  bgView_->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, kBackdropAlpha));
  bgView_->layer().setCornerRadius(kCornerRadius);
  // Without clipping to the layer, content drawn inside the panel could show beyond the rounded
  // corners.
  bgView_->layer().setMasksToBounds(true);
  addSubview(bgView_);
  imgIcon_ = std::make_shared<plat::ui::View>(plat::ui::Rect());
  labContent_ = std::make_shared<plat::ui::Label>(plat::ui::Rect(0, kTextTop, w - kTextRightInset, h - kTextBottomInset));
  labContent_->setFont(plat::ui::Font::systemFontOfSize(kTextSize));
  labContent_->setTextColor(plat::ui::Color::whiteColor());
  labContent_->setTextAlignment(plat::ui::TextAlignment::Center);
  labContent_->setNumberOfLines(kMaxLines);
  addSubview(labContent_);
}

std::shared_ptr<LiveTipsView> LiveTipsView::showWithStr(const std::string& text, plat::ui::View* view,
                                                        double seconds, bool showLoading) {
  plat::ui::View* host = view;
  if (!host) host = plat::ui::Application::sharedApplication().keyWindow();
  // With neither a view nor a key window there is nowhere to show the tip, so callers must be
  // ready for null.
  if (!host) return nullptr;
  const plat::ui::Rect container = view ? view->bounds() : plat::ui::Screen::mainScreen().bounds();
  const double h = showLoading ? kHeightWithLoading : kHeightWithoutLoading;
  // Centres the tip, with half its height rounded down. In a container 600 high, a tip 45 high
  // would start at 300 - 22 = 278.
  const double y = container.height() / 2 - std::floor(h / 2);
  // A container narrower than the two side margins gives a width of 0, never a negative one.
  auto tip = std::make_shared<LiveTipsView>(
      plat::ui::Rect(kSideMargin, y, std::max(0.0, container.width() - 2 * kSideMargin), h));
  tip->setMessage(text);
  host->addSubview(tip);
  if (showLoading) tip->showLoading();
  // Held weakly so that a tip removed earlier can be freed before its time is up; the timer then
  // finds nothing to do.
  std::weak_ptr<LiveTipsView> weak = tip;
  TimeUtil::delayCall(static_cast<float>(seconds), [weak] {
    if (auto shown = weak.lock()) shown->removeFromSuperview();
  });
  return tip;
}

void LiveTipsView::setMessage(const std::string& text) { labContent_->setText(text); }

void LiveTipsView::showLoading() {
  using namespace livetipsview;
  const plat::ui::Rect t = labContent_->frame();
  labContent_->setFrame(plat::ui::Rect(t.x() + kLoadingTextShift, kLoadingTextTop, t.width(), t.height()));
  // A second call must not stack another picture on the first.
  if (loading_) return;
  // Played as GIF data, at half its size.
  auto picture = plat::ui::AnimatedImage::animatedImageNamed(kLoadingPicture);
  // Measured before the picture is moved into the view below. If it cannot be loaded the size is
  // empty, and the tip shows its text alone.
  const plat::ui::Size half = picture ? plat::ui::Size{picture->size().width / 2, picture->size().height / 2}
                                      : plat::ui::Size{};
  loading_ = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect((frame().width() - half.width) / 2, kLoadingTop, half.width, half.height));
  loading_->setAnimatedImage(std::move(picture));
  loading_->setBackgroundColor(plat::ui::Color::clearColor());
  loading_->setUserInteractionEnabled(false);
  addSubview(loading_);
}

void LiveTipsView::resetUI() {
  using namespace livetipsview;
  // Applies only to screens exactly 480 points high. The changes build on the current frames, so
  // each call there makes the panel 10 points higher and moves the text down by 5.
  if (plat::ui::Screen::mainScreen().bounds().height() != kShortScreenHeight) return;
  const plat::ui::Rect b = bgView_->frame();
  bgView_->setFrame(plat::ui::Rect(b.x(), b.y(), b.width(), b.height() + kShortScreenGrowth));
  const plat::ui::Rect t = labContent_->frame();
  labContent_->setFrame(plat::ui::Rect(t.x(), t.y() + kShortScreenTextShift, t.width(), t.height()));
}
