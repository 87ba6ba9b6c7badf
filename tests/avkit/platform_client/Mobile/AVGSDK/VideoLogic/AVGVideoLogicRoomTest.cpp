#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoLogicTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosTestSupport.h"

namespace videologictest {
namespace {

using videoqostest::Counted;
using videoqostest::Lines;
using ViewRecord = Sc0x11B_0x11C::tagViewRecord;

uint64_t timeCount(uint32_t point) {
  return corvane::av::AVTimeRecord::GetInstance()->Get(700, point).u64Count;
}

// A view block: codec, size, frame rate and bitrate, then the rest of the
// block's fields numbered from 100 so each lands where it can be seen.
std::unique_ptr<ViewRecord> view(uint32_t codec, uint32_t width, uint32_t qualityInfo = 0) {
  auto v = std::make_unique<ViewRecord>();
  for (int i = 0; i < ViewRecord::kValues; ++i) v->dwValue[i] = 100 + static_cast<uint32_t>(i);
  v->dwValue[0] = codec;
  v->dwValue[1] = width;
  v->dwValue[25] = qualityInfo;
  return v;
}

// A logic bound to a fake engine and a scripted strategy. Control calls
// from the test's thread are posted to "sdk_task_default"; `onWork` runs
// a body there and waits, so what it sees follows every earlier post.
class VideoLogicFixture : public ::testing::Test {
 protected:
  VideoLogicFixture() {
    logic->Create(engine.get(), nullptr, nullptr);
    logic->SetQosStrategy(strategy.get());
  }
  ~VideoLogicFixture() override { logic->Destroy(); }

  void onWork(const std::function<void()>& body) {
    ASSERT_TRUE(xptasktest::runOn(engine->workHelp.GetTask(), body));
  }
  void drain() { onWork([] {}); }

