#include "avkit/comp/libSpeechEngine/AudioUnitGeneric.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "avkit/comp/libKAVO/CMethodTimer.h"
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "platform/AudioSession.h"

namespace kavo_au_generic {

plat::AudioStreamFormat MakeFormat(int32_t rate, int32_t channels, uint32_t bits) {
  plat::AudioStreamFormat f;
  f.sampleRate = rate;
  f.formatId = plat::kAudioFormatLinearPCM;
  f.formatFlags = bits == 16   ? (plat::kAudioFormatFlagIsSignedInteger | plat::kAudioFormatFlagIsPacked)
                  : bits == 32 ? (plat::kAudioFormatFlagIsFloat | plat::kAudioFormatFlagIsPacked)
                               : plat::kAudioFormatFlagIsPacked;
  f.bytesPerFrame = f.bytesPerPacket = static_cast<uint32_t>(channels) * bits / 8;
  f.framesPerPacket = 1;
  f.channelsPerFrame = static_cast<uint32_t>(channels);
  f.bitsPerChannel = bits;
  return f;
}

// The unit's kind for the engine mode and device.
uint32_t ChooseSubtype(int32_t mode) {
  const LocalMachineInfo& m = KavoDeviceMachineInfo();
  if ((m.modelKind == kMachineKindPhone || m.modelKind == kMachineKindPod) && m.modelGeneration <= 2) {
    return plat::kAudioUnitSubTypeRemoteIO;
  }
  if (mode == 0 || (mode == 1 && !KavoLoopbackSourceEnabled())) return plat::kAudioUnitSubTypeVoiceProcessingIO;
  return plat::kAudioUnitSubTypeRemoteIO;
}

}  // namespace kavo_au_generic

namespace kaug = kavo_au_generic;

KavoUnitFormats KavoUnitFormatsForMode(int32_t mode) {
  if (mode >= 1 && mode <= 3) return KavoUnitFormats{48000, 2, mode == 2 ? 0 : 48000};
  const int32_t rate = KavoIsWideBandDevice() ? 16000 : 8000;
  return KavoUnitFormats{rate, 1, rate};
}

AudioUnitGenericImpl& AudioUnitGenericImpl::sharedInstance() {
  static AudioUnitGenericImpl* impl = new AudioUnitGenericImpl();
  return *impl;
}

uint32_t AudioUnitGenericImpl::UnitSubtype() const { return unit_ != nullptr ? unit_->subtype() : 0; }

int32_t AudioUnitGenericImpl::SetCallbackDelegate(int32_t which, AudioUnitCallbackDelegate* delegate) {
  CSysAutoLock lock(lock_);
  if (which == kRecordingDelegate) recordingDelegate_.store(delegate);
  if (which == kPlayoutDelegate) playoutDelegate_.store(delegate);
  return 0;
}

void AudioUnitGenericImpl::disposeUnit() {
  if (unit_ != nullptr) plat::AudioUnit::dispose(unit_);
  unit_ = nullptr;
}

