// The auxiliary input mix node: the application's PCM mixed into the sent
// frame with its clamp, the microphone switch, the send tap, the frames
// passed unmixed, and its types.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libSpeechEngine/CAuxInMix.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/PcmBufferTestSupport.h"

namespace aux_in_mix_test {

using kavo_log_test::KavoLogged;
using kavo_log_test::KavoLoggedCount;
using pcm_buffer_test::BufPtr;
using pcm_buffer_test::MakeBuf;
using pcm_buffer_test::Pcm;
using pcm_buffer_test::Read;
using pcm_buffer_test::Samples;
using pcm_buffer_test::TypePtr;
using Param = CKAVODataInterface::audio_param;

// The two constants belong together: 320 samples are 20 ms at 16000 Hz. A change of the rate alone
// would break the byte sizes used below.
constexpr int32_t kRate = 16000;
constexpr int32_t kFrameSamples = 320;
const Param kFormat{kRate, 1, 16};

// What the application's mix-to-send callback answers.
int16_t gAppValue = 0;
// Writes 640 bytes whatever length comes in, so the buffer handed over must hold at least that. It
// can run on the observer's thread, which is why the tests set gAppValue before a fill can happen.
int32_t AppMix(int32_t, uint8_t* data, int32_t* length, CKAVODataInterface::audio_param* format, void*) {
  *length = kFrameSamples * 2;
  *format = kFormat;
  auto* s = reinterpret_cast<int16_t*>(data);
  for (int32_t i = 0; i < kFrameSamples; ++i) s[i] = gAppValue;
  return 0;
}
// Does nothing with the data. Registering it switches the send source on, and the test then reads
// the ring itself.
int32_t SendTap(int32_t, uint8_t*, int32_t*, CKAVODataInterface::audio_param*, void*) { return 0; }

// The members, among them the manual clock, are built before SetUp, so the observer is created
// with that clock in place. TearDown destroys the observer before the clock goes. The observer is
// a single shared instance, so SetUp first removes one that an earlier test may have left.
class AuxInMixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAppValue = 0;
    CKAVODataObserver::DestroyInstance();
    observer = CKAVODataObserver::CreateInstance();
    ASSERT_EQ(0, observer->SetAudioParam(eSrcMixToSend, &kFormat));
    ASSERT_EQ(0, observer->SetAudioParam(eSrcSend, &kFormat));
    ASSERT_EQ(KAVO_OK, node.SetInputType(0, Pcm(kRate, 1).get()));
  }
  void TearDown() override { CKAVODataObserver::DestroyInstance(); }

  void StartWithMix(int16_t value) {
    // The value is set before the callback is registered and the thread started, because the first
    // tick already asks for it.
    gAppValue = value;
    ASSERT_EQ(0, observer->RegisterCallback(eSrcMixToSend, &AppMix, nullptr));
    ASSERT_EQ(0, observer->Start());
    // The first tick is due at once and fills the ring; the manual clock
    // then holds the thread.
    ASSERT_TRUE(observer->WaitForTicks(1, 5000));
  }

  // Empties the mix ring, then has the application fill one frame.
  void RefillMix(int16_t value) {
    // Frames left from an earlier fill would be pulled first and mixed with the old value. The
    // loop therefore throws whole frames away until a pull fails, and one new frame is filled in.
    gAppValue = value;
    Samples sink(kFrameSamples);
    while (observer->PullData(eSrcMixToSend, reinterpret_cast<uint8_t*>(sink.data()), kFrameSamples * 2, &kFormat) ==
           0) {
    }
    observer->FillFromApp(eSrcMixToSend);
  }

  // One frame through the node: its output buffer.
  BufPtr Step(const Samples& samples) {
    // Input and output are separate buffers, but the node may hand the input's payload block on in
    // the output, as the test of the types shows. Results are therefore read from the output after
    // the call.
    BufPtr in = MakeBuf(samples);
    EXPECT_EQ(KAVO_OK, node.ProcessInput(0, in.get()));
    BufPtr out = MakeBuf({}, kFrameSamples * 2);
    EXPECT_EQ(KAVO_OK, node.ProcessOutput(0, out.get()));
    return out;
  }

  std::shared_ptr<plat::ManualClock> manual = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock{manual};
  plat::ConsoleLog::Capture log;
  CKAVODataObserver* observer = nullptr;
  CAuxInMix node;
};

