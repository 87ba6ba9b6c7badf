// CAudRndBase: the base of the audio engine's render device nodes. A sink
// node with one input pin, a render thread and four states (STOPPED,
// STARTING, STARTED, STOPPING). In the device-driven mode (2) the thread
// starts the device, raises engine event 1005 and waits on the render
// semaphore (which the device's callback signals) until it is asked to
// stop; the device's callback pulls the data itself. In push mode each
// buffer handed in is written through the subclass's device write. The
// semaphore's 500 ms wait runs on plat::Clock.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "avkit/comp/libSpeechEngine/CAudDevBase.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CParStrmType;
class CDatBuf;

inline constexpr int32_t KAVO_ERR_RENDER_OPEN = static_cast<int32_t>(0x80010003u);
inline constexpr int32_t KAVO_ERR_RENDER_THREAD = static_cast<int32_t>(0x80010004u);
inline constexpr int32_t kKavoEventRenderStarted = 1005;

// Render modes.
inline constexpr int32_t kAudRndModePush = 0;
inline constexpr int32_t kAudRndModeDeviceDriven = 2;

class CAudRndBase : public CAudDevBase, public CRndBase, public CSysThread {
 public:
  enum State : int32_t { STOPPED = 0, STARTING = 1, STARTED = 2, STOPPING = 3 };

  explicit CAudRndBase(const char* name);
  ~CAudRndBase() override;

  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetInputMode(int32_t pin, int32_t mode) override;
  int32_t GetInputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetInputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override;
  int32_t Uninit() override;
  int32_t Start() override;
  int32_t Stop() override;

  // Replaces the input type by a PCM type (rate, channels, 16 bits, 20 ms)
  // unless it is that already.
  virtual int32_t SetInputFormat(int32_t sampleRate, int32_t channels);
  void SetRenderMode(int32_t mode) { mode_ = mode; }
  int32_t RenderMode() const { return mode_; }

  // The device primitives.
  virtual int32_t OpenDevice() = 0;
  virtual int32_t CloseDevice() = 0;
  virtual int32_t StartDevice() = 0;
  virtual int32_t StopDevice() = 0;
  virtual int32_t WriteDevice(const uint8_t* data, int32_t length, int32_t* out) = 0;
  virtual int32_t CheckFormat(const CParStrmType* type) = 0;
  virtual void ApplyVolume(CDatBuf* buffer) = 0;

  State GetState() const { return state_.load(); }
  // From a successful Start to Stop.
  bool IsRunning() const { return running_.load(); }
  bool IsStopping() const { return stopping_.load(); }
  // The time of the next buffer in 100 ns units.
  int64_t CurrentTime() const { return currentTime_; }
  const CParStrmType* InputType() const { return inType_; }
  // The largest absolute sample value seen since the last Start.
  int32_t OutputPeak() const { return peak_.load(); }
  void SetEngineSink(CEngineEventSink* sink) { sink_ = sink; }

 protected:
  void SignalRender() { semaphore_.Signal(); }
  int32_t Run() override;
  void SetState(State state);
  // Lets the output meter see a buffer and moves the current time on.
  void MeterOutput(const CDatBuf* buffer);
  CSysLock& BaseLock() { return lock_; }

 private:
  CSysLock lock_;
  CSysSemaphore semaphore_;
  CParStrmType* inType_ = nullptr;
  tagStreamOwner owner_{-1, -1, -1};
  int32_t mode_ = kAudRndModeDeviceDriven;
  std::atomic<State> state_{STOPPED};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int32_t> peak_{0};
  int64_t currentTime_ = 0;
  CEngineEventSink* sink_ = nullptr;
};
