/*
 * Gathers per-sender receive figures and grades the receive chains over time. Events come in
 * through notify_ to OnStatEvent, which sorts them by code into the records under statLock_, and
 * the query methods copy the records out under the same lock. Separately, a thread runs RunTick,
 * which samples the chains, adds grades to tallies_ and has Publish turn them into report_ under
 * reportLock_. BuildLinks has to connect notify_ before events can arrive, and Stop disconnects it
 * again. CStatServ answers datagrams with the record from FillEngineStat.
 */
#include "avkit/comp/libKAVO/KavoRecvStat.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace {
constexpr int32_t kStatSenderFigures = 3001;
constexpr int32_t kStatSenderLeft = 3002;
constexpr int32_t kStatReportPacket = 3003;
constexpr int32_t kStatJitterFigures = 3004;
constexpr uint32_t kStatReportValue3 = 0x800;
constexpr uint32_t kStatReportValue2 = 0x1000;
// In units of 1/10000, so a report of 75% loss or more is not averaged in.
constexpr int32_t kStatLossCeiling = 7499;
constexpr int32_t kStatRatioFloor = 100;
// With more records than this a departure evicts instead of queueing.
constexpr int32_t kStatQueueWhileAtMost = 9;
constexpr int64_t kStatTickMs = 200;

// The process-wide lock of the departure rule, made once.
CSysLock& DepartureLock() {
  static CSysLock* lock = new CSysLock;
  return *lock;
}
}  // namespace

int32_t CRRStatNotify::Notify(int32_t code, intptr_t a1, intptr_t a2) {
  if (owner_ == nullptr || callback_ == nullptr) return KAVO_GENERIC_ERROR;
  // The callback gets the addresses of this call's own parameters, so it must not keep them after
  // it returns.
  return callback_(owner_, code, &a1, &a2);
}

void CRRStatNotify::OnEvent(int32_t code, int32_t value1, int32_t value2) {
  // Going through uint32_t prevents sign extension: an id half of -1 arrives as 0xFFFFFFFF on
  // 64-bit too, not as all ones.
  Notify(code, static_cast<intptr_t>(static_cast<uint32_t>(value1)),
         static_cast<intptr_t>(static_cast<uint32_t>(value2)));
}

// What the statistics thread sleeps on; signals is read and changed only under the mutex of cond.
struct CKavoRecvStat::Wake {
  plat::ClockCondition cond;
  int32_t signals = 0;
};

class CKavoRecvStat::StatThread : public CSysThread {
 public:
  StatThread() = default;
  // Joining here makes thread_.reset() block until the thread body has returned.
  ~StatThread() override { Join(); }
};

CKavoRecvStat::CKavoRecvStat() : wake_(std::make_unique<Wake>()) { ResetReport(); }

CKavoRecvStat::~CKavoRecvStat() {
  QuitThread();
}

// The flag is set before the wake-up, so the woken thread sees it and leaves. Don't call this with
// reportLock_ held: the thread may be waiting for that lock, and the join would then never end.
// Without a thread the call does no harm.
void CKavoRecvStat::QuitThread() {
  quit_ = true;
  {
    std::lock_guard<std::mutex> g(wake_->cond.mutex());
    ++wake_->signals;
    wake_->cond.notifyAllLocked();
  }
  thread_.reset();
}

// a1 and a2 point at the arguments, and for all codes but 3002 the argument itself is a pointer
// stored as an integer. Unknown codes are accepted and ignored.
int32_t CKavoRecvStat::OnStatEvent(void* owner, int32_t code, intptr_t* a1, intptr_t* a2) {
  auto* self = static_cast<CKavoRecvStat*>(owner);
  if (self == nullptr || a1 == nullptr) return KAVO_GENERIC_ERROR;
  switch (code) {
    case kStatSenderFigures:
      return self->OnSenderFigures(reinterpret_cast<const KavoFecStatEvent*>(*a1));
    case kStatSenderLeft:
      return self->OnSenderLeft(static_cast<uint32_t>(*a1), a2 != nullptr ? static_cast<uint32_t>(*a2) : 0);
    case kStatReportPacket:
      return self->OnReportPacket(reinterpret_cast<void*>(*a1));
    case kStatJitterFigures:
      return self->OnJitterFigures(reinterpret_cast<const JitterStatRecord*>(*a1));
    default:
      return KAVO_OK;
  }
}

