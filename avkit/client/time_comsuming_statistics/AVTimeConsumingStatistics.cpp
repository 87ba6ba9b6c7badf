/*
 * Archives completed runs of the timed paths and turns them into log lines of durations, sums and
 * averages. AVTimePathStart moves the record's finished run into runs_, resets the path and stamps
 * its start; AVTimePathStamp adds the later points. CalcAllTimeConsuming copies a path's archive,
 * passes each run through CalcTimeConsuming, which logs it, then writes the sum and average lines.
 * One kReports row per path decides what is subtracted and in which order it is printed. The
 * instance pointer and the archive share AVTimeLock with the record.
 */
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"

#include <cstdio>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace corvane::av {

namespace avtimestat_detail {

constexpr const char* kSource = "client/time_comsuming_statistics";
constexpr const char* kModule = "Client";
constexpr int kLogDetail = 4;
// Goes into Field::from. CalcTimeConsuming tests only `from`, so the `to` of such an entry is not
// used as an index.
constexpr int kZero = -1;

// A duration: point `to` minus point `from` (indexes in the path's order),
// or a field that stays 0.
struct Field {
  int from;
  int to;
};

// How a path's runs are measured and written.
struct Report {
  uint32_t path;
  uint32_t field_count;
  // The position in this array is also the position in AVTimeConsuming::values; run_fields and
  // sum_fields hold such positions, not point indexes.
  Field fields[6];
  // The run line: its points, then its durations, in the text's order.
  const char* run_format;
  // At most 8 points and 6 durations, together the 14 values that WriteLine can pass to a format.
  uint32_t run_point_count;
  // Indexes into AVTimeSet::times. They follow the wording of run_format, which names the end
  // right after the start, while the path keeps its end point last.
  int run_points[8];
  uint32_t run_field_count;
  int run_fields[6];
  // The sum and average lines: the summed durations in the text's order.
  const char* sum_format;
  const char* average_format;
  // Counts the values of both sum_format and average_format, so the two texts must name the same
  // durations in the same order.
  uint32_t sum_field_count;
  int sum_fields[6];
};

// Needs kAVTimePathCount rows, since PathIndex reads that many, and a row's position selects its
// runs_ archive. Each format must have as many %4u as its counts say. Example for path 400 with
// points 1000, 1010, 1050, 1060, 1200, 1210: the fields give {40, 140, 210}; the run line prints
// 1000, 1210, 1010, 1050, 1060, 1200, then total 210, 40 and 140. In path 1000 the two kZero
// fields are left out of the run line but appear as 0 in the sum and average lines.
const Report kReports[] = {
    {kAVTimePathInitDevice, 6, {{0, 1}, {2, 3}, {kZero, kZero}, {kZero, kZero}, {kZero, kZero}, {0, 3}},
     "AVTIME PathInitDevice. Time: init_audio_device_start = %4u, init_audio_device_end = %4u, "
     "init_video_device_start = %4u, init_video_device_end = %4u. TimeConsuming: total = %4u, "
     "init_audio_device = %4u, init_video_device = %4u.",
     4, {0, 1, 2, 3}, 3, {5, 0, 1},
     "AVTIME PathInitDevice. TimeConsumingSum    : total = %4u.",
     "AVTIME PathInitDevice. TimeConsumingAverage: total = %4u.", 1, {5}},
    {kAVTimePathUninitDevice, 3, {{0, 1}, {2, 3}, {0, 3}},
     "AVTIME PathUninitDevice. Time:  uninit_audio_device_start = %4u, uninit_audio_device_end = %4u, "
     "uninit_video_device_start = %4u, uninit_video_device_end = %4u. TimeConsuming: total = %4u, "
     "uninit_audio_device = %4u, uninit_video_device = %4u.",
     4, {0, 1, 2, 3}, 3, {2, 0, 1},
     "AVTIME PathUninitDevice. TimeConsumingSum    : total = %4u.",
     "AVTIME PathUninitDevice. TimeConsumingAverage: total = %4u.", 1, {2}},
    {kAVTimePathStartContext, 1, {{0, 1}},
     "AVTIME PathStartContext. Time:  start = %4u, end = %4u. TimeConsuming: total = %4u.", 2, {0, 1}, 1, {0},
     "AVTIME PathStartContext. TimeConsumingSum    : total = %4u.",
     "AVTIME PathStartContext. TimeConsumingAverage: total = %4u.", 1, {0}},
    {kAVTimePathDownloadWebAVParam, 1, {{0, 1}},
     "AVTIME PathDownloadWebAVParam. Time:  start = %4u, end = %4u. TimeConsuming: total = %4u.", 2, {0, 1}, 1, {0},
     "AVTIME PathDownloadWebAVParam. TimeConsumingSum    : total = %4u.",
     "AVTIME PathDownloadWebAVParam. TimeConsumingAverage: total = %4u.", 1, {0}},
    {kAVTimePathEnterRoom, 3, {{1, 2}, {3, 4}, {0, 5}},
     "AVTIME PathEnterRoom. Time:  start = %4u, end = %4u, request_int_svr_conn_info_start = %4u, "
     "request_int_svr_conn_info_end = %4u, request_enter_room_start = %4u, request_enter_room_end = %4u. "
     "TimeConsuming: total = %4u, request_int_svr_conn_info = %4u, request_enter_room = %4u.",
     6, {0, 5, 1, 2, 3, 4}, 3, {2, 0, 1},
     "AVTIME PathEnterRoom. TimeConsumingSum    : total = %4u, request_int_svr_conn_info = %4u, "
     "request_enter_room = %4u.",
     "AVTIME PathEnterRoom. TimeConsumingAverage: total = %4u, request_int_svr_conn_info = %4u, "
     "request_enter_room = %4u.",
     3, {2, 0, 1}},
    {kAVTimePathSendFirstAudioPkg, 2, {{0, 1}, {0, 2}},
     "AVTIME PathSendFirstAudioPkg. Time:  start = %4u, end = %4u, ready_end = %4u. TimeConsuming: total = %4u, "
     "ready = %4u.",
     3, {0, 2, 1}, 2, {1, 0},
     "AVTIME PathSendFirstAudioPkg. TimeConsumingSum    : total = %4u, ready = %4u.",
     "AVTIME PathSendFirstAudioPkg. TimeConsumingAverage: total = %4u, ready = %4u.", 2, {1, 0}},
    {kAVTimePathRecvFirstAudioPkg, 1, {{0, 1}},
     "AVTIME PathRecvFirstAudioPkg. Time:  start = %4u, end = %4u. TimeConsuming: total = %4u.", 2, {0, 1}, 1, {0},
     "AVTIME PathRecvFirstAudioPkg. TimeConsumingSum    : total = %4u.",
     "AVTIME PathRecvFirstAudioPkg. TimeConsumingAverage: total = %4u.", 1, {0}},
    {kAVTimePathSendFirstCameraVideoPkg, 6, {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {5, 6}, {0, 7}},
     "AVTIME PathSendFirstCameraVideoPkg. Time:  start = %4u, end = %4u, open_camera_end = %4u, "
     "request_switch_to_video_state_start = %4u, request_switch_to_video_state_end = %4u, "
     "capture_first_frame_end = %4u, recv_encode_video_qos_end = %4u, start_video_encoder = %4u. "
     "TimeConsuming: total = %4u, open_camera = %4u, request_switch_to_video_state = %4u, "
     "capture_first_frame = %4u, recv_encode_video_qos = %4u, start_video_encoder = %4u.",
     8, {0, 7, 2, 1, 3, 4, 5, 6}, 6, {5, 0, 1, 2, 3, 4},
     "AVTIME PathSendFirstCameraVideoPkg. TimeConsumingSum    : total = %4u, open_camera = %4u, "
     "request_switch_to_video_state = %4u, capture_first_frame = %4u, recv_encode_video_qos = %4u, "
     "start_video_encoder = %4u.",
     "AVTIME PathSendFirstCameraVideoPkg. TimeConsumingAverage: total = %4u, open_camera = %4u, "
     "request_switch_to_video_state = %4u, capture_first_frame = %4u, recv_encode_video_qos = %4u, "
     "start_video_encoder = %4u.",
     6, {5, 0, 1, 2, 3, 4}},
    {kAVTimePathRecvFirstCameraVideoPkg, 2, {{0, 1}, {0, 2}},
     "AVTIME PathRecvFirstCameraVideoPkg. Time:  start = %4u, end = %4u, request_view_end = %4u. "
     "TimeConsuming: total = %4u, request_view = %4u.",
     3, {0, 2, 1}, 2, {1, 0},
     "AVTIME PathRecvFirstCameraVideoPkg. TimeConsumingSum    : total = %4u, request_view = %4u.",
     "AVTIME PathRecvFirstCameraVideoPkg. TimeConsumingAverage: total = %4u, request_view = %4u.", 2, {1, 0}},
    {kAVTimePathRecvFirstCameraVideoFrame, 3, {{0, 1}, {1, 2}, {0, 3}},
     "AVTIME PathRecvFirstCameraVideoFrame. Time:  start = %4u, end = %4u, request_view_end = %4u, "
     "recv_first_video_pkg_end = %4u. TimeConsuming: total = %4u, request_view = %4u, "
     "recv_first_video_pkg = %4u.",
     4, {0, 3, 1, 2}, 3, {2, 0, 1},
     "AVTIME PathRecvFirstCameraVideoFrame. TimeConsumingSum    : total = %4u, request_view = %4u, "
     "recv_first_video_pkg = %4u.",
     "AVTIME PathRecvFirstCameraVideoFrame. TimeConsumingAverage: total = %4u, request_view = %4u, "
     "recv_first_video_pkg = %4u.",
     3, {2, 0, 1}},
    {kAVTimePathExitRoom, 5, {{1, 2}, {kZero, kZero}, {kZero, kZero}, {3, 4}, {0, 5}},
     "AVTIME PathExitRoom. Time:  start = %4u, end = %4u, request_exit_room_start = %4u, "
     "request_exit_room_end = %4u, uninit_room_start = %4u, uninit_room_end = %4u. TimeConsuming: total = %4u, "
     "request_exit_room = %4u, uninit_room = %4u.",
     6, {0, 5, 1, 2, 3, 4}, 3, {4, 0, 3},
     "AVTIME PathExitRoom. TimeConsumingSum    : total = %4u, request_exit_room = %4u, uninit_audio_device = %4u, "
     "uninit_video_device = %4u, uninit_room = %4u.",
     "AVTIME PathExitRoom. TimeConsumingAverage: total = %4u, request_exit_room = %4u, "
     "uninit_audio_device = %4u, uninit_video_device = %4u, uninit_room = %4u.",
     5, {4, 0, 1, 2, 3}},
    {kAVTimePathStopContext, 1, {{0, 1}},
     "AVTIME PathStopContext. Time:  start = %4u, end = %4u. TimeConsuming: total = %4u.", 2, {0, 1}, 1, {0},
     "AVTIME PathStopContext. TimeConsumingSum    : total = %4u.",
     "AVTIME PathStopContext. TimeConsumingAverage: total = %4u.", 1, {0}},
    {kAVTimePathSemiAutoRecvFirstCameraVideoFrame, 2, {{0, 1}, {0, 2}},
     "AVTIME PathSemiAutoRecvFirstCameraVideoFrame. Time:  start = %4u, end = %4u, \t\t\t\t\t  "
     "recv_first_video_pkg_end = %4u. TimeConsuming: total = %4u, recv_first_video_pkg = %4u.",
     3, {0, 2, 1}, 2, {1, 0},
     "AVTIME PathSemiAutoRecvFirstCameraVideoFrame. TimeConsumingSum    : total = %4u, "
     "recv_first_video_pkg = %4u.",
     "AVTIME PathSemiAutoRecvFirstCameraVideoFrame. TimeConsumingAverage: total = %4u, "
     "recv_first_video_pkg = %4u.",
     2, {1, 0}},
};

const Report* FindReport(uint32_t path) {
  for (const Report& report : kReports) {
    if (report.path == path) return &report;
  }
  return nullptr;
}

// The index counts rows of kReports and is meant for runs_ alone; the time record has its own
// table and its own lookup.
int PathIndex(uint32_t path) {
  for (size_t i = 0; i < kAVTimePathCount; ++i) {
    if (kReports[i].path == path) return static_cast<int>(i);
  }
  return -1;
}

// Writes one line of the report: the format takes up to fourteen %4u
// values, given in order (those past the format's are ignored).
void WriteLine(const char* function, const char* format, const uint32_t* values, uint32_t count) {
  LogWriter* writer = LogWriter::Instance();
  // Without a log writer the line is dropped; callers still get their computed results.
  if (!writer) return;
  // Values beyond `count` stay 0, so all fourteen arguments are defined whatever the format uses.
  uint32_t v[14] = {};
  for (uint32_t i = 0; i < count && i < 14; ++i) v[i] = values[i];
  char text[LogWriter::kMaxLineLength + 1];
  // The format is chosen at run time, so the full set of arguments is passed each time; printf
  // ignores surplus ones. A text longer than the buffer is cut and still terminated.
  std::snprintf(text, sizeof text, format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                v[11], v[12], v[13]);
  // The finished text goes through "%s" so that it is not read as a format again. `function` names
  // the caller, while __LINE__ is the line of this call.
  LogWriter::Print(writer, kLogDetail, kModule, kSource, __LINE__, function, "%s", text);
}

// Keeps the low 32 bits of the tick count, which wrap after about 49.7 days. A run that spans the
// wrap has a point below its predecessor, so IsComplete rejects it and it is not archived.
uint32_t NowMs() { return static_cast<uint32_t>(xp_gettickcount()); }

// Read and written under AVTimeLock.
AVTimeConsumingStatistics* g_statistics = nullptr;

}  // namespace avtimestat_detail

