// The echo control node and its echo and noise processor: the formats it
// takes, the paths a near-end frame goes, the frame shapes at each rate, the
// far-end queue, the route reset, and echo cancelled from a played-back far
// end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libSpeechEngine/AecmaecInst.h"
#include "avkit/comp/libSpeechEngine/CAecmAec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/PcmBufferTestSupport.h"

namespace echo_control_test {

using kavo_log_test::KavoLogged;
using kavo_log_test::KavoLoggedCount;
using pcm_buffer_test::BufPtr;
using pcm_buffer_test::MakeBuf;
using pcm_buffer_test::Pcm;
using pcm_buffer_test::Read;
using pcm_buffer_test::Samples;
using pcm_buffer_test::TypePtr;

// An output buffer with no samples and room for the largest frame the processor handles.
BufPtr OutBuf() { return MakeBuf({}, AecmaecInst::kMaxFrameBytes); }

// 20 ms of interleaved samples where channel c of frame i is f(i, c).
template <class F>
Samples Frame(int32_t rate, int32_t channels, F f) {
  // Fifty frames of 20 ms make a second, so 16000 Hz mono gives 320 samples and 44100 Hz stereo
  // gives 882 x 2.
  Samples s(static_cast<size_t>(rate / 50 * channels));
  for (int32_t i = 0; i < rate / 50; ++i) {
    for (int32_t c = 0; c < channels; ++c) s[static_cast<size_t>(i * channels + c)] = f(i, c);
  }
  return s;
}

// The channels lie 1000 apart, so a swapped or mixed channel shows. The largest value, 959 x 3 +
// 1000 = 3877 at 48000 Hz, stays well inside 16 bits.
Samples Ramp(int32_t rate, int32_t channels) {
  return Frame(rate, channels, [](int32_t i, int32_t c) { return static_cast<int16_t>(i * 3 + c * 1000); });
}

// The sum of squares is kept in double, because a few loud samples would already overflow a 32-bit
// integer.
double Energy(const Samples& s) {
  double e = 0;
  for (int16_t v : s) e += static_cast<double>(v) * v;
  return e;
}

class EchoControlTest : public ::testing::Test {
 protected:
  // The route change is a static flag shared by all nodes. Clearing it before and after each test
  // keeps one test's request from resetting the far end in another.
  void SetUp() override { CAecmAec::TakeRouteChange(); }
  void TearDown() override {
    node.Stop();
    CAecmAec::TakeRouteChange();
  }

  // Sets the formats of both inputs and the output before Start, the order the tests build on. A
  // failed assertion here only leaves this helper, and the test goes on and reports its own
  // failures too.
  void Configure(int32_t nearRate, int32_t nearChannels, int32_t farRate, int32_t farChannels, int32_t outRate,
                 int32_t outChannels) {
    ASSERT_EQ(KAVO_OK, node.SetInputType(0, Pcm(nearRate, nearChannels).get()));
    ASSERT_EQ(KAVO_OK, node.SetInputType(1, Pcm(farRate, farChannels).get()));
    ASSERT_EQ(KAVO_OK, node.SetOutputType(0, Pcm(outRate, outChannels).get()));
    ASSERT_EQ(KAVO_OK, node.Start());
  }

  // One near-end frame in and its output: the ProcessOutput result.
  int32_t Step(const Samples& nearEnd, BufPtr* out) {
    // The frame is put in and taken out again in one call, and the test's reference to the input
    // lasts until the output has been made.
    BufPtr in = MakeBuf(nearEnd);
    EXPECT_EQ(KAVO_OK, node.ProcessInput(0, in.get()));
    *out = OutBuf();
    return node.ProcessOutput(0, out->get());
  }

  void Far(const Samples& samples) {
    BufPtr far = MakeBuf(samples);
    // A far-end block gives no output of its own. The node takes it for the queue and says so in
    // the result, which is not KAVO_OK.
    EXPECT_EQ(KAVO_TAKEN_NO_OUTPUT, node.ProcessInput(1, far.get()));
  }