SenderStatRecord* CKavoRecvStat::Find(uint32_t idLow, uint32_t idHigh) {
  for (SenderStatRecord& r : records_) {
    if (r.senderIdLow == idLow && r.senderIdHigh == idHigh) return &r;
  }
  return nullptr;
}

SenderStatRecord* CKavoRecvStat::FindOrAppend(uint32_t idLow, uint32_t idHigh) {
  if (SenderStatRecord* r = Find(idLow, idHigh)) return r;
  SenderStatRecord fresh{};
  fresh.kind = 1;
  fresh.senderIdLow = idLow;
  fresh.senderIdHigh = idHigh;
  records_.push_back(fresh);
  // recordCount_ is kept by hand next to the list, so each insertion, erase or clear has to change
  // both under statLock_. The returned pointer stays valid while others are appended, as list
  // nodes don't move, but not once the record is erased.
  ++recordCount_;
  return &records_.back();
}

int32_t CKavoRecvStat::OnSenderFigures(const KavoFecStatEvent* event) {
  if (event == nullptr) return KAVO_OK;
  if (streamStat_ != 0 && event->subType == 0) {
    if (netSink_ == nullptr) return KAVO_NULL_POINTER;
    const auto* in = static_cast<const SenderStatRecord*>(event->payload);
    if (in == nullptr) return KAVO_OK;
    CSysAutoLock lock(statLock_);
    if (SenderStatRecord* r = Find(in->senderIdLow, in->senderIdHigh)) {
      // The new record replaces the old one whole, so the values that come from other events, the
      // delay and the jitter figures, are saved first and put back. The old ratio is raised to at
      // least 100 before it is used.
      const int32_t delay = r->reportDelay;
      const int32_t oldLoss = r->lossRate;
      const int32_t oldRatio = std::max(r->ratio, kStatRatioFloor);
      const JitterStatRecord jitter = r->jitter;
      *r = *in;
      r->reportDelay = delay;
      r->jitter = jitter;
      if (in->lossRate <= kStatLossCeiling) {
        // Each report counts half against all earlier ones: an old loss of 200 and a new one of
        // 400 give 300, and an old ratio of 60, taken as 100, with a new one of 120 gives 110. A
        // sender's first report is stored as it is.
        r->lossRate = (in->lossRate + oldLoss) / 2;
        r->ratio = (in->ratio + oldRatio) / 2;
      } else {
        r->lossRate = oldLoss;
        r->ratio = oldRatio;
      }
      return KAVO_OK;
    }
    records_.push_back(*in);
    ++recordCount_;
    return KAVO_OK;
  }
  if (event->subType == 1 && event->payload != nullptr) {
    auto* buffer = static_cast<CDatBuf*>(event->payload);
    buffer->AddRef();
    buffer->Release();
  }
  return KAVO_OK;
}

int32_t CKavoRecvStat::OnSenderLeft(uint32_t idLow, uint32_t idHigh) {
  // The lock is shared by every instance and is taken before statLock_; keep that order wherever
  // both are needed.
  CSysAutoLock departure(DepartureLock());
  int32_t count = 0;
  {
    CSysAutoLock lock(statLock_);
    count = recordCount_;
  }
  if (count <= kStatQueueWhileAtMost) {
    // Both id halves are packed into one key, high half on top: high 1 and low 2 give 0x100000002.
    // A departure queued here leaves the sender's record in place, so its figures can still be
    // queried.
    departed_.push_back((static_cast<uint64_t>(idHigh) << 32) | idLow);
  } else if (!departed_.empty()) {
    // With ten or more records the sender that has waited longest loses its record, and the one
    // leaving now is not queued. The queue entry goes even if no record matches it.
    const uint64_t oldest = departed_.front();
    {
      CSysAutoLock lock(statLock_);
      const auto low = static_cast<uint32_t>(oldest & 0xFFFFFFFFu);
      const auto high = static_cast<uint32_t>(oldest >> 32);
      for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (it->senderIdLow == low && it->senderIdHigh == high) {
          records_.erase(it);
          --recordCount_;
          break;
        }
      }
    }
    departed_.pop_front();
  }
  return KAVO_OK;
}

