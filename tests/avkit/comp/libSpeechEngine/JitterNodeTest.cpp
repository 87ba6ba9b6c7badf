/*
 * Runs a jitter node from codec packets to PCM and checks ordering, late packets, loss repair,
 * stream changes, end of stream and statistics. Push hands a packet to ProcessInput, where it
 * waits in a list sorted by timestamp. Pull calls ProcessOutput, which moves listed packets
 * through the decoder into the PCM buffer and returns 20 ms from there. That buffer starts with
 * seven silent frames in these tests, so a packet is heard about seven pulls after it is taken,
 * and checks on the list and on the sound refer to different moments. A manual clock moves on by
 * 20 ms with each Pull.
 */
#include "avkit/comp/libSpeechEngine/CJitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "avkit/comp/libKAVO/CExtLog.h"
#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libSpeechEngine/CELTCodec.h"
#include "avkit/comp/libSpeechEngine/ECELTCodec.h"
#include "avkit/comp/libSpeechEngine/SILKCodec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace jitter_node_test {

constexpr uint32_t kPacketFlags = 908;  // as the packet node writes them

// A codec packet block as the packet node hands it on.
CDatBuf* Packet(int32_t subtype, int32_t rate, int32_t channels, uint32_t tsMs, uint16_t sequence,
                const std::vector<uint8_t>& bytes, int32_t frames = 1, uint32_t id = 0x42) {
  // The block's time counts 10000 units per millisecond, so 20 ms becomes 200000. The cast comes
  // before the product because 32 bits would overflow from about 429 seconds on.
  CDatBuf* b = codec_test::MakeBlock(bytes, kPacketFlags, static_cast<int64_t>(tsMs) * 10000);
  CParStrmType* type = codec_test::MakeType(subtype, rate, channels);
  b->SetMediaType(type);
  // This drops the helper's own reference; the block goes on using the type. The block itself
  // belongs to the caller, and Push releases it.
  type->Release();
  b->sourceIdLow = id;
  b->codecWord1 = frames;
  b->codecHalf = static_cast<int16_t>(sequence);
  return b;
}

// 20 ms of 8 kHz PCM, every sample `value`.
std::vector<uint8_t> Pcm(int16_t value) {
  std::vector<int16_t> s(160, value);
  std::vector<uint8_t> b(320);
  std::memcpy(b.data(), s.data(), b.size());
  return b;
}

// SILK packets of a 16 kHz voice, one 20 ms frame each; with `loss` the
// encoder adds the in-band copy of the frame before.
std::vector<std::vector<uint8_t>> SilkPackets(int count, int32_t loss) {
  std::unique_ptr<CEncBase> enc(CSILKEnc::Create(16000, 1, 200000, 4102, 42200, 1));
  enc->SetFramesPerPacket(1);
  enc->SetBitRate(42200);
  enc->SetPacketLossPercentage(loss);
  codec_test::Voice voice(16000, 1);
  std::vector<std::vector<uint8_t>> out;
  // An input need not yield a packet at once, so the loop counts packets and not inputs.
  while (static_cast<int>(out.size()) < count) {
    const auto pcm = voice.Next(320);
    CDatBuf* in = codec_test::MakePcmBlock(pcm.data(), 320);
    enc->SetInput(in);
    in->Release();
    std::vector<uint8_t> p(512);
    const int32_t n = enc->GetEncoded(p.data(), 512);
    if (n > 0) out.emplace_back(p.begin(), p.begin() + n);
  }
  return out;
}

