// The AV context's shared services: the two task threads handed out by
// kind, configuration values, the time-point recorder and the start and
// stamp of its paths.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/Config/AVConfigValue.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "platform/Clock.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace avclienttest {

TEST(CWorkTaskHelpTest, HelpersOfOneKindShareOneNamedThread) {
  CWorkTaskHelp first(kWorkTaskDefault);
  CWorkTaskHelp second(kWorkTaskDefault);
  CWorkTaskHelp network(kWorkTaskNetwork);
  EXPECT_EQ(first.GetTask(), second.GetTask());
  EXPECT_NE(first.GetTask(), network.GetTask());
  EXPECT_STREQ(first.GetTask()->Name(), "sdk_task_default");
  EXPECT_STREQ(network.GetTask()->Name(), "sdk_task_network");
  uint64_t ranOn[2] = {0, 0};
  ASSERT_TRUE(xptasktest::runOn(first.GetTask(), [&] { ranOn[0] = xpthread_selfid(); }));
  ASSERT_TRUE(xptasktest::runOn(second.GetTask(), [&] {
    ranOn[1] = xpthread_selfid();
    EXPECT_TRUE(second.IsWorkThread());
  }));
  EXPECT_EQ(ranOn[0], ranOn[1]);
  EXPECT_EQ(first.GetThreadId(), ranOn[0]);
  EXPECT_FALSE(first.IsWorkThread());
}

TEST(CWorkTaskHelpTest, TheThreadOutlivesItsHelpers) {
  CXPTaskIO* task = nullptr;
  {
    CWorkTaskHelp help(kWorkTaskNetwork);
    task = help.GetTask();
  }
  CWorkTaskHelp again(kWorkTaskNetwork);
  EXPECT_EQ(again.GetTask(), task);
  EXPECT_TRUE(again.GetTask()->IsRunning());
}

TEST(AVConfigValueTest, MapsAreBuiltByIndexAndCopiedDeeply) {
  corvane::av::AVConfigValue root;
  EXPECT_EQ(root.GetType(), corvane::av::AVConfigValue::kNone);
  root["video"]["fps"] = corvane::av::AVConfigValue(15);
  root["video"]["codec"] = corvane::av::AVConfigValue("h264");
  root["audio"] = corvane::av::AVConfigValue(true);
  EXPECT_EQ(root.GetType(), corvane::av::AVConfigValue::kMap);
  EXPECT_EQ(root.GetKeys(), (std::vector<std::string>{"audio", "video"}));
  corvane::av::AVConfigValue copy;
  copy = root;
  root["video"]["fps"] = corvane::av::AVConfigValue(30);
  EXPECT_EQ(copy.Get("video").Get("fps").GetInt(), 15);
  EXPECT_EQ(root.Get("video").Get("fps").GetInt(), 30);
  EXPECT_EQ(copy.Get("video").Get("codec").GetString(), "h264");
  EXPECT_TRUE(copy.Get("audio").GetBool());
  EXPECT_FALSE(copy.HasKey("screen"));
  EXPECT_EQ(copy.Get("screen").GetType(), corvane::av::AVConfigValue::kNone);
  EXPECT_EQ(copy.Get("audio").GetInt(7), 7) << "another type answers the fallback";
  EXPECT_DOUBLE_EQ(corvane::av::AVConfigValue(2.5).GetDouble(), 2.5);
}

TEST(AVTimeRecordTest, MarksAreCountedPerEventUntilReleased) {
  corvane::av::AVTimeRecord::Release();
  corvane::av::AVTimeRecord* record = corvane::av::AVTimeRecord::GetInstance();
  EXPECT_EQ(record->Get(500, 502).u64Count, 0u);
  record->Mark(500, 502, 100);
  record->Mark(500, 502, 140);
  record->Mark(600, 601, 120);
  const corvane::av::AVTimePoint sent = record->Get(500, 502);
  EXPECT_EQ(sent.u64Count, 2u);
  EXPECT_EQ(sent.dwFirstMs, 100u);
  EXPECT_EQ(sent.dwLastMs, 140u);
  EXPECT_EQ(record->Get(600, 601).u64Count, 1u);
  corvane::av::AVTimeRecord::Release();
  corvane::av::AVTimeRecord::Release();
  EXPECT_EQ(corvane::av::AVTimeRecord::GetInstance()->Get(500, 502).u64Count, 0u);
}

TEST(AVTimePathTest, StartingAPathStampsItsStartPointAndStampsCarryTheTime) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  corvane::av::AVTimeRecord::Release();
  corvane::av::AVTimeRecord* record = corvane::av::AVTimeRecord::GetInstance();
  const uint32_t t0 = static_cast<uint32_t>(xp_gettickcount());
  corvane::av::AVTimePathStart(corvane::av::kAVTimePathStartContext);
  clock->advance(plat::millis(40));
  corvane::av::AVTimePathStamp(corvane::av::kAVTimePathStartContext, 201);
  corvane::av::AVTimePathStart(corvane::av::kAVTimePathInitDevice);
  EXPECT_EQ(record->Get(200, 200).u64Count, 1u);
  EXPECT_EQ(record->Get(200, 200).dwFirstMs, t0);
  EXPECT_EQ(record->Get(200, 201).dwFirstMs, t0 + 40);
  EXPECT_EQ(record->Get(100, 0).u64Count, 1u) << "the device paths start at point 0";
  EXPECT_EQ(record->Get(100, 100).u64Count, 0u);
  // The archive's stand-in keeps nothing and reports nothing.
  corvane::av::AVTimeConsuming sum;
  corvane::av::AVTimeConsuming average;
  sum.values[0] = 9;
  corvane::av::AVTimeConsumingStatistics::GetInstance()->CalcAllTimeConsuming(&sum, &average, 200);
  EXPECT_EQ(sum.values[0], 9u);
  corvane::av::AVTimeRecord::Release();
  EXPECT_EQ(record->Get(200, 200).u64Count, 0u);
  EXPECT_EQ(corvane::av::AVTimeRecord::GetInstance(), record) << "emptied, not freed";
}

}  // namespace avclienttest
