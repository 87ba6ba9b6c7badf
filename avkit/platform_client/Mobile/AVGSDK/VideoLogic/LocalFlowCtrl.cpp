/*
 * Turns one loss and one ping value per call into encoder settings for two kinds of outgoing
 * picture. In both classes CalcQosParam runs GetBitrateFps first, which may move the stored target
 * and ceiling, then fills FEC, QP and GOP from the parameters. Target, ceiling and the time of the
 * last step carry over, so a call may change what the next one answers. A fall can lower the
 * ceiling to the rate that failed, and later climbs stop short of it while it creeps up.
 * LimitBitrate is a separate, later step for the screen share that may write the target back.
 */
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/LocalFlowCtrl.h"

#include <algorithm>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace localflowctrl_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/VideoLogic/LocalFlowCtrl";
constexpr const char* kModule = "AVGSDK";
constexpr int kLevel = 4;

// The truncated clock wraps after about 49.7 days, so these values may be subtracted as uint32_t
// but not compared by size.
uint32_t nowMs() { return static_cast<uint32_t>(xp_gettickcount()); }

// Whether at least `periodSeconds` x 1000 - `slackMs` ms passed since
// `last` (a negative need is always met).
bool periodPassed(uint32_t now, uint32_t last, uint16_t periodSeconds, int64_t slackMs) {
  // Signed 64-bit arithmetic lets the need go below zero: a period of 0 with 50 ms slack gives
  // -50. A period of 6 with the same slack needs 5950 ms.
  const int64_t need = static_cast<int64_t>(periodSeconds) * 1000 - slackMs;
  // The unsigned difference stays right across a wrap: now = 100 and last = 4294967196 give 200
  // ms.
  return static_cast<int64_t>(static_cast<uint32_t>(now - last)) >= need;
}

// In field order: default, high and low rate, adjust period, ascend and
// descend delay, ascend and descend rate, first descend, ten ascend, five
// descend, GOP, FEC I, P and SP, QP, ascend and descend loss, UDT up and
// down loss.
tagLocalFlowAdjustParam mainDefaults() {
  // Values are matched to fields by position, so moving a field in tagLocalFlowAdjustParam shifts
  // them silently. The loss thresholds are in units of 0.01 %: 150 and 400 mean 1.5 % and 4 %.
  return tagLocalFlowAdjustParam{200, 320, 150, 6,  100, 250, 10,  10,  300, 180,
                                 140, 30,  15,  15, 15,  40,  150, 400, 20,  100};
}

tagLocalFlowAdjustParam subDefaults() {
  // The loss thresholds here are whole percent, 1 and 3, unlike the camera's.
  return tagLocalFlowAdjustParam{160, 250, 140, 6,  100, 300, 10, 10, 200, 180,
                                 140, 120, 15,  15, 15,  35,  1,  3,  0,   0};
}
// `share` percent of the target, truncated. The server's rates are u16, so
// the product is formed in 64 bits; the target stays within the u16 range
// of the ceilings, so the result fits.
int32_t shareOf(int32_t target, int32_t share) {
  // A target of 160 with a share of 10 gives 160 * 10 * 100 / 10000 = 16.
  return static_cast<int32_t>(static_cast<int64_t>(target) * share * 100 / 10000);
}
}  // namespace localflowctrl_detail

