// The local flow controls of outgoing video: CVideoLocalFlowCtrl for the
// camera picture, CSubVideoLocalFlowCtrl for the screen-share picture.
//
// Each turns the uplink loss and ping that a hello round measured into
// encoder settings (target bit rate, frame rate, FEC shares, QP range,
// GOP), stepping the bit rate down or up at most once per adjust period,
// with a remembered ceiling. The screen-share control also watches for a
// stream that keeps falling below a floor and caps its bit rate.
//
// Plain objects: no threads, no locks. Each lives inside its QoS strategy,
// which calls it on the room task thread. Times are the monotonic clock in
// milliseconds (xp_gettickcount), truncated to 32 bits; differences wrap.
#pragma once

#include <cstdint>

// The adjust parameters, as the strategies build them from the QoS push.
struct tagLocalFlowAdjustParam {
  uint16_t wDefaultRate = 0;
  uint16_t wHighRate = 0;
  uint16_t wLowRate = 0;
  uint16_t wAdjustPeriod = 0;
  uint16_t wAscendDelay = 0;
  uint16_t wDescendDelay = 0;
  uint16_t wAscendRate = 0;
  uint16_t wDescendRate = 0;
  uint16_t w1stDescendRate = 0;
  uint16_t w10AscendRate = 0;
  uint16_t w5DescendRate = 0;
  uint16_t wGop = 0;
  uint16_t wFecI = 0;
  uint16_t wFecP = 0;
  uint16_t wFecSP = 0;
  uint16_t wQP = 0;
  uint16_t wAscendLostRate = 0;
  uint16_t wDescendLostRate = 0;
  uint16_t wUdtUpLoss = 0;
  uint16_t wUdtDownLoss = 0;
  // Carried along, not read by the controls: the camera strategy's encoder
  // list code type, bit definition and entry count.
  uint32_t dwCodeType = 0;
  uint32_t dwBitDef = 0;
  uint32_t dwListCount = 0;

  bool operator==(const tagLocalFlowAdjustParam&) const = default;
};

// Logs the four parameter lines, each begun with `owner` (module "AVGSDK",
// level 4, at `file` and `function`).
void LogLocalFlowParam(const char* owner, const char* file, const char* function,
                       const tagLocalFlowAdjustParam& param);

// What a control decides; the caller zeroes it first.
struct tagLocalFlowResult {
  int32_t nTargetBitrate = 0;
  int32_t nFps = 0;
  int32_t nIFec = 0;
  int32_t nPFec = 0;
  int32_t nSPFec = 0;
  int32_t nMaxQP = 0;
  int32_t nMinQP = 0;
  int32_t nGop = 0;
  int32_t nFms = 0;
  int32_t nWidth = 0;
  int32_t nHeight = 0;

  bool operator==(const tagLocalFlowResult&) const = default;
};

class CVideoLocalFlowCtrl {
 public:
  CVideoLocalFlowCtrl();

  // Takes the parameters; with bIsSame false (a new encoder list) the
  // target restarts at wDefaultRate and the ceiling at w1stDescendRate.
  void SetAdjustParam(const tagLocalFlowAdjustParam& param, bool bIsSame);
  // upLoss in units of 0.01 %, ping in ms.
  void CalcQosParam(int32_t upLoss, int32_t ping, tagLocalFlowResult* out);

  // The reliable-UDP mode: its thresholds and the smaller steps.
  void SetUdtMode(bool on) { m_bUdtMode = on; }
  bool IsUdtMode() const { return m_bUdtMode; }

  const tagLocalFlowAdjustParam& GetAdjustParam() const { return m_param; }
  int32_t GetBitrateTarget() const { return m_nBitrateTarget; }
  int32_t GetBitrateUpLimit() const { return m_nBitrateUpLimit; }
  int32_t GetUpLossSmooth() const { return m_nUpLossSmooth; }

 private:
  void GetBitrateFps(int32_t upLoss, int32_t ping, tagLocalFlowResult* out);
  void LogParam(const char* function) const;

  bool m_bUdtMode = true;
  tagLocalFlowAdjustParam m_param;
  int32_t m_nBitrateTarget = 200;
  int32_t m_nBitrateUpLimit = 300;
  uint32_t m_uLastAdjustTime = 0;
  int32_t m_nUpLossSmooth = 0;
};

// The screen-share picture's size and rate as the capture reports them.
struct tagSubVideoParam {
  uint32_t uiWidth = 0;
  uint32_t uiHeight = 0;
  uint32_t uiFrameRate = 0;
  uint32_t uiMode = 0;
};

class CSubVideoLocalFlowCtrl {
 public:
  // The stored size never exceeds the caps (480 x 640 on the phone).
  explicit CSubVideoLocalFlowCtrl(int32_t widthCap = 480, int32_t heightCap = 640);

  // Takes the parameters; target and ceiling stay as they are.
  void SetAdjustParam(const tagLocalFlowAdjustParam& param);
  // False when all four equal the stored ones; else keeps the non-zero
  // ones (the width capped and rounded up to a multiple of 16, the height
  // capped) and answers true.
  bool SetVideoParam(uint32_t width, uint32_t height, uint32_t frameRate, uint32_t mode);
  bool GetVideoParam(tagSubVideoParam* out) const;
  // upLoss in whole percent, ping in ms.
  void CalcQosParam(int32_t upLoss, int32_t ping, tagLocalFlowResult* out);
  // The floor watch: true when it caps the bit rate, with the capped rate
  // and its frame-rate value.
  bool LimitBitrate(int32_t width, int32_t height, int32_t bitrate, int32_t* outBitrate,
                    int32_t* outFms);

  const tagLocalFlowAdjustParam& GetAdjustParam() const { return m_param; }
  int32_t GetBitrateTarget() const { return m_nBitrateTarget; }
  int32_t GetBitrateUpLimit() const { return m_nBitrateUpLimit; }

 private:
  struct EncTableRow {
    int32_t maxWidth;
    int32_t maxHeight;
    int32_t floorBitrate;
    int32_t cappedBitrate;
    int32_t fms;
    uint32_t crossingsNeeded;
    uint32_t windowMs;
    uint32_t holdMs;
  };
  static const EncTableRow kEncTable[2];

  void GetBitrateFps(int32_t upLoss, int32_t ping, tagLocalFlowResult* out);
  int GetEncTableIndex(int32_t width, int32_t height) const;
  void LogParam() const;

  int32_t m_nBitrateTarget = 0;
  int32_t m_nBitrateUpLimit = 0;
  tagLocalFlowAdjustParam m_param;
  tagSubVideoParam m_video;
  uint32_t m_uLastAdjustTime = 0;
  int32_t m_nCurFps = 5;
  int32_t m_nWidthCap = 480;
  int32_t m_nHeightCap = 640;
  // The floor watch.
  uint32_t m_uDownCount = 0;
  int32_t m_nPrevBitrate = 0;
  uint32_t m_uWindowStart = 0;
  uint32_t m_uLastCrossing = 0;
};
