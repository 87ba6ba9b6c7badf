/*
 * Holds decoded PCM in a ring of frame-sized slots and plays it out at a pace that keeps the
 * buffered delay near its target. AppendFrame fills slots; ReadFrame passes them through the time
 * scaler into a staging area, copies one frame out, and conceals when both run dry. DelayControl,
 * meant to run once per pull, measures the depth, feeds the delay manager and level filter, and
 * reports periodically. ChooseRate compares their results to pick the speed of the next slot.
 * Configure must come first; until then the buffer drops input and answers silence.
 */
#include "avkit/comp/libSpeechEngine/JbmPcmAdaptiveBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/JbmDelayControl.h"
#include "avkit/comp/libSpeechEngine/PcmPlc.h"
#include "avkit/comp/libSpeechEngine/TimeScale.h"
#include "platform/Clock.h"

namespace jbm_buffer_detail {

constexpr int32_t kRateAccelerate = 50;
constexpr int32_t kRateNormal = 100;
constexpr int32_t kRateExpand = 150;
constexpr int32_t kStartPulls = 15;
constexpr int32_t kPrefillBaseCapMs = 400;
constexpr float kAccelerateStep = 1.33f;
constexpr float kExpandStep = 1.5151515f;

constexpr const char* kHeaderLine =
    "[INFO]JBM[K] BufferStatistic: \tPeekFoud \tLeast \tTarget \tFilter \tBuffer \tAcce \tPreem \tPLC \tLoss "
    "\tRate \tFEC\r\n";

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             plat::Clock::current().monotonicNow())
      .count();
}

// A counter as a Q14 share of the played total.
int32_t ShareQ14(uint32_t count, uint32_t total) {
  // The two early returns also cover a total of zero, so the division is never reached with it.
  if (count == 0) return 0;
  if (count >= total) return 16384;
  return static_cast<int32_t>((static_cast<uint64_t>(count) << 14) / total);
}

// Hundredths of a percent: 480 of 48000 samples is 163 in Q14 and 99 here, and a full share of
// 16384 is 10000.
int32_t RateOf(int32_t q14) { return (q14 * 10000) >> 14; }

}  // namespace jbm_buffer_detail

JbmPcmAdaptiveBuffer::JbmPcmAdaptiveBuffer() = default;

JbmPcmAdaptiveBuffer::~JbmPcmAdaptiveBuffer() { Release(); }

int32_t JbmPcmAdaptiveBuffer::PacketMs() const {
  return delayManager_ != nullptr ? delayManager_->PacketAudioLength() : frameMs_;
}

void JbmPcmAdaptiveBuffer::Release() {
  // The slots point into slotMemory_, so they are emptied before it is freed.
  for (Slot& s : slots_) s = Slot{};
  std::vector<uint8_t>().swap(slotMemory_);
  std::vector<uint8_t>().swap(staging_);
  std::vector<int16_t>().swap(scratch_);
  timeScale_.reset();
  plc_.reset();
  // The manager holds a bare pointer to the detector and therefore goes first.
  delayManager_.reset();
  peakDetector_.reset();
  levelFilter_.reset();
  ready_ = false;
  read_ = write_ = 0;
  slotSize_ = 0;
  filled_ = 0;
  stagedBytes_ = stagingOffset_ = stagingWrite_ = 0;
}

