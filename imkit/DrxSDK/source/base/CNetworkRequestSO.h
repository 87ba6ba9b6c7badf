// CNetworkRequestSO: one SSO request as the facade fills it and the packet
// module queues, frames, times out and retries it. Owned by one holder at a
// time; copied by value where a layer hands it on.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/DrxSDK/source/base/CNetworkEvent.h"

class CNetworkRequestSO {
 public:
  // Bits of answerFlag.
  static constexpr uint8_t kAnswerExpected = 1;    // a reply is expected
  static constexpr uint8_t kAnswerSameCommand = 4;  // the reply carries the same command

  static constexpr int32_t kDefaultTimeout = 30;
  static constexpr int8_t kDefaultSendPriority = 50;

  // The defaults below; createTime is now.
  CNetworkRequestSO();
  CNetworkRequestSO(const CNetworkRequestSO&) = default;
  CNetworkRequestSO& operator=(const CNetworkRequestSO&) = default;
  virtual ~CNetworkRequestSO() = default;

  CNetworkEvent event;              // command, account (type 20), body
  int32_t seq = 0;                  // SSO sequence number ("seqId")
  int32_t timeout = kDefaultTimeout;       // seconds left before it expires
  int32_t retryTimeout = kDefaultTimeout;  // timeout is set back to this on a resend
  uint8_t answerFlag = kAnswerExpected;
  int8_t sendPriority = kDefaultSendPriority;
  int8_t resendNum = 0;             // how often the time-out may be renewed
  uint8_t isNotResend = 0;          // failed rather than sent again after a disconnect
  std::string msgLogStr;            // present: the send is logged in the long form
  uint32_t createTime = 0;          // seconds since 1970
  int32_t waitSeconds = 0;          // waited for the reply while connected
  bool needFullHead = false;        // the server answered -10008
  int32_t totalLength = 0;          // bytes written for this request
  int64_t sendTime = 0;             // ms since 1970, first frame built
  int64_t recvTime = 0;             // ms since 1970, reply matched
  bool sentWhileConnected = false;  // its receive time-out counts for the block check
};