// Enhanced CELT packets of a 48 kHz mono voice, one frame each, sent
// without redundancy.
std::vector<std::vector<uint8_t>> EceltPackets(int count) {
  std::unique_ptr<CEncBase> enc(CECELTEnc::Create(48000, 1, 200000, 4103, 32000, 1));
  enc->SetFramesPerPacket(1);
  enc->SetPacketLossPercentage(0);
  codec_test::Voice voice(48000, 1);
  std::vector<std::vector<uint8_t>> out;
  // Inputs are capped at four per wanted packet, so an encoder that gives nothing cannot hang the
  // test.
  for (int b = 0; b < 4 * count && static_cast<int>(out.size()) < count; ++b) {
    const auto pcm = voice.Next(960);
    CDatBuf* in = codec_test::MakePcmBlock(pcm.data(), 960);
    enc->SetInput(in);
    in->Release();
    std::vector<uint8_t> p(1500);
    const int32_t n = enc->GetEncoded(p.data(), static_cast<int32_t>(p.size()));
    if (n > 0) out.emplace_back(p.begin(), p.begin() + n);
  }
  out.resize(static_cast<size_t>(count));
  return out;
}

// The manual clock is installed before Start, so the node sees test time from the beginning. node_
// is declared last and thus destroyed first, while the clock and the log capture still exist.
class JitterNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogCallback(nullptr);
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    ASSERT_EQ(node_.Start(), KAVO_OK);
  }
  void TearDown() override { node_.Stop(); }
  int32_t Push(CDatBuf* packet) {
    const int32_t r = node_.ProcessInput(0, packet);
    // The reference goes whatever the result was, so a caller must not touch the packet after
    // Push, and a listed packet lives on the node's own reference.
    packet->Release();
    return r;
  }
  // One 20 ms pull; the samples, or empty when the pull failed.
  std::vector<int16_t> Pull(int32_t* result = nullptr, uint32_t* flags = nullptr) {
    // 3840 bytes hold 20 ms of 48 kHz stereo, more than the streams in these tests need. The clock
    // moves on even when the pull fails.
    CDatBuf* out = codec_test::MakeOutputBlock(3840);
    const int32_t r = node_.ProcessOutput(0, out);
    if (result != nullptr) *result = r;
    if (flags != nullptr) *flags = out->flags;
    std::vector<int16_t> s;
    if (r == KAVO_OK) {
      s.resize(static_cast<size_t>(out->length / 2));
      std::memcpy(s.data(), out->Payload(), static_cast<size_t>(out->length));
    }
    out->Release();
    clock_->advance(plat::millis(20));
    return s;
  }
  static double Energy(const std::vector<int16_t>& s) {
    double e = 0;
    for (int16_t v : s) e += static_cast<double>(v) * v;
    return e;
  }
  uint32_t LostSamples() {
    // The PCM buffer is reached past the node's own methods, so the node's lock is held until the
    // counter has been read.
    CSysAutoLock hold(node_.Lock());
    return node_.PcmBuffer()->PeriodCounters().lost;
  }
  uint32_t DecoderConcealed() {
    CSysAutoLock hold(node_.Lock());
    return node_.PcmBuffer()->PeriodCounters().decoderConcealed;
  }

  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
  plat::ConsoleLog::Capture capture_;
  CJitter node_;
};

TEST_F(JitterNodeTest, PacketsPlayInTimestampOrderLabelledWithTheStream) {
  EXPECT_EQ(Push(Packet(4097, 8000, 1, 60, 3, Pcm(3000))), KAVO_OK);
  EXPECT_EQ(Push(Packet(4097, 8000, 1, 20, 1, Pcm(1000))), KAVO_OK);
  EXPECT_EQ(Push(Packet(4097, 8000, 1, 40, 2, Pcm(2000))), KAVO_OK);
  EXPECT_EQ(node_.ListedPackets(), 3);
  EXPECT_EQ(node_.ListedDuration(), 60);
  EXPECT_EQ(node_.FrameBytes(), 320);
  std::vector<int16_t> played;
  for (int i = 0; i < 10; ++i) {
    CDatBuf* out = codec_test::MakeOutputBlock(3840);
    ASSERT_EQ(node_.ProcessOutput(0, out), KAVO_OK);
    ASSERT_EQ(out->length, 320);
    EXPECT_NE(out->flags & KAVO_BUF_SOURCE_ID_VALID, 0u);
    EXPECT_EQ(out->sourceIdLow, 0x42u);
    ASSERT_NE(out->MediaType(), nullptr);
    EXPECT_EQ(out->MediaType()->GetSubtype(), 4097);
    EXPECT_EQ(out->MediaType()->AudioInfo()->sampleRate, 8000);
    const auto* s = reinterpret_cast<const int16_t*>(out->Payload());
    // The middle of each frame (the concealer's history delays by a few samples).
    played.push_back(s[100]);
    out->Release();
  }
  // Seven frames of prefilled silence, then 20, 40, 60.
  EXPECT_EQ(played, (std::vector<int16_t>{0, 0, 0, 0, 0, 0, 0, 1000, 2000, 3000}));
  EXPECT_EQ(node_.ListedPackets(), 0);
  // The last packet starts at 60 and lasts 20 ms, so playout goes on at 80.
  EXPECT_EQ(node_.NextPlayout(), 80u);
}

