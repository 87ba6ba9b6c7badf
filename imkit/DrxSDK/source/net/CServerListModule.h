// CServerListModule: the transport's SSO server lists. It keeps the TCP and
// the HTTP list of the current network (a WiFi network by its name, a
// mobile network by its carrier code), adopts lists that the server pushes
// or the configuration server answers, chooses the addresses the links try
// (the TCP choice starts with the address that connected last), and stores
// each network's lists and address records sealed in ".DRXSrvlstHttpV8_"
// and ".DRXSrvlstTableV5_" + network key. Until a list arrives the server
// set's built-in lists of the build settings serve. While the
// configuration module has a test server set, lists are neither stored nor
// counted as up to date.
//
// One instance, created by the facade at start-up and used on "drxthread"
// only; it reaches the server-list info table, the connection-mode info and
// the configuration module through DrxGlobals.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/net/CServerListTypes.h"

class CServerListModule {
 public:
  // Lists older than their iTimeout (this many seconds when it is 0) are
  // fetched again.
  static constexpr uint32_t kDefaultListLifetime = 86400;

  using HttpIPListHook = std::function<void(const CHttpIPListRecord& list, bool wifi)>;

  CServerListModule();

  // The event sink's OnHttpIPList, told whenever the current list changes.
  void setHttpIPListHook(HttpIPListHook hook) { httpIPListHook_ = std::move(hook); }
  // Whether the connection manager reports WiFi; the platform's
  // reachability until one is set.
  void setWifiQuery(std::function<bool()> query) { wifiQuery_ = std::move(query); }

  // A list the server pushed ("ConfigPushSvc.PushReq").
  void HandlePushServerList(const CSsoServerList& list);
  // A list fetched from the configuration server.
  void HandleHttpServerList(const CSsoServerList& list);
  bool IsServerListUpdated();
  // Whether a pushed list waits for a reconnect; asking clears it.
  bool TakeReconnectPending();
  // At every connect: the current network (on WiFi its SSID and BSSID,
  // otherwise the carrier code in both); true when the list must be
  // fetched.
  bool CheckNetwork(bool onWifi, const std::string& ssid, const std::string& bssid);

  // TCP addresses.
  bool HasValidAddr_Tcp() const;
  bool GetAddressAndRecordIt_Tcp(DrxAddrRecord* out);
  bool GetFirstValidAddr_Tcp(DrxAddrRecord* out) const;
  void InvalidateAddr_Tcp(const std::string& ip, int32_t port);
  // A connect to the address ended: counted in the info table.
  void RecordConnectResult(const std::string& ip, int32_t port, bool ok);

  // HTTP addresses.
  bool HasValidAddr_Http() const;
  bool GetAddressAndRecordIt_Http(DrxAddrRecord* out);
  void InvalidateCurrAddr_Http();

  // Every TCP and HTTP address valid again.
  void ValidateAllAddrs();
  // The choice starts from the first address again (both links).
  void ResetAddrChoice();
  void ResetAddrChoice_Http();
  // The current network's name (WiFi name or carrier code) for log lines.
  std::string CurrentNetName() const { return netKey_; }

  const std::vector<CSsoServerAddr> tcpList() const;
  const std::vector<CSsoServerAddr> httpList() const;

 private:
  struct Entry {
    CSsoServerAddr addr;
    bool valid = true;
  };
  struct Lists {
    uint32_t iTimeout = 0;
    int64_t updateTime = 0;  // seconds since 1970; 0 = never fetched
    std::string carrier;
    std::vector<Entry> tcp;
    std::vector<Entry> http;
  };

  void LogList(const char* head, const CSsoServerList& list) const;
  void Adopt(const CSsoServerList& list, bool fetched);
  void LoadNetwork();
  void SaveLists() const;
  void SaveTable() const;
  void OrderTcpChoice();
  void TellHttpIPList();
  bool IsTestEnv() const;
  bool IsWifi() const;
  std::string Carrier() const;
  static std::string Encode(const Lists& lists);
  static bool Decode(const std::string& text, Lists* lists);
  static Lists FromRecord(const CSsoServerList& list);

  Lists builtIn_;
  Lists lists_;
  std::string netKey_;
  bool onWifi_ = false;
  std::vector<size_t> tcpOrder_;
  size_t tcpCursor_ = 0;
  size_t httpCursor_ = 0;
  int httpCurrent_ = -1;
  int wifiHttpIndex_ = -1;
  int mobileHttpIndex_ = -1;
  std::vector<CSsoServerAddr> lastWifiHttp_;
  std::vector<CSsoServerAddr> lastMobileHttp_;
  bool reconnectPending_ = false;
  HttpIPListHook httpIPListHook_;
  std::function<bool()> wifiQuery_;
};
