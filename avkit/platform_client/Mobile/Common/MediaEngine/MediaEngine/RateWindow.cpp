/*
 * Keeps one sum per time index in a ring and a running total, so reading does not add up the
 * slots; Add and Value both place the window first, then move it forward, never back.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/RateWindow.h"

#include <cmath>

CRateWindow::CRateWindow(int32_t n, float scale)
    : m_nSlots(static_cast<uint32_t>(n > 0 ? n : 1) + 1),
      m_slots(m_nSlots, 0),
      m_scale(scale / static_cast<float>(n > 0 ? n : 1)) {}

void CRateWindow::Start(uint32_t t) {
  if (m_bStarted) return;
  m_bStarted = true;
  m_first = t - m_nSlots + 1;
}

void CRateWindow::Advance(uint32_t t) {
  const uint32_t newFirst = t - m_nSlots + 1;
  if (static_cast<int32_t>(t - m_nSlots - m_first) < 0) return;
  // Each step clears the oldest slot. Once the total is 0 the loop stops and the window jumps
  // ahead, so a long idle gap costs at most one pass.
  while (m_first != newFirst && m_sum != 0) {
    m_sum -= m_slots[m_head];
    m_slots[m_head] = 0;
    m_head = (m_head + 1) % m_nSlots;
    ++m_first;
  }
  m_first = newFirst;
}

void CRateWindow::Add(int32_t value, uint32_t t) {
  Start(t);
  if (static_cast<int32_t>(t - m_first) < 0) return;
  Advance(t);
  const uint32_t slot = (m_head + (t - m_first)) % m_nSlots;
  m_slots[slot] += value;
  m_sum += value;
}

uint32_t CRateWindow::Value(uint32_t t) {
  Start(t);
  Advance(t);
  const double scaled = std::round(static_cast<double>(m_sum) * m_scale);
  return scaled > 0 ? static_cast<uint32_t>(scaled) : 0;
}
