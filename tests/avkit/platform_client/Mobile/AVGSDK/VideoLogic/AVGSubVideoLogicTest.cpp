#include <gtest/gtest.h>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGSubVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoLogicTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosTestSupport.h"

namespace videologictest {
namespace {

using videoqostest::Counted;
using videoqostest::Lines;

// The engine the screen logic makes (one per test).
FakeEngine* g_subEngine = nullptr;

// The audio category the last screen engine was made with.
int32_t g_subCategory = -1;

int32_t makeSubEngine(const tag_bi_stru16&, IMultiMediaEngine** out, int32_t audioCategory) {
  g_subCategory = audioCategory;
  g_subEngine = new FakeEngine();
  g_subEngine->AddRef();  // the test's own reference
  *out = g_subEngine;
  return 1;
}

// A room video logic whose screen logic runs on a fake engine with a
// scripted strategy.
class SubVideoFixture : public ::testing::Test {
 protected:
  SubVideoFixture() {
    CAVGSubVideoLogic::SetEngineFactoryForTesting(&makeSubEngine);
    CAVGSubVideoLogic::SetStrategyForTesting(strategy.get());
    session.session->category = 2;
    logic->Create(engine.get(), session.holder, &sessionSink);
    sub = logic->SubLogic();
  }
  ~SubVideoFixture() override {
    sub = nullptr;
    logic->Destroy();
    CAVGSubVideoLogic::SetEngineFactoryForTesting(nullptr);
    CAVGSubVideoLogic::SetStrategyForTesting(nullptr);
    if (g_subEngine) g_subEngine->Release();
    g_subEngine = nullptr;
  }
  void drain() { ASSERT_TRUE(xptasktest::runOn(engine->workHelp.GetTask(), [] {})); }

  RecordingVideoSink sessionSink;
  SessionHolder session;
  Counted<FakeEngine> engine;
  Counted<ScriptedStrategy> strategy;
  Counted<CAVGVideoLogic> logic;
  CScopePtr<CAVGSubVideoLogic> sub;
};

TEST_F(SubVideoFixture, EncodingStartsOnlyWithTheEnableWordAndFixesTheQuantisers) {
  ASSERT_TRUE(sub);
  ASSERT_NE(g_subEngine, nullptr);
  EXPECT_EQ(g_subEngine->sink, sub.get());
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264);

  logic->SetSubEnable(0);
  logic->StartSubEncode();
  drain();
  EXPECT_EQ(g_subEngine->starts[enMEStream_VideoEnc], 0);
  EXPECT_TRUE(g_subEngine->params.empty());

  logic->SetSubEnable(1);
  logic->StartSubEncode();
  drain();
  EXPECT_EQ(g_subEngine->starts[enMEStream_VideoEnc], 1);
  ASSERT_EQ(g_subEngine->params.size(), 1u);
  EXPECT_EQ(g_subEngine->params[0].uiMinQP, 37u);
  EXPECT_EQ(g_subEngine->params[0].uiMaxQP, 37u);
  EXPECT_EQ(g_subEngine->encModes, std::vector<int32_t>{2});
  // The strategy fills the record with the session's mode flag.
  EXPECT_EQ(strategy->modes, std::vector<bool>{true});
  // The camera engine is not touched.
  EXPECT_EQ(engine->starts[enMEStream_VideoEnc], 0);

  // Screen pictures: 8 is biplanar (9), 2 is I420 (0), others refused.
  uint8_t pixels[24] = {};
  EXPECT_EQ(logic->SendFrameToEnc(8, pixels, 4, 4, 0, kVideoSrcScreen), 1);
  EXPECT_EQ(logic->SendFrameToEnc(2, pixels, 4, 4, 0, kVideoSrcScreen), 1);
  EXPECT_EQ(logic->SendFrameToEnc(9, pixels, 4, 4, 0, kVideoSrcScreen), 0);
  ASSERT_EQ(g_subEngine->frames.size(), 2u);
  EXPECT_EQ(g_subEngine->frames[0].format, 9);
  EXPECT_EQ(g_subEngine->frames[1].format, 0);
  EXPECT_TRUE(engine->frames.empty());

  // The screen engine's packets reach the session's sink whole.
  const uint8_t packet[] = {1, 2, 3, 4, 7, 0, 9};
  EXPECT_EQ(g_subEngine->sink->SendPacket(packet, sizeof packet), 1);
  ASSERT_EQ(sessionSink.packets.size(), 1u);
  EXPECT_EQ(sessionSink.packets[0], std::vector<unsigned char>(packet, packet + sizeof packet));