int32_t CKavoRecvStat::OnReportPacket(void* payload) {
  auto* buffer = static_cast<CDatBuf*>(payload);
  if (buffer == nullptr) return KAVO_OK;
  if (streamStat_ != 0 && (buffer->flags & kStatReportValue3) != 0) {
    // All parsing is done before statLock_ is taken, and a packet that fails any step is dropped
    // with KAVO_OK, leaving the records as they were.
    if (buffer->Block() == nullptr || buffer->Payload() == nullptr || buffer->length <= 0) return KAVO_OK;
    QTPacketInfo info;
    if (CQTPacket::Parse(buffer->Payload(), buffer->length, &info) != 0) return KAVO_OK;
    const uint8_t* frame = nullptr;
    uint32_t frameLength = 0;
    if (CQTPacket::NextFrame(&info, &frame, &frameLength) != 0 || frame == nullptr) return KAVO_OK;
    QTReport report;
    if (CQTPacket::ParseReport(frame, static_cast<int32_t>(frameLength), &report) != 0) return KAVO_OK;
    const uint32_t arrivalMs = static_cast<uint32_t>(static_cast<uint64_t>(buffer->arrivalTime / 10000));
    // The subtraction is unsigned, so it survives a wrap of the 32-bit millisecond count: arrival
    // 5 and a report value of 0xFFFFFFFB give 10. A difference that comes out negative is
    // discarded.
    const auto delay = static_cast<int32_t>(arrivalMs - static_cast<uint32_t>(report.value3006));
    if (delay < 0) return KAVO_OK;
    CSysAutoLock lock(statLock_);
    FindOrAppend(report.secondWord, report.firstWord)->reportDelay = delay;
    return KAVO_OK;
  }
  if ((buffer->flags & kStatReportValue2) != 0 && netSink_ == nullptr) return KAVO_NULL_POINTER;
  return KAVO_OK;
}

int32_t CKavoRecvStat::OnJitterFigures(const JitterStatRecord* record) {
  if (record == nullptr) return KAVO_OK;
  CSysAutoLock lock(statLock_);
  // This does not depend on streamStat_, so a sender can get a record from jitter figures alone.
  FindOrAppend(record->senderIdLow, record->senderIdHigh)->jitter = *record;
  return KAVO_OK;
}

void CKavoRecvStat::ClearRecords() {
  CSysAutoLock lock(statLock_);
  records_.clear();
  recordCount_ = 0;
}

int32_t CKavoRecvStat::GetFECStatCount(int32_t* out) {
  if (out == nullptr) return KAVO_GENERIC_ERROR;
  CSysAutoLock lock(statLock_);
  *out = recordCount_;
  return KAVO_OK;
}

