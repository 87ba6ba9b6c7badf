/*
 * Turns packets that arrive unevenly into a steady supply of PCM frames. ProcessInput sorts pushed
 * packets by timestamp into packets_ and picks the decoder for their format. A ProcessOutput pull
 * lets MoveDuePackets decode what is due, or repair or conceal what is missing, into pcm_, and
 * then reads one frame back out. nextPlayout_, the timestamp in milliseconds of the next frame to
 * decode, ties the two sides together: input is judged late against it and decoding moves it on.
 * Both sides run under lock_, and packets are dropped until Start has been called.
 */
#include "avkit/comp/libSpeechEngine/CJitter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/AutoDec.h"
#include "avkit/comp/libSpeechEngine/JbmDelayControl.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CRefObj.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace jitter_detail {
constexpr int32_t kTicksPerMs = 10000;

bool TypeSet(const CParStrmType* type) { return type != nullptr && type->GetCategory() != CAT_NONE; }

// Whole milliseconds times samples per millisecond: 200000 ticks at 16000 Hz, 16 bits and one
// channel give 20 * 16 * 2 * 1 = 640 bytes.
int32_t PcmFrameBytes(const CAutoDec::FormatRow& row) {
  return (row.duration / kTicksPerMs) * (row.sampleRate / 1000) * (row.bitsPerSample / 8) * row.channels;
}

CDatBuf* NewBuffer(int32_t bytes) {
  auto* buf = new CDatBuf;
  buf->AddRef();
  // The buffer holds the new block's one reference.
  if (bytes > 0) buf->SetBlock(new CDatBlk(bytes));
  return buf;
}

// The signed difference keeps the order right across the 32-bit wrap: 5 is after 4294967291,
// because a - b is 10. Equal values are not after each other.
bool TimestampAfter(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

// The one type offered on a pin: the stream's codec at the other pin's
// format, or the narrow-band default before any.
int32_t OfferType(const CParStrmType* other, CParStrmType** out) {
  if (!TypeSet(other)) return CParStrmType::Create(out, kAudioCodecSILK, 8000, 1, 16, kKavoFrameDuration20ms, 0);
  const tagAudioInfo* a = other->AudioInfo();
  return CParStrmType::Create(out, kAudioCodecSILK, a->sampleRate, a->channels, a->bitsPerSample,
                              kKavoFrameDuration20ms, 0);
}

// Any type while the other pin has none; else its rate, bits and channels.
int32_t CheckAgainst(const CParStrmType* type, const CParStrmType* other) {
  if (type == nullptr || !TypeSet(other)) return KAVO_OK;
  const tagAudioInfo* a = type->AudioInfo();
  const tagAudioInfo* o = other->AudioInfo();
  return a->sampleRate == o->sampleRate && a->bitsPerSample == o->bitsPerSample && a->channels == o->channels
             ? KAVO_OK
             : KAVO_GENERIC_ERROR;
}
}  // namespace jitter_detail

static_assert(CAutoDec::kRowCount == 8);

CJitter::CJitter() : CXFormParserBase("jitter") {}

CJitter::~CJitter() {
  // Stop clears decoder_ first, so that it no longer points at an object the loop deletes. The
  // decoders outlive a Stop and are freed here.
  Stop();
  for (CDecBase*& d : decoders_) {
    delete d;
    d = nullptr;
  }
}

int32_t CJitter::EnumInputType(int32_t index, CParStrmType** out) {
  return index != 0 ? KAVO_NO_MORE_ITEM : jitter_detail::OfferType(outType_, out);
}

int32_t CJitter::CheckInputType(const CParStrmType* type) { return jitter_detail::CheckAgainst(type, outType_); }

int32_t CJitter::EnumOutputType(int32_t index, CParStrmType** out) {
  return index != 0 ? KAVO_NO_MORE_ITEM : jitter_detail::OfferType(inType_, out);
}

int32_t CJitter::CheckOutputType(const CParStrmType* type) { return jitter_detail::CheckAgainst(type, inType_); }

