// BaseViewController: the base of the application's screens. It gives every
// screen the same navigation-bar look and back button, the status-bar and
// tab-bar policy (hooks that subclasses override), page views reported to
// the analytics kit, keyboard dismissal on a tap, the progress, text and
// tips overlays, the one-button alerts, and the re-layout of its texts
// (updateViewForLanguage) on first appearance and after each language
// change. Held by std::shared_ptr like every screen; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/ViewController.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
class ProgressHUD;
class View;
}  // namespace plat::ui

class BaseViewController : public plat::ui::ViewController {
 public:
  BaseViewController();
  ~BaseViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  // ---- Hooks ----
  virtual bool needTabBar() { return false; }
  virtual bool needTitleBar() { return true; }
  virtual bool needStatusBar() { return true; }
  virtual bool needStatisticsPV() { return true; }
  virtual bool needTitleBarOpacity() { return true; }
  virtual bool needChangeTitleBarOpacity() { return true; }
  virtual bool isPush() { return false; }
  // Subclasses set every user-visible text here.
  virtual void updateViewForLanguage() {}

  // Ends the page in the analytics kit (the application is about to end).
  void statisticsPv();

  // Pushes on the navigation controller with the bottom bar hidden; the
  // flag goes back to NO afterwards only on a screen that needs the tab bar.
  void pushViewController(const Ptr& screen, bool animated);
  void setTitleBarHidden(bool hidden, bool needStatusBarHidden);
  // A screen without the status bar that hid it on appearing shows it
  // again as it leaves, when it was showing then (a live class, left for
  // whatever screen is under it).
  void giveStatusBarBack();
  // 0 outside a navigation controller; else the bar's height plus 20.
  double viewTop() const;
  // 0 outside a tab-bar controller (also on a stack presented over one);
  // else the tab bar's height.
  double tabBarHeight() const;
  std::shared_ptr<plat::ui::ImageView> getNavBackgroudView() const { return navBackgroudView; }
  bool isWillDisappear() const { return _isWillDisappear; }
  void setIsWillDisappear(bool on) { _isWillDisappear = on; }

  // ---- Overlays and alerts ----
  // Nothing for an empty text; else shown for 2 s.
  void showTextHud(const std::string& text);
  void showTextHud(const std::string& text, int delay);
  // The text-only overlay (margin 10, not touchable) over `view`, hidden
  // with its fade after `delay` seconds.
  static void showTextHudInView(plat::ui::View* view, const std::string& text, double delay);
  void showAlert(const std::string& message);
  void showBQAlert(const std::string& message);
  void showLoading();
  void hideLoading();
  void showTips(const std::string& text);
  void hideTips();
  // Shows the text and hides 0.3 s later, whatever the delay passed.
  void hideTips(const std::string& text, double afterDelay);
  std::shared_ptr<plat::ui::Button> createButtonWithTitle(const std::string& title);
  std::shared_ptr<plat::ui::Label> createLableWithText(const std::string& text, int font);

 protected:
  std::shared_ptr<plat::ui::ProgressHUD> _tipsView;
  std::shared_ptr<plat::ui::ProgressHUD> _textHUD;
  bool _initViewForLang = false;
  std::shared_ptr<plat::ui::ProgressHUD> _loading;
  std::shared_ptr<plat::ui::ImageView> navBackgroudView;
  bool isViewdidload = false;
  bool isNeedbringSubviewToFront = false;
  int64_t enterPageTime = 0;
  bool _isWillDisappear = false;

 private:
  // The status bar showed when this screen hid it on appearing.
  bool hidStatusBar_ = false;
  void setBarButtonItemsEnabled(bool enabled);
};

// The colours of the screen bases, as 8-bit RGB.
namespace basecolors {
plat::ui::Color screenBackground();    // 242, 242, 242
plat::ui::Color labelText();           // 90, 90, 90
plat::ui::Color buttonNormal();        // 242, 173, 46
plat::ui::Color buttonHighlighted();   // 242, 165, 22
plat::ui::Color buttonDisabled();      // 178, 178, 178
}  // namespace basecolors
