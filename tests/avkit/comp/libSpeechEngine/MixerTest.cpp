// The mixer: the mix format follows the inputs that deliver, inputs are
// resampled to it, the requested volume reaches the per-source gains at
// the next pull, the output format follows what the node after it offers
// (announced once), speaker off still pulls every input, and a frame of
// the wrong size is left out with a rate-limited warning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <numbers>
#include <vector>

#include "avkit/comp/libSpeechEngine/CMix.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libSpeechEngine/AudioDeviceTestSupport.h"

namespace mixer_test {

using audio_device_test::AudioDeviceTest;
using audio_device_test::LoggedCount;
using Format = CMix::Format;

// The mixer's vertex: the device stand-in's blocks, with one queue of
// blocks per input pin and the formats the node after the mixer offers.
class MixGraph : public audio_device_test::GraphStandIn {
 public:
  // One queued answer of an input pin: either a frame, optionally with a format to announce, or an
  // end of stream. When end is set, PullInput looks at neither samples nor announce.
  struct Item {
    std::vector<int16_t> samples;
    Format announce;  // rate 0: no new type
    bool end = false;
  };

  // The default block takes the largest frame these tests produce: 44100 Hz stereo is 1764
  // samples, or 3528 bytes. A smaller size is passed on purpose where the mixer has to meet a
  // block that is too short.
  explicit MixGraph(int32_t blockBytes = 16384) : GraphStandIn(blockBytes) {}
  void Queue(int32_t pin, Item item) { pins_[pin].push_back(std::move(item)); }
  size_t Waiting(int32_t pin) { return pins_[pin].size(); }
  std::vector<Format> offers;

  int32_t PullInput(int32_t pin, CDatBuf* buffer, uint32_t) override {
    std::deque<Item>& q = pins_[pin];
    // A pin with nothing queued answers that it needs input, not that it has ended. Tests that
    // fill only pin 0 rely on this: the mixer then works from pin 0 alone.
    if (q.empty()) return KAVO_NEED_INPUT;
    Item item = std::move(q.front());
    q.pop_front();
    if (item.end) {
      // The flags are assigned, not or-ed, so an ending block carries nothing but the end of
      // stream, and its length of 0 leaves no samples to mix.
      buffer->flags = KAVO_BUF_END_OF_STREAM;
      buffer->length = 0;
      return KAVO_OK;
    }
    if (item.announce.rate != 0) {
      // Create hands out a reference, which is released as soon as the block has been given the
      // type. The flag tells the mixer to look at that type; a frame without it continues in the
      // format announced before.
      CParStrmType* type = nullptr;
      CPCMStrmType::Create(&type, item.announce.rate, item.announce.channels, 16, kKavoFrameDuration20ms);
      buffer->SetMediaType(type);
      type->Release();
      buffer->flags |= KAVO_BUF_NEW_FORMAT;
    }
    // The length is counted in bytes, two per sample, and a queued frame has to fit into the block
    // the mixer pulled with.
    std::memcpy(buffer->Payload(), item.samples.data(), item.samples.size() * 2);
    buffer->length = static_cast<int32_t>(item.samples.size() * 2);
    return KAVO_OK;
  }
  int32_t GetDownstreamInputType(int32_t, int32_t index, CParStrmType** out) override {
    // The mixer can walk the offers by index until this answer. With no offers it comes at index
    // 0, which leaves the mixer without a preference from the next node.
    if (index < 0 || index >= static_cast<int32_t>(offers.size())) return KAVO_NO_MORE_ITEM;
    return CPCMStrmType::Create(out, offers[index].rate, offers[index].channels, 16, kKavoFrameDuration20ms);
  }

