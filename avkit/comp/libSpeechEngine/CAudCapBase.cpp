#include "avkit/comp/libSpeechEngine/CAudCapBase.h"

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace kavo_cap_base {
constexpr uint32_t kWaitMs = 500;
}  // namespace kavo_cap_base

CAudCapBase::CAudCapBase(const char* name) : CPushSrcParserBase(name) {}

CAudCapBase::~CAudCapBase() {
  Stop();
  Join();
  if (outType_ != nullptr) outType_->Release();
}

int32_t CAudCapBase::SetOutputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (CheckFormat(type) != 0) return KAVO_GENERIC_ERROR;
  CSysAutoLock lock(lock_);
  if (outType_ != nullptr) outType_->Release();
  outType_ = nullptr;
  if (type != nullptr) type->Clone(&outType_);
  return KAVO_OK;
}

int32_t CAudCapBase::GetOutputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0 || mode == nullptr) return KAVO_INVALID_ARG;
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
  const int32_t bytes = KavoPcmFrameBytes(outType_);
  *info = tagPinAllocInfo{1, bytes, 0};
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
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error][CAudCapBase][SetOutputFormat]: Create new Type Failed\n");
    return KAVO_GENERIC_ERROR;
  }
  const int32_t r = SetOutputType(0, type);
  type->Release();
  if (r != KAVO_OK) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error][CAudCapBase][SetOutputFormat]: Set Output Type Failed\n");
    return r;
  }
  if (IsThreadRunning()) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][CAudCapBase][SetOutputFormat]: Capture-thread is running, Reinitialize\n");
  }
  return KAVO_OK;
}

int32_t CAudCapBase::Start() {
  if (outType_ == nullptr) return KAVO_GENERIC_ERROR;
  if (!enabled_.load() || running_.load()) return KAVO_OK;
  stopping_.store(false);
  semaphore_.Reset();
  frames_.store(0);
  if (OpenDevice() != 0) {
    CloseDevice();
    KAVOLogPrint(2, __FILE__, __LINE__, "[WARNING]  InDev -- Input Device not available !!\n");
    return KAVO_ERR_CAPTURE_OPEN;
  }
  if (Create() != 0) {
    stopping_.store(true);
    semaphore_.Signal();
    Join();
    CloseDevice();
    KAVOLogPrint(2, __FILE__, __LINE__, "[WARNING]  InDev -- Input Device not available !!\n");
    return KAVO_ERR_CAPTURE_THREAD;
  }
  TimeCriticalPriority();
  running_.store(true);
  return KAVO_OK;
}

int32_t CAudCapBase::Stop() {
  if (!running_.load()) return KAVO_OK;
  stopping_.store(true);
  semaphore_.Signal();
  Join();
  CloseDevice();
  running_.store(false);
  return KAVO_OK;
}

void CAudCapBase::DeliverEndOfStream() {
  if (Notify() == nullptr) return;
  CDatBuf* buf = nullptr;
  if (Notify()->GetOutputBuffer(0, &buf) != KAVO_OK || buf == nullptr) return;
  buf->length = 0;
  buf->flags |= KAVO_BUF_END_OF_STREAM;
  buf->timestamp = timestamp_;
  Notify()->Deliver(0, buf);
  buf->Release();
}

void CAudCapBase::DeliverWaitingFrames(bool* first) {
  if (Notify() == nullptr || outType_ == nullptr) return;
  const int32_t bytes = KavoPcmFrameBytes(outType_);
  while (!stopping_.load()) {
    CDatBuf* buf = nullptr;
    if (Notify()->GetOutputBuffer(0, &buf) != KAVO_OK || buf == nullptr) return;
    if (buf->Block() == nullptr || buf->Block()->Size() - buf->offset < bytes ||
        ReadCapturedData(buf->Payload(), bytes) != bytes) {
      buf->Release();
      return;
    }
    buf->length = bytes;
    buf->timestamp = timestamp_;
    timestamp_ += outType_->GetDuration();
    ApplyVolume(buf);
    KavoApplyDeviceVolume(buf, gain_.load());
    if (*first) {
      buf->SetMediaType(outType_);
      buf->flags |= KAVO_BUF_NEW_FORMAT;
      *first = false;
    }
    Notify()->Deliver(0, buf);
    buf->Release();
    frames_.fetch_add(1);
  }
}

int32_t CAudCapBase::Run() {
  if (StartCapture() != 0) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[ERROR] CAudCapBase -- SysThreadProc, Start Capture Failed.\n");
    return 0;
  }
  if (sink_ != nullptr) sink_->OnEngineEvent(kKavoEventCaptureStarted, 0, 0);
  bool first = true;
  KavoWaitTimeoutLog timeouts;
  while (true) {
    if (!semaphore_.Wait(kavo_cap_base::kWaitMs)) {
      if (timeouts.OnTimeout()) {
        KAVOLogPrint(2, __FILE__, __LINE__, "Capture -- Wait time out, %lu, Category: %s.\n",
                     static_cast<unsigned long>(plat::Clock::current().unixMillis()),
                     GetAudioSessionCategoryName());
      }
      if (!stopping_.load()) continue;
    } else {
      timeouts.OnSignal();
    }
    if (stopping_.load()) {
      DeliverEndOfStream();
      StopCapture();
      return 0;
    }
    DeliverWaitingFrames(&first);
  }
}
