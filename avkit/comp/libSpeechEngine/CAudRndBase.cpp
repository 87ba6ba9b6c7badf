/*
 * Plays audio through a device that the subclass drives, on one render thread between Start and
 * Stop. In push mode ProcessInput queues blocks and signals the semaphore, and RunPush pops them,
 * applies volume, meters them and writes them to the device. In pull mode the thread only starts
 * the device and watches for signals. The input type must be set before Start, which derives the
 * silence block and the high-water mark from it. Times are in 100 ns units, and the play position
 * combines written time stamps, inserted silence and what the device still holds.
 */
#include "avkit/comp/libSpeechEngine/CAudRndBase.h"

#include <algorithm>

#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace kavo_rnd_base {
// Upper bound on one wait, after which the loops look at the stop flag and the device queue again
// even without a signal.
constexpr uint32_t kWaitMs = 500;
// Indexed by State, so the order must follow that enum.
const char* const kStateNames[] = {"STOPPED ", "STARTING", "STARTED ", "STOPPING"};

}  // namespace kavo_rnd_base

namespace krb = kavo_rnd_base;

CAudRndBase::CAudRndBase(const char* name) : CRndBase(name) {}

CAudRndBase::~CAudRndBase() {
  Stop();
  Join();
  queue_.Clear();
  if (inType_ != nullptr) inType_->Release();
  if (requested_ != nullptr) requested_->Release();
}

void CAudRndBase::SetState(State state) {
  const State old = state_.exchange(state);
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] AudRnd -- State Change [%s -> %s]\n", krb::kStateNames[old],
               krb::kStateNames[state]);
}

int32_t CAudRndBase::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0) return KAVO_INVALID_ARG;
  return KavoDeviceFormatType(index, out);
}

int32_t CAudRndBase::CheckFormat(const CParStrmType* type) {
  return KavoCheckDeviceFormat(type);
}

// Keeps its own clone, so the caller's type stays the caller's. A null type that passes
// CheckFormat clears the input type.
int32_t CAudRndBase::SetInputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (CheckFormat(type) != 0) return KAVO_GENERIC_ERROR;
  CSysAutoLock lock(lock_);
  if (inType_ != nullptr) inType_->Release();
  inType_ = nullptr;
  if (type == nullptr) return KAVO_OK;
  type->Clone(&inType_);
  CKAVOEngineStat& stat = KavoEngineStat();
  StoreEngineStatWord(stat.playbackFormat[0], type->AudioInfo()->sampleRate);
  StoreEngineStatWord(stat.playbackFormat[1], type->AudioInfo()->channels);
  return KAVO_OK;
}

int32_t CAudRndBase::GetInputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0 || mode == nullptr) return KAVO_INVALID_ARG;
  if (index == 0) {
    *mode = KAVO_MODE_PULL;
  } else if (index == 1) {
    *mode = KAVO_MODE_PUSH;
  } else {
    return KAVO_NO_MORE_ITEM;
  }
  return KAVO_OK;
}

int32_t CAudRndBase::SetInputMode(int32_t pin, int32_t mode) {
  if (pin != 0) return KAVO_INVALID_ARG;
  // No mode is accepted as a request but leaves the current mode as it was.
  if (mode == KAVO_MODE_NONE) return KAVO_OK;
  if (mode != KAVO_MODE_PULL && mode != KAVO_MODE_PUSH) return KAVO_GENERIC_ERROR;
  mode_.store(mode == KAVO_MODE_PULL ? kAudRndModeDeviceDriven : kAudRndModePush);
  return KAVO_OK;
}

int32_t CAudRndBase::GetInputOwner(int32_t pin, tagStreamOwner* owner) {
  if (pin != 0 || owner == nullptr) return KAVO_INVALID_ARG;
  *owner = owner_;
  return KAVO_OK;
}

