/*
 * Checks a buffer of decoded PCM that takes 20 ms frames and gives equally long reads: its
 * prefill, time scaling, concealment, statistics and overrun. The fixture sets the format with
 * Configure and appends tone frames. Audio is taken with Pull, which runs the delay control, reads
 * and moves a manual clock on by 20 ms, or with Read, which neither controls nor moves the clock.
 * The underrun and overrun tests append with timestamp 0 and use Read, so time scaling cannot
 * disturb their frame counts.
 */
#include "avkit/comp/libSpeechEngine/JbmPcmAdaptiveBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/CExtLog.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace jbm_buffer_test {

// Engine lines holding `part`; "stat" counts the periodic statistics lines.
int CountLines(const plat::ConsoleLog::Capture& capture, const char* part) {
  if (std::strcmp(part, "stat") == 0) {
    // A header line holds both words, so it is taken off here: one header and two statistics lines
    // count 3 and 1, which leaves 2.
    return kavo_log_test::KavoLoggedCount(capture, "BufferStatistic") -
           kavo_log_test::KavoLoggedCount(capture, "PeekFoud");
  }
  return kavo_log_test::KavoLoggedCount(capture, part);
}

class Owner : public JbmBufferOwner {
 public:
  uint64_t JbmStreamId() const override { return id; }
  int32_t JbmMinimumDelayBase() const override { return minimumDelay; }
  void JbmMaximumDelay(int32_t out[3]) const override {
    out[0] = 400;
    out[1] = 1000;
    out[2] = 40;
  }
  int32_t JbmFecDepth() const override { return 1; }
  void JbmReport(const JitterStatRecord& record) override { reports.push_back(record); }

  // The two halves differ so that a swap would show: reports must carry 9 as the low word and 7 as
  // the high one.
  uint64_t id = 0x0000000700000009ull;
  int32_t minimumDelay = 160;
  std::vector<JitterStatRecord> reports;
};

// Configure hands the buffer a pointer to owner_, so owner_ is declared before buffer_ and
// outlives it when the members are destroyed in reverse order.
class JbmBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogCallback(nullptr);
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
  }
  void Configure(int32_t rate, int32_t channels, int32_t base = 160, int32_t packetMs = 20) {
    rate_ = rate;
    channels_ = channels;
    // 20 ms of 16-bit samples: 16000 Hz mono gives 320 x 1 x 2 = 640 bytes, 48000 Hz stereo 960 x
    // 2 x 2 = 3840.
    bytes_ = rate / 50 * channels * 2;
    buffer_.Configure(rate, channels, 20, bytes_, base, packetMs, &owner_);
  }
  // The next 20 ms of a 300 Hz tone, as the decoder would give it.
  void AppendTone(uint64_t timestamp, uint8_t concealed = 0) {
    const auto pcm = codec_test::Tone(300, rate_, channels_, rate_ / 50, toneAt_);
    toneAt_ += rate_ / 50;
    buffer_.AppendFrame(reinterpret_cast<const uint8_t*>(pcm.data()), bytes_, timestamp, concealed);
  }
  std::vector<int16_t> Read() {
    std::vector<int16_t> out(static_cast<size_t>(bytes_ / 2), 77);
    buffer_.ReadFrame(reinterpret_cast<uint8_t*>(out.data()), bytes_);
    return out;
  }
  std::vector<int16_t> Pull(int64_t listedMs = 0) {
    buffer_.DelayControl(listedMs);
    auto out = Read();
    clock_->advance(plat::millis(20));
    return out;
  }
  static double Energy(const std::vector<int16_t>& s, size_t from = 0, size_t count = SIZE_MAX) {
    double e = 0;
    for (size_t i = from; i < s.size() && i < from + count; ++i) e += static_cast<double>(s[i]) * s[i];
    return e;
  }

  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
  plat::ConsoleLog::Capture capture_;
  Owner owner_;
  JbmPcmAdaptiveBuffer buffer_;
  int32_t rate_ = 16000;
  int32_t channels_ = 1;
  int32_t bytes_ = 640;
  int64_t toneAt_ = 0;
};

TEST_F(JbmBufferTest, ThePrefillFollowsTheMinimumDelayBase) {
  struct Case {
    int32_t base, packetMs, prefill, countdown;
  };
  // The prefills fit (base - packetMs) / 20, held between 1 and 19: 160 with 20 gives 7, 100 with
  // 60 gives 2, and 600 with 20 would give 29 but stops at 19. The countdown is the prefill or 15,
  // whichever is larger.
  const Case cases[] = {
      {160, 20, 7, 15}, {600, 20, 19, 19}, {400, 20, 19, 19}, {20, 20, 1, 15},
      {160, 200, 1, 15}, {100, 60, 2, 15}, {0, 20, 1, 15},
  };
  for (const Case& c : cases) {
    Configure(16000, 1, c.base, c.packetMs);
    EXPECT_TRUE(buffer_.Ready());
    EXPECT_EQ(buffer_.Filled(), c.prefill) << c.base << "/" << c.packetMs;
    EXPECT_EQ(buffer_.StartCountdown(), c.countdown) << c.base << "/" << c.packetMs;
  }
  buffer_.Release();
  EXPECT_FALSE(buffer_.Ready());
  EXPECT_EQ(buffer_.Filled(), 0);
}

