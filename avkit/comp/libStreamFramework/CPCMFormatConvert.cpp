/*
 * Runs PCM chunks through up to two stages, a rate change and a channel change, in an order fixed
 * when the format is set. SetFormat derives the stage flags, prepares the resampler and the
 * channel routines, and stores a pointer to one static routine, which Convert then calls for each
 * chunk. The two-stage routines hold the middle format in a shared scratch buffer between their
 * stages. Destroy puts a failing routine in place, and SetFormat has no effect from then on.
 */
#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libSpeechEngine/KavoChannelConvert.h"
#include "avkit/comp/libStreamFramework/CPCMFormatConvertResampler.h"

CPCMFormatConvert::CPCMFormatConvert(int32_t scratchBytes)
    : scratch_(static_cast<size_t>(std::max(scratchBytes, 0))),
      capacity_(std::max(scratchBytes, 0)),
      resampler_(CreatePCMFormatConvertResampler()) {}

CPCMFormatConvert::~CPCMFormatConvert() { Destroy(); }

void CPCMFormatConvert::Destroy() {
  if (channelGuard_ == kPCMConvertGuardValid) channelGuard_ = kPCMConvertGuardDead;
  resampling_ = channelsFirst_ = channelsAfter_ = false;
  routines_ = nullptr;
  resampler_.reset();
  // Swapping with an empty temporary gives the memory back at once; clear() would keep the
  // allocation.
  std::vector<uint8_t>().swap(scratch_);
  capacity_ = 0;
  fill_ = 0;
  // Convert does no check of its own, so the pointer has to leave the routines that use the
  // resampler and scratch just freed.
  convert_ = &CPCMFormatConvert::NoStageRoutine;
}

void CPCMFormatConvert::SetFormat(int32_t srcRate, int32_t srcChannels, int32_t dstRate,
                                  int32_t dstChannels) {
  if (resampler_ == nullptr) return;  // destroyed
  // Returning early lets a caller pass the format before each chunk without losing filter history
  // or waiting scratch bytes.
  if (srcRate == srcRate_ && srcChannels == srcChannels_ && dstRate == dstRate_ &&
      dstChannels == dstChannels_) {
    return;
  }
  if (resampling_) {
    resampler_->Reset();
    resampling_ = false;
  }
  if (channelsFirst_ || channelsAfter_) {
    channelGuard_ = kPCMConvertGuardDead;
    channelsFirst_ = channelsAfter_ = false;
  }
  srcRate_ = srcRate;
  srcChannels_ = srcChannels;
  dstRate_ = dstRate;
  dstChannels_ = dstChannels;
  resampling_ = srcRate != dstRate;
  // The rate change runs on the smaller channel count. 48000 Hz stereo to 16000 Hz mono mixes
  // first and resamples 1 channel; 16000 Hz mono to 48000 Hz stereo resamples 1 channel and widens
  // afterwards. With equal rates a channel change counts as channelsAfter_, even from stereo to
  // mono.
  channelsFirst_ = resampling_ && dstChannels < srcChannels;
  channelsAfter_ = srcChannels != dstChannels && !channelsFirst_;
  middleChannels_ = channelsFirst_ ? dstChannels : srcChannels;
  if (resampling_) resampler_->Init(middleChannels_, srcRate, dstRate);
  routines_ = nullptr;
  if (channelsFirst_ || channelsAfter_) {
    channelGuard_ = kPCMConvertGuardValid;
    routines_ = KavoChannelRoutines(srcChannels, dstChannels);
  }
  // Bytes left in the scratch belong to the previous middle format and must not be joined to
  // samples of the new one.
  fill_ = 0;
  const bool channelChange = srcChannels != dstChannels;
  if (!resampling_ && !channelChange) {
    convert_ = &CPCMFormatConvert::CopyRoutine;
  } else if (resampling_ && !channelChange) {
    convert_ = &CPCMFormatConvert::ResampleRoutine;
  } else if (channelsFirst_) {
    // channelsFirst_ implies resampling, so it has to be tested before the plain resampling case
    // below. What then remains is a channel change at equal rates.
    convert_ = &CPCMFormatConvert::ChannelsThenResampleRoutine;
  } else if (resampling_) {
    convert_ = &CPCMFormatConvert::ResampleThenChannelsRoutine;
  } else {
    convert_ = &CPCMFormatConvert::ChannelsRoutine;
  }
}

