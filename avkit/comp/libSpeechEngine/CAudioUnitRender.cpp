/*
 * Feeds the speaker from inside the audio unit's own callback. Prepare registers the node for
 * playout callbacks and OpenDevice allocates the carry-over buffer, which by being non-empty tells
 * OnRenderCallback that the device is open. FillPlayout then uses up the carried bytes first and
 * pulls blocks through the input pin until the request is met, keeping the surplus of the last
 * one. deviceLock_ covers the whole fill, upstream work included, so CloseDevice cannot free the
 * buffer during a pull.
 */
#include "avkit/comp/libSpeechEngine/CAudioUnitRender.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace kavo_au_render {
// Flags of a buffer the render node asks upstream to fill.
constexpr uint32_t kPullRequestFlags = 4;
}  // namespace kavo_au_render

CAudioUnitRender* CAudioUnitRender::Create() {
  try {
    return new CAudioUnitRender();
  } catch (const std::bad_alloc& e) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR][AURnd][Create] Create Object Failed, %s.\n", e.what());
    return nullptr;
  }
}

CAudioUnitRender::CAudioUnitRender() : CAudRndBase("AudioUnitRender") { SetRenderMode(kAudRndModeDeviceDriven); }

CAudioUnitRender::~CAudioUnitRender() {
  Stop();
  Join();
}

int32_t CAudioUnitRender::PlayoutRate() {
  const int32_t mode = KavoEngineMode();
  if (mode >= 1 && mode <= 3) return 48000;
  return KavoIsWideBandDevice() ? 16000 : 8000;
}

int32_t CAudioUnitRender::PlayoutChannels() {
  const int32_t mode = KavoEngineMode();
  return mode >= 1 && mode <= 3 ? 2 : 1;
}

// Each size is one second of 16-bit sound at the matching rate and channel count: 48000 * 2 * 2 =
// 192000, 16000 * 2 = 32000, 8000 * 2 = 16000.
int32_t CAudioUnitRender::CarryOverBytes() {
  const int32_t mode = KavoEngineMode();
  if (mode >= 1 && mode <= 3) return 192000;
  return KavoIsWideBandDevice() ? 32000 : 16000;
}

int32_t CAudioUnitRender::GetDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize) {
  if (index > 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR][AURnd][GetDevName] Index out of range !!\n");
    return -1;
  }
  KavoCopyDeviceName("Default Speaker", name, nameSize);
  KavoCopyDeviceName("Default Speaker", id, idSize);
  return 0;
}

int32_t CAudioUnitRender::SetDeviceGainDb(float dB) {
  deviceDb_.store(dB);
  return 0;
}

int32_t CAudioUnitRender::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0 || out == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CPCMStrmType::Create(out, PlayoutRate(), PlayoutChannels(), 16, kKavoFrameDuration20ms);
}

// Any format is taken here; FillPlayout itself compares a change that arrives in-band with the
// engine mode.
int32_t CAudioUnitRender::SetInputFormat(int32_t, int32_t) { return KAVO_OK; }

// FillPlayout calls this once for a pulled block, before splitting it, so carried bytes already
// have their gain and are copied as they are.
void CAudioUnitRender::ApplyVolume(CDatBuf* buffer) { KavoApplyDeviceVolume(buffer, GetSoftwareGain() * KavoGainFromDb(deviceDb_.load(), DecibelFloor())); }

int32_t CAudioUnitRender::OpenDevice() {
  CSysAutoLock lock(deviceLock_);
  if (AudioUnitGenericImpl::sharedInstance().InitAudioUnit() != 0) {
    KavoSetDeviceErrorFlag(kKavoDevErrRenderOpen);
    return -1;
  }
  carry_.assign(static_cast<size_t>(CarryOverBytes()), 0);
  carryOffset_ = 0;
  carryLength_ = 0;
  return 0;
}

int32_t CAudioUnitRender::CloseDevice() {
  CSysAutoLock lock(deviceLock_);
  AudioUnitGenericImpl::sharedInstance().UninitAudioUnit();
  carry_.clear();
  carry_.shrink_to_fit();
  carryOffset_ = 0;
  carryLength_ = 0;
  return 0;
}

int32_t CAudioUnitRender::StartDevice() {
  const int32_t r = AudioUnitGenericImpl::sharedInstance().StartPlayout();
  if (r != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AURnd][StartDevice] Start %d.\n", r);
    KavoSetDeviceErrorFlag(kKavoDevErrStartDevice);
  }
  return r;
}

int32_t CAudioUnitRender::StopDevice() {
  const int32_t r = AudioUnitGenericImpl::sharedInstance().StopPlayout();
  if (r != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO][AURnd][StopDevice] Stop %d.\n", r);
    KavoSetDeviceErrorFlag(kKavoDevErrStopDevice);
  }
  return r;
}