TEST_F(JbmBufferTest, TheFirstReadsPlayThePrefilledSilenceThenTheFrames) {
  for (int32_t base : {160, 600}) {
    Configure(16000, 1, base);
    const int silent = base == 160 ? 7 : 19;
    for (int i = 0; i < silent + 3; ++i) {
      // One frame in and one out keeps the fill steady, so the first tone frame is heard right
      // after the prefill: on read 8 with 7 silent frames, on read 20 with 19.
      AppendTone(1000 + 20 * static_cast<uint64_t>(i));
      const auto out = Pull();
      if (i < silent) {
        EXPECT_EQ(Energy(out), 0.0) << "read " << i + 1;
      } else {
        EXPECT_GT(Energy(out), 1e8) << "read " << i + 1;
      }
    }
  }
}

TEST_F(JbmBufferTest, DuringTheStartPhaseAccelerationNeedsFourTimesTheHigherLimit) {
  // Listed packets of 200 ms put the level (about 17 packets) between the
  // higher limit (8) and four times it; 600 ms (about 37) above that.
  for (int64_t listed : {200, 600}) {
    // The levels are listed plus prefilled frames: 200 / 20 + 7 = 17 and 600 / 20 + 7 = 37,
    // against limits of 8 and 4 x 8 = 32. A base of 160 ms starts the countdown at 15, hence the
    // 15 in the checks.
    Configure(16000, 1);
    int firstAccelerated = 0;
    for (int i = 1; i <= 24 && firstAccelerated == 0; ++i) {
      AppendTone(1000 + 20 * static_cast<uint64_t>(i));
      Pull(listed);
      if (buffer_.LastRate() == 50) firstAccelerated = i;
    }
    if (listed == 200) {
      EXPECT_GE(firstAccelerated, 15);
    } else {
      // Zero means that no pull was accelerated; it would also pass as less than 15, so it is
      // ruled out separately.
      EXPECT_GT(firstAccelerated, 0);
      EXPECT_LT(firstAccelerated, 15);
    }
  }
}

// Past the start phase with an almost empty buffer every frame that may be
// expanded is; a frame after a concealed one, or not 20 ms after the one
// before, plays as it is.
TEST_F(JbmBufferTest, OnlyAFrameTwentyMillisecondsAfterAGoodOneIsTimeScaled) {
  Configure(16000, 1);
  // Forty pulls without input use up the 7 prefilled frames and the start countdown of 15.
  for (int i = 0; i < 40; ++i) Pull();
  struct Frame {
    uint64_t timestamp;
    uint8_t concealed;
    int rate;
  };
  const Frame frames[] = {
      {5000, 0, 100},  // the one before had no timestamp
      {5020, 0, 150}, {5040, 0, 150},
      {5060, 1, 150},  // concealed itself, but after a good one
      {5080, 0, 100},  // after a concealed one
      {5100, 0, 150},
      {5140, 0, 100},  // 40 ms on
      {5160, 0, 150},
      {5170, 0, 100},  // 10 ms on
      {5190, 0, 150},
  };
  size_t next = 0;
  size_t appended = 0;
  for (int pull = 0; pull < 40 && next < std::size(frames); ++pull) {
    if (appended < std::size(frames) && buffer_.Filled() == 0) {
      const Frame& f = frames[appended++];
      AppendTone(f.timestamp, f.concealed);
    }
    // An expanded frame is longer than a read, and its rest stays staged. A pull takes a new frame
    // only when less than one read is staged; after other pulls LastRate says nothing about
    // frames[next]. This has to be worked out before Pull, which changes both values.
    const bool takes = buffer_.StagedBytes() < bytes_ && buffer_.Filled() > 0;
    Pull();
    if (takes) {
      EXPECT_EQ(buffer_.LastRate(), frames[next].rate) << "frame " << next;
      ++next;
    }
  }
  EXPECT_EQ(next, std::size(frames));
  EXPECT_GT(buffer_.PeriodCounters().expand, 0u);
}

