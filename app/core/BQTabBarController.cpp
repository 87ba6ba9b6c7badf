#include "app/core/BQTabBarController.h"

#include "platform/ui/Screen.h"

std::shared_ptr<plat::ui::View> BQTabBarController::screenView() {
  if (!view_) loadView();
  return view_;
}

void BQTabBarController::loadView() {
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  view_ = std::make_shared<plat::ui::View>(screen);
  const double pageHeight = screen.size.height - kTabBarHeight;
  const double buttonWidth = screen.size.width / kTabCount;
  mytabber_ = std::make_shared<plat::ui::View>(
      plat::ui::Rect{{0, pageHeight}, {screen.size.width, kTabBarHeight}});
  mytabber_->setBackgroundColor(plat::ui::Color::rgba(0.2, 0.2, 0.2, 1));
  std::weak_ptr<BQTabBarController> weakSelf =
      std::static_pointer_cast<BQTabBarController>(shared_from_this());
  for (int i = 0; i < kTabCount; ++i) {
    auto page = std::make_shared<plat::ui::View>(
        plat::ui::Rect{{0, 0}, {screen.size.width, pageHeight}});
    page->setTag(i);
    page->setHidden(i != 0);
    view_->addSubview(page);
    pages_.push_back(page);
    auto button = std::make_shared<plat::ui::Button>(
        plat::ui::Rect{{buttonWidth * i, 0}, {buttonWidth, kTabBarHeight}}, plat::ui::ButtonType::Custom);
    button->setTag(i);
    button->setSelected(i == 0);
    button->addTarget(
        this,
        [weakSelf, i](plat::ui::Control&) {
          if (auto self = weakSelf.lock()) self->setSelectedIndex(static_cast<size_t>(i));
        },
        plat::ui::kControlEventTouchUpInside);
    mytabber_->addSubview(button);
    buttons_.push_back(button);
  }
  view_->addSubview(mytabber_);
  view_->setOwningResponder(weakSelf);
}

void BQTabBarController::setSelectedIndex(size_t index) {
  if (index >= static_cast<size_t>(kTabCount)) return;
  screenView();
  selectedIndex_ = index;
  for (size_t i = 0; i < pages_.size(); ++i) {
    pages_[i]->setHidden(i != index);
    buttons_[i]->setSelected(i == index);
  }
  plat::ui::ScreenController::notifyScreensChanged();
}
