#include "avkit/comp/libSpeechEngine/AutoDec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libSpeechEngine/CELTCodec.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/ECELTCodec.h"
#include "avkit/comp/libSpeechEngine/FDKAACCodec.h"
#include "avkit/comp/libSpeechEngine/PCMCodec.h"
#include "avkit/comp/libSpeechEngine/SILKCodec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CRefObj.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace auto_dec_detail {

int32_t CeltFrameBytes(int32_t) { return 2560; }
int32_t RateFrameBytes(int32_t rate) { return rate / 25; }
int32_t AacFrameBytes(int32_t rate) { return rate * 4 / 50; }

constexpr uint32_t kErrorNoDecoder = 0x80000000u;
// The largest PCM frame over the rows: 20 ms of 48 kHz stereo.
constexpr int32_t kLargestPcmFrame = 3840;

// Whether a pin's type has been set (the pins keep an empty type otherwise).
bool TypeSet(const CParStrmType* type) { return type != nullptr && type->GetCategory() != CAT_NONE; }

// The converter's output for one frame of the observer's format.
thread_local std::vector<uint8_t> g_tapScratch;

}  // namespace auto_dec_detail

const CAutoDec::FormatRow AutoDecFormatTable[CAutoDec::kRowCount] = {
    {48000, 2, 16, 200000, kAudioCodecCELT, &CCeltDec::Create, &auto_dec_detail::CeltFrameBytes},
    {48000, 1, 16, 200000, kAudioCodecCELT, &CCeltDec::Create, &auto_dec_detail::CeltFrameBytes},
    {8000, 1, 16, 200000, kAudioCodecPCM, &CPCMDec::Create, &auto_dec_detail::RateFrameBytes},
    {16000, 1, 16, 200000, kAudioCodecSILK, &CSILKDec::Create, &auto_dec_detail::RateFrameBytes},
    {8000, 1, 16, 200000, kAudioCodecSILK, &CSILKDec::Create, &auto_dec_detail::RateFrameBytes},
    {48000, 2, 16, 200000, kAudioCodecECELT, &CECeltDec::Create, &auto_dec_detail::CeltFrameBytes},
    {48000, 1, 16, 200000, kAudioCodecECELT, &CECeltDec::Create, &auto_dec_detail::CeltFrameBytes},
    {48000, 2, 16, 200000, kAudioCodecAAC, &CFDKAACDec::Create, &auto_dec_detail::AacFrameBytes},
};

CAutoDec::CAutoDec() : CXFormParserBase("AutoDec") {}

CAutoDec::~CAutoDec() {
  delete decoder_;
  KavoSafeRelease(held_);
}

int32_t CAutoDec::EnumInputType(int32_t index, CParStrmType** out) {
  if (index < 0 || index >= kRowCount) return KAVO_NO_MORE_ITEM;
  const FormatRow& r = AutoDecFormatTable[index];
  return CParStrmType::Create(out, r.codecType, r.sampleRate, r.channels, r.bitsPerSample, r.duration, 0);
}

void CAutoDec::SelectRowFor(const CParStrmType* type) {
  row_ = -1;
  if (type == nullptr) return;
  const tagAudioInfo* a = type->AudioInfo();
  for (int32_t i = 0; i < kRowCount; ++i) {
    const FormatRow& r = AutoDecFormatTable[i];
    if (r.codecType == type->GetSubtype() && r.sampleRate == a->sampleRate && r.channels == a->channels &&
        r.bitsPerSample == a->bitsPerSample) {
      row_ = i;
      return;
    }
  }
}

int32_t CAutoDec::CheckInputType(const CParStrmType* type) {
  row_ = -1;
  if (type == nullptr) return KAVO_OK;
  if (type->GetCategory() != CAT_AUDIO) {
    errorFlags_ = 0xFFFFFFFFu;
    return KAVO_GENERIC_ERROR;
  }
  SelectRowFor(type);
  if (!auto_dec_detail::TypeSet(outType_)) return row_ >= 0 ? KAVO_OK : KAVO_GENERIC_ERROR;
  const tagAudioInfo* a = type->AudioInfo();
  const tagAudioInfo* o = outType_->AudioInfo();
  return a->sampleRate == o->sampleRate && a->channels == o->channels && a->bitsPerSample == o->bitsPerSample
             ? KAVO_OK
             : KAVO_GENERIC_ERROR;
}

