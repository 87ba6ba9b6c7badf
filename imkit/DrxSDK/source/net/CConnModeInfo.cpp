#include "imkit/DrxSDK/source/net/CConnModeInfo.h"

int32_t CConnModeInfo::GetConnMode() {
  if (useHttp_) return kDrxConnModeHttp;
  storedMode_ = kDrxConnModeTcp;
  return kDrxConnModeTcp;
}
