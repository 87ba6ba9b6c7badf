/*
 * Drives a capture device from two threads. The caller's thread opens the device, creates the
 * capture thread and closes the device after joining it; the capture thread starts and stops the
 * capture itself and pulls the frames. lock_ is held for a whole delivery pass and for a format
 * change, so the frame size and channel count stay fixed within a pass. Each frame is read into a
 * downstream buffer, stamped, freed of its offset, scaled, metered and delivered, in that order.
 */
#include "avkit/comp/libSpeechEngine/CAudCapBase.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace kavo_cap_base {
constexpr uint32_t kWaitMs = 500;
// Origin marks of a captured frame: made here and "received" from the
// device, as the graph's consumers of capture expect.
constexpr uint32_t kFrameFlags = 0xC;
// The two weights add up to 1, so the estimate settles on a steady offset. With a constant offset
// of 100 it goes 15, 27.75 and on towards 100.
constexpr float kDcKeep = 0.85f;
constexpr float kDcTake = 0.15f;


// The capture threads' wait counters, shared by every capture node of the
// process: one time-out in 13 is logged, and 300 wakes in a row start the
// count afresh.
KavoWaitTimeoutLog& WaitCounters() {
  static KavoWaitTimeoutLog counters;
  return counters;
}

// Duration in 100 ns units of `bytes` of 16-bit PCM.
int64_t Duration(int64_t bytes, int32_t rate, int32_t channels) {
  // A rate of 0, as before the first format, would divide by zero. Otherwise 1920 bytes of mono at
  // 48000 Hz are 960 samples, and 960 × 10000000 / 48000 = 200000 units, or 20 ms.
  if (rate <= 0 || channels <= 0) return 0;
  return bytes / (2 * channels) * 10000000 / rate;
}
}  // namespace kavo_cap_base

namespace kcb = kavo_cap_base;

CAudCapBase::CAudCapBase(const char* name) : CPushSrcParserBase(name) { limiter_.SetupPresetA(); }

CAudCapBase::~CAudCapBase() {
  StopDevice();
  Join();
  if (outType_ != nullptr) outType_->Release();
}

void CAudCapBase::ResetWaitCounters() { kcb::WaitCounters().Reset(); }

int32_t CAudCapBase::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0) return KAVO_INVALID_ARG;
  return KavoDeviceFormatType(index, out);
}

int32_t CAudCapBase::CheckFormat(const CParStrmType* type) {
  return KavoCheckDeviceFormat(type);
}

int32_t CAudCapBase::SetOutputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  // The virtual check runs before anything changes, so a refused type leaves the old one in force.
  // A null type that passes clears the output type, while rate_ and channels_ keep their last
  // values.
  if (CheckFormat(type) != 0) return KAVO_GENERIC_ERROR;
  CSysAutoLock lock(lock_);
  if (outType_ != nullptr) outType_->Release();
  outType_ = nullptr;
  if (type == nullptr) return KAVO_OK;
  // The node keeps its own clone, so the caller may release its type right after this call.
  type->Clone(&outType_);
  rate_ = type->AudioInfo()->sampleRate;
  // dc_ has two entries and is indexed by channel, so the count must stay within 1 and 2.
  channels_ = std::clamp(type->AudioInfo()->channels, 1, 2);
  samplesPerFrame_ = static_cast<int32_t>(rate_ * 0.02);
  CKAVOEngineStat& stat = KavoEngineStat();
  StoreEngineStatWord(stat.captureFormat[0], rate_);
  StoreEngineStatWord(stat.captureFormat[1], type->AudioInfo()->channels);
  limiter_.channels = channels_;
  limiter_.sampleRate = rate_;
  limiter_.SetupPresetA();
  return KAVO_OK;
}

int32_t CAudCapBase::GetOutputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0 || mode == nullptr) return KAVO_INVALID_ARG;
  // Push is the only mode offered, so the enumeration ends after index 0.
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = KAVO_MODE_PUSH;
  return KAVO_OK;
}

int32_t CAudCapBase::SetOutputMode(int32_t pin, int32_t mode) {
  if (pin != 0) return KAVO_INVALID_ARG;
  return mode == KAVO_MODE_NONE || mode == KAVO_MODE_PUSH ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CAudCapBase::GetOutputOwner(int32_t pin, tagStreamOwner* owner) {
  if (pin != 0 || owner == nullptr) return KAVO_INVALID_ARG;
  *owner = owner_;
  return KAVO_OK;
}

int32_t CAudCapBase::SetOutputOwner(int32_t pin, const tagStreamOwner* owner) {
  if (pin != 0 || owner == nullptr) return KAVO_INVALID_ARG;
  owner_ = *owner;
  return KAVO_OK;
}

int32_t CAudCapBase::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  CSysAutoLock lock(lock_);
  // The buffer size comes from the type, so a type must be set before the graph asks for it.
  if (outType_ == nullptr) return KAVO_GENERIC_ERROR;
  *info = tagPinAllocInfo{1, KavoPcmFrameBytes(outType_), 0};
  return KAVO_OK;
}

