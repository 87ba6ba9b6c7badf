/*
 * Splits each received packet into its audio frames and labels them for the jitter buffer.
 * ProcessInput parses the header, settles the stream key, speakers and output type, and finds the
 * first frame; each ProcessOutput call then hands out one frame and looks ahead for the next,
 * which decides its return code. The parsed header doubles as the cursor of that walk, so it must
 * stay untouched until the packet is used up. The control thread reaches in only through the
 * locked mute list and the atomic output switch.
 */
#include "avkit/comp/libSpeechEngine/CQTDec.h"

#include <algorithm>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace qt_dec_detail {

// The line number the missing-buffer log names.
constexpr int32_t kInternalErrorSite = 190;
constexpr uint32_t kNormalPacketKind = 2;

// Reads eight bytes, highest first: 00 00 00 01 00 00 00 02 gives high word 1 and low word 2.
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

}  // namespace qt_dec_detail

CQTDec::CQTDec() : CXFormParserBase("QT Dec") {}

CQTDec::~CQTDec() {
  DropInput();
  KavoSafeRelease(streamType_);
}

int32_t CQTDec::EnumInputType(int32_t index, CParStrmType** out) {
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CQTDec::CheckInputType(const CParStrmType*) { return KAVO_OK; }

// The output type is made from the packets' headers.
int32_t CQTDec::EnumOutputType(int32_t, CParStrmType**) { return KAVO_NO_MORE_ITEM; }

int32_t CQTDec::CheckOutputType(const CParStrmType*) { return KAVO_OK; }

int32_t CQTDec::PinInfo(int32_t pin, tagPinAllocInfo* info, int32_t bytes) {
  if (pin != 0) {
    errors_.fetch_or(kErrorBadPin);
    return KAVO_INVALID_ARG;
  }
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {1, bytes, 0};
  return KAVO_OK;
}

int32_t CQTDec::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) { return PinInfo(pin, info, kInputBytes); }

int32_t CQTDec::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) { return PinInfo(pin, info, kOutputBytes); }

int32_t CQTDec::UpdateMuteList(uint8_t remove, uint32_t keyLow, uint32_t keyHigh) {
  // High 1 and low 2 make 0x100000002, the same layout ProcessInput builds for its search.
  const uint64_t key = (static_cast<uint64_t>(keyHigh) << 32) | keyLow;
  CSysAutoLock hold(muteLock_);
  auto it = std::find(muted_.begin(), muted_.end(), key);
  if (remove != 0) {
    // Keys are added only when absent, so erasing one entry is enough; removing an unknown key
    // changes nothing.
    if (it != muted_.end()) muted_.erase(it);
  } else if (it == muted_.end()) {
    muted_.push_back(key);
  }
  return KAVO_OK;
}

bool CQTDec::IsMuted(uint64_t key) const {
  CSysAutoLock hold(muteLock_);
  return std::find(muted_.begin(), muted_.end(), key) != muted_.end();
}

// The frame pointer points into the payload's memory, so it is cleared together with the reference
// that keeps that memory alive.
void CQTDec::DropInput() {
  KavoSafeRelease(input_);
  KavoSafeRelease(payload_);
  frame_ = nullptr;
  frameLength_ = 0;
}

void CQTDec::Report() {
  CEngineEventSink* sink = Registry() != nullptr ? Registry()->EventSink() : nullptr;
  if (sink == nullptr) return;
  if (speakerCount_ > 0) {
    for (int32_t i = 0; i < speakerCount_; ++i) {
      // The event carries 32-bit values, so the key goes out as its low half and then its high
      // half.
      sink->OnEngineEvent(kEventChannelActivity, static_cast<int32_t>(speakers_[i] & 0xFFFFFFFFu),
                          static_cast<int32_t>(speakers_[i] >> 32));
    }
    return;
  }
  sink->OnEngineEvent(kEventStreamChange, static_cast<int32_t>(keyLow_), 2);
  sink->OnEngineEvent(kEventChannelActivity, static_cast<int32_t>(keyLow_), static_cast<int32_t>(keyHigh_));
}