int32_t CAudRndBase::SetInputOwner(int32_t pin, const tagStreamOwner* owner) {
  if (pin != 0 || owner == nullptr) return KAVO_INVALID_ARG;
  owner_ = *owner;
  return KAVO_OK;
}

int32_t CAudRndBase::FrameBytes() const { return KavoPcmFrameBytes(inType_); }

int32_t CAudRndBase::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  CSysAutoLock lock(lock_);
  const int32_t frame = FrameBytes();
  int32_t count = 1;
  if (frame > 0) {
    // Frames last 20 ms, so 50 make a second. At 48000 Hz mono a frame is 1920 bytes; with a
    // device capacity of 19200, (96000 - 19200 + 1919) / 1920 gives 40 buffers.
    const int32_t second = frame * 50;
    count = std::max(1, (second - DeviceBufferBytes() + frame - 1) / frame);
  }
  *info = tagPinAllocInfo{count, frame, 2};
  return KAVO_OK;
}

int64_t CAudRndBase::BytesDuration(int64_t bytes) const {
  if (inType_ == nullptr) return 0;
  const tagAudioInfo* a = inType_->AudioInfo();
  const int32_t sampleFrame = a->channels * a->bitsPerSample / 8;
  if (sampleFrame <= 0 || a->sampleRate <= 0) return 0;
  // Dividing by the sample frame first drops a partial sample. For 48000 Hz mono at 16 bits, 1920
  // bytes are 960 samples, or 200000 units (20 ms).
  return bytes / sampleFrame * 10000000 / a->sampleRate;
}

int32_t CAudRndBase::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  // Only the push loop drains the queue: pushes in pull mode would pile up.
  if (mode_.load() != kAudRndModePush || endOfStream_.load()) return KAVO_OK;
  // The zeroes are written in place, so any other holder of this buffer sees silence too.
  if (mutePushed_.load() && buffer->Payload() != nullptr && buffer->length > 0) {
    std::fill_n(buffer->Payload(), buffer->length, uint8_t{0});
  }
  // The marker goes in before the flag is set, so it is queued once and later blocks are dropped
  // with KAVO_OK. It raises no signal: a sleeping thread finds it when its wait ends, within 500
  // ms.
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    queue_.Push(buffer);
    endOfStream_.store(true);
    return KAVO_OK;
  }
  // GetRenderStats subtracts the end of the last written block from this to get the time still
  // waiting in the queue.
  queueEnd_.store(buffer->timestamp + BytesDuration(buffer->length));
  queue_.Push(buffer);
  blocksQueued_.fetch_add(1);
  semaphore_.Signal();
  return KAVO_OK;
}

int32_t CAudRndBase::Init() { return KAVO_OK; }
int32_t CAudRndBase::Uninit() { return KAVO_OK; }

// Only records the wanted format in requested_; the input type itself changes through
// SetInputType.
int32_t CAudRndBase::SetInputFormat(int32_t sampleRate, int32_t channels) {
  if (inType_ != nullptr && inType_->AudioInfo()->sampleRate == sampleRate &&
      inType_->AudioInfo()->channels == channels) {
    return KAVO_OK;
  }
  CSysAutoLock lock(lock_);
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] AudRndBase -- SetInputFormat, SampleRate: %d, Channels: %d.\n",
               sampleRate, channels);
  CParStrmType* type = nullptr;
  const int32_t r = CPCMStrmType::Create(&type, sampleRate, channels, 16, kKavoFrameDuration20ms);
  if (r != KAVO_OK || type == nullptr) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Error] AudRndBase -- SetInputFormat Create new Type Failed.\n");
    return r != KAVO_OK ? r : KAVO_GENERIC_ERROR;
  }
  // The earlier request is released only now, so a failed Create leaves it in place.
  if (requested_ != nullptr) requested_->Release();
  requested_ = type;
  return KAVO_OK;
}

void CAudRndBase::ApplyVolume(CDatBuf* buffer) { KavoApplyDeviceVolume(buffer, GetSoftwareGain()); }

