/*
 * Keeps the latest stamps of every timed path in one process-wide table. kPaths translates a path
 * code into a row of times_ and a point code into a column, and each operation goes through that
 * lookup, so unknown codes end there. A run is a Reset, a SetTime for each point, then IsComplete
 * and GetTimes to take it out. The public operations lock AVTimeLock themselves, and callers may
 * already hold it.
 */
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"

namespace corvane::av {

namespace avtimerecord_detail {

// Row order fixes the rows of times_, and the order of the points is the time order that
// IsComplete demands. Example: path 400 is row 4 and point 403 is its column 3, so that stamp
// lives in times_[4][3].
const AVTimePathInfo kPaths[kAVTimePathCount] = {
    {kAVTimePathInitDevice, "PathInitDevice", 4, {0, 1, 2, 3}},
    {kAVTimePathUninitDevice, "PathUninitDevice", 4, {0, 1, 2, 3}},
    {kAVTimePathStartContext, "PathStartContext", 2, {200, 201}},
    {kAVTimePathDownloadWebAVParam, "PathDownloadWebAVParam", 2, {300, 301}},
    {kAVTimePathEnterRoom, "PathEnterRoom", 6, {400, 401, 402, 403, 404, 405}},
    {kAVTimePathSendFirstAudioPkg, "PathSendFirstAudioPkg", 3, {500, 501, 502}},
    {kAVTimePathRecvFirstAudioPkg, "PathRecvFirstAudioPkg", 2, {600, 601}},
    {kAVTimePathSendFirstCameraVideoPkg, "PathSendFirstCameraVideoPkg", 8, {700, 701, 702, 703, 704, 705, 706, 707}},
    {kAVTimePathRecvFirstCameraVideoPkg, "PathRecvFirstCameraVideoPkg", 3, {800, 801, 802}},
    {kAVTimePathRecvFirstCameraVideoFrame, "PathRecvFirstCameraVideoFrame", 4, {900, 901, 902, 903}},
    {kAVTimePathExitRoom, "PathExitRoom", 6, {1000, 1001, 1002, 1003, 1004, 1005}},
    {kAVTimePathStopContext, "PathStopContext", 2, {1100, 1101}},
    {kAVTimePathSemiAutoRecvFirstCameraVideoFrame, "PathSemiAutoRecvFirstCameraVideoFrame", 3, {1300, 1301, 1302}},
};

int PathIndex(uint32_t path) {
  for (size_t i = 0; i < kAVTimePathCount; ++i) {
    if (kPaths[i].path == path) return static_cast<int>(i);
  }
  return -1;
}

int PointIndex(const AVTimePathInfo& info, uint32_t point) {
  // Stops at info.count because the unused entries of points are 0, which is a real code for paths
  // 100 and 150. Searching all eight would let point 0 match column 2 of path 200.
  for (uint32_t i = 0; i < info.count; ++i) {
    if (info.points[i] == point) return static_cast<int>(i);
  }
  return -1;
}

AVTimeRecord* g_record = nullptr;

}  // namespace avtimerecord_detail

namespace atr = avtimerecord_detail;

const AVTimePathInfo* AVTimeFindPath(uint32_t path) {
  const int index = atr::PathIndex(path);
  return index < 0 ? nullptr : &atr::kPaths[index];
}

std::recursive_mutex& AVTimeLock() {
  // Never destroyed: threads that outlive the statics may still stamp.
  static std::recursive_mutex* const lock = new std::recursive_mutex();
  return *lock;
}

AVTimeRecord* AVTimeRecord::GetInstance() {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  if (!atr::g_record) atr::g_record = new AVTimeRecordImpl();
  return atr::g_record;
}

void AVTimeRecord::DestroyInstance() {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  delete atr::g_record;
  atr::g_record = nullptr;
}

// Takes no lock of its own; the callers hold AVTimeLock while they use the returned row.
uint32_t* AVTimeRecordImpl::Slots(uint32_t path) {
  const int index = atr::PathIndex(path);
  return index < 0 ? nullptr : times_[index];
}

void AVTimeRecordImpl::Reset(uint32_t path) {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  if (uint32_t* slots = Slots(path)) {
    for (size_t i = 0; i < kAVTimePointsMax; ++i) slots[i] = 0;
  }
}

void AVTimeRecordImpl::SetTime(uint32_t path, uint32_t point, uint32_t time) {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  const AVTimePathInfo* info = AVTimeFindPath(path);
  const int index = info ? atr::PointIndex(*info, point) : -1;
  if (index < 0) return;
  // Slots can't be null here: it searches the same table in which AVTimeFindPath has just found
  // the path.
  uint32_t& slot = Slots(path)[index];
  // The first stamp wins: 7000 followed by 7300 leaves 7000. A time of 0 leaves the point
  // unstamped.
  if (slot == 0) slot = time;
}

bool AVTimeRecordImpl::IsComplete(uint32_t path) {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  const AVTimePathInfo* info = AVTimeFindPath(path);
  if (!info) return false;
  const uint32_t* slots = Slots(path);
  for (uint32_t i = 0; i < info->count; ++i) {
    if (slots[i] == 0) return false;
    // Equal neighbours pass, since two steps can fall in the same millisecond: {1000, 1000} is
    // complete, {1000, 999} is not.
    if (i > 0 && slots[i] < slots[i - 1]) return false;
  }
  return true;
}

void AVTimeRecordImpl::GetTimes(AVTimeSet* out, uint32_t path) {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  const AVTimePathInfo* info = AVTimeFindPath(path);
  // On this return `out` keeps its old content, so callers should start from an empty set or check
  // the path first.
  if (!out || !info) return;
  const uint32_t* slots = Slots(path);
  *out = AVTimeSet();
  out->count = info->count;
  // Entries past count stay 0 from the assignment above.
  for (uint32_t i = 0; i < info->count; ++i) out->times[i] = slots[i];
}

uint32_t AVTimeRecordImpl::GetTime(uint32_t path, uint32_t point) {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  if (path == kAVTimePathInitDevice || path == kAVTimePathUninitDevice) return 0;
  const AVTimePathInfo* info = AVTimeFindPath(path);
  const int index = info ? atr::PointIndex(*info, point) : -1;
  return index < 0 ? 0 : Slots(path)[index];
}

void AVTimeRecordSetTime(uint32_t path, uint32_t point, uint32_t time) {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  AVTimeRecord::GetInstance()->SetTime(path, point, time);
}

}  // namespace corvane::av
