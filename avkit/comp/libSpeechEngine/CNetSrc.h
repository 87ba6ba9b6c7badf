// CNetSrc ("NetSrc"): the receive side's network source. The graph's
// receive entry copies each packet from the network into a buffer of this
// node's output pin and queues it here under the node's lock; the node's
// own thread delivers the queued buffers, in order, into the
// demultiplexer (and a null buffer as a time tick after 8 s without
// packets). Packets are taken only while the node runs (from its Start to
// its Stop). The status word collects the entry's failures: 0x2 no buffer
// was free, 0x4 a packet longer than a buffer was dropped.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libSpeechEngine/KavoBufferPump.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CNetSrc : public CPushSrcParserBase {
 public:
  static constexpr int32_t kBlockBytes = 100000;
  static constexpr uint32_t kStatusNoBuffer = 0x2;
  static constexpr uint32_t kStatusOversized = 0x4;
  static constexpr uint32_t kTickMs = 8000;

  CNetSrc();
  ~CNetSrc() override;

  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t Start() override;
  int32_t Stop() override;

  // The receive entry's side; take Lock() around them.
  CSysLock& Lock() { return lock_; }
  bool IsRunning() const { return running_.load(); }
  // Queues the buffer (with a reference of its own) for the thread.
  void Enqueue(CDatBuf* buffer);
  void SetStatusBits(uint32_t bits) { status_.fetch_or(bits); }
  uint32_t StatusWord() const { return status_.load(); }
  void SetLastReceiveTime(int64_t time100ns) { lastReceive_.store(time100ns); }
  int64_t LastReceiveTime() const { return lastReceive_.load(); }
  void CountOversized() { oversized_.fetch_add(1); }
  int64_t OversizedCount() const { return oversized_.load(); }
  // Buffers queued and buffers delivered since construction.
  int64_t Queued() const { return queued_.load(); }
  int64_t Delivered() const { return delivered_.load(); }

 private:
  // On the pump's thread: a queued buffer, or null for a time tick.
  void Deliver(CDatBuf* buffer);

  CSysLock lock_;
  KavoBufferPump pump_;
  std::atomic<bool> running_{false};
  std::atomic<int32_t> timeouts_{0};
  std::atomic<uint32_t> status_{0};
  std::atomic<int64_t> lastReceive_{0};
  std::atomic<int64_t> oversized_{0};
  std::atomic<int64_t> queued_{0};
  std::atomic<int64_t> delivered_{0};
};
