// CConfigModule: the transport's dealings with the SSO service's
// configuration: the test server that overrides the server lists, the
// clock correction, the hello pushes, pushed and fetched server lists.
//
// Pending: only the test server set through SetSsoServer is kept and
// answered; reading "sso_config.txt", the clock correction (SendCorrectTime
// sends nothing yet), the pushes (OnConfigPacket handles none yet, so a
// pushed server list reaches the upper layer as any push does) and the HTTP
// fetch (RequestHttpServerList, which fetches nothing yet) come with the
// module's own work. Created by the facade; used on "drxthread".
#pragma once

#include <cstdint>
#include <string>

class CNetworkResponseSO;

class CConfigModule {
 public:
  void SetSsoServer(const std::string& host, int32_t port, int32_t protocol);
  // The current test server; false when none is set.
  bool GetSsoServer(std::string* host, int32_t* port, int32_t* protocol);
  // A test server is set: the server lists are then neither stored nor
  // counted as up to date.
  bool IsTestEnv() const { return !ssoHost_.empty(); }
  // Request types 0 to 3 (see the module's callers).
  void RequestHttpServerList(int32_t type);
  // A pending clock correction ("Client.CorrectTime") is sent; with
  // `force` one is made pending first.
  void SendCorrectTime(bool force);
  // A reply or push of "Client.CorrectTime", "SSO.HelloPush" or
  // "ConfigPushSvc.PushReq" with its round trip and local receive time
  // (milliseconds); true when the module consumed it.
  bool OnConfigPacket(const CNetworkResponseSO& response, int64_t costMs, int64_t recvTimeMs);

 private:
  std::string ssoHost_;
  int32_t ssoPort_ = 0;
  int32_t ssoProtocol_ = 0;
};