void JbmPcmAdaptiveBuffer::Configure(int32_t rate, int32_t channels, int32_t frameMs, int32_t slotSize,
                                     int32_t minimumDelayBase, int32_t packetMs, JbmBufferOwner* owner) {
  namespace d = jbm_buffer_detail;
  Release();
  int32_t prefill = std::min(minimumDelayBase, d::kPrefillBaseCapMs);
  // The silence placed ahead of the first audio, in slots. A base of 160 ms with 20 ms packets
  // gives (160 - 20 + 10) / 20 = 7; a packet as long as the base gives 1.
  prefill = packetMs < prefill ? (prefill - packetMs + 10) / 20 : 1;
  // At least one slot stays free, so write_ starts on an empty one.
  prefill = std::clamp(prefill, 0, kSlotCount - 1);
  // The upper bound exists because Slot keeps its length in 16 bits. A size outside the range
  // leaves slotSize_ at 0 and no storage: AppendFrame then ignores input, DelayControl returns
  // early and ReadFrame writes silence.
  if (slotSize > 0 && slotSize <= INT16_MAX) {
    slotSize_ = slotSize;
    ringBytes_ = kSlotCount * slotSize;
    read_ = 0;
    write_ = prefill;
    filled_ = prefill;
    slotMemory_.assign(static_cast<size_t>(ringBytes_), 0);
    for (int32_t i = 0; i < kSlotCount; ++i) {
      Slot& s = slots_[i];
      s.data = slotMemory_.data() + static_cast<size_t>(i) * slotSize;
      s.full = i < prefill ? 1 : 0;
      s.length = static_cast<int16_t>(i < prefill ? slotSize : 0);
    }
    staging_.assign(static_cast<size_t>(ringBytes_), 0);
    stagedBytes_ = stagingOffset_ = stagingWrite_ = 0;
    consecutiveConcealments_ = 0;
    plc_ = std::make_unique<PcmPlc>();
    // Room for all samples of one slot, so the mono mix of a frame fits for any channel count.
    scratch_.assign(static_cast<size_t>(slotSize / 2), 0);
    // Made before the manager, whose constructor already resets it through the pointer.
    peakDetector_ = std::make_unique<jbm::DelayPeakDetector>();
    delayManager_ = std::make_unique<jbm::DelayManager>(kMaxPacketsInBuffer, peakDetector_.get());
    delayManager_->Reset();
    levelFilter_ = std::make_unique<jbm::BufferLevelFilter>();
    timeStretched_ = 0;
    expectedTimestamp_ = 0;
    previousConcealed_ = 0;
    // Pulls during which ChooseRate holds back from scaling, long enough to play out the prefilled
    // silence.
    startCountdown_ = std::max(d::kStartPulls, prefill);
    reportTime_ = 0;
    owner_ = owner;
  }
  channels_ = std::max(channels, 1);
  rate_ = rate;
  frameMs_ = frameMs;
  frameSamples_ = frameMs * channels_ * rate / 1000;
  if (timeScale_ == nullptr) timeScale_ = std::make_unique<TimeScaleState>();
  timeScale_->Configure(rate, channels_);
  ready_ = true;
}

void JbmPcmAdaptiveBuffer::ResetStatistics() {
  counters_.expand = counters_.accelerate = 0;
  counters_.decoderConcealed = counters_.pcmConcealed = 0;
  if (delayManager_ != nullptr) delayManager_->Reset();
  if (levelFilter_ != nullptr) levelFilter_->Reset();
  // Zero makes the next report print the column header and skip the owner's record.
  reportTime_ = 0;
}

void JbmPcmAdaptiveBuffer::AddLostSamples(int64_t samples) {
  if (samples > 0) counters_.lost += static_cast<uint32_t>(samples);
}

// Timestamp and concealed flag are left alone on purpose: ReadFrame reads both after clearing.
void JbmPcmAdaptiveBuffer::ClearSlot(Slot& slot) {
  if (slot.data != nullptr) std::memset(slot.data, 0, static_cast<size_t>(slotSize_));
  slot.length = 0;
  slot.full = 0;
}

void JbmPcmAdaptiveBuffer::AppendFrame(const uint8_t* pcm, int32_t bytes, uint64_t timestampMs, uint8_t concealed) {
  if (!ready_ || pcm == nullptr || bytes <= 0 || slotSize_ <= 0) return;
  // Input need not match the slot size. With 640-byte slots, 960 bytes complete one slot and leave
  // 320 waiting at write_; that part is neither counted in filled_ nor readable until a later call
  // completes it, and the slot then takes that call's timestamp and flag.
  while (bytes > 0) {
    Slot* slot = &slots_[write_];
    if (slot->data == nullptr) return;
    if (slot->full != 0) {
      // Overrun: the oldest quarter goes.
      const int32_t n = filled_ / 4;
      read_ = (read_ + n) % kSlotCount;
      if (filled_ > 3) {
        for (int32_t i = 0; i < n; ++i) ClearSlot(slots_[(write_ + i) % kSlotCount]);
      }
      filled_ -= n;
      if (slot->full != 0) ClearSlot(*slot);
    }
    const int32_t take = std::min(bytes, slotSize_ - slot->length);
    std::memcpy(slot->data + slot->length, pcm, static_cast<size_t>(take));
    slot->length = static_cast<int16_t>(slot->length + take);
    pcm += take;
    bytes -= take;
    if (slot->length >= slotSize_) {
      slot->full = 1;
      slot->timestamp = timestampMs;
      slot->concealed = concealed;
      ++filled_;
      write_ = (write_ + 1) % kSlotCount;
    }
  }
}

