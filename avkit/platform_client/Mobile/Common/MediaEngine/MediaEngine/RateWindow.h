// CRateWindow: a sliding-window sum over the last n time indexes (ms for
// the audio sink's send rates), read scaled: with n = 400 and the scale
// 1000 / 1024 its value is about kilobytes per second over the last
// 400 ms. Time indexes are 32-bit ticks compared modulo 2^32, so the window
// keeps working across the tick's wrap. Used by one thread.
#pragma once

#include <cstdint>
#include <vector>

class CRateWindow {
 public:
  CRateWindow(int32_t n, float scale);

  // Adds `value` at time index `t`; ignored when t is before the window.
  void Add(int32_t value, uint32_t t);
  // The window's sum at `t`, times scale / n, rounded to the nearest.
  uint32_t Value(uint32_t t);

 private:
  // Drops the slots that fall out of the window ending at `t`.
  void Advance(uint32_t t);
  // The first use places the window so that it ends at `t`.
  void Start(uint32_t t);

  uint32_t m_nSlots;
  std::vector<int32_t> m_slots;
  int64_t m_sum = 0;
  uint32_t m_first = 0;
  uint32_t m_head = 0;
  float m_scale;
  bool m_bStarted = false;
};
