#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"

#include <atomic>

namespace corvane::av {

namespace {
std::atomic<AVTimeRecord*> g_timeRecord{nullptr};
std::mutex g_timeRecordLock;
}  // namespace

AVTimeRecord* AVTimeRecord::GetInstance() {
  if (AVTimeRecord* made = g_timeRecord.load()) return made;
  std::lock_guard<std::mutex> guard(g_timeRecordLock);
  if (!g_timeRecord.load()) g_timeRecord.store(new AVTimeRecordImpl());
  return g_timeRecord.load();
}

void AVTimeRecord::Release() {
  // The recorder is emptied, not freed: room threads that still stamp a
  // point while the context goes must not find it deleted.
  std::lock_guard<std::mutex> guard(g_timeRecordLock);
  if (AVTimeRecord* made = g_timeRecord.load()) static_cast<AVTimeRecordImpl*>(made)->Clear();
}

void AVTimeRecordImpl::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_points.clear();
}

void AVTimeRecordImpl::Mark(uint32_t event, uint32_t subCode, uint32_t timeMs) {
  std::lock_guard<std::mutex> guard(m_lock);
  AVTimePoint& point = m_points[{event, subCode}];
  if (point.u64Count == 0) point.dwFirstMs = timeMs;
  point.dwLastMs = timeMs;
  ++point.u64Count;
}

AVTimePoint AVTimeRecordImpl::Get(uint32_t event, uint32_t subCode) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_points.find({event, subCode});
  return it == m_points.end() ? AVTimePoint() : it->second;
}

}  // namespace corvane::av