void JbmPcmAdaptiveBuffer::DelayControl(int64_t listedMs) {
  if (!ready_ || delayManager_ == nullptr) return;
  const int32_t r = rate_;
  // Samples per channel, the unit in which ReadFrame counts scaling and concealment, so the report
  // can divide one by the other.
  counters_.played += static_cast<uint32_t>(frameMs_ * r / 1000);
  if (counters_.played > static_cast<uint32_t>(r) * 60) {
    counters_.lost = 0;
    counters_.played = 0;
  }
  delayManager_->UpdateCounters(frameMs_);
  // The filter needs the new spread before Update judges the level against it.
  levelFilter_->SetTargetBufferLevel(delayManager_->base_target_level());
  const int32_t p = delayManager_->PacketAudioLength();
  // Samples per channel from three places: the caller's listed audio, full slots and staged
  // output. At 16 kHz mono, 40 ms listed, three 20 ms slots and 640 staged bytes make 640 + 960 +
  // 320 = 1920, or 6 packets of 20 ms.
  const int64_t buffered = listedMs * r / 1000 + static_cast<int64_t>(r / 1000) * filled_ * frameMs_ +
                           (stagedBytes_ / 2) / channels_;
  const int32_t packetSamples = p * r / 1000;
  const int32_t packets = packetSamples > 0 ? static_cast<int32_t>(buffered / packetSamples) : 0;
  // timeStretched_ is what the latest ReadFrame left, so a second call without a pull between
  // would subtract it twice.
  levelFilter_->Update(packets, timeStretched_, packetSamples);
  const int32_t fecDepth = owner_ != nullptr ? owner_->JbmFecDepth() : 1;
  const int32_t base = owner_ != nullptr ? owner_->JbmMinimumDelayBase() : 160;
  // The delay must span the whole redundancy depth: depth 3 at 60 ms needs 180 ms and beats a base
  // of 160.
  delayManager_->SetMinimumDelay(std::max(base, p * fecDepth));
  const int64_t now = jbm_buffer_detail::NowMs();
  if (now - reportTime_ > kReportPeriodMs) {
    Report(now, static_cast<int32_t>(std::min<int64_t>(buffered, INT32_MAX)));
  }
}

