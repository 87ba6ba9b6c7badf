// DrxDataAdapter: the transport's state cache. Copies of the connection
// state, the server-time difference (server minus local time, seconds),
// the HTTP addresses of the current network and the phone's network type,
// so that any thread can ask the facade without touching "drxthread". The
// event sink writes the connection state and the network type (on
// "drxthread"); the HTTP list, poll-over flag and time difference are
// written on the main thread. The difference is also kept, sealed, in
// ".DRXServerTimeDiffV2.dat" and read back once per process while no
// correction has arrived. One instance, created by the facade.
#pragma once

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WorkQueue.h"

struct DrxIPInfo {
  std::string ip;
  int32_t port = 0;
  int32_t protocolType = 0;
  bool operator==(const DrxIPInfo&) const = default;
};

class DrxDataAdapter {
 public:
  // A correction whose round trip took this long or longer is ignored.
  static constexpr int64_t kMaxPacketTimeCostMs = 7000;

  DrxDataAdapter();
  ~DrxDataAdapter();
  DrxDataAdapter(const DrxDataAdapter&) = delete;
  DrxDataAdapter& operator=(const DrxDataAdapter&) = delete;

  // Reports of the event sink.
  void onDRXNetworkStateUpdated(const Json::Value& info);
  void onDRXPollIpUpdated(const Json::Value& info);
  void onDRXPhoneNetworkTypeUpdated(const Json::Value& info);
  void onDRXHttpIPListUpdated(const std::vector<DrxIPInfo>& list);
  void onDRXServerTimeUpdated(const Json::Value& info);

  // Queries, any thread.
  bool isConnectingImpl() const;
  bool isConnectedImpl() const;
  int32_t getConnTypeImpl() const;
  bool isBgConnectingImpl() const;
  bool isBgConnectedImpl() const;
  int32_t getBgConnTypeImpl() const;
  bool isTcpConnected() const;
  bool isPingSuccess() const { return isPingSuccess_.load(); }
  void setPingSuccess(bool v) { isPingSuccess_.store(v); }
  bool isPollIpOverImpl() const { return isPollIPOver_.load(); }
  int32_t getServerTimeDiffImpl();
  // The connection manager's mode (1 TCP, 2 HTTP), asked on "drxthread";
  // 1 while there is no manager.
  int32_t getCurrentConnModeImpl() const;
  int32_t getPhoneNetworkTypeImpl() const { return phoneNetworkType_.load(); }
  std::vector<DrxIPInfo> getHttpIPListImpl() const;

  // Waits until the time-difference file written last is on disk.
  void flushForTesting();
  // Forgets that the time-difference file was read in this process.
  static void resetFileReadForTesting();

 private:
  mutable std::mutex connStateLock_;
  bool isConnecting_ = false;
  bool isConnected_ = false;
  std::atomic<bool> isPingSuccess_{false};
  int32_t connType_ = 0;
  bool isBgConn_ = false;
  std::atomic<bool> isPollIPOver_{false};
  std::atomic<int32_t> serverTimeDiff_{0};
  std::atomic<int32_t> phoneNetworkType_{-1};
  mutable std::mutex httpIPListLock_;
  std::vector<DrxIPInfo> httpIPList_;
  plat::WorkQueue fileQueue_;
};
