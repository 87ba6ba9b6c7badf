/*
 * Runs the screen-share encoder settings by feeding loss and ping to the flow control and copying
 * its result into the video parameters. GetVideoQosParam comes first in the normal course: it
 * chooses local or server control and seeds the loss, ping and last result that later calls
 * compare against. OnHelloEnd and UpdateEncodeSize then recalculate and return 1 only when they
 * filled in something new. Pushed parameters change the flow control's rules without producing
 * output themselves, so they show at a later calculation.
 */
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/SubScreenQosStrategy.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosBlocks.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

namespace subscreenqos_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/VideoLogic/SubScreenQosStrategy";
constexpr const char* kModule = "AVGSDK";
constexpr int kLevel = 4;
// Above this many pixels (960 x 720) the encoder runs its large-picture mode.
constexpr uint64_t kLargePicturePixels = 691200;
}  // namespace subscreenqos_detail

CConferenceQosStrategy::CConferenceQosStrategy(int32_t widthCap, int32_t heightCap)
    : m_flowCtrl(widthCap, heightCap) {}

void CConferenceQosStrategy::SetCameraAbility(uint16_t) {}

void CConferenceQosStrategy::SetCPUVideoAbility(uint16_t) {}

void CConferenceQosStrategy::SetVideoLogic(CRefCountSafe* engine) {
  // The cast gives null both for a null engine and for one of another type, so either returns with
  // nothing set.
  auto* media = dynamic_cast<IMultiMediaEngine*>(engine);
  if (!media) return;
  media->EnableOptionBlock();
  media->SetEncFitInside(1);
  media->SetEncRateValue(200);
  media->SetSmoothSend(true);
}

int CConferenceQosStrategy::FillVideoLimit(const tagAVGVideoCodecLimit*,
                                           tagAVGAbilityOption* option, CRefCountSafe*) {
  // The codec limit and the engine are ignored: the same four masks are set whatever they hold.
  if (!option) return 0;
  SetAbilityMask(option, kTagVP8Enc, 0xFFFF, 2);
  SetAbilityMask(option, kTagVP8Dec, 0xFFFF, 2);
  SetAbilityMask(option, kTagH264Enc, 0xFFFFF, 4);
  SetAbilityMask(option, kTagH264Dec, 0xFFFFFFFF, 4);
  return 1;
}

void CConferenceQosStrategy::FillFromResult(const tagLocalFlowResult& r, int32_t lossPercent,
                                            tagVideoQosParam* out) {
  out->big.uiCodec = tagVideoQosParam::kCodecH264;
  out->big.uiWidth = static_cast<uint32_t>(r.nWidth);
  out->big.uiHeight = static_cast<uint32_t>(r.nHeight);
  out->big.uiFps = static_cast<uint32_t>(r.nFps);
  out->big.uiBitRate = static_cast<uint32_t>(r.nTargetBitrate);
  out->big.uiGopType = 5;
  out->big.uiMinQP = static_cast<uint32_t>(r.nMinQP);
  out->big.uiMaxQP = static_cast<uint32_t>(r.nMaxQP);
  out->uiFecType = 0;
  out->uiIMtu = 1300;
  out->uiSPMtu = 1350;
  out->uiPMtu = 1350;
  out->uiIFecPrecent = static_cast<uint32_t>(r.nIFec);
  out->uiSPFecPercent = static_cast<uint32_t>(r.nSPFec);
  out->uiPFecPercent = static_cast<uint32_t>(r.nPFec);
  // These tiers read the loss directly, not the result, so OnHelloEnd has to compare the loss as
  // well. A loss of exactly 5 falls in the second tier.
  if (lossPercent < 5)
    SetFecPackets(out, 2, 1, 0, 600, 550, 500);
  else if (lossPercent < 10)
    SetFecPackets(out, 2, 1, 1, 500, 450, 400);
  else if (lossPercent < 20)
    SetFecPackets(out, 3, 2, 1, 500, 450, 400);
  else
    SetFecPackets(out, 4, 3, 2, 500, 450, 400);
  out->uiGop = static_cast<uint32_t>(r.nGop);
  // Widening before the multiplication keeps the product from wrapping. Exactly 960 x 720 still
  // gives mode 0, the same boundary at which the flow control's fallback GOP changes from 60 to
  // 80.
  const uint64_t pixels =
      static_cast<uint64_t>(static_cast<uint32_t>(r.nWidth)) * static_cast<uint32_t>(r.nHeight);
  out->uiEncMode = pixels > subscreenqos_detail::kLargePicturePixels ? 1 : 0;
  out->uiUseHWAccelerate = 0;
  out->uiFms = 0;
  out->uiRcVbvRate = 30;
  out->uiFecOutBand = 0;
}