int32_t CAutoDec::EnumOutputType(int32_t index, CParStrmType** out) {
  if (index < 0 || index >= kRowCount) return KAVO_NO_MORE_ITEM;
  const FormatRow& r = AutoDecFormatTable[index];
  return CPCMStrmType::Create(out, r.sampleRate, r.channels, r.bitsPerSample, r.duration);
}

int32_t CAutoDec::CheckOutputType(const CParStrmType* type) {
  if (type == nullptr) return KAVO_OK;
  if (!type->IsPCM()) {
    errorFlags_ = 0xFFFFFFFFu;
    return KAVO_GENERIC_ERROR;
  }
  const tagAudioInfo* a = type->AudioInfo();
  if (auto_dec_detail::TypeSet(inType_)) {
    const tagAudioInfo* i = inType_->AudioInfo();
    if (i->sampleRate != a->sampleRate || i->channels != a->channels || i->bitsPerSample != a->bitsPerSample) {
      return KAVO_GENERIC_ERROR;
    }
  }
  for (const auto& r : AutoDecFormatTable) {
    if (r.sampleRate == a->sampleRate && r.channels == a->channels && r.bitsPerSample == a->bitsPerSample) {
      return KAVO_OK;
    }
  }
  return KAVO_GENERIC_ERROR;
}

int32_t CAutoDec::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, auto_dec_detail::kLargestPcmFrame, 0};
  return KAVO_OK;
}

int32_t CAutoDec::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) { return GetInputAllocInfo(pin, info); }

int32_t CAutoDec::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  inputTime_ = buffer->timestamp;
  inputFlags_ = buffer->flags;
  KavoAssignRef(held_, buffer);
  const CParStrmType* type = buffer->MediaType();
  if ((buffer->flags & KAVO_BUF_NEW_FORMAT) != 0 && type != nullptr) {
    const tagAudioInfo* a = type->AudioInfo();
    const bool same = row_ >= 0 && AutoDecFormatTable[row_].sampleRate == a->sampleRate &&
                      AutoDecFormatTable[row_].channels == a->channels &&
                      AutoDecFormatTable[row_].codecType == type->GetSubtype();
    if (!same) {
      SetInputType(0, type);
      delete decoder_;
      decoder_ = nullptr;
      if (row_ >= 0) {
        const FormatRow& r = AutoDecFormatTable[row_];
        decoder_ = r.create(r.sampleRate, r.channels, r.duration, r.codecType);
      }
      typeChangePending_ = true;
    }
  }
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) == 0) outputPending_ = true;
  if ((buffer->flags & KAVO_BUF_SOURCE_ID_VALID) != 0) {
    speakerLow_ = buffer->sourceIdLow;
    speakerHigh_ = buffer->sourceIdHigh;
  }
  return KAVO_TAKEN_NO_OUTPUT;
}

int32_t CAutoDec::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (!outputPending_) return KAVO_NEED_INPUT;
  outputPending_ = false;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  uint8_t* out = buffer->Payload();
  const int32_t capacity = buffer->Block() != nullptr ? buffer->Block()->Size() - buffer->offset : 0;
  int32_t length = 0;
  if (held_ != nullptr && held_->Payload() != nullptr && held_->length > 0 && out != nullptr) {
    const int32_t room = held_->Block()->Size() - held_->offset;
    length = std::min({held_->length, capacity, room});
    if (length > 0) std::memcpy(out, held_->Payload(), static_cast<size_t>(length));
  }
  buffer->length = std::max(length, 0);
  buffer->timestamp = inputTime_;

  // The frame's level: mean energy over its samples.
  const int32_t n = buffer->length / 2;
  int32_t level = 0;
  if (n >= 1 && out != nullptr) {
    const auto* s = reinterpret_cast<const int16_t*>(out);
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
    level = static_cast<int32_t>(sum / 32767.0 / n);
  }
  UpstreamEvent(0, 1, level, 0);

  if (typeChangePending_ && row_ >= 0) {
    const FormatRow& r = AutoDecFormatTable[row_];
    CParStrmType* type = nullptr;
    if (CPCMStrmType::Create(&type, r.sampleRate, r.channels, r.bitsPerSample, r.duration) == KAVO_OK) {
      buffer->SetMediaType(type);
      type->Release();
    }
    buffer->flags |= KAVO_BUF_NEW_FORMAT;
    typeChangePending_ = false;
    CKAVOEngineStat& stat = KavoEngineStat();
    const uint64_t id = (static_cast<uint64_t>(speakerHigh_) << 32) | speakerLow_;
    for (auto& slot : stat.decoders) {
      uint64_t slotId = 0;
      std::memcpy(&slotId, slot.zeros, sizeof slotId);
      if (std::atomic_ref<uint8_t>(slot.active).load(std::memory_order_relaxed) == 0 || slotId != id) continue;
      StoreEngineStatWord(slot.values[0], r.sampleRate);
      StoreEngineStatWord(slot.values[1], r.channels);
      StoreEngineStatWord(slot.streamType, r.codecType);
    }
  } else if (typeChangePending_) {
    typeChangePending_ = false;
  }
  if (auto_dec_detail::TypeSet(inType_) && out != nullptr) NetStreamTap(out, buffer->length);
  return KAVO_OK;
}

