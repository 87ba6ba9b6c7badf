// CSpkCtrl: the engine's speaker control, through which the media engine
// lists, selects and queries the render devices. Each operation forwards
// to the engine's graph (not owned; null until the engine is realised,
// and then every operation answers 0x80000001) and logs a failed graph
// call. Selecting another device stops a running graph around the
// selection and puts the microphone and speaker switches back as they
// were. No lock of its own: the graph serialises its devices.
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

// The selection both controls share: reads whether the graph runs and
// both switches, stops a running graph, selects through `select` (logged
// as `call`), starts it again and restores the switches. The answer is
// the start's result (the selection's on a stopped graph) OR'ed with the
// two switch results.
int32_t KavoSelectDeviceAndRestore(CQTTopo* topo, int32_t (CQTTopo::*select)(int32_t), int32_t index,
                                   const char* call);
