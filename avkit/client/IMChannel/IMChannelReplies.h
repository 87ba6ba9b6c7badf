// The reply adapters of the IM channel: one per request, made by the
// channel with the caller's callback (counted; null means nobody listens)
// and the request number. The bridge's answer may come on any thread; an
// adapter delivers it once, on the main thread (the thread CMainThreadHelp
// reports): at once when it is already there, otherwise through a posted
// "OnSuccessSafe", "OnErrorSafe" or "CallbackSafe". A second answer is
// ignored. Adapters are shared: the channel's record, the bridge's blocks
// and a posted delivery each keep the adapter until they are done.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/client/IMChannel/IMChannelCallbacks.h"

struct OMUserIdResp;

// The initialisation's and the quality report's adapter: every sink of its
// list hears the outcome, in list order.
class CInitCallback : public CAsynCall, public std::enable_shared_from_this<CInitCallback> {
 public:
  CInitCallback() = default;
  ~CInitCallback() override;
  void AddSink(InitCallback* sink);
  void Callback(int32_t code, const std::string& text);
  void CallbackSafe(std::shared_ptr<CInitCallback> self, int32_t code);

 private:
  void Deliver(int32_t code);

  std::vector<InitCallback*> m_sinks;
  std::string m_errorText;
  std::atomic<bool> m_delivered{false};
};

class CMultiVideoCsCmdCallback : public CAsynCall,
                                 public std::enable_shared_from_this<CMultiVideoCsCmdCallback> {
 public:
  CMultiVideoCsCmdCallback(MultiVideoCsCmdCallback* sink, int32_t requestId);
  ~CMultiVideoCsCmdCallback() override;
  void OnSuccess(const void* bytes, uint32_t length);
  void OnError(int32_t code, const std::string& text);
  void OnSuccessSafe(std::shared_ptr<CMultiVideoCsCmdCallback> self);
  void OnErrorSafe(std::shared_ptr<CMultiVideoCsCmdCallback> self, int32_t code);

 private:
  void DeliverSuccess();
  void DeliverError(int32_t code);

  MultiVideoCsCmdCallback* m_pSink;
  int32_t m_requestId;
  std::string m_errorText;
  CBIBuffer m_body;
  std::atomic<bool> m_delivered{false};
};

class CIdToIdCallback : public CAsynCall, public std::enable_shared_from_this<CIdToIdCallback> {
 public:
  CIdToIdCallback(IdToIdCallback* sink, uint32_t requestId);
  ~CIdToIdCallback() override;
  // The bridge's answer: its user list as pairs (tiny id, identifier); a
  // missing answer or an empty list is the error 1 with no text.
  void OnResponse(const OMUserIdResp* response);
  void OnError(int32_t code, const std::string& text);
  void OnSuccessSafe(std::shared_ptr<CIdToIdCallback> self);
  void OnErrorSafe(std::shared_ptr<CIdToIdCallback> self, int32_t code);

 private:
  void DeliverSuccess();
  void DeliverError(int32_t code);

  IdToIdCallback* m_pSink;
  uint32_t m_requestId;
  std::string m_errorText;
  AVIdPairList m_pairs;
  std::atomic<bool> m_delivered{false};
};
