// Test support for the AV context layer: the main loop bound to the test's
// thread (with the main-thread bridges made there), and bounded pumping of
// it while other threads work.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "platform/MainLoop.h"

namespace avclienttest {

inline constexpr auto kPumpLimit = std::chrono::seconds(10);

// Runs the main loop until `done` holds; false when the limit passed.
inline bool Pump(const std::function<bool()>& done) {
  return plat::MainLoop::main().runUntil(done, kPumpLimit);
}

// What the context's start and stop completions reported.
struct Completions {
  std::vector<int32_t> starts;
  int stops = 0;
  bool all_on_main = true;
};

inline void OnStarted(int32_t code, void* data) {
  auto* c = static_cast<Completions*>(data);
  c->starts.push_back(code);
  c->all_on_main = c->all_on_main && plat::isMainThread();
}

inline void OnStopped(void* data) {
  auto* c = static_cast<Completions*>(data);
  ++c->stops;
  c->all_on_main = c->all_on_main && plat::isMainThread();
}

// The test's thread is the main thread: the main loop is bound to it and
// both bridges to it (the UI loop proxy, the task runtime's) are made here.
class MainThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    HVXBase::GetUILoopProxy();
    GetMainThreadHelp()->Init();
  }
  void TearDown() override {
    plat::MainLoop::main().runUntilIdle();
    plat::MainLoop::main().resetForTesting();
  }
};

}  // namespace avclienttest
