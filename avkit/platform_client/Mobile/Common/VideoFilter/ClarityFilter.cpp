#include "avkit/platform_client/Mobile/Common/VideoFilter/ClarityFilter.h"

void CClarityFilter::Reset(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  m_uLevel = 0;
  m_fBrightnessWeight = 0.7f;
}

void CClarityFilter::SetParams(unsigned level, float qp) {
  m_uLevel = level;
  m_fQp = qp;
}

void CClarityFilter::SetBrightnessWeight(float weight) {
  m_fBrightnessWeight = (weight >= 0.2f && weight <= 1.5f) ? weight : 0.7f;
}

int CClarityFilter::Process(uint8_t*) { return 0; }

int CClarityFilter::ProcessAdaptive(uint8_t*) { return 0; }
