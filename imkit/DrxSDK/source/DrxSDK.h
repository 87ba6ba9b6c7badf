// DrxSDK: the transport framework's facade. The access layer creates it
// once with the transport application id and its callback object, and
// sends every request, account notification and connection command through
// it. It owns the application sequence numbers and forwards everything else
// to DrxAdapter on "drxthread": state-changing calls are queued there (and
// waited for when the caller needs an answer); sendPacket and the
// connection commands first pass through the main thread, so calls made
// from several threads reach "drxthread" in one order. State queries are
// answered by the state cache on the caller's thread.
//
// Dictionaries are Json::Value objects with text values unless noted; byte
// values ("data", "a2", "d2", "key", "ksid") are strings holding the bytes.
#pragma once

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"

class DrxAdapter;
class DrxSDKCallbackProtocol;

class DrxSDK {
 public:
  // The facade created last; null before the first one.
  static DrxSDK* sharedInstance();

  // Stores both, runs initDRXSDK and becomes the shared instance.
  DrxSDK(int32_t appId, DrxSDKCallbackProtocol* callback);
  ~DrxSDK();
  DrxSDK(const DrxSDK&) = delete;
  DrxSDK& operator=(const DrxSDK&) = delete;

  int32_t getNextAppSeqId();
  int32_t getNextSendPacketSeqId() { return getNextAppSeqId(); }

  // Packet description: "type" (1, 2, 3 sent; 4 after logout), "uin",
  // "cmd", "data", optional "seqId", "timeout", "sendPriority",
  // "answerFlag", "resendNum", "isNotResend", "msgLogStr",
  // "abortWhenNoNet"; type 2 also "a2", "d2", "key". Answers the sequence
  // number at once; the result comes as onDRXPacketState: later.
  int32_t sendPacket(const Json::Value& packet);
  void cancelPacket(const Json::Value& info);
  void clearSendQueue();
  int32_t getBlockPakcetCount();

  void notifyPreLogin(const Json::Value& info);
  void notifyLoginSuccess(const Json::Value& info);
  void notifyRefreshSigs(const Json::Value& info);
  void notifyClearSigs(const Json::Value& info);
  void notifyLogout(const Json::Value& info);
  void assignAuthForQuickReply(const Json::Value& info);

  void connect();
  void disconnect();
  void switchIPConnect();
  void bgConnect();
  void bgDisconnect();
  void switchHttpConn(const Json::Value& info);
  void assignSSOSvr(const std::string& host, int32_t port, int32_t protocol);
  void refreshSSOServerList();
  void updateDRXParam(const Json::Value& params);
  void updateRegProxyInDRX(const Json::Value& commands);
  void setLanguageLCID(const std::string& lcid);
  void setOpenAppid(const std::string& appid);

  // MD5 text of (MD5 text of uin) + uin; none when "uin" or "a2" is empty.
  std::optional<std::string> getClientSecurity(const Json::Value& info);
  std::string getIMEI();
  void setExternalIMEI(const std::string& imei);
  std::string getIMSI();
  std::string GetClientIP();
  void reportConnCost();

  bool isConnecting() const { return cache().isConnectingImpl(); }
  bool isConnected() const { return cache().isConnectedImpl(); }
  int32_t getConnType() const { return cache().getConnTypeImpl(); }
  bool isBgConnecting() const { return cache().isBgConnectingImpl(); }
  bool isBgConnected() const { return cache().isBgConnectedImpl(); }
  int32_t getBgConnType() const { return cache().getBgConnTypeImpl(); }
  bool isPollIpOver() const { return cache().isPollIpOverImpl(); }
  int32_t getServerTimeDiff() { return cache().getServerTimeDiffImpl(); }
  int32_t getCurrentConnMode() const { return cache().getCurrentConnModeImpl(); }
  int32_t getPhoneNetworkType() const { return cache().getPhoneNetworkTypeImpl(); }
  std::vector<DrxIPInfo> getHttpIPList() const { return cache().getHttpIPListImpl(); }

  // Always false; a non-empty account is echoed into `sigs` with "ret" "0".
  bool checkDRXHistorySigs(const std::string& account, Json::Value* sigs);
  // The framework packs and unpacks nothing for its callers: both answer
  // none after checking their arguments.
  std::optional<Json::Value> SSOPack(const Json::Value& info);
  std::optional<Json::Value> SSOUnpack(const Json::Value& info);
  bool isSpecialIpUsed() const { return false; }

  DrxAdapter& adapter() { return *adapter_; }

 private:
  void initDRXSDK();
  DrxDataAdapter& cache() const;
  // Runs `fn` on "drxthread", waiting when asked.
  static void OnDrx(std::function<void()> fn, bool wait);
  // The connection commands: from the main thread to "drxthread".
  static void MainFirst(std::function<void()> fn, bool wait);

  int32_t pAPPID_;
  DrxSDKCallbackProtocol* callback_;
  std::unique_ptr<DrxAdapter> adapter_;
  // Cleared when the facade ends: a send handed to the main thread from
  // another one may still be queued there then.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::mutex seqLock_;
  int32_t appSeqId_ = 0;
};
