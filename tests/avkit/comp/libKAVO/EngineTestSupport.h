// Test help for the engine object and its graph: a fixture that puts the
// process-wide audio state (audio unit, stand-in hardware, session, device
// error flags, engine mode) back to its start, installs a wide-band iPhone
// as the machine and the test device factories, and captures the log; an
// engine maker; a recorder of the engine's notifications; and bounded
// real-time waits for the engine's threads.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/comp/libKAVO/engine.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"
#include "avkit/comp/libSpeechEngine/AudioUnitGeneric.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "platform/AppPaths.h"
#include "platform/AudioSession.h"
#include "platform/AudioUnit.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "tests/avkit/comp/libKAVO/EngineTestDevices.h"

namespace engine_test {

// Polls `pred` for up to `realMs` of real time.
inline bool WaitFor(const std::function<bool()>& pred, int realMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// What the engine told its notify sink, in order.
class NotifyRecorder : public CSpeechNotify {
 public:
  int32_t SpeechNotify(int32_t type, int32_t value, int32_t extra) override {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.emplace_back(type, value, extra);
    return 0;
  }
  int Count(int32_t type) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& s : seen_) n += std::get<0>(s) == type;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> seen_;
};

// A wide-band iPhone on a system that asks for the recording permission.
inline LocalMachineInfo WideBandPhone() {
  LocalMachineInfo m;
  m.modelKind = kMachineKindPhone;
  m.modelGeneration = 6;
  m.osVersionCode = 4 * 10000000 + 10 * 10000;
  m.firmware = "iPhone9,1(10.2.1)";
  return m;
}

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CKAVODataObserver::EngineInstanceCount(), 0u);
    ResetAudio();
    machine_ = WideBandPhone();
    SetKavoDeviceMachineInfoForTesting(&machine_);
    KavoRefreshAudioSessionTableForTesting();
    plat::MainLoop::main().bindToCurrentThread();
  }
  void TearDown() override {
    for (CEngine* engine : engines_) KavoReleaseInstance(engine);
    engines_.clear();
    ResetAudio();
    SetKavoDeviceMachineInfoForTesting(nullptr);
    KavoRefreshAudioSessionTableForTesting();
    plat::MainLoop::main().resetForTesting();
  }
  static void ResetAudio() {
    AudioUnitGenericImpl::sharedInstance().ResetForTesting();
    plat::AudioHardware::sharedInstance().resetForTesting();
    plat::AudioSession::sharedInstance().resetForTesting();
    KavoResetDeviceErrorFlagsForTesting();
    SetKavoEngineMode(0);
  }
  // An engine of `mode`, released by the fixture.
  CEngine* MakeEngine(int32_t mode = 0) {
    CKAVOInstance* instance = KavoCreateInstanceWithMode(nullptr, mode);
    if (instance == nullptr) return nullptr;
    auto* engine = static_cast<CEngine*>(instance);
    engines_.push_back(engine);
    return engine;
  }
  // A realised engine whose graph has the devices `NextDevices()` names.
  CEngine* MakeRealisedEngine(int32_t mode = 0) {
    CEngine* engine = MakeEngine(mode);
    void* qt = nullptr;
    if (engine == nullptr || engine->QueryInterface("kavo_qt", &qt) != 0) return nullptr;
    return engine;
  }
  void Release(CEngine* engine) {
    engines_.erase(std::remove(engines_.begin(), engines_.end(), engine), engines_.end());
    KavoReleaseInstance(engine);
  }

  plat::ScopedTestHome home_;
  plat::ConsoleLog::Capture log_;
  // Engines tell it until they are released.
  NotifyRecorder notify_;
  engine_test_devices::ScopedTestDevices devices_;
  LocalMachineInfo machine_;
  std::vector<CEngine*> engines_;
};

// The same on a manual clock.
class ManualClockEngineFixture : public EngineFixture {
 protected:
  std::shared_ptr<plat::ManualClock> manual_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock_{manual_};
};

}  // namespace engine_test