int32_t AudioUnitGenericImpl::InitAudioUnit() {
  if (initialized_.load()) return 0;
  CSysAutoLock lock(lock_);
  CMethodTimer timer(__FILE__, __LINE__, "int32_t AudioUnitGenericImpl::InitAudioUnit()", nullptr);
  if (initialized_.load()) return 0;
  const int32_t mode = KavoEngineMode();
  const KavoUnitFormats formats = KavoUnitFormatsForMode(mode);
  const KavoAudioSessionTable& session = KavoAudioSessionOps();

  plat::AudioComponentDescription description;
  description.type = plat::kAudioUnitTypeOutput;
  description.subtype = kaug::ChooseSubtype(mode);
  description.manufacturer = plat::kAudioUnitManufacturerApple;
  if (!plat::AudioUnit::findComponent(description)) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[AUGeneric] CreateInstance -- AudioComponentFindNext failed.\n");
    KavoSetDeviceErrorFlag(kKavoDevErrNoComponent);
    description.subtype = 0;  // the next step fails without a component
  }
  int32_t status = plat::AudioUnit::newInstance(description, &unit_);
  if (status != 0 || unit_ == nullptr) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[AUGeneric] CreateInstance -- AudioComponentInstanceNew failed, %d.\n",
                 status);
    KavoSetDeviceErrorFlag(kKavoDevErrInstanceNew);
    unit_ = nullptr;
    return -1;
  }
  if (session.configAudioSession() != 0 || session.activateAudioSession(true) != 0) {
    disposeUnit();
    return -1;
  }
  if (mode == 1) {
    float duration = 0;
    if (session.getHardwareIOBufferDuration(&duration) != 0) {
      disposeUnit();
      return -1;
    }
    KAVOLogPrint(1, __FILE__, __LINE__, "IOBufferDuration = %f\n", static_cast<double>(duration));
  }
  const uint32_t one = 1;
  const uint32_t zero = 0;
  if (mode != 2) {
    status = unit_->setProperty(plat::kAudioUnitPropertyEnableIO, plat::kAudioUnitScopeInput, 1, &one, sizeof(one));
    if (status != 0) {
      KAVOLogPrint(3, __FILE__, __LINE__, "[AUGeneric] Could not enable input, %d.\n", status);
      KavoSetDeviceErrorFlag(kKavoDevErrEnableInput);
    }
  }
  status = unit_->setProperty(plat::kAudioUnitPropertyEnableIO, plat::kAudioUnitScopeOutput, 0, &one, sizeof(one));
  if (status != 0) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[AUGeneric] Could not enable outnput, %d.\n", status);
    KavoSetDeviceErrorFlag(kKavoDevErrEnableOutput);
  }
  status = unit_->setProperty(plat::kAudioUnitPropertyShouldAllocateBuffer, plat::kAudioUnitScopeOutput, 1, &zero,
                              sizeof(zero));
  if (status != 0) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[AUGeneric] Could not disable buffer allocation of audio unit, %d.\n",
                 status);
  }
  if (mode != 2) {
    const plat::AudioUnitCallback input{&AudioUnitGenericImpl::RecordingCallback, this};
    status = unit_->setProperty(plat::kAudioUnitPropertySetInputCallback, plat::kAudioUnitScopeGlobal, 1, &input,
                                sizeof(input));
    if (status != 0) {
      KAVOLogPrint(3, __FILE__, __LINE__, "[AUGeneric] Could not set input callback, %d.\n", status);
      KavoSetDeviceErrorFlag(kKavoDevErrInputCallback);
    }
  }
  const plat::AudioUnitCallback render{&AudioUnitGenericImpl::PlayoutCallback, this};
  status = unit_->setProperty(plat::kAudioUnitPropertySetRenderCallback, plat::kAudioUnitScopeGlobal, 0, &render,
                              sizeof(render));
  if (status != 0) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[AUGeneric] Could not set output callback, %d.\n", status);
    KavoSetDeviceErrorFlag(kKavoDevErrRenderCallback);
  }
  const plat::AudioStreamFormat playout = kaug::MakeFormat(formats.playoutRate, formats.playoutChannels, sampleBits_);
  status = unit_->setProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeInput, 0, &playout,
                              sizeof(playout));
  if (status != 0) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[AUGeneric] Could not set ASBD for output source, %d.\n", status);
    KavoSetDeviceErrorFlag(kKavoDevErrPlayoutFormat);
  }
  if (mode != 2) {
    const plat::AudioStreamFormat capture = kaug::MakeFormat(formats.captureRate, 1, sampleBits_);
    status = unit_->setProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeOutput, 1, &capture,
                                sizeof(capture));
    if (status != 0) {
      KAVOLogPrint(3, __FILE__, __LINE__, "[AUGeneric] Could not set ASBD for input source, %d.\n", status);
      KavoSetDeviceErrorFlag(kKavoDevErrCaptureFormat);
    }
  }
  status = unit_->initialize();
  if (status != 0) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[AUGeneric] AudioUnitInitialize Failed, %d.\n", status);
    KavoSetDeviceErrorFlag(kKavoDevErrInitialize);
    disposeUnit();
    return -1;
  }
  initialized_.store(true);
  KAVOLogPrint(1, __FILE__, __LINE__, "[AUGeneric] AudioUnitInitialize Succeeded.\n");
  return 0;
}