  logic->StopSubEncode();
  drain();
  EXPECT_EQ(g_subEngine->stops[enMEStream_VideoEnc], 1);
}

TEST_F(SubVideoFixture, TheScreenEngineIsMadeWithTheSessionsAudioCategory) {
  ASSERT_TRUE(sub);
  EXPECT_EQ(g_subCategory, 2);
}

TEST_F(SubVideoFixture, AGoneSessionGivesAFalseModeFlag) {
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264);
  session.session->mode = 0;
  logic->SetSubEnable(1);
  logic->StartSubEncode();
  drain();
  logic->StopSubEncode();
  session.holder->SetRefObject(nullptr);
  session.session->mode = 1;
  logic->StartSubEncode();
  drain();
  EXPECT_EQ(strategy->modes, (std::vector<bool>{false, false}));
  EXPECT_EQ(g_subEngine->starts[enMEStream_VideoEnc], 2);
}

// Without a session the room logic gets no screen logic and makes no
// screen engine; its own streams still work.
TEST(SubVideoCreate, WithoutASessionNoScreenEngineIsMade) {
  CAVGSubVideoLogic::SetEngineFactoryForTesting(&makeSubEngine);
  g_subEngine = nullptr;
  Lines logs;
  Counted<FakeEngine> engine;
  Counted<CAVGVideoLogic> logic;
  SessionHolder gone;
  gone.holder->SetRefObject(nullptr);
  EXPECT_TRUE(logic->Create(engine.get(), gone.holder, nullptr));
  EXPECT_FALSE(logic->SubLogic());
  EXPECT_EQ(g_subEngine, nullptr);
  EXPECT_EQ(logs.count("ERROR. GetSession(pSession) failed."), 1);
  logic->Destroy();
  CAVGSubVideoLogic::SetEngineFactoryForTesting(nullptr);
}

TEST_F(SubVideoFixture, TheFirstPacketOfAUserStartsDecodingOnTheNextFreeChannel) {
  RecordingRender render;
  const uint64_t alice = 5001, bob = 5002;
  const uint8_t packet[] = {0, 0, 0, 0, 7, 0, 1, 2};
  logic->RecvSubVideoData(alice, 20, packet, sizeof packet);
  logic->RecvSubVideoData(bob, 21, packet, sizeof packet);
  logic->RecvSubVideoData(alice, 22, packet, sizeof packet);
  EXPECT_EQ(g_subEngine->starts[enMEStream_VideoDec], 1);
  ASSERT_EQ(g_subEngine->received.size(), 3u);
  EXPECT_EQ(g_subEngine->received[0].index, 1);
  EXPECT_EQ(g_subEngine->received[0].uin, alice);
  EXPECT_EQ(g_subEngine->received[1].index, 2);
  EXPECT_EQ(g_subEngine->received[2].index, 1);
  EXPECT_EQ(g_subEngine->received[2].length, static_cast<int32_t>(sizeof packet));

  ASSERT_TRUE(logic->SetSubVideoRender(bob, &render));
  std::vector<uint8_t> picture(320 * 240 * 3 / 2);
  EXPECT_EQ(g_subEngine->sink->OnDecodedPicture(2, 0, picture.data(), 320, 240, 0), 1);
  ASSERT_EQ(render.pictures.size(), 1u);
  EXPECT_EQ(render.pictures[0].tinyId, bob);
  EXPECT_EQ(render.pictures[0].srcType, kVideoSrcScreen);
  EXPECT_EQ(render.pictures[0].length, 115200u);
  EXPECT_EQ(render.pictures[0].desc.uiColorFormat, 2u);
  // Alice has no screen render.
  EXPECT_EQ(g_subEngine->sink->OnDecodedPicture(1, 0, picture.data(), 320, 240, 0), 0);

  // Removing Bob's render frees his channel for the next user.
  ASSERT_TRUE(logic->SetSubVideoRender(bob, nullptr));
  EXPECT_EQ(sub->GetViewIndex(bob), 0u);
  EXPECT_EQ(g_subEngine->sink->OnDecodedPicture(2, 0, picture.data(), 320, 240, 0), 0);
  logic->RecvSubVideoData(5003, 1, packet, sizeof packet);
  EXPECT_EQ(g_subEngine->received.back().index, 2);
}

TEST_F(SubVideoFixture, HdModeWhileSendingAppliesTheLargeCaptureSize) {
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264, 1920);
  logic->EnableSubHDMode(true);
  drain();
  ASSERT_EQ(strategy->sizes.size(), 1u);
  EXPECT_TRUE(g_subEngine->params.empty());  // not sending yet

  g_subEngine->setRunning(enMEStream_VideoEnc);
  logic->EnableSubHDMode(true);
  logic->EnableSubHDMode(false);
  drain();
  ASSERT_EQ(strategy->sizes.size(), 3u);
  const tagVideoEncodeSize& hd = strategy->sizes[1];
  EXPECT_EQ(hd.uiWidth, 1920u);
  EXPECT_EQ(hd.uiHeight, 1200u);
  EXPECT_EQ(hd.uiFrameRate, 5u);
  EXPECT_EQ(hd.uiMode, 1u);
  const tagVideoEncodeSize& normal = strategy->sizes[2];
  EXPECT_EQ(normal.uiWidth, 960u);
  EXPECT_EQ(normal.uiHeight, 720u);
  EXPECT_EQ(normal.uiFrameRate, 10u);
  EXPECT_EQ(normal.uiMode, 2u);
  ASSERT_EQ(g_subEngine->params.size(), 2u);
  EXPECT_EQ(g_subEngine->params[0].big.uiWidth, 1920u);
}

