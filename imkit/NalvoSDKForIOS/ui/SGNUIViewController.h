// SGNUIViewController: the base of the kit's screens. While a screen is
// on view, its root view (when it is an SGNUIView) hears the keyboard's
// will-hide and did-show notifications; leaving ends editing.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/ViewController.h"

class SGNUIViewController : public plat::ui::ViewController, public plat::ui::InterfaceFileOwner {
 public:
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The screen's layout: the interface file of its storyboard identifier.
  void loadView() override;
  // The storyboard identifier the screen was made under.
  const std::string& storyboardIdentifier() const { return identifier_; }
  void setStoryboardIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

  // The views the interface file names, held weakly.
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override {
    outlets_[name] = view;
  }
  template <class T>
  std::shared_ptr<T> outlet(const std::string& name) const {
    auto it = outlets_.find(name);
    return it == outlets_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second.lock());
  }
  // A segue: pushes a new screen of the storyboard, animated; the screen,
  // or null without the storyboard or outside a navigation controller.
  std::shared_ptr<SGNUIViewController> pushScreen(const std::string& identifier);

 private:
  std::string identifier_;
  std::map<std::string, std::weak_ptr<plat::ui::View>> outlets_;
  bool observing_ = false;
};
