// CNetSrc ("NetSrc"): the receive side's network source. The graph's
// receive entry copies each packet from the network into a buffer of this
// node's output pin and queues it here under the node's lock; the node's
// own time-critical thread hands the queued buffers, in order, one per
// signal, to the demultiplexer, so the receive chains up to the jitter
// buffers run on it. After 8 s without a packet it logs a time-out and
// hands the demultiplexer a null buffer, a time tick that ends silent
// streams. Packets are taken only while the node runs: from its Start,
// the last step of the graph's start, to its Stop, the first step of the
// graph's stop; both hold the node's lock, so no packet is queued while
// the thread starts or stops. The status word collects the entry's
// failures: 0x2 no buffer was free, 0x4 a packet longer than a buffer was
// dropped.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

class CNetSrc : public CPushSrcParserBase, public CSysThread {
 public:
  static constexpr int32_t kBlockBytes = 100000;
  static constexpr uint32_t kStatusNoBuffer = 0x2;
  static constexpr uint32_t kStatusOversized = 0x4;
  static constexpr uint32_t kTickMs = 8000;

  CNetSrc();
  ~CNetSrc() override;

  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetOutputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  // Starts the thread and opens the entry: the thread's creation result.
  int32_t Start() override;
  // Closes the entry, ends the thread and drops what is still queued; 0.
  int32_t Stop() override;

  // The receive entry's side; take Lock() around them.
  CSysLock& Lock() { return lock_; }
  bool IsRunning() const { return running_.load(); }
  // Queues the buffer (with a reference of its own) and wakes the thread.
  void Enqueue(CDatBuf* buffer);
  void SetStatusBits(uint32_t bits) { status_.fetch_or(bits); }
  uint32_t StatusWord() const { return status_.load(); }
  void SetLastReceiveTime(int64_t time100ns) { lastReceive_.store(time100ns); }
  int64_t LastReceiveTime() const { return lastReceive_.load(); }
  void CountOversized() { oversized_.fetch_add(1); }
  int64_t OversizedCount() const { return oversized_.load(); }
  // Buffers queued and buffers handed on since construction.
  int64_t Queued() const { return queued_.load(); }
  int64_t Delivered() const { return delivered_.load(); }

 protected:
  int32_t Run() override { return ThreadProc(); }
  int32_t ThreadProc();

 private:
  // Waits for a packet at most 8 s; false when none came.
  bool WaitForPacket();

  CSysLock lock_;
  CSafeBufQueue queue_{64};
  CSysSemaphore semaphore_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<uint32_t> status_{0};
  std::atomic<int64_t> lastReceive_{0};
  std::atomic<int64_t> oversized_{0};
  std::atomic<int64_t> queued_{0};
  std::atomic<int64_t> delivered_{0};
};