  // Refers to the processor's own record and not to a copy, so it shows the latest frame. It needs
  // a started node, as the processor is read through it.
  const AecmaecInst::FrameTrace& Trace() { return node.Processor()->LastFrame(); }

  // Declared before the node, so it is built first and destroyed last and also catches what the
  // node logs while it is torn down.
  plat::ConsoleLog::Capture log;
  CAecmAec node;
};

TEST_F(EchoControlTest, FormatsAreCheckedAgainstTheirListsAndAnIdenticalTypeStillReinitialises) {
  EXPECT_EQ(-1, node.SetInputType(0, Pcm(32000, 1).get()));
  EXPECT_TRUE(KavoLogged(
      log, "[Info][CAecmAec]: SetInputType, CPCMStrmTypeList, not supported, pType SampleRate:32000, Channels: 1 "));
  EXPECT_EQ(-1, node.SetInputType(0, nullptr));
  EXPECT_EQ(KAVO_OK, node.SetInputType(0, Pcm(44100, 2).get()));
  EXPECT_TRUE(KavoLogged(
      log, "[Info][CAecmAec]: SetInputType, m_pInType->GetSampleRate(): 44100, m_pInType->GetChannels(): 2!"));
  // The accepted near-end rate is also published in the engine statistics, which are reached
  // without the node.
  EXPECT_EQ(44100, KavoEngineStat().echoInput[0]);

  // The output list has no 44100 Hz; pins 0 to 2 take a type, and the one
  // output type is replaced each time.
  EXPECT_EQ(-1, node.SetOutputType(0, Pcm(44100, 1).get()));
  EXPECT_TRUE(KavoLogged(
      log, "[Info][CAecmAec]: SetOutputType, CPCMStrmTypeList, not supported, pType SampleRate:44100, Channels: 1 "));
  EXPECT_EQ(KAVO_INVALID_ARG, node.SetOutputType(3, Pcm(16000, 1).get()));
  EXPECT_EQ(KAVO_OK, node.SetOutputType(2, Pcm(16000, 1).get()));
  EXPECT_EQ(16000, node.OutputRate());
  EXPECT_EQ(KAVO_OK, node.SetOutputType(0, Pcm(48000, 2).get()));
  EXPECT_EQ(48000, node.OutputRate());
  EXPECT_EQ(2, node.OutputChannels());

  // Offered output types: the closest to the near end first, then the list.
  CParStrmType* offered = nullptr;
  // The near end is 44100 Hz stereo, which the output list lacks, so 48000 Hz stereo comes first
  // as the closest. Index 1 then starts the list itself at 8000 Hz. Each offered type is handed
  // over with a reference that the caller has to release.
  ASSERT_EQ(KAVO_OK, node.GetOutputType(0, 0, &offered));
  EXPECT_EQ(48000, offered->AudioInfo()->sampleRate);
  EXPECT_EQ(2, offered->AudioInfo()->channels);
  offered->Release();
  ASSERT_EQ(KAVO_OK, node.GetOutputType(0, 1, &offered));
  EXPECT_EQ(8000, offered->AudioInfo()->sampleRate);
  offered->Release();
  EXPECT_EQ(KAVO_NO_MORE_ITEM, node.GetOutputType(0, 7, &offered));
  EXPECT_EQ(KAVO_NO_MORE_ITEM, node.GetInputType(0, 8, &offered));

  // Started without a far-end type, the far end takes the near end's.
  ASSERT_EQ(KAVO_OK, node.Start());
  ASSERT_NE(nullptr, node.Processor());
  EXPECT_EQ(44100, node.Processor()->FarRate());
  EXPECT_EQ(16000, node.Processor()->ProcessingRate());
  // Setting the same type again must initialise the processor once more but add no format line.
  // Both counts are therefore taken just before the call.
  const int64_t inits = node.Processor()->InitCount();
  const int lines = KavoLoggedCount(log, "m_pInType->GetSampleRate()");
  EXPECT_EQ(KAVO_OK, node.SetInputType(0, Pcm(44100, 2).get()));
  EXPECT_EQ(inits + 1, node.Processor()->InitCount());
  EXPECT_EQ(lines, KavoLoggedCount(log, "m_pInType->GetSampleRate()"));

  tagPinAllocInfo info{};
  ASSERT_EQ(KAVO_OK, node.GetInputAllocInfo(1, &info));
  EXPECT_EQ(5, info.count);
  // Room for 20 ms of the largest format used here: 48000 / 50 x 2 channels x 2 bytes = 3840.
  EXPECT_EQ(3840, info.size);
  ASSERT_EQ(KAVO_OK, node.GetOutputAllocInfo(2, &info));
  EXPECT_EQ(1, info.count);
  EXPECT_EQ(KAVO_INVALID_ARG, node.GetOutputAllocInfo(3, &info));
}

// With neither echo control nor noise suppression on, the frame meets only the format conversion:
// mono goes to both output channels unchanged, and the trace shows that no chunk was processed.
TEST_F(EchoControlTest, BothSwitchesOffGiveTheConverterOutputOnly) {
  Configure(16000, 1, 16000, 1, 16000, 2);
  const Samples in = Ramp(16000, 1);
  BufPtr held = MakeBuf(in);
  held->echoFlag = 1;
  held->timestamp = 777;
  ASSERT_EQ(KAVO_OK, node.ProcessInput(0, held.get()));
  BufPtr out = OutBuf();
  // Both echo flags are set beforehand, so the zero read afterwards must have been written by the
  // node. The timestamp, in contrast, is carried over from the input.
  out->echoFlag = 1;
  // KAVO_NO_MORE_ITEM is the normal result when a frame has been delivered. KAVO_NEED_INPUT is the
  // one that says there was no frame to work on.
  ASSERT_EQ(KAVO_NO_MORE_ITEM, node.ProcessOutput(0, out.get()));
  EXPECT_EQ(0, out->echoFlag);
  EXPECT_EQ(777, out->timestamp);
  const Samples got = Read(out.get());
  ASSERT_EQ(in.size() * 2, got.size());
  for (size_t i = 0; i < in.size(); ++i) {
    ASSERT_EQ(in[i], got[2 * i]) << i;
    ASSERT_EQ(in[i], got[2 * i + 1]) << i;
  }
  // The first frame announces the output type.
  EXPECT_NE(0u, out->flags & KAVO_BUF_NEW_FORMAT);
  ASSERT_NE(nullptr, out->MediaType());
  EXPECT_EQ(2, out->MediaType()->AudioInfo()->channels);
  EXPECT_EQ(0, Trace().chunks);

  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(in, &out));
  // Step brings a new output buffer, so the clear flag shows that the format is announced once and
  // not with every frame.
  EXPECT_EQ(0u, out->flags & KAVO_BUF_NEW_FORMAT);
  EXPECT_EQ(0u, node.GetErrorFlags());
}

