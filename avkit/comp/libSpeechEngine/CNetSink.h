// CNetSink ("NetSink"): the last node of the send chain. It queues each
// encoded packet handed in and its own time-critical thread gives them, in
// order, to the media engine's network sink (CNetworkSink) with their
// sequence numbers, followed by the redundant copies the current
// redundancy mode asks for. Queue, history and callback share the one
// reference-counted buffer; nothing is copied.
//
// Redundancy: SetFecMode asks for a mode (0 none, 1 copies a fixed
// distance back; higher modes are ignored) with two parameters; the thread
// applies the request before its next packet and re-arms the resend of
// two packets from the sequence the next numbered packet takes. While the
// current mode is not 0 the sink numbers every packet itself (from 0 after
// Start), keeps the last 50 in its history and sends the copies; in mode 0
// packets keep the sequence the packet builder gave them.
//
// A gap of more than 160 ms between two packets taken in is logged and
// lets the data observer refill its mix-to-send tap; the queue-depth
// figure is max(previous x 0.97 truncated, packets now queued), 0 after an
// end-of-stream buffer and at start.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "avkit/comp/libSpeechEngine/CFECAlgo.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

class CNetworkSink;

class CNetSink : public CRndBase, public CSysThread, public KavoNetSinkStat {
 public:
  static constexpr int32_t kBlockBytes = 1275;
  static constexpr uint32_t kErrorNullInput = 0x2;
  static constexpr uint32_t kGapMs = 160;
  static constexpr int32_t kAlgoCount = 3;  // none, double, resend
  static constexpr int32_t kResendCopies = 2;

  CNetSink();
  ~CNetSink() override;

  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetInputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetInputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override { return 0; }
  int32_t Start() override;
  int32_t Stop() override;

  // The media engine's sink (not owned); null stops the delivery.
  int32_t SetNetworkSink(CNetworkSink* sink);
  // Asks for redundancy mode `mode` with its two parameters, applied by
  // the thread before its next packet; 0.
  int32_t SetFecMode(int32_t mode, int32_t first, int32_t second);
  // One redundant copy for the media engine; the caller keeps its
  // reference. A null block sets error bit 0x2.
  void SendRedundant(CDatBuf* block);

  int32_t QueueDepth() override { return depth_.load(); }
  void SetStreamStatFlag(uint8_t on) override { streamStat_.store(on); }
  uint8_t StreamStatFlag() const { return streamStat_.load(); }
  uint32_t StateWord() const { return errors_.load(); }
  // The mode in force on the thread (0 none, 1 double).
  int32_t CurrentMode() const { return currentMode_.load(); }
  // Packets handed to the sink since construction, redundant copies apart.
  int64_t Sent() const { return sent_.load(); }
  // The history, for the sink's own thread (and tests while it is quiet).
  const SentPacketHistory& History() const { return history_; }

 protected:
  // The thread: drains the queue after each signal until Stop.
  int32_t Run() override { return ThreadProc(); }
  int32_t ThreadProc();

 private:
  void NoteArrival();
  // Applies a pending SetFecMode (under the node lock).
  void ApplyModeChange();
  void Deliver(CDatBuf* block);

  CSysLock lock_;
  CSafeBufQueue queue_{64};
  CSysSemaphore semaphore_;
  std::atomic<bool> stop_{false};
  std::atomic<CNetworkSink*> sink_{nullptr};
  tagStreamOwner owner_{-1, -1, -1};
  SentPacketHistory history_;
  CFECNone none_;
  CFECDouble double_;
  CFECResend resend_;
  CFECAlgo* algos_[kAlgoCount] = {&none_, &double_, &resend_};
  std::atomic<int32_t> currentMode_{0};
  std::atomic<bool> pending_{false};
  int32_t requestedMode_ = 0;
  int32_t first_ = 0;
  int32_t second_ = 1;
  int32_t startSequence_ = 0;
  uint32_t lastArrivalMs_ = 0;
  uint32_t lastDeliveryMs_ = 0;
  std::atomic<int32_t> depth_{0};
  std::atomic<uint8_t> streamStat_{1};
  std::atomic<uint32_t> errors_{0};
  std::atomic<int64_t> sent_{0};
};