namespace ats = avtimestat_detail;

AVTimeConsumingStatistics* AVTimeConsumingStatistics::GetInstance() {
  // The lock covers the test and the creation, so two threads can't each make an instance. It is
  // released on return: a caller that may run alongside DestroyInstance has to hold AVTimeLock
  // while it uses the pointer, as AVTimePathStart does.
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  if (!ats::g_statistics) ats::g_statistics = new AVTimeConsumingStatisticsImpl();
  return ats::g_statistics;
}

// Takes every path's archive with it, so the reports must be written first.
void AVTimeConsumingStatistics::DestroyInstance() {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  delete ats::g_statistics;
  ats::g_statistics = nullptr;
}

void AVTimeConsumingStatisticsImpl::Clear(uint32_t path) {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  const int index = ats::PathIndex(path);
  if (index >= 0) runs_[index].clear();
}

void AVTimeConsumingStatisticsImpl::Add(const AVTimeSet* times, uint32_t path) {
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  const int index = ats::PathIndex(path);
  if (!times || index < 0) return;
  // Stores a copy, which lets AVTimePathStart pass a set that lives on its own stack.
  runs_[index].push_back(*times);
}

void AVTimeConsumingStatisticsImpl::CalcAllTimeConsuming(AVTimeConsuming* sum, AVTimeConsuming* average,
                                                         uint32_t path) {
  const char* fn = "CalcAllTimeConsuming";
  if (!sum || !average || path == 0) return;
  // The archive is copied under the lock, and the arithmetic and logging below work on the copy
  // after the lock is released. Threads that stamp points are not held up by log output, and a run
  // added meanwhile is not part of this report.
  std::vector<AVTimeSet> runs;
  {
    std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
    const int index = ats::PathIndex(path);
    if (index < 0) return;
    runs = runs_[index];
  }
  const ats::Report* report = ats::FindReport(path);
  // Every early return, here and above, leaves both outputs as the caller had them.
  if (runs.empty() || !report) return;
  AVTimeConsuming totals;
  uint32_t counted = 0;
  for (const AVTimeSet& run : runs) {
    AVTimeConsuming durations;
    // Besides filling the durations, this call writes the run's own log line, so the run lines
    // come before the sum and average.
    if (!CalcTimeConsuming(&durations, &run, path)) continue;
    // Only the durations named in sum_fields are added. For path 100 that is index 5, the total,
    // so the other entries of both results stay 0.
    for (uint32_t i = 0; i < report->sum_field_count; ++i) {
      const int field = report->sum_fields[i];
      totals.values[field] += durations.values[field];
    }
    ++counted;
  }
  // Guards the division below.
  if (counted == 0) return;
  *sum = totals;
  // Integer division drops the remainder: totals of 210 and 231 ms over two runs sum to 441 and
  // average 220.
  for (uint32_t i = 0; i < 6; ++i) average->values[i] = totals.values[i] / counted;
  uint32_t line[6] = {};
  // Puts the values into the text's order. For path 400, sum_fields {2, 0, 1} prints the total
  // first although it is stored third.
  for (uint32_t i = 0; i < report->sum_field_count; ++i) line[i] = sum->values[report->sum_fields[i]];
  ats::WriteLine(fn, report->sum_format, line, report->sum_field_count);
  for (uint32_t i = 0; i < report->sum_field_count; ++i) line[i] = average->values[report->sum_fields[i]];
  ats::WriteLine(fn, report->average_format, line, report->sum_field_count);
}

