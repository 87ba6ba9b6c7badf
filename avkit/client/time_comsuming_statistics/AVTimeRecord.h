// corvane::av::AVTimeRecord: the process-wide time record of the AV kit's
// timed flows. Each flow is a path with a fixed list of points (starting
// the context: 200 start, 201 end; entering a room: 400 ... 405; ...); a
// point is a uint32 of the monotonic clock in milliseconds, 0 while not
// stamped, and keeps its first value until the path is reset.
//
// Stamps come from the main thread, the capture queue and the room's task
// threads, and the context destroys the record: every operation, the
// creation and DestroyInstance take one process-wide lock (AVTimeLock).
// Code off the main thread stamps through AVTimeRecordSetTime, which holds
// that lock from finding the instance to the stamp, so it never writes a
// record being destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace corvane::av {

// The paths.
inline constexpr uint32_t kAVTimePathInitDevice = 100;
inline constexpr uint32_t kAVTimePathUninitDevice = 150;
inline constexpr uint32_t kAVTimePathStartContext = 200;
inline constexpr uint32_t kAVTimePathDownloadWebAVParam = 300;
inline constexpr uint32_t kAVTimePathEnterRoom = 400;
inline constexpr uint32_t kAVTimePathSendFirstAudioPkg = 500;
inline constexpr uint32_t kAVTimePathRecvFirstAudioPkg = 600;
inline constexpr uint32_t kAVTimePathSendFirstCameraVideoPkg = 700;
inline constexpr uint32_t kAVTimePathRecvFirstCameraVideoPkg = 800;
inline constexpr uint32_t kAVTimePathRecvFirstCameraVideoFrame = 900;
inline constexpr uint32_t kAVTimePathExitRoom = 1000;
inline constexpr uint32_t kAVTimePathStopContext = 1100;
inline constexpr uint32_t kAVTimePathSemiAutoRecvFirstCameraVideoFrame = 1300;

inline constexpr size_t kAVTimePathCount = 13;
inline constexpr size_t kAVTimePointsMax = 8;

// One path's points in their order (2, 3, 4, 6 or 8 of them).
struct AVTimeSet {
  uint32_t count = 0;
  uint32_t times[kAVTimePointsMax] = {};
};

// A path: its code, its name in the log and its point codes in order
// (0 to 3 for paths 100 and 150, the path's own codes otherwise).
struct AVTimePathInfo {
  uint32_t path;
  const char* name;
  uint32_t count;
  uint32_t points[kAVTimePointsMax];
};

// The path's description; null for an unknown path.
const AVTimePathInfo* AVTimeFindPath(uint32_t path);
// The lock of both process-wide time objects (recursive: a restart holds
// it across the record and the statistics).
std::recursive_mutex& AVTimeLock();

class AVTimeRecord {
 public:
  virtual ~AVTimeRecord() = default;
  // The record, made zero-filled on first call.
  static AVTimeRecord* GetInstance();
  // Deletes the record; the next GetInstance makes a fresh one.
  static void DestroyInstance();

  // Every point of the path becomes 0 (an unknown path is ignored).
  virtual void Reset(uint32_t path) = 0;
  // The point takes `time` only while it is 0; unknown paths and points
  // are ignored.
  virtual void SetTime(uint32_t path, uint32_t point, uint32_t time) = 0;
  // Every point stamped, each at least the one before it.
  virtual bool IsComplete(uint32_t path) = 0;
  // The path's points into `out` (nothing for a null out or unknown path).
  virtual void GetTimes(AVTimeSet* out, uint32_t path) = 0;
  // One point; 0 for unknown paths and points and for every point of the
  // device paths 100 and 150 (read those with GetTimes).
  virtual uint32_t GetTime(uint32_t path, uint32_t point) = 0;
};

class AVTimeRecordImpl : public AVTimeRecord {
 public:
  void Reset(uint32_t path) override;
  void SetTime(uint32_t path, uint32_t point, uint32_t time) override;
  bool IsComplete(uint32_t path) override;
  void GetTimes(AVTimeSet* out, uint32_t path) override;
  uint32_t GetTime(uint32_t path, uint32_t point) override;

 private:
  // The path's points, null for an unknown path.
  uint32_t* Slots(uint32_t path);

  uint32_t times_[kAVTimePathCount][kAVTimePointsMax] = {};
};

// Stamps a point of the process-wide record under the lock.
void AVTimeRecordSetTime(uint32_t path, uint32_t point, uint32_t time);

}  // namespace corvane::av
