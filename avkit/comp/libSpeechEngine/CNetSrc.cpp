#include "avkit/comp/libSpeechEngine/CNetSrc.h"

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CNetSrc::CNetSrc() : CPushSrcParserBase("NetSrc") {}

CNetSrc::~CNetSrc() {
  Stop();
  StopThread();
  queue_.Clear();
}

int32_t CNetSrc::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CNetSrc::SetOutputType(int32_t pin, const CParStrmType*) { return pin == 0 ? KAVO_OK : KAVO_INVALID_ARG; }

int32_t CNetSrc::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kBlockBytes, 0};
  return KAVO_OK;
}

void CNetSrc::Enqueue(CDatBuf* buffer) {
  if (buffer == nullptr) return;
  queue_.Push(buffer);
  queued_.fetch_add(1);
  semaphore_.Signal();
}

int32_t CNetSrc::Start() {
  CSysAutoLock hold(lock_);
  if (running_.load()) return KAVO_OK;
  stopping_.store(false);
  semaphore_.Reset();
  if (!StartThread(true)) return KAVO_GENERIC_ERROR;
  running_.store(true);
  return KAVO_OK;
}

int32_t CNetSrc::Stop() {
  CSysAutoLock hold(lock_);
  if (!running_.load()) return KAVO_OK;
  running_.store(false);
  stopping_.store(true);
  semaphore_.Signal();
  StopThread();
  queue_.Clear();
  return KAVO_OK;
}

void CNetSrc::ThreadProc() {
  int32_t timeouts = 0;
  while (!stopping_.load()) {
    const bool signalled = semaphore_.Wait(kTickMs);
    if (stopping_.load()) break;
    if (!signalled) {
      ++timeouts;
      KAVOLogPrint(1, __FILE__, __LINE__, "[CNetSrc] Waiting data timeout.\n");
      // A time tick for the demultiplexer, which ends silent streams.
      if (Notify() != nullptr) Notify()->Deliver(0, nullptr);
      continue;
    }
    CDatBuf* buffer = nullptr;
    while (!stopping_.load() && queue_.Pop(&buffer) == KAVO_OK && buffer != nullptr) {
      if (Notify() != nullptr) Notify()->Deliver(0, buffer);
      buffer->Release();
      buffer = nullptr;
      delivered_.fetch_add(1);
    }
    KavoSafeRelease(buffer);
  }
  if (timeouts > 0) KAVOLogPrint(1, __FILE__, __LINE__, "[CNetSrc] Count of timeout -- %d.\n", timeouts);
}
