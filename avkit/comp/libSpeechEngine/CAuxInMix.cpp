/*
 * Works on one held block at a time. ProcessInput keeps a reference to the block and follows a
 * format change carried in it; ProcessOutput then finishes the block, passes it on and lets it go.
 * type_ is the node's own copy of the format, and without it no output type or buffer size can be
 * given and nothing is mixed or pushed. The observer is looked up again for every use, so it may
 * come and go between two steps of a frame.
 */
#include "avkit/comp/libSpeechEngine/CAuxInMix.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libSpeechEngine/AudioDeviceHelpers.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace aux_in_mix_detail {

int32_t RateOf(const CParStrmType* type) { return type->AudioInfo()->sampleRate; }
int32_t ChannelsOf(const CParStrmType* type) { return type->AudioInfo()->channels; }
int32_t BitsOf(const CParStrmType* type) { return type->AudioInfo()->bitsPerSample; }

// Runs `call` on the process's data observer with the global engine lock
// held, so the observer cannot be destroyed under the call; `fallback`
// without one.
template <class Result, class Call>
Result WithObserver(Result fallback, Call call) {
  // The lock spans the whole call, a pull of application data included, and is dropped between
  // calls. A source found enabled may therefore be without an observer at the pull, which then
  // yields the fallback.
  CSysAutoLock global(KavoGlobalEngineLock());
  CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
  return observer != nullptr ? call(observer) : fallback;
}

}  // namespace aux_in_mix_detail

namespace amx = aux_in_mix_detail;

CAuxInMix::CAuxInMix() : CParserBase("AuxInMix") {}

CAuxInMix::~CAuxInMix() {
  KavoSafeRelease(held_);
  KavoSafeRelease(type_);
}

void CAuxInMix::SetMicOpen(bool open) {
  micOpen_.store(open);
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][KAVO] CAuxInMix::SetMicOpen = %s\n", open ? "on" : "off");
}

int32_t CAuxInMix::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 1;
  return KAVO_OK;
}

int32_t CAuxInMix::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 1;
  return KAVO_OK;
}

// Offers nothing of its own: the type comes from the link or from a block, through SetInputType.
int32_t CAuxInMix::GetInputType(int32_t, int32_t, CParStrmType**) { return KAVO_NO_MORE_ITEM; }

int32_t CAuxInMix::SetInputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0 || type == nullptr) return KAVO_OK;
  if (type_ != nullptr && amx::RateOf(type_) == amx::RateOf(type) && amx::ChannelsOf(type_) == amx::ChannelsOf(type)) {
    return KAVO_OK;
  }
  // Builds a new type from the values, so nothing of the caller's object is kept.
  KavoSafeRelease(type_);
  CPCMStrmType::Create(&type_, amx::RateOf(type), amx::ChannelsOf(type), amx::BitsOf(type), type->GetDuration());
  return KAVO_OK;
}

int32_t CAuxInMix::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (out == nullptr) return KAVO_NULL_POINTER;
  if (index != 0 || type_ == nullptr) return KAVO_NO_MORE_ITEM;
  return CPCMStrmType::Create(out, amx::RateOf(type_), amx::ChannelsOf(type_), amx::BitsOf(type_),
                              type_->GetDuration());
}

int32_t CAuxInMix::SetOutputType(int32_t pin, const CParStrmType*) { return pin == 0 ? KAVO_OK : KAVO_INVALID_ARG; }

int32_t CAuxInMix::FrameBytes() const { return KavoPcmFrameBytes(type_); }

int32_t CAuxInMix::GetInputAllocInfo(int32_t, tagPinAllocInfo* info) {
  // The buffer size is one frame of type_, so the type has to be set before this is asked.
  if (type_ == nullptr) return KAVO_GENERIC_ERROR;
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {1, FrameBytes(), 0};
  return KAVO_OK;
}

int32_t CAuxInMix::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) { return GetInputAllocInfo(pin, info); }