void LogLocalFlowParam(const char* owner, const char* file, const char* function,
                       const tagLocalFlowAdjustParam& p) {
  using namespace localflowctrl_detail;
  LogWriter* log = LogWriter::Instance();
  LogWriter::Print(log, kLevel, kModule, file, __LINE__, function,
                   "%s wDefaultRate[%hu] wHighRate[%hu] wLowRate[%hu] wAdjustPeriod[%hu]", owner,
                   p.wDefaultRate, p.wHighRate, p.wLowRate, p.wAdjustPeriod);
  LogWriter::Print(log, kLevel, kModule, file, __LINE__, function,
                   "%s wAscendLostRate[%hu] wDescendLostRate[%hu] wAscendDelay[%hu] "
                   "wDescendDelay[%hu] wAscendRate[%hu] wDescendRate[%hu]",
                   owner, p.wAscendLostRate, p.wDescendLostRate, p.wAscendDelay, p.wDescendDelay,
                   p.wAscendRate, p.wDescendRate);
  LogWriter::Print(log, kLevel, kModule, file, __LINE__, function,
                   "%s w1stDescendRate[%hu] w10AscendRate[%hu] w5DescendRate[%hu] "
                   "wUdtUpLoss[%hu] wUdtDownLoss[%hu]]",
                   owner, p.w1stDescendRate, p.w10AscendRate, p.w5DescendRate, p.wUdtUpLoss,
                   p.wUdtDownLoss);
  LogWriter::Print(log, kLevel, kModule, file, __LINE__, function,
                   "%s wGop[%hu] wFecI[%hu] wFecP[%hu] wFecSP[%hu] wQP[%hu]", owner, p.wGop,
                   p.wFecI, p.wFecP, p.wFecSP, p.wQP);
}

// ---- camera picture ----

CVideoLocalFlowCtrl::CVideoLocalFlowCtrl() : m_param(localflowctrl_detail::mainDefaults()) {
  using namespace localflowctrl_detail;
  LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "initParam",
                   "CVideoLocalFlowCtrl::initParam:");
  LogParam("initParam");
}

void CVideoLocalFlowCtrl::LogParam(const char* function) const {
  LogLocalFlowParam("CVideoLocalFlowCtrl", localflowctrl_detail::kSource, function, m_param);
}

void CVideoLocalFlowCtrl::SetAdjustParam(const tagLocalFlowAdjustParam& param, bool bIsSame) {
  using namespace localflowctrl_detail;
  m_param = param;
  if (!bIsSame) {
    // Logged before the two assignments below, so the line pairs the old target and ceiling with
    // the values about to replace them.
    LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "SetAdjustParam",
                     "CVideoLocalFlowCtrl::SetAdjustParam:m_nBitrateTarget[%d],wDefaultRate[%d],"
                     "m_nBitrateUpLimit[%d],w1stDescendRate[%d]",
                     m_nBitrateTarget, m_param.wDefaultRate, m_nBitrateUpLimit,
                     m_param.w1stDescendRate);
    m_nBitrateTarget = m_param.wDefaultRate;
    m_nBitrateUpLimit = m_param.w1stDescendRate;
  }
  LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "SetAdjustParam",
                   "CVideoLocalFlowCtrl::SetAdjustParam:bIsSame[%d]", bIsSame ? 1 : 0);
  LogParam("SetAdjustParam");
}