int32_t CQTDec::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) {
    errors_.fetch_or(kErrorBadPin);
    return KAVO_INVALID_ARG;
  }
  // Frames of the previous packet that were not fetched are given up here.
  DropInput();
  if (buffer == nullptr) return KAVO_TAKEN_NO_OUTPUT;
  // Tested before the length, so an empty marker gets through; it also passes by the mute list and
  // the output switch.
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    eosPending_ = true;
    countdown_ = kReportFrames;
    return KAVO_OUTPUT_READY;
  }
  if (buffer->length <= 0) return KAVO_TAKEN_NO_OUTPUT;
  const uint8_t* bytes = buffer->Payload();
  if (bytes == nullptr || CQTPacket::Parse(bytes, buffer->length, &header_) != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] QTDec: Packet Decode Error\n");
    return KAVO_TAKEN_NO_OUTPUT;
  }
  // Versions 0 and 5 count as audio whatever their control code; version 1 only with code 2.
  const bool normal = header_.version == 0 || header_.version == 5 ||
                      (header_.version == 1 && header_.controlCode == qt_dec_detail::kNormalPacketKind);
  if (!normal) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] QTDec: Packet type error\n");
    return KAVO_TAKEN_NO_OUTPUT;
  }
  if ((buffer->flags & KAVO_BUF_SOURCE_ID_VALID) != 0) {
    keyLow_ = buffer->sourceIdLow;
    keyHigh_ = buffer->sourceIdHigh;
  } else {
    keyLow_ = header_.senderId;
    keyHigh_ = 0;
  }
  // A packet without a usable speaker list keeps the previous packet's.
  if (header_.sourceCount >= 1 && header_.sourceCount <= kMaxSpeakers) {
    // Keys lie 8 bytes apart, so the second starts at byte 8. A count of 0 or above 6 does not get
    // here.
    speakerCount_ = header_.sourceCount;
    for (int32_t i = 0; i < speakerCount_; ++i) speakers_[i] = qt_dec_detail::Get64(header_.sources + 8 * i);
  }
  frameTime_ = static_cast<int64_t>(CQTPacket::TicksToTime(header_.timestamp, header_.rateIndex));
  arrivalTime_ = buffer->arrivalTime;

  if (streamType_ == nullptr || header_.codecIndex != typeCodec_ || header_.channels != typeChannels_ ||
      header_.rateIndex != typeRate_) {
    // The header's own codec index is remembered, not the limited one: index 14 builds the type
    // for 11 once, and the next packet with 14 matches without a new type or log line.
    typeCodec_ = header_.codecIndex;
    typeChannels_ = header_.channels;
    typeRate_ = header_.rateIndex;
    KavoSafeRelease(streamType_);
    uint8_t codec = header_.codecIndex;
    if (codec > kLargestCodecId) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] QTDec: Packet CodecID error\n");
      codec = kLargestCodecId;
    }
    if (CParStrmType::Create(&streamType_, CQTPacket::StreamType(codec), CQTPacket::SampleRate(header_.rateIndex),
                             header_.channels, 16, kKavoFrameDuration20ms, 0) != KAVO_OK ||
        streamType_ == nullptr) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] QTDec: Out of Memory\n");
      errors_.fetch_or(kErrorOutOfMemory);
      // Matches no codec index, so the next packet tries to create the type again.
      typeCodec_ = -1;
      return KAVO_OUT_OF_MEMORY;
    }
  }

  // Frames are handed on as ranges of this block, so a packet without one cannot be passed on.
  if (buffer->Block() == nullptr) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] QTDec: Internal Error [%s] [#%d]\n", __FILE__,
                 qt_dec_detail::kInternalErrorSite);
    return KAVO_TAKEN_NO_OUTPUT;
  }
  const uint8_t* frame = nullptr;
  uint32_t frameLength = 0;
  // A walk that fails on a truncated frame answers 0 without a frame.
  if (CQTPacket::NextFrame(&header_, &frame, &frameLength) != 0 || frame == nullptr) return KAVO_TAKEN_NO_OUTPUT;

  // Counts frames, not packets: with 3 a packet, 25 falls to 1 after eight and to -2 after the
  // ninth, which reports and starts again at 25. It comes before the mute test, so muted streams
  // are reported too.
  countdown_ -= header_.framesPerPacket;
  if (countdown_ <= 0) {
    Report();
    countdown_ = kReportFrames;
  }
  carried_[0] = buffer->redundancyWord1;
  carried_[1] = buffer->redundancyWord2;
  carried_[2] = buffer->redundancyWord3;

  if (!outputOn_.load()) return KAVO_TAKEN_NO_OUTPUT;
  // Held until the packet is taken: a key muted later takes effect with the next packet, while
  // this one's frames still go out.
  CSysAutoLock hold(muteLock_);
  const uint64_t key = (static_cast<uint64_t>(keyHigh_) << 32) | keyLow_;
  if (std::find(muted_.begin(), muted_.end(), key) != muted_.end()) return KAVO_TAKEN_NO_OUTPUT;
  // Two references: the buffer for its sequence number, the block for the memory the frame pointer
  // points into.
  buffer->AddRef();
  input_ = buffer;
  payload_ = buffer->Block();
  payload_->AddRef();
  frame_ = frame;
  frameLength_ = frameLength;
  return KAVO_OUTPUT_READY;
}