int CConferenceQosStrategy::GetVideoQosParam(tagVideoQosParam* out, bool serverControl) {
  if (!out) return 0;
  m_bLocalControl = !serverControl;
  m_nUpLoss = 5;
  m_nPing = 5;
  tagLocalFlowResult r;
  // This is not a pure read: the call may step the stored target, as any calculation does.
  m_flowCtrl.CalcQosParam(m_nUpLoss, m_nPing, &r);
  m_lastResult = r;
  FillFromResult(r, m_nUpLoss, out);
  return 1;
}

int CConferenceQosStrategy::OnHelloEnd(int32_t ping, int32_t upLoss, tagVideoQosParam* out) {
  if (!m_bLocalControl || !out) return 0;
  // Stored before the early return below, so UpdateEncodeSize works with the latest ping even when
  // nothing else changed.
  m_nPing = ping;
  // The hello's loss is in units of 0.01 % and the flow control wants whole percent; truncation
  // turns 199 into 1.
  const int32_t lossPercent = upLoss / 100;
  tagLocalFlowResult r;
  m_flowCtrl.CalcQosParam(lossPercent, ping, &r);
  if (r == m_lastResult && lossPercent == m_nUpLoss) return 0;
  m_nUpLoss = lossPercent;
  // The result is remembered before LimitBitrate caps anything. After a cap the stored target
  // differs from it, so the next round normally counts as changed.
  m_lastResult = r;
  FillFromResult(r, lossPercent, out);

  int32_t bitrate = 0;
  int32_t fms = 0;
  // Must follow FillFromResult, which sets uiFms to 0 and would overwrite the capped rate. Since
  // unchanged rounds return earlier, the floor watch sees only rounds with a new result or loss.
  if (m_flowCtrl.LimitBitrate(static_cast<int32_t>(out->big.uiWidth),
                              static_cast<int32_t>(out->big.uiHeight),
                              static_cast<int32_t>(out->big.uiBitRate), &bitrate, &fms)) {
    out->big.uiBitRate = static_cast<uint32_t>(bitrate);
    out->uiFms = static_cast<uint32_t>(fms);
  }
  using namespace subscreenqos_detail;
  LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "OnHelloEnd",
                   "CConferenceQosStrategy::OnHelloEnd New CtrlByLocalFlow:");
  // The bit rate logged is the one before the cap, while nFms is taken from the output after it.
  LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "OnHelloEnd",
                   "m_nUpLoss[%d] nTargetBitrate[%d] nFps[%d] nIFec[%d] nPFec[%d] nSPFec[%d] "
                   "nMaxQP[%d] nMinQP[%d] nGop[%d] nFms[%d], nWidth[%d] nHeight[%d]",
                   lossPercent, r.nTargetBitrate, r.nFps, r.nIFec, r.nPFec, r.nSPFec, r.nMaxQP,
                   r.nMinQP, r.nGop, static_cast<int>(out->uiFms), r.nWidth, r.nHeight);
  return 1;
}