// The closing block skips conversion and processing even with the suppressor on. It takes no
// far-end block either, so both stay queued, where an ordinary frame would have used one.
TEST_F(EchoControlTest, AnEndOfStreamBlockPassesWithItsPayloadAndLeavesTheFarEndQueue) {
  Configure(16000, 1, 16000, 1, 16000, 1);
  node.EnableANS(true);
  Far(Ramp(16000, 1));
  Far(Ramp(16000, 1));
  BufPtr end = MakeBuf(Ramp(16000, 1));
  end->flags = KAVO_BUF_END_OF_STREAM;
  ASSERT_EQ(KAVO_OK, node.ProcessInput(0, end.get()));
  BufPtr out = OutBuf();
  EXPECT_EQ(KAVO_OK, node.ProcessOutput(0, out.get()));
  // The output shares the input's block and does not hold a copy of the samples.
  EXPECT_EQ(end->Block(), out->Block());
  EXPECT_EQ(640, out->length);
  EXPECT_NE(0u, out->flags & KAVO_BUF_END_OF_STREAM);
  EXPECT_EQ(2, node.FarQueueCount());
  // Nothing is held any more.
  BufPtr next = OutBuf();
  EXPECT_EQ(KAVO_NEED_INPUT, node.ProcessOutput(0, next.get()));
}

