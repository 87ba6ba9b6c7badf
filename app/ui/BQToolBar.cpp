/*
 * Builds the two buttons, styles them alike and passes their taps to the delegate. A tap runs the
 * handler stored on its button, which locks the weak delegate and calls the matching operation.
 * Without a living delegate the tap does nothing. The titles are looked up once, at construction.
 */
#include "app/ui/BQToolBar.h"

#include "app/core/LangUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kToolBarTable = "quilm";
constexpr const char* kToolBarCancelKey = "cancel";
constexpr const char* kToolBarDoneKey = "done";
constexpr double kToolBarButtonWidth = 50;
constexpr double kToolBarButtonHeight = 30;
constexpr double kToolBarInset = 5;
}  // namespace

BQToolBar::BQToolBar(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  setBackgroundColor(plat::ui::Color::whiteColor());
  left_ = std::make_shared<plat::ui::Button>();
  right_ = std::make_shared<plat::ui::Button>();
  left_->setTitle(LangUtil::langForKey(kToolBarCancelKey, kToolBarTable), plat::ui::kControlStateNormal);
  right_->setTitle(LangUtil::langForKey(kToolBarDoneKey, kToolBarTable), plat::ui::kControlStateNormal);
  const double screenWidth = plat::ui::Screen::mainScreen().bounds().width();
  left_->setFrame({{kToolBarInset, kToolBarInset}, {kToolBarButtonWidth, kToolBarButtonHeight}});
  // Placed from the screen's width, not from the frame passed in: a screen 320 wide gives x = 320
  // - 50 - 5 = 265, which fits a bar that spans the screen.
  right_->setFrame({{screenWidth - kToolBarButtonWidth - kToolBarInset, kToolBarInset},
                    {kToolBarButtonWidth, kToolBarButtonHeight}});
  for (const auto& button : {left_, right_}) {
    button->setTitleColor(plat::ui::Color::fromBytes(242, 173, 46), plat::ui::kControlStateNormal);
    button->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(15));
    button->layer().setCornerRadius(4);
    addSubview(button);
  }
  left_->addTarget(this, [this](plat::ui::Control&) { clickLeftBtn(); }, plat::ui::kControlEventTouchUpInside);
  right_->addTarget(this, [this](plat::ui::Control&) { clickRightBtn(); }, plat::ui::kControlEventTouchUpInside);
}

void BQToolBar::clickLeftBtn() {
  // The lock keeps the delegate alive for the length of the call, even if the tap makes its owner
  // let go of it.
  if (auto d = delegate_.lock()) d->clickTabBarLeftButton();
}

void BQToolBar::clickRightBtn() {
  if (auto d = delegate_.lock()) d->clickTabBarRightButton();
}