// Takes no lock, because it works only on the caller's set and the constant table. It reads points
// by position and does not look at times->count, so the set should be a complete run of this same
// path.
bool CalcTimeConsuming(AVTimeConsuming* out, const AVTimeSet* times, uint32_t path) {
  if (!out || !times || path == 0) return false;
  const ats::Report* report = ats::FindReport(path);
  if (!report) return false;
  AVTimeConsuming durations;
  for (uint32_t i = 0; i < report->field_count; ++i) {
    const ats::Field& field = report->fields[i];
    // Unsigned milliseconds; the order that IsComplete has checked for archived runs keeps `to` at
    // or above `from`.
    durations.values[i] = field.from == ats::kZero ? 0 : times->times[field.to] - times->times[field.from];
  }
  *out = durations;
  // The points come first and the durations after them, as in each run_format. Path 700 fills all
  // 14 places: 8 points and 6 durations.
  uint32_t line[14] = {};
  uint32_t n = 0;
  for (uint32_t i = 0; i < report->run_point_count; ++i) line[n++] = times->times[report->run_points[i]];
  for (uint32_t i = 0; i < report->run_field_count; ++i) line[n++] = durations.values[report->run_fields[i]];
  ats::WriteLine("CalcTimeConsuming", report->run_format, line, n);
  return true;
}

