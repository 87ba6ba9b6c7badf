/*
 * Converts pushed PCM into a scratch buffer and appends the result to a linear byte FIFO, from
 * which whole target frames are taken. Queued bytes start at offset 0, with fill_ as their count.
 * SetTarget has to come first: without a positive target format Push drops its input and Pop
 * returns false.
 */
#include "avkit/comp/libSpeechEngine/PcmFrameConverter.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"

namespace pcm_frame_converter {
// Room for four frames of 48000 Hz stereo.
constexpr int32_t kFifoBytes = 4 * 3840;
}  // namespace pcm_frame_converter

PcmFrameConverter::PcmFrameConverter()
    : convert_(std::make_unique<CPCMFormatConvert>()),
      fifo_(pcm_frame_converter::kFifoBytes),
      scratch_(pcm_frame_converter::kFifoBytes) {}

PcmFrameConverter::~PcmFrameConverter() = default;

void PcmFrameConverter::SetTarget(int32_t rate, int32_t channels) {
  if (rate == rate_ && channels == channels_) return;
  rate_ = rate;
  channels_ = channels;
  Reset();
}

void PcmFrameConverter::Reset() {
  fill_ = 0;
  // A zero source format matches no accepted input, so the next Push has to set up the converter
  // again.
  srcRate_ = 0;
  srcChannels_ = 0;
  convert_->SetFormat(0, 0, 0, 0);
}

void PcmFrameConverter::Push(const uint8_t* data, int32_t bytes, int32_t rate, int32_t channels) {
  if (data == nullptr || bytes <= 0 || rate <= 0 || channels <= 0 || rate_ <= 0 || channels_ <= 0) return;
  if (rate != srcRate_ || channels != srcChannels_) {
    srcRate_ = rate;
    srcChannels_ = channels;
    convert_->SetFormat(rate, channels, rate_, channels_);
  }
  const int32_t room = static_cast<int32_t>(fifo_.size()) - fill_;
  // The output limit is the room left, so the append below cannot run past the FIFO.
  const int32_t made = convert_->Convert(data, bytes, scratch_.data(), std::min(room, static_cast<int32_t>(scratch_.size())));
  if (made <= 0) return;
  std::memcpy(fifo_.data() + fill_, scratch_.data(), static_cast<size_t>(made));
  fill_ += made;
}

bool PcmFrameConverter::Pop(uint8_t* out) {
  const int32_t frame = FrameBytes();
  if (out == nullptr || frame <= 0 || fill_ < frame) return false;
  std::memcpy(out, fifo_.data(), static_cast<size_t>(frame));
  fill_ -= frame;
  // The ranges overlap when more than one frame stays queued, hence memmove.
  std::memmove(fifo_.data(), fifo_.data() + frame, static_cast<size_t>(fill_));
  return true;
}
