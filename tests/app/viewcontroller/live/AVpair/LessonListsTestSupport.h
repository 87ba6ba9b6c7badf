// Fixture of the lesson's small views: the loopback application server (for
// the translation and favourite requests), a signed-in user, a window of
// the lesson screen's size and the manual clock, which stands still while
// the test pumps the main loop for the server's answers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/core/LangUtil.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace lessonliststest {

inline void useLessonScreen() {
  plat::BuildSettings::shared().overrideForTesting("device.screenWidth", 360);
  plat::BuildSettings::shared().overrideForTesting("device.screenHeight", 640);
  plat::BuildSettings::shared().overrideForTesting("device.screenScale", 2);
}

class LessonViewsTest : public apptest::LoopbackClientTest {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<plat::ManualClock>();
    scope_ = std::make_unique<plat::ScopedClock>(clock_);
    apptest::LoopbackClientTest::SetUp();
    useLessonScreen();
    apptest::signIn("5001", "tok-5001");
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
    plat::ui::MenuController::sharedMenuController().resetForTesting();
    plat::ui::Pasteboard::generalPasteboard().resetForTesting();
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    if (auto* first = plat::ui::Responder::currentFirstResponder()) first->forceResignFirstResponder();
    plat::ui::MenuController::sharedMenuController().resetForTesting();
    window_.reset();
    apptest::LoopbackClientTest::TearDown();
    scope_.reset();
  }
  // Lets the server's answers in (real time, bounded) while the manual
  // clock stands still.
  bool pumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      plat::MainLoop::main().runUntilIdle();
      std::this_thread::yield();
    }
    return true;
  }
  // Seconds of manual time, one at a time, running what falls due.
  void tick(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock_->advanceSeconds(1);
      plat::MainLoop::main().runUntilIdle();
    }
  }

  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scope_;
  std::shared_ptr<plat::ui::Window> window_;
};

}  // namespace lessonliststest
