/*
 * Builds a bar that looks like a search field but acts as a button. initsearchbar stacks a text
 * field, a magnifier inside it and a full-size button on top, then fixes where taps go. Set the
 * delegate before calling it, because the button keeps the one known at that moment.
 */
#include "app/home/search/searchbar.h"

#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/find/ResponderChain.h"
#include "app/home/search/SearchValues.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace searchentrybar {
constexpr double kFieldInset = 8;
constexpr double kFieldTop = 7.5;
constexpr double kFieldHeight = 29;
constexpr double kFieldFont = 14;
constexpr double kFieldRadius = 3;
constexpr const char* kFieldColour = "#EEEEEE";
constexpr const char* kMagnifierImage = "search2";
constexpr double kMagnifierX = 8;
constexpr double kMagnifierY = 8;
constexpr double kMagnifierWidth = 12.5;
constexpr double kMagnifierHeight = 13;
}  // namespace searchentrybar

searchbar::searchbar() = default;

void searchbar::initsearchbar() {
  namespace ui = plat::ui;
  using namespace searchentrybar;
  const double width = ui::Screen::mainScreen().bounds().width();
  setFrame(ui::Rect(0, 0, width, kHeight));
  setBackgroundColor(ui::Color::whiteColor());

  // Leaves the inset on both sides: a 375-point screen gives a field 375 - 16 = 359 wide.
  textfiled_ = std::make_shared<ui::TextField>(ui::Rect(kFieldInset, kFieldTop, width - 2 * kFieldInset, kFieldHeight));
  textfiled_->setFont(ui::Font::systemFontOfSize(kFieldFont));
  // A colour that can't be read falls back to clear.
  textfiled_->setBackgroundColor(ToolObject::colorWithHexString(kFieldColour).value_or(ui::Color::clearColor()));
  textfiled_->layer().setCornerRadius(kFieldRadius);
  textfiled_->layer().setMasksToBounds(true);
  addSubview(textfiled_);
  magnifier_ = std::make_shared<ui::ImageView>(ui::Rect(kMagnifierX, kMagnifierY, kMagnifierWidth, kMagnifierHeight));
  magnifier_->setImage(ui::Image::imageNamed(kMagnifierImage));
  // As a child of the field it is placed from the field's corner, so it starts 16 points from the
  // bar's left edge.
  textfiled_->addSubview(magnifier_);
  updateViewForLanguage();

  button_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button_->setFrame(ui::Rect(0, 0, width, kHeight));
  // The target is the delegate known now; without one the tap goes up the
  // responder chain.
  const std::weak_ptr<searchbarelegate> target = delegate_;
  // Tells a bar built without a delegate from one whose delegate has since gone: the first looks
  // up the responder chain, the second ignores the tap.
  const bool hasTarget = !target.expired();
  button_->addTarget(this, [target, hasTarget](ui::Control& sender) {
    auto& button = static_cast<ui::Button&>(sender);
    if (hasTarget) {
      if (auto d = target.lock()) d->searchbtn(button);
      return;
    }
    if (auto* answering = ResponderChain::firstAnswering<searchbarelegate>(&button)) answering->searchbtn(button);
  }, ui::kControlEventTouchUpInside);
  // Added last so that it lies over the field and takes the touches; otherwise a tap would start
  // editing.
  addSubview(button_);
}

void searchbar::updateViewForLanguage() {
  // A language change may come before initsearchbar has made the field. The format's leading
  // spaces keep the text clear of the magnifier.
  if (!textfiled_) return;
  textfiled_->setPlaceholder(LangUtil::fill(kPlaceholderFormat, {searchvalues::text(kPlaceholderKey)}));
}
