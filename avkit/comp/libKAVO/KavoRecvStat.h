// The receive statistics of the audio graph: the per-sender records that
// the redundancy decoders, the demultiplexer and the jitter buffers report
// into (events 3001 to 3004 through OnStatEvent), the queries that copy
// them out, the departed-sender queue, and the statistics thread that every
// 200 ms samples the first six receive chains, grades each tick of each
// sender and every 20 ticks publishes the speech-break records. The graph
// embeds one CKavoRecvStat and drives its life-cycle hooks; CStatServ is
// the statistics responder the engine holds but never starts.
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CDecBase;

struct JitterStatRecord {
  uint32_t senderIdLow;
  uint32_t senderIdHigh;
  int32_t figures[7];
};
static_assert(sizeof(JitterStatRecord) == 36);

struct SenderStatRecord {
  uint16_t kind;
  uint16_t reserved;
  uint32_t senderIdLow;
  uint32_t senderIdHigh;
  int32_t figureA;
  int32_t reportDelay;  // ms
  int32_t figureB;
  int32_t figureC;
  int32_t lossRate;  // 1/10000
  int32_t ratio;     // percent
  int32_t figureD;
  int32_t figureE;
  int32_t figureF;
  int32_t figureG;
  int32_t figureH;
  int32_t lossNumerator;
  int32_t lossDenominator;
  JitterStatRecord jitter;
};
static_assert(sizeof(SenderStatRecord) == 100);

// The argument of event 3001: sub-type 0 with a SenderStatRecord, 1 with a buffer.
struct KavoFecStatEvent {
  int32_t subType;
  void* payload;
};

struct SpeechBreakRecord {
  uint16_t reserved1;
  int16_t reserved2;
  int16_t reserved3;
  uint16_t reserved4;
  int8_t reserved5;
  int8_t bad;    // ticks in a tally, share of 20 once published
  int8_t minor;  // likewise
  uint8_t reserved6;
  int32_t peak;  // sum in a tally, average once published
  int32_t ticks;
  uint32_t senderIdLow;
  uint32_t senderIdHigh;
  int32_t arrival;
  uint16_t decoderRate;
  uint16_t reserved7;
};
static_assert(sizeof(SpeechBreakRecord) == 36);

inline constexpr int32_t kKavoEngineStatBytes = 2696;

// What the statistics thread reads and resets of a jitter buffer in one
// step, under the jitter buffer's own lock.
struct KavoJitterSample {
  int32_t emptyReads = 0;
  uint64_t senderId = 0;
  int32_t peak = 0;
  int32_t arrival = 0;
  bool hasAdaptiveBuffer = false;
  float acceleration = 0;
  float expansion = 0;
  float spare1 = 0;
  float spare2 = 0;
  int32_t underflowFrames = 0;
  int32_t longUnderflows = 0;
};

// The jitter buffer's statistics face (the jitter node implements it).
class KavoJitterStatSource {
 public:
  // Reads the figures and resets the counters, under the node's lock.
  virtual void TakeStat(KavoJitterSample* out) = 0;
  // The decoder object the jitter buffer holds, or null.
  virtual CDecBase* StatDecoder() = 0;

 protected:
  ~KavoJitterStatSource() = default;
};

// One monitored receive chain as the graph lays it out.
struct KavoStatChain {
  KavoJitterStatSource* jitter = nullptr;
  bool hasDecoderNode = false;
};

// What a node with a stream-statistics switch offers (redundancy decoders, network sink).
class KavoStreamStatTarget {
 public:
  virtual void SetStreamStatFlag(uint8_t on) = 0;

 protected:
  ~KavoStreamStatTarget() = default;
};

// The network sink's face for the statistics.
class KavoNetSinkStat : public KavoStreamStatTarget {
 public:
  virtual int32_t QueueDepth() = 0;

 protected:
  ~KavoNetSinkStat() = default;
};

// The provider of the engine statistics record.
class CEngineStat {
 public:
  virtual int32_t FillEngineStat(uint8_t* out) = 0;

 protected:
  ~CEngineStat() = default;
};

using KavoStatCallback = int32_t (*)(void* owner, int32_t code, intptr_t* a1, intptr_t* a2);

// The notify the graph hands its demultiplexer and jitter buffers.
class CRRStatNotify : public CParserEventNotify {
 public:
  void Set(void* owner, KavoStatCallback callback) {
    owner_ = owner;
    callback_ = callback;
  }
  // -1 while owner or callback is unset.
  int32_t Notify(int32_t code, intptr_t a1, intptr_t a2);
  void OnEvent(int32_t code, int32_t value1, int32_t value2) override;

 private:
  void* owner_ = nullptr;
  KavoStatCallback callback_ = nullptr;
};

class CKavoRecvStat : public CEngineStat {
 public:
  static constexpr int32_t kMonitoredChains = 6;
  static constexpr int32_t kReportPeriod = 20;
  static constexpr int32_t kReportRecords = 10;

