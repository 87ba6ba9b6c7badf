// The time record and the time-consuming statistics: stamps that keep their
// first value, complete and incomplete runs at a restart, the durations and
// log lines of every path, the sum and average, and stamps from other
// threads while the context destroys both objects.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "platform/Clock.h"

namespace avtimestattest {
namespace {

using corvane::av::AVTimeConsuming;
using corvane::av::AVTimeConsumingStatistics;
using corvane::av::AVTimeRecord;
using corvane::av::AVTimeSet;

// CollectLine appends under this lock and TimeLines copies under it, because a log line may be
// written from a thread other than the test's. The lock is not recursive, so nothing that logs may
// be called while it is held.
std::mutex g_lines_lock;
std::vector<std::string> g_lines;

// A plain function, so that its address can be given to the log writer. The text is copied into a
// string of its own, so the writer may reuse its buffer once this returns. The second argument is
// ignored.
int CollectLine(const char* line, int) {
  std::lock_guard<std::mutex> guard(g_lines_lock);
  g_lines.emplace_back(line);
  return 0;
}

// The collected lines that hold "AVTIME", with the writer's prefix cut.
std::vector<std::string> TimeLines() {
  std::lock_guard<std::mutex> guard(g_lines_lock);
  std::vector<std::string> lines;
  // Lines without the tag come from other users of the same writer and are passed over. A result
  // therefore counts just the time statistics' lines, in the order they were written, and the
  // caller gets copies it can read without the lock.
  for (const std::string& line : g_lines) {
    const size_t at = line.find("AVTIME");
    if (at == std::string::npos) continue;
    // Cutting at the tag drops whatever the writer puts in front of it, and the loop below drops
    // the line end. The tests can then compare whole strings.
    std::string text = line.substr(at);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines.push_back(text);
  }
  return lines;
}

// The count serves as the next free index, so {1000, 1100} gives times[0] = 1000, times[1] = 1100
// and count = 2. The list has to fit the fixed array; nothing here checks its length.
AVTimeSet TimesOf(std::initializer_list<uint32_t> times) {
  AVTimeSet run;
  for (uint32_t t : times) run.times[run.count++] = t;
  return run;
}

class TimeStatisticsTest : public ::testing::Test {
 protected:
  // Both objects live for the whole process, so they are destroyed before each test; the next
  // GetInstance then starts from zeroed stamps and no runs. The lines are cleared last, after the
  // writer has been pointed at CollectLine, so nothing logged during the setup is counted.
  void SetUp() override {
    AVTimeRecord::DestroyInstance();
    AVTimeConsumingStatistics::DestroyInstance();
    LogWriter::resetForTesting();
    LogWriter::GetInstance()->SetLogParam(false, false, "", &CollectLine);
    std::lock_guard<std::mutex> guard(g_lines_lock);
    g_lines.clear();
  }
  void TearDown() override {
    LogWriter::resetForTesting();
    AVTimeRecord::DestroyInstance();
    AVTimeConsumingStatistics::DestroyInstance();
  }
  // Every point of `path` stamped from `times` (the path's order).
  static void Stamp(uint32_t path, const std::vector<uint32_t>& times) {
    // The values go to the points in the order the path table lists them, so the caller need not
    // name the points. A failed assertion returns from this helper alone, not from the test that
    // called it.
    const corvane::av::AVTimePathInfo* info = corvane::av::AVTimeFindPath(path);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->count, times.size());
    // The stamps go through the normal SetTime, so a point that already holds a stamp keeps it. A
    // test that stamps the same path twice has to reset it in between.
    for (uint32_t i = 0; i < info->count; ++i) AVTimeRecord::GetInstance()->SetTime(path, info->points[i], times[i]);
  }
};

// The second SetTime, with 90, is ignored because the point already holds 70. After Reset the
// point is 0 again and takes the 90.
TEST_F(TimeStatisticsTest, APointKeepsItsFirstStampUntilItsPathIsReset) {
  AVTimeRecord* record = AVTimeRecord::GetInstance();
  EXPECT_EQ(record->GetTime(400, 403), 0u) << "made zero-filled";
  record->SetTime(400, 403, 70);
  record->SetTime(400, 403, 90);
  EXPECT_EQ(record->GetTime(400, 403), 70u);
  // Unknown paths and points, and points of another path, are ignored.
  record->SetTime(1200, 1200, 5);
  record->SetTime(400, 406, 5);
  record->SetTime(400, 503, 5);
  EXPECT_EQ(record->GetTime(1200, 1200), 0u);
  EXPECT_EQ(record->GetTime(400, 406), 0u);
  AVTimeSet times;
  record->GetTimes(&times, 400);
  // Path 400 has six points and 403 is the fourth, hence index 3. The other five slots staying 0
  // shows that the ignored stamps above landed nowhere else in the path.
  EXPECT_EQ(times.count, 6u);
  EXPECT_EQ(times.times[3], 70u);
  for (uint32_t i : {0u, 1u, 2u, 4u, 5u}) EXPECT_EQ(times.times[i], 0u) << i;
  AVTimeSet untouched = TimesOf({1, 2});
  record->GetTimes(&untouched, 1200);
  EXPECT_EQ(untouched.count, 2u) << "an unknown path leaves the set as it was";
  // A null set has to be tolerated: the call returns without writing, and the record is still
  // usable in the next lines.
  record->GetTimes(nullptr, 400);
  record->Reset(400);
  EXPECT_EQ(record->GetTime(400, 403), 0u);
  record->SetTime(400, 403, 90);
  EXPECT_EQ(record->GetTime(400, 403), 90u);
  EXPECT_FALSE(record->IsComplete(1200));
}

// The points of paths 100 and 150 are the small numbers 0 to 3, not numbers derived from the path.
// GetTime answers 0 for them even after a stamp, while GetTimes shows the stamp at the point's own
// index.
TEST_F(TimeStatisticsTest, TheDevicePathsAreReadOnlyThroughTheirTimeSets) {
  AVTimeRecord* record = AVTimeRecord::GetInstance();
  record->SetTime(100, 1, 40);
  record->SetTime(150, 3, 41);
  EXPECT_EQ(record->GetTime(100, 1), 0u);
  EXPECT_EQ(record->GetTime(150, 3), 0u);
  AVTimeSet init;
  record->GetTimes(&init, 100);
  EXPECT_EQ(init.count, 4u);
  EXPECT_EQ(init.times[1], 40u);
  AVTimeSet uninit;
  record->GetTimes(&uninit, 150);
  EXPECT_EQ(uninit.times[3], 41u);
  record->SetTime(100, 100, 7);
  record->GetTimes(&init, 100);
  EXPECT_EQ(init.times[0], 0u) << "the device paths' points are 0 to 3";
}

TEST_F(TimeStatisticsTest, ARestartArchivesOnlyACompleteRunInOrder) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  // An unstamped point reads 0, so the clock is moved on by a second to let the stamp of a restart
  // be told from an empty point.
  clock->advance(plat::millis(1000));
  // The manual clock does not move by itself, so this one reading can be compared exactly with the
  // stamp that AVTimePathStart makes later.
  const uint32_t now = static_cast<uint32_t>(xp_gettickcount());
  AVTimeRecord* record = AVTimeRecord::GetInstance();
  AVTimeConsumingStatistics* statistics = AVTimeConsumingStatistics::GetInstance();
  AVTimeConsuming sum;
  AVTimeConsuming average;

