// The record an encoder controller opens a video encoder with (VCodec::Init
// of an encoder): all signed 32-bit, in this order.
#pragma once

#include <cstdint>

struct tagVEncOpenParam {
  int32_t nCodecType = 0;
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  int32_t nBitrate = 0;  // kbit/s
  int32_t nFps = 0;
  int32_t nMaxQp = 51;
  int32_t nMinQp = 0;
  int32_t nSpare1 = 0;
  int32_t nSpare2 = 0;
  int32_t nGop1 = 0;  // the three GOP-structure values
  int32_t nGop2 = 0;
  int32_t nGop3 = 0;
  int32_t nRcVbvRate = 30;  // rate-control buffer value
};

inline tagVEncOpenParam MakeVEncOpenParam(int32_t codecType, int32_t width, int32_t height,
                                          int32_t bitrate, int32_t fps, int32_t maxQp,
                                          int32_t minQp, const int32_t gop[3], int32_t rcVbvRate) {
  tagVEncOpenParam p;
  p.nCodecType = codecType;
  p.nWidth = width;
  p.nHeight = height;
  p.nBitrate = bitrate;
  p.nFps = fps;
  p.nMaxQp = maxQp;
  p.nMinQp = minQp;
  p.nGop1 = gop[0];
  p.nGop2 = gop[1];
  p.nGop3 = gop[2];
  p.nRcVbvRate = rcVbvRate;
  return p;
}

// Parameter codes of VCodec::Param for encoders.
enum {
  kVEncParamFps = 1,
  kVEncParamBitrate = 2,
  kVEncParamFrameType = 3,
  kVEncParamGop1 = 5,
  kVEncParamGop2 = 6,
  kVEncParamGop3 = 7,
  kVEncParamGetFps = 8,
  kVEncParamGetBitrate = 9,
  kVEncParamGetWidth = 13,
  kVEncParamGetHeight = 14,
  kVEncParamGetSkip = 17,
  kVEncParamKeyInterval = 19,
  kVEncParamGetFrameType = 20,
  kVEncParamGetGopIndex = 21,
  kVEncParamGetFrameIndex = 22,
  kVEncParamSize = 25,
  kVEncParamMinQp = 28,
  kVEncParamMaxQp = 29,
  kVEncParamLayered = 38,
  kVEncParamVariableRate = 39,
};