void AVTimePathStart(uint32_t path) {
  // Held to the end so that no other thread can stamp, reset or destroy between archiving the old
  // run and stamping the new start. The calls below take the same recursive lock again.
  std::lock_guard<std::recursive_mutex> guard(AVTimeLock());
  AVTimeRecord* record = AVTimeRecord::GetInstance();
  // An unfinished run is dropped by the reset below. A finished one waits in the record until the
  // path starts again, so the latest run is not in the archive yet.
  if (record->IsComplete(path)) {
    AVTimeSet run;
    record->GetTimes(&run, path);
    AVTimeConsumingStatistics::GetInstance()->Add(&run, path);
  }
  // Has to come after the copy above, which it would erase, and before SetTime, which keeps a
  // point that is already non-zero.
  record->Reset(path);
  // The device paths number their points from 0; for the others the first point's code equals the
  // path's code, for example 400.
  const uint32_t start = path == kAVTimePathInitDevice || path == kAVTimePathUninitDevice ? 0 : path;
  record->SetTime(path, start, ats::NowMs());
}

// The clock is read before AVTimeRecordSetTime takes the lock, so waiting for the lock does not
// shift the time.
void AVTimePathStamp(uint32_t path, uint32_t point) { AVTimeRecordSetTime(path, point, ats::NowMs()); }

}  // namespace corvane::av