  // 703 before 702: every point stamped, out of order.
  Stamp(700, {100, 110, 130, 120, 140, 150, 160, 170});
  EXPECT_FALSE(record->IsComplete(700));
  // A start does three things in turn: it archives the old run if that is complete, resets the
  // path, and stamps the first point with the current tick. Here the third and fourth times are
  // 130 and 120, so the run is not complete and is dropped.
  corvane::av::AVTimePathStart(700);
  EXPECT_EQ(record->GetTime(700, 700), now) << "restarted now";
  EXPECT_EQ(record->GetTime(700, 703), 0u) << "the rest reset";
  statistics->CalcAllTimeConsuming(&sum, &average, 700);
  EXPECT_EQ(sum.values[5], 0u);
  EXPECT_TRUE(TimeLines().empty()) << "nothing archived";

  // One point still 0.
  Stamp(200, {100, 0});
  corvane::av::AVTimePathStart(200);
  statistics->CalcAllTimeConsuming(&sum, &average, 200);
  EXPECT_TRUE(TimeLines().empty());

  // Equal neighbours are in order: archived at the restart.
  record->Reset(700);
  // The reset above is needed because the previous start left a stamp on point 700. The first
  // stamp wins, so without it the 100 would be ignored and the run would begin with the clock's
  // time.
  Stamp(700, {100, 110, 120, 120, 140, 150, 160, 170});
  EXPECT_TRUE(record->IsComplete(700));
  corvane::av::AVTimePathStart(700);
  statistics->CalcAllTimeConsuming(&sum, &average, 700);
  const AVTimeConsuming& total = sum;
  // The parts overlap, so they do not add up to the total: 20 + 10 + 20 + 30 + 10 is 90, while the
  // total from the first to the last point is 170 - 100 = 70.
  EXPECT_EQ(total.values[0], 20u);  // open_camera = t2 - t0
  EXPECT_EQ(total.values[1], 10u);  // request_switch_to_video_state = t3 - t1
  EXPECT_EQ(total.values[2], 20u);  // capture_first_frame = t4 - t2
  EXPECT_EQ(total.values[3], 30u);  // recv_encode_video_qos = t5 - t3
  EXPECT_EQ(total.values[4], 10u);  // start_video_encoder = t6 - t5
  EXPECT_EQ(total.values[5], 70u);  // total = t7 - t0
  const std::vector<std::string> lines = TimeLines();
  // One archived run gives three lines: the run itself, the sum and the average. The archiving
  // adds no line of its own; the run's line is written when its durations are calculated for the
  // report.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "AVTIME PathSendFirstCameraVideoPkg. Time:  start =  100, end =  170, open_camera_end =  120, "
            "request_switch_to_video_state_start =  110, request_switch_to_video_state_end =  120, "
            "capture_first_frame_end =  140, recv_encode_video_qos_end =  150, start_video_encoder =  160. "
            "TimeConsuming: total =   70, open_camera =   20, request_switch_to_video_state =   10, "
            "capture_first_frame =   20, recv_encode_video_qos =   30, start_video_encoder =   10.");
  EXPECT_EQ(lines[1],
            "AVTIME PathSendFirstCameraVideoPkg. TimeConsumingSum    : total =   70, open_camera =   20, "
            "request_switch_to_video_state =   10, capture_first_frame =   20, recv_encode_video_qos =   30, "
            "start_video_encoder =   10.");
  // Searching backwards from position 0 can match only at the start of the line, so this checks a
  // prefix. With a single run the average equals the sum.
  EXPECT_EQ(lines[2].rfind("AVTIME PathSendFirstCameraVideoPkg. TimeConsumingAverage: total =   70, ", 0), 0u)
      << lines[2];
}

