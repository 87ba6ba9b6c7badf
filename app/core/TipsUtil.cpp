/*
 * Builds a tip outside the visible area, adds it to a window or screen view and lets it run
 * through slide in, wait and slide out without further calls. The static show methods create the
 * tip and pass it to present, which starts either the banner's or the strip's chain. Each step
 * starts the next from its completion: slideTop calls the handle method, waitThenLeave delays the
 * dismissal, and leaveTo removes the view. Captured shared pointers keep the tip alive between the
 * steps.
 */
#include "app/core/TipsUtil.h"

#include "app/ui/UIImageUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using plat::ui::Color;
using plat::ui::Rect;

const char* const kTipsBackgroundImage = "background2";

namespace {
constexpr double kDuration = 0.5;
constexpr double kSlideSeconds = 0.3;
constexpr double kDownWaitSeconds = 0.5;
constexpr double kUpWaitSeconds = 1;
constexpr double kBannerHeight = 64;
// At this top, 5 of the banner's 64 points stay above the edge, as many as the corner radius, so
// 59 show.
constexpr double kBannerShownTop = -5;
constexpr double kBannerCornerRadius = 5;
constexpr double kBannerFontSize = 20;
// Label centres are measured inside the banner. With the banner resting at -5 they lie at 27 or 37
// on the container, lower when the status bar is shown.
constexpr double kLabelYStatusBarHidden = 32;
constexpr double kLabelYStatusBarShown = 42;
constexpr double kStripHeight = 35;
constexpr double kStripFontSize = 14;
constexpr double kStripLabelY = 17.5;
constexpr double kFaintOpacity = 0.25;

Rect screenBounds() { return plat::ui::Screen::mainScreen().bounds(); }
plat::ui::View* keyWindow() { return plat::ui::Application::sharedApplication().keyWindow(); }
}  // namespace

TipsUtil::TipsUtil(const Rect& frame) : View(frame) {
  layer().setBackgroundColor(Color::blackColor());
  layer().setCornerRadius(kBannerCornerRadius);
  // The label's frame here is provisional; placeText resizes it to the text and centres it.
  textLabel_ = plat::ui::make<plat::ui::Label>(frame);
  textLabel_->setFont(plat::ui::Font::systemFontOfSize(kBannerFontSize));
  textLabel_->setTextColor(Color::whiteColor());
  duration_ = kDuration;
  imageBackground_ =
      plat::ui::make<plat::ui::ImageView>(plat::ui::Image::imageNamed(kTipsBackgroundImage));
  imageBackground_->setFrame(Rect(0, 0, frame.size.width, frame.size.height));
  // The picture goes in before the label so that the text is drawn over it.
  addSubview(imageBackground_);
  addSubview(textLabel_);
}

// This form leaves `imageBackground_` null, which setType has to allow for.
TipsUtil::TipsUtil(const Rect& frame, const Color& textColor, const Color& background,
                   double fontSize)
    : View(frame) {
  layer().setBackgroundColor(background);
  textLabel_ = plat::ui::make<plat::ui::Label>(frame);
  textLabel_->setFont(plat::ui::Font::systemFontOfSize(fontSize));
  textLabel_->setTextColor(textColor);
  duration_ = kDuration;
  addSubview(textLabel_);
}

void TipsUtil::placeText(const std::string& text, plat::ui::Point labelCenter, double width) {
  text_ = text;
  textLabel_->setText(text);
  // The size must be fitted before the centre is set, since the centre is to hold for the final
  // size of the label.
  textLabel_->sizeToFit();
  textLabel_->setCenter(labelCenter);
  UIViewMorlin::setCenterX(*this, width / 2);
}

std::shared_ptr<TipsUtil> TipsUtil::createDown(double width, const std::string& text) {
  // A top of -64 with a height of 64 puts the banner's lower edge exactly on the container's top
  // edge, so it starts out of view.
  auto tip = plat::ui::make<TipsUtil>(Rect(0, -kBannerHeight, width, kBannerHeight));
  const bool hidden = plat::ui::Application::sharedApplication().isStatusBarHidden();
  tip->placeText(text, {width / 2, hidden ? kLabelYStatusBarHidden : kLabelYStatusBarShown}, width);
  return tip;
}

std::shared_ptr<TipsUtil> TipsUtil::createWithText(const std::string& text) {
  return createDown(screenBounds().size.width, text);
}

std::shared_ptr<TipsUtil> TipsUtil::createWithController(
    const std::shared_ptr<plat::ui::ScreenController>& controller, const std::string& text) {
  // Without a controller the width is 0, giving an empty-width banner rather than a crash.
  const double width = controller ? controller->screenView()->frame().size.width : 0;
  auto tip = createDown(width, text);
  // Kept as a weak pointer, so a tip on its way out does not prolong the controller's life.
  tip->controller_ = controller;
  return tip;
}