void CAutoDec::SetDataObserver(CKAVODataObserver* observer, int32_t rate, int32_t channels) {
  CSysAutoLock hold(KavoGlobalEngineLock());
  observer_ = observer;
  tapRate_ = rate;
  tapChannels_ = channels;
}

void CAutoDec::NetStreamTap(const uint8_t* pcm, int32_t length) {
  CSysAutoLock hold(KavoGlobalEngineLock());
  if (observer_ == nullptr || row_ < 0 || tapRate_ <= 0 || tapChannels_ <= 0) return;
  if (!observer_->IsNetStreamWanted()) return;
  const FormatRow& r = AutoDecFormatTable[row_];
  if (length <= 0 || length != r.sampleRate * r.channels / 25) return;
  const int32_t index = ClaimNetStreamResampleSlot(speakerHigh_, speakerLow_);
  NetStreamResampleSlot& slot = NetStreamResampleSlotAt(index);
  // Every frame renews the claim, so the slot of a silent speaker goes first.
  slot.lastUse = static_cast<uint64_t>(plat::Clock::current().unixMillis());
  slot.converter.SetFormat(r.sampleRate, r.channels, tapRate_, tapChannels_);
  std::vector<uint8_t>& scratch = auto_dec_detail::g_tapScratch;
  const int32_t expected = tapRate_ * tapChannels_ / 25;
  scratch.resize(static_cast<size_t>(expected) * 2);
  const int32_t bytes = slot.converter.Convert(pcm, length, scratch.data(), static_cast<int32_t>(scratch.size()));
  if (bytes < 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] The Resample Len Is Not match\n");
    return;
  }
  if (bytes == 0) return;
  const uint64_t id = (static_cast<uint64_t>(speakerHigh_) << 32) | speakerLow_;
  observer_->OnEngineData(kNetStreamTap, id, reinterpret_cast<const int16_t*>(scratch.data()), bytes / 2);
}

int32_t CAutoDec::Start() {
  if (row_ >= 0) {
    const FormatRow& r = AutoDecFormatTable[row_];
    delete decoder_;
    decoder_ = r.create(r.sampleRate, r.channels, r.duration, r.codecType);
    if (decoder_ == nullptr) {
      errorFlags_ |= auto_dec_detail::kErrorNoDecoder;
      return KAVO_OUT_OF_MEMORY;
    }
    CKAVOEngineStat& stat = KavoEngineStat();
    for (auto& slot : stat.decoders) {
      StoreEngineStatWord(slot.streamType, r.codecType);
      StoreEngineStatWord(slot.values[0], r.sampleRate);
      StoreEngineStatWord(slot.values[1], r.channels);
    }
  }
  outputPending_ = false;
  return KAVO_OK;
}

int32_t CAutoDec::Stop() {
  if (decoder_ != nullptr) {
    decoderError_ = decoder_->GetLastError();
    delete decoder_;
    decoder_ = nullptr;
  }
  return KAVO_OK;
}

int32_t CAutoDec::DownstreamEvent(int32_t, int32_t code, intptr_t a, intptr_t) {
  if (code != 2) return KAVO_GENERIC_ERROR;
  const auto* record = reinterpret_cast<const int32_t*>(a);
  if (record == nullptr) return KAVO_NULL_POINTER;
  for (const auto& e : ring_) {
    if (e.idLow == record[0] && e.idHigh == record[1]) return KAVO_OK;
  }
  ring_[nextSlot_] = {record[0], record[1], record[2]};
  nextSlot_ = (nextSlot_ + 1) % kSpeakerRingSize;
  return KAVO_OK;
}

int32_t CAutoDec::GetDecoderStat(int32_t out[2]) {
  CSysAutoLock hold(lock_);
  if (decoder_ == nullptr) {
    out[0] = out[1] = 0;
    return KAVO_OK;
  }
  out[0] = decoder_->GetBurstLossCount();
  out[1] = decoder_->GetLostFrameCount();
  decoder_->ResetStatistics();
  return KAVO_OK;
}