// The runs last 100 and 201, so the sum is 301 and the average is 301 / 2 = 150 in integer
// arithmetic. The null run and the unknown path 1200 must not count, or the divisor would be
// wrong.
TEST_F(TimeStatisticsTest, TwoRunsGiveTheirSumAndAverage) {
  AVTimeConsumingStatistics* statistics = AVTimeConsumingStatistics::GetInstance();
  const AVTimeSet first = TimesOf({1000, 1100});
  const AVTimeSet second = TimesOf({2000, 2201});
  statistics->Add(&first, 200);
  statistics->Add(&second, 200);
  statistics->Add(nullptr, 200);
  statistics->Add(&first, 1200);
  AVTimeConsuming sum;
  AVTimeConsuming average;
  statistics->CalcAllTimeConsuming(&sum, &average, 200);
  EXPECT_EQ(sum.values[0], 301u);
  EXPECT_EQ(average.values[0], 150u) << "the remainder dropped";
  const std::vector<std::string> lines = TimeLines();
  const std::vector<std::string> expected = {
      "AVTIME PathStartContext. Time:  start = 1000, end = 1100. TimeConsuming: total =  100.",
      "AVTIME PathStartContext. Time:  start = 2000, end = 2201. TimeConsuming: total =  201.",
      "AVTIME PathStartContext. TimeConsumingSum    : total =  301.",
      "AVTIME PathStartContext. TimeConsumingAverage: total =  150.",
  };
  EXPECT_EQ(lines, expected);

  // A cleared path, a path without runs and null outputs write nothing.
  statistics->Clear(200);
  AVTimeConsuming untouched;
  // The 9 is a marker: a call that cleared or filled its output would change it, so the check at
  // the end covers every refused report at once.
  untouched.values[0] = 9;
  statistics->CalcAllTimeConsuming(&untouched, &average, 200);
  statistics->CalcAllTimeConsuming(&untouched, &average, 300);
  // From here path 300 does hold a run. The next two reports are therefore stopped by their null
  // output and not by a lack of runs.
  statistics->Add(&first, 300);
  statistics->CalcAllTimeConsuming(nullptr, &average, 300);
  statistics->CalcAllTimeConsuming(&untouched, nullptr, 300);
  statistics->CalcAllTimeConsuming(&untouched, &average, 0);
  EXPECT_EQ(untouched.values[0], 9u);
  EXPECT_EQ(TimeLines().size(), expected.size());
}

