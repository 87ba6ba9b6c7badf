#include "imkit/DrxSDK/source/net/DRXParamMgr.h"

#include "imkit/DrxSDK/source/DrxLog.h"

namespace {

void TakeInRange(int32_t* field, int32_t value, int32_t low, int32_t high) {
  if (value >= low && value <= high) *field = value;
}

}  // namespace

void DRXParamMgr::DrxUpdateParams(int32_t conn, int32_t ping, int32_t netErrors) {
  DRX_LOG(1, kDrxTagGeneral, "update drx param, connTimeout:%d, pingTimeout:%d, regInTimeNetErrorNum:%d",
          conn, ping, netErrors);
  TakeInRange(&connTimeout, conn, 2, 300);
  TakeInRange(&pingTimeout, ping, 2, 300);
  TakeInRange(&regInTimeNetErrorNum, netErrors, 1, 100);
}

void DRXParamMgr::DrxUpdateConnTimeout(int32_t wifiConn, int32_t xgConn) {
  DRX_LOG(1, kDrxTagGeneral, "update drx param, wifiConn:%d, xgConn:%d", wifiConn, xgConn);
  TakeInRange(&wifiConnTimeout, wifiConn, 2, 30);
  TakeInRange(&xgConnTimeout, xgConn, 2, 30);
}

void DRXParamMgr::DrxUpdateDelayNetworkChangeTimeout(int32_t seconds) {
  DRX_LOG(1, kDrxTagGeneral, "DrxUpdateDelayNetworkChangeTimeout:%d", seconds);
  TakeInRange(&networkChangeTimeout, seconds, 2, 300);
}

void DRXParamMgr::DrxUpdateOpenQuickHttp(int32_t value) {
  DRX_LOG(1, kDrxTagGeneral, "DrxUpdateOpenQuickHttp:%d", value);
  openQuickHttp = value > 0;
}

void DRXParamMgr::DrxUpdatePingBlockCheckTimeout(int32_t seconds) {
  DRX_LOG(1, kDrxTagGeneral, "DrxUpdateBlockCheckTimeout:%d", seconds);
  TakeInRange(&pingBlockCheckTimeout, seconds, 2, 30);
}

void DRXParamMgr::DrxUpdateRecvPkgTimeout(int32_t wifiPkg, int32_t xgPkg) {
  DRX_LOG(1, kDrxTagGeneral, "update drx param, wifiPkg:%d, xgPkg:%d", wifiPkg, xgPkg);
  TakeInRange(&wifiPkgTimeout, wifiPkg, 2, 120);
  TakeInRange(&xgPkgTimeout, xgPkg, 2, 120);
}

void DRXParamMgr::DrxUpdateTcpCheckParams(int32_t interval, int32_t okKeepTime) {
  DRX_LOG(1, kDrxTagGeneral, "update drx param, tcpCheckInterval:%d, tcpCheckOkKeepTime:%d", interval,
          okKeepTime);
  TakeInRange(&tcpCheckInterval, interval, 10, 86400);
  TakeInRange(&tcpCheckOkKeepTime, okKeepTime, 10, 86400);
}

void DRXParamMgr::DrxUpdateTelephonyNetworkInfoInstance(int32_t value) {
  DRX_LOG(1, kDrxTagGeneral, "DrxUpdateTelephonyNetworkInfoInstance:%d", value);
  updateTelephonyNetworkInfoInstance = value > 0;
}
