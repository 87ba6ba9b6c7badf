/*
 * Moves received packets from the thread that queues them to a thread that drives the receive
 * chain. Enqueue pushes a buffer and signals; ThreadProc pops at most one buffer per wake-up and
 * delivers it downstream, or a null when the queue is empty. Start and Stop hold the node's lock
 * throughout, Stop even while it joins, so nothing called from the thread may take that lock.
 */
#include "avkit/comp/libSpeechEngine/CNetSrc.h"

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CNetSrc::CNetSrc() : CPushSrcParserBase("NetSrc") {}

CNetSrc::~CNetSrc() {
  Stop();
  queue_.Clear();
}

int32_t CNetSrc::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CNetSrc::SetOutputType(int32_t, const CParStrmType*) { return KAVO_OK; }

int32_t CNetSrc::GetOutputOwner(int32_t, tagStreamOwner*) { return KAVO_GENERIC_ERROR; }

int32_t CNetSrc::SetOutputOwner(int32_t, const tagStreamOwner*) { return KAVO_GENERIC_ERROR; }

int32_t CNetSrc::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kBlockBytes, 0};
  return KAVO_OK;
}

void CNetSrc::Enqueue(CDatBuf* buffer) {
  if (buffer == nullptr) return;
  // Pushed before the signal, so the thread does not wake to an empty queue and take it for a
  // tick.
  queue_.Push(buffer);
  queued_.fetch_add(1);
  semaphore_.Signal();
}

int32_t CNetSrc::Start() {
  CSysAutoLock hold(lock_);
  // A second start would wait for the running thread.
  if (running_.load()) return KAVO_OK;
  stop_.store(false);
  // Drops the signal an earlier Stop may have left, which would wake the new thread without a
  // packet.
  semaphore_.Reset();
  const int32_t created = Create();
  // The running flag stays false here, so a later Start can try again.
  if (created != 0) return created;
  // Refused without the privilege: the thread runs at normal priority.
  TimeCriticalPriority();
  running_.store(true);
  return KAVO_OK;
}

int32_t CNetSrc::Stop() {
  CSysAutoLock hold(lock_);
  // Set before the signal, so the thread wakes at once and sees it instead of sitting out the wait
  // of up to 8 s.
  stop_.store(true);
  semaphore_.Signal();
  Join();
  queue_.Clear();
  running_.store(false);
  return KAVO_OK;
}

bool CNetSrc::WaitForPacket() { return semaphore_.Wait(kTickMs); }

int32_t CNetSrc::ThreadProc() {
  int32_t timeouts = 0;
  bool signalled = WaitForPacket();
  while (!stop_.load()) {
    if (!signalled) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[CNetSrc] Waiting data timeout.\n");
      ++timeouts;
    }
    // A null buffer when the wait ran out: a time tick for the
    // demultiplexer.
    CDatBuf* buffer = nullptr;
    // Also tried after a time-out, so a packet queued just then goes out now.
    queue_.Pop(&buffer);
    if (Notify() != nullptr) Notify()->Deliver(0, buffer);
    if (buffer != nullptr) {
      delivered_.fetch_add(1);
      buffer->Release();
    }
    signalled = WaitForPacket();
  }
  if (timeouts > 0) KAVOLogPrint(1, __FILE__, __LINE__, "[CNetSrc] Count of timeout -- %d.\n", timeouts);
  return 0;
}
