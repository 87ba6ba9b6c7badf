// A test fixture for the interface layer: a manual clock, the main loop
// bound to the test's thread, and a fresh application object.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Keyboard.h"

namespace plat::ui {
// Readable values in failure messages.
inline void PrintTo(const Rect& r, std::ostream* os) { *os << toString(r); }
inline void PrintTo(const Size& s, std::ostream* os) { *os << toString(s); }
inline void PrintTo(const Point& p, std::ostream* os) { *os << toString(p); }
}  // namespace plat::ui

namespace plat::ui::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<ManualClock>();
    scoped_ = std::make_unique<ScopedClock>(clock_);
    MainLoop::main().resetForTesting();
    MainLoop::main().bindToCurrentThread();
    Application::sharedApplication().resetForTesting();
    Keyboard::shared().resetForTesting();
  }
  void TearDown() override {
    Keyboard::shared().resetForTesting();
    Application::sharedApplication().resetForTesting();
    MainLoop::main().resetForTesting();
    scoped_.reset();
  }
  void advance(double seconds) { MainLoop::main().runFor(plat::seconds(seconds)); }

  std::shared_ptr<ManualClock> clock_;
  std::unique_ptr<ScopedClock> scoped_;
};

}  // namespace plat::ui::testing
