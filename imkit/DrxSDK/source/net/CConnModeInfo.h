// CConnModeInfo: the connection-mode info: whether the application forces
// the HTTP link (the facade's switchHttpConn:), the stored mode, and the
// fall-back-to-HTTP flag that lets a failed TCP connect move to HTTP: set at
// creation and whenever the current network's name changes, cleared by the
// connection manager after a TCP connect succeeded. One instance, created by
// the facade; used on "drxthread" only.
#pragma once

#include <cstdint>

inline constexpr int32_t kDrxConnModeTcp = 1;
inline constexpr int32_t kDrxConnModeHttp = 2;

class CConnModeInfo {
 public:
  // 2 while HTTP is forced; else 1, which it also stores.
  int32_t GetConnMode();
  int32_t storedMode() const { return storedMode_; }
  void ResetStoredMode() { storedMode_ = kDrxConnModeTcp; }

  bool useHttp() const { return useHttp_; }
  void setUseHttp(bool v) { useHttp_ = v; }
  bool fallbackToHttp() const { return fallbackToHttp_; }
  void setFallbackToHttp(bool v) { fallbackToHttp_ = v; }

 private:
  bool useHttp_ = false;
  int32_t storedMode_ = kDrxConnModeTcp;
  bool fallbackToHttp_ = true;
};
