#include "imkit/DrxSDK/source/net/DrxParams.h"

#include "imkit/DrxSDK/source/DrxGlobals.h"

const DRXParamMgr& DrxCurrentParams() {
  static const DRXParamMgr defaults;
  const DRXParamMgr* current = DrxGlobals::shared().paramMgr;
  return current ? *current : defaults;
}

double DrxConnectTimeout(int32_t connId, int32_t own, bool isWifi) {
  if (own >= 2 && own <= 30) return own;
  const DRXParamMgr& p = DrxCurrentParams();
  if (connId == 1) return isWifi ? p.wifiConnTimeout : p.xgConnTimeout;
  return p.connTimeout;
}
