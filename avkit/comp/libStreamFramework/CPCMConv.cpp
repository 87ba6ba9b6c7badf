/*
 * Converts 16-bit PCM between sample rates and between mono and stereo, and cuts the result into
 * frames of the output type's size. ProcessInput appends each buffer to an accumulation buffer,
 * ConvertIntoFifo moves that through the resampler into a FIFO in the output format, and
 * ProcessOutput takes one frame per call from the FIFO. Channels are reduced before resampling and
 * increased after it, so the resampler works on the smaller channel count. Init must succeed
 * before data flows, and an end-of-stream buffer switches the output side to draining what is
 * left.
 */
#include "avkit/comp/libStreamFramework/CPCMConv.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libSpeechEngine/KavoChannelConvert.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CRefObj.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace pcmconv_detail {

struct Format {
  int32_t rate;
  int32_t channels;
};

// The order is the order in which formats are enumerated on both pins; CheckType accepts exactly
// these pairs, so a new entry widens both.
constexpr Format kFormats[] = {{48000, 2}, {48000, 1}, {16000, 2}, {16000, 1}, {8000, 2}, {8000, 1}};
constexpr int32_t kFormatCount = static_cast<int32_t>(sizeof(kFormats) / sizeof(kFormats[0]));

// One, two and three frames of 100 ms at 48000 Hz stereo.
constexpr int32_t kWorkBytes = CPCMConv::kPinBufferBytes;
constexpr int32_t kAccumBytes = 2 * CPCMConv::kPinBufferBytes;
constexpr int32_t kFifoBytes = 3 * CPCMConv::kPinBufferBytes;

int32_t EnumType(int32_t index, CParStrmType** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  if (index < 0 || index >= kFormatCount) return KAVO_NO_MORE_ITEM;
  const Format& f = kFormats[index];
  if (CPCMStrmType::Create(out, f.rate, f.channels, 16, kKavoFrameDuration20ms) != KAVO_OK) {
    return KAVO_OUT_OF_MEMORY;
  }
  return KAVO_OK;
}

// A null type passes as acceptable, so a caller that goes on to read the type must test for null
// itself, as ProcessInput does.
int32_t CheckType(const CParStrmType* type) {
  if (type == nullptr) return KAVO_OK;
  const tagAudioInfo* a = type->AudioInfo();
  if (!type->IsPCM() || a->bitsPerSample != 16) return KAVO_GENERIC_ERROR;
  for (const Format& f : kFormats) {
    if (f.rate == a->sampleRate && f.channels == a->channels) return KAVO_OK;
  }
  return KAVO_GENERIC_ERROR;
}

// The flags of a frame handed on in push mode.
constexpr uint32_t kPushedFrameFlags = 4;

// The time `bytes` of the type take, in 100 ns units.
int64_t BytesDuration(const CPCMStrmType& type, int32_t bytes) {
  // An alignment of 0 is replaced by 1 to avoid dividing by zero. The 64-bit cast comes before the
  // multiplication so that the product cannot overflow 32 bits. For 16000 Hz mono, 640 bytes are
  // 320 samples, or 200000 units.
  const int32_t align = type.BlockAlign() > 0 ? type.BlockAlign() : 1;
  return static_cast<int64_t>(bytes / align) * type.RateDenominator() / type.RateNumerator();
}

int32_t AllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (info == nullptr) return KAVO_NULL_POINTER;
  info->count = 1;
  info->size = CPCMConv::kPinBufferBytes;
  info->reserved = 0;
  return KAVO_OK;
}

}  // namespace pcmconv_detail

CPCMConv::CPCMConv() : CXFormParserBase("PCMConv") {}

CPCMConv::~CPCMConv() { KavoSafeRelease(ownType_); }

int32_t CPCMConv::EnumInputType(int32_t index, CParStrmType** out) {
  return pcmconv_detail::EnumType(index, out);
}

int32_t CPCMConv::EnumOutputType(int32_t index, CParStrmType** out) {
  return pcmconv_detail::EnumType(index, out);
}

int32_t CPCMConv::CheckInputType(const CParStrmType* type) { return pcmconv_detail::CheckType(type); }

int32_t CPCMConv::CheckOutputType(const CParStrmType* type) { return pcmconv_detail::CheckType(type); }