void CVideoLocalFlowCtrl::GetBitrateFps(int32_t upLoss, int32_t ping, tagLocalFlowResult* out) {
  using namespace localflowctrl_detail;
  const uint32_t now = nowMs();
  if (periodPassed(now, m_uLastAdjustTime, m_param.wAdjustPeriod, 50)) {
    // A negative loss becomes a huge unsigned number here and so counts as heavy loss, never as
    // none.
    const uint32_t loss = static_cast<uint32_t>(upLoss);
    const uint32_t downLoss = m_bUdtMode ? m_param.wUdtDownLoss : m_param.wDescendLostRate;
    const uint32_t upLossLimit = m_bUdtMode ? m_param.wUdtUpLoss : m_param.wAscendLostRate;
    // Loss or ping alone is enough for a fall, while a climb needs loss, ping and smoothed loss
    // all low. Readings between the two sets of thresholds leave target and ceiling alone.
    const bool wantDown = loss >= downLoss || ping >= m_param.wDescendDelay;
    if (wantDown && m_nBitrateTarget > m_param.wLowRate) {
      int32_t next;
      // With the defaults in UDT mode and a target of 200, loss 120 and ping 60 set the ceiling to
      // 200 and give 140, which is raised to the low rate of 150. Ping 300 instead gives 170 and
      // leaves the ceiling as it was, whatever the loss.
      if (ping < m_param.wDescendDelay) {
        // The loss called for it: remember where the trouble began.
        m_nBitrateUpLimit = m_nBitrateTarget;
        next = m_nBitrateTarget - 60;
      } else {
        next = m_nBitrateTarget - 30;
      }
      m_nBitrateTarget = std::max<int32_t>(next, m_param.wLowRate);
      m_uLastAdjustTime = now;
      LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "GetBitrateFps",
                       "CVideoLocalFlowCtrl LocalFlowCtrl down bitrate to %dkbps nUpLoss=%d "
                       "nPing=%d m_nUpLossSmooth=%d",
                       m_nBitrateTarget, upLoss, ping, m_nUpLossSmooth);
    } else if (loss < upLossLimit && ping < m_param.wAscendDelay &&
               m_nUpLossSmooth < (m_bUdtMode ? 50 : 150)) {
      const int32_t step = m_bUdtMode ? 15 : 30;
      // Two steps of room are required for a climb of one. In UDT mode, target 275 under a ceiling
      // of 300 needs 305, so it waits while the ceiling goes to 305 and then 310, and only then
      // moves to 290.
      if (m_nBitrateTarget + 2 * step < m_nBitrateUpLimit) {
        m_nBitrateTarget += step;
        m_uLastAdjustTime = now;
        LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "GetBitrateFps",
                         "CVideoLocalFlowCtrl LocalFlowCtrl up bitrate to %dkbps nUpLoss=%d "
                         "nPing=%d uAdjustUnit=%u m_nUpLossSmooth=%d",
                         m_nBitrateTarget, upLoss, ping, static_cast<unsigned>(step),
                         m_nUpLossSmooth);
      } else {
        // No adjust time is recorded, so the ceiling may rise again on the very next call instead
        // of waiting a period. It stops at wHighRate, and is pulled down to it if the parameters
        // now put it lower.
        m_nBitrateUpLimit = std::min<int32_t>(m_nBitrateUpLimit + 5, m_param.wHighRate);
      }
    }
  }
  out->nTargetBitrate = m_nBitrateTarget;
  out->nFps = 10;
}

// The smoothed loss is updated before GetBitrateFps, which reads it as a condition for climbing.
// Both terms are truncated: a steady loss of 100 gives 10, 19, 27 and so on, and settles at 91.
// After a burst the value decays over many calls and holds back climbs even when the current loss
// is already low.
void CVideoLocalFlowCtrl::CalcQosParam(int32_t upLoss, int32_t ping, tagLocalFlowResult* out) {
  if (!out) return;
  // In 64 bits: the hello's loss is the peer's number, and nine times a
  // large smoothed value does not fit 32 bits.
  m_nUpLossSmooth =
      static_cast<int32_t>(static_cast<int64_t>(m_nUpLossSmooth) * 9 / 10 + upLoss / 10);
  GetBitrateFps(upLoss, ping, out);

  // wFecI alone chooses the configured shares; when it is set, a zero wFecP or wFecSP is passed on
  // as zero.
  if (m_param.wFecI != 0) {
    out->nIFec = m_param.wFecI;
    out->nPFec = m_param.wFecP;
    out->nSPFec = m_param.wFecSP;
  } else {
    const int32_t fec = upLoss >= 1800 ? 50 : upLoss >= 1000 ? 30 : 15;
    out->nIFec = out->nPFec = out->nSPFec = fec;
  }
  // Comes after the choice above so that it replaces configured shares too. From 6 to 100 the P
  // share keeps its earlier value, and above 100 all three do.
  if (m_bUdtMode) {
    if (m_nUpLossSmooth <= 5) {
      out->nIFec = 5;
      out->nPFec = 0;
      out->nSPFec = 0;
    } else if (m_nUpLossSmooth <= 100) {
      out->nIFec = 10;
      out->nSPFec = 10;
    }
  }
  // A zero parameter leaves the caller's field untouched, so QP and GOP stay 0 in a result that
  // started zeroed.
  if (m_param.wQP != 0) out->nMaxQP = out->nMinQP = m_param.wQP;
  if (m_param.wGop != 0) out->nGop = m_param.wGop;
}

