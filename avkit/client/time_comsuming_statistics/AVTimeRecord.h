// corvane::av::AVTimeRecord: the process-wide recorder of time points the
// room layer marks (an audio or video packet sent or received, a room
// entered), by event code and sub-code.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace corvane::av {

struct AVTimePoint {
  uint32_t dwFirstMs = 0;
  uint32_t dwLastMs = 0;
  uint64_t u64Count = 0;
};

class AVTimeRecord {
 public:
  virtual ~AVTimeRecord() = default;
  // The recorder, made empty on first use.
  static AVTimeRecord* GetInstance();
  // Destroys the recorder (nothing when none exists).
  static void Release();

  virtual void Mark(uint32_t event, uint32_t subCode, uint32_t timeMs) = 0;
  // The point of (event, sub-code); all zero when never marked.
  virtual AVTimePoint Get(uint32_t event, uint32_t subCode) = 0;
};

class AVTimeRecordImpl : public AVTimeRecord {
 public:
  void Mark(uint32_t event, uint32_t subCode, uint32_t timeMs) override;
  AVTimePoint Get(uint32_t event, uint32_t subCode) override;

 private:
  std::mutex m_lock;
  std::map<std::pair<uint32_t, uint32_t>, AVTimePoint> m_points;
};

}  // namespace corvane::av