int32_t AudioUnitGenericImpl::UninitAudioUnit() {
  CSysAutoLock lock(lock_);
  CMethodTimer timer(__FILE__, __LINE__, "int32_t AudioUnitGenericImpl::UninitAudioUnit()", nullptr);
  if (!initialized_.load() || recording_.load() || playing_.load()) return 0;
  initialized_.store(false);
  if (unit_ != nullptr) unit_->uninitialize();
  disposeUnit();
  KAVOLogPrint(1, __FILE__, __LINE__, "[AUGeneric] UninitAudioUnit.\n");
  return 0;
}

int32_t AudioUnitGenericImpl::startDirection(bool recording) {
  std::atomic<bool>& mine = recording ? recording_ : playing_;
  std::atomic<bool>& other = recording ? playing_ : recording_;
  if (mine.load()) return 0;
  if (other.load()) {
    mine.store(true);
    return 0;
  }
  const KavoAudioSessionTable& session = KavoAudioSessionOps();
  if (plat::AudioSession::sharedInstance().category() != plat::kAudioSessionCategoryPlayAndRecord) {
    KAVOLogPrint(2, __FILE__, __LINE__,
                 "Current category is %s, and we need to set the category to PlayAndRecord again.\n",
                 session.getCategoryName());
    session.configAudioSession();
    session.activateAudioSession(true);
  }
  SetAudioSessionMode();
  const LocalMachineInfo& m = KavoDeviceMachineInfo();
  if (m.modelKind == kMachineKindPhone && m.modelGeneration == 1) session.setInputGain(0.45f);
  if (m.modelKind == kMachineKindPhone && m.modelGeneration == 2) session.setInputGain(0.1f);
  const int32_t status = unit_ != nullptr ? unit_->start() : plat::kAudioUnitErrUninitialized;
  if (status != 0) {
    KAVOLogPrint(3, __FILE__, __LINE__,
                 recording ? "[AUGeneric] StartRecording -- AudioOutputUnitStart Failed, %d.\n"
                           : "[AUGeneric] StartPlayout -- AudioOutputUnitStart Failed, %d.\n",
                 status);
    KavoSetDeviceErrorFlag(kKavoDevErrUnitStart);
    return -1;
  }
  mine.store(true);
  return 0;
}

int32_t AudioUnitGenericImpl::stopDirection(bool recording) {
  std::atomic<bool>& mine = recording ? recording_ : playing_;
  std::atomic<bool>& other = recording ? playing_ : recording_;
  mine.store(false);
  if (other.load() || unit_ == nullptr) return 0;
  return unit_->stop();
}

int32_t AudioUnitGenericImpl::StartRecording() {
  CSysAutoLock lock(lock_);
  CMethodTimer timer(__FILE__, __LINE__, "int32_t AudioUnitGenericImpl::StartRecording()", nullptr);
  return startDirection(true);
}

int32_t AudioUnitGenericImpl::StartPlayout() {
  CSysAutoLock lock(lock_);
  CMethodTimer timer(__FILE__, __LINE__, "int32_t AudioUnitGenericImpl::StartPlayout()", nullptr);
  return startDirection(false);
}

int32_t AudioUnitGenericImpl::StopRecording() {
  CSysAutoLock lock(lock_);
  return stopDirection(true);
}

int32_t AudioUnitGenericImpl::StopPlayout() {
  CSysAutoLock lock(lock_);
  return stopDirection(false);
}

int32_t AudioUnitGenericImpl::SetBypassVoiceProcessing(int32_t bypass) {
  const int32_t mode = KavoEngineMode();
  if (mode == 2 || mode == 3) return 0;
  const uint32_t value = static_cast<uint32_t>(bypass);
  const int32_t status =
      unit_ != nullptr ? unit_->setProperty(plat::kAudioUnitPropertyBypassVoiceProcessing, plat::kAudioUnitScopeGlobal,
                                            0, &value, sizeof(value))
                       : plat::kAudioUnitErrUninitialized;
  const char* what = bypass != 0 ? "Disable" : "Enable";
  KAVOLogPrint(1, __FILE__, __LINE__, "[AUGeneric] %s Voice Processing.\n", what);
  if (status != 0) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[AUGeneric] %s Voice Processing Failed, %d.\n", what, status);
    if (bypass != 0) KavoSetDeviceErrorFlag(kKavoDevErrBypassVoiceProcessing);
    return -1;
  }
  return 0;
}

