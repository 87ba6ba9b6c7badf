// CClarityFilter: the luma clarity filter the encoder controller runs on
// the pictures it encodes on mid-range devices. For now the filter is never
// enabled: it keeps its size and settings and both passes leave the picture
// as it is and answer 0.
#pragma once

#include <cstdint>

class CClarityFilter {
 public:
  CClarityFilter() = default;

  void Reset(int width, int height);
  void SetParams(unsigned level, float qp);
  void SetBrightnessWeight(float weight);
  int Process(uint8_t* luma);
  int ProcessAdaptive(uint8_t* luma);

 private:
  int m_nWidth = 0;
  int m_nHeight = 0;
  unsigned m_uLevel = 0;
  float m_fQp = 0.0f;
  float m_fBrightnessWeight = 0.7f;
};
