// corvane::av::AVTimeConsumingStatistics: the archive of completed runs of
// the AV kit's timed flows (paths of the time record: starting the context
// 200, the configuration download 300, entering a room 400, ... stopping
// 1100), reported to the log when the context has stopped.
//
// Until the time statistics are built this is their stand-in: starting a
// path marks its start point in the time record and archives nothing, so
// Clear has nothing to empty and CalcAllTimeConsuming finds no run (its
// outputs are left as they are and nothing is logged).
#pragma once

#include <cstdint>

namespace corvane::av {

// The paths of the time record.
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

// One duration per field of a path's time-consuming record (at most six).
struct AVTimeConsuming {
  uint32_t values[6] = {};
};

class AVTimeConsumingStatistics {
 public:
  virtual ~AVTimeConsumingStatistics() = default;
  // Made on first use; DestroyInstance forgets the archive.
  static AVTimeConsumingStatistics* GetInstance();
  static void DestroyInstance();

  // Empties the path's archive.
  virtual void Clear(uint32_t path) = 0;
  // Logs every archived run of the path and its sum and average; nothing
  // when an output is null, the path is 0 or it has no run.
  virtual void CalcAllTimeConsuming(AVTimeConsuming* sum, AVTimeConsuming* average, uint32_t path) = 0;
};

// Restarts `path` now: its start point (0 for paths 100 and 150, the path
// itself otherwise) is stamped.
void AVTimePathStart(uint32_t path);
// Stamps `point` of `path` now.
void AVTimePathStamp(uint32_t path, uint32_t point);

}  // namespace corvane::av
