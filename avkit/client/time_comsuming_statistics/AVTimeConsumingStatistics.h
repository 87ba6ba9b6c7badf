// corvane::av::AVTimeConsumingStatistics: the archive of completed runs of
// the AV kit's timed flows (the paths of the time record), reported to the
// AV log when the context has stopped: each archived run with its points
// and durations, then each path's sum and average.
//
// A run is archived when its path restarts, and only when complete (every
// point stamped and in order); the flow's code restarts a path with
// AVTimePathStart and stamps its later points with AVTimePathStamp, both
// on the monotonic clock and under the time objects' lock.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"

namespace corvane::av {

// The durations of one run, in the path's field order (at most six; paths
// 100 and 150 report only their total in the sum and average).
struct AVTimeConsuming {
  uint32_t values[6] = {};
};

class AVTimeConsumingStatistics {
 public:
  virtual ~AVTimeConsumingStatistics() = default;
  // Made empty on first call; DestroyInstance deletes it and the next
  // GetInstance makes a fresh one.
  static AVTimeConsumingStatistics* GetInstance();
  static void DestroyInstance();

  // Empties the path's archive.
  virtual void Clear(uint32_t path) = 0;
  // Appends a copy of the run (a null run or an unknown path is ignored).
  virtual void Add(const AVTimeSet* times, uint32_t path) = 0;
  // Logs every archived run of the path and its sum and average, and
  // fills both; nothing when an output is null, the path is 0 or it has no
  // archived run.
  virtual void CalcAllTimeConsuming(AVTimeConsuming* sum, AVTimeConsuming* average, uint32_t path) = 0;
};

class AVTimeConsumingStatisticsImpl : public AVTimeConsumingStatistics {
 public:
  void Clear(uint32_t path) override;
  void Add(const AVTimeSet* times, uint32_t path) override;
  void CalcAllTimeConsuming(AVTimeConsuming* sum, AVTimeConsuming* average, uint32_t path) override;

 private:
  std::vector<AVTimeSet> runs_[kAVTimePathCount];
};

// One run's durations, logged; false (nothing filled or logged) for a null
// argument, path 0 or an unknown path.
bool CalcTimeConsuming(AVTimeConsuming* out, const AVTimeSet* times, uint32_t path);

// Restarts `path` now: a complete previous run is archived, the path is
// reset and its start point (0 for paths 100 and 150, the path itself
// otherwise) is stamped.
void AVTimePathStart(uint32_t path);
// Stamps `point` of `path` now (kept only when not yet stamped).
void AVTimePathStamp(uint32_t path, uint32_t point);

}  // namespace corvane::av