bool AudioUnitGenericImpl::IsVoiceProcessingBypassed() {
  uint32_t value = 0;
  uint32_t size = sizeof(value);
  const int32_t status =
      unit_ != nullptr ? unit_->getProperty(plat::kAudioUnitPropertyBypassVoiceProcessing, plat::kAudioUnitScopeGlobal,
                                            0, &value, &size)
                       : plat::kAudioUnitErrUninitialized;
  if (status != 0) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[AUGeneric] Get Voice Processing State Failed, %d.\n", status);
    return false;
  }
  return value != 0;
}

int32_t AudioUnitGenericImpl::RecordingCallback(void* context, uint32_t* actionFlags,
                                                const plat::AudioUnitTimeStamp* timeStamp, uint32_t bus,
                                                uint32_t frames, plat::AudioUnitBufferList*) {
  auto* self = static_cast<AudioUnitGenericImpl*>(context);
  if (!self->recording_.load() || self->lock_.TryLock() != 0) return 0;
  int32_t result = 0;
  AudioUnitCallbackDelegate* delegate = self->recordingDelegate_.load();
  if (delegate != nullptr && self->unit_ != nullptr) {
    std::vector<uint8_t> samples(static_cast<size_t>(self->sampleBits_ / 8) * frames);
    plat::AudioUnitBufferList list;
    list.count = 1;
    list.buffers[0].channels = 1;
    list.buffers[0].bytes = static_cast<uint32_t>(samples.size());
    list.buffers[0].data = samples.data();
    const int32_t status = self->unit_->render(actionFlags, timeStamp, bus, frames, &list);
    if (status != 0) {
      self->lock_.Unlock();
      KAVOLogPrint(3, __FILE__, __LINE__, "Recording Callback -- AudioUnitRender Failed, %d\n", status);
      KavoSetDeviceErrorFlag(kKavoDevErrUnitRender);
      return 0;
    }
    result = delegate->OnRenderCallback(actionFlags, timeStamp, bus, frames, &list);
  }
  self->lock_.Unlock();
  return result;
}

int32_t AudioUnitGenericImpl::PlayoutCallback(void* context, uint32_t* actionFlags,
                                              const plat::AudioUnitTimeStamp* timeStamp, uint32_t bus,
                                              uint32_t frames, plat::AudioUnitBufferList* data) {
  auto* self = static_cast<AudioUnitGenericImpl*>(context);
  if (data != nullptr) {
    for (uint32_t i = 0; i < data->count; ++i) {
      if (data->buffers[i].data != nullptr) std::memset(data->buffers[i].data, 0, data->buffers[i].bytes);
    }
  }
  if (!self->playing_.load() || self->lock_.TryLock() != 0) return 0;
  AudioUnitCallbackDelegate* delegate = self->playoutDelegate_.load();
  if (delegate != nullptr && data != nullptr && data->count > 0) {
    delegate->OnRenderCallback(actionFlags, timeStamp, bus, frames, data);
    CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
    if (observer != nullptr && observer->IsDataSrcEnabled(eSrcLoopback) != 0) {
      const int32_t samples = static_cast<int32_t>(data->buffers[0].bytes / sizeof(int16_t));
      const CKAVODataInterface::audio_param format{48000, 2, 16};
      std::vector<int16_t> loop(static_cast<size_t>(samples));
      if (self->loopbackFlushPending_.exchange(false)) {
        while (observer->ReadLoopback(loop.data(), samples, &format) == 0) {
        }
      }
      if (observer->ReadLoopback(loop.data(), samples, &format) == 0) {
        auto* out = static_cast<int16_t*>(data->buffers[0].data);
        for (int32_t i = 0; i < samples; ++i) {
          out[i] = static_cast<int16_t>(std::clamp(int32_t{out[i]} + loop[static_cast<size_t>(i)], -32767, 32767));
        }
      }
    }
  }
  self->lock_.Unlock();
  return 0;
}

void AudioUnitGenericImpl::ResetForTesting() {
  CSysAutoLock lock(lock_);
  recording_.store(false);
  playing_.store(false);
  if (unit_ != nullptr) {
    unit_->stop();
    unit_->uninitialize();
  }
  disposeUnit();
  initialized_.store(false);
  recordingDelegate_.store(nullptr);
  playoutDelegate_.store(nullptr);
  loopbackFlushPending_.store(true);
}
