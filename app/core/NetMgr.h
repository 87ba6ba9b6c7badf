// NetMgr: the network state and the upload speed test. It keeps whether
// the network can be reached, tells the user when the connection is lost,
// posts "NETWORK_CHANGE" for the screens and runs the signed-in start-up
// again when the connection returns. On "CHECK_NET_SPEED" it uploads ten
// copies of a test picture to the speed-test server and keeps the measured
// speed (also across starts, under "SAVE_CURRENT_SPEED_KEY"), from which
// the AV role of a broadcast or a lesson is chosen when the server
// configuration switches the speed test on. Process-wide, created on first
// use; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseMgr.h"
#include "platform/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/net/TcpSocket.h"

inline constexpr const char* kNotificationNetworkChange = "NETWORK_CHANGE";
inline constexpr const char* kNotificationCheckNetSpeed = "CHECK_NET_SPEED";
inline constexpr const char* kSaveCurrentSpeedKey = "SAVE_CURRENT_SPEED_KEY";
// The tag of the test units' writes.
inline constexpr long kSpeedTestWriteTag = 10089;

class NetMgr : public BaseMgr, public plat::net::TcpSocketDelegate {
 public:
  static NetMgr& sharedInstance();

  void initMgr();
  // The reachability changed: read it again and act (see the header).
  void netChange();
  bool getNetStatus() const { return netEnabled_; }

  // ---- The speed test ----
  // Starts a test ("CHECK_NET_SPEED").
  void initSocket(const plat::Notification& notification);
  void checkNetSpeed();
  void sendTestNetContent();
  // The test's result, once per test; without any test in this process the
  // stored speed.
  void caleSpeed();
  void saveCurrentSpeed();
  std::string getLiveRoleName();
  std::string getP2pRoleName();

  double currentNetSpeed() const { return currentNetSpeed_; }
  void setCurrentNetSpeed(double v) { currentNetSpeed_ = v; }
  int64_t writeFinishedNum() const { return writeFinishedNum_; }
  void setWriteFinishedNum(int64_t v) { writeFinishedNum_ = v; }
  bool isCheckSpeed() const { return isCheckSpeed_; }
  int64_t unitSize() const { return unitSize_; }
  uint64_t beginCaleTime() const { return beginCaleTime_; }
  std::shared_ptr<plat::net::TcpSocket> socket() const { return socket_; }

  // ---- The socket's delegate ----
  void socketDidConnectToHost(plat::net::TcpSocket& sock, const std::string& host,
                              uint16_t port) override;
  void socketDidWriteDataWithTag(plat::net::TcpSocket& sock, long tag) override;
  void socketDidReadData(plat::net::TcpSocket& sock, const std::vector<uint8_t>& data,
                         long tag) override;
  void socketDidDisconnect(plat::net::TcpSocket& sock,
                           const std::optional<std::string>& error) override;

  // Back to a freshly made manager (no socket, speed 0), observing again.
  void resetForTesting();

 private:
  NetMgr() = default;
  void stopObserving();
  // The level of the speed (1 to 3), with the speed test switched on.
  int roleLevel();

  std::weak_ptr<NetMgr> self_;
  bool netEnabled_ = false;
  std::shared_ptr<plat::net::TcpSocket> socket_;
  bool isCheckSpeed_ = false;
  int64_t fileNum_ = 10;
  int64_t unitSize_ = 0;
  int64_t maxTime_ = 10;
  uint64_t beginCaleTime_ = 0;
  double currentNetSpeed_ = 0;
  int64_t writeFinishedNum_ = 0;
  plat::net::ReachabilityObserverId reachabilityObserver_ = 0;
};
