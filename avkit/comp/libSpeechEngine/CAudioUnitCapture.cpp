/*
 * Moves microphone sound from the shared audio unit's callback to the capture base through a byte
 * ring. Prepare registers the node for recording callbacks and OpenDevice makes the ring; after
 * that OnRenderCallback stores buffers through writeRing and signals, and ReadCapturedData takes
 * out the requested length or nothing. deviceLock_ keeps opening, closing and the callback apart,
 * while reader and writer meet only in the atomic positions. These count bytes since opening and
 * are reduced to the ring size only when an index is needed.
 */
#include "avkit/comp/libSpeechEngine/CAudioUnitCapture.h"

#include <cstring>
#include <new>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CAudioUnitCapture* CAudioUnitCapture::Create() {
  try {
    return new CAudioUnitCapture();
  } catch (const std::bad_alloc& e) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR][AUCap][Create] Create Object Failed, %s.\n", e.what());
    return nullptr;
  }
}

CAudioUnitCapture::CAudioUnitCapture() : CAudCapBase("AudioUnitCapture") {}

CAudioUnitCapture::~CAudioUnitCapture() {
  // Stopping and joining come first, while the overrides and the ring still exist; a thread
  // running past this destructor could no longer reach them.
  Stop();
  Join();
  CSysAutoLock lock(deviceLock_);
  ringReady_.store(false);
  ring_.clear();
}

int32_t CAudioUnitCapture::CaptureRate() {
  const int32_t mode = KavoEngineMode();
  // Mode 2 is not listed: it gets the device rate here, and ReadCapturedData delivers nothing in
  // it. At 48000 Hz mono the ring holds one second, 96000 / (48000 * 2).
  if (mode == 1 || mode == 3) return 48000;
  return KavoIsWideBandDevice() ? 16000 : 8000;
}

int32_t CAudioUnitCapture::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0 || out == nullptr) return KAVO_INVALID_ARG;
  // One type: a second index would be offered the same type again by a
  // graph that keeps asking until it is refused.
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CPCMStrmType::Create(out, CaptureRate(), 1, 16, kKavoFrameDuration20ms);
}

int32_t CAudioUnitCapture::Prepare() {
  AudioUnitGenericImpl::sharedInstance().SetCallbackDelegate(AudioUnitGenericImpl::kRecordingDelegate, this);
  return KAVO_OK;
}

// Accepts any format, because the rate comes from the engine mode; CheckFormat is where a mismatch
// is refused.
int32_t CAudioUnitCapture::SetOutputFormat(int32_t, int32_t) { return KAVO_OK; }

int32_t CAudioUnitCapture::OpenDevice() {
  CSysAutoLock lock(deviceLock_);
  if (AudioUnitGenericImpl::sharedInstance().InitAudioUnit() != 0) {
    KavoSetDeviceErrorFlag(kKavoDevErrCaptureOpen);
    return -1;
  }
  ring_.assign(kRingBytes, 0);
  writePos_.store(0);
  readPos_.store(0);
  // Set last, since ReadCapturedData tests this flag without the lock and must find the ring
  // allocated and both positions at zero.
  ringReady_.store(true);
  return 0;
}

int32_t CAudioUnitCapture::CloseDevice() {
  CSysAutoLock lock(deviceLock_);
  AudioUnitGenericImpl::sharedInstance().UninitAudioUnit();
  ringReady_.store(false);
  ring_.clear();
  ring_.shrink_to_fit();
  writePos_.store(0);
  readPos_.store(0);
  return 0;
}

int32_t CAudioUnitCapture::StartCapture() {
  const int32_t r = AudioUnitGenericImpl::sharedInstance().StartRecording();
  if (r != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR][AUCap][StartCapture] AudioOutputUnitStart Failed: %d.\n", r);
    KavoSetDeviceErrorFlag(kKavoDevErrStartCapture);
  }
  return r;
}

int32_t CAudioUnitCapture::StopCapture() {
  const int32_t r = AudioUnitGenericImpl::sharedInstance().StopRecording();
  if (r != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR][AUCap][StopCapture] AudioOutputUnitStop Failed. %d\n", r);
    KavoSetDeviceErrorFlag(kKavoDevErrStopCapture);
  }
  return r;
}

