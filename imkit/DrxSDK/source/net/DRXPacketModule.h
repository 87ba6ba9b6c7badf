// DRXPacketModule: the transport's packet layer. It owns every outgoing SSO
// request from the facade's hand-over until it is answered, fails or times
// out: four lists (the send queue by priority, the requests written and
// waiting for a reply, the requests waiting for their account's
// signatures, the requests taken back at a disconnect), the frames built
// and sealed for whichever link asks, the decoding and matching of every
// received frame by sequence number, the SSO return codes, the 5-second
// time-out check that runs only while a list holds a request, and the
// reports upward through the event sink.
//
// Failure reasons reported with state 4: 1 no network, 2 dropped at a
// disconnect, 3 cancelled, 4 SSO error (also a session key that is not 16
// bytes long, or a missing default key), 5 timed out before it was written,
// 6 timed out waiting for the reply, 11 command not allowed on the current
// link. One instance, created by the facade; every operation runs on
// "drxthread"; no locks.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "imkit/DrxSDK/source/base/CNetworkRequestSO.h"
#include "imkit/DrxSDK/source/base/CNetworkResponseSO.h"
#include "imkit/DrxSDK/source/net/CPacketStat.h"
#include "imkit/DrxSDK/source/net/CSendQueueItem.h"
#include "imkit/DrxSDK/source/net/IDRXDataDelegate.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrObserver.h"
#include "imkit/DrxSDK/source/net/NetworkBlockChecker.h"

class CRequestBase;
class CResponseBase;
struct SigInfo;

// Failure reasons.
inline constexpr int32_t kDrxFailNoNetwork = 1;
inline constexpr int32_t kDrxFailDisconnected = 2;
inline constexpr int32_t kDrxFailCancelled = 3;
inline constexpr int32_t kDrxFailSsoError = 4;
inline constexpr int32_t kDrxFailTimeoutNotSent = 5;
inline constexpr int32_t kDrxFailTimeoutRecv = 6;
inline constexpr int32_t kDrxFailWrongLink = 11;

// Packet states passed to OnPacketState.
inline constexpr int32_t kDrxPacketAccepted = 1;
inline constexpr int32_t kDrxPacketWritten = 2;
inline constexpr int32_t kDrxPacketDone = 3;
inline constexpr int32_t kDrxPacketFailed = 4;

// Send priorities the module gives.
inline constexpr int8_t kDrxPriorityCallerMax = 100;
inline constexpr int8_t kDrxPriorityVideo = 101;
inline constexpr int8_t kDrxPriorityResend = 109;
inline constexpr int8_t kDrxPriorityUrgent = 110;

