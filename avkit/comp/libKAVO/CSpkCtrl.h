// CSpkCtrl: the engine's speaker control, through which the media engine
// lists, selects and queries the render devices. It holds the engine's
// graph (not owned) but does not reach it yet: every operation answers as
// a control without a graph does (0x80000001, a count of 0).
#pragma once

#include "avkit/comp/libKAVO/SpeechEngine.h"

class CQTTopo;

class CSpkCtrl : public CSpeakerControl {
 public:
  void SetTopo(CQTTopo* topo) { topo_ = topo; }
  CQTTopo* Topo() const { return topo_; }

  int32_t GetOutDevCnt(int32_t* pnCnt) override;
  int32_t GetOutDevName(int32_t nDevIdx, DevInfo* pInfo) override;
  int32_t SelOutDev(int32_t nDevIdx) override;
  int32_t GetSelOutDev(int32_t* pnDevIdx) override;
  int32_t GetOutDevVol(int32_t* pnVol) override;
  int32_t SetOutDevVol(int32_t nVol) override;
  int32_t GetOutDevLvl(int32_t* pnLvl) override;
  int32_t GetRndMuteState(bool* bMute) override;
  int32_t ReservedRnd(int32_t value) override;
  int32_t GetCurrentRndDeviceInfo(DevInfo* pInfo) override;

 private:
  CQTTopo* topo_ = nullptr;
};