// Writes nine words per sender, so `out` needs room for nine times *inoutCount values. The
// percentage covers only the senders copied.
int32_t CKavoRecvStat::GetFECStats(int32_t* out, int32_t* inoutCount, int32_t* lossPercent) {
  if (out == nullptr || inoutCount == nullptr || lossPercent == nullptr || *inoutCount == 0) {
    return KAVO_GENERIC_ERROR;
  }
  if (streamStat_ == 0) {
    *inoutCount = 0;
    return KAVO_OK;
  }
  CSysAutoLock lock(statLock_);
  int32_t n = 0;
  uint32_t numerators = 0;
  uint32_t denominators = 0;
  for (const SenderStatRecord& r : records_) {
    if (n >= *inoutCount) break;
    int32_t* o = out + n * 9;
    o[0] = static_cast<int32_t>(r.senderIdLow);
    o[1] = static_cast<int32_t>(r.senderIdHigh);
    o[2] = r.figureD;
    o[3] = r.figureE;
    o[4] = r.figureF;
    o[5] = r.ratio;
    o[6] = r.figureA;
    o[7] = r.lossNumerator;
    o[8] = r.lossDenominator;
    numerators += static_cast<uint32_t>(r.lossNumerator);
    denominators += static_cast<uint32_t>(r.lossDenominator);
    ++n;
  }
  *inoutCount = n;
  // Summed before dividing, so senders weigh by their packet figures: 1 of 50 and 4 of 50 give 500
  // / 100 = 5. With a zero sum *lossPercent keeps the caller's value.
  if (denominators != 0) *lossPercent = static_cast<int32_t>(numerators * 100u / denominators);
  return KAVO_OK;
}

int32_t CKavoRecvStat::GetFECStatOfUser(uint32_t idLow, uint32_t idHigh, int32_t* out, int32_t* inoutCount) {
  if (out == nullptr || inoutCount == nullptr || *inoutCount == 0) return KAVO_GENERIC_ERROR;
  if (streamStat_ == 0) {
    *inoutCount = 0;
    return KAVO_OK;
  }
  CSysAutoLock lock(statLock_);
  bool matched = false;
  int32_t seen = 0;
  for (const SenderStatRecord& r : records_) {
    // *inoutCount limits how many records are searched, not how many are written; with 2, a sender
    // in third place is not found. A match fills nine words.
    if (seen++ >= *inoutCount) break;
    if (r.senderIdLow != idLow || r.senderIdHigh != idHigh) continue;
    const int32_t figures[9] = {static_cast<int32_t>(idLow), static_cast<int32_t>(idHigh), r.figureD, r.figureE,
                                r.figureF, r.ratio, r.figureA, r.lossNumerator, r.lossDenominator};
    std::memcpy(out, figures, sizeof(figures));
    matched = true;
  }
  *inoutCount = matched ? 1 : 0;
  return KAVO_OK;
}

int32_t CKavoRecvStat::GetStreamStatCount(int32_t* out) { return GetFECStatCount(out); }

int32_t CKavoRecvStat::GetStreamStats(int32_t* out, int32_t* inoutCount) {
  if (out == nullptr || inoutCount == nullptr || *inoutCount == 0) return KAVO_GENERIC_ERROR;
  if (streamStat_ == 0) {
    *inoutCount = 0;
    return KAVO_OK;
  }
  CSysAutoLock lock(statLock_);
  int32_t n = 0;
  for (const SenderStatRecord& r : records_) {
    if (n >= *inoutCount) break;
    const int32_t words[8] = {static_cast<int32_t>(r.senderIdLow), static_cast<int32_t>(r.senderIdHigh),
                              r.figureA, r.reportDelay, r.figureB, r.figureC, r.lossRate, r.ratio};
    std::memcpy(out + n * 8, words, sizeof(words));
    ++n;
  }
  *inoutCount = n;
  return KAVO_OK;
}

int32_t CKavoRecvStat::EnableStreamStat(uint8_t on) {
  streamStat_ = on;
  for (KavoStreamStatTarget* t : fecDecoders_) {
    if (t != nullptr) t->SetStreamStatFlag(on);
  }
  if (netSink_ != nullptr) netSink_->SetStreamStatFlag(on);
  // Records are emptied when bit 0 of `on` is clear, after the decoders and the sink have been
  // told.
  if ((on & 1) == 0) ClearRecords();
  return KAVO_OK;
}

int32_t CKavoRecvStat::GetJitterStatCount(int32_t* out) { return GetFECStatCount(out); }