// Echo control stays off and no far end is fed, so the drop in energy has to come from the
// suppressor.
TEST_F(EchoControlTest, NoiseSuppressionWithoutEchoControlRunsTheSuppressorAlone) {
  Configure(16000, 1, 16000, 1, 16000, 1);
  node.EnableANS(true);
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 2000.0);
  double in = 0;
  double outEnergy = 0;
  for (int f = 0; f < 150; ++f) {
    const Samples s = Frame(16000, 1, [&](int32_t, int32_t) { return static_cast<int16_t>(noise(rng)); });
    BufPtr out;
    ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(s, &out));
    ASSERT_EQ(640, out->length);
    EXPECT_EQ(0, out->echoFlag);
    // The first two seconds are left out of the sums, to give the suppressor time to learn the
    // noise. Input and output are then compared over the same last fifty frames.
    if (f >= 100) {
      in += Energy(s);
      outEnergy += Energy(Read(out.get()));
    }
  }
  EXPECT_FALSE(Trace().echoControl);
  EXPECT_EQ(2, Trace().chunks);
  EXPECT_EQ(160, Trace().chunkSize);
  // Steady noise is suppressed.
  EXPECT_LT(outEnergy, 0.5 * in);
  EXPECT_EQ(0u, node.GetErrorFlags());
}

TEST_F(EchoControlTest, AFrameOfNoWholeChunksFallsBackToTheConvertedFrame) {
  Configure(16000, 1, 16000, 1, 16000, 1);
  node.EnableANS(true);
  Samples odd = Ramp(16000, 1);
  // At 16000 Hz a chunk is 160 samples, so 150 hold none. The node sets its chunking flag but
  // still delivers the converted frame, and the call does not fail.
  odd.resize(150);
  BufPtr out;
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(odd, &out));
  EXPECT_EQ(CAecmAec::kErrChunking, node.GetErrorFlags());
  EXPECT_EQ(odd, Read(out.get()));
}

// One format used on all three pins and what the processor should make of it. For 48000 Hz stereo,
// 960 samples a channel become 320 at 16000 Hz, run as two chunks of 160, and come back as 960.
struct Shape {
  int32_t rate;
  int32_t channels;
  int32_t processingRate;
  int32_t processed;
  int32_t chunk;
  bool resampled;
};

class EchoControlShapeTest : public EchoControlTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(EchoControlShapeTest, AFrameIsProcessedInTwoChunksAtTheProcessingRate) {
  const Shape p = GetParam();
  Configure(p.rate, p.channels, p.rate, p.channels, p.rate, p.channels);
  node.EnableAECMAEC(true);
  node.EnableANS(true);
  EXPECT_EQ(p.processingRate, node.Processor()->ProcessingRate());
  // The offset of 500 makes the two input channels differ. Equal output channels then show that
  // the node processed one mono signal and copied it to both sides.
  const Samples tone = Frame(p.rate, p.channels, [&](int32_t i, int32_t c) {
    return static_cast<int16_t>(3000 * std::sin(2 * M_PI * 440.0 * i / p.rate) + 500 * c);
  });
  BufPtr out;
  for (int f = 0; f < 3; ++f) {
    // The far end goes in before the near end, so each processed frame finds a far-end block
    // waiting. Without one, the far sample count checked below would have nothing to report.
    Far(tone);
    ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(tone, &out));
  }
  const AecmaecInst::FrameTrace& t = Trace();
  EXPECT_EQ(p.rate / 50, t.nearSamples);
  EXPECT_EQ(p.processed, t.processedSamples);
  EXPECT_EQ(p.chunk, t.chunkSize);
  EXPECT_EQ(2, t.chunks);
  EXPECT_EQ(p.resampled, t.nearResampled);
  EXPECT_EQ(p.resampled, t.outResampled);
  EXPECT_EQ(p.rate / 50, t.outSamples);
  EXPECT_EQ(p.processed, t.farSamples);
  // The length is in bytes: 960 x 2 x 2 = 3840 for 48000 Hz stereo, 160 x 2 = 320 for 8000 Hz
  // mono.
  EXPECT_EQ(p.rate / 50 * p.channels * 2, out->length);
  const Samples got = Read(out.get());
  if (p.channels == 2) {
    for (size_t i = 0; i + 1 < got.size(); i += 2) ASSERT_EQ(got[i], got[i + 1]) << i;
  }
  EXPECT_EQ(0u, node.GetErrorFlags());
}

