/*
 * Drives a CAVGVideoLogic through its public calls, with a fake engine below it and a scripted
 * strategy beside it, and checks what reached those two. Pictures go in through the send calls and
 * come back through the receive call to a recording render; qos records go from the strategy or a
 * flow-control push to the engine's list of parameters. Stream starts and stops made on the test's
 * thread are posted to the engine's work thread, so a test drains that thread before it looks at
 * the results. A second fixture adds a screen logic with a fake engine of its own. The time
 * records and the screen logic's hooks are shared by the whole process, so tests reset them around
 * their use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <thread>

#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/ICoreSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGSubVideoLogic.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoLogicTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosTestSupport.h"

namespace videologictest {
namespace {

using videoqostest::Counted;
using videoqostest::Lines;
using ViewRecord = Sc0x11B_0x11C::tagViewRecord;

// The points of the first-video path start over, so that the next stamps
// can be seen; a point reads 0 until stamped.
void resetTimes() { corvane::av::AVTimeRecord::GetInstance()->Reset(700); }
// Reads a point under the same 700 that resetTimes clears. The record is one shared instance, so a
// test calls resetTimes first, or it may see stamps left by an earlier push.
uint32_t timeOf(uint32_t point) { return corvane::av::AVTimeRecord::GetInstance()->GetTime(700, point); }

// A view block: codec, size, frame rate and bitrate, then the rest of the
// block's fields numbered from 100 so each lands where it can be seen.
std::unique_ptr<ViewRecord> view(uint32_t codec, uint32_t width, uint32_t qualityInfo = 0) {
  auto v = std::make_unique<ViewRecord>();
  // The numbering must come before the named fields below, which overwrite words 0, 1 and 25. The
  // other words keep their number: word 5 holds 105 and word 12 holds 112, so a field copied from
  // the wrong word shows which word it came from.
  for (int i = 0; i < ViewRecord::kValues; ++i) v->dwValue[i] = 100 + static_cast<uint32_t>(i);
  v->dwValue[0] = codec;
  v->dwValue[1] = width;
  // Stays 0 unless a test asks for more; a non-zero value here is what makes the engine receive an
  // option block in the flow-control test.
  v->dwValue[25] = qualityInfo;
  return v;
}

// A logic bound to a fake engine and a scripted strategy. Control calls
// from the test's thread are posted to "sdk_task_default"; `onWork` runs
// a body there and waits, so what it sees follows every earlier post.
class VideoLogicFixture : public ::testing::Test {
 protected:
  VideoLogicFixture() {
    // The null second argument means this fixture has no session; the session test calls Create
    // again with a holder.
    logic->Create(engine.get(), nullptr, nullptr);
    logic->SetQosStrategy(strategy.get());
  }
  // The destructor body runs before the members are destroyed, so the logic lets go while the
  // engine and the strategy still exist.
  ~VideoLogicFixture() override { logic->Destroy(); }

  void onWork(const std::function<void()>& body) {
    // A failed assertion here leaves only this helper, not the calling test, which goes on with
    // its next line.
    ASSERT_TRUE(xptasktest::runOn(engine->workHelp.GetTask(), body));
  }
  // An empty body is enough as a barrier: once it has run, the tasks posted before it have run
  // too.
  void drain() { onWork([] {}); }

  // Members are destroyed in reverse order, so the logic, declared last, goes before the strategy
  // and the engine it was given.
  Counted<FakeEngine> engine;
  Counted<ScriptedStrategy> strategy;
  Counted<CAVGVideoLogic> logic;
};

// ---- Intake ----

TEST_F(VideoLogicFixture, CameraPicturesNeedTheSendStreamAndMapTheirColourFormats) {
  // Declared before the calls under test, so that the log lines they write can be counted below.
  Lines lines;
  uint8_t pixels[16] = {};
  EXPECT_EQ(logic->SendFrameToEnc(9, pixels, 320, 240, 0, kVideoSrcCamera), 0);
  EXPECT_EQ(lines.count("CAVGVideoLogic::SendFrameToEnc is no work nClrFmt= 9,srcType=1."), 1);
  EXPECT_TRUE(engine->frames.empty());

  // Marks the encoder stream as running in the fake without a start, so the cases below pass the
  // check that refused the first picture.
  engine->setRunning(enMEStream_VideoEnc);
  struct Case {
    uint32_t clrFmt;
    int expected;
    int32_t engineFormat;
  };
  // Colour format 9 becomes the engine's 3 and 2 becomes 0. An engine format of -1 marks a case
  // that is refused: the call returns 0 and the engine gets no picture.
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
  // The pictures so far all had the same size, so this shows that the capture size is kept, not
  // which of them set it.
  logic->GetLastCaptureSize(&w, &h);
  EXPECT_EQ(w, 320u);
  EXPECT_EQ(h, 240u);

  // Format 9 was accepted from the camera above, so here it is the source type 3 alone that gets
  // the picture refused.
  EXPECT_EQ(logic->SendFrameToEnc(9, pixels, 320, 240, 0, 3), 0);
  EXPECT_EQ(lines.count("CAVGVideoLogic::SendFrameToEnc is error srcType= 3."), 1);
}

// ---- Delivery ----

TEST_F(VideoLogicFixture, DecodedPicturesReachTheUsersRenderInItsFormat) {
  RecordingRender render;
  const uint64_t alice = 7001;
  const uint64_t bob = 7002;
  // The index returned here is what the decoder side later passes to OnRecvVideoFrame; the logic
  // maps it back to the user and to that user's render.
  const uint32_t aliceIndex = logic->AddViewIndex(alice);
  const uint32_t bobIndex = logic->AddViewIndex(bob);
  ASSERT_TRUE(logic->SetVideoRender(alice, &render));
  ASSERT_TRUE(logic->SetVideoRender(bob, &render));
  // Only bob has decode parameters. His 4 comes back as the user value of his picture, while
  // alice, who has no entry, gets 1.
  const tagAVGUserDecodeParam params[] = {{bob, 4, {}}};
  logic->SetUserDecodeParams(params, 1);
  ASSERT_EQ(engine->decodeParamCounts, std::vector<int32_t>{1});

  // One and a half bytes a pixel: 320 * 240 * 3 / 2 = 115200, the length the render must report.
  std::vector<unsigned char> picture(320 * 240 * 3 / 2);
  EXPECT_TRUE(logic->OnRecvVideoFrame(aliceIndex, 0, picture.data(), 320, 240, 0));
  EXPECT_TRUE(logic->OnRecvVideoFrame(bobIndex, 3, picture.data(), 320, 240, 0));
  // Engine format 1 is refused although alice has a render, and index 99 belongs to no channel.
  // Neither call may reach the render, which is why only two pictures are counted.
  EXPECT_FALSE(logic->OnRecvVideoFrame(aliceIndex, 1, picture.data(), 320, 240, 0));
  EXPECT_FALSE(logic->OnRecvVideoFrame(99, 0, picture.data(), 320, 240, 0));

  ASSERT_EQ(render.pictures.size(), 2u);
  const RecordingRender::Picture& a = render.pictures[0];
  EXPECT_EQ(a.tinyId, alice);
  EXPECT_EQ(a.srcType, kVideoSrcCamera);
  EXPECT_EQ(a.length, 115200u);
  // The reverse of the intake mapping: engine format 0 is handed to the render as 2, and bob's
  // engine format 3 as 9.
  EXPECT_EQ(a.desc.uiColorFormat, 2u);
  EXPECT_EQ(a.desc.uiWidth, 320u);
  EXPECT_EQ(a.desc.uiHeight, 240u);
  EXPECT_EQ(a.userValue, 1u);
  const RecordingRender::Picture& b = render.pictures[1];
  EXPECT_EQ(b.tinyId, bob);
  EXPECT_EQ(b.desc.uiColorFormat, 9u);
  EXPECT_EQ(b.userValue, 4u);

  logic->ClearVideoRender();
  // Alice's channel still exists; delivery fails because there is no render left for it.
  EXPECT_FALSE(logic->OnRecvVideoFrame(aliceIndex, 0, picture.data(), 320, 240, 0));
  EXPECT_EQ(render.count(), 2u);
}

// Two threads meet in the middle of one delivery: the decoder is held inside the render's callback
// while the remover takes the render away. The removal may return only after that callback has
// ended, or the caller could destroy a render still in use.
TEST_F(VideoLogicFixture, RemovingARenderEndsDeliveryAfterThePictureInProgress) {
  RecordingRender render;
  const uint64_t alice = 7001;
  const uint32_t index = logic->AddViewIndex(alice);
  ASSERT_TRUE(logic->SetVideoRender(alice, &render));

  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  // Runs on the decoder thread. The wait gives up the mutex while it sleeps, so the test can take
  // it to set `release`; the predicate covers a notification sent before the wait begins.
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
    // Past this point the decoder is known to be inside the callback, so the removal below really
    // meets a delivery in progress.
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
  // Both threads use locals of this test by reference, so they are joined before the checks and
  // before those locals go away.
  decoder.join();
  remover.join();
  EXPECT_TRUE(removed.load());
  EXPECT_EQ(render.count(), 1u);
  // The channel outlives its render, so the same index is still passed but the delivery now
  // answers false and the count stays at 1.
  EXPECT_FALSE(logic->OnRecvVideoFrame(index, 0, picture.data(), 4, 4, 0));
  EXPECT_EQ(render.count(), 1u);
}

// ---- Streams ----

TEST_F(VideoLogicFixture, AStartFromAnotherThreadRunsOnTheWorkThreadAndAppliesTheRecord) {
  // Set before the start, because the start asks the strategy for its record on the work thread
  // and may do so at once.
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264, 480);
  logic->StartSend();
  ASSERT_TRUE(engine->waitFor([&] { return !engine->params.empty(); }));
  // The wait above ends as soon as a record is seen, which can be while the posted start is still
  // running; the drain lets it finish before the counters are read.
  drain();
  EXPECT_EQ(engine->starts[enMEStream_VideoEnc], 1);
  // The fake notes which streams were started on the work thread, so a start carried out on the
  // test's own thread would fail here.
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
  // Given before the receive stream starts; the start passes the value on, and the engine's last
  // hardware flag must be this 6.
  logic->OnRecvHwCodecFlag(6);
  logic->StartRecv();
  drain();
  EXPECT_TRUE(logic->IsReceiving());
  ASSERT_FALSE(engine->hwFlags.empty());
  EXPECT_EQ(engine->hwFlags.back(), 6u);

  // Both bits are set but only the receive stream runs. The stopped send stream ends the request
  // there, so neither stop reaches the engine and receiving goes on.
  logic->AsynStopStream(CAVGVideoLogic::kStreamSend | CAVGVideoLogic::kStreamRecv);
  drain();
  EXPECT_EQ(engine->stops[enMEStream_VideoEnc], 0);
  EXPECT_EQ(engine->stops[enMEStream_VideoDec], 0);
  EXPECT_TRUE(logic->IsReceiving());

  // The receive stream is stopped by its own call, which does not depend on the state of the send
  // stream.
  logic->StopRecv();
  drain();
  EXPECT_EQ(engine->stops[enMEStream_VideoDec], 1);
  EXPECT_FALSE(logic->IsReceiving());
}

TEST_F(VideoLogicFixture, AStrategyThatDeclinesLeavesTheEngineWithoutSettings) {
  // An answer of 0 means the strategy gives no record. The stream still starts, and only the step
  // that hands parameters to the engine is left out.
  strategy->answer = 0;
  logic->StartSend();
  drain();
  EXPECT_TRUE(logic->IsSending());
  EXPECT_TRUE(engine->params.empty());
}

// ---- Flow control ----

TEST_F(VideoLogicFixture, TheQosPushAppliesAndKeepsTheRecordOnTheWorkThread) {
  // The stream is marked as running without StartSend, so the one record counted below can only
  // come from the push.
  engine->setRunning(enMEStream_VideoEnc);
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264, 352);
  auto* push = new tagAVGAbilityOption();
  EXPECT_FALSE(logic->OnRecv0x1BScPush(push));  // posted
  // The test gives up its reference right after the post, before it knows whether the posted work
  // has run.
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
  // On the work thread the same call does its work at once and returns true; from the test's
  // thread it returned false because it was only posted.
  onWork([&] { EXPECT_TRUE(logic->OnRecv0x1BScPush(push)); });
  push->Release();
  EXPECT_EQ(engine->params.size(), 1u);
  EXPECT_EQ(logic->encoderSettings().big.uiWidth, 176u);
}

TEST_F(VideoLogicFixture, TheFlowControlPushKeepsTheSavedHalvesAndMarksTimePoints) {
  Sc0x11B_0x11C::tagVideoControl first;
  // Slot 0 carries the main half and slot 1 the small one; slot 2, used in a later test, goes to
  // the screen logic.
  first.pView[0] = view(tagVideoQosParam::kCodecH264, 640);
  first.pView[1] = view(tagVideoQosParam::kCodecH264, 160);
  resetTimes();
  ASSERT_TRUE(logic->OnRecvVidQosPush(&first));
  EXPECT_NE(timeOf(705), 0u);
  EXPECT_NE(timeOf(706), 0u);
  // Point 705 must not be stamped later than 706. Equal values are allowed because both stamps can
  // fall on the same tick.
  EXPECT_GE(timeOf(706), timeOf(705));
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
  // The blocks above left word 25 at 0, so no option block is sent. The next push sets it to 1 in
  // its small block, and the count goes up by one.
  EXPECT_EQ(engine->optionBlocks, 0);

  // Only a small block: the main half is the one saved.
  Sc0x11B_0x11C::tagVideoControl second;
  second.pView[1] = view(tagVideoQosParam::kCodecH264, 192, 1);
  ASSERT_TRUE(logic->OnRecvVidQosPush(&second));
  ASSERT_EQ(engine->params.size(), 2u);
  // The second push has nothing in slot 0, so the 640 saved from the first push is sent again next
  // to the new small width of 192.
  EXPECT_EQ(engine->params[1].big.uiWidth, 640u);
  EXPECT_EQ(engine->params[1].big.uiCodec, tagVideoQosParam::kCodecH264);
  EXPECT_EQ(engine->params[1].small.uiWidth, 192u);
  EXPECT_EQ(engine->optionBlocks, 1);
  EXPECT_EQ(logic->encoderSettings().small.uiWidth, 192u);

  // Codec 1 in both halves: applied, no time point.
  Sc0x11B_0x11C::tagVideoControl none;
  none.pView[0] = view(tagVideoQosParam::kCodecNone, 0);
  none.pView[1] = view(tagVideoQosParam::kCodecNone, 0);
  // Cleared again because the first push stamped both points; without this the zeros below could
  // not show that this push stamped nothing.
  resetTimes();
  ASSERT_TRUE(logic->OnRecvVidQosPush(&none));
  EXPECT_EQ(engine->params.size(), 3u);
  EXPECT_EQ(timeOf(705), 0u);
  EXPECT_EQ(timeOf(706), 0u);

  // No blocks: nothing for the main engine.
  Sc0x11B_0x11C::tagVideoControl empty;
  EXPECT_FALSE(logic->OnRecvVidQosPush(&empty));
  EXPECT_EQ(engine->params.size(), 3u);
}

TEST_F(VideoLogicFixture, HelloEndsAndCaptureAbilitiesApplyOnlyWhileSending) {
  strategy->fill = recordWith(tagVideoQosParam::kCodecH264);
  // True although nothing is sent: the result follows the strategy's answer, not whether the
  // record reached the engine.
  EXPECT_TRUE(logic->OnHelloEnd(80, 300));
  EXPECT_EQ(strategy->lastHello, std::make_pair(80, 300));
  EXPECT_TRUE(engine->params.empty());

  engine->setRunning(enMEStream_VideoEnc);
  resetTimes();
  EXPECT_TRUE(logic->OnHelloEnd(80, 300));
  EXPECT_EQ(engine->params.size(), 1u);
  EXPECT_NE(timeOf(706), 0u);
  EXPECT_EQ(timeOf(705), 0u) << "a hello end stamps only the encoder start";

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
  // One record from the hello end and one from each of the two capture ability calls, which also
  // ask the strategy and apply its answer.
  EXPECT_EQ(engine->params.size(), 3u);

  // Now the stream runs but the strategy declines, so the call returns false and the engine's
  // count stays at 3.
  strategy->answer = 0;
  EXPECT_FALSE(logic->OnHelloEnd(80, 400));
  EXPECT_EQ(engine->params.size(), 3u);

  // One call with two receivers: the strategy keeps the value and the engine gets it as a decode
  // option.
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
  // A null argument is refused and does not clear the stored record, as the read that follows
  // shows.
  EXPECT_EQ(logic->SetCustomVideoCodecParam(nullptr), 0);
  ASSERT_TRUE(logic->GetCustomVideoCodecParam(&out));
  EXPECT_EQ(out, custom);

  const tagCustomVideoCodecParam& limits = logic->GetLocalLimits();
  const int32_t expected[17] = {-1, 0, 0, -1, -1, -1, -1, -1, -1, 0, -1, 0, 0, -1, -1, 1, 1};
  // Compares the limits as 17 consecutive 32-bit words in declaration order, starting at dwProto;
  // a failure prints the index of the word that differs.
  const int32_t* words = &limits.dwProto;
  for (int i = 0; i < 17; ++i) EXPECT_EQ(words[i], expected[i]) << i;

  // Not in capture source mode 5: no external part.
  videoqostest::OptionPtr plain;
  EXPECT_FALSE(logic->FillExternalDeviceAbility(plain.option));
  EXPECT_EQ(plain.option->video.pCameraLimit, nullptr);
}

// The option's external-capture part holds one entry {w, h, fps} named so.
void expectExternalEntry(const tagAVGAbilityOption* option, std::array<uint32_t, 3> entry,
                         const char* name) {
  // Must be an assertion that stops the helper, since the next line dereferences the pointer.
  ASSERT_NE(option->video.pCameraLimit, nullptr);
  const tagAVGCameraLimit& camera = *option->video.pCameraLimit;
  ASSERT_EQ(camera.formats.size(), 1u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(camera.formats[0].dwValue[i], entry[i]) << i;
  EXPECT_STREQ(camera.strName.GetStr(), name);
}

TEST_F(VideoLogicFixture, FillVideoLimitPutsTheCustomRecordAndTheExternalDeviceInTheOption) {
  tagCustomVideoCodecParam custom;
  // Words 5 and 6 are given maximum first as 40, 20, and words 13 and 14 as 1200, 100. The
  // expected list below has each pair swapped, 20, 40 and 100, 1200, with the other words
  // unchanged.
  const int32_t words[17] = {2, 640, 480, 15, 800, 40, 20, 4, 1, 3, 1, 1280, 720, 1200, 100, 0, 2};
  std::copy(std::begin(words), std::end(words), &custom.dwProto);
  ASSERT_EQ(logic->SetCustomVideoCodecParam(&custom), 1);
  // Mode 5 is the condition for the external part; without it the option's camera limit stays
  // null, as the test before this one checks.
  logic->SetCaptureSourceMode(5);

  videoqostest::OptionPtr first;
  strategy->answer = 1;
  EXPECT_TRUE(logic->FillVideoLimit(nullptr, first.option));
  ASSERT_NE(first.option->pVidParam, nullptr);
  const tagAVGSpeciVidParam& p = *first.option->pVidParam;
  // The option keeps the bounds minimum first.
  const uint32_t expected[17] = {2, 640, 480, 15, 800, 20, 40, 4, 1, 3, 1, 1280, 720, 100, 1200, 0, 2};
  const uint32_t* got = &p.dwProto;
  for (int i = 0; i < 17; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  // No description has been set yet, so the entry falls back to fixed values and the fixed name.
  expectExternalEntry(first.option, {240, 320, 15}, "external_device");

  // With a description: its size, rate and device id; the strategy's
  // answer is the result.
  tagExternalCapAbility cap{"cam-2", 1280, 720, 25};
  logic->SetExternalCapAbility(&cap);
  strategy->answer = 0;
  videoqostest::OptionPtr second;
  // The result is false because the strategy answers 0, yet the option has still been filled in,
  // so the entry is checked all the same.
  EXPECT_FALSE(logic->FillVideoLimit(nullptr, second.option));
  expectExternalEntry(second.option, {1280, 720, 25}, "cam-2");

  // Without a custom record the option's own is left alone.
  logic->ResetState();
  // ResetState drops the strategy along with the custom record, so it has to be set again before
  // the next fill.
  logic->SetQosStrategy(strategy.get());
  videoqostest::OptionPtr third;
  logic->FillVideoLimit(nullptr, third.option);
  EXPECT_EQ(third.option->pVidParam, nullptr);
}

// ---- Averages ----

TEST_F(VideoLogicFixture, AveragesWithNoChannelsKeepTheirInputs) {
  tagVideoAvgRecvStat stat;
  stat.avg.fLossRate = 1.5f;
  stat.avg.uDecFps = 12;
  stat.uiQuality[0] = 33;
  // Both start at 99 so that the zeros expected below prove the call wrote them, while the
  // averages must stay as they were.
  uint32_t wide = 99, narrow = 99;
  logic->GetAvgRecvStat(&stat, &wide, &narrow);
  EXPECT_EQ(stat.avg.fLossRate, 1.5f);
  EXPECT_EQ(stat.avg.uDecFps, 12u);
  EXPECT_EQ(stat.uiQuality[0], 33u);
  EXPECT_EQ(stat.bAvailable, 0);
  EXPECT_EQ(wide, 0u);
  EXPECT_EQ(narrow, 0u);
  // The engine is told, and the sample says it is not valid.
  ASSERT_EQ(engine->lossSamples.size(), 1u);
  EXPECT_EQ(engine->lossSamples[0].bValid, 0);
  tagVideoRecvStat recv;
  EXPECT_FALSE(logic->GetRecvVideoStat(&recv));
}

// Two answering channels (one wide, one narrow) and one that does not
// answer.
class AveragedChannels : public VideoLogicFixture {
 protected:
  AveragedChannels() {
    const uint32_t a = logic->AddViewIndex(1), b = logic->AddViewIndex(2);
    // Gets no entry in the fake's statistics, so the engine does not answer for it and it must not
    // count in the divisor.
    logic->AddViewIndex(3);
    // The second quality value is 90 here and 0 in the narrow channel. The zero is left out: the
    // average is 90 and is lowered to 50, whereas (90 + 0) / 2 = 45 would have passed through
    // unchanged.
    const tagRecvVideoStat wideCh{.fLossRate = 0.1f, .uWindowMean = 10, .uRecvKbps = 300,
                                  .uDecKbps = 280, .uDecFps = 20, .uWidth = 640,
                                  .uFluency = {2, 90}, .uStalls = 3, .nHwState2 = 5};
    const tagRecvVideoStat narrowCh{.fLossRate = 0.3f, .uWindowMean = 30, .uRecvKbps = 100,
                                    .uDecKbps = 80, .uDecFps = 10, .uWidth = 319,
                                    .uFluency = {4, 0}, .uStalls = 0, .nHwState2 = 7};
    engine->recvStats[static_cast<int32_t>(a)] = wideCh;
    engine->recvStats[static_cast<int32_t>(b)] = narrowCh;
  }
};

TEST_F(AveragedChannels, TheAveragesClampTheQualityValuesAndReachTheLossHistograms) {
  tagVideoAvgRecvStat stat;
  stat.avg.uWidth = 77;
  uint32_t wide = 0, narrow = 0;
  logic->GetAvgRecvStat(&stat, &wide, &narrow);
  EXPECT_EQ(stat.uiChannels, 2u);
  // The loss comes in as a fraction and goes out as a percentage: (0.1 + 0.3) / 2 = 0.2, times 100
  // is 20.
  EXPECT_NEAR(stat.avg.fLossRate, 20.0f, 1e-4);
  EXPECT_EQ(stat.avg.uWindowMean, 20u);
  EXPECT_EQ(stat.avg.uRecvKbps, 200u);
  EXPECT_EQ(stat.avg.uDecFps, 15u);
  EXPECT_EQ(stat.avg.uStalls, 1u);   // 3 over two channels
  EXPECT_EQ(stat.avg.nHwState2, 7);  // the last channel's
  EXPECT_EQ(stat.avg.uWidth, 77u);   // not averaged
  EXPECT_EQ(stat.uiQuality[0], 5u);   // average 3, raised to 5
  EXPECT_EQ(stat.uiQuality[1], 50u);  // 90, lowered to 50
  EXPECT_EQ(stat.bAvailable, 1);
  // These two are the decoded frame rates by picture width: 20 from the channel 640 wide and 10
  // from the one 319 wide.
  EXPECT_EQ(wide, 20u);
  EXPECT_EQ(narrow, 10u);
  ASSERT_EQ(engine->lossSamples.size(), 1u);
  EXPECT_EQ(engine->lossSamples[0].bValid, 1);
  // The engine's sample gets the values after the limits were applied, 5 and 50, not the raw
  // averages of 3 and 90.
  EXPECT_EQ(engine->lossSamples[0].uFirst, 5u);
  EXPECT_EQ(engine->lossSamples[0].uSecond, 50u);
}

TEST_F(AveragedChannels, TheReceiveStatisticsAreTheAveragesWithEachChannelsFigures) {
  tagVideoRecvStat recv;
  std::vector<tagVideoChannelFigures> figures;
  ASSERT_TRUE(logic->GetRecvVideoStat(&recv, &figures));
  EXPECT_NEAR(recv.fLoss, 20.0f, 1e-4);
  EXPECT_EQ(recv.uiJitter, 20u);
  EXPECT_EQ(recv.uiBitRate, 200u);
  // (280 + 80) / 2 over the two channels that answered.
  EXPECT_EQ(recv.uiDecodeBitRate, 180u);
  EXPECT_EQ(recv.uiDecodeFps, 15u);
  // Three channels exist but only those that answered have figures, in the order in which they
  // were added.
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].uiWidth, 640u);
  EXPECT_EQ(figures[0].uiBitRate, 300u);
  EXPECT_EQ(figures[0].uiFps, 20u);
  EXPECT_EQ(figures[1].uiWidth, 319u);

  tagRecvVideoStat one;
  ASSERT_TRUE(logic->GetUserRecvVideoStat(2, &one));
  EXPECT_EQ(one.uRecvKbps, 100u);
  EXPECT_FALSE(logic->GetUserRecvVideoStat(3, &one));  // no answer
  EXPECT_FALSE(logic->GetUserRecvVideoStat(9, &one));  // no channel
}

// ---- Statistics ----

TEST_F(VideoLogicFixture, SendStatisticsTakeTheEncoderFiguresTheUpLinkLossAndTheCaptureSize) {
  tagVideoSendStat send;
  // Starts at 1 so that the 0 expected after the failed call shows that the size is written even
  // without an encoder.
  uint64_t size = 1;
  EXPECT_FALSE(logic->GetSendVideoStat(&send, &size));  // no encoder
  EXPECT_EQ(size, 0u);

  tagVideoEncStat enc;
  // Each word holds 1000 plus its index, so the checks below name the source word: the big width
  // is word 4 and the small width word 13.
  for (int i = 0; i < tagVideoEncStat::kWords; ++i) enc.dwValue[i] = 1000 + static_cast<uint32_t>(i);
  engine->encStat = enc;
  // The hello end is wanted only for its loss of 300. With the strategy declining, no record is
  // produced, but the loss is kept and shows up as uiSendLoss.
  strategy->answer = 0;
  logic->OnHelloEnd(80, 300);
  engine->setRunning(enMEStream_VideoEnc);
  uint8_t pixels[16] = {};
  logic->SendFrameToEnc(2, pixels, 320, 240, 0, kVideoSrcCamera);
  ASSERT_TRUE(logic->GetSendVideoStat(&send, &size));
  // The height sits in the upper 32 bits and the width in the lower 32.
  EXPECT_EQ(size, uint64_t{240} << 32 | 320);
  EXPECT_EQ(send.uiCaptureFps, 1000u);
  EXPECT_EQ(send.uiBigWidth, 1004u);
  EXPECT_EQ(send.uiBigEncFps, 1007u);
  EXPECT_EQ(send.uiBigBitRate, 1008u);
  EXPECT_EQ(send.uiSmallWidth, 1013u);
  EXPECT_EQ(send.uiSmallEncFps, 1016u);
  EXPECT_EQ(send.uiSmallBitRate, 1017u);
  EXPECT_EQ(send.uiSendLoss, 300u);
}

// A logic whose screen logic runs on a fake engine of its own.
FakeEngine* g_screenEngine = nullptr;
int32_t makeScreenEngine(const tag_bi_stru16&, IMultiMediaEngine** out, int32_t) {
  g_screenEngine = new FakeEngine();
  // A second reference, for the global pointer, so that the tests can still read the fake after
  // the logic has let go; the fixture's destructor releases it.
  g_screenEngine->AddRef();
  *out = g_screenEngine;
  return 1;
}

class VideoReportFixture : public ::testing::Test {
 protected:
  VideoReportFixture() {
    // Both hooks must be in place before the logic is created, since the screen logic's engine is
    // made while this constructor runs and the tests expect g_screenEngine to be set when they
    // begin.
    CAVGSubVideoLogic::SetEngineFactoryForTesting(&makeScreenEngine);
    CAVGSubVideoLogic::SetStrategyForTesting(strategy.get());
    logic->Create(engine.get(), session.holder, nullptr);
    logic->SetQosStrategy(strategy.get());
  }
  ~VideoReportFixture() override {
    // The logic goes first, while the strategy and the fakes are alive. Then the static hooks are
    // cleared, so that later tests do not get this fixture's strategy, which is about to be
    // destroyed.
    logic->Destroy();
    CAVGSubVideoLogic::SetEngineFactoryForTesting(nullptr);
    CAVGSubVideoLogic::SetStrategyForTesting(nullptr);
    if (g_screenEngine) g_screenEngine->Release();
    g_screenEngine = nullptr;
  }

  // Words 3 to 19 of a decoder entry from `base` up.
  static std::array<uint32_t, 20> streamWords(uint32_t base) {
    std::array<uint32_t, 20> w{};
    // Words 0 to 2 stay 0. With a base of 100 word 5 holds 105 and word 11 holds 111, so a report
    // field tells both its word and its channel.
    for (uint32_t i = 3; i < 20; ++i) w[i] = base + i;
    return w;
  }

  SessionHolder session;
  Counted<FakeEngine> engine;
  Counted<ScriptedStrategy> strategy;
  Counted<CAVGVideoLogic> logic;
};

TEST_F(VideoReportFixture, TheReportHasAnEntryPerChannelThreeEncodersAndTheTotals) {
  ASSERT_NE(g_screenEngine, nullptr);
  const uint64_t alice = 7001, bob = 7002, carol = 7003;
  const uint32_t aliceIndex = logic->AddViewIndex(alice);
  logic->AddViewIndex(bob);  // its engine does not answer: no entry
  engine->recvStreamStats[static_cast<int32_t>(aliceIndex)] = streamWords(100);
  tagRecvVideoStat aliceRecv;
  aliceRecv.uFluency[0] = 33;
  aliceRecv.uFluency[1] = 44;
  // Alice has a receive record, so her two grades come from it (33 and 44). Carol has none at this
  // point, and her grade is word 18 of her stream entry, 200 + 18 = 218.
  engine->recvStats[static_cast<int32_t>(aliceIndex)] = aliceRecv;
  engine->encStreamStats[0] = {0, 640, 480, 15, 14, 500, 480, 0, 0, 1, 520};
  engine->encStreamStats[1] = {1, 320, 240, 15, 13, 200, 190, 0, 0, 0, 210};
  // Carol shares her screen: the screen logic gives her a channel.
  const unsigned char packet[8] = {1, 2, 3, 4, 7, 6, 7, 8};
  logic->RecvSubVideoData(carol, 1, packet, sizeof packet);
  // The scoped pointer holds the screen logic for the rest of the test.
  CScopePtr<CAVGSubVideoLogic> sub = logic->SubLogic();
  ASSERT_TRUE(sub);
  const uint32_t carolIndex = sub->GetViewIndex(carol);
  // Index 0 means that no channel was made for the packet's sender, and the statistics set below
  // would then belong to nobody.
  ASSERT_NE(carolIndex, 0u);
  g_screenEngine->recvStreamStats[static_cast<int32_t>(carolIndex)] = streamWords(200);
  g_screenEngine->encStreamStats[0] = {0, 1920, 1200, 5, 5, 900, 880, 0, 0, 0, 910};
  // Lets the hello end leave its delay of 80 and loss of 300 for the report without applying a
  // record.
  strategy->answer = 0;
  logic->OnHelloEnd(80, 300);

  tagVideoReportState report;
  ASSERT_TRUE(logic->FillVideoReportState(&report));
  // Alice and carol, the camera's channel before the screen's. Bob's channel is skipped rather
  // than reported with zeros.
  ASSERT_EQ(report.dwDecCount, 2u);
  const tagVideoDecState& a = report.pDecStates[0];
  EXPECT_EQ(a.u64SenderId, alice);
  EXPECT_EQ(a.uint32_video_strtype, 0u);
  EXPECT_EQ(a.uint32_dec_width, 103u);
  EXPECT_EQ(a.uint32_video_expect_recv_pkg, 105u);
  EXPECT_EQ(a.uint32_video_real_recv_pkg, 106u);
  EXPECT_EQ(a.uint32_video_recv_br, 111u);
  EXPECT_EQ(a.uint32_hwdec_state, 117u);
  EXPECT_EQ(a.uint32_eva_grade, 33u);  // from the channel's receive record
  EXPECT_EQ(a.uint32_eva_grade_new, 44u);
  const tagVideoDecState& c = report.pDecStates[1];
  EXPECT_EQ(c.u64SenderId, carol);
  EXPECT_EQ(c.uint32_video_strtype, 2u);
  EXPECT_EQ(c.uint32_dec_width, 203u);
  EXPECT_EQ(c.uint32_eva_grade, 218u);  // no receive record: the stream's own
  ASSERT_EQ(report.dwEncCount, 3u);
  EXPECT_EQ(report.pEncStates[0].video_strtype, 0u);
  EXPECT_EQ(report.pEncStates[0].enc_width, 640u);
  EXPECT_EQ(report.pEncStates[0].enc_raw_br, 520u);
  EXPECT_EQ(report.pEncStates[1].video_strtype, 1u);
  EXPECT_EQ(report.pEncStates[1].enc_br, 200u);
  EXPECT_EQ(report.pEncStates[2].video_strtype, 2u);
  EXPECT_EQ(report.pEncStates[2].enc_width, 1920u);
  // Sums word 5 of the three encoder entries, 1600 in all; the raw rates in word 10 are not what
  // is added.
  EXPECT_EQ(report.uint32_video_total_br, 500u + 200u + 900u);
  EXPECT_EQ(report.uint32_video_total_expect_recv_pkg, 105u + 205u);
  EXPECT_EQ(report.uint32_video_total_real_recv_pkg, 106u + 206u);
  // Word 11 of both decoder entries: 111 + 211 = 322.
  EXPECT_EQ(report.uint32_video_flow, 111u + 211u);
  EXPECT_EQ(report.uint32_video_delay, 80u);
  EXPECT_EQ(report.uint32_up_lost, 300u);

  // The screen's channels count in the quality averages too.
  g_screenEngine->recvStats[static_cast<int32_t>(carolIndex)].uFluency[1] = 20;
  tagVideoAvgRecvStat stat;
  uint32_t wide = 0, narrow = 0;
  logic->GetAvgRecvStat(&stat, &wide, &narrow);
  EXPECT_EQ(stat.uiQuality[0], 33u);
  EXPECT_EQ(stat.uiQuality[1], 32u);  // (44 + 20) / 2
}

TEST_F(VideoReportFixture, TheScreenSettingsAndTheLossHistogramsAreForwarded) {
  EXPECT_EQ(logic->GetSubQosParam().big.uiCodec, tagVideoQosParam::kCodecNone);
  Sc0x11B_0x11C::tagVideoControl push;
  // One push for both engines: slot 0 sets the main encoder's width to 640 and slot 2 the screen's
  // to 1280. Neither value may turn up in the other's settings.
  push.pView[0] = view(tagVideoQosParam::kCodecH264, 640);
  push.pView[2] = view(tagVideoQosParam::kCodecH264, 1280);
  logic->OnRecvVidQosPush(&push);
  EXPECT_EQ(logic->GetSubQosParam().big.uiWidth, 1280u);
  EXPECT_EQ(logic->encoderSettings().big.uiWidth, 640u);
  uint8_t first[7] = {}, second[7] = {};
  // The arrays start at zero and the two marks differ, so this shows both that they were filled
  // and that they were not swapped.
  EXPECT_TRUE(logic->GetLossHistograms(first, second));
  EXPECT_EQ(first[0], 61u);
  EXPECT_EQ(second[0], 62u);
}

// ---- Camera events, external pictures, stored values ----

TEST_F(VideoLogicFixture, CameraEventsAreLoggedAndTextEventsAtErrorLevelWithoutAParameter) {
  Lines lines;
  logic->OnCaptureEvent(3, 4, 5);
  EXPECT_EQ(lines.count("CAVGVideoLogic::OnCaptureEvent(dwEvent=3, u64Param0=4, u64Param1=5)"), 1);
  const char16_t text[] = u"focus lost";
  // The event's second parameter is a plain 64-bit number, so the address of the text travels in
  // it; the text must stay alive for the length of the call.
  const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text));
  logic->OnCaptureEvent(0, 1, address);
  EXPECT_EQ(lines.count("AVCameraEvt_Log : focus lost)"), 1);
  // Only errors pass the lowest threshold.
  LogWriter::GetInstance()->SetLogLevel(1);
  // The first parameter is 1 here, so the text is below error level and is held back by the new
  // threshold: the count stays at 1. With 0, in the next call, it is written as an error.
  logic->OnCaptureEvent(0, 1, address);
  EXPECT_EQ(lines.count("AVCameraEvt_Log : focus lost)"), 1);
  logic->OnCaptureEvent(0, 0, address);
  EXPECT_EQ(lines.count("AVCameraEvt_Log : focus lost)"), 2);
  // A zero address is taken as an empty text, and the line is still logged.
  logic->OnCaptureEvent(0, 0, 0);
  EXPECT_EQ(lines.count("AVCameraEvt_Log : )"), 1);
}

TEST_F(VideoLogicFixture, ExternalPicturesNeedCaptureSourceModeFiveAPictureAndASize) {
  // Fits one 4 by 4 picture at one and a half bytes a pixel: 4 * 4 * 3 / 2 = 24.
  uint8_t pixels[24] = {};
  // Picture and size are valid here; the call fails only because the capture source mode has not
  // been set.
  EXPECT_EQ(logic->SendExternalFrame(pixels, 4, 4, 0), 0);
  logic->SetCaptureSourceMode(5);
  EXPECT_EQ(logic->SendExternalFrame(nullptr, 4, 4, 0), 0);
  EXPECT_EQ(logic->SendExternalFrame(pixels, 0, 4, 0), 0);
  EXPECT_EQ(logic->SendExternalFrame(pixels, 4, 0, 0), 0);
  EXPECT_TRUE(engine->frames.empty());
  EXPECT_EQ(logic->SendExternalFrame(pixels, 4, 4, 0), 1);
  ASSERT_EQ(engine->frames.size(), 1u);
  EXPECT_EQ(engine->frames[0].format, 0);
}

TEST_F(VideoLogicFixture, TheTimeMapAndTheValuePairKeepWhatWasSet) {
  EXPECT_EQ(logic->GetUserTime(7001, false), 0u);
  // Larger than 32 bits can hold, so a value cut short on its way in or out would not compare
  // equal.
  logic->SetUserTime(7001, 123456789012ull);
  logic->SetUserTime(7002, 5);
  EXPECT_EQ(logic->GetUserTime(7001, false), 123456789012ull);
  EXPECT_EQ(logic->GetUserTime(7002, false), 5u);
  // The current time instead of the stored one.
  const uint64_t before = xp_gettickcount();
  const uint64_t now = logic->GetUserTime(7001, true);
  // Bounded by a reading on either side, because the exact tick cannot be known; the stored value
  // is not what comes back.
  EXPECT_GE(now, before);
  EXPECT_LE(now, xp_gettickcount());

  struct Case {
    uint32_t first, second;
    bool answer;
  };
  // The answer is false only when both values are 0. The outputs are written in that case too, so
  // the 99s below must be replaced by zeros.
  const Case cases[] = {{0, 0, false}, {7, 0, true}, {0, 9, true}, {3, 4, true}};
  for (const Case& c : cases) {
    logic->SetValuePair(c.first, c.second);
    uint32_t a = 99, b = 99;
    EXPECT_EQ(logic->GetValuePair(&a, &b), c.answer) << c.first << "," << c.second;
    EXPECT_EQ(a, c.first);
    EXPECT_EQ(b, c.second);
  }
  logic->SetUserVideoSeq(7001, 17);
  EXPECT_EQ(logic->GetUserVideoSeq(7001), 17u);
  EXPECT_EQ(logic->GetUserVideoSeq(7002), 0u);
}

// ---- The session ----

TEST_F(VideoLogicFixture, TheSessionGivesTheModeFlagAndTakesTheReceiveVideoFlag) {
  Counted<RecordingSession> session;
  // The logic is given this holder, not the session itself, so the test can take the session away
  // later without telling the logic.
  auto* holder = new CRefObjectProxy<ICoreSession>();
  holder->SetRefObject(session.get());
  logic->Create(engine.get(), holder, nullptr);
  logic->SetQosStrategy(strategy.get());

  logic->StartSend();
  drain();
  // The strategy was handed the session's flag once, by the one start so far.
  ASSERT_EQ(strategy->modes, std::vector<bool>{true});
  logic->StartRecv();
  // Each change of the receive stream is told to the session, 1 for the start and 0 for the stop,
  // in that order.
  logic->StopRecv();
  drain();
  EXPECT_EQ(session->forwarding, (std::vector<uint8_t>{1, 0}));

  // The session is gone: the flag reads false and nothing is told.
  holder->SetRefObject(nullptr);
  // The stop is needed first, because a start while already sending does nothing and the strategy
  // would not be given the flag again.
  logic->StopSend();
  logic->StartSend();
  drain();
  EXPECT_EQ(strategy->modes, (std::vector<bool>{true, false}));
  logic->StartRecv();
  drain();
  EXPECT_EQ(session->forwarding.size(), 2u);
  holder->Release();
}

// ---- The flow-control push off the wire ----

// GroupVideoBodyReq {4: SelectAbilityReq {2: VideoControl {1: ViewStruct {
// 1: 2 (codec), 2: 640 (width), 3: 15 (frame rate), 4: 480 (height),
// 5: 800 (bitrate), 6: 1 (GOP), 7: 4 (GOP duration), 8: 2 (FEC type),
// 12: 20 (minimum quantiser), 13: 40 (maximum quantiser)}}}}.
const unsigned char kMainViewPush[] = {
    0x22, 0x1B, 0x12, 0x19, 0x0A, 0x17,                    // heads
    0x08, 0x02, 0x10, 0x80, 0x05, 0x18, 0x0F, 0x20, 0xE0,  // 1, 2, 3, 4
    0x03, 0x28, 0xA0, 0x06, 0x30, 0x01, 0x38, 0x04, 0x40,  // 5, 6, 7, 8
    0x02, 0x60, 0x14, 0x68, 0x28};                         // 12, 13

TEST_F(VideoLogicFixture, APushedViewGivesItsQuantisersAndGopDurationTheirOwnWords) {
  Sc0x11B_0x11C::CCmdCodec codec;
  Sc0x11B_0x11C::tagDataRecv* push = nullptr;
  // The decoder allocates the result and hands it over through `push`; the test owns that
  // reference and releases it below.
  ASSERT_TRUE(codec.Decode(kMainViewPush, sizeof kMainViewPush, &push, nullptr));
  ASSERT_NE(push, nullptr);
  ASSERT_NE(push->pVideoControl, nullptr);
  ASSERT_TRUE(logic->OnRecvVidQosPush(push->pVideoControl.get()));
  // Released before the checks, which read the record the engine received and no longer need the
  // decoded push.
  push->Release();
  ASSERT_EQ(engine->params.size(), 1u);
  const tagVideoQosParam& r = engine->params[0];
  EXPECT_EQ(r.big.uiCodec, 2u);
  EXPECT_EQ(r.big.uiWidth, 640u);
  EXPECT_EQ(r.big.uiHeight, 480u);
  EXPECT_EQ(r.big.uiFps, 15u);
  EXPECT_EQ(r.big.uiBitRate, 800u);
  EXPECT_EQ(r.big.uiGopType, 1u);
  EXPECT_EQ(r.big.uiMinQP, 20u);
  EXPECT_EQ(r.big.uiMaxQP, 40u);
  EXPECT_EQ(r.uiGop, 4u);
  EXPECT_EQ(r.uiFecType, 2u);
  // The words of the record as the engine reads them: 6 and 7 of the
  // main half are the quantisers, 29 the GOP duration.
  const auto* words = reinterpret_cast<const uint32_t*>(&r);
  EXPECT_EQ(words[6], 20u);
  EXPECT_EQ(words[7], 40u);
  // The FEC type comes after the two halves, and the position is checked by index because a moved
  // member would still pass the checks by name.
  EXPECT_EQ(words[16], 2u);
  EXPECT_EQ(words[29], 4u);
}

// ---- Teardown ----

TEST_F(VideoLogicFixture, ResetStopsBothStreamsAndForgetsTheSavedHalves) {
  engine->setRunning(enMEStream_VideoEnc);
  engine->setRunning(enMEStream_VideoDec);
  // Leaves a saved main half and a stored custom record behind, so that the reset has something to
  // forget.
  Sc0x11B_0x11C::tagVideoControl first;
  first.pView[0] = view(tagVideoQosParam::kCodecH264, 640);
  ASSERT_TRUE(logic->OnRecvVidQosPush(&first));
  tagCustomVideoCodecParam custom;
  logic->SetCustomVideoCodecParam(&custom);
  logic->ResetState();
  // Read without a drain: the stops have already reached the engine when ResetState returns.
  EXPECT_EQ(engine->stops[enMEStream_VideoEnc], 1);
  EXPECT_EQ(engine->stops[enMEStream_VideoDec], 1);
  tagCustomVideoCodecParam out;
  EXPECT_FALSE(logic->GetCustomVideoCodecParam(&out));
  EXPECT_EQ(logic->qosStrategy(), nullptr);
  // Without an engine nothing is applied.
  EXPECT_FALSE(logic->OnRecvVidQosPush(&first));
  EXPECT_FALSE(logic->IsSending());
}

// A strategy that holds each hello end until it is let go and tells when
// it is gone.
class HeldStrategy : public ScriptedStrategy {
 public:
  explicit HeldStrategy(std::atomic<bool>* gone) : gone_(gone) {}
  int OnHelloEnd(int32_t ping, int32_t upLoss, tagVideoQosParam* out) override {
    // A promise can be set only once, so an object of this type can take a single hello end; a
    // second would throw.
    entered.set_value();
    // Blocks the calling thread until the test sets `letGo`, which keeps the logic in the middle
    // of its call to the strategy.
    letGo_.wait();
    return ScriptedStrategy::OnHelloEnd(ping, upLoss, out);
  }
  std::promise<void> entered;
  // Must stay declared before letGo_, whose initialiser takes its future from this promise;
  // members are initialised in declaration order.
  std::promise<void> letGo;

 protected:
  // Reports the moment the last reference is dropped. The flag belongs to the test and has to
  // outlive this object.
  ~HeldStrategy() override { *gone_ = true; }

 private:
  std::atomic<bool>* gone_;
  std::shared_future<void> letGo_ = letGo.get_future().share();
};

TEST_F(VideoLogicFixture, AResetDuringAHelloEndKeepsTheStrategyUntilTheHelloIsDone) {
  std::atomic<bool> gone{false};
  auto* held = new HeldStrategy(&gone);
  // Taken before the strategy is handed over and the test's reference released, so the wait below
  // does not need to go through `held`.
  std::future<void> entered = held->entered.get_future();
  logic->SetQosStrategy(held);
  held->Release();  // the logic holds the only reference now
  std::promise<void>& letGo = held->letGo;
  std::thread hello([&] { logic->OnHelloEnd(30, 100); });
  // From here the hello thread is known to be inside the strategy, so the reset below overlaps
  // with it on every run.
  entered.wait();
  logic->ResetState();
  EXPECT_EQ(logic->qosStrategy(), nullptr);
  // The hello end in progress still holds the strategy.
  EXPECT_FALSE(gone.load());
  letGo.set_value();
  // The hello thread drops the last reference as its call ends, so the strategy's end can be
  // checked only after the join.
  hello.join();
  EXPECT_TRUE(gone.load());
}

}  // namespace
}  // namespace videologictest
