#include "avkit/comp/libKAVO/CSpkCtrl.h"

#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libKAVO/engine.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

int32_t KavoSelectDeviceAndRestore(CQTTopo* topo, int32_t (CQTTopo::*select)(int32_t), int32_t index,
                                   const char* call) {
  if (topo == nullptr) return KAVO_NULL_POINTER;
  const bool started = topo->IsGraphStarted() != 0;
  const bool mic = topo->IsMicEnabled();
  const bool speaker = topo->IsSpeakerEnabled();
  if (started) CEngine::Checked(topo->Stop(), "Stop()");
  int32_t result = CEngine::Checked((topo->*select)(index), call);
  if (started) result = CEngine::Checked(topo->Start(), "Start()");
  result |= topo->EnableMic(mic);
  result |= topo->EnableSpeaker(speaker);
  return result;
}

int32_t CSpkCtrl::GetOutDevCnt(int32_t* pnCnt) {
  if (pnCnt != nullptr) *pnCnt = 0;
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetOutDevCnt(pnCnt), "GetOutDevCnt(pnCnt)");
}

int32_t CSpkCtrl::GetOutDevName(int32_t nDevIdx, DevInfo* pInfo) {
  if (topo_ == nullptr || pInfo == nullptr) return KAVO_NULL_POINTER;
  pInfo->strDevNameUTF8[0] = '\0';
  return CEngine::Checked(topo_->GetOutDevName(nDevIdx, pInfo->strDevNameUTF8, SP_ENG_DEV_INFO_MAX_SIZE,
                                               pInfo->strDevIdUTF8, SP_ENG_DEV_INFO_MAX_SIZE),
                          "GetOutDevName(nDevIdx, pInfo->strDevNameUTF8, SP_ENG_DEV_INFO_MAX_SIZE, "
                          "pInfo->strDevIdUTF8, SP_ENG_DEV_INFO_MAX_SIZE)");
}

int32_t CSpkCtrl::SelOutDev(int32_t nDevIdx) {
  return KavoSelectDeviceAndRestore(topo_, &CQTTopo::SelOutDev, nDevIdx, "SelOutDev(nDevIdx)");
}

int32_t CSpkCtrl::GetSelOutDev(int32_t* pnDevIdx) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetSelOutDev(pnDevIdx), "GetSelOutDev(pnDevIdx)");
}

int32_t CSpkCtrl::GetOutDevVol(int32_t* pnVol) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetOutDevVol(pnVol), "GetOutDevVol(pnVol)");
}

int32_t CSpkCtrl::SetOutDevVol(int32_t nVol) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->SetOutDevVol(nVol), "SetOutDevVol(nVol)");
}

int32_t CSpkCtrl::GetOutDevLvl(int32_t* pnLvl) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetOutDevLvl(pnLvl), "GetOutDevLvl(pnLvl)");
}

int32_t CSpkCtrl::GetRndMuteState(bool* bMute) {
  if (topo_ == nullptr) return KAVO_NULL_POINTER;
  return CEngine::Checked(topo_->GetRndMuteState(bMute), "GetRndMuteState(bMute)");
}

// Kept for the slot; the graph has nothing behind it.
int32_t CSpkCtrl::ReservedRnd(int32_t) { return topo_ == nullptr ? KAVO_NULL_POINTER : KAVO_OK; }

int32_t CSpkCtrl::GetCurrentRndDeviceInfo(DevInfo* pInfo) {
  if (topo_ == nullptr || pInfo == nullptr) return KAVO_NULL_POINTER;
  pInfo->strDevNameUTF8[0] = '\0';
  return CEngine::Checked(topo_->GetCurrentRndDeviceInfo(pInfo->strDevNameUTF8, SP_ENG_DEV_INFO_MAX_SIZE,
                                                         pInfo->strDevIdUTF8, SP_ENG_DEV_INFO_MAX_SIZE),
                          "GetCurrentRndDeviceInfo( pInfo->strDevNameUTF8, SP_ENG_DEV_INFO_MAX_SIZE, "
                          "pInfo->strDevIdUTF8, SP_ENG_DEV_INFO_MAX_SIZE)");
}