int32_t CAudCapBase::SetOutputFormat(int32_t sampleRate, int32_t channels) {
  CSysAutoLock lock(lock_);
  if (outType_ != nullptr && outType_->AudioInfo()->sampleRate == sampleRate &&
      outType_->AudioInfo()->channels == channels) {
    return KAVO_OK;
  }
  CParStrmType* type = nullptr;
  if (CPCMStrmType::Create(&type, sampleRate, channels, 16, kKavoFrameDuration20ms) != KAVO_OK || type == nullptr) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Error][CAudCapBase][SetOutputFormat]: Create new Type Failed\n");
    return KAVO_GENERIC_ERROR;
  }
  // SetOutputType takes lock_ again while this method holds it, so the lock has to allow re-entry
  // by the same thread.
  const int32_t r = SetOutputType(0, type);
  // Drops the local reference on success and failure alike, as SetOutputType works on a clone.
  type->Release();
  if (r != KAVO_OK) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Error][CAudCapBase][SetOutputFormat]: Set Output Type Failed\n");
    return r;
  }
  if (IsThreadRunning()) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][CAudCapBase][SetOutputFormat]: Capture-thread is running, Reinitialize\n");
  }
  return KAVO_OK;
}

int32_t CAudCapBase::StartDevice() {
  if (outType_ == nullptr) return KAVO_GENERIC_ERROR;
  int32_t result = KAVO_OK;
  {
    CSysAutoLock lock(lock_);
    if (!enabled_.load() || running_.load()) return KAVO_OK;
    stopping_.store(false);
    clockStarted_ = false;
    // Removes signals left from the previous run, such as the one StopDevice sends to wake the
    // thread.
    semaphore_.Reset();
    frames_.store(0);
    if (OpenDevice() != 0) {
      // Called even though the open failed, so a subclass must be able to close a device that is
      // only partly open or not open at all.
      CloseDevice();
      // The thread is created only once the device is open, because Run begins with StartCapture.
      result = KAVO_ERR_CAPTURE_OPEN;
    } else if (Create() != 0) {
      result = KAVO_ERR_CAPTURE_THREAD;
    } else {
      // Without the privilege the thread runs at normal priority; that is
      // no reason to go without the microphone.
      TimeCriticalPriority();
      running_.store(true);
    }
  }
  if (result == KAVO_ERR_CAPTURE_THREAD) {
    // This cleanup runs after lock_ is given up. Run takes the same lock after its wait, so
    // joining while holding it could block both threads.
    stopping_.store(true);
    semaphore_.Signal();
    Join();
    CloseDevice();
  }
  if (result != KAVO_OK) KAVOLogPrint(1, __FILE__, __LINE__, "[WARNING]  InDev -- Input Device not available !!\n");
  return result;
}

int32_t CAudCapBase::StopDevice() {
  if (!running_.load()) return KAVO_OK;
  {
    CSysAutoLock lock(lock_);
    // Set under the lock, so a delivery pass in progress finishes first and the thread sees the
    // flag at its next check.
    stopping_.store(true);
  }
  // Wakes the thread at once; otherwise the stop could take up to the 500 ms wait.
  semaphore_.Signal();
  Join();
  CloseDevice();
  // Cleared last, so a StartDevice call made while the device is closing finds it still running
  // and does not open it a second time.
  running_.store(false);
  return KAVO_OK;
}

int32_t CAudCapBase::ReadCapture(uint8_t* destination, int32_t length, int32_t* delayBytes) {
  if (delayBytes != nullptr) *delayBytes = 0;
  return ReadCapturedData(destination, length);
}

void CAudCapBase::ApplyVolume(CDatBuf* buffer) { KavoApplyDeviceVolume(buffer, GetSoftwareGain()); }

void CAudCapBase::DeliverEndOfStream() {
  if (Notify() == nullptr) return;
  CDatBuf* buf = nullptr;
  if (Notify()->GetOutputBuffer(0, &buf) != KAVO_OK || buf == nullptr) return;
  buf->length = 0;
  buf->flags = KAVO_BUF_END_OF_STREAM;
  // The block has no samples. Its time is the sample clock, which already stands at the end of the
  // last frame.
  buf->timestamp = clock_.load();
  Notify()->Deliver(0, buf);
  buf->Release();
}

void CAudCapBase::StampFrame(CDatBuf* buf, int32_t bytes, int32_t delayBytes, bool first) {
  const int64_t now = plat::Clock::current().unixMillis() * 10000;
  // Steps back from now by the frame and by what the device still holds behind it. With 1920 bytes
  // each, mono at 48000 Hz, that is 400000 units, so the frame began 40 ms ago.
  const int64_t captured = now - kcb::Duration(int64_t{delayBytes} + bytes, rate_, channels_);
  if (!clockStarted_) {
    // A restart continues a clock that is ahead of the device's time
    // rather than stepping it back.
    if (!(clockEverStarted_ && clock_.load() >= captured)) clock_.store(std::max<int64_t>(captured, 0));
    clockStarted_ = true;
    clockEverStarted_ = true;
  }
  buf->timestamp = clock_.load();
  buf->arrivalTime = captured;
  // The clock moves on by the sample count alone: 1920 bytes of mono at 48000 Hz add 200000.
  // Irregular wake-ups therefore show up in arrivalTime but not in timestamp.
  clock_.fetch_add(kcb::Duration(bytes, rate_, channels_));
  buf->flags = kcb::kFrameFlags;
  if (first) {
    buf->flags |= KAVO_BUF_NEW_FORMAT;
    buf->SetMediaType(outType_);
  }
}