TEST_F(AuxInMixTest, PulledSamplesAreAddedAndEachSumClampedToPlusMinus32767) {
  StartWithMix(10000);
  struct Case {
    int16_t held;
    int16_t pulled;
    int16_t expected;
  };
  // 30000 + 10000 = 40000 is cut to 32767. The lower bound is -32767, so a held -32768 is raised
  // by one even when 0 is added to it.
  for (const Case c : {Case{30000, 10000, 32767}, Case{-30000, -10000, -32767}, Case{1000, -3000, -2000},
                       Case{-32768, 0, -32767}}) {
    // Each step consumes the frame in the ring, so it is filled again for each case.
    RefillMix(c.pulled);
    const BufPtr out = Step(Samples(kFrameSamples, c.held));
    ASSERT_EQ(kFrameSamples * 2, out->length);
    EXPECT_EQ(Samples(kFrameSamples, c.expected), Read(out.get())) << c.held << " + " << c.pulled;
  }
  EXPECT_EQ(0, KavoLoggedCount(log, "can not get mix to send data"));
}

TEST_F(AuxInMixTest, AHeldBlockOfAnotherLengthPassesUnmixedThoughThePullSucceeded) {
  StartWithMix(10000);
  RefillMix(10000);
  // Makes sure a full frame is waiting; otherwise the empty ring below would not prove that the
  // pull took place.
  ASSERT_EQ(kFrameSamples, observer->BufferedSamples(eSrcMixToSend));
  const Samples shorter(kFrameSamples / 2, 1234);
  const BufPtr out = Step(shorter);
  // The pull takes its 320 samples out of the ring although the held block has 160. They are
  // dropped, not kept for the next block.
  EXPECT_EQ(0, observer->BufferedSamples(eSrcMixToSend));
  EXPECT_EQ(shorter, Read(out.get()));
  EXPECT_EQ(0, KavoLoggedCount(log, "can not get mix to send data"));
}

TEST_F(AuxInMixTest, TheMicrophoneClosedSendsTheApplicationsPcmAlone) {
  StartWithMix(4321);
  RefillMix(4321);
  // With the microphone closed the held samples are replaced and not added to: the result is 4321,
  // where a mix would give 24321.
  node.SetMicOpen(false);
  EXPECT_TRUE(KavoLogged(log, "[Info][KAVO] CAuxInMix::SetMicOpen = off"));
  const BufPtr out = Step(Samples(kFrameSamples, 20000));
  EXPECT_EQ(Samples(kFrameSamples, 4321), Read(out.get()));
  // Without the application's PCM the closed microphone sends silence.
  observer->UnregisterCallback(eSrcMixToSend, &AppMix);
  // Silence, not the 20000 of the microphone, goes out when the source is off, so closing the
  // microphone does not depend on the application sending anything.
  EXPECT_EQ(Samples(kFrameSamples, 0), Read(Step(Samples(kFrameSamples, 20000)).get()));
}

TEST_F(AuxInMixTest, OnlyAFailingPullOfAnOnSourceIsLoggedAndTheFrameGoesOnUnmixed) {
  // No mix callback is registered yet, so the source is off: the frame passes and nothing is
  // logged.
  ASSERT_EQ(0, observer->Start());
  ASSERT_TRUE(observer->WaitForTicks(1, 5000));
  const Samples voice(kFrameSamples, 700);
  EXPECT_EQ(voice, Read(Step(voice).get()));
  EXPECT_EQ(0, KavoLoggedCount(log, "can not get mix to send data"));

  ASSERT_EQ(0, observer->RegisterCallback(eSrcMixToSend, &AppMix, nullptr));
  RefillMix(5);
  Samples sink(kFrameSamples);
  // Takes out the one frame just filled. The clock stands still, so the thread does not refill the
  // ring and the node's next pull fails with the source on.
  ASSERT_EQ(0, observer->PullData(eSrcMixToSend, reinterpret_cast<uint8_t*>(sink.data()), kFrameSamples * 2, &kFormat));
  EXPECT_EQ(voice, Read(Step(voice).get()));
  EXPECT_TRUE(KavoLogged(log, "can not get mix to send data"));
}

