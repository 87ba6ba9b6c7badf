// The AV context's shared services: the two task threads handed out by
// kind, the IM channel's answer while not initialised, the identifier map,
// configuration values and the time-point recorder.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/Config/AVConfigValue.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "platform/MainLoop.h"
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

class RecordingRelaySink : public MultiVideoCsCmdCallback {
 public:
  void OnSuccess(int32_t id, const CBIBuffer&) override { successes.push_back(id); }
  void OnError(int32_t id, int32_t code, const std::string& text) override {
    errors.push_back({id, code, text, plat::isMainThread()});
  }
  struct Error {
    int32_t id;
    int32_t code;
    std::string text;
    bool onMain;
  };
  std::vector<int32_t> successes;
  std::vector<Error> errors;
};

class IMChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
  }
  void TearDown() override { plat::MainLoop::main().resetForTesting(); }
};

TEST_F(IMChannelTest, RelayRequestsAreAnsweredNotInitOnTheMainThreadWithTheirIds) {
  IMChannelHelp help;
  ASSERT_EQ(help.GetChannel(), CIMChannel::GetInstance());
  EXPECT_NE(help.GetChannel()->GetState(), kIMChannelStateReady);
  auto* sink = new RecordingRelaySink();
  CBIBuffer bytes;
  bytes.SetData("req", 3);
  int32_t appId = 0;
  int32_t infoId = 0;
  EXPECT_TRUE(help.GetChannel()->MultiVideoAppRequest(bytes, sink, &appId));
  EXPECT_TRUE(help.GetChannel()->MultiVideoInfoRequest(bytes, sink, &infoId));
  EXPECT_NE(appId, 0);
  EXPECT_EQ(infoId, appId + 1);
  EXPECT_TRUE(sink->errors.empty()) << "answered later, on the main loop";
  // From another thread too: the answer still comes on the main thread.
  CWorkTaskHelp task(kWorkTaskDefault);
  ASSERT_TRUE(xptasktest::runOn(task.GetTask(), [&] {
    EXPECT_TRUE(help.GetChannel()->MultiVideoAppRequest(bytes, sink, nullptr));
  }));
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(sink->errors.size(), 3u);
  EXPECT_EQ(sink->errors[0].id, appId);
  EXPECT_EQ(sink->errors[1].id, infoId);
  EXPECT_EQ(sink->errors[2].id, infoId + 1);
  for (const auto& e : sink->errors) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.text, "IMChannel is not init");
    EXPECT_TRUE(e.onMain);
  }
  EXPECT_TRUE(sink->successes.empty());
  EXPECT_FALSE(help.GetChannel()->QualityReportRequest(bytes));
  EXPECT_FALSE(help.GetChannel()->MultiVideoConfigRequest(bytes, nullptr));
  sink->Release();
}

TEST(AVIdentifierMapTest, LooksUpKnownTinyIdsAndAnswersEmptyOtherwise) {
  CAVIdentifierMap* map = CAVIdentifierMap::GetInstance();
  EXPECT_EQ(map, CAVIdentifierMap::GetInstance());
  map->Set(77001, "teacher_anna");
  EXPECT_EQ(map->Lookup(77001), "teacher_anna");
  EXPECT_EQ(map->Lookup(77002), "");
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

TEST(AVMultiAppInfoTest, StartsEmptyWithTheTerminalType) {
  auto* info = new CAVMultiAppInfo();
  EXPECT_EQ(info->dwClientType, 0u);
  EXPECT_EQ(info->dwRoomId, 0u);
  EXPECT_EQ(info->appInfo.dwTerminalType, 2u);
  EXPECT_EQ(info->bufAppData.GetSize(), 0u);
  info->Release();
}

}  // namespace avclienttest
