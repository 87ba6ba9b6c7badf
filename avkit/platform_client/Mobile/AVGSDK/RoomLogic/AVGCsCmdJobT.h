// The request job and push handler templates every room command family is
// built from.
//
// CAVGCsCmdJobT<Send, Reply, Codec, Callback, Base>: one object per kind of
// request, kept by the room logic. SendCmdData hands a request with a fresh
// codec to the current command processor (as a protobuf packet when the
// codec is protobuf-framed); the processor reports the outcome
// to the job's result proxy (CAVGCsCmdCallback), which calls
// CsCmd_OnCallback; the job checks the reply (HandleReplyData) and reports to
// the caller's callback interface (Callback). A job refuses a second request
// while one is pending unless it is reusable. Destroying a pending job
// withdraws its requests from the processor, and the result proxy, whose
// host the destructor clears, drops any outcome still on its way.
//
// CAVGScPushHandlerT<Recv, Reply, Codec, Sink, Base>: decodes one kind of
// push, lets the family's HandleRecvData act on it (usually through the
// sink) and, when that answers true, sends the push reply (push sub-command
// + 1 unless the family's reply record names its own, result 1) once
// through the current processor. The room logic keeps one handler per push
// sub-command, made on the first push (AVGObtainPushHandler).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGHookHolder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"

// The job template's two log lines (level 4, source AVGCsCmdJobT, function
// CsCmd_OnCallback).
void AVGCsCmdJobLogTimeout(const char* tag, uint16_t subCmdSend);
void AVGCsCmdJobLogFail(const char* tag, uint16_t subCmdSend, int32_t result, const void* reply,
                        int32_t retCode);

// Whether a family's requests travel in the protobuf packet: its codec says
// so (kProtobufFramed, the protobuf codec base's).
template <class TCodec>
inline constexpr bool kAVGProtobufFramed = requires { requires TCodec::kProtobufFramed; };

// The result proxy of one job: a counted sink that calls the job's hooked
// operation while the job lives (the job's destructor clears it, waiting
// for an outcome being reported on another thread).
template <class TJob>
class CAVGCsCmdCallback : public CAVGHookHolder<TJob, IAVGCsCmdCallback> {
 public:
  using Hook = void (TJob::*)(int32_t, tagCsCmdDataSend*, tagCsCmdDataReply*);
  using CAVGHookHolder<TJob, IAVGCsCmdCallback>::CAVGHookHolder;

  void Hook_OnCallback(Hook hook) { this->SetHook(m_hook, hook); }
  void OnCallback(int32_t result, tagCsCmdDataSend* send, tagCsCmdDataReply* reply) override {
    this->Fire(m_hook, result, send, reply);
  }

 private:
  Hook m_hook = nullptr;
};

template <class TSend, class TReply, class TCodec, class TCallback, class TBase = CRefCountSafe>
class CAVGCsCmdJobT : public TBase {
 public:
  using SendType = TSend;
  using ReplyType = TReply;
  using CodecType = TCodec;
  using CallbackType = TCallback;
  using Proxy = CRefObjectProxy<IAVGCsProcessor>;

  CAVGCsCmdJobT() : m_pResultProxy(new CAVGCsCmdCallback<CAVGCsCmdJobT>(this)) {
    m_pResultProxy->Hook_OnCallback(&CAVGCsCmdJobT::CsCmd_OnCallback);
  }
  ~CAVGCsCmdJobT() override {
    Cancel();
    m_pResultProxy->ClearHost();
    m_pResultProxy->Release();
    SetProcessorProxy(nullptr);
  }

  void SetProcessorProxy(Proxy* proxy) { AVGRefAssign(m_pProcessorProxy, proxy); }
  Proxy* GetProcessorProxy() const { return m_pProcessorProxy; }