 private:
  std::deque<Item> pins_[CMix::kMaxInputs];
};

// One 20 ms frame of (rate, channels) of a constant value, announced.
MixGraph::Item Frame(Format f, int16_t value, bool announce = false) {
  MixGraph::Item item;
  // 20 ms is a fiftieth of a second, so 16000 Hz mono gives 320 samples, 48000 Hz mono 960 and
  // 44100 Hz stereo 1764, counted over both channels.
  item.samples.assign(static_cast<size_t>(f.rate * f.channels / 50), value);
  if (announce) item.announce = f;
  return item;
}

// Each test starts with two input pins and a 16000 Hz mono output, but not yet started, so that it
// can set offers or volume first.
class MixerTest : public AudioDeviceTest {
 protected:
  void SetUp() override {
    AudioDeviceTest::SetUp();
    mix_.SetNotify(&graph_);
    ASSERT_EQ(mix_.SetInputCount(2), KAVO_OK);
    ASSERT_EQ(mix_.SetOutputFormat(16000, 1), KAVO_OK);
  }
  void TearDown() override {
    // The mixer is detached from the graph before the base class takes its own set-up down.
    mix_.SetNotify(nullptr);
    AudioDeviceTest::TearDown();
  }
  // One pull of the node after the mixer: the result, the block's samples
  // and flags.
  struct Out {
    int32_t result;
    std::vector<int16_t> samples;
    uint32_t flags;
    Format type;
  };
  Out Pull() {
    CDatBuf* buf = nullptr;
    EXPECT_EQ(graph_.GetOutputBuffer(0, &buf), KAVO_OK);
    // A leftover value on the block. The flag checks after the pull therefore also show that the
    // mixer does not pass on what the block arrived with.
    buf->flags = 4;
    // The pull happens inside this initializer; the samples, flags and type must be read after it
    // and before the block is released.
    Out out{mix_.ProcessOutput(0, buf), {}, 0, {}};
    const auto* s = reinterpret_cast<const int16_t*>(buf->Payload());
    out.samples.assign(s, s + std::max(buf->length, 0) / 2);
    out.flags = buf->flags;
    // Without a type on the block, the format stays at its initial value, so a test should compare
    // it only after a pull that announces one.
    if (buf->MediaType() != nullptr) {
      out.type = {buf->MediaType()->AudioInfo()->sampleRate, buf->MediaType()->AudioInfo()->channels};
    }
    buf->Release();
    return out;
  }

