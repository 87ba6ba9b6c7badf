// Fixture of the account screens' tests: the account fixture (loopback
// server with the account service, manual clock) with a key window, a
// finger for it, a recording analytics kit and the language chosen; a
// screen is shown at the root of a navigation stack, pushed on one, or in
// a navigation controller presented over a root screen.
#pragma once

#include <memory>
#include <string>

#include "app/core/LangUtil.h"
#include "app/core/TipsUtil.h"
#include "app/core/UserConfig.h"
#include "app/money/MoneyMgr.h"
#include "platform/LocalAnalytics.h"
#include "platform/MainLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/account/AccountTestSupport.h"

namespace accounttest {

class AccountScreenTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    analytics_ = std::make_shared<plat::LocalAnalytics>();
    plat::Analytics::setShared(analytics_);
    plat::ui::Keyboard::shared().resetForTesting();
    MoneyMgr::sharedInstance().resetForTesting();
    UserConfig::shareConfig().resetForTesting();
    useLanguage("en");
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    finger_.reset();
    window_.reset();
    plat::ui::Keyboard::shared().resetForTesting();
    MoneyMgr::sharedInstance().resetForTesting();
    UserConfig::shareConfig().resetForTesting();
    plat::Analytics::setShared(nullptr);
    AccountTest::TearDown();
  }
  void useLanguage(const std::string& code) {
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value(code), kUserLanguageKey);
    LangUtil::initUserLanguage();
  }
  // Lets `seconds` pass on the manual clock, running what falls due.
  void pass(double seconds = 1) { plat::MainLoop::main().runFor(plat::seconds(seconds)); }

  // `screen` pushed over a plain root screen.
  std::shared_ptr<plat::ui::NavigationController> pushed(const plat::ui::ViewController::Ptr& screen) {
    root_ = std::make_shared<plat::ui::ViewController>();
    auto nav = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav);
    pass();
    nav->pushViewController(screen, false);
    pass();
    return nav;
  }
  // `screen` at the root of a navigation controller presented over a plain
  // root screen.
  std::shared_ptr<plat::ui::NavigationController> presented(const plat::ui::ViewController::Ptr& screen) {
    root_ = std::make_shared<plat::ui::ViewController>();
    window_->setRootViewController(root_);
    pass();
    auto nav = plat::ui::NavigationController::withRootViewController(screen);
    root_->presentViewController(nav, false);
    pass();
    return nav;
  }
  // The text of the tip on the key window now, empty when none shows.
  std::string shownTip() const { return shownTipOn(*window_); }
  std::string toastText() const { return shownToastText(); }

  std::shared_ptr<plat::LocalAnalytics> analytics_;
  std::shared_ptr<plat::ui::Window> window_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
  plat::ui::ViewController::Ptr root_;
};

}  // namespace accounttest
