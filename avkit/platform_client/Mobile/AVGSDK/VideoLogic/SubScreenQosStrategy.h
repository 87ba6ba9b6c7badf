// CConferenceQosStrategy: the video QoS strategy of the screen-share
// picture. It never follows the server's encoder tables: the server only
// tunes its local flow control (the sub-video block of the QoS push), and
// the strategy derives the encoder settings from the up-loss and ping of
// each hello round through CSubVideoLocalFlowCtrl.
//
// Owned by the sub-video logic (one reference), which attaches its media
// engine; every operation runs on that logic's room task thread, without
// locks.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/LocalFlowCtrl.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"

class CConferenceQosStrategy : public IVideoQosStrategy {
 public:
  // `widthCap`, `heightCap`: the largest size the flow control keeps.
  explicit CConferenceQosStrategy(int32_t widthCap = 480, int32_t heightCap = 640);

  void SetCameraAbility(uint16_t ability) override;
  void SetCPUVideoAbility(uint16_t ability) override;
  void SetVideoLogic(CRefCountSafe* engine) override;
  int FillVideoLimit(const tagAVGVideoCodecLimit* list, tagAVGAbilityOption* option,
                     CRefCountSafe* logic) override;
  int GetVideoQosParam(tagVideoQosParam* out, bool serverControl) override;
  // upLoss in units of 0.01 %.
  int OnHelloEnd(int32_t ping, int32_t upLoss, tagVideoQosParam* out) override;
  // Never 1: a push only tunes the flow control.
  int OnRecv0x1BScPush(const tagAVGAbilityOption* option, tagVideoQosParam* out) override;
  int UpdateEncodeSize(const tagVideoEncodeSize& size, tagVideoQosParam* out) override;
  int GetEncodeSize(tagVideoQosParam* out) override;
  int GetAdjustState(uint32_t* out) override;

  // The encoder settings of a flow-control result at loss tier
  // `lossPercent`.
  static void FillFromResult(const tagLocalFlowResult& r, int32_t lossPercent,
                             tagVideoQosParam* out);
  int Handle0x1BScPush_SubVideoQosParam(const unsigned char* data, uint32_t length);

  bool IsLocalControl() const { return m_bLocalControl; }
  const CSubVideoLocalFlowCtrl& LocalFlowCtrl() const { return m_flowCtrl; }
  // The last sub-video block, in the flow control's order.
  const tagLocalFlowAdjustParam& LastSubVideoParam() const { return m_lastBlock; }

 protected:
  ~CConferenceQosStrategy() override = default;

 private:
  CSubVideoLocalFlowCtrl m_flowCtrl;
  bool m_bLocalControl = false;
  int32_t m_nUpLoss = 0;
  int32_t m_nPing = 0;
  tagLocalFlowResult m_lastResult;
  tagLocalFlowAdjustParam m_lastBlock;
};