void CAudioUnitCapture::writeRing(const uint8_t* bytes, uint32_t length) {
  if (length > static_cast<uint32_t>(kRingBytes)) {
    bytes += length - kRingBytes;
    length = kRingBytes;
  }
  const uint64_t w = writePos_.load(std::memory_order_relaxed);
  // Drop the oldest unread bytes this write will cover.
  const uint64_t oldestKept = w + length > static_cast<uint64_t>(kRingBytes) ? w + length - kRingBytes : 0;
  // With w at 100000 and 1920 new bytes, oldestKept is 5920; a reader at 4000 is moved there and
  // 1920 bytes are counted as overrun. A failed exchange reloads r, so if the reader has meanwhile
  // passed oldestKept the loop ends with nothing dropped.
  uint64_t r = readPos_.load(std::memory_order_acquire);
  while (r < oldestKept) {
    if (readPos_.compare_exchange_weak(r, oldestKept, std::memory_order_acq_rel)) {
      overrun_.fetch_add(oldestKept - r);
      break;
    }
  }
  // The write may run over the end of the ring: at index 95000, 1920 bytes split into 1000 at the
  // end and 920 at the start.
  const uint32_t at = static_cast<uint32_t>(w % kRingBytes);
  const uint32_t first = std::min<uint32_t>(length, kRingBytes - at);
  std::memcpy(ring_.data() + at, bytes, first);
  std::memcpy(ring_.data(), bytes + first, length - first);
  // Release order publishes the copied bytes before the new position, which the reader loads with
  // acquire.
  writePos_.store(w + length, std::memory_order_release);
}

int32_t CAudioUnitCapture::ReadCapturedData(uint8_t* destination, int32_t length) {
  if (KavoEngineMode() == 2) return 0;
  if (destination == nullptr || length <= 0 || length > kRingBytes || !ringReady_.load()) return 0;
  // A bounded number of tries: each failed one means the writer overran
  // what was being copied, which only a stalled reader sees.
  for (int attempt = 0; attempt < 4; ++attempt) {
    uint64_t r = readPos_.load(std::memory_order_acquire);
    const uint64_t w = writePos_.load(std::memory_order_acquire);
    if (w - r < static_cast<uint64_t>(length)) return 0;
    const uint32_t at = static_cast<uint32_t>(r % kRingBytes);
    const uint32_t first = std::min<uint32_t>(static_cast<uint32_t>(length), kRingBytes - at);
    std::memcpy(destination, ring_.data() + at, first);
    std::memcpy(destination + first, ring_.data(), static_cast<size_t>(length) - first);
    // Succeeds only if the writer has not moved readPos_ during the copy. After a failure the next
    // try starts from the moved position and overwrites destination.
    if (readPos_.compare_exchange_strong(r, r + static_cast<uint64_t>(length), std::memory_order_acq_rel)) {
      return length;
    }
  }
  return 0;
}

int32_t CAudioUnitCapture::CheckFormat(const CParStrmType* type) {
  if (type == nullptr) return 0;
  const tagAudioInfo* info = type->AudioInfo();
  if (type->IsPCM() && info->channels == 1 && info->sampleRate == CaptureRate()) return 0;
  KavoSetDeviceErrorFlag(kKavoDevErrCaptureType);
  return -1;
}

void CAudioUnitCapture::ApplyVolume(CDatBuf* buffer) { KavoApplyDeviceVolume(buffer, GetSoftwareGain() * KavoGainFromDb(deviceDb_.load(), DecibelFloor())); }

int32_t CAudioUnitCapture::GetDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize) {
  if (index > 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR][AUCap] Index out of range.\n");
    return -1;
  }
  KavoCopyDeviceName("Default Microphone", name, nameSize);
  KavoCopyDeviceName("Default Microphone", id, idSize);
  return 0;
}

int32_t CAudioUnitCapture::SelDev(int32_t index) {
  if (index > 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR][AUCap][SelDev] Illegal args, Only one device under iPhone.\n");
  }
  return 0;
}

int32_t CAudioUnitCapture::SetDeviceGainDb(float dB) {
  deviceDb_.store(dB);
  return 0;
}

int32_t CAudioUnitCapture::OnRenderCallback(uint32_t*, const plat::AudioUnitTimeStamp*, uint32_t, uint32_t frames,
                                            plat::AudioUnitBufferList* data) {
  // The callback must not wait for an open or close in progress, so a busy lock means this buffer
  // is dropped without a signal.
  if (deviceLock_.TryLock() != 0) return 0;
  if (!IsStopping() && frames != 0 && ringReady_.load() && data != nullptr && data->count > 0 &&
      data->buffers[0].data != nullptr) {
    writeRing(static_cast<const uint8_t*>(data->buffers[0].data), data->buffers[0].bytes);
  }
  deviceLock_.Unlock();
  // Sent even when nothing was stored, so a wake-up does not promise data; ReadCapturedData
  // decides by the positions.
  SignalCapture();
  return 0;
}