class DRXPacketModule : public IDRXDataDelegate,
                        public IDRXNetworkMgrObserver,
                        public IDRXNetworkBlockCheckResult {
 public:
  static constexpr double kCheckIntervalSeconds = 5.0;
  // A waiting request is slow once it waited this long while connected.
  static constexpr int32_t kSlowSeconds = 10;

  DRXPacketModule();
  ~DRXPacketModule() override;
  DRXPacketModule(const DRXPacketModule&) = delete;
  DRXPacketModule& operator=(const DRXPacketModule&) = delete;

  void OnInit() {}
  void OnAccountReady();
  void ResetHeadState() {}
  void CancelAllPackets();
  // The caller keeps its record; the module queues a copy.
  void DrxSendPacket(const CNetworkRequestSO& request, bool abortWhenNoNet);
  void DrxCancelPacket(int32_t seq);
  uint32_t GetSlowPacketCount() const { return slowPacketCount_; }
  static bool IsNeedSignature(const std::string& cmd);
  static bool IsNoEncrypt(const std::string& cmd);
  void SendUrgentPacket(std::unique_ptr<CNetworkRequestSO> request);
  void ResendPacket(std::unique_ptr<CNetworkRequestSO> request);
  const std::string& GetCookie() const { return cookie_; }
  void SetRestrictMode(bool on) { restrictMode_ = on; }
  void ClearSendQueue();
  bool BuildHeartbeatPacket(int32_t seq, std::string* out) const;
  bool CanParseRespPacket(const uint8_t* bytes, int32_t length);
  CNetworkResponseSO parseRespPacket(const uint8_t* bytes, int32_t length);
  // Requests are never combined.
  void SetPackageCombineConfig(const std::string&) {}
  void SetPackageCombineCmdList(const std::string&) {}
  void SetPackageCombineSwitch(const std::string&) {}
  void OnPacketState(int32_t state, int32_t reason, const CNetworkRequestSO* request,
                     const CNetworkResponseSO* response, bool sentByHttp);
  void HandleSSORetCode(const std::string& uin, int32_t code, const std::string& message);
  void StartBlockCheck() { blockChecker_.doCheck(); }
  // Every check-timer tick.
  void OnCheckRequestTimeout();

  // IDRXDataDelegate
  CSendQueueItem* GetPacketToSend() override;
  bool onToSendPacket(int32_t linkType, int32_t* sendId, std::string* frame,
                      std::string* description, int32_t* seq, std::string* cmd,
                      int32_t* timeout) override;
  void onSendPacketDone(int32_t linkType, int32_t sendId, int32_t totalLength) override;
  void onRecvPacket(int32_t linkType, const uint8_t* bytes, int32_t length) override;
  void onRecvPacket(CNetworkResponseSO* response, int32_t linkType) override;
  void ResendPacketBySeq(int32_t seq) override;
  void TriggerSend() override;

  // IDRXNetworkMgrObserver
  void ResetBlockCheck() override;
  void NotifyToConnect(int32_t reason) override;
  void NotifyConnectSuccess() override;
  void NotifyConnectFail() override;
  void NotifyDisConnect() override;
  void NotifySigleDisConnect() override;
  void NotifyPreSendData() override;
  void NotifyPreSendDataFail() override;

  // IDRXNetworkBlockCheckResult
  void onDRXNetworkBlockCheckResult(bool blocked) override;

  // For tests and log lines.
  bool hasCheckTimer() const { return checkTimer_ != nullptr; }
  size_t sendQueueSize() const { return sendQueue_.size(); }
  size_t waitRespQueueSize() const { return waitRespQueue_.size(); }
  size_t waitSigListSize() const { return waitSigList_.size(); }
  size_t resendListSize() const { return resendList_.size(); }
  const CPacketStat& stat() const { return stat_; }
  // The send queue's requests, head first.
  std::vector<const CNetworkRequestSO*> queuedRequests() const;
  NetworkBlockChecker& blockChecker() { return blockChecker_; }

 private:
  using Item = std::unique_ptr<CSendQueueItem>;
  using Request = std::unique_ptr<CNetworkRequestSO>;

  void sendPacketNoCombine(const CNetworkRequestSO& source);
  void CheckedEnqueue(Request request);
  void Queue(Request request);
  void Requeue(Request request, int8_t priority);
  void EnsureCheckTimer();
  bool HasSigs(const CNetworkRequestSO& request) const;
  void TakeWaitingBack();
  void MoveQueuesToResend();
  void FailAll(int32_t reason);
  // Builds the sealed frame of an item; false (with the failure reason)
  // when the request cannot be sealed.
  bool CreateRequestBase(int32_t linkType, CSendQueueItem& item, CRequestBase* frame,
                         int32_t* failReason);
  bool EncodeRequestContentL(CRequestBase* frame, const std::string& plain, int mode,
                             int32_t* failReason);
  std::string DecodeResponseContentL(const CResponseBase& frame);
  // Outer frame, decryption and content; false when nothing was built.
  bool CreateNetworkResponseSO(const uint8_t* bytes, int32_t length, CNetworkResponseSO* out,
                               bool keepCookie);
  void HandleUnmatched(const CNetworkResponseSO& response, const CNetworkRequestSO* request);
  void ReconnectCheck(int32_t reason);
  int32_t ConnMode() const;
  static void CheckThunk(void* self);

  std::list<Item> sendQueue_;
  std::list<Item> waitRespQueue_;
  std::list<Request> waitSigList_;
  std::list<Request> resendList_;
  int32_t nextSendId_ = 1;
  std::unique_ptr<CDRXTimer> checkTimer_;
  TTimerCallBack checkCallback_;
  uint32_t lastCheckTime_ = 0;
  std::string cookie_;
  CPacketStat stat_;
  NetworkBlockChecker blockChecker_;
  uint32_t slowPacketCount_ = 0;
  bool restrictMode_ = false;
};