TEST_F(TimeStatisticsTest, EachPathMeasuresAndWritesItsRun) {
  // The durations are compared by index for as many values as the case lists. The two strings are
  // whole log lines, so a change of wording, order or number padding shows up here.
  struct Case {
    uint32_t path;
    std::vector<uint32_t> times;
    std::vector<uint32_t> durations;
    const char* run;
    const char* sum;
  };
  // Each duration is the difference of two stamps. For path 400 the stamps 10, 12, 17, 20, 26, 40
  // give 17 - 12 = 5, 26 - 20 = 6 and 40 - 10 = 30. The total is the last value used, but is
  // written first in the line. Path 1000 leaves two values at 0; its run line omits them and its
  // sum line shows them.
  const Case cases[] = {
      {100, {10, 15, 20, 32}, {5, 12, 0, 0, 0, 22},
       "AVTIME PathInitDevice. Time: init_audio_device_start =   10, init_audio_device_end =   15, "
       "init_video_device_start =   20, init_video_device_end =   32. TimeConsuming: total =   22, "
       "init_audio_device =    5, init_video_device =   12.",
       "AVTIME PathInitDevice. TimeConsumingSum    : total =   22."},
      {150, {10, 15, 20, 32}, {5, 12, 22},
       "AVTIME PathUninitDevice. Time:  uninit_audio_device_start =   10, uninit_audio_device_end =   15, "
       "uninit_video_device_start =   20, uninit_video_device_end =   32. TimeConsuming: total =   22, "
       "uninit_audio_device =    5, uninit_video_device =   12.",
       "AVTIME PathUninitDevice. TimeConsumingSum    : total =   22."},
      {300, {10, 25}, {15},
       "AVTIME PathDownloadWebAVParam. Time:  start =   10, end =   25. TimeConsuming: total =   15.",
       "AVTIME PathDownloadWebAVParam. TimeConsumingSum    : total =   15."},
      {400, {10, 12, 17, 20, 26, 40}, {5, 6, 30},
       "AVTIME PathEnterRoom. Time:  start =   10, end =   40, request_int_svr_conn_info_start =   12, "
       "request_int_svr_conn_info_end =   17, request_enter_room_start =   20, request_enter_room_end =   26. "
       "TimeConsuming: total =   30, request_int_svr_conn_info =    5, request_enter_room =    6.",
       "AVTIME PathEnterRoom. TimeConsumingSum    : total =   30, request_int_svr_conn_info =    5, "
       "request_enter_room =    6."},
      {500, {10, 14, 19}, {4, 9},
       "AVTIME PathSendFirstAudioPkg. Time:  start =   10, end =   19, ready_end =   14. TimeConsuming: "
       "total =    9, ready =    4.",
       "AVTIME PathSendFirstAudioPkg. TimeConsumingSum    : total =    9, ready =    4."},
      {600, {10, 11}, {1},
       "AVTIME PathRecvFirstAudioPkg. Time:  start =   10, end =   11. TimeConsuming: total =    1.",
       "AVTIME PathRecvFirstAudioPkg. TimeConsumingSum    : total =    1."},
      {800, {10, 13, 30}, {3, 20},
       "AVTIME PathRecvFirstCameraVideoPkg. Time:  start =   10, end =   30, request_view_end =   13. "
       "TimeConsuming: total =   20, request_view =    3.",
       "AVTIME PathRecvFirstCameraVideoPkg. TimeConsumingSum    : total =   20, request_view =    3."},
      {900, {10, 13, 18, 30}, {3, 5, 20},
       "AVTIME PathRecvFirstCameraVideoFrame. Time:  start =   10, end =   30, request_view_end =   13, "
       "recv_first_video_pkg_end =   18. TimeConsuming: total =   20, request_view =    3, "
       "recv_first_video_pkg =    5.",
       "AVTIME PathRecvFirstCameraVideoFrame. TimeConsumingSum    : total =   20, request_view =    3, "
       "recv_first_video_pkg =    5."},
      {1000, {10, 11, 14, 20, 27, 40}, {3, 0, 0, 7, 30},
       "AVTIME PathExitRoom. Time:  start =   10, end =   40, request_exit_room_start =   11, "
       "request_exit_room_end =   14, uninit_room_start =   20, uninit_room_end =   27. TimeConsuming: "
       "total =   30, request_exit_room =    3, uninit_room =    7.",
       "AVTIME PathExitRoom. TimeConsumingSum    : total =   30, request_exit_room =    3, "
       "uninit_audio_device =    0, uninit_video_device =    0, uninit_room =    7."},
      {1100, {10, 12}, {2},
       "AVTIME PathStopContext. Time:  start =   10, end =   12. TimeConsuming: total =    2.",
       "AVTIME PathStopContext. TimeConsumingSum    : total =    2."},
      {1300, {10, 18, 30}, {8, 20},
       "AVTIME PathSemiAutoRecvFirstCameraVideoFrame. Time:  start =   10, end =   30, \t\t\t\t\t  "
       "recv_first_video_pkg_end =   18. TimeConsuming: total =   20, recv_first_video_pkg =    8.",
       "AVTIME PathSemiAutoRecvFirstCameraVideoFrame. TimeConsumingSum    : total =   20, "
       "recv_first_video_pkg =    8."},
  };
  AVTimeConsumingStatistics* statistics = AVTimeConsumingStatistics::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    {
      // The inner block releases the lock before the calculations below. They log through
      // CollectLine, which takes the same lock, so holding it longer would block this thread on
      // itself.
      std::lock_guard<std::mutex> guard(g_lines_lock);
      g_lines.clear();
    }
    AVTimeSet run;
    for (uint32_t t : c.times) run.times[run.count++] = t;
    AVTimeConsuming durations;
    // This call already writes the run's line. The report calculates the run once more, which is
    // why four lines follow and the first two are equal.
    ASSERT_TRUE(corvane::av::CalcTimeConsuming(&durations, &run, c.path));
    for (size_t i = 0; i < c.durations.size(); ++i) EXPECT_EQ(durations.values[i], c.durations[i]) << i;
    statistics->Add(&run, c.path);
    AVTimeConsuming sum;
    AVTimeConsuming average;
    statistics->CalcAllTimeConsuming(&sum, &average, c.path);
    const std::vector<std::string> lines = TimeLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], c.run);
    EXPECT_EQ(lines[1], lines[0]) << "the report logs the run again";
    EXPECT_EQ(lines[2], c.sum);
    if (c.path == 100) {
      EXPECT_EQ(sum.values[0], 0u) << "only the device paths' total is summed";
      EXPECT_EQ(sum.values[5], 22u);
    }
  }
  AVTimeConsuming durations;
  const AVTimeSet run = TimesOf({1, 2});
  // Without a duration rule for the path, or with a null on either side, the calculation reports
  // false. Callers can tell that from a run whose durations happen to be 0.
  EXPECT_FALSE(corvane::av::CalcTimeConsuming(&durations, &run, 0));
  EXPECT_FALSE(corvane::av::CalcTimeConsuming(&durations, &run, 1200));
  EXPECT_FALSE(corvane::av::CalcTimeConsuming(nullptr, &run, 200));
  EXPECT_FALSE(corvane::av::CalcTimeConsuming(&durations, nullptr, 200));
}

