// ScreenTestSupport: the world of the screen tests: the app fixture with a
// fresh application object, a recording analytics kit, the language loaded,
// no overlays or alerts left, and a key window of the main screen's size.
#pragma once

#include <memory>

#include "app/core/LangUtil.h"
#include "platform/LocalAnalytics.h"
#include "platform/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/core/AppTestSupport.h"

namespace apptest {

class ScreenTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    plat::ui::Application::sharedApplication().resetForTesting();
    plat::ui::AlertView::resetForTesting();
    plat::ui::ProgressHUD::resetForTesting();
    analytics_ = std::make_shared<plat::LocalAnalytics>();
    plat::Analytics::setShared(analytics_);
    LangUtil::initUserLanguage();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    plat::ui::ProgressHUD::resetForTesting();
    plat::ui::AlertView::resetForTesting();
    plat::ui::Application::sharedApplication().resetForTesting();
    plat::Analytics::setShared(nullptr);
    AppTest::TearDown();
  }
  // Lets `seconds` pass on the manual clock, running what falls due.
  void settle(double seconds = 1) { plat::MainLoop::main().runFor(plat::seconds(seconds)); }

  std::shared_ptr<plat::LocalAnalytics> analytics_;
  std::shared_ptr<plat::ui::Window> window_;
};

}  // namespace apptest