int32_t CPCMConv::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  return pcmconv_detail::AllocInfo(pin, info);
}

int32_t CPCMConv::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  return pcmconv_detail::AllocInfo(pin, info);
}

// Decides on which side of the resampler the channels change and how many the resampler sees.
// Stereo to mono sets downmixFirst_ and mono to stereo sets upmixLast_; both leave
// resamplerChannels_ at 1. It has to run before SetupResampler, which reads that count.
void CPCMConv::SetupChannels(int32_t inChannels, int32_t outChannels) {
  inChannels_ = inChannels;
  outChannels_ = outChannels;
  downmixFirst_ = upmixLast_ = false;
  routines_ = nullptr;
  channelGuard_ = kPolyphaseGuardReleased;
  resamplerChannels_ = inChannels;
  if (inChannels == outChannels) return;
  routines_ = KavoChannelRoutines(inChannels, outChannels);
  if (routines_ == nullptr) return;
  channelGuard_ = kPolyphaseGuardValid;
  if (inChannels < outChannels) {
    upmixLast_ = true;
  } else {
    downmixFirst_ = true;
    resamplerChannels_ = outChannels;
  }
}

void CPCMConv::SetupResampler(int32_t inRate, int32_t outRate) {
  inRate_ = inRate;
  outRate_ = outRate;
  resampling_ = inRate != outRate;
  if (resampling_) {
    resampler_.Setup(resamplerChannels_, inRate, outRate);
  } else {
    resampler_.Release();
  }
}

int32_t CPCMConv::Init() {
  work_.assign(pcmconv_detail::kWorkBytes, 0);
  accum_.assign(pcmconv_detail::kAccumBytes, 0);
  fifo_.assign(pcmconv_detail::kFifoBytes, 0);
  accumFill_ = 0;
  fifoFill_ = 0;
  restart_ = true;
  draining_ = false;
  // Init can run again on the same object, so the type of an earlier run is released before a new
  // one is made.
  KavoSafeRelease(ownType_);
  if (inType_ == nullptr || outType_ == nullptr || !inType_->IsPCM() || !outType_->IsPCM()) {
    return KAVO_OUT_OF_MEMORY;
  }
  CParStrmType* own = nullptr;
  // The 8000 Hz mono format only gets the object created; CopyFrom then brings in the output
  // type's settings. Working on an own copy keeps frame size and timing apart from outType_.
  if (CPCMStrmType::Create(&own, 8000, 1, 16, kKavoFrameDuration20ms) != KAVO_OK) {
    return KAVO_OUT_OF_MEMORY;
  }
  ownType_ = static_cast<CPCMStrmType*>(own);
  ownType_->CopyFrom(outType_);
  const tagAudioInfo* in = inType_->AudioInfo();
  const tagAudioInfo* out = outType_->AudioInfo();
  SetupChannels(in->channels, out->channels);
  SetupResampler(in->sampleRate, out->sampleRate);
  runningTimestamp_ = 0;
  lastInputTimestamp_ = 0;
  primeDuration_ = 0;
  return KAVO_OK;
}

int32_t CPCMConv::Uninit() {
  // Swapping with an empty vector gives the memory back, which clear() would not do. An empty
  // fifo_ is also how ProcessInput and ProcessOutput recognise that Init has not run.
  std::vector<uint8_t>().swap(work_);
  std::vector<uint8_t>().swap(accum_);
  std::vector<uint8_t>().swap(fifo_);
  accumFill_ = 0;
  fifoFill_ = 0;
  resampler_.Release();
  channelGuard_ = kPolyphaseGuardReleased;
  routines_ = nullptr;
  return KAVO_OK;
}

// Stores input in the layout the resampler expects, downmixing on the way in if needed. On the
// plain copy path, bytes beyond the remaining room are dropped.
void CPCMConv::AppendToAccumulation(const uint8_t* data, int32_t bytes) {
  const int32_t room = static_cast<int32_t>(accum_.size()) - accumFill_;
  if (room <= 0 || bytes <= 0) return;
  uint8_t* behind = accum_.data() + accumFill_;
  if (downmixFirst_ && routines_ != nullptr) {
    accumFill_ += KavoConvertChannelsToFit(*routines_, reinterpret_cast<const int16_t*>(data), bytes,
                                           reinterpret_cast<int16_t*>(behind), room);
    return;
  }
  const int32_t n = std::min(bytes, room);
  std::memcpy(behind, data, static_cast<size_t>(n));
  accumFill_ += n;
}

