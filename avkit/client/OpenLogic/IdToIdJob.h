// Identifier conversion jobs: a job asks the IM channel to convert tiny ids
// to identifiers, repeats the request with the same request number when
// the IM kit times out (6012; at most three attempts), feeds the
// identifier cache with what comes back and tells its caller once. Main
// thread only (the channel delivers its answers there).
//
// A job is idle (request number 0) or running; it may be reused once idle.
// Its owner keeps it alive while it runs; it holds itself while it calls
// the caller. Destroying it clears its own callback first, so a late
// answer from the channel does nothing.
#pragma once

#include <cstdint>
#include <list>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/client/IMChannel/IMChannelCallbacks.h"

class CIdToIdJobBase : public CRefCountSafe {
 public:
  // The IM request time-out that is retried.
  static constexpr int32_t kRetryCode = 6012;
  static constexpr int32_t kAttempts = 3;

  CIdToIdJobBase();
  ~CIdToIdJobBase() override;
  CIdToIdJobBase(const CIdToIdJobBase&) = delete;
  CIdToIdJobBase& operator=(const CIdToIdJobBase&) = delete;

  uint32_t RequestId() const { return m_requestId; }

 protected:
  // Sends the request: the first attempt takes a new request number, a
  // retry keeps it.
  virtual void Send(bool retry) = 0;
  void SetCallback(IdToIdCallback* callback);
  IdToIdCallback* OwnCallback() const { return m_pSelfCallback; }

  IMChannelHelp m_channel;
  uint32_t m_requestId = 0;
  int32_t m_attemptsLeft = kAttempts;

 private:
  void OnSuccess(uint32_t requestId, const AVIdPairList& pairs);
  void OnError(uint32_t requestId, int32_t code, const std::string& text);

  IdToIdCallback* m_pCallback = nullptr;
  IdToIdCallbackImpl<CIdToIdJobBase>* m_pSelfCallback;
};

class CTinyIdToIdentifierJob : public CIdToIdJobBase {
 public:
  // False while a request runs (logged, nothing changes). Otherwise the
  // job converts `tinyIds`, answering `callback` (may be null), and
  // writes its request number to `requestId` when given.
  bool Request(const std::list<uint64_t>& tinyIds, IdToIdCallback* callback, uint32_t* requestId);

 protected:
  void Send(bool retry) override;

 private:
  std::list<uint64_t> m_tinyIds;
};