  Counted<FakeEngine> engine;
  Counted<ScriptedStrategy> strategy;
  Counted<CAVGVideoLogic> logic;
};

// ---- Intake ----

TEST_F(VideoLogicFixture, CameraPicturesNeedTheSendStreamAndMapTheirColourFormats) {
  Lines lines;
  uint8_t pixels[16] = {};
  EXPECT_EQ(logic->SendFrameToEnc(9, pixels, 320, 240, 0, kVideoSrcCamera), 0);
  EXPECT_EQ(lines.count("CAVGVideoLogic::SendFrameToEnc is no work nClrFmt= 9,srcType=1."), 1);
  EXPECT_TRUE(engine->frames.empty());

  engine->setRunning(enMEStream_VideoEnc);
  struct Case {
    uint32_t clrFmt;
    int expected;
    int32_t engineFormat;
  };
  const Case cases[] = {{9, 1, 3}, {2, 1, 0}, {8, 0, -1}, {0, 0, -1}};
  for (const Case& c : cases) {
    const size_t before = engine->frames.size();
    EXPECT_EQ(logic->SendFrameToEnc(c.clrFmt, pixels, 320, 240, 0, kVideoSrcCamera), c.expected)
        << c.clrFmt;
    if (c.engineFormat < 0) {
      EXPECT_EQ(engine->frames.size(), before) << c.clrFmt;
    } else {
      ASSERT_EQ(engine->frames.size(), before + 1) << c.clrFmt;
      EXPECT_EQ(engine->frames.back().format, c.engineFormat) << c.clrFmt;
    }
  }
  EXPECT_EQ(lines.count("CAVGVideoLogic::SendFrameToEnc is default nClrFmt= 8,srcType=1."), 1);
  uint32_t w = 0, h = 0;
  logic->GetLastCaptureSize(&w, &h);
  EXPECT_EQ(w, 320u);
  EXPECT_EQ(h, 240u);

  EXPECT_EQ(logic->SendFrameToEnc(9, pixels, 320, 240, 0, 3), 0);
  EXPECT_EQ(lines.count("CAVGVideoLogic::SendFrameToEnc is error srcType= 3."), 1);
}

// ---- Delivery ----

TEST_F(VideoLogicFixture, DecodedPicturesReachTheUsersRenderInItsFormat) {
  RecordingRender render;
  const uint64_t alice = 7001;
  const uint64_t bob = 7002;
  const uint32_t aliceIndex = logic->AddViewIndex(alice);
  const uint32_t bobIndex = logic->AddViewIndex(bob);
  ASSERT_TRUE(logic->SetVideoRender(alice, &render));
  ASSERT_TRUE(logic->SetVideoRender(bob, &render));
  const tagAVGUserDecodeParam params[] = {{bob, 4, {}}};
  logic->SetUserDecodeParams(params, 1);
  ASSERT_EQ(engine->decodeParamCounts, std::vector<int32_t>{1});

  std::vector<unsigned char> picture(320 * 240 * 3 / 2);
  EXPECT_TRUE(logic->OnRecvVideoFrame(aliceIndex, 0, picture.data(), 320, 240, 0));
  EXPECT_TRUE(logic->OnRecvVideoFrame(bobIndex, 3, picture.data(), 320, 240, 0));
  EXPECT_FALSE(logic->OnRecvVideoFrame(aliceIndex, 1, picture.data(), 320, 240, 0));
  EXPECT_FALSE(logic->OnRecvVideoFrame(99, 0, picture.data(), 320, 240, 0));

  ASSERT_EQ(render.pictures.size(), 2u);
  const RecordingRender::Picture& a = render.pictures[0];
  EXPECT_EQ(a.tinyId, alice);
  EXPECT_EQ(a.srcType, kVideoSrcCamera);
  EXPECT_EQ(a.length, 115200u);
  EXPECT_EQ(a.desc.uiColorFormat, 2u);
  EXPECT_EQ(a.desc.uiWidth, 320u);
  EXPECT_EQ(a.desc.uiHeight, 240u);
  EXPECT_EQ(a.userValue, 1u);
  const RecordingRender::Picture& b = render.pictures[1];
  EXPECT_EQ(b.tinyId, bob);
  EXPECT_EQ(b.desc.uiColorFormat, 9u);
  EXPECT_EQ(b.userValue, 4u);

  logic->ClearVideoRender();
  EXPECT_FALSE(logic->OnRecvVideoFrame(aliceIndex, 0, picture.data(), 320, 240, 0));
  EXPECT_EQ(render.count(), 2u);
}

TEST_F(VideoLogicFixture, RemovingARenderEndsDeliveryAfterThePictureInProgress) {
  RecordingRender render;
  const uint64_t alice = 7001;
  const uint32_t index = logic->AddViewIndex(alice);
  ASSERT_TRUE(logic->SetVideoRender(alice, &render));

  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  render.onFrame = [&] {
    std::unique_lock<std::mutex> lock(m);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  };
  std::vector<unsigned char> picture(4 * 4 * 3 / 2);
  std::thread decoder([&] { logic->OnRecvVideoFrame(index, 0, picture.data(), 4, 4, 0); });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  std::atomic<bool> removed{false};
  std::thread remover([&] {
    logic->SetVideoRender(alice, nullptr);
    removed = true;
  });
  // The remover waits on the unit held by the delivery in progress.
  EXPECT_FALSE(removed.load());
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  decoder.join();
  remover.join();
  EXPECT_TRUE(removed.load());
  EXPECT_EQ(render.count(), 1u);
  EXPECT_FALSE(logic->OnRecvVideoFrame(index, 0, picture.data(), 4, 4, 0));
  EXPECT_EQ(render.count(), 1u);
}

// ---- Streams ----

TEST_F(VideoLogicFixture, AStartFromAnotherThreadRunsOnTheWorkThreadAndAppliesTheRecord) {
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264, 480);
  logic->StartSend();
  ASSERT_TRUE(engine->waitFor([&] { return !engine->params.empty(); }));
  drain();
  EXPECT_EQ(engine->starts[enMEStream_VideoEnc], 1);
  EXPECT_EQ(engine->startsOnWorkThread.count(enMEStream_VideoEnc), 1u);
  ASSERT_EQ(engine->params.size(), 1u);
  EXPECT_EQ(engine->params[0].big.uiWidth, 480u);
  EXPECT_TRUE(logic->IsSending());