void JbmPcmAdaptiveBuffer::Report(int64_t nowMs, int32_t bufferedSamples) {
  namespace d = jbm_buffer_detail;
  const int32_t r = rate_;
  // Lower bound in ms, upper bound in ms, and a percentage of the least required delay. They stand
  // as defaults when there is no owner.
  int32_t limits[3] = {400, 1000, 40};
  if (owner_ != nullptr) owner_->JbmMaximumDelay(limits);
  const int32_t least = delayManager_->least_required_delay_ms();
  // The upper bound wins when the bounds cross.
  const int32_t maxDelay = std::min(std::max(limits[2] * least / 100, limits[0]), limits[1]);
  // Set before TargetLevel is read below, so the reported target already obeys the new maximum.
  delayManager_->SetMaximumDelay(maxDelay);
  const int32_t p = delayManager_->PacketAudioLength();
  const int32_t target = p * (delayManager_->TargetLevel() >> 8);
  const int32_t bufferedMs = r > 0 ? static_cast<int32_t>(static_cast<int64_t>(bufferedSamples) * 1000 / r) : 0;
  const uint32_t t = counters_.played;
  const int32_t accelerate = d::RateOf(d::ShareQ14(counters_.accelerate, t));
  const int32_t expand = d::RateOf(d::ShareQ14(counters_.expand, t));
  const int32_t conceal =
      d::RateOf(d::ShareQ14(counters_.decoderConcealed, t) + d::ShareQ14(counters_.pcmConcealed, t));
  const int32_t loss = d::RateOf(d::ShareQ14(counters_.lost, t));
  const uint64_t id = owner_ != nullptr ? owner_->JbmStreamId() : 0;
  JitterStatRecord record{};
  record.senderIdLow = static_cast<uint32_t>(id & 0xFFFFFFFFu);
  record.senderIdHigh = static_cast<uint32_t>(id >> 32);
  record.figures[0] = least;
  record.figures[1] = target;
  record.figures[2] = bufferedMs;
  record.figures[3] = accelerate;
  record.figures[4] = expand;
  record.figures[5] = conceal;
  record.figures[6] = loss;
  auto ms = [r](uint32_t c) { return r > 0 ? static_cast<int32_t>(static_cast<int64_t>(c) * 1000 / r) : 0; };
  // The log line still needs the old figures after the counters restart for the next period.
  const Counters period = counters_;
  counters_ = Counters{};
  // A first report may cover an incomplete period, so it prints the column header instead of
  // handing the owner a record.
  if (reportTime_ == 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "%s", d::kHeaderLine);
  } else if (owner_ != nullptr && id != 0) {
    owner_->JbmReport(record);
  }
  const int32_t troubled = period.lost != 0 || period.decoderConcealed != 0 || period.pcmConcealed != 0 ? 1 : 0;
  const int32_t filteredMs = p * (levelFilter_->filtered_current_level() >> 8);
  const int32_t fecDepth = owner_ != nullptr ? owner_->JbmFecDepth() : 1;
  KAVOLogPrint(1, __FILE__, __LINE__,
               "[INFO][0x%p]JBM[%d] BufferStatistic: \t%d \t%d \t%d \t%d \t%d \t%d \t%d \t%d \t%d "
               "\t%d|%d|%d|%d \t[%d]\r\n",
               static_cast<const void*>(this), troubled, delayManager_->PeakFound() ? 1 : 0, least, target,
               filteredMs, bufferedMs, ms(period.accelerate), ms(period.expand),
               ms(period.decoderConcealed + period.pcmConcealed), ms(period.lost), accelerate, expand, conceal,
               loss, fecDepth);
  reportTime_ = nowMs;
}

JbmPcmAdaptiveBuffer::Scores JbmPcmAdaptiveBuffer::TakeScores() {
  Scores s = scores_;
  // The run length outlives the handover. A run that spans two calls would otherwise start again
  // from zero and could be counted twice in runsReachingFive.
  const int32_t run = scores_.consecutivePcmConcealments;
  scores_ = Scores{};
  scores_.consecutivePcmConcealments = run;
  return s;
}

int32_t JbmPcmAdaptiveBuffer::ChooseRate(const Slot& slot) const {
  namespace d = jbm_buffer_detail;
  // Scaling is limited to a slot that directly continues the last one played, with no concealed
  // frame before it; a gap in timestamps, as after an overrun, plays at normal speed.
  const bool mayScale = expectedTimestamp_ != 0 && expectedTimestamp_ == slot.timestamp && previousConcealed_ == 0;
  if (!mayScale) return d::kRateNormal;
  const int32_t level = levelFilter_->filtered_current_level();
  int32_t lower = 0;
  int32_t higher = 0;
  delayManager_->BufferLimits(&lower, &higher);
  // With limits 960 and 1280, a level of 1300 accelerates, 1000 plays normally and 900 expands.
  // During the start countdown nothing expands, and accelerating takes four times the upper limit,
  // here 5120.
  if (level >= higher && (startCountdown_ == 0 || level >= 4 * higher)) {
    // The last full slot is not shortened, as that would hasten an underrun.
    return filled_ >= 2 ? d::kRateAccelerate : d::kRateNormal;
  }
  if (level < lower && startCountdown_ == 0) return d::kRateExpand;
  return d::kRateNormal;
}