TEST_F(JitterNodeTest, DuplicatesAndPacketsEndingBeforeThePlayoutPointAreDropped) {
  Push(Packet(4097, 8000, 1, 20, 1, Pcm(1)));
  Push(Packet(4097, 8000, 1, 40, 2, Pcm(2)));
  Push(Packet(4097, 8000, 1, 40, 2, Pcm(9)));
  EXPECT_EQ(node_.ListedPackets(), 2);
  EXPECT_EQ(node_.ListedDuration(), 40);
  Pull();
  // One pull took both packets off the list, so the playout point is already 40 + 20 = 60 although
  // only prefilled silence has been heard.
  ASSERT_EQ(node_.NextPlayout(), 60u);
  EXPECT_EQ(Push(Packet(4097, 8000, 1, 20, 1, Pcm(1))), KAVO_OK);
  EXPECT_EQ(node_.ListedPackets(), 0);
  // A two-frame packet from 40 still ends at 60: it counts.
  Push(Packet(4097, 8000, 1, 40, 2, Pcm(2), 2));
  // Its frames are timed 40 and 60, and the second is just at the playout point. The one-frame
  // packet from 20 lay wholly before it.
  EXPECT_EQ(node_.ListedPackets(), 1);
  Push(Packet(4097, 8000, 1, 80, 4, Pcm(4)));
  EXPECT_EQ(node_.ListedPackets(), 2);
  EXPECT_EQ(node_.VeryLatePackets(), 0);
}

TEST_F(JitterNodeTest, TenPacketsOverTwoSecondsLateResetTheNodeOnTheNext) {
  Push(Packet(4097, 8000, 1, 10000, 1, Pcm(1)));
  Pull();
  ASSERT_EQ(node_.NextPlayout(), 10020u);
  for (int i = 0; i < 10; ++i) {
    // Timestamps of 100 to 280 lie more than 9.7 s behind the playout point of 10020, far over the
    // 2 s limit.
    Push(Packet(4097, 8000, 1, 100 + 20 * static_cast<uint32_t>(i), static_cast<uint16_t>(2 + i), Pcm(5)));
    EXPECT_EQ(node_.VeryLatePackets(), i + 1);
    EXPECT_EQ(node_.ListedPackets(), 0);
    if (i == 4) {
      // A packet late by less than 2 s is dropped without counting.
      Push(Packet(4097, 8000, 1, 9000, 20, Pcm(5)));
      // This one is 1020 ms late. It does not break the series either: the next very late packet
      // makes six.
      EXPECT_EQ(node_.VeryLatePackets(), 5);
    }
  }
  // The restarted sender's next packet resets the node and is taken as a first.
  Push(Packet(4097, 8000, 1, 400, 21, Pcm(7)));
  EXPECT_EQ(node_.VeryLatePackets(), 0);
  EXPECT_EQ(node_.ListedPackets(), 1);
  Pull();
  EXPECT_EQ(node_.NextPlayout(), 420u);
  EXPECT_EQ(node_.ListedPackets(), 0);
}