int32_t CKavoRecvStat::GetJitterStats(JitterStatRecord* out, int32_t* inoutCount) {
  if (out == nullptr || inoutCount == nullptr) return KAVO_GENERIC_ERROR;
  CSysAutoLock lock(statLock_);
  int32_t n = 0;
  for (const SenderStatRecord& r : records_) {
    if (n >= *inoutCount) break;
    out[n++] = r.jitter;
  }
  *inoutCount = n;
  return KAVO_OK;
}

int32_t CKavoRecvStat::GetSpeechBreakList(SpeechBreakRecord* out, int32_t* inoutCount) {
  if (out == nullptr || inoutCount == nullptr) return KAVO_NULL_POINTER;
  CSysAutoLock lock(reportLock_);
  // Negative room counts as zero; four published records and room for two give two.
  const int32_t n = std::clamp(reportCount_, 0, std::max(*inoutCount, 0));
  std::copy(report_, report_ + n, out);
  *inoutCount = n;
  return KAVO_OK;
}

int32_t CKavoRecvStat::FillEngineStat(uint8_t* out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  // `out` must hold kKavoEngineStatBytes bytes. Only the first two words get values, the queue
  // depth and the number of monitored chains; the rest stays zero.
  std::memset(out, 0, kKavoEngineStatBytes);
  int32_t words[2] = {netSink_ != nullptr ? netSink_->QueueDepth() : 0,
                      std::min(static_cast<int32_t>(chains_.size()), kMonitoredChains)};
  std::memcpy(out, words, sizeof(words));
  return KAVO_OK;
}

std::vector<SenderStatRecord> CKavoRecvStat::Records() {
  CSysAutoLock lock(statLock_);
  return {records_.begin(), records_.end()};
}

std::vector<uint64_t> CKavoRecvStat::DepartedQueue() {
  CSysAutoLock departure(DepartureLock());
  return {departed_.begin(), departed_.end()};
}

void CKavoRecvStat::BuildLinks() { notify_.Set(this, &CKavoRecvStat::OnStatEvent); }

void CKavoRecvStat::ResetReport() {
  CSysAutoLock lock(reportLock_);
  std::fill(std::begin(runCounters_), std::end(runCounters_), 0);
  report_[0] = SpeechBreakRecord{};
  // This entry is not handed out while reportCount_ is 0, so a query after a reset gets no
  // records.
  report_[0].bad = 20;
  firstChainTicks_ = 0;
  badFlag_ = 0;
  minorFlag_ = 0;
  reportCount_ = 0;
}

int32_t CKavoRecvStat::Start(bool graphStarted) {
  ClearRecords();
  // The records are cleared even when no thread is started, and a second call keeps the running
  // thread.
  if (!graphStarted || thread_ != nullptr) return KAVO_OK;
  quit_ = false;
  {
    std::lock_guard<std::mutex> g(wake_->cond.mutex());
    // QuitThread leaves a signal behind if no thread took it; left in place, it would end the
    // first wait at once.
    wake_->signals = 0;
  }
  thread_ = std::make_unique<StatThread>();
  const int32_t r = thread_->Create(
      [](void* self) -> void* {
        static_cast<CKavoRecvStat*>(self)->ThreadBody();
        return nullptr;
      },
      this);
  if (r != 0) thread_.reset();
  return r;
}

void CKavoRecvStat::Stop(bool wasRunning) {
  if (wasRunning) {
    // The thread is joined first so that no tick can write into the report after ResetReport.
    // notify_ is cut before the records are cleared, so new events sent through it fail instead of
    // filling them again.
    QuitThread();
    notify_.Set(nullptr, nullptr);
    ClearRecords();
  }
  ResetReport();
}