void CAudRndBase::MeterSamples(const int16_t* samples, int32_t count) {
  int16_t maxima[kMeterPeriods];
  // Most calls end here; the log line and the history are written once per 500 blocks, which is 10
  // seconds of 20 ms blocks.
  if (!FeedMeter(samples, count, maxima)) return;
  KAVOLogPrint(1, __FILE__, __LINE__, "OutDevMeter: %d, %d, %d, %d, %d\n", maxima[0], maxima[1], maxima[2],
               maxima[3], maxima[4]);
  KavoStoreMeterHistory(KavoEngineStat().playbackMeter, maxima);
}

void CAudRndBase::MeterOutput(const CDatBuf* buffer) {
  MeterSamples(reinterpret_cast<const int16_t*>(buffer->Payload()), buffer->length / 2);
  // The pull time advances by the type's nominal duration, not by the length of this buffer.
  if (inType_ != nullptr) currentTime_ += inType_->GetDuration();
}

int64_t CAudRndBase::PlayPosition() {
  CSysAutoLock lock(positionLock_);
  // If the last block ends at 1000000, 200000 of silence was inserted and 400000 is still queued
  // in the device, the position is 800000 (80 ms). End-of-stream padding is not part of
  // silenceTotal_.
  const int64_t now = writtenEnd_ + silenceTotal_.load() - BytesDuration(QueuedDeviceBytes());
  position_ = std::max(position_, now);
  return position_;
}

int32_t CAudRndBase::GetRenderStats(KavoRenderStats* out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  CSysAutoLock lock(lock_);
  int64_t latency = BytesDuration(QueuedDeviceBytes());
  // Only push mode has blocks waiting ahead of the device, so only there does the queue add to the
  // latency.
  if (mode_.load() == kAudRndModePush) latency += std::max<int64_t>(queueEnd_.load() - writtenEnd_, 0);
  const tagAudioInfo* a = inType_ != nullptr ? inType_->AudioInfo() : nullptr;
  *out = KavoRenderStats{a != nullptr ? a->sampleRate : 0,
                         a != nullptr ? a->channels : 0,
                         a != nullptr ? a->bitsPerSample : 0,
                         blocksWritten_.load(),
                         silenceBlocks_.load(),
                         blocksQueued_.load(),
                         static_cast<int32_t>(silenceTotal_.load() / 100000),
                         static_cast<int32_t>(latency / 100000)};
  return KAVO_OK;
}

int32_t CAudRndBase::Start() {
  if (running_.load()) return KAVO_OK;
  endOfStream_.store(false);
  queue_.Clear();
  {
    CSysAutoLock lock(positionLock_);
    position_ = 0;
    writtenEnd_ = 0;
  }
  // One frame of zeroes, which is silence in 16-bit PCM. Without a usable type it stays empty and
  // WriteSilence does nothing.
  silence_.assign(static_cast<size_t>(std::max(FrameBytes(), 0)), 0);
  stopping_.store(false);
  int32_t sampleFrame = 0;
  int32_t rate = 0;
  if (inType_ != nullptr) {
    sampleFrame = inType_->AudioInfo()->channels * inType_->AudioInfo()->bitsPerSample / 8;
    rate = inType_->AudioInfo()->sampleRate;
  }
  // 48000 Hz gives 5760 samples for 120 ms, so 11520 bytes in mono. The 64-bit arithmetic keeps
  // the product from overflowing.
  highWater_.store(static_cast<int32_t>(int64_t{sampleFrame} * (int64_t{rate} * 1200000 / 10000000)));
  // Drops signals left from an earlier run, before the opened device or the new thread can use the
  // semaphore.
  semaphore_.Reset();
  if (OpenDevice() != 0) {
    // CloseDevice also runs after a failed open, so a subclass must let it handle a partly opened
    // device.
    CloseDevice();
    KAVOLogPrint(1, __FILE__, __LINE__, "[WARNING] CAudRndBase: Open Device Failed !!\n");
    return KAVO_ERR_RENDER_OPEN;
  }
  blocksWritten_.store(0);
  silenceBlocks_.store(0);
  blocksQueued_.store(0);
  silenceTotal_.store(0);
  paddingBytes_ = 0;
  timeouts_.Reset();
  pullWaits_.store(0);
  if (Create() != 0) {
    CloseDevice();
    return KAVO_ERR_RENDER_THREAD;
  }
  // A refused real-time priority leaves the thread at normal priority:
  // playout still runs.
  TimeCriticalPriority();
  running_.store(true);
  return KAVO_OK;
}

