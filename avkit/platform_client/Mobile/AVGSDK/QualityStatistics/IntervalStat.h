// CIntervalStat: a thread-safe rate counter over short windows (items and
// bytes per second, average item size, totals) for packet and byte rates.
// Mode 1 closes its window by itself, on Add and on every read, once it is
// 2000 ms old; mode 0 closes it only through Update, once it is 1000 ms
// old. Reads report the last closed window. Ticks are the kit's monotonic
// milliseconds (xp_gettickcount), compared modulo 2^32.
//
// Add may race with a window close from another thread: the current
// counters are atomic, so a sample lands whole in one window or the next.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class CIntervalStat {
 public:
  explicit CIntervalStat(uint8_t mode);
  CIntervalStat(const CIntervalStat&) = delete;
  CIntervalStat& operator=(const CIntervalStat&) = delete;

  void Add(uint32_t length);
  // Mode 1: closes the window once it is 2000 ms old.
  void CheckWindow();
  // Mode 0: closes the window once it is 1000 ms old.
  void Update();

  // scale x items x 1000 / window length (0 for an empty length).
  uint32_t GetCountRate(uint32_t scale);
  // scale x bytes x 1000 / window length.
  uint32_t GetByteRate(uint32_t scale);
  // bytes x scale / items (0 without items).
  uint32_t GetAverageSize(uint32_t scale);
  int32_t GetTotalCount();
  int32_t GetTotalBytes();
  void ResetTotalCount();

 private:
  void CloseWindowLocked(uint32_t now);

  std::atomic<int32_t> m_nBytes{0};
  std::atomic<int32_t> m_nItems{0};
  uint32_t m_dwStart = 0;
  uint32_t m_dwLastBytes = 0;
  uint32_t m_dwLastItems = 0;
  uint32_t m_dwLastLength = 0;
  int32_t m_nTotalItems = 0;
  int32_t m_nTotalBytes = 0;
  std::mutex m_lock;
  const uint8_t m_cMode;
};
