// DRXParamMgr: the transport's tunable time-outs and switches, with their
// defaults. The server changes them through the facade's configuration
// dictionary (keys in the comments); every update logs its arguments, then
// takes each value that lies in its range and silently keeps the old one
// otherwise. One instance, made by the facade at start-up; read and written
// on "drxthread" only, not locked.
#pragma once

#include <cstdint>

class DRXParamMgr {
 public:
  void DrxUpdateParams(int32_t connTimeout, int32_t pingTimeout, int32_t regInTimeNetErrorNum);
  void DrxUpdateConnTimeout(int32_t wifiConn, int32_t xgConn);
  void DrxUpdateDelayNetworkChangeTimeout(int32_t seconds);
  void DrxUpdateOpenQuickHttp(int32_t value);
  void DrxUpdatePingBlockCheckTimeout(int32_t seconds);
  void DrxUpdateRecvPkgTimeout(int32_t wifiPkg, int32_t xgPkg);
  void DrxUpdateTcpCheckParams(int32_t tcpCheckInterval, int32_t tcpCheckOkKeepTime);
  void DrxUpdateTelephonyNetworkInfoInstance(int32_t value);

  int32_t connTimeout = 10;            // "connTimeout", 2..300 s
  int32_t pingTimeout = 20;            // "pingTimeout", 2..300 s
  int32_t pingBlockCheckTimeout = 5;   // "pingBlockCheckTimeout", 2..30 s
  int32_t regInTimeNetErrorNum = 5;    // "param3", 1..100
  int32_t wifiConnTimeout = 10;        // "wifiConnTimeout", 2..30 s
  int32_t xgConnTimeout = 10;          // "xgConnTimeout", 2..30 s
  int32_t wifiPkgTimeout = 30;         // "wifiPkgTimeout", 2..120 s
  int32_t xgPkgTimeout = 30;           // "xgPkgTimeout", 2..120 s
  int32_t tcpCheckInterval = 300;      // "tcpCheck1", 10..86400 s
  int32_t tcpCheckOkKeepTime = 60;     // "tcpCheck2", 10..86400 s
  int32_t networkChangeTimeout = 60;   // "networkChangeTimeout", 2..300 s
  bool openQuickHttp = false;          // "openQuickHttp", true when above 0
  bool updateTelephonyNetworkInfoInstance = false;  // same key, true when above 0
};