void JbmPcmAdaptiveBuffer::FeedHistory(uint8_t* pcm, int32_t samplesPerChannel) {
  if (plc_ == nullptr) return;
  const int32_t n = rate_ / 100;
  if (n <= 0) return;
  auto* s = reinterpret_cast<int16_t*>(pcm);
  int16_t* mono = s;
  if (channels_ >= 2) {
    // The concealer keeps one channel: the mean of them all.
    for (int32_t i = 0; i < samplesPerChannel; ++i) {
      int32_t sum = 0;
      for (int32_t c = 0; c < channels_; ++c) sum += s[i * channels_ + c];
      // The mix goes to scratch_ because pcm is the audio being played and must stay unchanged.
      scratch_[static_cast<size_t>(i)] = static_cast<int16_t>(sum / channels_);
    }
    mono = scratch_.data();
  }
  // History goes in as whole 10 ms pieces; a shorter remainder is left out.
  for (int32_t at = 0; at + n <= samplesPerChannel; at += n) plc_->AddToHistory(mono + at, rate_);
}

void JbmPcmAdaptiveBuffer::Conceal10ms(int16_t* piece) {
  const int32_t n = rate_ / 100;
  KAVOLogPrint(1, __FILE__, __LINE__, "%s PLC:%s ch:%d sr:%d ns:%d", "Do10msPcmPlc", "Y", channels_, rate_, n);
  if (channels_ == 1) {
    plc_->Conceal(piece, rate_);
    return;
  }
  // The concealer works on one channel, so its result is made in scratch_ and copied to every
  // channel of the piece.
  std::fill(scratch_.begin(), scratch_.begin() + n, int16_t{0});
  plc_->Conceal(scratch_.data(), rate_);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t c = 0; c < channels_; ++c) piece[i * channels_ + c] = scratch_[static_cast<size_t>(i)];
  }
}

// One 10 ms piece of an underrun: concealed while the run is short enough.
void JbmPcmAdaptiveBuffer::ConcealPiece(int16_t* piece) {
  // ReadFrame has already zeroed the piece, so returning here leaves silence. The limit counts
  // underrun pulls, not pieces, so all pieces of one pull are treated alike.
  if (plc_ == nullptr || consecutiveConcealments_ >= kConcealedPullsAtMost) return;
  Conceal10ms(piece);
  // This run counts pieces, and testing for equality scores a long run just once.
  if (++scores_.consecutivePcmConcealments == kConcealedPullsAtMost) ++scores_.runsReachingFive;
}