void CKavoRecvStat::ThreadBody() {
  while (true) {
    {
      std::unique_lock<std::mutex> lock(wake_->cond.mutex());
      // The deadline is set anew after each tick, so the period is 200 ms plus the time the tick
      // took.
      const plat::MonoTime deadline = plat::Clock::current().monotonicNow() + plat::millis(kStatTickMs);
      wake_->cond.waitUntil(lock, deadline, [this] { return wake_->signals > 0 || quit_.load(); });
      if (wake_->signals > 0) --wake_->signals;
    }
    if (quit_) return;
    reportLock_.Lock();
    // Checked again because quitting may have begun while this thread waited for the lock. RunTick
    // locks reportLock_ once more, so the lock must let its owner enter twice.
    if (quit_) {
      reportLock_.Unlock();
      return;
    }
    RunTick();
    reportLock_.Unlock();
    ++threadTicks_;
  }
}

void CKavoRecvStat::RunTick() {
  CSysAutoLock report(reportLock_);
  const int32_t n = std::min(static_cast<int32_t>(chains_.size()), kMonitoredChains);
  for (int32_t i = 0; i < n; ++i) {
    const KavoStatChain& chain = chains_[i];
    // Only chain 0 drives the report period, whatever the number of chains, and it counts even
    // while it has no sender.
    if (i == 0) ++firstChainTicks_;
    KavoJitterSample s;
    int32_t longLosses = 0;
    int32_t concealed = 0;
    uint16_t rate = 0;
    if (chain.jitter != nullptr) {
      // Figures are taken and reset on each tick, so they cover the time since the last one. The
      // decoder's counters are read before ResetStatistics clears them.
      chain.jitter->TakeStat(&s);
      if (CDecBase* dec = chain.jitter->StatDecoder()) {
        longLosses = dec->GetBurstLossCount();
        concealed = dec->GetLostFrameCount();
        rate = static_cast<uint16_t>(dec->GetInternalSampleRate());
        dec->ResetStatistics();
      }
    }
    // A count of 35, for example, becomes 10, which is still above the limit of 4 and so grades as
    // bad.
    if (s.emptyReads >= 21) s.emptyReads = 10;
    if (s.senderId != 0) {
      if (chain.jitter != nullptr && chain.hasDecoderNode) {
        const auto u = static_cast<int16_t>(s.emptyReads + concealed);
        const int32_t U = s.underflowFrames;
        const float A = s.acceleration;
        const float X = s.expansion;
        int32_t& run = runCounters_[i];
        // The tests run from worst to mildest and the first match decides. The second one lets a
        // tick with good figures pass before long losses are looked at, so those only matter for a
        // tick that is already not quite good.
        if (u > 4 || U > 9 || A >= 20.0f || X >= 15.0f) {
          badFlag_ = 1;
          run = 0;
        } else if (u == 0 && U <= 3 && A < 10.0f && X < 10.0f) {
          run = 0;
        } else if (longLosses > 0 || s.longUnderflows > 0) {
          badFlag_ = 1;
          run = 0;
        } else if (u == 4 || U >= 8) {
          // A borderline tick is minor the first time and bad when it follows another on the same
          // chain: two ticks with u at 4 grade as minor, then bad. Every other grade sets the run
          // back to 0.
          if (run >= 1) badFlag_ = 1;
          else minorFlag_ = 1;
          ++run;
        } else {
          minorFlag_ = 1;
          run = 0;
        }
        CSysAutoLock tally(tallyLock_);
        const auto low = static_cast<uint32_t>(s.senderId & 0xFFFFFFFFu);
        const auto high = static_cast<uint32_t>(s.senderId >> 32);
        // Tallies go by sender and not by chain, so a sender that moves to another chain keeps its
        // tally, and one on two chains gets two ticks at a time.
        auto it = std::find_if(tallies_.begin(), tallies_.end(), [&](const SpeechBreakRecord& t) {
          return t.senderIdLow == low && t.senderIdHigh == high;
        });
        if (it != tallies_.end()) {
          it->bad = static_cast<int8_t>(it->bad + (badFlag_ ? 1 : 0));
          it->minor = static_cast<int8_t>(it->minor + (minorFlag_ ? 1 : 0));
          // The peak is summed for the average made in Publish, while arrival and rate keep the
          // latest value.
          it->peak += s.peak;
          it->ticks += 1;
          it->arrival = s.arrival;
          it->decoderRate = rate;
        } else {
          SpeechBreakRecord t{};
          t.bad = badFlag_ ? 1 : 0;
          t.minor = minorFlag_ ? 1 : 0;
          t.peak = s.peak;
          t.ticks = 1;
          t.senderIdLow = low;
          t.senderIdHigh = high;
          t.arrival = s.arrival;
          t.decoderRate = rate;
          tallies_.push_back(t);
        }
      } else if (i == 0) {
        // A sender on chain 0 without a decoder node restarts the period, which delays the next
        // report.
        firstChainTicks_ = 0;
      }
    }
    // The flags are shared by all chains, so they must be cleared before the next one is graded.
    badFlag_ = 0;
    minorFlag_ = 0;
    // The count reaches its limit while chain 0 is handled, so the report goes out before the
    // later chains of this tick are graded; their grades open the next period.
    if (firstChainTicks_ == kReportPeriod) {
      Publish();
      firstChainTicks_ = 0;
      CSysAutoLock tally(tallyLock_);
      tallies_.clear();
    }
  }
}

