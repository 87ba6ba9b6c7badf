#include "app/ui/BQToolBar.h"

#include "app/core/LangUtil.h"
#include "platform/ui/Button.h"

namespace {
constexpr const char* kToolBarTable = "tasko";
constexpr const char* kToolBarCancelKey = "cancel";
constexpr const char* kToolBarDoneKey = "done";
constexpr double kToolBarButtonWidth = 60;
}  // namespace

BQToolBar::BQToolBar(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  setBackgroundColor(plat::ui::Color::fromBytes(247, 247, 247));
  left_ = std::make_shared<plat::ui::Button>();
  right_ = std::make_shared<plat::ui::Button>();
  left_->setTitle(LangUtil::langForKey(kToolBarCancelKey, kToolBarTable), plat::ui::kControlStateNormal);
  right_->setTitle(LangUtil::langForKey(kToolBarDoneKey, kToolBarTable), plat::ui::kControlStateNormal);
  for (const auto& button : {left_, right_}) {
    button->setTitleColor(plat::ui::Color::fromBytes(246, 171, 43), plat::ui::kControlStateNormal);
    addSubview(button);
  }
  left_->addTarget(this, [this](plat::ui::Control&) {
    if (auto d = delegate_.lock()) d->clickTabBarLeftButton();
  }, plat::ui::kControlEventTouchUpInside);
  right_->addTarget(this, [this](plat::ui::Control&) {
    if (auto d = delegate_.lock()) d->clickTabBarRightButton();
  }, plat::ui::kControlEventTouchUpInside);
  layoutSubviews();
}

void BQToolBar::layoutSubviews() {
  const plat::ui::Rect b = bounds();
  left_->setFrame({{0, 0}, {kToolBarButtonWidth, b.height()}});
  right_->setFrame({{b.width() - kToolBarButtonWidth, 0}, {kToolBarButtonWidth, b.height()}});
}