// ---- screen-share picture ----

const CSubVideoLocalFlowCtrl::EncTableRow CSubVideoLocalFlowCtrl::kEncTable[2] = {
    {960, 720, 80, 50, 0, 2, 180000, 30000},
    {1920, 1200, 80, 50, 0, 2, 180000, 30000},
};

CSubVideoLocalFlowCtrl::CSubVideoLocalFlowCtrl(int32_t widthCap, int32_t heightCap)
    : m_param(localflowctrl_detail::subDefaults()), m_nWidthCap(widthCap), m_nHeightCap(heightCap) {
  using namespace localflowctrl_detail;
  // The in-class initialisers are 0, so both must be set here, after m_param has its defaults: 160
  // for the target and 250 for the ceiling.
  m_nBitrateTarget = m_param.wDefaultRate;
  m_nBitrateUpLimit = m_param.wHighRate;
  m_video.uiWidth = 480;
  m_video.uiHeight = 640;
  m_video.uiFrameRate = 5;
  m_video.uiMode = 1;
  LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__,
                   "CSubVideoLocalFlowCtrl", "Init VideoParams:");
  LogParam();
}

void CSubVideoLocalFlowCtrl::LogParam() const {
  LogLocalFlowParam("CSubVideoLocalFlowCtrl", localflowctrl_detail::kSource, "SetAdjustParam",
                    m_param);
}

void CSubVideoLocalFlowCtrl::SetAdjustParam(const tagLocalFlowAdjustParam& param) {
  using namespace localflowctrl_detail;
  m_param = param;
  LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "SetAdjustParam",
                   "CSubVideoLocalFlowCtrl::SetAdjustParam:");
  LogParam();
}

bool CSubVideoLocalFlowCtrl::SetVideoParam(uint32_t width, uint32_t height, uint32_t frameRate,
                                           uint32_t mode) {
  // The comparison is with the stored, already capped and rounded values. A capture that keeps
  // reporting width 470 is stored as 480 and so gets true each time.
  if (width == m_video.uiWidth && height == m_video.uiHeight && frameRate == m_video.uiFrameRate &&
      mode == m_video.uiMode)
    return false;
  if (frameRate != 0) {
    m_video.uiFrameRate = frameRate;
    // GetBitrateFps keeps m_nCurFps when no threshold decides, so a new capture rate has to be
    // written here to take effect.
    m_nCurFps = static_cast<int32_t>(frameRate);
  }
  if (width != 0) {
    // Capping comes before rounding, so the result stays within the cap only if the cap is a
    // multiple of 16, as 480 is. A width of 470 becomes 480.
    const uint32_t capped = std::min<uint32_t>(width, static_cast<uint32_t>(m_nWidthCap));
    m_video.uiWidth = (capped + 15) & ~15u;
  }
  if (height != 0)
    m_video.uiHeight = std::min<uint32_t>(height, static_cast<uint32_t>(m_nHeightCap));
  if (mode != 0) m_video.uiMode = mode;
  return true;
}

bool CSubVideoLocalFlowCtrl::GetVideoParam(tagSubVideoParam* out) const {
  if (!out) return false;
  *out = m_video;
  return true;
}