TEST_F(SubVideoFixture, TheSubBlockOfAFlowControlPushBecomesTheScreenRecord) {
  Sc0x11B_0x11C::tagVideoControl push;
  push.pView[2] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>();
  push.pView[2]->dwValue[0] = tagVideoQosParam::kCodecH264;
  push.pView[2]->dwValue[1] = 1280;
  push.pView[2]->dwValue[4] = 600;
  g_subEngine->setRunning(enMEStream_VideoEnc);
  EXPECT_FALSE(logic->OnRecvVidQosPush(&push));  // nothing for the camera streams
  ASSERT_EQ(g_subEngine->params.size(), 1u);
  EXPECT_EQ(g_subEngine->params[0].big.uiWidth, 1280u);
  EXPECT_EQ(g_subEngine->params[0].big.uiBitRate, 600u);
  EXPECT_EQ(g_subEngine->params[0].small.uiCodec, tagVideoQosParam::kCodecNone);
  EXPECT_EQ(sub->CurrentRecord().big.uiWidth, 1280u);
  EXPECT_TRUE(engine->params.empty());
}

TEST_F(SubVideoFixture, StatisticsComeFromTheScreenEngineWithTheLastUpLoss) {
  tagSubVideoSendStat send;
  send.uiBitRate = 1;
  tagVideoRecvStat recv;
  recv.uiJitter = 777;
  // No figures at all: nothing is written.
  EXPECT_FALSE(logic->GetSubVideoStat(&send, &recv));
  EXPECT_EQ(send.uiBitRate, 1u);
  EXPECT_EQ(recv.uiJitter, 777u);

  // The receive figures are the lowest channel's, whichever user has it,
  // and come without any of the sender's.
  const uint64_t late = 9009, early = 9005;
  RecordingRender render;
  ASSERT_TRUE(logic->SetSubVideoRender(late, &render));   // channel 1
  ASSERT_TRUE(logic->SetSubVideoRender(early, &render));  // channel 2
  tagRecvVideoStat first;
  first.fLossRate = 2.5f;
  first.uWindowMean = 33;
  first.uRecvKbps = 140;
  first.uDecKbps = 120;
  first.uDecFps = 95;
  tagRecvVideoStat second = first;
  second.uRecvKbps = 999;
  {
    std::lock_guard<std::mutex> lock(g_subEngine->mutex);
    g_subEngine->recvStats[1] = first;
    g_subEngine->recvStats[2] = second;
  }
  EXPECT_TRUE(logic->GetSubVideoStat(&send, &recv));
  EXPECT_EQ(send.uiBitRate, 1u);
  EXPECT_FLOAT_EQ(recv.fLoss, 2.5f);
  EXPECT_EQ(recv.uiJitter, 33u);
  EXPECT_EQ(recv.uiBitRate, 140u);
  EXPECT_EQ(recv.uiDecodeBitRate, 120u);
  EXPECT_EQ(recv.uiDecodeFps, 95u);

  // The send figures: the big picture's sent rate and frame rate, with the
  // up-link loss of the last hello.
  logic->OnHelloEnd(40, 250);
  {
    std::lock_guard<std::mutex> lock(g_subEngine->mutex);
    tagVideoEncStat enc;
    enc.dwValue[tagVideoEncStat::kBigSentKbps] = 180;
    enc.dwValue[tagVideoEncStat::kBigSentFps] = 7;
    enc.dwValue[tagVideoEncStat::kSmallSentKbps] = 55;
    g_subEngine->encStat = enc;
  }
  EXPECT_TRUE(logic->GetSubVideoStat(&send, nullptr));
  EXPECT_EQ(send.uiBitRate, 180u);
  EXPECT_EQ(send.uiEncFps, 7u);
  EXPECT_EQ(send.uiSendLoss, 250u);

  // Without the first user's render (and channel) the next one's figures
  // are read.
  ASSERT_TRUE(logic->SetSubVideoRender(late, nullptr));
  recv = tagVideoRecvStat();
  EXPECT_TRUE(logic->GetSubVideoStat(&send, &recv));
  EXPECT_EQ(recv.uiBitRate, 999u);
}

}  // namespace
}  // namespace videologictest
