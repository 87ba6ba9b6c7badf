// The job of one application command: sends its request record through the
// application logic's network, turns the IM channel's answer into a reply
// record (or a failure) and reports it through the command's OnReply or
// OnFail. A time-out (6012) is sent again, with the same sequence number,
// while tries remain (three attempts in all); any other error, a failed
// re-send or a reply that does not decode ends the command.
//
// The IM channel holds the job's adapter, not the job: a job destroyed
// while its command waits clears the adapter, so a late answer is dropped.
// A job that sets m_cKeepWhileInFlight is kept alive by CCsCmdJobHolder
// while it waits. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmdData.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppNetwork.h"
#include "avkit/client/IMChannel/IMChannel.h"

namespace AVMulti::App {

// The jobs waiting for an answer that nobody else holds, one process-wide
// registry.
class CCsCmdJobHolder {
 public:
  static CCsCmdJobHolder& Instance();
  void Add(CRefCountSafe* job);
  void Remove(CRefCountSafe* job);
  size_t Count();

 private:
  std::mutex m_lock;
  std::map<CRefCountSafe*, CScopePtr<CRefCountSafe>> m_jobs;
};

template <class TRequest, class TResponse, class TCodec, class TCallback>
class CCsCmdJobT : public CRefCountSafe {
 public:
  using Adapter = MultiVideoCsCmdCallbackImpl<CCsCmdJobT>;

  CCsCmdJobT()
      : m_pRequest(new TRequest()),
        m_pAdapter(new Adapter(this, &CCsCmdJobT::OnRecvData, &CCsCmdJobT::OnRecvError)) {}
  ~CCsCmdJobT() override {
    m_pAdapter->ClearHost();
    m_pAdapter->Release();
    m_pRequest->Release();
  }

  // Holds the record (also in the request) and the network holder; false
  // when either is null.
  bool Bind(CAVMultiAppInfo* appInfo, CNetworkHolder* networkHolder) {
    if (!appInfo || !networkHolder) return false;
    m_appInfo = appInfo;
    m_pRequest->appInfo = appInfo;
    m_networkHolder = networkHolder;
    return true;
  }

  // Sends the request record (its sequence number kept once it has one).
  virtual bool Send(int32_t) {
    if (!m_networkHolder) return false;
    INetwork* network = nullptr;
    if (!m_networkHolder->GetPtr(network)) return false;
    TCodec codec;
    const bool sent = network->Send(m_pRequest, &codec, m_pAdapter, nullptr);
    network->Release();
    if (!sent) return false;
    if (m_cKeepWhileInFlight) CCsCmdJobHolder::Instance().Add(this);
    m_cInFlight = 1;
    return true;
  }

  bool IsInFlight() const { return m_cInFlight != 0; }
  TRequest* GetRequest() const { return m_pRequest; }

 protected:
  // The command's reports; `reply` is null when there is none.
  virtual void OnReply(uint32_t result, TResponse* reply) = 0;
  virtual void OnFail(uint32_t result, TResponse* reply) = 0;

  void OnRecvData(int32_t, const CBIBuffer& bytes) {
    CScopePtr<CCsCmdJobT> self(this);
    Settle();
    CCsCmdPacketCodec packetCodec;
    tagCsCmdPacketResponse* packet = nullptr;
    if (!packetCodec.Decode(bytes, &packet, nullptr)) {
      OnFail(kCsCmdUndecodedResult, nullptr);
    } else {
      TCodec codec;
      TResponse* reply = nullptr;
      if (!codec.Decode(packet->body.GetBuf(), packet->body.GetSize(), &reply, m_pRequest)) {
        OnFail(kCsCmdUndecodedResult, nullptr);
      } else {
        reply->result = packet->result;
        reply->message = packet->message;
        OnReply(packet->result, reply);
      }
      if (reply) reply->Release();
    }
    if (packet) packet->Release();
  }

  void OnRecvError(int32_t, int32_t code, const std::string& text) {
    CScopePtr<CCsCmdJobT> self(this);
    Settle();
    const uint32_t triesBefore = m_dwTriesLeft;
    if (m_dwTriesLeft > 0) --m_dwTriesLeft;
    if (code == kCsCmdTimeoutCode && triesBefore >= 2 && Send(0)) return;
    TResponse* reply = new TResponse();
    reply->result = static_cast<uint32_t>(code);
    reply->message = text.c_str();
    OnFail(static_cast<uint32_t>(code), reply);
    reply->Release();
  }

  CScopePtr<CAVMultiAppInfo> m_appInfo;
  CScopePtr<CNetworkHolder> m_networkHolder;
  uint32_t m_dwTriesLeft = kCsCmdTries;
  TRequest* m_pRequest;
  CScopePtr<TCallback> m_callback;
  Adapter* m_pAdapter;
  uint8_t m_cInFlight = 0;
  uint8_t m_cKeepWhileInFlight = 0;

 private:
  // The answer has come: no longer waiting.
  void Settle() {
    if (m_cKeepWhileInFlight) CCsCmdJobHolder::Instance().Remove(this);
    m_cInFlight = 0;
  }
};

}  // namespace AVMulti::App
