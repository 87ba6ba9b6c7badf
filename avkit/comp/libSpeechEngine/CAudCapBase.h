// CAudCapBase: the base of the audio engine's capture device nodes. A
// source node with one output pin and a capture thread of its own: the
// subclass supplies the device primitives (open, close, start and stop
// capture, read captured data, the formats it takes); the base starts and
// stops them in order and, each time the capture semaphore is signalled,
// cuts what the device holds into 20 ms frames, stamps them on a sample
// clock that never runs backwards, removes the DC offset, applies the
// software gain and the graph's input gain, keeps the peak meter (one
// "InDevMeter" line per 500 frames) and pushes each frame downstream, the
// first after a start with its type. At stop the thread hands on one
// end-of-stream block. The 500 ms waits run on plat::Clock; the wait
// counters that rate-limit the time-out line are process-wide.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"
#include "avkit/comp/libSpeechEngine/CAudDevBase.h"
#include "avkit/comp/libSpeechEngine/SumLimiter.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CParStrmType;
class CDatBuf;

// Start results.
inline constexpr int32_t KAVO_ERR_CAPTURE_OPEN = static_cast<int32_t>(0x80010001u);
inline constexpr int32_t KAVO_ERR_CAPTURE_THREAD = static_cast<int32_t>(0x80010002u);
// The engine event raised once capture runs.
inline constexpr int32_t kKavoEventCaptureStarted = 1004;

class CAudCapBase : public CPushSrcParserBase, public CSysThread, public CAudDevBase {
 public:
  // Entries of the device format table the base offers and takes.
  static constexpr int32_t kFormatCount = kKavoDeviceFormatCount;

  explicit CAudCapBase(const char* name);
  ~CAudCapBase() override;

  // Index 0..9: the format table's rows (16 bits, 20 ms).
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetOutputMode(int32_t pin, int32_t mode) override;
  int32_t GetOutputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetOutputOwner(int32_t pin, const tagStreamOwner* owner) override;
  // -1 without an output type, else one buffer of one frame.
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  // The graph's start and stop run the device.
  int32_t Start() override { return StartDevice(); }
  int32_t Stop() override { return StopDevice(); }

  // Makes the output type (rate, channels, 16 bits, 20 ms) unless it is
  // that already.
  virtual int32_t SetOutputFormat(int32_t sampleRate, int32_t channels);
  // Opens the device and starts the capture thread: 0 (also when not
  // enabled or already running), -1 without an output type,
  // 0x80010001 when the device does not open, 0x80010002 without a thread.
  int32_t StartDevice();
  // Ends the thread (after its end-of-stream block) and closes the device.
  int32_t StopDevice();
  // Stores the enabled flag; a disabled node does not start.
  void Enable(bool on) { enabled_.store(on); }
  bool IsEnabled() const { return enabled_.load(); }
  void SetEnabled(bool enabled) { Enable(enabled); }

  // Accepts a null type, or PCM 16-bit of a table row (0), else -1. The
  // device classes narrow it.
  virtual int32_t CheckFormat(const CParStrmType* type);
  // The device primitives.
  virtual int32_t OpenDevice() = 0;
  virtual int32_t CloseDevice() = 0;
  virtual int32_t StartCapture() = 0;
  virtual int32_t StopCapture() = 0;
  // Bytes read (`length` or 0 while a whole frame is not there yet).
  virtual int32_t ReadCapturedData(uint8_t* destination, int32_t length) = 0;
  // The same with the bytes still held in the device behind the frame
  // read (none unless the device says so).
  virtual int32_t ReadCapture(uint8_t* destination, int32_t length, int32_t* delayBytes);
  // The software gain step (scaled and clipped when the gain is not 1);
  // the device classes may fold their own device gain in.
  virtual void ApplyVolume(CDatBuf* buffer);

  // The input gain applied to every frame after the volume (1.0 at
  // creation).
  void SetGainFactor(float factor) { gain_.store(factor); }
  float GainFactor() const { return gain_.load(); }
  // A capture option the graph stores for the device.
  void SetCaptureOption(int32_t option) { captureOption_.store(option); }
  int32_t CaptureOption() const { return captureOption_.load(); }
  void SetEngineSink(CEngineEventSink* sink) { sink_ = sink; }
  bool IsRunning() const { return running_.load(); }
  bool IsStopping() const { return stopping_.load(); }
  const CParStrmType* OutputType() const { return outType_; }
  // Frames delivered since the last start.
  int64_t FramesDelivered() const { return frames_.load(); }
  // The sample clock (100 ns units) the next frame is stamped with.
  int64_t SampleClock() const { return clock_.load(); }
  const CSumLimiter& Limiter() const { return limiter_; }
  // The running DC estimate of channel `c` (0 or 1).
  float DcEstimate(int32_t c) const { return dc_[c & 1]; }

  // Tests: the process-wide wait counters back to their start.
  static void ResetWaitCounters();

 protected:
  void SignalCapture() { semaphore_.Signal(); }
  int32_t Run() override;
  CSysLock& BaseLock() { return lock_; }

 private:
  void DeliverEndOfStream();
  // Hands on every whole frame the device holds; false when it could not
  // get a block.
  void DeliverWaitingFrames(bool* first);
  void StampFrame(CDatBuf* buf, int32_t bytes, int32_t delayBytes, bool first);
  void RemoveDc(CDatBuf* buf);
  void MeterFrame(const CDatBuf* buf);

  CSysLock lock_;
  CSysSemaphore semaphore_;
  CParStrmType* outType_ = nullptr;
  tagStreamOwner owner_{-1, -1, -1};
  std::atomic<bool> stopping_{false};
  bool clockStarted_ = false;
  bool clockEverStarted_ = false;
  std::atomic<bool> enabled_{true};
  std::atomic<bool> running_{false};
  std::atomic<int64_t> clock_{0};
  // DC removal: the running value per channel and the format.
  float dc_[2] = {0.0f, 0.0f};
  int32_t samplesPerFrame_ = 0;
  int32_t channels_ = 1;
  int32_t rate_ = 0;
  CSumLimiter limiter_;
  std::atomic<int64_t> frames_{0};
  std::atomic<float> gain_{1.0f};
  std::atomic<int32_t> captureOption_{0};
  CEngineEventSink* sink_ = nullptr;
};