int32_t CAuxInMix::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0 || buffer == nullptr) return KAVO_OK;
  // A block not yet taken by ProcessOutput is replaced here; the node queues nothing.
  KavoAssignRef(held_, buffer);
  const CParStrmType* type = buffer->MediaType();
  if ((buffer->flags & KAVO_BUF_NEW_FORMAT) != 0 && type != nullptr) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAuxInMix]: Cap, ProcessInput, New Format: %d -- %d\n",
                 amx::RateOf(type), amx::ChannelsOf(type));
    if (type_ == nullptr || amx::RateOf(type_) != amx::RateOf(type) || amx::BitsOf(type_) != amx::BitsOf(type) ||
        amx::ChannelsOf(type_) != amx::ChannelsOf(type)) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAuxInMix]: Cap, AVCheckInputType: %d -- %d\n", amx::RateOf(type),
                   amx::ChannelsOf(type));
      SetInputType(0, type);
    }
  }
  return KAVO_OK;
}

int32_t CAuxInMix::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_OK;
  if (held_ == nullptr) return KAVO_NO_MORE_ITEM;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  uint8_t* heldData = held_->Payload();
  // Never more than the block holds.
  const int32_t heldBytes = heldData != nullptr ? std::clamp(held_->length, 0, held_->Capacity()) : 0;
  // Silencing comes before the mix, so application sound is still sent with the microphone closed.
  if (!micOpen_.load() && heldBytes > 0) std::memset(heldData, 0, static_cast<size_t>(heldBytes));

  const int32_t frameBytes = FrameBytes();
  if (type_ != nullptr) audioParam_ = {amx::RateOf(type_), amx::ChannelsOf(type_), 16};
  const bool mixOn = amx::WithObserver(false, [](CKAVODataObserver* o) { return o->IsDataSrcEnabled(eSrcMixToSend) != 0; });
  bool pulled = false;
  // The capacity test covers both the clear and the pull, which are each given frameBytes.
  if (mixOn && type_ != nullptr && buffer->Payload() != nullptr && buffer->Capacity() >= frameBytes) {
    // The output's own payload is only the pull's destination (below, the
    // output comes to share the held payload), so it is cleared where the
    // pull writes, not over the pool's whole block every frame.
    std::memset(buffer->Payload(), 0, static_cast<size_t>(frameBytes));
    pulled = amx::WithObserver(false, [&](CKAVODataObserver* o) {
      return o->PullData(eSrcMixToSend, buffer->Payload(), frameBytes, &audioParam_) == 0;
    });
  }
  if (pulled) {
    // Mixes only into a block of exactly one frame; with another size the pulled data is discarded
    // and the block goes on as it is.
    if (heldBytes == frameBytes && heldBytes >= 2) {
      auto* samples = reinterpret_cast<int16_t*>(heldData);
      const auto* mix = reinterpret_cast<const int16_t*>(buffer->Payload());
      for (int32_t i = 0; i < heldBytes / 2; ++i) {
        // Added in 32 bits so the sum cannot wrap: 30000 + 10000 gives 40000 and is held at 32767.
        // Samples are paired by position, so the same loop serves mono and interleaved stereo.
        samples[i] = static_cast<int16_t>(std::clamp(int32_t{samples[i]} + int32_t{mix[i]}, -32767, 32767));
      }
    }
  } else if (mixOn) {
    KAVOLogPrint(1, __FILE__, __LINE__, "can not get mix to send data\n");
  }
  // Done on every frame that gets this far, whether or not the source was enabled or the pull
  // worked.
  amx::WithObserver(0, [](CKAVODataObserver* o) {
    o->WakeForMixToSend();
    return 0;
  });

  // From here buffer->Payload() is the held, mixed payload and no longer the pulled data, so the
  // push below must follow this call.
  CDatBuf::CopyAttr(held_, buffer);
  if (type_ != nullptr) {
    const CKAVODataInterface::audio_param sent{amx::RateOf(type_), amx::ChannelsOf(type_), 16};
    amx::WithObserver(0, [&](CKAVODataObserver* o) {
      if (o->IsDataSrcEnabled(eSrcSend) != 0) o->PushData(eSrcSend, buffer->Payload(), buffer->length, &sent);
      return 0;
    });
  }
  // With no block held, the next ProcessOutput returns KAVO_NO_MORE_ITEM until new input arrives.
  KavoSafeRelease(held_);
  return KAVO_OK;
}