// The three shapes cover resampling from stereo, a lower rate processed as it is with chunks of
// 80, and a format that already matches the processor.
INSTANTIATE_TEST_SUITE_P(Rates, EchoControlShapeTest,
                         ::testing::Values(Shape{48000, 2, 16000, 320, 160, true}, Shape{8000, 1, 8000, 160, 80, false},
                                           Shape{16000, 1, 16000, 320, 160, false}));

TEST_F(EchoControlTest, AFortyFourKilohertzFarEndIsResampledBeforeBufferingAndLeftUntouched) {
  Configure(16000, 1, 44100, 2, 16000, 1);
  node.EnableAECMAEC(true);
  // Left and right are opposite in sign, so a mono mix written back into the buffer could not
  // equal the original samples, and the comparison at the end would catch it.
  const Samples far = Frame(44100, 2, [](int32_t i, int32_t c) { return static_cast<int16_t>(c == 0 ? i : -i); });
  BufPtr farBuf = MakeBuf(far);
  ASSERT_EQ(KAVO_TAKEN_NO_OUTPUT, node.ProcessInput(1, farBuf.get()));
  BufPtr out;
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  EXPECT_TRUE(Trace().farResampled);
  // The 882 samples a channel of the 44100 Hz block come down to 320, the same length as the
  // near-end frame they are matched with.
  EXPECT_EQ(320, Trace().farSamples);
  EXPECT_EQ(0u, node.GetErrorFlags());
  // The far-end payload is the played one: the downmix does not write over it.
  EXPECT_EQ(far, Read(farBuf.get()));
}

TEST_F(EchoControlTest, TheFarEndQueueKeepsAHundredAndTheFirstProcessedFrameEmptiesItOnce) {
  Configure(16000, 1, 16000, 1, 16000, 1);
  // Fifty blocks more than the bound: the queue stops growing at 100, and taking further blocks is
  // still not an error.
  for (int i = 0; i < 150; ++i) Far(Ramp(16000, 1));
  EXPECT_EQ(CAecmAec::kFarQueueBound, node.FarQueueCount());
  BufPtr out;
  // Passed through: the frame takes one far-end block.
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  EXPECT_EQ(99, node.FarQueueCount());
  node.EnableANS(true);
  // The first frame that is really processed clears the backlog of 99, so the echo control does
  // not start on old audio. This happens once: of the five blocks added later, the next frame
  // takes one and leaves four.
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  EXPECT_EQ(0, node.FarQueueCount());
  for (int i = 0; i < 5; ++i) Far(Ramp(16000, 1));
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  EXPECT_EQ(4, node.FarQueueCount());
  // Output 1 re-emits far-end blocks sharing their payload.
  BufPtr again = OutBuf();
  // Pin 1 draws from the same queue as the processing, so a block read here is gone for the near
  // end: four become three.
  EXPECT_EQ(KAVO_OK, node.ProcessOutput(1, again.get()));
  EXPECT_EQ(640, again->length);
  EXPECT_EQ(3, node.FarQueueCount());
}