TEST_F(JbmBufferTest, SixUnderrunsGiveFiveConcealedFramesAndASilentSixth) {
  for (int32_t channels : {1, 2}) {
    Configure(channels == 1 ? 16000 : 48000, channels);
    const int before = CountLines(capture_, "Do10msPcmPlc");
    const uint32_t concealedBefore = buffer_.PeriodCounters().pcmConcealed;
    // Frames without timestamps are never time-scaled.
    for (int i = 0; i < 10; ++i) AppendTone(0);
    for (int i = 0; i < 17; ++i) Read();
    ASSERT_EQ(buffer_.Filled(), 0);
    for (int u = 1; u <= 6; ++u) {
      const auto out = Read();
      const auto& s = buffer_.PeekScores();
      // Each underrun is concealed as two 10 ms pieces. The sixth is plain silence, so the
      // consecutive count stops at 10 while the total below goes on to 12.
      EXPECT_EQ(s.consecutivePcmConcealments, std::min(u, 5) * 2) << u;
      EXPECT_EQ(s.pcmConcealmentPieces, 2 * u) << u;
      // The fifth concealed piece in a row (the third underrun) completes a run.
      EXPECT_EQ(s.runsReachingFive, u >= 3 ? 1 : 0) << u;
      if (u == 1) {
        EXPECT_GT(Energy(out), 1e6) << "the first underrun is concealed";
      }
      if (u == 6) {
        EXPECT_EQ(Energy(out), 0.0) << "the sixth is silent";
      }
      for (size_t i = 0; channels == 2 && i + 1 < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << i;
    }
    EXPECT_EQ(CountLines(capture_, "Do10msPcmPlc") - before, 10);
    // The silent sixth read counts as well, and stereo samples count once per pair: 6 x 320 = 1920
    // at 16 kHz, 6 x 960 = 5760 at 48 kHz.
    EXPECT_EQ(buffer_.PeriodCounters().pcmConcealed - concealedBefore, static_cast<uint32_t>(6 * rate_ / 50));
    // A good frame ends the run: the next underrun is concealed again.
    AppendTone(0);
    Read();
    EXPECT_EQ(buffer_.PeekScores().consecutivePcmConcealments, 0);
    Read();
    EXPECT_EQ(CountLines(capture_, "Do10msPcmPlc") - before, 12);
    EXPECT_EQ(buffer_.PeekScores().runsReachingFive, 1);
    const JbmPcmAdaptiveBuffer::Scores taken = buffer_.TakeScores();
    // Twelve pieces from the six underruns and two from the one after the good frame; taking the
    // scores clears them.
    EXPECT_EQ(taken.pcmConcealmentPieces, 14);
    EXPECT_EQ(buffer_.PeekScores().pcmConcealmentPieces, 0);
    EXPECT_EQ(buffer_.PeekScores().runsReachingFive, 0);
  }
}

TEST_F(JbmBufferTest, OneHeaderLineFollowsEachResetAndReportsComeFromTheSecondOn) {
  for (uint64_t id : {uint64_t{0x0000000700000009ull}, uint64_t{0}}) {
    owner_.id = id;
    owner_.reports.clear();
    Configure(16000, 1);
    const int headers = CountLines(capture_, "BufferStatistic: \tPeekFoud");
    const int stats = CountLines(capture_, "stat");
    Pull();
    EXPECT_EQ(CountLines(capture_, "BufferStatistic: \tPeekFoud") - headers, 1);
    EXPECT_EQ(CountLines(capture_, "stat") - stats, 1);
    EXPECT_TRUE(owner_.reports.empty());
    // With the pull before them, these take the manual clock just past 2 s: enough for one more
    // statistics line, not for two.
    for (int i = 0; i < 101; ++i) Pull();
    EXPECT_EQ(CountLines(capture_, "stat") - stats, 2);
    EXPECT_EQ(CountLines(capture_, "BufferStatistic: \tPeekFoud") - headers, 1);
    buffer_.ResetStatistics();
    Pull();
    EXPECT_EQ(CountLines(capture_, "BufferStatistic: \tPeekFoud") - headers, 2);
    for (int i = 0; i < 101; ++i) Pull();
    EXPECT_EQ(CountLines(capture_, "BufferStatistic: \tPeekFoud") - headers, 2);
    if (id == 0) {
      EXPECT_TRUE(owner_.reports.empty());
      continue;
    }
    ASSERT_EQ(owner_.reports.size(), 2u);
    const JitterStatRecord& r = owner_.reports[0];
    EXPECT_EQ(r.senderIdLow, 9u);
    EXPECT_EQ(r.senderIdHigh, 7u);
    EXPECT_EQ(r.figures[1], 160);  // target: the minimum delay
    // The buffer ran dry: mostly concealment and silence in the period.
    EXPECT_GT(r.figures[5], 9000);
    EXPECT_LE(r.figures[5], 10000);
    EXPECT_EQ(r.figures[6], 0);
  }
}

TEST_F(JbmBufferTest, AnOverrunDropsTheOldestQuarter) {
  Configure(8000, 2);
  for (int k = 0; k < 244; ++k) {
    std::vector<int16_t> pcm(static_cast<size_t>(bytes_ / 2), static_cast<int16_t>(k + 1));
    buffer_.AppendFrame(reinterpret_cast<const uint8_t*>(pcm.data()), bytes_, 0, 0);
  }
  // 7 silent + 243 frames filled the ring; the 244th dropped 62 slots.
  EXPECT_EQ(buffer_.Filled(), 250 - 62 + 1);
  const auto first = Read();
  // A quarter of 250 slots, rounded down, is 62: the 7 silent ones and the frames valued 1 to 55.
  // The oldest frame left is therefore 56.
  EXPECT_EQ(first[0], 56);
  EXPECT_EQ(first.back(), 56);
  // A read of the wrong size gets zeros of that size.
  std::vector<int16_t> odd(100, 5);
  buffer_.ReadFrame(reinterpret_cast<uint8_t*>(odd.data()), 200);
  EXPECT_EQ(Energy(odd), 0.0);
}

}  // namespace jbm_buffer_test
