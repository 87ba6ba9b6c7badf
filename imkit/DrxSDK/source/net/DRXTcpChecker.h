// DRXTcpChecker: while HTTP carries the traffic, probes the TCP path from
// time to time. Armed after a successful HTTP connect; at an HTTP send more
// than tcpCheckInterval seconds after arming it connects a probe to the
// first valid TCP address; when the probe's pings keep being answered for
// tcpCheckOkKeepTime seconds it tells the connection manager (check ok) so
// that the traffic goes back to TCP. A probe that fails re-arms the
// checker. Owned by the connection manager; "drxthread" only.
#pragma once

#include <cstdint>
#include <functional>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "imkit/DrxSDK/source/net/DRXTcpProbe.h"

class DRXTcpChecker {
 public:
  enum State { kIdle = 0, kArmed = 1, kChecking = 2 };

  // `checkOk`: the connection manager's TcpCheckOkConnect.
  explicit DRXTcpChecker(std::function<void()> checkOk);
  ~DRXTcpChecker();

  void Cancel();
  void Arm();
  void Check();
  State state() const { return state_; }
  int32_t answers() const { return answers_; }
  bool probeConnected() const { return probeConnected_; }

 private:
  void OnConnected();
  void OnPingAnswered();
  void OnFailed();
  void OnKeepTime();
  void Succeed();
  static void KeepThunk(void* self);

  std::function<void()> checkOk_;
  DRXTcpProbe probe_;
  State state_ = kIdle;
  int64_t armedAt_ = 0;  // seconds, monotonic
  int32_t answers_ = 0;
  bool keepTimePassed_ = false;
  bool probeConnected_ = false;
  CDRXTimer keepTimer_;
  TTimerCallBack keepCallback_;
};