  // Declared before the mixer and so destroyed after it: the mixer never outlives the graph it was
  // pointed at.
  MixGraph graph_;
  CMix mix_;
};

TEST_F(MixerTest, SixteenAndFortyEightKilohertzInputsMixAtFortyEight) {
  ASSERT_EQ(mix_.Start(), KAVO_OK);
  // A 500 Hz tone at 16000 Hz and a constant at 48000 Hz.
  MixGraph::Item tone = Frame({16000, 1}, 0, true);
  // At 16000 Hz a 500 Hz period is 32 samples, so the 320 samples hold ten whole periods. The same
  // frame can be queued again without a step at the seam, and its mean is about zero.
  for (size_t i = 0; i < tone.samples.size(); ++i) {
    tone.samples[i] = static_cast<int16_t>(4000 * std::sin(2 * std::numbers::pi * 500 * i / 16000.0));
  }
  for (int k = 0; k < 3; ++k) {
    // Only the first frame of each pin announces its format; the later ones depend on the mixer
    // remembering it.
    graph_.Queue(0, k == 0 ? tone : MixGraph::Item{tone.samples, {}, false});
    graph_.Queue(1, Frame({48000, 1}, 1000, k == 0));
  }
  const Out first = Pull();
  EXPECT_EQ(first.result, KAVO_OK);
  EXPECT_EQ(mix_.MixFormat(), (Format{48000, 1}));
  EXPECT_EQ(first.samples.size(), 960u);
  // The new output format is announced once.
  EXPECT_EQ(first.flags, KAVO_BUF_NEW_FORMAT);
  EXPECT_EQ(first.type, (Format{48000, 1}));
  Pull();
  // The levels are measured on the third block, which has two earlier tone frames behind it, and
  // not on the very start of the resampled signal.
  const Out third = Pull();
  EXPECT_EQ(third.flags & KAVO_BUF_NEW_FORMAT, 0u);
  // The constant plus the resampled tone: the mean is the constant, the
  // swing the tone's.
  double sum = 0;
  int16_t lo = 32767;
  int16_t hi = -32768;
  for (int16_t v : third.samples) {
    sum += v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_NEAR(sum / third.samples.size(), 1000, 60);
  // The tone swings from -4000 to 4000, that is 8000. The bounds leave room for some loss and a
  // little overshoot in the resampling, while a missing or doubled tone falls outside.
  EXPECT_GT(hi - lo, 7000);
  EXPECT_LT(hi - lo, 8400);
}

TEST_F(MixerTest, AnEndingInputChangesTheMixFormatOnTheSamePull) {
  ASSERT_EQ(mix_.Start(), KAVO_OK);
  graph_.Queue(0, Frame({16000, 1}, 300, true));
  graph_.Queue(1, Frame({48000, 1}, 700, true));
  EXPECT_EQ(Pull().samples.size(), 960u);
  // Pin 0 goes on at 16000 Hz while pin 1 delivers only its end. The 48000 Hz input no longer
  // counts in this very pull, so the block shrinks from 960 to 320 samples.
  graph_.Queue(0, Frame({16000, 1}, 300));
  MixGraph::Item end;
  end.end = true;
  graph_.Queue(1, end);
  const Out out = Pull();
  EXPECT_EQ(mix_.MixFormat(), (Format{16000, 1}));
  ASSERT_EQ(out.samples.size(), 320u);
  // Exactly 300: the remaining input already has the mix format, and nothing of the ended input's
  // 700 is left in the sum.
  EXPECT_EQ(out.samples[100], 300);
  EXPECT_EQ(out.flags, KAVO_BUF_NEW_FORMAT);
  EXPECT_EQ(out.type, (Format{16000, 1}));
  // An ending input is a normal event and sets no error bit.
  EXPECT_EQ(mix_.Flags(), 0u);
}

TEST_F(MixerTest, TheVolumeReachesTheSourceGainsAtTheNextPull) {
  ASSERT_EQ(mix_.Start(), KAVO_OK);
  graph_.Queue(0, Frame({16000, 1}, 1000, true));
  EXPECT_EQ(Pull().samples[10], 1000);
  EXPECT_FLOAT_EQ(mix_.SourceGain(), 1.0f);
  // "weights" of -6 dB: 100 x 10^(-6/20) percent.
  mix_.SetWeight(50);
  // The request alone changes nothing yet; the gain moves from 1.0 to 0.5 inside the next pull,
  // which turns 1000 into 500.
  EXPECT_FLOAT_EQ(mix_.SourceGain(), 1.0f);
  graph_.Queue(0, Frame({16000, 1}, 1000));
  EXPECT_EQ(Pull().samples[10], 500);
  EXPECT_FLOAT_EQ(mix_.SourceGain(), 0.5f);
  EXPECT_EQ(mix_.AppliedWeight(), 50);
}

TEST_F(MixerTest, AnOutputOnlyTheNextNodeOffersIsConvertedAndAnnouncedOnce) {
  // The single offer differs from the mix in both rate and channels, so the mixer has to convert
  // instead of passing its own format on.
  graph_.offers = {{44100, 2}};
  ASSERT_EQ(mix_.Start(), KAVO_OK);
  graph_.Queue(0, Frame({16000, 1}, 2000, true));
  graph_.Queue(0, Frame({16000, 1}, 2000));
  const Out first = Pull();
  EXPECT_EQ(first.result, KAVO_OK);
  EXPECT_EQ(mix_.MixFormat(), (Format{16000, 1}));
  EXPECT_EQ(mix_.OutputFormat(), (Format{44100, 2}));
  EXPECT_NE(first.flags & KAVO_BUF_NEW_FORMAT, 0u);
  EXPECT_EQ(first.type, (Format{44100, 2}));
  EXPECT_EQ(first.samples.size(), 1764u);  // 882 stereo samples
  const Out second = Pull();
  EXPECT_EQ(second.flags & KAVO_BUF_NEW_FORMAT, 0u);
  ASSERT_EQ(second.samples.size(), 1764u);
  // Both channels carry the mono mix.
  EXPECT_NEAR(second.samples[800], 2000, 40);
  // Samples are interleaved, so 800 and 801 are the two channels of the same instant, stereo
  // sample 400.
  EXPECT_EQ(second.samples[800], second.samples[801]);
}

TEST_F(MixerTest, TheOutputFormatFollowsTheOffers) {
  struct Case {
    Format mix;
    std::vector<Format> offers;
    Format chosen;
  };
  // An exact match wins, and without offers the mix format stays. Otherwise the lowest rate at or
  // above the mix rate is taken: for 16000 stereo, 44100 is preferred to 96000. Equal channels
  // decide between equal rates, as with 32000 mono over 32000 stereo. If no offer reaches the mix
  // rate, the highest one is taken, even with other channels: 32000 stereo for a 48000 mono mix.
  const Case cases[] = {
      {{16000, 1}, {}, {16000, 1}},
      {{16000, 1}, {{48000, 2}, {16000, 1}}, {16000, 1}},
      {{16000, 1}, {{48000, 2}, {32000, 2}, {32000, 1}}, {32000, 1}},
      {{16000, 2}, {{48000, 1}, {44100, 2}, {96000, 2}}, {44100, 2}},
      {{48000, 2}, {{96000, 1}, {192000, 1}}, {96000, 1}},
      {{48000, 1}, {{8000, 1}, {32000, 2}, {16000, 1}}, {32000, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMix::ChooseOutput(c.mix, c.offers), c.chosen) << c.mix.rate << "/" << c.mix.channels;
  }
}

TEST_F(MixerTest, SpeakerOffPullsEveryInputAndPlaysSilence) {
  ASSERT_EQ(mix_.Start(), KAVO_OK);
  mix_.SetMute(true);
  for (int k = 0; k < 2; ++k) {
    graph_.Queue(0, Frame({16000, 1}, 1200, k == 0));
    graph_.Queue(1, Frame({16000, 1}, 800, k == 0));
  }
  for (int k = 0; k < 2; ++k) {
    const Out out = Pull();
    EXPECT_EQ(out.result, KAVO_OK);
    ASSERT_EQ(out.samples.size(), 320u);
    for (int16_t v : out.samples) ASSERT_EQ(v, 0);
  }
  // Both queues are empty although nothing was heard. Without these pulls the sound of the muted
  // time would pile up and play late once the speaker is on again.
  EXPECT_EQ(graph_.Waiting(0), 0u);
  EXPECT_EQ(graph_.Waiting(1), 0u);
  mix_.SetMute(false);
  graph_.Queue(0, Frame({16000, 1}, 1200));
  graph_.Queue(1, Frame({16000, 1}, 800));
  EXPECT_EQ(Pull().samples[5], 2000);
}

TEST_F(MixerTest, AWrongSizedInputIsLeftOutWithARateLimitedWarning) {
  ASSERT_EQ(mix_.Start(), KAVO_OK);
  MixGraph::Item shortFrame = Frame({16000, 1}, 900, true);
  // 250 samples are 500 bytes, where 20 ms at 16000 Hz mono needs 320 samples or 640 bytes; these
  // are the two sizes in the warning.
  shortFrame.samples.resize(250);
  graph_.Queue(0, shortFrame);
  graph_.Queue(1, Frame({16000, 1}, 100, true));
  for (int k = 1; k < 30; ++k) {
    // Only the first short frame announces the format; the rest arrive without a type and are
    // still measured against it.
    shortFrame.announce = {};
    graph_.Queue(0, shortFrame);
    graph_.Queue(1, Frame({16000, 1}, 100));
  }
  for (int k = 0; k < 30; ++k) {
    const Out out = Pull();
    ASSERT_EQ(out.samples.size(), 320u);
    // The good input still plays.
    ASSERT_EQ(out.samples[7], 100) << k;
  }
  // An exact comparison: the wrong size is the only error bit after 30 pulls.
  EXPECT_EQ(mix_.Flags(), CMix::kErrInputSize);
  // Logged at counter values 0, 10 and 20 only.
  EXPECT_EQ(LoggedCount(log_, "[WARNING] MixProcess -- the real size( 500 ) is not equal to the expected size( 640 )"),
            3);
}

TEST_F(MixerTest, MissingOrSmallBlocksEndThePullWithTheirBits) {
  ASSERT_EQ(mix_.Start(), KAVO_OK);
  EXPECT_EQ(mix_.ProcessOutput(0, nullptr), KAVO_GENERIC_ERROR);
  EXPECT_EQ(mix_.Flags(), CMix::kErrNoBlock);
  // 256 bytes cannot hold the 640 bytes of a 20 ms frame at 16000 Hz mono, so this pull fails for
  // want of room even though an input is waiting.
  MixGraph tiny(256);
  CDatBuf* buf = nullptr;
  ASSERT_EQ(tiny.GetOutputBuffer(0, &buf), KAVO_OK);
  graph_.Queue(0, Frame({16000, 1}, 1, true));
  EXPECT_EQ(mix_.ProcessOutput(0, buf), KAVO_GENERIC_ERROR);
  // The bits add up: the one from the missing block is still set after the second failure.
  EXPECT_EQ(mix_.Flags(), CMix::kErrNoBlock | CMix::kErrSmallOutputBuffer);
  buf->Release();
  // Pins, modes and formats the mixer refuses.
  CParStrmType* odd = nullptr;
  // 32000 Hz mono tells the two lists apart: it is refused as an input format and accepted as an
  // output format.
  ASSERT_EQ(CPCMStrmType::Create(&odd, 32000, 1, 16, kKavoFrameDuration20ms), KAVO_OK);
  EXPECT_EQ(mix_.SetInputType(0, odd), KAVO_GENERIC_ERROR);
  EXPECT_EQ(mix_.SetOutputType(0, odd), KAVO_OK);  // listed for the output
  odd->Release();
  // SetUp asked for two inputs, so the valid pins are 0 and 1.
  EXPECT_EQ(mix_.SetInputType(2, nullptr), KAVO_INVALID_ARG);
  EXPECT_EQ(mix_.SetInputMode(0, KAVO_MODE_PUSH), KAVO_GENERIC_ERROR);
  EXPECT_EQ(mix_.SetInputCount(21), KAVO_INVALID_ARG);
  CParStrmType* type = nullptr;
  EXPECT_EQ(mix_.GetInputType(0, 6, &type), KAVO_NO_MORE_ITEM);
  EXPECT_EQ(mix_.GetOutputType(0, 18, &type), KAVO_NO_MORE_ITEM);
  // The output list has 18 entries, 0 to 17, and its last one is at 11025 Hz. Only this successful
  // call hands out a type, so there is one release below.
  ASSERT_EQ(mix_.GetOutputType(0, 17, &type), KAVO_OK);
  EXPECT_EQ(type->AudioInfo()->sampleRate, 11025);
  type->Release();
}

}  // namespace mixer_test