// The silence is cut to the room left, and the count really added is returned because the priming
// time is worked out from it.
int32_t CPCMConv::AppendResamplerSilence() {
  const int32_t silence =
      std::max(std::min(resampler_.SilenceBytes(), static_cast<int32_t>(accum_.size()) - accumFill_), 0);
  std::memset(accum_.data() + accumFill_, 0, static_cast<size_t>(silence));
  accumFill_ += silence;
  return silence;
}

// Runs until the FIFO is full, the accumulation is empty or a pass yields nothing. Unconsumed
// input moves to the front of the accumulation and waits for the next call.
void CPCMConv::ConvertIntoFifo() {
  const int32_t fifoCap = static_cast<int32_t>(fifo_.size());
  while (fifoFill_ < fifoCap && accumFill_ > 0) {
    const int32_t free = fifoCap - fifoFill_;
    const auto* src = reinterpret_cast<const int16_t*>(accum_.data());
    int32_t consumed = 0;
    int32_t produced = 0;
    if (upmixLast_ && routines_ != nullptr) {
      // Limits the intermediate data to what still fits the FIFO once widened: with 1000 bytes
      // free, mono to stereo may take only 500.
      const int32_t want = std::min(routines_->inBytesFor(free), static_cast<int32_t>(work_.size()));
      auto* work = reinterpret_cast<int16_t*>(work_.data());
      int32_t middle = 0;
      if (resampling_) {
        middle = std::max(resampler_.Process(src, accumFill_, work, want, &consumed), 0);
      } else {
        // Rounds down to whole 16-bit samples, so 7 bytes become 6 and the odd one stays behind.
        middle = consumed = std::min(accumFill_, want) / 2 * 2;
        std::memcpy(work, src, static_cast<size_t>(middle));
      }
      produced = routines_->convert(work, middle,
                                    reinterpret_cast<int16_t*>(fifo_.data() + fifoFill_));
    } else {
      auto* dst = reinterpret_cast<int16_t*>(fifo_.data() + fifoFill_);
      if (resampling_) {
        produced = std::max(resampler_.Process(src, accumFill_, dst, free, &consumed), 0);
      } else {
        produced = consumed = std::min(accumFill_, free) / 2 * 2;
        std::memcpy(dst, src, static_cast<size_t>(produced));
      }
    }
    accumFill_ -= consumed;
    if (accumFill_ > 0 && consumed > 0) {
      std::memmove(accum_.data(), accum_.data() + consumed, static_cast<size_t>(accumFill_));
    }
    fifoFill_ += produced;
    // Without this exit, a resampler that needs more input, or a single leftover byte, would keep
    // the loop spinning.
    if (produced <= 0) break;
  }
}

