// DRXHttpEngineEx: the HTTP link that the connection manager owns. It picks
// the HTTP server address (the server lists' next one, or the configuration
// module's test server), proves the path with a "Heartbeat.Alive" request
// before any traffic, feeds the packet module's frames into its pool
// (DRXHttpEngine) and hands the answers back; a failed first connection or
// a rejected heartbeat moves it to the next address, at most 20 per
// connect. States: 0 idle, 1 connecting, 2 connected. "drxthread" only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "imkit/DrxSDK/source/net/DRXHttpEngine.h"
#include "imkit/DrxSDK/source/net/IDRXHttpEngineExEvent.h"

class IDRXDataDelegate;

class DRXHttpEngineEx : public IDRXHttpEngineEvent {
 public:
  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kConnecting = 1;
  static constexpr int32_t kConnected = 2;
  static constexpr int32_t kMaxTries = 20;
  static constexpr int32_t kMinRequestTimeout = 5;
  static constexpr int32_t kRequestTypePost = 1;

  // Neither is owned.
  DRXHttpEngineEx(IDRXHttpEngineExEvent* event, IDRXDataDelegate* dataDelegate);
  ~DRXHttpEngineEx() override;
  DRXHttpEngineEx(const DRXHttpEngineEx&) = delete;
  DRXHttpEngineEx& operator=(const DRXHttpEngineEx&) = delete;

  void buildHttpConnect(const char* reasonName, int32_t reason, bool isWifi, bool changeIP);
  void clearHttpConnect();
  void trySendPacket();

  int32_t state() const { return state_; }
  const std::string& ip() const { return ip_; }
  int32_t port() const { return port_; }
  int32_t tryCount() const { return tryCount_; }
  bool isWifi() const { return isWifi_; }
  IDRXDataDelegate* dataDelegate() const { return dataDelegate_; }
  DRXHttpEngine& engine() { return *engine_; }
  size_t pendingTags() const { return pendingTags_.size(); }

  // IDRXHttpEngineEvent
  void onHttpEngineFirstConnFail(int32_t state) override;
  void onHttpEngineConnOk() override;
  void onHttpEngineResponse(const CHttpResponseSO& response, int32_t timeCostMs,
                            int32_t tag) override;

 private:
  bool doConnect();
  void sendHello();
  bool checkHelloPacketResp(const CHttpResponseSO& response);
  void nextAddress();

  IDRXHttpEngineExEvent* event_;
  std::unique_ptr<DRXHttpEngine> engine_;
  int32_t state_ = kIdle;
  IDRXDataDelegate* dataDelegate_;
  bool isWifi_ = false;
  int32_t tryCount_ = 0;
  std::string ip_;
  int32_t port_ = 0;
  bool isFirstConnPending_ = true;
  bool isHelloSent_ = false;
  int32_t helloSeq_ = 0;
  std::set<int32_t> pendingTags_;
};