  // Hands the request to the current processor with a fresh codec; true
  // when the processor took it. `safe` asks for the outcome on the main
  // thread.
  bool SendCmdData(TSend* send, int32_t safe) {
    if (!send) return false;
    if (m_cPending && !m_cReusable) return false;
    IAVGCsProcessor* processor = AcquireProcessor();
    if (!processor) return false;
    TCodec* codec = new TCodec();
    bool sent = false;
    // Marked before it leaves: an outcome on the processor's thread may
    // come before the send returns, and must find the job pending.
    const uint8_t wasPending = m_cPending;
    m_cPending = 1;
    if constexpr (kAVGProtobufFramed<TCodec>) sent = processor->SendPBCsCmd(send, codec, safe, m_pResultProxy);
    else sent = processor->SendCsCmd(send, codec, safe, m_pResultProxy);
    if (!sent) {
      m_cPending = wasPending;
      delete codec;
    }
    processor->Release();
    return sent;
  }

  // The family's start: sends as above and, when the processor took the
  // request, keeps `callback` in place of the one held before. The callback
  // is in place before the request leaves, as its outcome may come on the
  // processor's thread before the send returns; a refused send puts the
  // former one back.
  bool SendCmdData(TSend* send, int32_t safe, TCallback* callback) {
    TCallback* former = AcquireCallback();
    SetCallback(callback);
    const bool sent = SendCmdData(send, safe);
    if (!sent) SetCallback(former);
    if (former) former->Release();
    return sent;
  }

  // The nRetCode of a family's callback line: the reply's result code, 1
  // when there is no reply (a time-out).
  static int32_t CallbackRetCode(const TReply* reply) {
    return reply ? static_cast<int32_t>(reply->nResult) : 1;
  }

  // Withdraws the pending requests of this job (no outcome follows) and
  // drops the caller's callback.
  void Cancel() {
    if (m_cPending) {
      if (IAVGCsProcessor* processor = AcquireProcessor()) {
        processor->CancelCsCmd(m_pResultProxy);
        processor->Release();
      }
      m_cPending = 0;
    }
    SetCallback(nullptr);
  }

  // Replaces the held caller's callback (null drops it).
  void SetCallback(TCallback* callback) {
    if (callback) callback->AddRef();
    TCallback* old = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_callbackLock);
      old = std::exchange(m_pCallback, callback);
    }
    // Outside the lock: the last release may run the callback's destructor.
    if (old) old->Release();
  }
  TCallback* GetCallback() const {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    return m_pCallback;
  }
  // The held callback with a reference for the caller (null when none).
  TCallback* AcquireCallback() const {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (m_pCallback) m_pCallback->AddRef();
    return m_pCallback;
  }
  // Takes the held callback out, with its reference, in one step: a
  // repeatable job may be started again on another thread meanwhile.
  TCallback* TakeCallback() {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    return std::exchange(m_pCallback, nullptr);
  }

  bool IsPending() const { return m_cPending != 0; }
  bool IsReusable() const { return m_cReusable != 0; }
  IAVGCsCmdCallback* GetResultProxy() const { return m_pResultProxy; }

  // Reached through the result proxy.
  void CsCmd_OnCallback(int32_t result, tagCsCmdDataSend* send, tagCsCmdDataReply* reply) {
    this->AddRef();
    m_cPending = 0;
    TSend* typedSend = dynamic_cast<TSend*>(send);
    TReply* typedReply = dynamic_cast<TReply*>(reply);
    const uint16_t subCmd = send ? send->wSubCmdSend : 0;
    if (result == kCsCmdResultTimeout) {
      AVGCsCmdJobLogTimeout(m_pszLogTag, subCmd);
    } else {
      HandleReplyData(result, typedSend, typedReply);
      if (result != 0)
        AVGCsCmdJobLogFail(m_pszLogTag, subCmd, result, typedReply,
                           typedReply ? static_cast<int32_t>(typedReply->nResult) : 0);
    }
    Callback(result, typedSend, typedReply);
    if (!m_cReusable) SetCallback(nullptr);
    this->Release();
  }

 protected:
  // The default check: accepted (0) when a reply exists and carries result
  // code 0, else rejected (-1).
  virtual void HandleReplyData(int32_t& result, TSend* send, TReply* reply) {
    (void)send;
    result = (reply && reply->nResult == 0) ? kCsCmdResultOk : kCsCmdResultFail;
  }
  // Reports the outcome to the held callback in its own terms.
  virtual void Callback(int32_t result, TSend* send, TReply* reply) = 0;

  // The module tag of the template's log lines.
  const char* m_pszLogTag = "AVGSDK";
  uint8_t m_cReusable = 0;

 private:
  IAVGCsProcessor* AcquireProcessor() {
    IAVGCsProcessor* processor = nullptr;
    if (!m_pProcessorProxy || !m_pProcessorProxy->GetRefObject(&processor)) return nullptr;
    return processor;
  }

  // The caller's callback: set by the starting thread, used by the outcome
  // on the processor's thread; guarded by m_callbackLock.
  mutable std::mutex m_callbackLock;
  TCallback* m_pCallback = nullptr;
  Proxy* m_pProcessorProxy = nullptr;
  CAVGCsCmdCallback<CAVGCsCmdJobT>* m_pResultProxy;
  // Set by the sender, cleared by the outcome on the processor's thread.
  std::atomic<uint8_t> m_cPending{0};
};

