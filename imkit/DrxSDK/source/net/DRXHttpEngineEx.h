// DRXHttpEngineEx: the connection manager's HTTP link, which carries the
// SSO frames as HTTP requests when TCP fails. State 0 idle, 1 connecting,
// 2 connected; the manager reads the state, the current address and port
// and the count of addresses tried.
//
// Pending: no HTTP server address can be proven yet, so a connect starts
// (onHttpConnectStart) and ends at once as failed (onHttpConnectEnd(false)),
// as a link with no valid address left does; it never connects and sends
// nothing. Owned by the connection manager; "drxthread" only.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/DrxSDK/source/net/IDRXDataDelegate.h"
#include "imkit/DrxSDK/source/net/IDRXHttpEngineExEvent.h"

class DRXHttpEngineEx {
 public:
  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kConnecting = 1;
  static constexpr int32_t kConnected = 2;

  DRXHttpEngineEx(IDRXHttpEngineExEvent* event, IDRXDataDelegate* dataDelegate)
      : event_(event), dataDelegate_(dataDelegate) {}

  void buildHttpConnect(const char* reasonName, int32_t reason, bool isWifi, bool isChangeIP);
  void clearHttpConnect();
  void trySendPacket() {}

  int32_t state() const { return state_; }
  const std::string& ip() const { return ip_; }
  int32_t port() const { return port_; }
  int32_t tryCount() const { return tryCount_; }
  bool isWifi() const { return isWifi_; }
  IDRXDataDelegate* dataDelegate() const { return dataDelegate_; }

 private:
  IDRXHttpEngineExEvent* event_;
  IDRXDataDelegate* dataDelegate_;
  int32_t state_ = kIdle;
  bool isWifi_ = false;
  int32_t tryCount_ = 0;
  std::string ip_;
  int32_t port_ = 0;
};