// The speech codec with the in-band copy rebuilds the missing frame; the
// wide-band codec sent without redundancy has nothing to rebuild from and
// its decoder conceals it.
TEST_F(JitterNodeTest, AMissingPacketIsRebuiltFromTheNextPacketsRedundancyOrConcealed) {
  struct Case {
    int32_t subtype, rate;
    bool repaired;
  };
  for (const Case& c : {Case{4102, 16000, true}, Case{4103, 48000, false}}) {
    // The restart gives the second codec an empty list and a fresh prefill. FramesLost is compared
    // with a baseline, so it need not start from zero.
    node_.Stop();
    node_.Start();
    const auto packets = c.subtype == 4102 ? SilkPackets(14, 20) : EceltPackets(14);
    const int64_t lostBefore = node_.FramesLost();
    constexpr int kMissing = 8;
    for (int i = 0; i < 14; ++i) {
      if (i == kMissing) continue;
      Push(Packet(c.subtype, c.rate, 1, 1000 + 20 * static_cast<uint32_t>(i), static_cast<uint16_t>(i),
                  packets[static_cast<size_t>(i)]));
    }
    // The packets before the gap are taken at once; seven frames of prefill
    // and those eight play before the gap is due.
    for (int i = 0; i < 7 + kMissing; ++i) Pull();
    // Packets 0 to 7 were taken by the first pull, and 9 to 13 still wait. The gap is left open
    // while buffered frames last, which gives packet 8 time to arrive.
    EXPECT_EQ(node_.ListedPackets(), 5);
    EXPECT_EQ(LostSamples(), 0u);
    Pull();
    EXPECT_EQ(LostSamples(), static_cast<uint32_t>(c.rate / 50)) << "the loss counts 20 ms either way";
    EXPECT_EQ(node_.ListedPackets(), 0);
    EXPECT_EQ(node_.FramesLost() - lostBefore, c.repaired ? 0 : 1);
    // A rebuilt frame counts as lost in the buffer's figures but not in FramesLost or as concealed
    // by the decoder. At 48 kHz the concealed frame adds 960 samples.
    EXPECT_EQ(DecoderConcealed(), c.repaired ? 0u : static_cast<uint32_t>(c.rate / 50));
  }
}

TEST_F(JitterNodeTest, ALongGapIsConcealedTwoFramesAPullAtMostThenSkipped) {
  const auto packets = SilkPackets(20, 0);
  for (int i = 0; i < 20; ++i) {
    if (i >= 5 && i < 17) continue;  // twelve missing
    ASSERT_EQ(Push(Packet(4102, 16000, 1, 1000 + 20 * static_cast<uint32_t>(i), static_cast<uint16_t>(i),
                          packets[static_cast<size_t>(i)])),
              KAVO_OK);
  }
  // Five packets lie before the gap and three after it. They were encoded for a loss of 0, so they
  // carry no copy to rebuild frames from.
  ASSERT_EQ(node_.ListedPackets(), 8);
  EXPECT_EQ(node_.UnderflowCount(), 0);
  int64_t lost = node_.FramesLost();
  int pulls = 0;
  while ((pulls == 0 || node_.ListedPackets() > 0) && pulls < 60) {
    Pull();
    ++pulls;
    const int64_t now = node_.FramesLost();
    // However long the gap, one pull may conceal two frames at most, so the gap is worked through
    // over several pulls.
    EXPECT_LE(now - lost, 2) << "pull " << pulls;
    lost = now;
  }
  ASSERT_LT(pulls, 60);
  // More than nine concealed, then the gap up to packet 17 was skipped.
  EXPECT_EQ(node_.FramesLost(), 10);
  EXPECT_EQ(node_.UnderflowCount(), 1);
  EXPECT_EQ(node_.ConsecutiveLost(), 0);
  // Packet 19 starts at 1380, so the end is 1400: the skip moved the playout point on to real
  // timestamps.
  EXPECT_EQ(node_.NextPlayout(), 1000u + 20 * 20);
  // Underflows go to the statistics, which clear them.
  KavoJitterSample sample;
  node_.TakeStat(&sample);
  EXPECT_EQ(sample.emptyReads, 1);
  EXPECT_TRUE(sample.hasAdaptiveBuffer);
  EXPECT_GT(sample.peak, 1000);
  EXPECT_EQ(sample.senderId, 0x42u);
  EXPECT_EQ(node_.UnderflowCount(), 0);
}

