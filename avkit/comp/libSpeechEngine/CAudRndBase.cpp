#include "avkit/comp/libSpeechEngine/CAudRndBase.h"

#include <cstdlib>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace kavo_rnd_base {
constexpr uint32_t kWaitMs = 500;
const char* const kStateNames[] = {"STOPPED ", "STARTING", "STARTED ", "STOPPING"};
}  // namespace kavo_rnd_base

CAudRndBase::CAudRndBase(const char* name) : CRndBase(name) {}

CAudRndBase::~CAudRndBase() {
  Stop();
  Join();
  if (inType_ != nullptr) inType_->Release();
}

void CAudRndBase::SetState(State state) {
  const State old = state_.exchange(state);
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] AudRnd -- State Change [%s -> %s]\n", kavo_rnd_base::kStateNames[old],
               kavo_rnd_base::kStateNames[state]);
}

int32_t CAudRndBase::SetInputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (CheckFormat(type) != 0) return KAVO_GENERIC_ERROR;
  CSysAutoLock lock(lock_);
  if (inType_ != nullptr) inType_->Release();
  inType_ = nullptr;
  if (type != nullptr) type->Clone(&inType_);
  return KAVO_OK;
}

int32_t CAudRndBase::GetInputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0 || mode == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = mode_ == kAudRndModeDeviceDriven ? KAVO_MODE_PULL : KAVO_MODE_PUSH;
  return KAVO_OK;
}

int32_t CAudRndBase::SetInputMode(int32_t pin, int32_t mode) {
  if (pin != 0) return KAVO_INVALID_ARG;
  const int32_t mine = mode_ == kAudRndModeDeviceDriven ? KAVO_MODE_PULL : KAVO_MODE_PUSH;
  return mode == KAVO_MODE_NONE || mode == mine ? KAVO_OK : KAVO_GENERIC_ERROR;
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

int32_t CAudRndBase::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  CSysAutoLock lock(lock_);
  const int32_t bytes = KavoPcmFrameBytes(inType_);
  *info = tagPinAllocInfo{1, bytes, 0};
  return KAVO_OK;
}

int32_t CAudRndBase::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0 || buffer == nullptr) return KAVO_INVALID_ARG;
  if (mode_ == kAudRndModeDeviceDriven || state_.load() != STARTED) return KAVO_TAKEN_NO_OUTPUT;
  ApplyVolume(buffer);
  MeterOutput(buffer);
  int32_t written = 0;
  WriteDevice(buffer->Payload(), buffer->length, &written);
  return KAVO_TAKEN_NO_OUTPUT;
}

int32_t CAudRndBase::Init() { return KAVO_OK; }
int32_t CAudRndBase::Uninit() { return KAVO_OK; }

int32_t CAudRndBase::SetInputFormat(int32_t sampleRate, int32_t channels) {
  if (inType_ != nullptr && inType_->AudioInfo()->sampleRate == sampleRate &&
      inType_->AudioInfo()->channels == channels) {
    return KAVO_OK;
  }
  CSysAutoLock lock(lock_);
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] AudRndBase -- SetInputFormat, SampleRate: %d, Channels: %d.\n",
               sampleRate, channels);
  CParStrmType* type = nullptr;
  if (CPCMStrmType::Create(&type, sampleRate, channels, 16, kKavoFrameDuration20ms) != KAVO_OK || type == nullptr) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error] AudRndBase -- SetInputFormat Create new Type Failed.\n");
    return KAVO_GENERIC_ERROR;
  }
  if (inType_ != nullptr) inType_->Release();
  inType_ = type;
  return KAVO_OK;
}

void CAudRndBase::MeterOutput(const CDatBuf* buffer) {
  const auto* s = reinterpret_cast<const int16_t*>(buffer->Payload());
  int32_t peak = peak_.load();
  for (int32_t i = 0; s != nullptr && i < buffer->length / 2; ++i) peak = std::max(peak, std::abs(int32_t{s[i]}));
  peak_.store(peak);
  if (inType_ != nullptr) currentTime_ += inType_->GetDuration();
}

int32_t CAudRndBase::Start() {
  if (running_.load()) return KAVO_OK;
  stopping_.store(false);
  semaphore_.Reset();
  peak_.store(0);
  if (OpenDevice() != 0) {
    CloseDevice();
    KAVOLogPrint(2, __FILE__, __LINE__, "[WARNING] CAudRndBase: Open Device Failed !!\n");
    return KAVO_ERR_RENDER_OPEN;
  }
  SetState(STARTING);
  if (Create() != 0) {
    SetState(STOPPED);
    CloseDevice();
    return KAVO_ERR_RENDER_THREAD;
  }
  TimeCriticalPriority();
  running_.store(true);
  return KAVO_OK;
}

int32_t CAudRndBase::Stop() {
  if (!running_.load()) return KAVO_OK;
  stopping_.store(true);
  if (state_.load() == STARTED) SetState(STOPPING);
  semaphore_.Signal();
  Join();
  CloseDevice();
  running_.store(false);
  return KAVO_OK;
}

int32_t CAudRndBase::Run() {
  if (StartDevice() != 0) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[WARNING] CAudRndBase: Start Device Failed !!\n");
    SetState(STOPPED);
    return 0;
  }
  SetState(STARTED);
  if (sink_ != nullptr) sink_->OnEngineEvent(kKavoEventRenderStarted, 0, 0);
  KavoWaitTimeoutLog timeouts;
  while (!stopping_.load()) {
    if (!semaphore_.Wait(kavo_rnd_base::kWaitMs)) {
      if (timeouts.OnTimeout()) {
        KAVOLogPrint(2, __FILE__, __LINE__, "Render -- Wait time out, %lu, Catetory: %s.\n",
                     static_cast<unsigned long>(plat::Clock::current().unixMillis()),
                     GetAudioSessionCategoryName());
      }
    } else {
      timeouts.OnSignal();
    }
  }
  StopDevice();
  SetState(STOPPED);
  return 0;
}