int32_t CPCMConv::ProcessInput(int32_t, CDatBuf* buffer) {
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  if (fifo_.empty()) return KAVO_GENERIC_ERROR;  // not initialised
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    // Lets ProcessOutput hand out a partial frame and then the end marker, instead of asking for
    // more input.
    draining_ = true;
    if (resampling_) {
      // Silence pushes out what the filter still holds.
      AppendResamplerSilence();
      ConvertIntoFifo();
      // What did not fit the FIFO is discarded, and the next input starts a fresh stream with its
      // own priming.
      accumFill_ = 0;
      restart_ = true;
      resampler_.ResetPhase();
    }
    return KAVO_OK;
  }
  const CParStrmType* announced = buffer->MediaType();
  if ((buffer->flags & KAVO_BUF_NEW_FORMAT) != 0 && announced != nullptr &&
      CheckInputType(announced) == KAVO_OK) {
    const int32_t rate = announced->AudioInfo()->sampleRate;
    const int32_t channels = announced->AudioInfo()->channels;
    const bool channelChange = channels != inChannels_;
    const bool rateChange = rate != inRate_;
    // Channels go first because the resampler is set up with the count chosen here; a channel
    // change alone can alter that count, so it also triggers the resampler setup.
    if (channelChange) SetupChannels(channels, outChannels_);
    if (rateChange || channelChange) SetupResampler(rate, outRate_);
    // Accumulated bytes have the old rate or layout and would be misread. The FIFO is kept, since
    // its contents are already in the unchanged output format.
    if (rateChange || channelChange) accumFill_ = 0;
    CParStrmType* type = nullptr;
    if (CPCMStrmType::Create(&type, rate, channels, 16, kKavoFrameDuration20ms) == KAVO_OK) {
      KavoAssignRef(inType_, type);
      // inType_ now holds its own reference, so the one from Create is given up.
      type->Release();
    }
  }
  if (restart_) {
    if (resampling_) {
      const int32_t prime = AppendResamplerSilence();
      // The accumulation holds data after any downmix, hence the resampler's channel count. For
      // example, 640 bytes of mono silence at 16000 Hz are 320 samples, which gives 200000 units,
      // or 20 ms.
      primeDuration_ = static_cast<int64_t>(prime / (2 * resamplerChannels_)) * 10000000 / inRate_;
    }
    runningTimestamp_ = 0;
    restart_ = false;
  }
  // This test comes after the priming, so an empty buffer can still start the stream;
  // primeDuration_ then waits for the first buffer with data.
  if (buffer->Block() == nullptr || buffer->length <= 0) return KAVO_NULL_POINTER;
  lastInputTimestamp_ = buffer->timestamp;
  // The running timestamp is the input time of the FIFO's first byte. The
  // priming silence comes out ahead of the first input, so it counts
  // before that input's time; without that the second frame would be
  // stamped less than a frame after the first.
  runningTimestamp_ = buffer->timestamp - pcmconv_detail::BytesDuration(*ownType_, fifoFill_) -
                      primeDuration_;
  // The priming shifts the time of one input only; later ones are placed by the FIFO fill alone.
  primeDuration_ = 0;
  AppendToAccumulation(buffer->Payload(), buffer->length);
  ConvertIntoFifo();
  return KAVO_OK;
}

// Gives out one frame, or asks for input while less than a frame is queued and no end is pending.
// When draining, a rest of at least half a frame is padded with zeros and a smaller one is
// dropped. With 640-byte frames, a rest of 400 goes out with 240 zero bytes and the next call
// gives the end marker; a rest of 200 gives the marker at once.
int32_t CPCMConv::ProcessOutput(int32_t, CDatBuf* buffer) {
  if (buffer == nullptr || buffer->Block() == nullptr) return KAVO_NULL_POINTER;
  if (ownType_ == nullptr || fifo_.empty()) return KAVO_GENERIC_ERROR;
  // A block smaller than the frame shortens the output rather than being overrun.
  const int32_t frame = std::min(ownType_->FrameSize(), buffer->Block()->Size());
  uint8_t* dst = buffer->Block()->Data();
  // Writing starts at the beginning of the block, so an offset left from earlier use must not
  // remain.
  buffer->offset = 0;
  if (fifoFill_ < frame) {
    if (!draining_) return KAVO_NEED_INPUT;
    if (fifoFill_ < frame / 2) {
      draining_ = false;
      fifoFill_ = 0;
      buffer->flags = KAVO_BUF_END_OF_STREAM;
      buffer->length = 0;
      return KAVO_OK;
    }
    std::memcpy(dst, fifo_.data(), static_cast<size_t>(fifoFill_));
    std::memset(dst + fifoFill_, 0, static_cast<size_t>(frame - fifoFill_));
    fifoFill_ = 0;
  } else {
    std::memcpy(dst, fifo_.data(), static_cast<size_t>(frame));
    fifoFill_ -= frame;
    // The remaining bytes can overlap their new place, which memmove allows and memcpy does not.
    if (fifoFill_ > 0) std::memmove(fifo_.data(), fifo_.data() + frame, static_cast<size_t>(fifoFill_));
  }
  // Frames run on from the input's time, padded last frame included.
  runningTimestamp_ += pcmconv_detail::BytesDuration(*ownType_, frame);
  // Outside push mode, the buffer's flags and timestamp stay as they came in. The running time has
  // already moved past this frame, so the stamp is the time at its end.
  if (OutputMode() == KAVO_MODE_PUSH) {
    buffer->flags = pcmconv_detail::kPushedFrameFlags;
    buffer->timestamp = runningTimestamp_;
  }
  buffer->length = frame;
  return KAVO_OK;
}
