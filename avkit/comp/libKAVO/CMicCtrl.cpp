/*
 * Forwards capture device requests to the graph object set through SetTopo and passes its results
 * through CEngine::Checked. Until SetTopo has supplied a graph, the methods that test topo_ answer
 * KAVO_NULL_POINTER. The pointer is borrowed: nothing here deletes it, so it has to stay valid for
 * as long as it is set. The string given to Checked spells out the forwarded call and has to be
 * changed together with it.
 */
#include "avkit/comp/libKAVO/CMicCtrl.h"

#include "avkit/comp/libKAVO/CSpkCtrl.h"
#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libKAVO/engine.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

int32_t CMicCtrl::GetCapDevCnt(int32_t* pnCnt) {
  // Zeroed before the topo_ test, so a caller without a graph still reads a count of 0.
  if (pnCnt != nullptr) *pnCnt = 0;
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetCapDevCnt(pnCnt), "GetCapDevCnt(pnCnt)");
}

int32_t CMicCtrl::GetCapDevName(int32_t nDevIdx, DevInfo* pInfo) {
  if (topo_ == nullptr || pInfo == nullptr) return KAVO_NULL_POINTER;
  // Cleared first, so a name left over from an earlier query is not taken for this device's name
  // if the graph writes nothing.
  pInfo->strDevNameUTF8[0] = '\0';
  return CEngine::Checked(topo_->GetCapDevName(nDevIdx, pInfo->strDevNameUTF8, SP_ENG_DEV_INFO_MAX_SIZE,
                                               pInfo->strDevIdUTF8, SP_ENG_DEV_INFO_MAX_SIZE),
                          "GetCapDevName(nDevIdx, pInfo->strDevNameUTF8, SP_ENG_DEV_INFO_MAX_SIZE, "
                          "pInfo->strDevIdUTF8, SP_ENG_DEV_INFO_MAX_SIZE)");
}

int32_t CMicCtrl::SelCapDev(int32_t nDevIdx) {
  // topo_ goes to the helper as it is, without the null test the other methods make.
  return KavoSelectDeviceAndRestore(topo_, &CQTTopo::SelCapDev, nDevIdx, "SelCapDev(nDevIdx)");
}

int32_t CMicCtrl::GetSelCapDev(int32_t* pnDevIdx) {
  // Without a graph *pnDevIdx keeps the caller's value, unlike the count in GetCapDevCnt.
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetSelCapDev(pnDevIdx), "GetSelCapDev(pnDevIdx)");
}

int32_t CMicCtrl::GetCapDevVol(int32_t* pnVol) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetCapDevVol(pnVol), "GetCapDevVol(pnVol)");
}

int32_t CMicCtrl::SetCapDevVol(int32_t nVol) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->SetCapDevVol(nVol), "SetCapDevVol(nVol)");
}

int32_t CMicCtrl::GetCapMicBoost(bool* pEnabled) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetCapMicBoost(pEnabled), "GetCapMicBoost(pEnabled)");
}

int32_t CMicCtrl::SetCapMicBoost(bool bEnabled) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->SetCapMicBoost(bEnabled), "SetCapMicBoost(bEnabled)");
}

int32_t CMicCtrl::GetCapDevLvl(int32_t* pnLvl) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetCapDevLvl(pnLvl), "GetCapDevLvl(pnLvl)");
}

int32_t CMicCtrl::GetCapMuteState(bool* bMute) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetCapMuteState(bMute), "GetCapMuteState(bMute)");
}

// Kept for the slot; the graph has nothing behind it.
int32_t CMicCtrl::ReservedCap(int32_t) { return topo_ == nullptr ? KAVO_NULL_POINTER : KAVO_OK; }

int32_t CMicCtrl::GetCurrentCapDeviceInfo(DevInfo* pInfo) {
  if (topo_ == nullptr || pInfo == nullptr) return KAVO_NULL_POINTER;
  pInfo->strDevNameUTF8[0] = '\0';
  return CEngine::Checked(topo_->GetCurrentCapDeviceInfo(pInfo->strDevNameUTF8, SP_ENG_DEV_INFO_MAX_SIZE,
                                                         pInfo->strDevIdUTF8, SP_ENG_DEV_INFO_MAX_SIZE),
                          "GetCurrentCapDeviceInfo( pInfo->strDevNameUTF8, SP_ENG_DEV_INFO_MAX_SIZE, "
                          "pInfo->strDevIdUTF8, SP_ENG_DEV_INFO_MAX_SIZE)");
}