  // A second start does nothing.
  logic->StartSend();
  drain();
  EXPECT_EQ(engine->starts[enMEStream_VideoEnc], 1);
  EXPECT_EQ(engine->params.size(), 1u);
}

TEST_F(VideoLogicFixture, StoppingAStoppedSendStreamLeavesTheReceiveStreamAlone) {
  logic->OnRecvHwCodecFlag(6);
  logic->StartRecv();
  drain();
  EXPECT_TRUE(logic->IsReceiving());
  ASSERT_FALSE(engine->hwFlags.empty());
  EXPECT_EQ(engine->hwFlags.back(), 6u);

  logic->AsynStopStream(CAVGVideoLogic::kStreamSend | CAVGVideoLogic::kStreamRecv);
  drain();
  EXPECT_EQ(engine->stops[enMEStream_VideoEnc], 0);
  EXPECT_EQ(engine->stops[enMEStream_VideoDec], 0);
  EXPECT_TRUE(logic->IsReceiving());

  logic->StopRecv();
  drain();
  EXPECT_EQ(engine->stops[enMEStream_VideoDec], 1);
  EXPECT_FALSE(logic->IsReceiving());
}

TEST_F(VideoLogicFixture, AStrategyThatDeclinesLeavesTheEngineWithoutSettings) {
  strategy->answer = 0;
  logic->StartSend();
  drain();
  EXPECT_TRUE(logic->IsSending());
  EXPECT_TRUE(engine->params.empty());
}

// ---- Flow control ----

TEST_F(VideoLogicFixture, TheQosPushAppliesAndKeepsTheRecordOnTheWorkThread) {
  engine->setRunning(enMEStream_VideoEnc);
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264, 352);
  auto* push = new tagAVGAbilityOption();
  EXPECT_FALSE(logic->OnRecv0x1BScPush(push));  // posted
  push->Release();
  drain();
  EXPECT_EQ(strategy->pushes, 1);
  ASSERT_EQ(engine->params.size(), 1u);
  EXPECT_EQ(engine->params[0].big.uiWidth, 352u);
  EXPECT_EQ(logic->encoderSettings().big.uiWidth, 352u);

  // Not sending: the record is kept but not handed over.
  engine->running.clear();
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264, 176);
  push = new tagAVGAbilityOption();
  onWork([&] { EXPECT_TRUE(logic->OnRecv0x1BScPush(push)); });
  push->Release();
  EXPECT_EQ(engine->params.size(), 1u);
  EXPECT_EQ(logic->encoderSettings().big.uiWidth, 176u);
}

TEST_F(VideoLogicFixture, TheFlowControlPushKeepsTheSavedHalvesAndMarksTimePoints) {
  Sc0x11B_0x11C::tagVideoControl first;
  first.pView[0] = view(tagVideoQosParam::kCodecH264, 640);
  first.pView[1] = view(tagVideoQosParam::kCodecH264, 160);
  const uint64_t small0 = timeCount(705), param0 = timeCount(706);
  ASSERT_TRUE(logic->OnRecvVidQosPush(&first));
  EXPECT_EQ(timeCount(705) - small0, 2u);
  EXPECT_EQ(timeCount(706) - param0, 1u);
  ASSERT_EQ(engine->params.size(), 1u);
  const tagVideoQosParam& applied = engine->params[0];
  EXPECT_EQ(applied.big.uiWidth, 640u);
  EXPECT_EQ(applied.small.uiWidth, 160u);
  // Block fields: 5 GOP, 6 GOP duration, 11/12 quantisers, 7 FEC type.
  EXPECT_EQ(applied.big.uiGopType, 105u);
  EXPECT_EQ(applied.uiGop, 106u);
  EXPECT_EQ(applied.big.uiMinQP, 111u);
  EXPECT_EQ(applied.big.uiMaxQP, 112u);
  EXPECT_EQ(applied.uiFecType, 107u);
  EXPECT_EQ(applied.uiRcVbvRate, 126u);
  EXPECT_EQ(applied.uiMinQP, 0u);
  EXPECT_EQ(applied.nRadodaSwitch, 0u);
  EXPECT_EQ(engine->optionBlocks, 0);

  // Only a small block: the main half is the one saved.
  Sc0x11B_0x11C::tagVideoControl second;
  second.pView[1] = view(tagVideoQosParam::kCodecH264, 192, 1);
  ASSERT_TRUE(logic->OnRecvVidQosPush(&second));
  ASSERT_EQ(engine->params.size(), 2u);
  EXPECT_EQ(engine->params[1].big.uiWidth, 640u);
  EXPECT_EQ(engine->params[1].big.uiCodec, tagVideoQosParam::kCodecH264);
  EXPECT_EQ(engine->params[1].small.uiWidth, 192u);
  EXPECT_EQ(engine->optionBlocks, 1);
  EXPECT_EQ(logic->encoderSettings().small.uiWidth, 192u);

  // Codec 1 in both halves: applied, no time point.
  Sc0x11B_0x11C::tagVideoControl none;
  none.pView[0] = view(tagVideoQosParam::kCodecNone, 0);
  none.pView[1] = view(tagVideoQosParam::kCodecNone, 0);
  const uint64_t small1 = timeCount(705), param1 = timeCount(706);
  ASSERT_TRUE(logic->OnRecvVidQosPush(&none));
  EXPECT_EQ(engine->params.size(), 3u);
  EXPECT_EQ(timeCount(705), small1);
  EXPECT_EQ(timeCount(706), param1);

  // No blocks: nothing for the main engine.
  Sc0x11B_0x11C::tagVideoControl empty;
  EXPECT_FALSE(logic->OnRecvVidQosPush(&empty));
  EXPECT_EQ(engine->params.size(), 3u);
}