// Packets are pushed in, frames pulled out.
int32_t CJitter::GetInputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (mode == nullptr) return KAVO_NULL_POINTER;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = KAVO_MODE_PUSH;
  return KAVO_OK;
}

int32_t CJitter::SetInputMode(int32_t, int32_t mode) { return mode == KAVO_MODE_PUSH ? KAVO_OK : KAVO_GENERIC_ERROR; }

int32_t CJitter::GetOutputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (mode == nullptr) return KAVO_NULL_POINTER;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = KAVO_MODE_PULL;
  return KAVO_OK;
}

int32_t CJitter::SetOutputMode(int32_t, int32_t mode) { return mode == KAVO_MODE_PULL ? KAVO_OK : KAVO_GENERIC_ERROR; }

int32_t CJitter::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kMaxInputBytes, 0};
  return KAVO_OK;
}

int32_t CJitter::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  // A packet can switch the row after buffers are allocated, so the size offered is the largest
  // frame of the whole table.
  int32_t largest = 0;
  for (const CAutoDec::FormatRow& row : AutoDecFormatTable) {
    largest = std::max(largest, jitter_detail::PcmFrameBytes(row));
  }
  *info = {1, largest, 0};
  return KAVO_OK;
}

void CJitter::SetMinDelay(int32_t ms) {
  CSysAutoLock hold(lock_);
  minDelay_ = ms != 0 ? ms : kDefaultMinDelayMs;
}

void CJitter::SetDelayLimits(int32_t lowerMs, int32_t upperMs, int32_t percent) {
  CSysAutoLock hold(lock_);
  // One zero replaces all three values, so a given limit is not mixed with a default one.
  if (lowerMs == 0 || upperMs == 0 || percent == 0) {
    lowerMs = kDefaultLowerMs;
    upperMs = kDefaultUpperMs;
    percent = kDefaultPercent;
  }
  limits_[0] = lowerMs;
  limits_[1] = upperMs;
  limits_[2] = percent;
}

int32_t CJitter::MinDelay() const {
  CSysAutoLock hold(lock_);
  return minDelay_;
}

void CJitter::DelayLimits(int32_t out[3]) const {
  CSysAutoLock hold(lock_);
  std::copy(std::begin(limits_), std::end(limits_), out);
}

// Reads limits_ without taking lock_, unlike DelayLimits, so the caller has to hold it already, as
// is the case while ProcessOutput runs pcm_->DelayControl.
void CJitter::JbmMaximumDelay(int32_t out[3]) const { std::copy(std::begin(limits_), std::end(limits_), out); }

void CJitter::JbmReport(const JitterStatRecord& record) {
  if (statNotify_ == nullptr) return;
  statNotify_->Notify(JbmPcmAdaptiveBuffer::kEventJitterFigures, reinterpret_cast<intptr_t>(&record), 0);
}

int32_t CJitter::ListedPackets() const {
  CSysAutoLock hold(lock_);
  return static_cast<int32_t>(packets_.size());
}

int64_t CJitter::ListedDuration() const {
  CSysAutoLock hold(lock_);
  return listedMs_;
}

int32_t CJitter::UnderflowCount() const {
  CSysAutoLock hold(lock_);
  return underflow_;
}

uint64_t CJitter::NextPlayout() const {
  CSysAutoLock hold(lock_);
  return nextPlayout_;
}

int32_t CJitter::ConsecutiveLost() const {
  CSysAutoLock hold(lock_);
  return consecutiveLost_;
}

int32_t CJitter::VeryLatePackets() const {
  CSysAutoLock hold(lock_);
  return veryLate_;
}

int32_t CJitter::TableRow() const {
  CSysAutoLock hold(lock_);
  return row_;
}

int32_t CJitter::FrameBytes() const {
  CSysAutoLock hold(lock_);
  return frameBytes_;
}

void CJitter::ClearList() {
  for (Entry& e : packets_) KavoSafeRelease(e.block);
  packets_.clear();
  listedMs_ = 0;
}

