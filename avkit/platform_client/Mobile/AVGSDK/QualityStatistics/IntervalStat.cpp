/*
 * Counts items and bytes as they arrive and turns them, one window at a time, into a snapshot from
 * which the getters derive rates and averages. Add feeds two atomic counters, and
 * CloseWindowLocked empties them into the m_dwLast fields and the totals. The mode decides which
 * call may close a window, and m_lock guards the window start, the snapshot and the totals.
 */
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"

#include "avkit/XPlatform/xputil/xpbase.h"

namespace intervalstat {
constexpr uint32_t kSelfClosingWindowMs = 2000;
constexpr uint32_t kUpdatedWindowMs = 1000;
uint32_t tick() { return static_cast<uint32_t>(xp_gettickcount()); }
}  // namespace intervalstat

CIntervalStat::CIntervalStat(uint8_t mode) : m_dwStart(intervalstat::tick()), m_cMode(mode) {}

void CIntervalStat::Add(uint32_t length) {
  m_nBytes.fetch_add(static_cast<int32_t>(length), std::memory_order_relaxed);
  m_nItems.fetch_add(1, std::memory_order_relaxed);
  CheckWindow();
}

void CIntervalStat::CheckWindow() {
  if (m_cMode != 1) return;
  const uint32_t now = intervalstat::tick();
  std::lock_guard<std::mutex> lock(m_lock);
  // Unsigned subtraction gives the right age across a tick wrap: from 0xFFFFFF00 to 0x00000800 it
  // is 0x900, or 2304 ms, so the window closes.
  if (now - m_dwStart >= intervalstat::kSelfClosingWindowMs) CloseWindowLocked(now);
}

void CIntervalStat::Update() {
  if (m_cMode != 0) return;
  const uint32_t now = intervalstat::tick();
  std::lock_guard<std::mutex> lock(m_lock);
  if (now - m_dwStart >= intervalstat::kUpdatedWindowMs) CloseWindowLocked(now);
}

// Needs m_lock held. The stored length is the real age, which can exceed the limit because a
// window closes only when some call checks it.
void CIntervalStat::CloseWindowLocked(uint32_t now) {
  m_dwLastLength = now - m_dwStart;
  m_dwStart = now;
  const int32_t items = m_nItems.exchange(0, std::memory_order_relaxed);
  const int32_t bytes = m_nBytes.exchange(0, std::memory_order_relaxed);
  m_dwLastItems = static_cast<uint32_t>(items);
  m_dwLastBytes = static_cast<uint32_t>(bytes);
  m_nTotalItems += items;
  m_nTotalBytes += bytes;
}

uint32_t CIntervalStat::GetCountRate(uint32_t scale) {
  CheckWindow();
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_dwLastLength == 0) return 0;
  // The product is formed in 64 bits before the division: 150 items in 2500 ms at scale 1 give 60.
  return static_cast<uint32_t>(uint64_t{scale} * m_dwLastItems * 1000 / m_dwLastLength);
}

uint32_t CIntervalStat::GetByteRate(uint32_t scale) {
  CheckWindow();
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_dwLastLength == 0) return 0;
  return static_cast<uint32_t>(uint64_t{scale} * m_dwLastBytes * 1000 / m_dwLastLength);
}

uint32_t CIntervalStat::GetAverageSize(uint32_t scale) {
  CheckWindow();
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_dwLastItems == 0) return 0;
  return static_cast<uint32_t>(uint64_t{m_dwLastBytes} * scale / m_dwLastItems);
}

// Items of the window that is still open are not in the total yet.
int32_t CIntervalStat::GetTotalCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_nTotalItems;
}

int32_t CIntervalStat::GetTotalBytes() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_nTotalBytes;
}

void CIntervalStat::ResetTotalCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_nTotalItems = 0;
}