int32_t CQTDec::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) {
    errors_.fetch_or(kErrorBadPin);
    return KAVO_INVALID_ARG;
  }
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  // The marker goes out first and by itself; ProcessInput has dropped the input by then, so the
  // answer is normally KAVO_NO_MORE_ITEM.
  if (eosPending_) {
    eosPending_ = false;
    buffer->MarkEndOfStream();
    return input_ == nullptr ? KAVO_NO_MORE_ITEM : KAVO_MORE_ITEMS;
  }
  if (input_ == nullptr || frame_ == nullptr) return KAVO_NEED_INPUT;
  buffer->SetBlock(payload_);
  // The frame's distance from the start of the block: a frame 12 bytes in gets offset 12, and no
  // audio is copied.
  buffer->offset = static_cast<int32_t>(frame_ - payload_->Data());
  buffer->length = static_cast<int32_t>(frameLength_);
  buffer->SetMediaType(streamType_);
  buffer->timestamp = frameTime_;
  buffer->arrivalTime = arrivalTime_;
  buffer->flags = kFrameFlags;
  buffer->sourceIdLow = keyLow_;
  buffer->sourceIdHigh = keyHigh_;
  buffer->sequence = input_->sequence;
  buffer->redundancyWord1 = carried_[0];
  buffer->redundancyWord2 = carried_[1];
  buffer->redundancyWord3 = carried_[2];
  buffer->codecWord1 = header_.framesPerPacket;
  // Keeps the 16 bits but may turn negative: 40000 is stored as -25536.
  buffer->codecHalf = static_cast<int16_t>(header_.sequence);

  const uint8_t* next = nullptr;
  uint32_t nextLength = 0;
  // Looks ahead so that the last frame is already answered with KAVO_NO_MORE_ITEM. A walk that
  // fails part-way ends the packet the same way, after the frames already found.
  if (CQTPacket::NextFrame(&header_, &next, &nextLength) == 0 && next != nullptr) {
    frame_ = next;
    frameLength_ = nextLength;
    frameTime_ += kAudioFrameTicks;
    return KAVO_MORE_ITEMS;
  }
  DropInput();
  return KAVO_NO_MORE_ITEM;
}

int32_t CQTDec::Start() {
  // Clears what an earlier run left, so the first packet builds its type anew; the mute list is
  // kept.
  Stop();
  countdown_ = kReportFrames;
  return KAVO_OK;
}

int32_t CQTDec::Stop() {
  DropInput();
  KavoSafeRelease(streamType_);
  typeCodec_ = -1;
  // A marker not yet fetched must not come out in the next run.
  eosPending_ = false;
  return KAVO_OK;
}