TEST_F(EchoControlTest, ARouteResetIsTakenByTheNextProcessedFrameOnlyAndLeavesTheFarEndQueue) {
  Configure(16000, 1, 16000, 1, 16000, 1);
  node.EnableAECMAEC(true);
  BufPtr out;
  // This frame uses up the one-time emptying of the queue. Without it, the three blocks queued
  // next would be cleared for that reason and the check on the reset would tell nothing.
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  for (int i = 0; i < 3; ++i) Far(Ramp(16000, 1));
  CAecmAec::RaiseRouteChange();
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  EXPECT_FALSE(CAecmAec::RouteChangePending());
  EXPECT_EQ(1, node.FarEndResets());
  EXPECT_EQ(1, node.Processor()->DelayRestarts());
  // One block was taken by the frame and two are left, so the reset restarts the delay search but
  // does not empty the queue.
  EXPECT_EQ(2, node.FarQueueCount());
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  // The flag was consumed by the frame before, so the count stays at one while the queue goes on
  // losing a block a frame.
  EXPECT_EQ(1, node.FarEndResets());
  EXPECT_EQ(1, node.FarQueueCount());
}

TEST_F(EchoControlTest, AnOutputFormatRequestIsTakenAtTheNextFrameAndAnnounced) {
  Configure(16000, 1, 16000, 1, 16000, 1);
  BufPtr out;
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  // The call only records the request. OutputRate still reads 16000 until the next frame, which
  // switches the node and its processor, comes out as 960 x 2 x 2 = 3840 bytes and announces the
  // new type.
  node.SetOutputFormat(48000, 2);
  EXPECT_TRUE(KavoLogged(
      log, "[Info][CAecmAec]: SetOutputFormat, nSampleRate:48000, nChannels:2 , m_bAecmaecChangeOutFormat: 1 "));
  EXPECT_EQ(16000, node.OutputRate());
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  EXPECT_EQ(48000, node.OutputRate());
  EXPECT_NE(0u, out->flags & KAVO_BUF_NEW_FORMAT);
  EXPECT_EQ(3840, out->length);
  EXPECT_TRUE(KavoLogged(log,
                         "[Info][CAecmAec]::m_bAecmaecChangeOutFormat = true. m_pOutType->GetSampleRate(): 48000, "
                         "m_pOutType->GetChannels():2 "));
  EXPECT_EQ(48000, node.Processor()->OutRate());
}

TEST_F(EchoControlTest, SwitchChangesAreLoggedAndFrameLinesOnlyAtTheirMultiple) {
  Configure(16000, 1, 16000, 1, 16000, 1);
  node.EnableAECMAEC(true);
  // Repeats the current setting on purpose: only a change is logged, so the count below stays at
  // one.
  node.EnableAECMAEC(true);
  node.EnableANS(true);
  node.EnableANS(false);
  EXPECT_EQ(1, KavoLoggedCount(log, "CAecmAec -- Enable AECMAEC."));
  EXPECT_EQ(1, KavoLoggedCount(log, "CAecmAec -- Enable ANS."));
  EXPECT_EQ(1, KavoLoggedCount(log, "CAecmAec -- Disable ANS."));
  BufPtr out;
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  EXPECT_EQ(0, KavoLoggedCount(log, "Aecmaec_Process ok."));
  // Puts the counter just short of the multiple, so the test need not run through all the frames
  // before it. Two frames follow and only one may log, hence the exact counts of one.
  node.SetFrameCountForTesting(CAecmAec::kLogEvery - 1);
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(Ramp(16000, 1), &out));
  EXPECT_TRUE(KavoLogged(log,
                         "[Info][CAecmAec]: m_bAecmAecOn:1,  m_bAecmAecNSOn:0, cap nChannels:1, nSampleRate:16000, ref "
                         "nChannels:1, nSampleRate:16000, output nChannels:1, nSampleRate:16000, "));
  EXPECT_EQ(1, KavoLoggedCount(log, "[Info][CAecmAec]::Aecmaec_Process Process3A. "));
  EXPECT_EQ(1, KavoLoggedCount(log, "[Info][CAecmAec]::Aecmaec_Process ok. m_bAecmAecOn:1, m_bAecmAecNSOn:0"));
}

