#include "avkit/comp/libSpeechEngine/CNetSrc.h"

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CNetSrc::CNetSrc() : CPushSrcParserBase("NetSrc"), pump_(kTickMs, [this](CDatBuf* buffer) { Deliver(buffer); }) {}

CNetSrc::~CNetSrc() { Stop(); }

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
  pump_.Push(buffer);
  queued_.fetch_add(1);
}

int32_t CNetSrc::Start() {
  CSysAutoLock hold(lock_);
  if (running_.load()) return KAVO_OK;
  timeouts_.store(0);
  if (!pump_.Start()) return KAVO_GENERIC_ERROR;
  running_.store(true);
  return KAVO_OK;
}

int32_t CNetSrc::Stop() {
  CSysAutoLock hold(lock_);
  if (!running_.load()) return KAVO_OK;
  running_.store(false);
  pump_.Stop();
  if (timeouts_.load() > 0) KAVOLogPrint(1, __FILE__, __LINE__, "[CNetSrc] Count of timeout -- %d.\n", timeouts_.load());
  return KAVO_OK;
}

void CNetSrc::Deliver(CDatBuf* buffer) {
  if (buffer == nullptr) {
    // A time tick for the demultiplexer, which ends silent streams.
    timeouts_.fetch_add(1);
    KAVOLogPrint(1, __FILE__, __LINE__, "[CNetSrc] Waiting data timeout.\n");
  }
  if (Notify() != nullptr) Notify()->Deliver(0, buffer);
  if (buffer != nullptr) delivered_.fetch_add(1);
}