  CKavoRecvStat();
  virtual ~CKavoRecvStat();
  CKavoRecvStat(const CKavoRecvStat&) = delete;
  CKavoRecvStat& operator=(const CKavoRecvStat&) = delete;

  // The graph's statistics callback; owner is the CKavoRecvStat.
  static int32_t OnStatEvent(void* owner, int32_t code, intptr_t* a1, intptr_t* a2);

  // Layout set by the graph.
  void SetChains(const std::vector<KavoStatChain>& chains) { chains_ = chains; }
  void SetNetSink(KavoNetSinkStat* sink) { netSink_ = sink; }
  void SetStreamStatTargets(const std::vector<KavoStreamStatTarget*>& fecDecoders) { fecDecoders_ = fecDecoders; }
  CRRStatNotify* Notify() { return &notify_; }

  // Life-cycle hooks of the graph.
  void BuildLinks();
  int32_t Start(bool graphStarted);
  void Stop(bool wasRunning);

  int32_t GetFECStatCount(int32_t* out);
  int32_t GetFECStats(int32_t* out, int32_t* inoutCount, int32_t* lossPercent);
  int32_t GetFECStatOfUser(uint32_t idLow, uint32_t idHigh, int32_t* out, int32_t* inoutCount);
  int32_t GetStreamStatCount(int32_t* out);
  int32_t GetStreamStats(int32_t* out, int32_t* inoutCount);
  int32_t EnableStreamStat(uint8_t on);
  uint8_t IsStreamStatEnabled() const { return streamStat_; }
  int32_t GetJitterStatCount(int32_t* out);
  int32_t GetJitterStats(JitterStatRecord* out, int32_t* inoutCount);
  // Copies the last period's records, at most *inoutCount of them (the room
  // at `out`); *inoutCount becomes the number copied. The statistics thread
  // publishes under the report lock, so the copy is made under it too.
  int32_t GetSpeechBreakList(SpeechBreakRecord* out, int32_t* inoutCount);
  int32_t FillEngineStat(uint8_t* out) override;

  // One tick of the statistics thread (the thread calls it every 200 ms).
  void RunTick();
  // Ticks the thread has run since construction.
  int32_t ThreadTicks() const { return threadTicks_.load(); }
  // A copy of the per-sender records, in list order.
  std::vector<SenderStatRecord> Records();
  // A copy of the departed-sender queue.
  std::vector<uint64_t> DepartedQueue();
  int32_t RunCounter(int32_t chain) const { return runCounters_[chain]; }

 private:
  int32_t OnSenderFigures(const KavoFecStatEvent* event);
  int32_t OnSenderLeft(uint32_t idLow, uint32_t idHigh);
  int32_t OnReportPacket(void* buffer);
  int32_t OnJitterFigures(const JitterStatRecord* record);
  SenderStatRecord* Find(uint32_t idLow, uint32_t idHigh);
  // The sender's record, or a new kind 1 record for it (under the lock).
  SenderStatRecord* FindOrAppend(uint32_t idLow, uint32_t idHigh);
  // Sets the quit flag, wakes the thread and joins it.
  void QuitThread();
  void ClearRecords();
  void ResetReport();
  void ThreadBody();
  void Publish();

  CRRStatNotify notify_;
  std::vector<KavoStatChain> chains_;
  KavoNetSinkStat* netSink_ = nullptr;
  std::vector<KavoStreamStatTarget*> fecDecoders_;

  CSysLock statLock_;
  std::list<SenderStatRecord> records_;
  int32_t recordCount_ = 0;
  std::list<uint64_t> departed_;
  uint8_t streamStat_ = 1;

  struct Wake;
  class StatThread;
  std::unique_ptr<Wake> wake_;
  std::unique_ptr<StatThread> thread_;
  std::atomic<bool> quit_{false};
  std::atomic<int32_t> threadTicks_{0};
  CSysLock reportLock_;
  CSysLock tallyLock_;
  uint16_t firstChainTicks_ = 0;
  int32_t runCounters_[kMonitoredChains] = {};
  int32_t badFlag_ = 0;
  int32_t minorFlag_ = 0;
  std::vector<SpeechBreakRecord> tallies_;
  SpeechBreakRecord report_[kReportRecords] = {};
  int32_t reportCount_ = 0;
};

// The statistics responder over UDP: answers each datagram with the
// provider's engine statistics record. The engine constructs it with the
// quit flag set and nothing attached, and never starts it.
class CStatServ : public CSysThread {
 public:
  CStatServ() = default;
  ~CStatServ() override;
  CStatServ(const CStatServ&) = delete;
  CStatServ& operator=(const CStatServ&) = delete;
  // The thread body: -1 when the address cannot be made, else 0.
  int32_t Serve();
  bool QuitFlag() const { return quit_.load(); }

 protected:
  int32_t Run() override { return Serve(); }

 private:
  std::atomic<bool> quit_{true};
  CEngineStat* provider_ = nullptr;
  int* socketHolder_ = nullptr;
};