// A thread that ended by itself after an end of stream leaves running_ true, so Stop is still
// needed to close the device.
int32_t CAudRndBase::Stop() {
  if (!running_.load()) return KAVO_OK;
  // The flag must be set before the signal, so that the woken thread sees it. The device, queue
  // and silence block are released only after the join, because the thread uses them until then.
  stopping_.store(true);
  semaphore_.Signal();
  Join();
  CloseDevice();
  queue_.Clear();
  silence_.clear();
  running_.store(false);
  endOfStream_.store(false);
  return KAVO_OK;
}

void CAudRndBase::WriteBlock(CDatBuf* buffer) {
  // Volume comes before metering, so the meter shows the level that is played.
  ApplyVolume(buffer);
  MeterSamples(reinterpret_cast<const int16_t*>(buffer->Payload()), buffer->length / 2);
  int32_t written = 0;
  if (buffer->Payload() != nullptr && buffer->length > 0) WriteDevice(buffer->Payload(), buffer->length, &written);
  blocksWritten_.fetch_add(1);
  // Padding is counted from the last real block on, which is what the drain in RunPush compares
  // against.
  paddingBytes_ = 0;
  // PlayPosition reads this time stamp from other threads under the same lock.
  CSysAutoLock lock(positionLock_);
  writtenEnd_ = buffer->timestamp + BytesDuration(buffer->length);
}

void CAudRndBase::WriteSilence(bool padding) {
  if (silence_.empty()) return;
  int32_t written = 0;
  WriteDevice(silence_.data(), static_cast<int32_t>(silence_.size()), &written);
  // An empty block lets the meter decay during silence.
  MeterSamples(nullptr, 0);
  silenceBlocks_.fetch_add(1);
  // Padding goes to its own count for the drain, while silence for an underrun counts as played
  // time in PlayPosition.
  if (padding) {
    paddingBytes_ += static_cast<int64_t>(silence_.size());
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] CAudRndBase: EOS Silence Padding\n");
  } else {
    silenceTotal_.fetch_add(BytesDuration(static_cast<int64_t>(silence_.size())));
  }
}

// The mode is read once here; changing it later does not move a running thread to the other loop.
int32_t CAudRndBase::Run() { return mode_.load() == kAudRndModePush ? RunPush() : RunPull(); }

int32_t CAudRndBase::RunPull() {
  SetState(STARTING);
  if (StartDevice() != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[WARNING] CAudRndBase: Start Device Failed !!\n");
    SetState(STOPPED);
    return 0;
  }
  SetState(STARTED);
  // The sink is called on the render thread, after the device has started.
  if (sink_ != nullptr) sink_->OnEngineEvent(kKavoEventRenderStarted, 0, 0);
  while (!stopping_.load()) {
    // Signals come from the subclass through SignalRender, and from Stop, which ends the wait at
    // once.
    const bool signalled = semaphore_.Wait(krb::kWaitMs);
    pullWaits_.fetch_add(1);
    if (!signalled) {
      if (timeouts_.OnTimeout()) {
        KAVOLogPrint(2, __FILE__, __LINE__, "Render -- Wait time out, %lu, Catetory: %s.\n",
                     static_cast<unsigned long>(plat::Clock::current().unixMillis()),
                     GetAudioSessionCategoryName());
      }
    } else {
      timeouts_.OnSignal();
    }
  }
  StopDevice();
  SetState(STOPPED);
  return 0;
}

