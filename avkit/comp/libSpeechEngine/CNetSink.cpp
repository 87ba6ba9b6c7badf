/*
 * Queues packets on the caller's thread and sends them from a thread of its own. ProcessInput
 * pushes a packet and signals; ThreadProc wakes, drains the queue and, for each packet, applies a
 * waiting mode request, records the packet while a mode is on, delivers it and then sends the
 * copies the algorithms pick. The algorithms share one history, which Start and Stop clear only
 * while no thread runs. The lock guards the mode request and the owner; the sink pointer, depth,
 * counters and error bits are atomics.
 */
#include "avkit/comp/libSpeechEngine/CNetSink.h"

#include <algorithm>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace net_sink_detail {
constexpr int kRefillTries = 3;
constexpr float kDepthDecay = 0.97f;
constexpr int32_t kModeNone = 0;
constexpr int32_t kModeDouble = 1;
constexpr int32_t kResendIndex = 2;

uint32_t NowMs() { return static_cast<uint32_t>(plat::Clock::current().unixMillis()); }
}  // namespace net_sink_detail

CNetSink::CNetSink() : CRndBase("NetSink") {
  for (CFECAlgo* algo : algos_) algo->Attach(&history_);
}

// The thread works on the members, so it has to be joined before they are destroyed.
CNetSink::~CNetSink() { Stop(); }

int32_t CNetSink::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0 || index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CNetSink::SetInputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  return type == nullptr || CParStrmType::IsPacketType(type) ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CNetSink::GetInputOwner(int32_t pin, tagStreamOwner* owner) {
  if (pin != 0 || owner == nullptr) return KAVO_INVALID_ARG;
  CSysAutoLock hold(lock_);
  *owner = owner_;
  return KAVO_OK;
}

int32_t CNetSink::SetInputOwner(int32_t pin, const tagStreamOwner* owner) {
  if (pin != 0 || owner == nullptr) return KAVO_INVALID_ARG;
  CSysAutoLock hold(lock_);
  owner_ = *owner;
  return KAVO_OK;
}

int32_t CNetSink::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kBlockBytes, 0};
  return KAVO_OK;
}

int32_t CNetSink::SetNetworkSink(CNetworkSink* sink) {
  sink_.store(sink);
  return KAVO_OK;
}

int32_t CNetSink::SetFecMode(int32_t mode, int32_t first, int32_t second) {
  CSysAutoLock hold(lock_);
  requestedMode_ = mode;
  first_ = first;
  second_ = second;
  // Raised last and under the lock, so the thread finds mode and parameters of one request
  // together. Two requests before the next packet leave only the later one.
  pending_.store(true);
  return KAVO_OK;
}

void CNetSink::NoteArrival() {
  const uint32_t now = net_sink_detail::NowMs();
  // Unsigned subtraction stays right when the 32-bit clock wraps: last 0xFFFFFFFB and now 5 give
  // 10. A last time of 0 means no packet has come yet.
  const uint32_t gap = now - lastArrivalMs_;
  if (lastArrivalMs_ != 0 && gap > kGapMs) {
    KAVOLogPrint(1, __FILE__, __LINE__, "Netsink Processin AudioPacket deleta %u\n", gap);
    CSysAutoLock global(KavoGlobalEngineLock());
    CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
    if (observer != nullptr && observer->IsRunning() && observer->IsDataSrcEnabled(eSrcMixToSend) != 0) {
      for (int i = 0; i < net_sink_detail::kRefillTries; ++i) {
        // Stops as soon as the ring is full; the limit of three tries ends the loop when the
        // application supplies too little.
        if (observer->BufferedSamples(eSrcMixToSend) >= CKAVODataObserver::kRingSamples) break;
        observer->FillFromApp(eSrcMixToSend);
      }
    }
  }
  lastArrivalMs_ = now;
}

int32_t CNetSink::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) {
    errors_.fetch_or(kErrorNullInput);
    return KAVO_TAKEN_NO_OUTPUT;
  }
  NoteArrival();
  // The push comes before the signal, so the woken thread finds the packet.
  queue_.Push(buffer);
  semaphore_.Signal();
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    depth_.store(0);
  } else {
    // The figure rises at once and falls slowly: with 10 before and 3 queued now, 10 x 0.97 is cut
    // to 9 and 9 is stored.
    const auto decayed = static_cast<int32_t>(static_cast<float>(depth_.load()) * net_sink_detail::kDepthDecay);
    depth_.store(std::max(queue_.Count(), decayed));
  }
  return KAVO_TAKEN_NO_OUTPUT;
}