// RunTick calls this with reportLock_ held, which guards report_ and reportCount_. Senders beyond
// the first ten tallies are left out.
void CKavoRecvStat::Publish() {
  CSysAutoLock tally(tallyLock_);
  const int32_t k = std::min(static_cast<int32_t>(tallies_.size()), kReportRecords);
  for (int32_t j = 0; j < k; ++j) {
    const SpeechBreakRecord& t = tallies_[j];
    SpeechBreakRecord r{};
    // The range keeps the division from zero ticks and the scaled shares within 20; outside it the
    // sender is listed with zero figures.
    if (t.ticks >= 1 && t.ticks <= kReportPeriod) {
      // Scaled to a share of 20 with the fraction dropped: 2 bad ticks out of 5 become 8, and 1
      // out of 3 becomes 6.
      r.bad = static_cast<int8_t>(t.bad * 20 / t.ticks);
      r.minor = static_cast<int8_t>(t.minor * 20 / t.ticks);
      r.peak = t.peak / t.ticks;
      r.arrival = t.arrival;
      r.decoderRate = t.decoderRate;
    }
    r.senderIdLow = t.senderIdLow;
    r.senderIdHigh = t.senderIdHigh;
    report_[j] = r;
  }
  reportCount_ = k;
}

int32_t CStatServ::Serve() {
  auto* address = static_cast<sockaddr*>(std::calloc(1, 16));
  if (address == nullptr) return -1;
  while (!quit_ && provider_ != nullptr && socketHolder_ != nullptr) {
    if (*socketHolder_ != -1) {
      uint8_t request[100];
      // recvfrom overwrites the length with the size of the sender's address, so it is set again
      // for every datagram.
      socklen_t addressLength = 16;
      const ssize_t got = recvfrom(*socketHolder_, request, sizeof(request), 0, address, &addressLength);
      // The content of the request is ignored; any datagram with at least one byte gets the full
      // record back.
      if (got > 0) {
        std::vector<uint8_t> record(kKavoEngineStatBytes);
        provider_->FillEngineStat(record.data());
        // The destructor may have set the descriptor to -1 while the record was being filled.
        if (*socketHolder_ != -1) {
          sendto(*socketHolder_, record.data(), record.size(), 0, address, addressLength);
        }
      }
    }
    if (quit_) break;
  }
  std::free(address);
  return 0;
}

CStatServ::~CStatServ() {
  // The flag and the -1 come before the socket is closed, so a loop returning from recvfrom finds
  // both. The holder is deleted only after Join, because the thread reads through it until it
  // ends.
  quit_ = true;
  if (socketHolder_ != nullptr) {
    const int fd = *socketHolder_;
    *socketHolder_ = -1;
    if (fd != -1) {
      shutdown(fd, SHUT_RDWR);
      close(fd);
    }
  }
  Join();
  delete socketHolder_;
}
