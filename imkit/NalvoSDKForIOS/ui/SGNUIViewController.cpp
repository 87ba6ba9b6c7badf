#include "imkit/NalvoSDKForIOS/ui/SGNUIViewController.h"

#include "imkit/NalvoSDKForIOS/ui/SGNUIStoryboard.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIView.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

void SGNUIViewController::loadView() {
  std::shared_ptr<plat::ui::View> root =
      identifier_.empty() ? nullptr
                          : plat::ui::InterfaceFiles::shared().loadLast(
                                SGNUIStoryboard::interfaceFileFor(identifier_), this);
  if (!root) {
    ViewController::loadView();
    return;
  }
  setView(root);
}

void SGNUIViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  auto root = std::dynamic_pointer_cast<SGNUIView>(view());
  if (!root || observing_) return;
  std::weak_ptr<SGNUIView> weak = root;
  auto refresh = [weak](const plat::Notification& n) {
    if (auto v = weak.lock()) v->refreshKeyboardState(n);
  };
  auto& center = plat::NotificationCenter::defaultCenter();
  center.addObserver(this, plat::ui::kKeyboardWillHideNotification, refresh);
  center.addObserver(this, plat::ui::kKeyboardDidShowNotification, refresh);
  observing_ = true;
}

void SGNUIViewController::viewWillDisappear(bool animated) {
  auto& center = plat::NotificationCenter::defaultCenter();
  center.removeObserver(this, plat::ui::kKeyboardWillHideNotification);
  center.removeObserver(this, plat::ui::kKeyboardDidShowNotification);
  observing_ = false;
  if (isViewLoaded()) view()->endEditing(true);
  ViewController::viewWillDisappear(animated);
}

std::shared_ptr<SGNUIViewController> SGNUIViewController::pushScreen(const std::string& identifier) {
  auto storyboard = SGNUIStoryboard::main();
  plat::ui::NavigationController* navigation = navigationController();
  if (!storyboard || !navigation) return nullptr;
  auto screen = storyboard->instantiateViewControllerWithIdentifier(identifier);
  if (screen) navigation->pushViewController(screen, true);
  return screen;
}