TEST_F(VideoLogicFixture, HelloEndsAndCaptureAbilitiesApplyOnlyWhileSending) {
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264);
  EXPECT_TRUE(logic->OnHelloEnd(80, 300));
  EXPECT_EQ(strategy->lastHello, std::make_pair(80, 300));
  EXPECT_TRUE(engine->params.empty());

  engine->setRunning(enMEStream_VideoEnc);
  const uint64_t param0 = timeCount(706);
  EXPECT_TRUE(logic->OnHelloEnd(80, 300));
  EXPECT_EQ(engine->params.size(), 1u);
  EXPECT_EQ(timeCount(706) - param0, 1u);

  EXPECT_TRUE(logic->SetCaptureAbility(true));
  EXPECT_TRUE(logic->SetCaptureAbility(false));
  ASSERT_EQ(strategy->sizes.size(), 2u);
  EXPECT_EQ(strategy->sizes[0].uiWidth, 1920u);
  EXPECT_EQ(strategy->sizes[0].uiHeight, 1200u);
  EXPECT_EQ(strategy->sizes[0].uiFrameRate, 5u);
  EXPECT_EQ(strategy->sizes[0].uiMode, 1u);
  EXPECT_EQ(strategy->sizes[1].uiWidth, 960u);
  EXPECT_EQ(strategy->sizes[1].uiHeight, 720u);
  EXPECT_EQ(strategy->sizes[1].uiFrameRate, 10u);
  EXPECT_EQ(strategy->sizes[1].uiMode, 2u);
  EXPECT_EQ(engine->params.size(), 3u);

  strategy->answer = 0;
  EXPECT_FALSE(logic->OnHelloEnd(80, 400));
  EXPECT_EQ(engine->params.size(), 3u);

  logic->SetCPUVideoAbility(9);
  EXPECT_EQ(strategy->cpuAbility, 9u);
  EXPECT_EQ(engine->decodeOptions, std::vector<uint16_t>{9});
}

TEST_F(VideoLogicFixture, CustomCodecParametersLocalLimitsAndTheExternalDevice) {
  EXPECT_EQ(logic->SetCustomVideoCodecParam(nullptr), 0);
  tagCustomVideoCodecParam out;
  EXPECT_FALSE(logic->GetCustomVideoCodecParam(&out));
  tagCustomVideoCodecParam custom;
  custom.dwWidth = 640;
  custom.dwAnchorType = 3;
  EXPECT_EQ(logic->SetCustomVideoCodecParam(&custom), 1);
  EXPECT_EQ(logic->SetCustomVideoCodecParam(nullptr), 0);
  ASSERT_TRUE(logic->GetCustomVideoCodecParam(&out));
  EXPECT_EQ(out, custom);

  const tagCustomVideoCodecParam& limits = logic->GetLocalLimits();
  const int32_t expected[17] = {-1, 0, 0, -1, -1, -1, -1, -1, -1, 0, -1, 0, 0, -1, -1, 1, 1};
  const int32_t* words = &limits.dwProto;
  for (int i = 0; i < 17; ++i) EXPECT_EQ(words[i], expected[i]) << i;

  tagExternalCapEntry entry;
  EXPECT_FALSE(logic->FillExternalDeviceAbility(&entry));
  logic->SetCaptureSourceMode(5);
  ASSERT_TRUE(logic->FillExternalDeviceAbility(&entry));
  EXPECT_EQ(entry.uiFirst, 240u);
  EXPECT_EQ(entry.uiSecond, 320u);
  EXPECT_EQ(entry.uiFps, 15u);
  EXPECT_EQ(entry.strName, "external_device");
  tagExternalCapAbility cap{"cam-2", 1280, 720, 25};
  logic->SetExternalCapAbility(&cap);
  ASSERT_TRUE(logic->FillExternalDeviceAbility(&entry));
  EXPECT_EQ(entry.uiFirst, 1280u);
  EXPECT_EQ(entry.uiSecond, 720u);
  EXPECT_EQ(entry.uiFps, 25u);
  EXPECT_EQ(entry.strName, "cam-2");
}

