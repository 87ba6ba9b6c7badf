// The encoder override file: a developer file "aConfig.txt" that, when it
// is in the application's documents directory, overrides the video encoder
// parameters that the session hands on. One "Key=value" a line, keys
// compared exactly, values read as decimal numbers.
#pragma once

#include <cstdint>

// The main stream's parameters that the file may override.
struct tagAVGMainEncParam {
  int32_t Codec = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BR = 0;
  int32_t FPS = 0;
  int32_t GopType = 0;
  int32_t GOP = 0;
  int32_t Revuz = 0;
  int32_t HwEnc = 0;
  int32_t MINQP = 0;
  int32_t MAXQP = 0;
  int32_t RcVbvRate = 0;
};

// The small stream's parameters that the file may override.
struct tagAVGMiniEncParam {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BR = 0;
  int32_t FPS = 0;
  int32_t GopType = 0;
  int32_t HwEnc = 0;
};

// The caller's records; either may be absent (null).
struct tagAVGEncParamSet {
  tagAVGMainEncParam* pMain = nullptr;
  tagAVGMiniEncParam* pMini = nullptr;
};

inline constexpr const char* kEncoderOverrideFileName = "aConfig.txt";

// Applies the documents directory's "aConfig.txt" to the records of the
// set that are present; a missing file changes nothing. Answers 1.
int ApplyEncoderOverrideFile(const tagAVGEncParamSet& set);