void CPCMFormatConvert::Flush() {
  if (!resampling_) return;
  // 16-bit samples make 20 ms equal to rate * channels * 2 / 50 bytes, hence the 25: 48000 Hz
  // stereo gives 3840 bytes, 16000 Hz mono 640.
  std::vector<uint8_t> silence(static_cast<size_t>(std::max(srcRate_ * srcChannels_ / 25, 0)), 0);
  std::vector<uint8_t> sink(static_cast<size_t>(std::max(dstRate_ * dstChannels_ / 25, 0)));
  Convert(silence.data(), static_cast<int32_t>(silence.size()), sink.data(),
          static_cast<int32_t>(sink.size()));
}

int32_t CPCMFormatConvert::CopyRoutine(CPCMFormatConvert*, const uint8_t* in, int32_t inBytes,
                                       uint8_t* out, int32_t outCapacity) {
  const int32_t n = std::max(std::min(inBytes, outCapacity), 0);
  if (n > 0) std::memcpy(out, in, static_cast<size_t>(n));
  return n;
}

int32_t CPCMFormatConvert::ResampleRoutine(CPCMFormatConvert* self, const uint8_t* in,
                                           int32_t inBytes, uint8_t* out, int32_t outCapacity) {
  return self->resampler_->Process(reinterpret_cast<const int16_t*>(in), inBytes,
                                   reinterpret_cast<int16_t*>(out), outCapacity);
}

int32_t CPCMFormatConvert::ChannelsRoutine(CPCMFormatConvert* self, const uint8_t* in,
                                           int32_t inBytes, uint8_t* out, int32_t outCapacity) {
  const tagChannelRoutines* r = self->routines_;
  if (r == nullptr) return -1;
  return KavoConvertChannelsToFit(*r, reinterpret_cast<const int16_t*>(in), inBytes,
                                  reinterpret_cast<int16_t*>(out), outCapacity);
}

int32_t CPCMFormatConvert::ChannelsThenResampleRoutine(CPCMFormatConvert* self, const uint8_t* in,
                                                       int32_t inBytes, uint8_t* out,
                                                       int32_t outCapacity) {
  const tagChannelRoutines* r = self->routines_;
  if (r == nullptr) return -1;
  const int32_t room = self->capacity_ - self->fill_;
  const int32_t produced =
      KavoConvertChannelsToFit(*r, reinterpret_cast<const int16_t*>(in), inBytes,
                               reinterpret_cast<int16_t*>(self->scratch_.data() + self->fill_), room);
  self->fill_ += std::min(produced, room);
  const int32_t written =
      self->resampler_->Process(reinterpret_cast<const int16_t*>(self->scratch_.data()), self->fill_,
                                reinterpret_cast<int16_t*>(out), outCapacity);
  // This order empties the scratch on each call, so the next chunk is written from offset 0; only
  // resampling before the channel change carries bytes over.
  self->fill_ = 0;
  return written;
}

int32_t CPCMFormatConvert::ResampleThenChannelsRoutine(CPCMFormatConvert* self, const uint8_t* in,
                                                       int32_t inBytes, uint8_t* out,
                                                       int32_t outCapacity) {
  const tagChannelRoutines* r = self->routines_;
  if (r == nullptr) return -1;
  // The scratch may still hold samples an earlier call had no room to deliver. New output goes
  // behind them, which keeps the stream in order.
  const int32_t room = self->capacity_ - self->fill_;
  const int32_t produced = self->resampler_->Process(
      reinterpret_cast<const int16_t*>(in), inBytes,
      reinterpret_cast<int16_t*>(self->scratch_.data() + self->fill_), room);
  self->fill_ += std::clamp(produced, 0, room);
  // Takes no more middle-format bytes than the caller's buffer can hold once converted, so a small
  // outCapacity delays samples instead of dropping them.
  const int32_t take = std::min(self->fill_, r->inBytesFor(outCapacity));
  const int32_t written = r->convert(reinterpret_cast<const int16_t*>(self->scratch_.data()), take,
                                     reinterpret_cast<int16_t*>(out));
  // Only whole samples leave the scratch; the rest waits for the next chunk.
  const int32_t used = take / 2 * 2;
  self->fill_ -= used;
  if (self->fill_ > 0) {
    std::memmove(self->scratch_.data(), self->scratch_.data() + used, static_cast<size_t>(self->fill_));
  }
  return written;
}

int32_t CPCMFormatConvert::NoStageRoutine(CPCMFormatConvert*, const uint8_t*, int32_t, uint8_t*,
                                          int32_t) {
  return -1;
}