// End of stream, a sender's clock jump, Start and Stop: the list and the
// delay statistics go; the decoder and the buffered PCM stay.
void CJitter::ResetStream() {
  ClearList();
  // With firstSeen_ false the next packet skips the lateness test, and with playoutStarted_ false
  // playout can jump ahead to its timestamp. row_ and template_ stay, so a stream of the same
  // format goes on without ChangeFormat.
  firstSeen_ = false;
  playoutStarted_ = false;
  lastPlayed_ = 0;
  consecutiveLost_ = 0;
  veryLate_ = 0;
  received_ = false;
  nextPlayout_ = 0;
  peak_ = 0;
  fecRate_ = 0;
  streamId_ = 0;
  if (pcm_ != nullptr) pcm_->ResetStatistics();
  underflow_ = 0;
}

void CJitter::DestroyDecoder() {
  decoder_.store(nullptr);
  std::vector<uint8_t>().swap(decodeBuffer_);
}

bool CJitter::Matches(const CParStrmType* type, int32_t row) const {
  if (type == nullptr || row < 0 || row >= CAutoDec::kRowCount) return false;
  const CAutoDec::FormatRow& r = AutoDecFormatTable[row];
  const tagAudioInfo* a = type->AudioInfo();
  return type->GetSubtype() == r.codecType && a->sampleRate == r.sampleRate && a->channels == r.channels &&
         a->bitsPerSample == r.bitsPerSample;
}

// The packet's type is not the current row's: find its row and start the
// stream anew with that row's decoder and a freshly prefilled buffer.
int32_t CJitter::ChangeFormat(CDatBuf* buffer, int32_t packetMs) {
  const CParStrmType* type = buffer->MediaType();
  for (int32_t i = 0; i < CAutoDec::kRowCount; ++i) {
    if (Matches(type, i)) {
      row_ = i;
      break;
    }
  }
  // formatLock_ is taken with lock_ already held, here and in Stop; code that needs both must keep
  // that order or it can deadlock.
  CSysAutoLock format(formatLock_);
  DestroyDecoder();
  if (row_ < 0) {
    ClearList();
    return KAVO_OK;
  }
  const CAutoDec::FormatRow& row = AutoDecFormatTable[row_];
  CDecBase*& slot = decoders_[row_];
  // A decoder is made the first time its row comes up and then kept; on a return to the row it is
  // reset, so that it does not carry on from the earlier stream.
  if (slot == nullptr) {
    slot = row.create(row.sampleRate, row.channels, row.duration, row.codecType);
  } else {
    slot->Reset();
  }
  if (slot == nullptr) return KAVO_OUT_OF_MEMORY;
  frameBytes_ = jitter_detail::PcmFrameBytes(row);
  if (pcm_ != nullptr) {
    pcm_->Configure(row.sampleRate, row.channels, row.duration / jitter_detail::kTicksPerMs, frameBytes_, minDelay_,
                    packetMs, this);
  }
  frameMs_ = row.duration / jitter_detail::kTicksPerMs;
  decodeBuffer_.assign(static_cast<size_t>(frameBytes_), 0);
  decoder_.store(slot);
  // The template carries the row's own type: the packet's type object is
  // shared with the packet node and stays untouched.
  CParStrmType* own = nullptr;
  if (CParStrmType::Create(&own, row.codecType, row.sampleRate, row.channels, row.bitsPerSample, row.duration, 0) ==
      KAVO_OK) {
    buffer->SetMediaType(own);
    own->Release();
  }
  // Keeps this packet alive as the source of the attributes that ProcessOutput copies to the
  // frames it delivers.
  KavoAssignRef(template_, buffer);
  // Listed packets belong to the format just left and would reach the wrong decoder.
  ClearList();
  firstSeen_ = false;
  playoutStarted_ = false;
  lastPlayed_ = 0;
  return KAVO_OK;
}