TEST_F(JitterNodeTest, AStreamTypeChangeDiscardsTheListAndRestartsWithSilence) {
  const auto silk = SilkPackets(20, 0);
  for (int i = 0; i < 20; ++i) {
    if (i == 10) continue;  // the packets after the gap stay listed
    Push(Packet(4102, 16000, 1, 1000 + 20 * static_cast<uint32_t>(i), static_cast<uint16_t>(i),
                silk[static_cast<size_t>(i)]));
  }
  for (int i = 0; i < 12; ++i) Pull();
  // The first pull took packets 0 to 9, and twelve pulls have played 7 silent frames and 5 of
  // speech. Speech is therefore both buffered and listed when the type changes.
  EXPECT_GT(node_.ListedPackets(), 0);
  EXPECT_EQ(node_.FrameBytes(), 640);
  const int32_t silkRow = node_.TableRow();
  std::unique_ptr<CEncBase> enc(CCELTEnc::Create(48000, 1, 200000, 4099, 64000, 1));
  int sent = 0;
  for (int b = 0; b < 40 && sent < 12; ++b) {
    const auto pcm = codec_test::Tone(440, 48000, 1, 960, 960 * b, 9000);
    CDatBuf* in = codec_test::MakePcmBlock(pcm.data(), 960);
    enc->SetInput(in);
    in->Release();
    std::vector<uint8_t> p(1500);
    const int32_t n = enc->GetEncoded(p.data(), static_cast<int32_t>(p.size()));
    // Packets are numbered by `sent` and not by `b`, so an input without output leaves no gap in
    // timestamps or sequence numbers.
    if (n <= 0) continue;
    p.resize(static_cast<size_t>(n));
    Push(Packet(4099, 48000, 1, 5000 + 20 * static_cast<uint32_t>(sent), static_cast<uint16_t>(100 + sent), p));
    ++sent;
  }
  ASSERT_EQ(sent, 12);
  EXPECT_NE(node_.TableRow(), silkRow);
  EXPECT_EQ(node_.FrameBytes(), 1920);
  EXPECT_EQ(node_.ListedPackets(), 12) << "no SILK packet is left";
  for (int i = 0; i < 10; ++i) {
    const auto out = Pull();
    ASSERT_EQ(out.size(), 960u);
    if (i < 7) {
      // Five speech frames were still buffered. Silence here shows that they were thrown away with
      // the list and that the buffer was prefilled anew.
      EXPECT_EQ(Energy(out), 0.0) << "prefill " << i;
    } else {
      EXPECT_GT(Energy(out), 1e8) << "frame " << i;
    }
  }
}

