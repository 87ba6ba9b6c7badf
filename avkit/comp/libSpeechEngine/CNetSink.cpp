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
constexpr uint32_t kWaitMs = 500;
constexpr int kRefillTries = 3;
constexpr float kDepthDecay = 0.97f;
}  // namespace net_sink_detail

CNetSink::CNetSink() : CRndBase("NetSink"), pump_(net_sink_detail::kWaitMs, [this](CDatBuf* buffer) { Send(buffer); }) {}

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

int32_t CNetSink::SetParams(int32_t, int32_t b, int32_t c, int32_t d) {
  CSysAutoLock hold(lock_);
  paramsSet_ = true;
  params_[0] = b;
  params_[1] = c;
  params_[2] = d;
  return KAVO_OK;
}

bool CNetSink::ParamsSet() const {
  CSysAutoLock hold(lock_);
  return paramsSet_;
}

void CNetSink::Params(int32_t out[3]) const {
  CSysAutoLock hold(lock_);
  std::copy(std::begin(params_), std::end(params_), out);
}

void CNetSink::NoteArrival() {
  const auto now = static_cast<uint32_t>(plat::Clock::current().unixMillis());
  const uint32_t gap = now - lastArrivalMs_;
  if (lastArrivalMs_ != 0 && gap > kGapMs) {
    KAVOLogPrint(1, __FILE__, __LINE__, "Netsink Processin AudioPacket deleta %u\n", gap);
    CSysAutoLock global(KavoGlobalEngineLock());
    CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
    if (observer != nullptr && observer->IsRunning() && observer->IsDataSrcEnabled(eSrcMixToSend) != 0) {
      for (int i = 0; i < net_sink_detail::kRefillTries; ++i) {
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
  pump_.Push(buffer);
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    depth_.store(0);
  } else {
    const auto decayed = static_cast<int32_t>(static_cast<float>(depth_.load()) * net_sink_detail::kDepthDecay);
    depth_.store(std::max(decayed, pump_.Queued()));
  }
  return KAVO_TAKEN_NO_OUTPUT;
}

int32_t CNetSink::Start() {
  CSysAutoLock hold(lock_);
  if (running_.load()) return KAVO_OK;
  depth_.store(0);
  lastArrivalMs_ = 0;
  pump_.Start();
  running_.store(true);
  return KAVO_OK;
}

int32_t CNetSink::Stop() {
  CSysAutoLock hold(lock_);
  if (!running_.load()) return KAVO_OK;
  running_.store(false);
  pump_.Stop();
  depth_.store(0);
  return KAVO_OK;
}

void CNetSink::Send(CDatBuf* buffer) {
  CNetworkSink* sink = sink_.load();
  if (buffer == nullptr || sink == nullptr || buffer->Payload() == nullptr || buffer->length <= 0 ||
      (buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    return;
  }
  sink->SendAudioPacket(buffer->Payload(), buffer->length, static_cast<uint32_t>(buffer->sequence));
  sent_.fetch_add(1);
}
