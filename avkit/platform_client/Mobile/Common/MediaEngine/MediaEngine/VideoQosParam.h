// tagVideoQosParam: the encoder settings the room's video logic decides
// and the media engine applies (SetVidParam): 42 unsigned 32-bit words in
// native byte order, the big stream's eight words, the small stream's
// eight, then the FEC, GOP, quantiser, mode and rate-control words.
#pragma once

#include <cstdint>

struct tagVideoQosParam {
  struct Picture {
    uint32_t uiCodec = 0;
    uint32_t uiWidth = 0;
    uint32_t uiHeight = 0;
    uint32_t uiFps = 0;
    uint32_t uiBitRate = 0;
    uint32_t uiGopType = 0;
    uint32_t uiMinQP = 0;
    uint32_t uiMaxQP = 0;
  };
  // Codec numbers.
  static constexpr uint32_t kCodecNone = 1;
  static constexpr uint32_t kCodecVP8 = 2;
  static constexpr uint32_t kCodecH264 = 5;

  // Both streams closed with GOP type 1, the rate-control buffer value 30,
  // everything else 0.
  tagVideoQosParam() {
    big.uiCodec = kCodecNone;
    small.uiCodec = kCodecNone;
    big.uiGopType = 1;
    small.uiGopType = 1;
    uiRcVbvRate = 30;
  }

  Picture big;
  Picture small;
  uint32_t uiFecType = 0;
  uint32_t uiIMtu = 0;
  uint32_t uiSPMtu = 0;
  uint32_t uiPMtu = 0;
  uint32_t uiIFecPrecent = 0;
  uint32_t uiSPFecPercent = 0;
  uint32_t uiPFecPercent = 0;
  uint32_t uiIFecMinPkg = 0;
  uint32_t uiSPFecMinPkg = 0;
  uint32_t uiPFecMinPkg = 0;
  uint32_t uiIMinPkgSize = 0;
  uint32_t uiSPMinPkgSize = 0;
  uint32_t uiPMinPkgSize = 0;
  uint32_t uiGop = 0;
  uint32_t uiMinQP = 0;
  uint32_t uiMaxQP = 0;
  uint32_t uiEncMode = 0;
  uint32_t uiReserved1 = 0;
  uint32_t uiUseHWAccelerate = 0;
  uint32_t uiUseRevuz = 0;
  uint32_t nRadodaSwitch = 0;
  uint32_t nRadodaGrade = 0;
  uint32_t uiFms = 0;
  uint32_t uiReserved2 = 0;
  uint32_t uiRcVbvRate = 0;
  uint32_t uiFecOutBand = 0;
};
static_assert(sizeof(tagVideoQosParam) == 42 * 4, "the video parameter record is 42 words");