TEST_F(JitterNodeTest, PullsWithoutDataAndRefusedTypes) {
  int32_t r = 0;
  uint32_t flags = 0;
  EXPECT_TRUE(Pull(&r, &flags).empty());
  EXPECT_EQ(r, CJitter::kNoData);
  // A running node without data marks the block as end of stream; the stopped node further down
  // leaves the flags as they were.
  EXPECT_EQ(flags, KAVO_BUF_END_OF_STREAM);
  // No row for SILK at 32 kHz: refused, and the node stays without decoder.
  EXPECT_EQ(Push(Packet(4102, 32000, 1, 20, 1, {3, 0, 1, 2, 3})), KAVO_INVALID_ARG);
  EXPECT_EQ(kavo_log_test::KavoLoggedCount(capture_, "jitter error param"), 1);
  EXPECT_EQ(node_.TableRow(), -1);
  EXPECT_EQ(Push(Packet(4097, 8000, 1, 40, 2, Pcm(4))), KAVO_OK);
  // The refusal does not block the node: a packet of a type it knows is listed right after it.
  EXPECT_EQ(node_.ListedPackets(), 1);
  // End of stream: the list and the stream's figures go, what is buffered
  // plays out, then pulls answer end of stream again.
  CDatBuf* eos = codec_test::MakeBlock(nullptr, 0, KAVO_BUF_END_OF_STREAM);
  EXPECT_EQ(Push(eos), KAVO_OK);
  EXPECT_EQ(node_.ListedPackets(), 0);
  int played = 0;
  for (int i = 0; i < 20; ++i) {
    Pull(&r, &flags);
    if (r != KAVO_OK) break;
    ++played;
  }
  // The PCM packet was never pulled and went with the list, so just the seven prefilled frames are
  // left to play.
  EXPECT_EQ(played, 7);
  EXPECT_EQ(r, CJitter::kNoData);
  EXPECT_EQ(flags, KAVO_BUF_END_OF_STREAM);
  // Ignored blocks change nothing; a stopped node takes nothing and leaves
  // the pulled block alone.
  CDatBuf* ignored = Packet(4097, 8000, 1, 60, 3, Pcm(1));
  // The packet is valid apart from this flag, so the flag alone explains why it is not listed.
  ignored->flags |= CJitter::kFlagIgnore;
  EXPECT_EQ(Push(ignored), KAVO_OK);
  EXPECT_EQ(node_.ListedPackets(), 0);
  node_.Stop();
  EXPECT_EQ(Push(Packet(4097, 8000, 1, 60, 3, Pcm(1))), KAVO_OK);
  EXPECT_EQ(node_.ListedPackets(), 0);
  CDatBuf* out = codec_test::MakeOutputBlock(3840);
  out->flags = 0x1234;
  EXPECT_EQ(node_.ProcessOutput(0, out), CJitter::kNoData);
  EXPECT_EQ(out->flags, 0x1234u);
  out->Release();
}

TEST_F(JitterNodeTest, JitterControlSettingsAndTheStatisticsEvent) {
  node_.SetMinDelay(0);
  // Zero does not switch the minimum delay off; it reads back as 160 ms.
  EXPECT_EQ(node_.MinDelay(), 160);
  node_.SetDelayLimits(0, 500, 30);
  int32_t limits[3] = {};
  node_.DelayLimits(limits);
  // None of 0, 500 and 30 was taken: the limits still read 400, 1000 and 40. The later call with
  // 300, 600 and 50 does take effect.
  EXPECT_EQ(limits[0], 400);
  EXPECT_EQ(limits[1], 1000);
  EXPECT_EQ(limits[2], 40);
  node_.SetDelayLimits(300, 600, 50);
  node_.DelayLimits(limits);
  EXPECT_EQ(limits[1], 600);

  CKavoRecvStat stat;
  CRRStatNotify notify;
  notify.Set(&stat, &CKavoRecvStat::OnStatEvent);
  node_.SetStatNotify(&notify);
  // 300 pulls move the clock on by 6 s. A report comes with the second statistics line at the
  // earliest, so a short run would leave `stat` empty.
  for (int i = 0; i < 300; ++i) {
    Push(Packet(4097, 8000, 1, 20 + 20 * static_cast<uint32_t>(i), static_cast<uint16_t>(i), Pcm(100)));
    Pull();
  }
  int32_t count = 0;
  stat.GetJitterStatCount(&count);
  ASSERT_EQ(count, 1);
  JitterStatRecord record{};
  int32_t n = 1;
  ASSERT_EQ(stat.GetJitterStats(&record, &n), KAVO_OK);
  EXPECT_EQ(record.senderIdLow, 0x42u);
  EXPECT_EQ(record.figures[1], 160);  // target delay: the minimum
  // One packet in and one frame out per pull keep the prefill in place: 7 x 20 = 140 ms, well
  // inside the tolerance.
  EXPECT_NEAR(record.figures[2], 160, 40);  // buffered ms
  EXPECT_EQ(record.figures[5], 0);  // nothing concealed
  // `notify` and `stat` are locals, while node_ lives until after TearDown, so the node has to let
  // go of the pointer before this scope ends.
  node_.SetStatNotify(nullptr);
}

}  // namespace jitter_node_test
