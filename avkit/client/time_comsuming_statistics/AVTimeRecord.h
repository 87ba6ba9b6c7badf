// corvane::av::AVTimeRecord: the process-wide recorder of time points the
// context and the room layer mark (a context started, an audio or video
// packet sent or received, a room entered), by path and point.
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
  // Forgets every point: the recorder is as made (nothing when none
  // exists). The object itself stays for the process.
  static void Release();

  virtual void Mark(uint32_t event, uint32_t subCode, uint32_t timeMs) = 0;
  // The point of (event, sub-code); all zero when never marked.
  virtual AVTimePoint Get(uint32_t event, uint32_t subCode) = 0;
};

class AVTimeRecordImpl : public AVTimeRecord {
 public:
  void Mark(uint32_t event, uint32_t subCode, uint32_t timeMs) override;
  AVTimePoint Get(uint32_t event, uint32_t subCode) override;
  void Clear();

 private:
  std::mutex m_lock;
  std::map<std::pair<uint32_t, uint32_t>, AVTimePoint> m_points;
};

}  // namespace corvane::av