int32_t CJitter::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CSysAutoLock hold(lock_);
  if (!running_) return KAVO_OK;
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    ResetStream();
    return KAVO_OK;
  }
  if ((buffer->flags & kFlagIgnore) != 0) return KAVO_OK;
  streamId_ = (static_cast<uint64_t>(buffer->sourceIdHigh) << 32) | buffer->sourceIdLow;
  if (veryLate_ > kVeryLateResetAbove) {
    // A long run of packets far behind playout is handled as a jump of the sender's clock:
    // starting over lets them play. ResetStream would clear the id just read from this packet, so
    // it is carried across.
    const uint64_t id = streamId_;
    ResetStream();
    streamId_ = id;
  }
  // codecWord1 serves as the packet's frame count; 0 or less counts as one frame.
  const int32_t frames = std::max(buffer->codecWord1, 1);
  const int32_t packetMs = frameMs_ * frames;
  if (row_ < 0 || !Matches(buffer->MediaType(), row_)) {
    const int32_t changed = ChangeFormat(buffer, packetMs);
    if (changed != KAVO_OK) return changed;
  }
  if (template_ != nullptr) template_->flags = buffer->flags;
  if (decoder_.load() == nullptr || frameBytes_ == 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "jitter error param\n");
    return KAVO_INVALID_ARG;
  }
  fecDepth_ = static_cast<int16_t>(buffer->redundancyWord2 != 0 && buffer->redundancyWord3 != 0
                                       ? buffer->redundancyWord3
                                       : 1);
  fecRate_ = buffer->redundancyWord1;
  const int32_t rate = AutoDecFormatTable[row_].sampleRate;
  const auto timestamp = static_cast<uint32_t>(buffer->timestamp / jitter_detail::kTicksPerMs);
  jbm::DelayManager* delay = pcm_ != nullptr ? pcm_->DelayManager() : nullptr;
  if (delay != nullptr) {
    if (packetMs != delay->PacketAudioLength()) delay->SetPacketAudioLength(packetMs);
    // The delay manager gets the timestamp in samples: 40 ms at 16000 Hz becomes 640. The product
    // is formed in 64 bits because it can exceed 32.
    delay->Update(static_cast<uint16_t>(buffer->codecHalf),
                  static_cast<uint32_t>(static_cast<uint64_t>(timestamp) * rate / 1000), rate);
  }
  if (!firstSeen_) {
    firstSeen_ = true;
  } else {
    // A packet is late when even its last frame is past. At 1000 with three 20 ms frames, last is
    // 1040, so playout at 1060 drops it and playout at 1040 keeps it. Very late is measured from
    // the first frame instead.
    const uint32_t last = timestamp + static_cast<uint32_t>((frames - 1) * frameMs_);
    const auto playout = static_cast<uint32_t>(nextPlayout_);
    if (jitter_detail::TimestampAfter(playout, last)) {
      if (jitter_detail::TimestampAfter(playout, timestamp + kVeryLateMs)) ++veryLate_;
      return KAVO_OK;
    }
    veryLate_ = 0;
  }
  if (static_cast<int32_t>(packets_.size()) >= kMaxListedPackets) {
    Entry& oldest = packets_.front();
    listedMs_ -= static_cast<int64_t>(frameMs_) * std::max(oldest.block->codecWord1, 1);
    KavoSafeRelease(oldest.block);
    packets_.pop_front();
  }
  // The list stays in playout order; a repeat of a listed timestamp is dropped before a reference
  // is taken.
  auto at = packets_.begin();
  for (; at != packets_.end(); ++at) {
    if (at->timestamp == timestamp) return KAVO_OK;
    if (jitter_detail::TimestampAfter(at->timestamp, timestamp)) break;
  }
  buffer->AddRef();
  packets_.insert(at, Entry{timestamp, static_cast<uint16_t>(buffer->codecHalf), buffer});
  listedMs_ += packetMs;
  // ProcessOutput reads this to tell a stream with a gap from one that has ended.
  received_ = true;
  accepted_.fetch_add(1);
  return KAVO_OK;
}

