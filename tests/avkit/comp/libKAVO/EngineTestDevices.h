// Devices that stand in for the audio unit nodes where a test or a bench
// drives the engine's graph by hand: a capture node that delivers the
// frames it is handed (and may hold its start, so the engine is not ready
// yet), and a render node that pulls one frame when asked. The graph gets
// them through its device factories: TestDeviceChoice says, for the next
// graph to be built, which kind takes a test device (the other keeps the
// built-in one). No GoogleTest here: the bench uses it too.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libSpeechEngine/CAudCapBase.h"
#include "avkit/comp/libSpeechEngine/CAudRndBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace engine_test_devices {

// The format both test devices offer and take.
struct TestFormat {
  int32_t rate = 16000;
  int32_t channels = 1;
  int32_t FrameBytes() const { return rate * channels / 25; }
};

inline bool TakesFormat(const CParStrmType* type, const TestFormat& format) {
  return type == nullptr || (type->IsPCM() && type->AudioInfo()->sampleRate == format.rate &&
                             type->AudioInfo()->channels == format.channels);
}

// What both test devices answer alike: one device of full volume, and
// the one format.
template <class DeviceBase>
class TestDevice : public DeviceBase {
 public:
  TestDevice(const char* name, TestFormat format) : DeviceBase(name), format_(format) {}

  int32_t CheckFormat(const CParStrmType* type) override { return TakesFormat(type, format_) ? 0 : -1; }
  void ApplyVolume(CDatBuf*) override {}
  int32_t GetDeviceCount() override { return 1; }
  int32_t GetDevName(int32_t, char*, int32_t, char*, int32_t) override { return 0; }
  int32_t SelDev(int32_t) override { return 0; }
  int32_t GetSelectedDevice() override { return 0; }
  int32_t SetVolume(uint32_t) override { return 0; }
  uint32_t GetVolume() override { return 0xFFFF; }
  int32_t OpenDevice() override { return 0; }
  int32_t CloseDevice() override { return 0; }

 protected:
  // The one type a device of the format offers.
  int32_t OfferedType(int32_t pin, int32_t index, CParStrmType** out) const {
    if (pin != 0 || out == nullptr) return KAVO_INVALID_ARG;
    if (index != 0) return KAVO_NO_MORE_ITEM;
    return CPCMStrmType::Create(out, format_.rate, format_.channels, 16, kKavoFrameDuration20ms);
  }
  const TestFormat format_;
};

class TestCaptureDevice : public TestDevice<CAudCapBase> {
 public:
  explicit TestCaptureDevice(TestFormat format) : TestDevice("TestCapture", format) {}
  ~TestCaptureDevice() override {
    Stop();
    Join();
  }

  // Queues one frame for the capture thread.
  void PushFrame(const std::vector<int16_t>& samples) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
      queue_.insert(queue_.end(), bytes, bytes + samples.size() * 2);
    }
    SignalCapture();
  }
  // While held, the capture thread waits before starting its device (and
  // before the engine hears that capture runs).
  void HoldStart(bool hold) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = hold;
    cond_.notify_all();
  }

  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override {
    return OfferedType(pin, index, out);
  }
  int32_t Stop() override {
    HoldStart(false);
    return CAudCapBase::Stop();
  }
  // Like the audio unit's capture node, its format is its own.
  int32_t SetOutputFormat(int32_t, int32_t) override { return KAVO_OK; }
  int32_t StartCapture() override {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [this] { return !hold_ || IsStopping(); });
    return 0;
  }
  int32_t StopCapture() override { return 0; }
  int32_t ReadCapturedData(uint8_t* destination, int32_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (length <= 0 || queue_.size() < static_cast<size_t>(length)) return 0;
    std::copy(queue_.begin(), queue_.begin() + length, destination);
    queue_.erase(queue_.begin(), queue_.begin() + length);
    return length;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<uint8_t> queue_;
  bool hold_ = false;
};

class TestRenderDevice : public TestDevice<CAudRndBase> {
 public:
  explicit TestRenderDevice(TestFormat format) : TestDevice("TestRender", format) {
    SetRenderMode(kAudRndModeDeviceDriven);
  }
  ~TestRenderDevice() override {
    Stop();
    Join();
  }

  // Pulls one frame from the graph, as the device's callback would: true
  // with its samples, false when the graph had none.
  bool PullFrame(std::vector<int16_t>* out) {
    CParserNotify* notify = Notify();
    if (notify == nullptr || GetState() != STARTED) return false;
    CDatBuf* buffer = nullptr;
    if (notify->GetInputBuffer(0, &buffer) != KAVO_OK || buffer == nullptr) return false;
    buffer->flags = 4;
    const int32_t r = notify->PullInput(0, buffer, 0);
    const bool ok = r == KAVO_OK && buffer->Payload() != nullptr && buffer->length > 0;
    if (ok && out != nullptr) {
      const auto* samples = reinterpret_cast<const int16_t*>(buffer->Payload());
      out->assign(samples, samples + buffer->length / 2);
    }
    buffer->Release();
    return ok;
  }

  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override {
    return OfferedType(pin, index, out);
  }
  int32_t StartDevice() override { return 0; }
  int32_t StopDevice() override { return 0; }
  int32_t WriteDevice(const uint8_t*, int32_t length, int32_t* out) override {
    if (out != nullptr) *out = length;
    return 0;
  }
};

// Which devices the next graph gets. Set it before the configuration is
// realised; the factories read it while the graph is built.
struct TestDeviceChoice {
  bool testCapture = true;
  bool testRender = true;
  TestFormat format;
};

inline TestDeviceChoice& NextDevices() {
  static TestDeviceChoice choice;
  return choice;
}

inline CAudCapBase* MakeTestCapture(CQTTopo*) {
  return NextDevices().testCapture ? new TestCaptureDevice(NextDevices().format) : nullptr;
}

inline CAudRndBase* MakeTestRender(CQTTopo*) {
  return NextDevices().testRender ? new TestRenderDevice(NextDevices().format) : nullptr;
}

// Registers the test factories ahead of the built-in ones while alive.
class ScopedTestDevices {
 public:
  ScopedTestDevices() {
    NextDevices() = TestDeviceChoice{};
    CQTTopo::RegisterCaptureFactory(&MakeTestCapture);
    CQTTopo::RegisterRenderFactory(&MakeTestRender);
  }
  ~ScopedTestDevices() {
    CQTTopo::UnregisterCaptureFactory(&MakeTestCapture);
    CQTTopo::UnregisterRenderFactory(&MakeTestRender);
    NextDevices() = TestDeviceChoice{};
  }
  ScopedTestDevices(const ScopedTestDevices&) = delete;
  ScopedTestDevices& operator=(const ScopedTestDevices&) = delete;
};

inline TestCaptureDevice* TestCaptureOf(CQTTopo* topo) {
  return topo != nullptr ? dynamic_cast<TestCaptureDevice*>(topo->CaptureDevice()) : nullptr;
}

inline TestRenderDevice* TestRenderOf(CQTTopo* topo) {
  return topo != nullptr ? dynamic_cast<TestRenderDevice*>(topo->RenderDevice()) : nullptr;
}

}  // namespace engine_test_devices
