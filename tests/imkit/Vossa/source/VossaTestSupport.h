// Test support for the IM kit's public interface: a fresh kit for every
// test (manager, switches, logger, crash-report kit, core context), a
// recorded transport start, a recorded core completion, and main-loop
// pumping with bounds.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/imcore/src/Closure.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/interface/source/IOSEnv.h"
#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"
#include "platform/CrashReportKit.h"
#include "platform/LocalCrashReportKit.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"

namespace vossatest {

// Far above what a wait takes on an idle machine: a sign-in's flushes of
// its new store to disk add up to seconds on a disk kept busy by builds.
constexpr auto kWait = std::chrono::seconds(60);

// Runs the main loop (real time, bounded) until `done` holds; other
// threads' results arrive meanwhile.
inline bool PumpUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + kWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    plat::MainLoop::main().runFor(std::chrono::milliseconds(2));
  }
  return true;
}

// A failure block that keeps what it was given.
struct Failures {
  std::vector<std::pair<int32_t, std::string>> calls;
  ZELManager::Fail block() {
    return [this](int32_t code, const std::string& err) { calls.emplace_back(code, err); };
  }
};

// One core completion: what it received and how often it was released.
// The test owns it; Release only counts.
class RecordedClosure final : public imcore::EnvRequestClosure {
 public:
  void OnSuccess(const std::string& reply) override {
    std::lock_guard<std::mutex> lock(m_);
    replies_.push_back(reply);
  }
  void OnError(int code, const std::string& text) override {
    std::lock_guard<std::mutex> lock(m_);
    errors_.emplace_back(code, text);
  }
  void Release() override {
    std::lock_guard<std::mutex> lock(m_);
    ++releases_;
  }
  std::vector<std::string> replies() const {
    std::lock_guard<std::mutex> lock(m_);
    return replies_;
  }
  std::vector<std::pair<int, std::string>> errors() const {
    std::lock_guard<std::mutex> lock(m_);
    return errors_;
  }
  int releases() const {
    std::lock_guard<std::mutex> lock(m_);
    return releases_;
  }

 private:
  mutable std::mutex m_;
  std::vector<std::string> replies_;
  std::vector<std::pair<int, std::string>> errors_;
  int releases_ = 0;
};

// Puts the kit above the transport back to a process that never started
// it. The requests the core handed to its request queue before its users
// went have left (or failed) when this returns: one still on its way when
// the transport is reset next would send through a framework being
// destroyed.
inline void ResetKitAboveTransport() {
  ZELManager::resetForTesting();
  plat::CrashReportKit::resetForTesting();
  ZELGlobalConfig::sharedInstance().resetForTesting();
  OMCustomLogger::sharedInstance().resetForTesting();
  imcore::IMCoreCtx::GetInstance().resetForTesting();
  IOSEnv::queue().drain();
}

// The same, with the transport too.
inline void ResetKit() {
  ResetKitAboveTransport();
  YorSDKProxy::sharedInstance().resetForTesting();
}

// The shared manager as the sign-in leaves it for `identifier`.
inline void MarkSignedIn(const std::string& identifier) {
  ZELManager& im = ZELManager::sharedInstance();
  im.userConfig()->currentUser = identifier;
  im.user()->identifier = identifier;
  im.setLoginStatus(true);
}

// A 4-byte big-endian length that counts itself, then `body`.
inline std::string Framed(const std::string& body) {
  const uint32_t n = static_cast<uint32_t>(body.size() + 4);
  std::string out = {static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xff),
                     static_cast<char>((n >> 8) & 0xff), static_cast<char>(n & 0xff)};
  return out + body;
}

// A fresh kit whose transport start is recorded instead of run.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().bindToCurrentThread();
    ResetKit();
    RecordTransportStarts(true);
  }
  void TearDown() override {
    plat::MainLoop::main().runUntilIdle();
    ResetKit();
    plat::MainLoop::main().runUntilIdle();
  }
  // Starts answer the proxy, or nothing when `succeed` is false.
  void RecordTransportStarts(bool succeed) {
    ZELManager::setTransportStarterForTesting(
        [this, succeed](int32_t appid, int32_t sdkAppId, int32_t accType) -> YorSDKProxy* {
          starts.push_back({appid, sdkAppId, accType});
          return succeed ? &YorSDKProxy::sharedInstance() : nullptr;
        });
  }
  static ZELManager& im() { return ZELManager::sharedInstance(); }
  static std::shared_ptr<plat::LocalCrashReportKit> InstallCrashKit() {
    auto kit = std::make_shared<plat::LocalCrashReportKit>();
    plat::CrashReportKit::setLinked(kit);
    return kit;
  }

  plat::ScopedTestHome home;
  std::vector<std::array<int32_t, 3>> starts;
};

}  // namespace vossatest