int CConferenceQosStrategy::OnRecv0x1BScPush(const tagAVGAbilityOption* option, tagVideoQosParam*) {
  if (!option || option->bufSubVideoQos.GetSize() == 0) return 0;
  using namespace subscreenqos_detail;
  LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "OnRecv0x1BScPush",
                   "CConferenceQosStrategy::OnRecv0x1BScPush bufSubVideoQosParam");
  Handle0x1BScPush_SubVideoQosParam(option->bufSubVideoQos.GetBuf(),
                                    option->bufSubVideoQos.GetSize());
  // Zero even after a block was handled, because nothing was written to the output parameters.
  return 0;
}

int CConferenceQosStrategy::Handle0x1BScPush_SubVideoQosParam(const unsigned char* data,
                                                              uint32_t length) {
  using namespace subscreenqos_detail;
  LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__,
                   "Handle0x1BScPush_SubVideoQosParam",
                   "CConferenceQosStrategy::Handle0x1BScPush_SubVideoQosParam ulen[%u]", length);
  // The block's order; the flow control takes the two loss rates last.
  tagLocalFlowAdjustParam p;
  // The order of this list is the wire order and differs from the struct's, so it must not be
  // sorted to match. wAscendLostRate is read at offset 8 and wQP at 34, 36 bytes in all. The two
  // UDT losses are not in the block and stay 0.
  uint16_t* const fields[] = {&p.wDefaultRate,    &p.wHighRate,
                              &p.wLowRate,        &p.wAdjustPeriod,
                              &p.wAscendLostRate, &p.wDescendLostRate,
                              &p.wAscendDelay,    &p.wDescendDelay,
                              &p.wAscendRate,     &p.wDescendRate,
                              &p.w1stDescendRate, &p.w10AscendRate,
                              &p.w5DescendRate,   &p.wGop,
                              &p.wFecI,           &p.wFecP,
                              &p.wFecSP,          &p.wQP};
  uint32_t offset = 0;
  for (uint16_t* field : fields) {
    ReadLe16(data, length, offset, field);
    offset += 2;
  }
  // Under server control the block is only remembered, and the flow control keeps its old
  // parameters. When applied, target and ceiling stay where they are, so a push does not make the
  // rate jump.
  if (m_bLocalControl) m_flowCtrl.SetAdjustParam(p);
  m_lastBlock = p;
  return 1;
}

int CConferenceQosStrategy::UpdateEncodeSize(const tagVideoEncodeSize& size,
                                             tagVideoQosParam* out) {
  if (!out) return 0;
  if (!m_flowCtrl.SetVideoParam(size.uiWidth, size.uiHeight, size.uiFrameRate, size.uiMode))
    return 0;
  tagLocalFlowResult r;
  // No new measurement comes with a size, so the last loss and ping are used again.
  m_flowCtrl.CalcQosParam(m_nUpLoss, m_nPing, &r);
  // SetVideoParam can answer true for a size that ends up the same after capping and rounding;
  // this comparison keeps such a report from reaching the encoder.
  if (r == m_lastResult) return 0;
  m_lastResult = r;
  FillFromResult(r, m_nUpLoss, out);
  return 1;
}

int CConferenceQosStrategy::GetEncodeSize(tagVideoQosParam* out) {
  tagSubVideoParam size;
  m_flowCtrl.GetVideoParam(&size);
  // The stored size replaces the caller's only in mode 3; otherwise the output is left alone and
  // the answer is still 1.
  if (out && size.uiMode == 3) {
    out->big.uiWidth = size.uiWidth;
    out->big.uiHeight = size.uiHeight;
  }
  return 1;
}

int CConferenceQosStrategy::GetAdjustState(uint32_t* out) {
  tagSubVideoParam size;
  m_flowCtrl.GetVideoParam(&size);
  // The mode is 1 until SetVideoParam receives a different non-zero one, since a zero mode keeps
  // the stored value.
  if (out) *out = size.uiMode;
  return 1;
}
