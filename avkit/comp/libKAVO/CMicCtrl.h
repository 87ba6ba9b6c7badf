// CMicCtrl: the engine's microphone control, through which the media
// engine lists, selects and queries the capture devices; the capture
// counterpart of CSpkCtrl, forwarding to the graph's capture device.
#pragma once

#include "avkit/comp/libKAVO/SpeechEngine.h"

class CQTTopo;

class CMicCtrl : public CMicControl {
 public:
  void SetTopo(CQTTopo* topo) { topo_ = topo; }
  CQTTopo* Topo() const { return topo_; }

  int32_t GetCapDevCnt(int32_t* pnCnt) override;
  int32_t GetCapDevName(int32_t nDevIdx, DevInfo* pInfo) override;
  int32_t SelCapDev(int32_t nDevIdx) override;
  int32_t GetSelCapDev(int32_t* pnDevIdx) override;
  int32_t GetCapDevVol(int32_t* pnVol) override;
  int32_t SetCapDevVol(int32_t nVol) override;
  int32_t GetCapMicBoost(bool* pEnabled) override;
  int32_t SetCapMicBoost(bool bEnabled) override;
  int32_t GetCapDevLvl(int32_t* pnLvl) override;
  int32_t GetCapMuteState(bool* bMute) override;
  int32_t ReservedCap(int32_t value) override;
  int32_t GetCurrentCapDeviceInfo(DevInfo* pInfo) override;

 private:
  CQTTopo* topo_ = nullptr;
};
