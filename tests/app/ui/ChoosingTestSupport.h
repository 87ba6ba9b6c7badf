// ChoosingTestSupport: the world of the choosing and typing widget tests:
// the screen fixture (English texts, Shanghai time, manual clock, key
// window) with a finger, a way to set the local wall time, and a
// navigation stack to push screens on.
#pragma once

#include <chrono>
#include <memory>

#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "platform/Calendar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "tests/app/core/ScreenTestSupport.h"

namespace choosingtest {

class ChoosingTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    LangUtil::setUserlanguage("en");
    plat::ui::Toast::resetForTesting();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    finger_.reset();
    nav_.reset();
    plat::ui::Toast::resetForTesting();
    ScreenTest::TearDown();
  }
  // The manual clock at that local (Shanghai) wall time.
  void setLocalTime(int year, int month, int day, int hour, int minute) {
    plat::DateComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    parts.minute = minute;
    parts.second = 0;
    clock_->setWallTime(plat::Calendar::current().dateFromComponents(parts));
  }
  // A root screen in a navigation controller on the key window, with
  // `screen` pushed on it.
  void push(const std::shared_ptr<BaseViewController>& screen) {
    root_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav_);
    settle();
    nav_->pushViewController(screen, false);
    settle();
  }
  bool onTop(const std::shared_ptr<BaseViewController>& screen) const {
    return nav_ && nav_->topViewController() == screen;
  }

  std::unique_ptr<plat::ui::TouchInjector> finger_;
  std::shared_ptr<BaseViewController> root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

}  // namespace choosingtest