int32_t CJitter::BufferedFrames() const {
  if (pcm_ == nullptr || !pcm_->Ready()) return 0;
  const int32_t staged = pcm_->StagedBytes();
  // Staged bytes count in whole frames: 1500 staged bytes with 640-byte frames and 3 filled frames
  // give 5.
  return frameBytes_ > 0 ? staged / frameBytes_ + pcm_->Filled() : pcm_->Filled();
}

// Decodes one packet (or the lost-frame block) into the PCM buffer, as many
// 20 ms frames as it holds, at most five; frames before `from` (the playout
// point before the packet was taken) keep the decoder's state but are not
// buffered.
void CJitter::Decode(CDatBuf* block, uint64_t from) {
  CDecBase* decoder = decoder_.load();
  if (decoder == nullptr || decodeBuffer_.empty()) return;
  decoder->SetInput(block);
  status_.more = 0;
  for (int32_t pass = 0; pass < kDecodePasses; ++pass) {
    if (pass > 0 && status_.more <= 0) break;
    const int32_t bytes = decoder->GetFrame(decodeBuffer_.data(), frameBytes_, &status_);
    decoded_.fetch_add(1);
    // With from = 1040 and a packet at 1000 of three 20 ms frames, the frames at 1000 and 1020 are
    // left out and the one at 1040 is buffered.
    if (!jitter_detail::TimestampAfter(static_cast<uint32_t>(from), static_cast<uint32_t>(nextPlayout_)) &&
        pcm_ != nullptr && pcm_->Ready() && bytes > 0) {
      pcm_->AppendFrame(decodeBuffer_.data(), std::min(bytes, frameBytes_), nextPlayout_, status_.lost);
    }
    // Moves on even when the decoder returned nothing, so that a failed frame does not shift the
    // ones after it.
    nextPlayout_ += static_cast<uint64_t>(frameMs_);
    if (pass == kDecodePasses - 1) {
      KAVOLogPrint(1, __FILE__, __LINE__, "Decoding processing runs more than 5 times.");
    }
  }
  status_.redundancyRequest = 0;
}

void CJitter::Take() {
  Entry head = packets_.front();
  packets_.pop_front();
  const uint64_t from = nextPlayout_;
  nextPlayout_ = head.timestamp;
  lastPlayed_ = nextPlayout_;
  listedMs_ -= static_cast<int64_t>(frameMs_) * std::max(head.block->codecWord1, 1);
  // A run of losses longer than kSkipGapAbove counts as one underflow when it ends, however long
  // it was.
  if (consecutiveLost_ > kSkipGapAbove) ++underflow_;
  consecutiveLost_ = 0;
  Decode(head.block, from);
  KavoSafeRelease(head.block);
}

void CJitter::LoseFrame(uint32_t at) {
  ++consecutiveLost_;
  lastPlayed_ = at;
  // The one marker block is reused for each loss, so its fields are set again: no data, one frame,
  // flagged lost.
  lostBlock_->flags = kFlagLost;
  lostBlock_->length = 0;
  lostBlock_->codecWord1 = 1;
  lostBlock_->sequence = 0;
  lostFrames_.fetch_add(1);
  Decode(lostBlock_, nextPlayout_);
  ++lostThisPull_;
}