int32_t CAudioUnitRender::WriteDevice(const uint8_t*, int32_t, int32_t* out) {
  // The device pulls its data in its own callback; nothing is written here.
  (void)out;
  return 0;
}

int32_t CAudioUnitRender::CheckFormat(const CParStrmType* type) {
  if (type == nullptr) return 0;
  const tagAudioInfo* info = type->AudioInfo();
  if (type->IsPCM() && info->sampleRate == PlayoutRate() && info->channels == PlayoutChannels()) return 0;
  KavoSetDeviceErrorFlag(kKavoDevErrRenderType);
  return -1;
}

int32_t CAudioUnitRender::Prepare() {
  AudioUnitGenericImpl::sharedInstance().SetCallbackDelegate(AudioUnitGenericImpl::kPlayoutDelegate, this);
  return KAVO_OK;
}

// With 3840-byte blocks (20 ms at 48000 Hz stereo) and 2048-byte requests, the first call copies
// 2048 and carries 1792. The second uses those, takes 256 from a new block and carries 3584; the
// third is served from the carry alone.
int32_t CAudioUnitRender::FillPlayout(uint8_t* destination, int32_t length) {
  if (GetState() != STARTED || destination == nullptr || length <= 0) return -1;
  if (carryLength_ >= length) {
    std::memcpy(destination, carry_.data() + carryOffset_, static_cast<size_t>(length));
    carryOffset_ += length;
    carryLength_ -= length;
    return 0;
  }
  int32_t filled = carryLength_;
  if (filled > 0) std::memcpy(destination, carry_.data() + carryOffset_, static_cast<size_t>(filled));
  // Emptied before pulling, so that a failure below cannot play these bytes again at the next
  // callback.
  carryOffset_ = 0;
  carryLength_ = 0;
  CParserNotify* notify = Notify();
  if (notify == nullptr) return -1;
  while (filled < length) {
    CDatBuf* buf = nullptr;
    if (notify->GetInputBuffer(0, &buf) != KAVO_OK || buf == nullptr) return -1;
    // The stamp and flags go in before the pull because they are part of the request; the flags
    // are read again afterwards to see whether a new format came back.
    buf->timestamp = CurrentTime();
    buf->flags = kavo_au_render::kPullRequestFlags;
    const int32_t pulled = notify->PullInput(0, buf, 0);
    // From here on each path releases the buffer exactly once. Bytes already written stay in
    // destination when -1 is returned.
    if (pulled != KAVO_OK || buf->length <= 0 || buf->Payload() == nullptr) {
      buf->Release();
      return -1;
    }
    if ((buf->flags & KAVO_BUF_NEW_FORMAT) != 0) {
      const CParStrmType* type = buf->MediaType();
      // The type is read before Release because it comes from the buffer. A buffer flagged with a
      // new format is not played: if it matches the current mode the loop pulls another, otherwise
      // the fill fails.
      const bool same = type != nullptr && type->AudioInfo()->sampleRate == PlayoutRate() &&
                        type->AudioInfo()->channels == PlayoutChannels();
      const bool accepted = type != nullptr && SetInputFormat(type->AudioInfo()->sampleRate,
                                                              type->AudioInfo()->channels) == KAVO_OK;
      buf->Release();
      if (!accepted || !same) return -1;
      continue;
    }
    ApplyVolume(buf);
    MeterOutput(buf);
    const int32_t room = length - filled;
    if (buf->length > room) {
      std::memcpy(destination + filled, buf->Payload(), static_cast<size_t>(room));
      // A surplus larger than the carry-over buffer is cut, which bounds the copy below.
      const int32_t rest = std::min(buf->length - room, static_cast<int32_t>(carry_.size()));
      std::memcpy(carry_.data(), buf->Payload() + room, static_cast<size_t>(rest));
      carryOffset_ = 0;
      carryLength_ = rest;
      buf->Release();
      return 0;
    }
    std::memcpy(destination + filled, buf->Payload(), static_cast<size_t>(buf->length));
    filled += buf->length;
    buf->Release();
  }
  return 0;
}

int32_t CAudioUnitRender::OnRenderCallback(uint32_t*, const plat::AudioUnitTimeStamp*, uint32_t, uint32_t,
                                           plat::AudioUnitBufferList* data) {
  // Signalled before the lock is tried, so it goes out at every callback, even one that fills
  // nothing.
  SignalRender();
  // The audio callback must not wait for OpenDevice or CloseDevice; with the lock busy the unit's
  // buffer is left as it came.
  if (deviceLock_.TryLock() != 0) return 0;
  if (!IsStopping() && !carry_.empty() && data != nullptr && data->count > 0 && data->buffers[0].data != nullptr) {
    FillPlayout(static_cast<uint8_t*>(data->buffers[0].data), static_cast<int32_t>(data->buffers[0].bytes));
  }
  deviceLock_.Unlock();
  return 0;
}