TEST_F(TimeStatisticsTest, StampsFromOtherThreadsNeverReachADestroyedRecord) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> stampers;
  for (int n = 0; n < 3; ++n) {
    // The stop flag is shared by reference, but the number is copied, because the loop variable
    // changes while the threads are starting.
    stampers.emplace_back([&stop, n] {
      uint32_t t = 1;
      while (!stop.load()) {
        // The threads use the free functions and hold no pointer to the record. A pointer from
        // GetInstance could be destroyed by the main thread between fetching it and using it.
        corvane::av::AVTimeRecordSetTime(500, 502, t++);
        corvane::av::AVTimePathStamp(700, 707);
        if (n == 0) corvane::av::AVTimePathStart(600);
      }
    });
  }
  // Each round makes the record and destroys both objects while the stampers keep running, so
  // stamps can meet the record while it exists, while it is going and while it is gone.
  for (int i = 0; i < 200; ++i) {
    AVTimeRecord::GetInstance();
    AVTimeRecord::DestroyInstance();
    AVTimeConsumingStatistics::DestroyInstance();
  }
  stop.store(true);
  // The stampers are joined before the last destroy. Otherwise a late stamp could reach the new
  // record and the 0 expected below would depend on timing.
  for (std::thread& stamper : stampers) stamper.join();
  AVTimeRecord::DestroyInstance();
  EXPECT_EQ(AVTimeRecord::GetInstance()->GetTime(500, 502), 0u) << "a fresh record after the last destroy";
}

}  // namespace
}  // namespace avtimestattest
