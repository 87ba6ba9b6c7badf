// CAudRndBase: the base of the audio engine's render (playout) nodes. A
// sink node with one input pin, a render thread and four states (STOPPED,
// STARTING, STARTED, STOPPING, each change logged). Two input modes:
//  - pull (2): the device's own callback pulls each period from the graph;
//    the thread starts the device, raises engine event 1005 and watches the
//    callback's signals, logging stalls (rate-limited) until stopped;
//  - push (1): upstream pushes blocks into a queue; the thread writes them
//    to the device (volume, level meter), starts the device once more than
//    120 ms are queued in it, fills a dry queue with silence ("Push Mode
//    Break") and, after an end of stream, pads and drains to STOPPED.
// The subclass supplies the device operations. The semaphore waits run on
// plat::Clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"
#include "avkit/comp/libSpeechEngine/CAudDevBase.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

class CParStrmType;
class CDatBuf;

inline constexpr int32_t KAVO_ERR_RENDER_OPEN = static_cast<int32_t>(0x80010003u);
inline constexpr int32_t KAVO_ERR_RENDER_THREAD = static_cast<int32_t>(0x80010004u);
inline constexpr int32_t kKavoEventRenderStarted = 1005;
// Registry event of the push loop's underrun: value 1 the bytes missing
// below the high-water mark.
inline constexpr int32_t kKavoEventRenderDataRequest = 1006;

// Render (input) modes.
inline constexpr int32_t kAudRndModePush = 1;
inline constexpr int32_t kAudRndModeDeviceDriven = 2;

// The render statistics record.
struct KavoRenderStats {
  int32_t sampleRate;
  int32_t channels;
  int32_t bits;
  int32_t blocksWritten;
  int32_t silenceBlocks;
  int32_t blocksQueued;
  int32_t silenceTotal;  // written silence, 10 ms units
  int32_t latency;       // device latency, 10 ms units
};
static_assert(sizeof(KavoRenderStats) == 32);

class CAudRndBase : public CAudDevBase, public CRndBase, public CSysThread {
 public:
  enum State : int32_t { STOPPED = 0, STARTING = 1, STARTED = 2, STOPPING = 3 };
  static constexpr int32_t kFormatCount = kKavoDeviceFormatCount;

  explicit CAudRndBase(const char* name);
  ~CAudRndBase() override;

  // Index 0..9 from the render format table (16 bits, 20 ms).
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  // Index 0 pull, index 1 push.
  int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetInputMode(int32_t pin, int32_t mode) override;
  int32_t GetInputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetInputOwner(int32_t pin, const tagStreamOwner* owner) override;
  // max(1, (one second − the device's capacity + one frame − 1) / frame)
  // buffers of one frame, alignment 2.
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  // Push mode: queues the block (an end of stream ends the queue until the
  // next start); 0.
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override;
  int32_t Uninit() override;
  // Opens the device and starts the render thread in either mode: 0, the
  // open failure, or 0x80010004 without a thread.
  int32_t Start() override;
  int32_t Stop() override;

  // Makes the requested format (rate, channels, 16 bits, 20 ms) unless the
  // input type is that already.
  virtual int32_t SetInputFormat(int32_t sampleRate, int32_t channels);
  void SetRenderMode(int32_t mode) { mode_.store(mode); }
  int32_t RenderMode() const { return mode_.load(); }
  // Every later pushed block is zeroed before it is queued.
  void MutePushedAudio(bool mute) { mutePushed_.store(mute); }
  // The play position (100 ns units), never less than before.
  int64_t PlayPosition();
  int32_t GetRenderStats(KavoRenderStats* out);

  // Accepts a null type or a 16-bit PCM type of the table (0), else -1.
  virtual int32_t CheckFormat(const CParStrmType* type);
  // The playout volume: the software gain, scaled and clipped.
  virtual void ApplyVolume(CDatBuf* buffer);
  // The device operations.
  virtual int32_t OpenDevice() = 0;
  virtual int32_t CloseDevice() = 0;
  virtual int32_t StartDevice() = 0;
  virtual int32_t StopDevice() = 0;
  virtual int32_t WriteDevice(const uint8_t* data, int32_t length, int32_t* out) = 0;
  // The device's buffer capacity, whether it takes data now, and the bytes
  // queued in it (a device that pulls: 0, never, 0).
  virtual int32_t DeviceBufferBytes() { return 0; }
  virtual bool CanAcceptData() { return false; }
  virtual int32_t QueuedDeviceBytes() { return 0; }

  State GetState() const { return state_.load(); }
  // From a successful Start to Stop.
  bool IsRunning() const { return running_.load(); }
  bool IsStopping() const { return stopping_.load(); }
  // The time stamp of the next pulled block (100 ns units).
  int64_t CurrentTime() const { return currentTime_; }
  const CParStrmType* InputType() const { return inType_; }
  const CParStrmType* RequestedFormat() const { return requested_; }
  // 120 ms of the input format in bytes (set at start).
  int32_t HighWaterBytes() const { return highWater_.load(); }
  int32_t QueuedBlocks() { return queue_.Count(); }
  // Waits of the pull-mode thread ended since the start (signal or time-out).
  int64_t PullWaits() const { return pullWaits_.load(); }
  void SetEngineSink(CEngineEventSink* sink) { sink_ = sink; }

 protected:
  void SignalRender() { semaphore_.Signal(); }
  int32_t Run() override;
  void SetState(State state);
  // Lets the output meter see a pulled block and moves the pull time on.
  void MeterOutput(const CDatBuf* buffer);
  CSysLock& BaseLock() { return lock_; }

 private:
  int32_t RunPull();
  int32_t RunPush();
  // Writes one block of the queue (volume, meter, device, time stamps).
  void WriteBlock(CDatBuf* buffer);
  // Writes one block of silence; `padding` marks end-of-stream padding.
  void WriteSilence(bool padding);
  void MeterSamples(const int16_t* samples, int32_t count);
  int64_t BytesDuration(int64_t bytes) const;
  int32_t FrameBytes() const;

  CSysLock lock_;
  CSysLock positionLock_;
  CSysSemaphore semaphore_;
  CParStrmType* inType_ = nullptr;
  CParStrmType* requested_ = nullptr;
  tagStreamOwner owner_{-1, -1, -1};
  std::atomic<int32_t> mode_{kAudRndModeDeviceDriven};
  std::atomic<State> state_{STOPPED};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> endOfStream_{false};
  std::atomic<bool> mutePushed_{false};
  std::atomic<int32_t> highWater_{0};
  CSafeBufQueue queue_;
  std::atomic<int64_t> queueEnd_{0};
  std::vector<uint8_t> silence_;
  int64_t writtenEnd_ = 0;
  int64_t paddingBytes_ = 0;
  std::atomic<int64_t> silenceTotal_{0};
  int64_t position_ = 0;
  std::atomic<int32_t> blocksWritten_{0};
  std::atomic<int32_t> silenceBlocks_{0};
  std::atomic<int32_t> blocksQueued_{0};
  int64_t currentTime_ = 0;
  KavoWaitTimeoutLog timeouts_;
  std::atomic<int64_t> pullWaits_{0};
  CEngineEventSink* sink_ = nullptr;
};