// A speech-like far end: noise shaped by a syllable envelope, so the noise
// suppressor does not take it for steady noise.
Samples Talk(std::mt19937& rng, int frame) {
  // The distribution is new for each frame, but the generator belongs to the caller, so the noise
  // continues from frame to frame.
  std::normal_distribution<double> noise(0.0, 1.0);
  return Frame(16000, 1, [&](int32_t i, int32_t) {
    // Time runs on across frames. The 3 Hz envelope, which moves between 0.1 and 1, therefore has
    // no jump at the frame borders.
    const double t = (frame * 320 + i) / 16000.0;
    const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 3.0 * t);
    // Clamped before the cast, because converting a double outside the 16-bit range is undefined.
    return static_cast<int16_t>(std::clamp(2000.0 * envelope * noise(rng), -32000.0, 32000.0));
  });
}

// The played far end comes back into the microphone 40 ms later at a
// quarter of its level; the energy of the last five of twenty seconds
// before and after the node.
struct EchoRun {
  double in = 0;
  double out = 0;
  int maxQueue = 0;
};

// Runs the whole scene on a node of its own. The fixed seed gives both runs the same far end and
// the same echo, so their energies can be compared directly. It returns a value, so it uses
// EXPECT, as gtest allows ASSERT only in void functions.
EchoRun RunEcho(bool echoControl) {
  CAecmAec node;
  EXPECT_EQ(KAVO_OK, node.SetInputType(0, Pcm(16000, 1).get()));
  EXPECT_EQ(KAVO_OK, node.SetInputType(1, Pcm(16000, 1).get()));
  EXPECT_EQ(KAVO_OK, node.SetOutputType(0, Pcm(16000, 1).get()));
  EXPECT_EQ(KAVO_OK, node.Start());
  node.EnableAECMAEC(echoControl);
  node.EnableANS(true);
  std::mt19937 rng(11);
  // 1000 frames of 20 ms make twenty seconds, and two frames of delay make the 40 ms echo path.
  constexpr int kFrames = 1000;
  constexpr int kDelayFrames = 2;
  std::vector<Samples> played;
  EchoRun run;
  for (int f = 0; f < kFrames; ++f) {
    played.push_back(Talk(rng, f));
    BufPtr far = MakeBuf(played.back());
    node.ProcessInput(1, far.get());
    // Read right after the far-end block goes in and before the near-end frame takes one. A
    // maximum of one therefore means the queue was empty again after each step.
    run.maxQueue = std::max(run.maxQueue, node.FarQueueCount());
    // Silence for the first two frames, until the delayed far end arrives. A quarter of the level
    // is a sixteenth of the energy.
    Samples nearEnd(320, 0);
    if (f >= kDelayFrames) {
      for (size_t i = 0; i < nearEnd.size(); ++i) nearEnd[i] = static_cast<int16_t>(played[f - kDelayFrames][i] / 4);
    }
    BufPtr in = MakeBuf(nearEnd);
    node.ProcessInput(0, in.get());
    BufPtr out = OutBuf();
    EXPECT_EQ(KAVO_NO_MORE_ITEM, node.ProcessOutput(0, out.get()));
    // Sums only the last 250 frames, so the time the canceller needs to adapt does not count
    // against it.
    if (f >= kFrames - 250) {
      run.in += Energy(nearEnd);
      run.out += Energy(Read(out.get()));
    }
  }
  EXPECT_EQ(0u, node.GetErrorFlags());
  node.Stop();
  return run;
}

TEST(EchoControlEchoTest, ThePlayedBackFarEndIsCancelledOnceTheCancellerHasAdapted) {
  const EchoRun cancelled = RunEcho(true);
  // The control run: the same signals with the noise suppressor only, to show how much of the
  // reduction is its work.
  const EchoRun suppressedOnly = RunEcho(false);
  EXPECT_LE(cancelled.maxQueue, 1);
  // Well below the echo that came in, and well below what the noise
  // suppressor alone leaves.
  EXPECT_LT(cancelled.out, 0.1 * cancelled.in);
  EXPECT_LT(cancelled.out, 0.25 * suppressedOnly.out);
  // The suppressor alone must leave more than a quarter of the echo. Otherwise the far end would
  // pass for steady noise, and the low energy of the other run would say little about the
  // canceller.
  EXPECT_GT(suppressedOnly.out, 0.25 * suppressedOnly.in);
}

}  // namespace echo_control_test