void CSubVideoLocalFlowCtrl::GetBitrateFps(int32_t upLoss, int32_t ping, tagLocalFlowResult* out) {
  using namespace localflowctrl_detail;
  const uint32_t now = nowMs();
  if (periodPassed(now, m_uLastAdjustTime, m_param.wAdjustPeriod, 500)) {
    const bool wantDown = upLoss >= m_param.wDescendLostRate || ping >= m_param.wDescendDelay;
    if (wantDown && m_nBitrateTarget > m_param.wLowRate) {
      // Unlike the camera control, a fall caused by ping alone also lowers the ceiling.
      m_nBitrateUpLimit = m_nBitrateTarget;
      int32_t step = 60;
      if (m_param.wDescendRate != 0) {
        // From 15 to 49 percent the loss itself is the share to cut. At a target of 160, loss 5
        // cuts 10 percent to 144, while loss 20 cuts 32 to 128, which the low rate raises to 140.
        const int32_t share = upLoss < 15 ? m_param.wDescendRate : upLoss < 50 ? upLoss : 50;
        step = shareOf(m_nBitrateTarget, share);
      }
      m_nBitrateTarget = std::max<int32_t>(m_nBitrateTarget - step, m_param.wLowRate);
      m_uLastAdjustTime = now;
      LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "GetBitrateFps",
                       "LocalFlowCtrl down bitrate to %dkbps nUpLoss=%d nPing=%d uAdjustUnit=%u",
                       m_nBitrateTarget, upLoss, ping, static_cast<unsigned>(step));
    } else if (upLoss < m_param.wAscendLostRate && ping < m_param.wAscendDelay) {
      int32_t step = 30;
      if (m_param.wAscendRate != 0) {
        // At 120 or below the climb uses half the share, so a low target recovers in smaller
        // steps.
        const int32_t share =
            m_nBitrateTarget > 120 ? m_param.wAscendRate : m_param.wAscendRate / 2;
        step = shareOf(m_nBitrateTarget, share);
      }
      // With the defaults the target climbs 160, 176, 193, 212 and stops there, because 212 + 2 *
      // 21 = 254 is not below 250.
      if (m_nBitrateTarget + 2 * step < m_nBitrateUpLimit) {
        m_nBitrateTarget += step;
        m_uLastAdjustTime = now;
        LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "GetBitrateFps",
                         "LocalFlowCtrl up bitrate to %dkbps nUpLoss=%d nPing=%d uAdjustUnit=%u",
                         m_nBitrateTarget, upLoss, ping, static_cast<unsigned>(step));
      } else if (m_nBitrateUpLimit < m_param.w1stDescendRate) {
        // Reached without recording an adjust time, so the ceiling can rise on each call. It grows
        // only while below w1stDescendRate, and the last step of 5 may pass that value by up to 4.
        m_nBitrateUpLimit += 5;
      }
    }
  }
  out->nTargetBitrate = m_nBitrateTarget;
  int32_t fps = m_nCurFps;
  // Between the two thresholds the last frame rate is kept, which stops it flipping around one
  // value. With 180 and 140, a target falling from 190 to 160 stays at 10 and one rising from 140
  // to 160 stays at 5. If either threshold is zero, the rate is left alone.
  if (m_param.w10AscendRate != 0 && m_param.w5DescendRate != 0) {
    const int32_t limit = static_cast<int32_t>(m_video.uiFrameRate);
    if (m_nBitrateTarget >= m_param.w10AscendRate)
      fps = std::min(limit, 10);
    else if (m_nBitrateTarget <= m_param.w5DescendRate)
      fps = std::min(limit, 5);
  }
  m_nCurFps = fps;
  out->nFps = fps;
}

void CSubVideoLocalFlowCtrl::CalcQosParam(int32_t upLoss, int32_t ping, tagLocalFlowResult* out) {
  if (!out) return;
  GetBitrateFps(upLoss, ping, out);

  if (m_param.wFecI != 0) {
    out->nIFec = m_param.wFecI;
    out->nPFec = m_param.wFecP;
    out->nSPFec = m_param.wFecSP;
  } else {
    // The loss is in whole percent here, so these are the same limits as the camera's 1800 and
    // 1000.
    const int32_t fec = upLoss >= 18 ? 50 : upLoss < 10 ? 15 : 30;
    out->nIFec = out->nPFec = out->nSPFec = fec;
  }

  const uint32_t width = m_video.uiWidth;
  if (m_param.wQP != 0) {
    out->nMaxQP = out->nMinQP = m_param.wQP;
  } else if (width < 1600 && width <= 960) {
    out->nMaxQP = 42;
    out->nMinQP = 25;
  } else if (width < 1600) {
    out->nMaxQP = out->nMinQP = 36;
  } else {
    out->nMaxQP = out->nMinQP = 37;
  }

  // Multiplied in 64 bits so that a large size cannot wrap. Up to 960 x 720 the fallback GOP is
  // 60, above it 80.
  const uint64_t pixels = static_cast<uint64_t>(width) * m_video.uiHeight;
  out->nGop = m_param.wGop != 0 ? m_param.wGop : (pixels <= 691200 ? 60 : 80);
  // Size is part of the result, so a caller comparing results also notices a change of size alone.
  out->nWidth = static_cast<int32_t>(m_video.uiWidth);
  out->nHeight = static_cast<int32_t>(m_video.uiHeight);
}