TEST_F(AuxInMixTest, TheSentFrameGoesToTheSendTap) {
  ASSERT_EQ(0, observer->RegisterCallback(eSrcSend, &SendTap, nullptr));
  StartWithMix(100);
  RefillMix(100);
  // Starting may already have put samples into the send ring, so the test compares the growth and
  // looks at the last 320 samples only.
  const int32_t before = observer->BufferedSamples(eSrcSend);
  const BufPtr out = Step(Samples(kFrameSamples, 50));
  ASSERT_EQ(before + kFrameSamples, observer->BufferedSamples(eSrcSend));
  Samples sent(static_cast<size_t>(before + kFrameSamples));
  // This form of PullData counts samples and answers how many it gave, while the form with a
  // format counts bytes and answers 0 on success.
  ASSERT_EQ(before + kFrameSamples, observer->PullData(eSrcSend, sent.data(), before + kFrameSamples));
  // 50 from the microphone plus 100 from the application: the tap receives the frame after mixing.
  EXPECT_EQ(Samples(kFrameSamples, 150), Samples(sent.end() - kFrameSamples, sent.end()));
  EXPECT_EQ(Samples(kFrameSamples, 150), Read(out.get()));
}

TEST_F(AuxInMixTest, TypesComeFromLinkingOrInBandAndNoneAreOffered) {
  CParStrmType* offered = nullptr;
  for (int32_t index = 0; index < 4; ++index) EXPECT_EQ(KAVO_NO_MORE_ITEM, node.GetInputType(0, index, &offered));
  EXPECT_EQ(KAVO_INVALID_ARG, node.GetOutputType(1, 0, &offered));
  ASSERT_EQ(KAVO_OK, node.GetOutputType(0, 0, &offered));
  EXPECT_EQ(kRate, offered->AudioInfo()->sampleRate);
  // GetOutputType hands out a reference that the caller must give back.
  offered->Release();
  EXPECT_EQ(KAVO_NO_MORE_ITEM, node.GetOutputType(0, 1, &offered));
  EXPECT_EQ(KAVO_OK, node.SetInputType(0, nullptr));
  EXPECT_EQ(KAVO_OK, node.SetOutputType(0, Pcm(8000, 2).get()));
  EXPECT_EQ(KAVO_INVALID_ARG, node.SetOutputType(1, Pcm(8000, 2).get()));
  tagPinAllocInfo info{};
  ASSERT_EQ(KAVO_OK, node.GetInputAllocInfo(0, &info));
  // 20 ms at 16000 Hz mono: 320 samples of 2 bytes.
  EXPECT_EQ(640, info.size);

  // A block announcing 48000 Hz stereo changes the type.
  TypePtr wide = Pcm(48000, 2);
  // 1920 samples are 960 for each of two channels, which gives the 3840 bytes expected below.
  BufPtr in = MakeBuf(Samples(1920, 1));
  in->SetMediaType(wide.get());
  // The type travels on the buffer and the flag marks it as new; the test sets both.
  in->flags |= KAVO_BUF_NEW_FORMAT;
  ASSERT_EQ(KAVO_OK, node.ProcessInput(0, in.get()));
  EXPECT_TRUE(KavoLogged(log, "[Info][CAuxInMix]: Cap, ProcessInput, New Format: 48000 -- 2"));
  EXPECT_TRUE(KavoLogged(log, "[Info][CAuxInMix]: Cap, AVCheckInputType: 48000 -- 2"));
  ASSERT_EQ(KAVO_OK, node.GetOutputAllocInfo(0, &info));
  EXPECT_EQ(3840, info.size);
  BufPtr out = MakeBuf({}, 3840);
  ASSERT_EQ(KAVO_OK, node.ProcessOutput(0, out.get()));
  // The payload block is passed on by reference and not copied, so both buffers now share the same
  // samples.
  EXPECT_EQ(in->Block(), out->Block());

  CAuxInMix untyped;
  // Without an input type there is no rate to work a size out from, so both queries fail.
  EXPECT_EQ(-1, untyped.GetInputAllocInfo(0, &info));
  EXPECT_EQ(-1, untyped.GetOutputAllocInfo(0, &info));
}

}  // namespace aux_in_mix_test
