// CConfigModule: the transport's dealings with the SSO service's
// configuration. It keeps the test server that overrides the server lists
// (set by the facade, or read from "sso_config.txt" in the documents
// folder, which is honoured only while the access layer runs in its test
// environment), corrects the clock against the server ("Client.CorrectTime"),
// echoes the server's hello pushes ("SSO.HelloPush"), takes server lists
// that the server pushes ("ConfigPushSvc.PushReq") and fetches them from
// the configuration server: an HTTP POST to the server set's
// "configServerHost" with the path "/configsvr/openlist.jsp" whose body is
// the serialised MobRouteSSOListReq encrypted under the set's "ssoListKey"
// (no routing package around it); the answer is a routing package encrypted
// under the same key. The lists themselves are kept by the server-list
// module.
//
// Created by the facade; used on "drxthread" only.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/DrxSDK/source/net/CServerListTypes.h"
#include "imkit/DrxSDK/source/net/DRXHttpSysEngine.h"

class CNetworkResponseSO;
class DRXCCrypt;

inline constexpr const char* kCmdCorrectTime = "Client.CorrectTime";
inline constexpr const char* kCmdHelloPush = "SSO.HelloPush";
inline constexpr const char* kCmdConfigPush = "ConfigPushSvc.PushReq";
inline constexpr const char* kConfigListPath = "/configsvr/openlist.jsp";

class CConfigModule : public IDRXHttpSysEngineEvent {
 public:
  // Request types of RequestHttpServerList.
  static constexpr int32_t kFetchOnConnect = 0;
  static constexpr int32_t kFetchAfterCheck = 1;
  static constexpr int32_t kFetchRefresh = 2;
  static constexpr int32_t kFetchOnConnectFail = 3;
  // A fetch after a failed connect waits this long after the last one.
  static constexpr int64_t kFailFetchInterval = 3600;
  // The access layer's environment number of its test environment.
  static constexpr int32_t kAccessTestEnvironment = 1;

  // The access layer's environment (its setEnv), before start-up; only in
  // the test environment (1) is "sso_config.txt" read.
  static void SetAccessEnvironment(int32_t env);
  static int32_t AccessEnvironment();
  // Forgets the time of the last fetch after a failed connect and the
  // environment.
  static void resetForTesting();

  void SetSsoServer(const std::string& host, int32_t port, int32_t protocol);
  // The current test server; false when none is set (and the file gives
  // none).
  bool GetSsoServer(std::string* host, int32_t* port, int32_t* protocol);
  // A test server is set: the server lists are then neither stored nor
  // counted as up to date.
  bool IsTestEnv() const { return !ssoHost_.empty(); }

  void SendCorrectTime(bool force);
  bool correctTimePending() const { return correctTimePending_; }
  // A reply or push of "Client.CorrectTime", "SSO.HelloPush" or
  // "ConfigPushSvc.PushReq" with its round trip and local receive time
  // (milliseconds); true when the module consumed it.
  bool OnConfigPacket(const CNetworkResponseSO& response, int64_t costMs, int64_t recvTimeMs);
  void HandleCorrectTime(const CNetworkResponseSO& response, int64_t costMs, int64_t recvTimeMs);
  void ReplyHelloPush(const CNetworkResponseSO& push);
  bool HandleConfigPushSvc(const CNetworkResponseSO& push);
  // A mobroute frame: 0x02, its length, version, command, sequence, a
  // MobRouteSSOList, 0x03. False (with its log line) when it is not one.
  static bool ParseSsoList(const std::string& frame, CSsoServerList* list);

  // The serialised server-list request (MobRouteSSOListReq): 20, "0", the
  // carrier code, 1 on WiFi else 2, the application id and the device
  // identifier, as fields 1 to 6. Empty when it does not serialise.
  static std::string ServerListRequest(const std::string& carrierCode, bool wifi, uint32_t appId,
                                       const std::string& deviceId);
  // The fetch's HTTP body: `request` encrypted with `crypt` (keyed by the
  // caller); empty when the cipher's EncryptLength is not positive.
  static std::string ServerListRequestBody(const DRXCCrypt& crypt, const std::string& request);

  // Request types 0 to 3; see the constants above.
  void RequestHttpServerList(int32_t type);
  // Answers of kinds 1 to 4 (the request type + 1), which travel as the
  // response's sequence number.
  void HandleHttpServerListResponse(const CHttpResponseSO& response);

  // IDRXHttpSysEngineEvent
  void onHttpSysEngineResponse(const CHttpResponseSO& response, int32_t timeCostMs,
                               int32_t tag) override;

 private:
  bool ReadSsoConfigFile();

  std::string ssoHost_;
  int32_t ssoPort_ = 0;
  int32_t ssoProtocol_ = 0;
  bool correctTimePending_ = true;
};