template <class TRecv, class TReply, class TCodec, class TSink, class TBase = CRefCountSafe>
class CAVGScPushHandlerT : public TBase {
 public:
  using RecvType = TRecv;
  using ReplyType = TReply;
  using CodecType = TCodec;
  using SinkType = TSink;
  using Proxy = CRefObjectProxy<IAVGCsProcessor>;

  ~CAVGScPushHandlerT() override {
    SetSink(nullptr);
    SetProcessorProxy(nullptr);
  }

  void SetProcessorProxy(Proxy* proxy) { AVGRefAssign(m_pProcessorProxy, proxy); }
  Proxy* GetProcessorProxy() const { return m_pProcessorProxy; }
  // The owner sets and clears the sink on its own thread while pushes and
  // results use it on the work task: a user holds its own reference for the
  // call, so a sink cleared meanwhile goes only once the call is over.
  void SetSink(TSink* sink) {
    if (sink) sink->AddRef();
    TSink* old = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_sinkLock);
      old = m_pSink;
      m_pSink = sink;
    }
    if (old) old->Release();
  }
  CScopePtr<TSink> GetSink() const {
    std::lock_guard<std::mutex> lock(m_sinkLock);
    return CScopePtr<TSink>(m_pSink);
  }

  // Decodes the push's body, lets HandleRecvData act on it and, when that
  // answers true, sends the reply once. False when the body does not decode.
  bool OnRecvScPush(tagScPushPacketRecv* push) {
    if (!push) return false;
    TCodec codec;
    TRecv* record = nullptr;
    if (!codec.Decode(push->bufBody.GetBuf(), push->bufBody.GetSize(), &record, nullptr)) {
      if (record) record->Release();
      return false;
    }
    record->cChannelMark = push->cChannelMark;
    // The family's reply record names its sub-command; one that names
    // none answers with the push's sub-command + 1.
    TReply* reply = new TReply();
    if (reply->wSubCmdReply == 0) reply->wSubCmdReply = static_cast<uint16_t>(push->wSubCmd + 1);
    reply->nResult = 1;
    reply->dwReplyValue = 0;
    if (HandleRecvData(record, reply) && m_pProcessorProxy) {
      IAVGCsProcessor* processor = nullptr;
      if (m_pProcessorProxy->GetRefObject(&processor)) {
        processor->SendScPushReply(push, reply, &codec);
        processor->Release();
      }
    }
    reply->Release();
    record->Release();
    return true;
  }

 protected:
  // The family's handling: gives the push to the sink; true sends the reply.
  virtual bool HandleRecvData(TRecv* push, TReply* reply) = 0;

 private:
  Proxy* m_pProcessorProxy = nullptr;
  mutable std::mutex m_sinkLock;
  TSink* m_pSink = nullptr;
};

// The room logic's handler of one push family: the one held in `held`, or
// a new one made with the processor holder and the sink on the first push
// and kept there (the holder owns its reference).
template <class THandler>
THandler* AVGObtainPushHandler(THandler*& held, CRefObjectProxy<IAVGCsProcessor>* proxy,
                               typename THandler::SinkType* sink) {
  if (!held) {
    held = new THandler();
    held->SetProcessorProxy(proxy);
    held->SetSink(sink);
  }
  return held;
}