int32_t CAudRndBase::RunPush() {
  SetState(STARTING);
  const int32_t highWater = highWater_.load();
  bool padded = false;
  bool ended = false;
  // Pre-buffering: the device starts once it holds more than the mark.
  while (QueuedDeviceBytes() <= highWater && !padded) {
    semaphore_.Wait(krb::kWaitMs);
    if (stopping_.load()) {
      SetState(STOPPED);
      return 0;
    }
    CDatBuf* block = nullptr;
    // Blocks past the mark stay queued. With a mark of 11520 and blocks of 1920, the seventh block
    // brings the device to 13440 and ends the pre-buffering.
    while (!padded && QueuedDeviceBytes() <= highWater && queue_.Pop(&block) == 0 && block != nullptr) {
      // A short stream could never pass the mark, so silence makes up the rest: one block of 1920
      // gets six more of padding. Setting both flags then skips the main loop and goes straight to
      // the drain.
      if ((block->flags & KAVO_BUF_END_OF_STREAM) != 0) {
        while (QueuedDeviceBytes() <= highWater && !silence_.empty()) WriteSilence(true);
        padded = true;
        ended = true;
      } else {
        WriteBlock(block);
      }
      block->Release();
      block = nullptr;
    }
  }
  if (StartDevice() != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[WARNING] CAudRndBase: Start Device Failed !!\n");
    SetState(STOPPED);
    return 0;
  }
  SetState(STARTED);
  // The pre-buffering may have used up the signals of blocks still queued; without this one the
  // first wait could last 500 ms.
  if (queue_.Count() > 0) semaphore_.Signal();
  while (!ended) {
    semaphore_.Wait(krb::kWaitMs);
    if (stopping_.load()) {
      StopDevice();
      SetState(STOPPED);
      return 0;
    }
    // Silence fills an underrun up to the mark; a device whose queue does
    // not grow with what it is given gets no more than that per wake.
    int32_t silenceLeft = silence_.empty() ? 0 : highWater / static_cast<int32_t>(silence_.size()) + 1;
    while (!ended && CanAcceptData()) {
      CDatBuf* block = nullptr;
      if (queue_.Pop(&block) != 0 || block == nullptr) {
        const int32_t queued = QueuedDeviceBytes();
        // The silence budget is used up only while the device is below the mark. With a mark of
        // 11520 and silence blocks of 1920 it allows 11520 / 1920 + 1 = 7 writes per wake.
        if (queued >= highWater || silenceLeft-- <= 0) break;
        if (Registry() != nullptr) Registry()->NotifyEvent(kKavoEventRenderDataRequest, highWater - queued, 0);
        WriteSilence(false);
        KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] CAudRndBase: Push Mode Break\n");
        // The queue is tried again after each silence block, so audio that has arrived meanwhile
        // goes next.
        continue;
      }
      if ((block->flags & KAVO_BUF_END_OF_STREAM) != 0) {
        ended = true;
      } else {
        WriteBlock(block);
      }
      // Each popped block is released here, the end marker included.
      block->Release();
    }
  }
  // Drain: until only padding is left in the device.
  SetState(STOPPING);
  // The device plays in order, so once it holds no more than the padding written after the last
  // real block, all real audio has been played.
  while (!stopping_.load() && QueuedDeviceBytes() > paddingBytes_) {
    // Topping up to the mark keeps the device supplied while the last real samples play out.
    if (QueuedDeviceBytes() <= highWater) {
      WriteSilence(true);
    } else {
      semaphore_.Wait(krb::kWaitMs);
    }
  }
  // The device is stopped but stays open; closing it is left to Stop.
  StopDevice();
  SetState(STOPPED);
  return 0;
}