void JbmPcmAdaptiveBuffer::ReadFrame(uint8_t* dest, int32_t frameBytes) {
  namespace d = jbm_buffer_detail;
  if (dest == nullptr || frameBytes <= 0 || slotSize_ != frameBytes || !ready_) {
    if (dest != nullptr && frameBytes > 0) std::memset(dest, 0, static_cast<size_t>(frameBytes));
    return;
  }
  const int32_t F = frameBytes;
  const int32_t r = rate_;
  // Collects the scaling of this pull alone, for the next DelayControl.
  timeStretched_ = 0;
  if (startCountdown_ > 0) --startCountdown_;
  if (stagedBytes_ < F) {
    // Leftover audio moves to the front so that the scaler's output follows it and staging does
    // not creep towards its end. The ranges may overlap, hence memmove.
    std::memmove(staging_.data(), staging_.data() + stagingOffset_, static_cast<size_t>(stagedBytes_));
    stagingOffset_ = 0;
    stagingWrite_ = stagedBytes_;
  }
  // A shortened slot may yield less than a frame, so slots are taken until one frame is staged or
  // the ring is empty.
  while (stagedBytes_ < F && filled_ > 0) {
    Slot& slot = slots_[read_];
    const int32_t rate = ChooseRate(slot);
    lastRate_ = rate;
    // The speed must be set before Process, since the choice can differ from slot to slot.
    timeScale_->SetSpeed(rate);
    if (rate == d::kRateAccelerate) {
      scores_.accelerate += d::kAccelerateStep;
      scores_.accelerateRun += d::kAccelerateStep;
      scores_.expandRun = 0;
    } else if (rate == d::kRateExpand) {
      scores_.expand += d::kExpandStep;
      scores_.expandRun += d::kExpandStep;
      scores_.accelerateRun = 0;
    } else {
      scores_.accelerateRun = 0;
      scores_.expandRun = 0;
    }
    // The result counts samples over all channels, hence two bytes for each and the division by
    // channels_ below.
    const int32_t m = timeScale_->Process(reinterpret_cast<const int16_t*>(slot.data),
                                          reinterpret_cast<int16_t*>(staging_.data() + stagingWrite_));
    stagedBytes_ += 2 * m;
    stagingWrite_ += 2 * m;
    const int32_t a = slotSize_ / 2 / channels_;
    const int32_t b = m / channels_;
    // Positive when audio was taken out, the sign the level filter expects: 320 samples in and 240
    // out add 80.
    timeStretched_ += a - b;
    if (b < a) counters_.accelerate += static_cast<uint32_t>(a - b);
    if (b > a) counters_.expand += static_cast<uint32_t>(b - a);
    if (slot.concealed != 0) counters_.decoderConcealed += static_cast<uint32_t>(r * frameMs_ / 1000);
    ClearSlot(slot);
    // A slot stamped 1000 makes 1020 the timestamp ChooseRate will accept for scaling; a zero
    // stamp leaves the expectation as it was.
    if (slot.timestamp != 0) expectedTimestamp_ = slot.timestamp + 20;
    previousConcealed_ = slot.concealed;
    read_ = (read_ + 1) % kSlotCount;
    --filled_;
  }
  if (stagedBytes_ >= F) {
    std::memcpy(dest, staging_.data() + stagingOffset_, static_cast<size_t>(F));
    // Surplus from an expanded slot waits for the next pull: 960 staged bytes with a 640-byte
    // frame leave 320.
    stagedBytes_ -= F;
    stagingOffset_ += F;
    consecutiveConcealments_ = 0;
    // The history takes what is really played, after scaling, so that concealment continues from
    // the sound last heard.
    FeedHistory(dest, F / (2 * channels_));
    scores_.consecutivePcmConcealments = 0;
    return;
  }
  // Underrun.
  const int32_t n = r / 100;
  const int32_t B = n * channels_ * 2;
  // Clearing first gives silence wherever concealment is refused or a frame is not a whole number
  // of 10 ms pieces.
  std::memset(dest, 0, static_cast<size_t>(F));
  if (B <= 0) return;
  if (stagedBytes_ < B) {
    // Less than 10 ms is too short to play, so it is dropped and the whole frame is concealed. At
    // 16 kHz mono, B is 320 bytes and a 640-byte frame has two pieces.
    stagedBytes_ = stagingOffset_ = stagingWrite_ = 0;
    const int32_t pieces = F / B;
    for (int32_t i = 0; i < pieces; ++i) ConcealPiece(reinterpret_cast<int16_t*>(dest + i * B));
    // Pieces count here even when the limit left them silent.
    scores_.pcmConcealmentPieces += pieces;
    counters_.pcmConcealed += static_cast<uint32_t>(pieces * n);
  } else {
    uint8_t* first = staging_.data() + stagingOffset_;
    // The last real 10 ms must enter the history before the following piece is concealed from it.
    FeedHistory(first, n);
    std::memcpy(dest, first, static_cast<size_t>(B));
    // Whatever was staged beyond those 10 ms is given up: of 480 bytes, 320 are played and 160
    // dropped.
    stagedBytes_ = stagingOffset_ = stagingWrite_ = 0;
    if (F >= 2 * B) ConcealPiece(reinterpret_cast<int16_t*>(dest + B));
    scores_.pcmConcealmentPieces += 1;
    counters_.pcmConcealed += static_cast<uint32_t>(n);
  }
  // Raised once per pull and after its pieces, so the limit in ConcealPiece sees the number of
  // earlier underruns in a row; a fully served frame sets it back to zero.
  ++consecutiveConcealments_;
}
