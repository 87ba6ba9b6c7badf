// AppTestSupport: a fresh application world for each test: an empty data
// folder, a manual clock at a fixed wall time, the main loop bound to the
// test's thread, the device in Asia/Shanghai, and no stored defaults,
// notifications, settings overrides or language.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/core/LangUtil.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Bundle.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/WorkQueue.h"

namespace apptest {

// 2026-03-14 10:00:00 in Asia/Shanghai (02:00:00 GMT).
inline constexpr int64_t kStartUnixSeconds = 1773453600;

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::make_unique<plat::ScopedTestHome>();
    clock_ = std::make_shared<plat::ManualClock>(
        plat::WallTime(std::chrono::seconds(kStartUnixSeconds)));
    scopedClock_ = std::make_unique<plat::ScopedClock>(clock_);
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    plat::UserDefaults::resetForTesting();
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    plat::TimeZone::setDefaultTimeZone(plat::TimeZone::named("Asia/Shanghai"));
    LangUtil::resetForTesting();
  }
  void TearDown() override {
    plat::WorkQueue::global().drain();
    plat::MainLoop::main().resetForTesting();
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    plat::BuildSettings::shared().resetForTesting();
    LangUtil::resetForTesting();
    plat::TimeZone::setDefaultTimeZone(std::nullopt);
    plat::UserDefaults::resetForTesting();
    scopedClock_.reset();
    home_.reset();
  }

  // Runs the main loop until `done`, giving work on other threads (the
  // global queue) up to 10 s of real time to deliver; the clock stands still.
  bool pumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      plat::WorkQueue::global().drain();
      if (plat::MainLoop::main().runUntilIdle() == 0) std::this_thread::yield();
    }
    return done();
  }

  std::unique_ptr<plat::ScopedTestHome> home_;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scopedClock_;
};

}  // namespace apptest
