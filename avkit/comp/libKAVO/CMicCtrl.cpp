#include "avkit/comp/libKAVO/CMicCtrl.h"

#include "avkit/comp/libStreamFramework/KavoResult.h"

int32_t CMicCtrl::GetCapDevCnt(int32_t* pnCnt) {
  if (pnCnt != nullptr) *pnCnt = 0;
  return KAVO_NULL_POINTER;
}

int32_t CMicCtrl::GetCapDevName(int32_t, DevInfo* pInfo) {
  if (pInfo != nullptr) pInfo->strDevNameUTF8[0] = '\0';
  return KAVO_NULL_POINTER;
}

int32_t CMicCtrl::SelCapDev(int32_t) { return KAVO_NULL_POINTER; }
int32_t CMicCtrl::GetSelCapDev(int32_t*) { return KAVO_NULL_POINTER; }
int32_t CMicCtrl::GetCapDevVol(int32_t*) { return KAVO_NULL_POINTER; }
int32_t CMicCtrl::SetCapDevVol(int32_t) { return KAVO_NULL_POINTER; }
int32_t CMicCtrl::GetCapMicBoost(bool*) { return KAVO_NULL_POINTER; }
int32_t CMicCtrl::SetCapMicBoost(bool) { return KAVO_NULL_POINTER; }

int32_t CMicCtrl::GetCapDevLvl(int32_t* pnLvl) {
  if (pnLvl != nullptr) *pnLvl = 0;
  return KAVO_NULL_POINTER;
}

int32_t CMicCtrl::GetCapMuteState(bool*) { return KAVO_NULL_POINTER; }
int32_t CMicCtrl::ReservedCap(int32_t) { return KAVO_NULL_POINTER; }

int32_t CMicCtrl::GetCurrentCapDeviceInfo(DevInfo* pInfo) {
  if (pInfo != nullptr) pInfo->strDevNameUTF8[0] = '\0';
  return KAVO_NULL_POINTER;
}
