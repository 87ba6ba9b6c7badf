// CNetSink ("NetSink"): the last node of the send chain. It queues each
// encoded packet handed in and its own thread gives them, in order, to the
// media engine's network sink (CNetworkSink) with their sequence numbers.
// It keeps the owner record the graph writes (the local user id), the
// parameters of SetNetSinkParams, the stream-statistics switch, and the
// queue-depth figure the graph's statistics report: on each packet taken
// in max(previous x 0.97 truncated, packets now queued), 0 after an
// end-of-stream buffer and at start. A gap of more than 160 ms between two
// packets is logged and lets the data observer refill its mix-to-send tap.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libSpeechEngine/KavoBufferPump.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CNetworkSink;

class CNetSink : public CRndBase, public KavoNetSinkStat {
 public:
  static constexpr int32_t kBlockBytes = 1275;
  static constexpr uint32_t kErrorNullInput = 0x2;
  static constexpr uint32_t kGapMs = 160;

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
  // Marks the parameters set and keeps b, c and d (a is not used); 0.
  int32_t SetParams(int32_t a, int32_t b, int32_t c, int32_t d);
  bool ParamsSet() const;
  void Params(int32_t out[3]) const;

  int32_t QueueDepth() override { return depth_.load(); }
  void SetStreamStatFlag(uint8_t on) override { streamStat_.store(on); }
  uint8_t StreamStatFlag() const { return streamStat_.load(); }
  uint32_t StateWord() const { return errors_.load(); }
  // Packets handed to the sink since construction.
  int64_t Sent() const { return sent_.load(); }

 private:
  void NoteArrival();
  // On the pump's thread: one packet for the media engine.
  void Send(CDatBuf* buffer);

  mutable CSysLock lock_;
  KavoBufferPump pump_;
  std::atomic<CNetworkSink*> sink_{nullptr};
  tagStreamOwner owner_{-1, -1, -1};
  bool paramsSet_ = false;
  int32_t params_[3] = {};
  std::atomic<bool> running_{false};
  std::atomic<int32_t> depth_{0};
  std::atomic<uint8_t> streamStat_{1};
  std::atomic<uint32_t> errors_{0};
  std::atomic<int64_t> sent_{0};
  uint32_t lastArrivalMs_ = 0;
};