std::shared_ptr<TipsUtil> TipsUtil::createUpWithText(const std::string& text) {
  const Rect screen = screenBounds();
  // The strip starts with its top on the screen's lower edge, just out of view.
  auto tip = plat::ui::make<TipsUtil>(Rect(0, screen.size.height, screen.size.width, kStripHeight),
                                      Color::whiteColor(), Color::fromBytes(235, 45, 57),
                                      kStripFontSize);
  tip->placeText(text, {screen.size.width / 2, kStripLabelY}, screen.size.width);
  return tip;
}

void TipsUtil::present(const std::shared_ptr<TipsUtil>& tip, plat::ui::View* container,
                       int32_t type, bool up) {
  // With no container, such as when there is no key window, the tip is dropped and nothing is
  // shown.
  if (!container) return;
  container->addSubview(tip);
  // The type is applied before the slide starts, so the tip already has its final look when it
  // comes into view.
  tip->setType(type);
  if (up) {
    tip->showUpWithAnimation(true);
  } else {
    tip->showWithAnimation(true);
  }
}

void TipsUtil::showWithText(const std::string& text) { showWithText(text, 0); }

void TipsUtil::showWithText(const std::string& text, int32_t type) {
  present(createWithText(text), keyWindow(), type, false);
}

void TipsUtil::showInController(const std::shared_ptr<plat::ui::ScreenController>& controller,
                                const std::string& text) {
  showInController(controller, text, 0);
}

void TipsUtil::showInController(const std::shared_ptr<plat::ui::ScreenController>& controller,
                                const std::string& text, int32_t type) {
  // Checked here as well as in createWithController, because the container is read from the
  // controller in the next call.
  if (!controller) return;
  present(createWithController(controller, text), controller->screenView().get(), type, false);
}

void TipsUtil::showUpWithText(const std::string& text) { showUpWithText(text, 0); }

void TipsUtil::showUpWithText(const std::string& text, int32_t type) {
  present(createUpWithText(text), keyWindow(), type, true);
}

void TipsUtil::setType(int32_t type) {
  if (type != kTipsFaintType) return;
  // The strip has no picture, so type 2 changes just its opacity.
  if (imageBackground_) {
    imageBackground_->setImage(UIImageUtils::createImageWithColor(Color::clearColor()));
  }
  layer().setOpacity(kFaintOpacity);
}

void TipsUtil::slideTop(double top, bool animated, std::function<void()> then) {
  if (!animated) {
    UIViewMorlin::setTop(*this, top);
    // Without animation the next step runs before this call returns.
    then();
    return;
  }
  // The move block captures `top` by reference, so it has to run before slideTop returns; `then`
  // is moved into the completion because that runs later. The completion ignores its flag, so the
  // chain goes on whatever it reports.
  View::animateWithDuration(kSlideSeconds, [&] { UIViewMorlin::setTop(*this, top); },
                            [then = std::move(then)](bool) { then(); });
}

void TipsUtil::waitThenLeave(double seconds, void (TipsUtil::*leave)(bool)) {
  // The delayed call needs its own hold on the tip, so the tip must be owned by a shared pointer,
  // as those from `make` are.
  auto self = std::static_pointer_cast<TipsUtil>(shared());
  plat::MainLoop::main().postDelayed(plat::seconds(seconds), [self, leave] { (*self.*leave)(true); });
}

void TipsUtil::leaveTo(double top, bool animated) {
  if (!animated) {
    removeFromSuperview();
    return;
  }
  // Leaving the container releases its hold, so `self` keeps the tip alive until the removal has
  // finished.
  auto self = shared();
  slideTop(top, true, [self] { self->removeFromSuperview(); });
}

// With animation, the banner takes about 1.1 seconds in all: 0.3 in, 0.5 waiting and 0.3 out.
void TipsUtil::showWithAnimation(bool animated) {
  auto self = std::static_pointer_cast<TipsUtil>(shared());
  slideTop(kBannerShownTop, animated, [self] { self->showHandle(); });
}

void TipsUtil::showHandle() { waitThenLeave(kDownWaitSeconds, &TipsUtil::dismissWithAnimation); }

void TipsUtil::dismissWithAnimation(bool animated) { leaveTo(-kBannerHeight, animated); }

void TipsUtil::showUpWithAnimation(bool animated) {
  auto self = std::static_pointer_cast<TipsUtil>(shared());
  // The target is relative to the present position: on a screen 568 high the strip goes from 568
  // to 533, and dismissUpWithAnimation adds the 35 back. Showing it twice before it leaves would
  // therefore raise it by 70.
  slideTop(UIViewMorlin::top(*this) - UIViewMorlin::height(*this), animated,
           [self] { self->showUpHandle(); });
}

void TipsUtil::showUpHandle() { waitThenLeave(kUpWaitSeconds, &TipsUtil::dismissUpWithAnimation); }

void TipsUtil::dismissUpWithAnimation(bool animated) {
  leaveTo(UIViewMorlin::top(*this) + UIViewMorlin::height(*this), animated);
}