void CJitter::MoveDuePackets() {
  lostThisPull_ = 0;
  const int32_t rate = AutoDecFormatTable[row_].sampleRate;
  while (decoder_.load() != nullptr && lostThisPull_ < kLostFramesPerPull) {
    status_.redundancyRequest = 0;
    // With nothing listed, playout stands still, as no later packet shows that one is missing.
    if (packets_.empty()) return;
    const Entry& head = packets_.front();
    const auto p = static_cast<uint32_t>(nextPlayout_);
    // Taken even when frames are still buffered, so packets that follow on without a gap are
    // decoded in the same pull.
    if (!jitter_detail::TimestampAfter(head.timestamp, p)) {
      Take();
      continue;
    }
    // The first packet sets the playout point, as there is no earlier sound to leave a gap after.
    if (!playoutStarted_) {
      playoutStarted_ = true;
      Take();
      continue;
    }
    // The buffer still plays: the missing packet may yet come.
    if (BufferedFrames() >= 1) return;
    const int32_t gap = static_cast<int32_t>(head.timestamp - p);
    // After this many losses in a row, concealing the rest is given up and playout jumps to the
    // listed packet; the time from lastPlayed_ to it is added as lost samples.
    if (consecutiveLost_ > kSkipGapAbove) {
      consecutiveLost_ += gap / frameMs_;
      if (pcm_ != nullptr) {
        pcm_->AddLostSamples(static_cast<int64_t>(static_cast<int32_t>(head.timestamp - static_cast<uint32_t>(lastPlayed_))) *
                             rate / 1000);
      }
      Take();
      continue;
    }
    // Adds the time since lastPlayed_: p = 1060 and lastPlayed_ = 1000 at 16000 Hz make 960
    // samples. LoseFrame then sets lastPlayed_ to p, so the next loss adds its own step alone.
    if (pcm_ != nullptr) {
      pcm_->AddLostSamples(static_cast<int64_t>(static_cast<int32_t>(p - static_cast<uint32_t>(lastPlayed_))) * rate /
                           1000);
    }
    const int32_t headMs = frameMs_ * std::max(head.block->codecWord1, 1);
    bool repaired = false;
    // The packet after the gap may carry redundant data for what came before it. This is tried
    // when the gap is no longer than that packet, so a 40 ms gap needs at least two 20 ms frames.
    if (gap <= headMs && scratch_ != nullptr && scratch_->Block() != nullptr) {
      // Goes in as the room in scratch_ and comes back as the bytes found.
      int32_t length = scratch_->Block()->Size();
      CDatBuf* h = head.block;
      if (h->Payload() != nullptr && h->length > 0 &&
          decoder_.load()->SearchInBandFec(h->Payload(), h->length, scratch_->Payload(), &length) == 0 &&
          length > 0) {
        scratch_->offset = 0;
        scratch_->length = length;
        scratch_->flags = 0;
        scratch_->codecWord1 = std::max(gap / frameMs_, 1);
        scratch_->sequence = static_cast<int32_t>(head.sequence) - 1;
        status_.redundancyRequest = 1;
        const uint32_t headTimestamp = head.timestamp;
        Decode(scratch_, nextPlayout_);
        // Set to the packet's start however many frames the repair decoded, so the next turn finds
        // the packet due and takes it.
        nextPlayout_ = headTimestamp;
        repaired = true;
      }
    }
    if (!repaired) LoseFrame(p);
  }
}