int32_t CNetSink::Start() {
  // A second start would wait for a thread that waits for packets.
  if (IsThreadRunning()) return KAVO_OK;
  history_.Clear();
  for (CFECAlgo* algo : algos_) algo->Reset();
  stop_.store(false);
  // Stop leaves a signal behind when no thread took it; it is cleared before the new thread begins
  // to wait.
  semaphore_.Reset();
  // A thread that cannot be made, or made time-critical, leaves the sink
  // silent or at normal priority; the graph starts all the same.
  if (Create() == 0) TimeCriticalPriority();
  depth_.store(0);
  return KAVO_OK;
}

int32_t CNetSink::Stop() {
  // The flag goes up before the signal; the other way round the thread could wake, see no stop and
  // wait again, and Join would hang.
  stop_.store(true);
  semaphore_.Signal();
  Join();
  queue_.Clear();
  depth_.store(0);
  history_.Clear();
  return KAVO_OK;
}

// Runs on the sink's thread. The first test avoids the lock when nothing is asked; the exchange
// under the lock takes the request exactly once. The start sequence is cut to 16 bits, so after
// 65535 comes 0.
void CNetSink::ApplyModeChange() {
  if (!pending_.load()) return;
  CSysAutoLock hold(lock_);
  if (!pending_.exchange(false)) return;
  const int32_t mode = requestedMode_;
  // Also keeps the index in range of the mode algorithms: 2 would pick the resend entry. A refused
  // request is used up and the current mode goes on.
  if (mode != net_sink_detail::kModeNone && mode != net_sink_detail::kModeDouble) return;
  // The resend (and the algorithms' start) begins with the packet numbered
  // next.
  startSequence_ = static_cast<uint16_t>(history_.LastSequence() + 1);
  const int32_t current = currentMode_.load();
  if (mode == current) {
    algos_[current]->Update(startSequence_, mode, first_, second_);
  } else {
    algos_[current]->End();
    currentMode_.store(mode);
    algos_[mode]->Begin(startSequence_, mode, first_, second_);
  }
  // Armed for mode 0 too, but ThreadProc asks for copies only while the mode is not 0.
  algos_[net_sink_detail::kResendIndex]->Begin(startSequence_, mode, kResendCopies, 0);
}

void CNetSink::Deliver(CDatBuf* block) {
  // Read once, so the null test and the call use the same pointer even if SetNetworkSink runs in
  // between.
  CNetworkSink* sink = sink_.load();
  if (sink == nullptr) return;
  const uint8_t* payload = block->Payload();
  // A block without payload is still sent, with length 0.
  const int32_t bytes = payload != nullptr ? block->length : 0;
  const uint32_t now = net_sink_detail::NowMs();
  if (lastDeliveryMs_ != 0 && now - lastDeliveryMs_ > kGapMs) {
    KAVOLogPrint(1, __FILE__, __LINE__, "large SendAudioPacket deleta %u\n", now - lastDeliveryMs_);
  }
  lastDeliveryMs_ = now;
  sink->SendAudioPacket(payload, bytes, static_cast<uint32_t>(block->sequence));
  sent_.fetch_add(1);
}

// Unlike Deliver it leaves the sent count and the delivery time alone, and it skips end-of-stream
// and empty blocks.
void CNetSink::SendRedundant(CDatBuf* block) {
  if (block == nullptr) {
    errors_.fetch_or(kErrorNullInput);
    return;
  }
  CNetworkSink* sink = sink_.load();
  if (sink == nullptr || (block->flags & KAVO_BUF_END_OF_STREAM) != 0 || block->Payload() == nullptr ||
      block->length <= 0) {
    return;
  }
  sink->SendAudioPacket(block->Payload(), block->length, static_cast<uint32_t>(block->sequence));
}

int32_t CNetSink::ThreadProc() {
  semaphore_.Wait();
  while (!stop_.load()) {
    for (;;) {
      ApplyModeChange();
      CDatBuf* block = nullptr;
      // Drains until empty, so one wake-up may serve several signals; the signals left over find
      // an empty queue and do no harm.
      queue_.Pop(&block);
      if (block == nullptr) break;
      const int32_t mode = currentMode_.load();
      const bool armed = mode != net_sink_detail::kModeNone;
      // Must come before Deliver, which reads the sequence number the packet gets here.
      if (armed) history_.Add(block);
      Deliver(block);
      if (armed) {
        for (CFECAlgo* algo : {algos_[net_sink_detail::kResendIndex], algos_[mode]}) {
          CDatBuf* copy = nullptr;
          if (algo->NextPacket(&copy) == 0) SendRedundant(copy);
          // The copy comes with a reference, released whether it was sent or not.
          KavoSafeRelease(copy);
        }
      }
      block->Release();
    }
    semaphore_.Wait();
  }
  return 0;
}
