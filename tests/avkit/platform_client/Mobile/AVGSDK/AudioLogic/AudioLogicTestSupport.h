// Test help for the room audio logic: a logic bound to a real media engine
// whose audio engine is the media engine tests' fake (with the volumes and
// the levels it answers settable), a sink that writes down what the logic reports and on which
// thread, the main loop bound to the test's thread and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"

namespace audiologictest {

// The fake audio engine with the volumes and levels it answers set by the
// test.
class NotingAudioEngine : public mediaenginetest::FakeAudioEngine {
 public:
  int32_t GetCapDevVol(int32_t* v) override { return *v = micVolume, 0; }
  int32_t GetCapDevLvl(int32_t* v) override { return *v = micLevel, 0; }
  // How many calls begin with `prefix`.
  int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& call : Calls()) n += call.rfind(prefix, 0) == 0;
    return n;
  }
  int32_t micVolume = 30000;
  int32_t micLevel = 3;
};

using NotingFactory = mediaenginetest::FakeFactoryOf<NotingAudioEngine>;

// What the logic reported, as text: "start <id> <code>", "stop <id> <code>",
// "switch started|stopped|added|removed", "issue <kind>".
class RecordingAudioSink : public IAudioSink {
 public:
  explicit RecordingAudioSink(CXPTaskBase* work) : work_(work) {}
  void OnDeviceStart(const char* id, int32_t code) override { add("start " + std::string(id) + " " + std::to_string(code)); }
  void OnDeviceStop(const char* id, int32_t code) override { add("stop " + std::string(id) + " " + std::to_string(code)); }
  void OnUserSwitch(const std::vector<uint64_t>& started, const std::vector<uint64_t>& stopped,
                    const std::vector<uint64_t>& blacklisted, const std::vector<uint64_t>& unblacklisted) override {
    add("switch " + join(started) + "|" + join(stopped) + "|" + join(blacklisted) + "|" + join(unblacklisted));
  }
  void OnDetectAudioDataIssue(int32_t kind) override { add("issue " + std::to_string(kind)); }

  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(reports_);
    return out;
  }
  // Whether every report so far came on the work thread.
  bool AllOnWorkThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return offThread_ == 0;
  }
  // Whether the last report came on the work thread.
  bool LastOnWorkThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastOnWork_;
  }

 private:
  void add(const std::string& report) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastOnWork_ = work_->IsLoopThread();
    if (!lastOnWork_) ++offThread_;
    reports_.push_back(report);
  }
  static std::string join(const std::vector<uint64_t>& ids) {
    std::string out;
    for (uint64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
  }
  CXPTaskBase* work_;
  std::mutex mutex_;
  std::vector<std::string> reports_;
  int offThread_ = 0;
  bool lastOnWork_ = false;
};

// Destroys the logic, lets its posted calls run out and drops it.
inline void DestroyLogic(CAVGAudioLogic* logic) {
  logic->Destroy();
  ASSERT_TRUE(xptasktest::runOn(logic->GetWorkTask(), [] {}));
  logic->Release();
}

class AudioLogicFixture : public ::testing::Test {
 protected:
  AudioLogicFixture() : clock_(std::make_shared<plat::ManualClock>()), scoped_(clock_) {}
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    ASSERT_EQ(GetMainThreadHelp()->Init(), 1);
    LogWriter::GetInstance()->SetLogLevel(5);
    logic_ = new CAVGAudioLogic();
    sink_ = std::make_unique<RecordingAudioSink>(logic_->GetWorkTask());
    ASSERT_TRUE(logic_->Init(engine_.engine, nullptr, sink_.get()));
  }
  void TearDown() override {
    DestroyLogic(logic_);
    plat::MainLoop::main().resetForTesting();
  }
  // Every call posted to the work thread so far has run.
  void Drain() { ASSERT_TRUE(xptasktest::runOn(logic_->GetWorkTask(), [] {})); }
  void AdvanceMs(int64_t ms) {
    clock_->advance(plat::millis(ms));
    ASSERT_TRUE(xptasktest::settle(logic_->GetWorkTask()));
  }
  NotingAudioEngine* Audio() { return NotingFactory::Last(); }

  std::shared_ptr<plat::ManualClock> clock_;
  plat::ScopedClock scoped_;
  roomtest::WriterLines lines_;
  NotingFactory factory_;
  mediaenginetest::EngineRef engine_{0};
  CAVGAudioLogic* logic_ = nullptr;
  std::unique_ptr<RecordingAudioSink> sink_;
};

}  // namespace audiologictest