int32_t CJitter::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CSysAutoLock hold(lock_);
  if (!running_ || pcm_ == nullptr) {
    ++underflow_;
    return kNoData;
  }
  // Running before any stream: an empty end-of-stream block, as after one.
  if (!pcm_->Ready() || row_ < 0 || template_ == nullptr) {
    buffer->MarkEndOfStream();
    ++underflow_;
    return kNoData;
  }
  const int32_t rate = AutoDecFormatTable[row_].sampleRate;
  // Staged and filled sound are added up as samples per channel: 640 staged mono bytes and two
  // filled 20 ms frames at 16000 Hz are 320 + 640 = 960. A drained buffer with no packet accepted
  // since the last reset is reported as end of stream.
  const int64_t stagedSamples = pcm_->StagedBytes() / 2 / std::max(pcm_->Channels(), 1);
  if (!received_ && stagedSamples + static_cast<int64_t>(rate / 1000) * pcm_->Filled() * frameMs_ < 1) {
    buffer->MarkEndOfStream();
    ++underflow_;
    return kNoData;
  }
  // Runs before packets are moved, so the delay control gets the full listed duration.
  pcm_->DelayControl(listedMs_);
  MoveDuePackets();
  // The template's attributes, on the output's own payload.
  CDatBlk* own = buffer->Block();
  // The extra reference keeps the caller's block alive across CopyAttr; block and offset are then
  // put back, so the frame lands in the caller's memory.
  if (own != nullptr) own->AddRef();
  const int32_t offset = buffer->offset;
  CDatBuf::CopyAttr(template_, buffer);
  buffer->SetBlock(own);
  if (own != nullptr) own->Release();
  buffer->offset = offset;
  uint8_t* out = buffer->Payload();
  // Space counts from the offset: a 700-byte block with offset 100 leaves 600, too little for a
  // 640-byte frame.
  const int32_t room = own != nullptr ? own->Size() - offset : 0;
  if (out == nullptr || room < frameBytes_) {
    // No room for a frame: nothing is written past the block.
    buffer->length = 0;
  } else {
    pcm_->ReadFrame(out, frameBytes_);
    buffer->length = frameBytes_;
    const auto* s = reinterpret_cast<const int16_t*>(out);
    // The peak is held in 32 bits because a sample of -32768 gives 32768.
    for (int32_t i = 0; i < frameBytes_ / 2; ++i) peak_ = std::max(peak_, std::abs(static_cast<int32_t>(s[i])));
  }
  // The id is that of the latest packet, since the template may stem from an earlier sender.
  buffer->flags |= KAVO_BUF_SOURCE_ID_VALID;
  buffer->sourceIdLow = static_cast<uint32_t>(streamId_ & 0xFFFFFFFFu);
  buffer->sourceIdHigh = static_cast<uint32_t>(streamId_ >> 32);
  return KAVO_OK;
}

int32_t CJitter::UpstreamEvent(int32_t, int32_t, intptr_t, intptr_t) { return KAVO_OK; }

int32_t CJitter::Start() {
  CSysAutoLock hold(lock_);
  running_ = true;
  // A second Start keeps the existing buffer and resets its statistics; after Stop there is none,
  // and the new one waits for ChangeFormat to configure it.
  if (pcm_ != nullptr) {
    ResetStream();
  } else {
    ResetStream();
    pcm_ = std::make_unique<JbmPcmAdaptiveBuffer>();
  }
  KavoSafeRelease(lostBlock_);
  lostBlock_ = jitter_detail::NewBuffer(0);
  lostBlock_->codecWord1 = 1;
  if (scratch_ == nullptr) scratch_ = jitter_detail::NewBuffer(kMaxInputBytes);
  underflow_ = 0;
  return KAVO_OK;
}

int32_t CJitter::Stop() {
  CSysAutoLock hold(lock_);
  running_ = false;
  ResetStream();
  {
    CSysAutoLock format(formatLock_);
    DestroyDecoder();
  }
  pcm_.reset();
  // With no row, the first packet after the next Start has to go through ChangeFormat, which
  // attaches a decoder and configures the new buffer.
  row_ = -1;
  frameBytes_ = 0;
  nextPlayout_ = 0;
  KavoSafeRelease(template_);
  KavoSafeRelease(lostBlock_);
  KavoSafeRelease(scratch_);
  return KAVO_OK;
}

void CJitter::TakeStat(KavoJitterSample* out) {
  if (out == nullptr) return;
  CSysAutoLock hold(lock_);
  *out = KavoJitterSample{};
  out->emptyReads = underflow_;
  out->senderId = streamId_;
  out->peak = peak_;
  out->arrival = fecRate_;
  // Reading empties the counters, so a sample covers the time since the one before; lock_ keeps a
  // pull from counting between the read and the clear.
  underflow_ = 0;
  peak_ = 0;
  if (pcm_ != nullptr) {
    const JbmPcmAdaptiveBuffer::Scores s = pcm_->TakeScores();
    out->hasAdaptiveBuffer = true;
    out->acceleration = s.accelerate;
    out->expansion = s.expand;
    out->spare1 = s.accelerateRun;
    out->spare2 = s.expandRun;
    out->underflowFrames = s.pcmConcealmentPieces;
    out->longUnderflows = s.runsReachingFive;
  }
}
