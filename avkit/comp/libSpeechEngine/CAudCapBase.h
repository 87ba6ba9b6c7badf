// CAudCapBase: the base of the audio engine's capture device nodes. A
// source node with one output pin and a capture thread of its own: the
// subclass supplies the device primitives (open, close, start and stop
// capture, read captured data, check a format, apply the volume); the base
// starts and stops them in order and, each time the capture semaphore is
// signalled, takes the frames waiting on the device and delivers them
// downstream, the first with its media type. The semaphore's 500 ms wait
// runs on plat::Clock.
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

// Start results.
inline constexpr int32_t KAVO_ERR_CAPTURE_OPEN = static_cast<int32_t>(0x80010001u);
inline constexpr int32_t KAVO_ERR_CAPTURE_THREAD = static_cast<int32_t>(0x80010002u);
// The engine event raised once capture runs.
inline constexpr int32_t kKavoEventCaptureStarted = 1004;

class CAudCapBase : public CPushSrcParserBase, public CSysThread, public CAudDevBase {
 public:
  explicit CAudCapBase(const char* name);
  ~CAudCapBase() override;

  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetOutputMode(int32_t pin, int32_t mode) override;
  int32_t GetOutputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetOutputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t Start() override;
  int32_t Stop() override;

  // Makes the output type (rate, channels, 16 bits, 20 ms) unless it is
  // that already.
  virtual int32_t SetOutputFormat(int32_t sampleRate, int32_t channels);

  // The device primitives.
  virtual int32_t OpenDevice() = 0;
  virtual int32_t CloseDevice() = 0;
  virtual int32_t StartCapture() = 0;
  virtual int32_t StopCapture() = 0;
  // Bytes read (`length` or 0).
  virtual int32_t ReadCapturedData(uint8_t* destination, int32_t length) = 0;
  virtual int32_t CheckFormat(const CParStrmType* type) = 0;
  virtual void ApplyVolume(CDatBuf* buffer) = 0;

  void SetEnabled(bool enabled) { enabled_.store(enabled); }
  // The input gain applied to every frame after the device's volume (1.0
  // at creation).
  void SetGainFactor(float factor) { gain_.store(factor); }
  float GainFactor() const { return gain_.load(); }
  // A capture option the graph stores for the device.
  void SetCaptureOption(int32_t option) { option_.store(option); }
  int32_t CaptureOption() const { return option_.load(); }
  void SetEngineSink(CEngineEventSink* sink) { sink_ = sink; }
  bool IsRunning() const { return running_.load(); }
  bool IsStopping() const { return stopping_.load(); }
  const CParStrmType* OutputType() const { return outType_; }
  // Frames delivered since the last Start.
  int64_t FramesDelivered() const { return frames_.load(); }

 protected:
  void SignalCapture() { semaphore_.Signal(); }
  int32_t Run() override;
  CSysLock& BaseLock() { return lock_; }

 private:
  void DeliverEndOfStream();
  void DeliverWaitingFrames(bool* first);

  CSysLock lock_;
  CSysSemaphore semaphore_;
  CParStrmType* outType_ = nullptr;
  tagStreamOwner owner_{-1, -1, -1};
  std::atomic<bool> enabled_{true};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int64_t> frames_{0};
  std::atomic<float> gain_{1.0f};
  std::atomic<int32_t> option_{0};
  CEngineEventSink* sink_ = nullptr;
  int64_t timestamp_ = 0;
};
