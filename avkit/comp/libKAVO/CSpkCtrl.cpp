#include "avkit/comp/libKAVO/CSpkCtrl.h"

#include "avkit/comp/libStreamFramework/KavoResult.h"

int32_t CSpkCtrl::GetOutDevCnt(int32_t* pnCnt) {
  if (pnCnt != nullptr) *pnCnt = 0;
  return KAVO_NULL_POINTER;
}

int32_t CSpkCtrl::GetOutDevName(int32_t, DevInfo* pInfo) {
  if (pInfo != nullptr) pInfo->strDevNameUTF8[0] = '\0';
  return KAVO_NULL_POINTER;
}

int32_t CSpkCtrl::SelOutDev(int32_t) { return KAVO_NULL_POINTER; }
int32_t CSpkCtrl::GetSelOutDev(int32_t*) { return KAVO_NULL_POINTER; }
int32_t CSpkCtrl::GetOutDevVol(int32_t*) { return KAVO_NULL_POINTER; }
int32_t CSpkCtrl::SetOutDevVol(int32_t) { return KAVO_NULL_POINTER; }
int32_t CSpkCtrl::GetOutDevLvl(int32_t*) { return KAVO_NULL_POINTER; }
int32_t CSpkCtrl::GetRndMuteState(bool*) { return KAVO_NULL_POINTER; }
int32_t CSpkCtrl::ReservedRnd(int32_t) { return KAVO_NULL_POINTER; }

int32_t CSpkCtrl::GetCurrentRndDeviceInfo(DevInfo* pInfo) {
  if (pInfo != nullptr) pInfo->strDevNameUTF8[0] = '\0';
  return KAVO_NULL_POINTER;
}