// ---- Averages ----

TEST_F(VideoLogicFixture, AveragesWithNoChannelsKeepTheirInputs) {
  tagVideoAvgRecvStat stat;
  stat.fLoss = 1.5f;
  stat.uiFps = 12;
  stat.uiQuality[0] = 33;
  uint32_t wide = 99, narrow = 99;
  logic->GetAvgRecvStat(&stat, &wide, &narrow);
  EXPECT_EQ(stat.fLoss, 1.5f);
  EXPECT_EQ(stat.uiFps, 12u);
  EXPECT_EQ(stat.uiQuality[0], 33u);
  EXPECT_EQ(stat.bAvailable, 0);
  EXPECT_EQ(wide, 0u);
  EXPECT_EQ(narrow, 0u);
}

TEST_F(VideoLogicFixture, AveragesOverChannelsClampTheQualityValues) {
  const uint32_t a = logic->AddViewIndex(1), b = logic->AddViewIndex(2), c = logic->AddViewIndex(3);
  tagVideoChannelRecvStat wideCh;
  wideCh.fLoss = 0.1f;
  wideCh.uiFps = 20;
  wideCh.uiWidth = 640;
  wideCh.uiCounter[0] = 10;
  wideCh.uiQuality[0] = 2;
  wideCh.uiQuality[1] = 90;
  tagVideoChannelRecvStat narrowCh;
  narrowCh.fLoss = 0.3f;
  narrowCh.uiFps = 10;
  narrowCh.uiWidth = 319;
  narrowCh.uiCounter[0] = 30;
  narrowCh.uiQuality[0] = 4;
  engine->recvStats[static_cast<int32_t>(a)] = wideCh;
  engine->recvStats[static_cast<int32_t>(b)] = narrowCh;
  (void)c;  // no statistics: not counted
  tagVideoAvgRecvStat stat;
  uint32_t wide = 0, narrow = 0;
  logic->GetAvgRecvStat(&stat, &wide, &narrow);
  EXPECT_EQ(stat.uiChannels, 2u);
  EXPECT_NEAR(stat.fLoss, 20.0f, 1e-4);
  EXPECT_EQ(stat.uiCounter[0], 20u);
  EXPECT_EQ(stat.uiFps, 15u);
  EXPECT_EQ(stat.uiQuality[0], 5u);   // average 3, raised to 5
  EXPECT_EQ(stat.uiQuality[1], 50u);  // 90, lowered to 50
  EXPECT_EQ(stat.bAvailable, 1);
  EXPECT_EQ(wide, 20u);
  EXPECT_EQ(narrow, 10u);
  EXPECT_EQ(engine->lossSamples, 1);
}

// ---- Teardown ----

TEST_F(VideoLogicFixture, ResetStopsBothStreamsAndForgetsTheSavedHalves) {
  engine->setRunning(enMEStream_VideoEnc);
  engine->setRunning(enMEStream_VideoDec);
  Sc0x11B_0x11C::tagVideoControl first;
  first.pView[0] = view(tagVideoQosParam::kCodecH264, 640);
  ASSERT_TRUE(logic->OnRecvVidQosPush(&first));
  tagCustomVideoCodecParam custom;
  logic->SetCustomVideoCodecParam(&custom);
  logic->ResetState();
  EXPECT_EQ(engine->stops[enMEStream_VideoEnc], 1);
  EXPECT_EQ(engine->stops[enMEStream_VideoDec], 1);
  tagCustomVideoCodecParam out;
  EXPECT_FALSE(logic->GetCustomVideoCodecParam(&out));
  EXPECT_EQ(logic->qosStrategy(), nullptr);
  // Without an engine nothing is applied.
  EXPECT_FALSE(logic->OnRecvVidQosPush(&first));
  EXPECT_FALSE(logic->IsSending());
}

}  // namespace
}  // namespace videologictest