int CSubVideoLocalFlowCtrl::GetEncTableIndex(int32_t width, int32_t height) const {
  using namespace localflowctrl_detail;
  int index = -1;
  for (int i = 0; i < 2; ++i) {
    // Rows run from small to large, so the first fit is the tightest. Width and height are not
    // swapped: 720 x 960 misses the first row on height and takes the second, and 1200 x 1920 fits
    // neither.
    if (kEncTable[i].maxWidth >= width && kEncTable[i].maxHeight >= height) {
      index = i;
      break;
    }
  }
  LogWriter::Print(LogWriter::Instance(), kLevel, kModule, kSource, __LINE__, "GetEncTableIndex",
                   "CConferenceQosStrategy::GetEncTable,idx=%d", index);
  return index;
}

// Counts falls through the floor and, after enough of them, holds the rate down for a while. With
// floor 80, rates of 100, 70, 90 and 60 within the window make two falls, and the last is answered
// with 50. Targets from GetBitrateFps stop falling at wLowRate, 140 by default, so they reach this
// floor only under parameters with a low rate below 80.
bool CSubVideoLocalFlowCtrl::LimitBitrate(int32_t width, int32_t height, int32_t bitrate,
                                          int32_t* outBitrate, int32_t* outFms) {
  const int index = GetEncTableIndex(width, height);
  if (index < 0) {
    m_nPrevBitrate = bitrate;
    return false;
  }
  const EncTableRow& row = kEncTable[index];
  const uint32_t now = localflowctrl_detail::nowMs();

  if (bitrate < row.floorBitrate && m_nPrevBitrate > row.floorBitrate) {
    // A fall below the floor: count it within its window.
    if (static_cast<uint32_t>(now - m_uWindowStart) > row.windowMs) {
      m_uDownCount = 1;
      m_uWindowStart = now;
    } else {
      if (m_uDownCount == 0) m_uWindowStart = now;
      ++m_uDownCount;
    }
    m_uLastCrossing = now;
  }
  // A return to the floor or above restarts the hold time. A previous rate of 0 means none was
  // seen yet, so it does not count as a return.
  if (bitrate >= row.floorBitrate && m_nPrevBitrate < row.floorBitrate && m_nPrevBitrate != 0 &&
      m_uDownCount == row.crossingsNeeded)
    m_uLastCrossing = now;

  if (m_uDownCount >= row.crossingsNeeded && m_uDownCount != 0) {
    // Once the hold has run out the count starts afresh, and control falls through to pass the
    // rate uncapped.
    if (static_cast<uint32_t>(now - m_uLastCrossing) >= row.holdMs) {
      m_uDownCount = 0;
      m_uLastCrossing = now;
    } else {
      const int32_t capped = std::min(row.cappedBitrate, bitrate);
      if (outBitrate) *outBitrate = capped;
      if (outFms) *outFms = row.fms;
      // Written back so that the next climb starts from the capped rate. It may lie below
      // wLowRate, which limits only the falls in GetBitrateFps.
      m_nBitrateTarget = capped;
      m_uWindowStart = now;
      m_nPrevBitrate = capped;
      return true;
    }
  }
  m_nPrevBitrate = bitrate;
  return false;
}