void CAudCapBase::RemoveDc(CDatBuf* buf) {
  auto* s = reinterpret_cast<int16_t*>(buf->Payload());
  const int32_t frames = buf->length / (2 * channels_);
  if (s == nullptr || frames <= 0) return;
  for (int32_t c = 0; c < channels_; ++c) {
    double sum = 0;
    for (int32_t i = 0; i < frames; ++i) sum += s[i * channels_ + c];
    // Each channel's mean is folded into its running estimate before the subtraction, so a frame
    // is corrected with its own share included. The estimate carries over to the next frame, which
    // avoids a jump at the frame border.
    dc_[c] = kcb::kDcKeep * dc_[c] + kcb::kDcTake * static_cast<float>(sum / frames);
    for (int32_t i = 0; i < frames; ++i) {
      const float v = static_cast<float>(s[i * channels_ + c]) - dc_[c];
      // Subtracting a negative estimate can leave the 16-bit range: 32767 with an estimate of -15
      // gives 32782, which is held at 32767.
      s[i * channels_ + c] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
  }
}

void CAudCapBase::MeterFrame(const CDatBuf* buf) {
  int16_t maxima[kMeterPeriods];
  // FeedMeter answers true only when a full set of maxima is ready; on other frames nothing is
  // logged or stored.
  if (!FeedMeter(reinterpret_cast<const int16_t*>(buf->Payload()), buf->length / 2, maxima)) return;
  KAVOLogPrint(1, __FILE__, __LINE__, "InDevMeter: %d, %d, %d, %d, %d\n", maxima[0], maxima[1], maxima[2],
               maxima[3], maxima[4]);
  KavoStoreMeterHistory(KavoEngineStat().captureMeter, maxima);
}

void CAudCapBase::DeliverWaitingFrames(bool* first) {
  if (Notify() == nullptr || outType_ == nullptr) return;
  // Keeps going until no buffer is to be had, the buffer is smaller than a frame, or the device
  // has no whole frame left. One signal can thus deliver several frames.
  while (true) {
    const int32_t bytes = KavoPcmFrameBytes(outType_);
    CDatBuf* buf = nullptr;
    if (Notify()->GetOutputBuffer(0, &buf) != KAVO_OK || buf == nullptr) return;
    int32_t delay = 0;
    const bool room = buf->Capacity() >= bytes;
    const int32_t got = room ? ReadCapture(buf->Payload(), bytes, &delay) : 0;
    if (got <= 0) {
      // *first is still untouched here, so the format announcement waits for the first frame that
      // is really read.
      buf->Release();
      return;
    }
    buf->length = got;
    StampFrame(buf, got, delay, *first);
    // The offset goes before the gains, which would otherwise amplify it and bring clipping
    // closer.
    RemoveDc(buf);
    ApplyVolume(buf);
    // A second, separate factor on top of the volume: a software gain of 0.5 and an input gain of
    // 0.5 leave a quarter of the level. The meter follows, so it shows what is sent on.
    KavoApplyDeviceVolume(buf, gain_.load());
    MeterFrame(buf);
    *first = false;
    Notify()->Deliver(0, buf);
    buf->Release();
    frames_.fetch_add(1);
  }
}

int32_t CAudCapBase::Run() {
  // The thread ends here without an end-of-stream block. running_ is not cleared by this path, so
  // StopDevice still joins the thread and closes the device.
  if (StartCapture() != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] CAudCapBase -- SysThreadProc, Start Capture Failed.\n");
    return 0;
  }
  if (sink_ != nullptr) sink_->OnEngineEvent(kKavoEventCaptureStarted, 0, 0);
  bool first = true;
  KavoWaitTimeoutLog& counters = kcb::WaitCounters();
  while (true) {
    // A time-out is only counted and perhaps logged; the loop then goes on to the same delivery
    // pass. Frames whose signal was missed therefore wait 500 ms at most before the thread looks
    // for them.
    if (!semaphore_.Wait(kcb::kWaitMs)) {
      if (counters.OnTimeout()) {
        KAVOLogPrint(2, __FILE__, __LINE__, "Capture -- Wait time out, %lu, Category: %s.\n",
                     static_cast<unsigned long>(plat::Clock::current().unixMillis()),
                     GetAudioSessionCategoryName());
      }
    } else {
      counters.OnSignal();
    }
    CSysAutoLock lock(lock_);
    if (stopping_.load()) {
      // The closing block goes out before capture stops, and frames still in the device are not
      // read any more.
      DeliverEndOfStream();
      StopCapture();
      return 0;
    }
    DeliverWaitingFrames(&first);
  }
}
