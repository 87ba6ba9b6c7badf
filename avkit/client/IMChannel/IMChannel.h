// CIMChannel: the AV kit's road to the IM kit, one per process. Room
// entry and authority changes go out through the relays "pbvideoapp" and
// "pbvideoinfo", the AV configuration through the service command
// "RuzurERAre.rarizar", the quality report as a report of type 1. Every
// answer reaches its sink on the main thread, once per request.
//
// The channel works only once the AV context has initialised it (state
// 2). Until then each relay request is answered with OnError (id, 1,
// "IMChannel is not init"), and the configuration and quality-report
// requests are dropped. IMChannelHelp holds the channel for its owner's
// life.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "avkit/XPlatform/xputil/xprefcount.h"

class CBIBuffer;

inline constexpr int32_t kIMChannelNotInitCode = 1;
inline constexpr const char* kIMChannelNotInitText = "IMChannel is not init";
inline constexpr uint32_t kIMChannelStateReady = 2;
inline constexpr const char* kIMChannelRelayApp = "pbvideoapp";
inline constexpr const char* kIMChannelRelayInfo = "pbvideoinfo";

// Where a relay request's answer goes.
class MultiVideoCsCmdCallback : public CRefCountSafe {
 public:
  virtual void OnSuccess(int32_t requestId, const CBIBuffer& reply) = 0;
  virtual void OnError(int32_t requestId, int32_t code, const std::string& text) = 0;
};

// Where the configuration reply goes.
class MultiVideoConfigCallback : public CRefCountSafe {
 public:
  virtual void OnConfigReply(const CBIBuffer& reply) = 0;
};

class CIMChannel : public CRefCountSafe {
 public:
  // The process-wide channel, made on first use and never destroyed.
  static CIMChannel* GetInstance();
  // Puts a test's own channel (held while installed) in the place of the
  // process-wide one for the helpers made from now on; null puts the
  // process-wide one back.
  static void SetInstanceForTesting(CIMChannel* channel);

  // Takes the next request id (a counter that skips 0), writes it to
  // `outId` when given and hands the bytes to the relay on the main
  // thread; the sink (held until answered) hears the outcome there.
  virtual bool MultiVideoAppRequest(const CBIBuffer& bytes, MultiVideoCsCmdCallback* sink,
                                    int32_t* outId);
  virtual bool MultiVideoInfoRequest(const CBIBuffer& bytes, MultiVideoCsCmdCallback* sink,
                                     int32_t* outId);
  bool MultiVideoConfigRequest(const CBIBuffer& bytes, MultiVideoConfigCallback* callback);
  bool QualityReportRequest(const CBIBuffer& bytes);

  uint32_t GetState() const { return m_state.load(); }

 protected:
  CIMChannel() = default;
  uint32_t NextRequestId();

 private:
  bool RelayRequest(const char* relay, const CBIBuffer& bytes, MultiVideoCsCmdCallback* sink,
                    int32_t* outId);

  std::atomic<uint32_t> m_state{0};
  std::atomic<uint32_t> m_requestId{0};
};

class IMChannelHelp {
 public:
  IMChannelHelp();
  ~IMChannelHelp();
  IMChannelHelp(const IMChannelHelp&) = delete;
  IMChannelHelp& operator=(const IMChannelHelp&) = delete;
  CIMChannel* GetChannel() const { return m_pChannel; }

 private:
  CIMChannel* m_pChannel;
};
