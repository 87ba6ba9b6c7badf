// The IM channel: the AV kit's one road to the IM kit's internal bridge
// (VossaInt) for its signalling: identifier conversions, the multi-video
// application commands ("pbvideoapp", "pbvideoinfo"), the video service's
// configuration request ("RuzurERAre.rarizar") and quality reports (type
// 1). Every operation but Uninit and GetTinyId may be called from any
// thread and returns at once: it posts itself to the main thread (through
// CMainThreadHelp, even from the main thread), calls the bridge there, and
// the caller's callback hears the outcome once, on the main thread.
//
// The channel keeps no connection and no queue of its own: its state (0 not
// initialised, 1 initialising, 2 initialised) and a counter of request
// numbers. Requests other than Init are served in state 2 only; before that
// they are answered with the code 1 and "IMChannel is not init".
//
// All users reach the one process-wide channel through IMChannelHelp: the
// holders that live at the same time share it; after the last one has gone
// the next one makes a fresh channel (state 0), which needs Init again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/IMChannel/IMChannelCallbacks.h"

class CInitCallback;
class CMultiVideoCsCmdCallback;
class CIdToIdCallback;

inline constexpr int32_t kIMChannelNotInitCode = 1;
inline constexpr const char* kIMChannelNotInitText = "IMChannel is not init";
inline constexpr const char* kIMChannelRelayApp = "pbvideoapp";
inline constexpr const char* kIMChannelRelayInfo = "pbvideoinfo";
// The configuration request's command and its request number.
inline constexpr const char* kIMChannelConfigCommand = "RuzurERAre.rarizar";
inline constexpr int32_t kIMChannelConfigRequestId = 0;
// The bridge's quality-report type of the AV kit.
inline constexpr uint32_t kIMChannelQualityReportType = 1;

inline constexpr int32_t kIMChannelStateIdle = 0;
inline constexpr int32_t kIMChannelStateIniting = 1;
inline constexpr int32_t kIMChannelStateReady = 2;

class IMChannel : public CRefCountSafe {
 public:
  virtual void Init(InitCallback* callback) = 0;
  // At once, on the calling thread: back to state 0.
  virtual void Uninit() = 0;
  // At once: the IM kit's signed-in user, 0 when nobody is signed in.
  virtual uint64_t GetTinyId() = 0;
  // The numbered requests write their number to `requestId` when given.
  // `appId` is read as a number with automatic base (0x hexadecimal,
  // leading 0 octal; 0 when it is no number).
  virtual void IdentifierToTinyId(const std::string& uidType, const std::string& appId,
                                  const std::vector<std::string>& identifiers,
                                  IdToIdCallback* callback, int32_t* requestId) = 0;
  virtual void TinyIdToIdentifier(const std::vector<uint64_t>& tinyIds, IdToIdCallback* callback,
                                  int32_t* requestId) = 0;
  virtual void MultiVideoAppRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback,
                                    int32_t* requestId) = 0;
  virtual void MultiVideoInfoRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback,
                                     int32_t* requestId) = 0;
  // Answered with the request number 0; takes no number.
  virtual void MultiVideoConfigRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback) = 0;
  // `callback` may be null: the report is sent and nobody hears of it.
  virtual void QualityReportRequest(const CBIBuffer& body, InitCallback* callback) = 0;
};

class CIMChannel : public IMChannel, public CAsynCall {
 public:
  CIMChannel();
  ~CIMChannel() override;

  // Puts a test's own channel (held while installed) in the place of the
  // process-wide one for the IMChannelHelp objects made from now on; null
  // puts the process-wide one back.
  static void SetInstanceForTesting(CIMChannel* channel);

  void Init(InitCallback* callback) override;
  void Uninit() override;
  uint64_t GetTinyId() override;
  void IdentifierToTinyId(const std::string& uidType, const std::string& appId,
                          const std::vector<std::string>& identifiers, IdToIdCallback* callback,
                          int32_t* requestId) override;
  void TinyIdToIdentifier(const std::vector<uint64_t>& tinyIds, IdToIdCallback* callback,
                          int32_t* requestId) override;
  void MultiVideoAppRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback,
                            int32_t* requestId) override;
  void MultiVideoInfoRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback,
                             int32_t* requestId) override;
  void MultiVideoConfigRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback) override;
  void QualityReportRequest(const CBIBuffer& body, InitCallback* callback) override;

  // Read on the main thread.
  int32_t GetState() const { return m_state; }
  void SetRequestCounterForTesting(int32_t value) { m_requestCounter.store(value); }

  // The main-thread halves, run from their posted records.
  using Self = CScopePtr<CIMChannel>;
  void InitAsynStart(Self self, std::shared_ptr<CInitCallback> reply);
  void IdentifierToTinyIdAsynStart(Self self, std::string uidType, std::string appId,
                                   std::vector<std::string> identifiers,
                                   std::shared_ptr<CIdToIdCallback> reply);
  void TinyIdToIdentifierAsynStart(Self self, std::vector<uint64_t> tinyIds,
                                   std::shared_ptr<CIdToIdCallback> reply);
  void MultiVideoAppRequestAsynStart(Self self, CBIBuffer body,
                                     std::shared_ptr<CMultiVideoCsCmdCallback> reply);
  void MultiVideoInfoRequestAsynStart(Self self, CBIBuffer body,
                                      std::shared_ptr<CMultiVideoCsCmdCallback> reply);
  void MultiVideoConfigRequestAsynStart(Self self, CBIBuffer body,
                                        std::shared_ptr<CMultiVideoCsCmdCallback> reply);
  void QualityReportRequestAsynStart(Self self, CBIBuffer body, std::shared_ptr<CInitCallback> reply);

 protected:
  // The next request number: the counter plus one, 1 instead of 0 (also
  // after the counter wraps); stored as the new counter.
  int32_t NextRequestId();

 private:
  // The channel's own sink of its initialisation's end: state 2 for 0,
  // otherwise back to 0.
  void OnInitComplete(int32_t code, const std::string& text);
  void RelayAsynStart(const char* relay, const CBIBuffer& body,
                      const std::shared_ptr<CMultiVideoCsCmdCallback>& reply);

  int32_t m_state = kIMChannelStateIdle;
  std::atomic<int32_t> m_requestCounter{0};
  InitCallbackImpl<CIMChannel>* m_pInitSink;
};

// A user's handle of the process-wide channel (see the top of this file).
class IMChannelHelp : public CScopePtr<IMChannel> {
 public:
  IMChannelHelp();
  ~IMChannelHelp();
  IMChannelHelp(const IMChannelHelp&) = delete;
  IMChannelHelp& operator=(const IMChannelHelp&) = delete;
  IMChannel* GetChannel() const { return get(); }

 private:
  // Made while a test's channel was installed: the shared one is untouched.
  bool m_bTestChannel = false;
};
