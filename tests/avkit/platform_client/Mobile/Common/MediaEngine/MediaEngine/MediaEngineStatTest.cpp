// The engine's gathered figures: the encode record with its fall-back to
// the cached big stream, the pacing of the fluency evaluation, the speech
// score and the audio record's per-stream list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/EngineStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoQosParam.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"
#include "platform/Clock.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"

namespace mediaenginestat_test {

using mediaenginetest::EngineRef;
using mediaenginetest::eventually;
using mediaenginetest::FakeAudioEngine;
using mediaenginetest::FakeFactoryOf;
using mediaenginetest::LogCapture;
using mediaenginetest::RecordingSink;

// A speech-break record as the audio engine writes it.
KavoSpeechBreakInfo Break(uint32_t idLow, uint32_t idHigh, uint16_t rate, uint32_t bad, uint32_t minor,
                          int32_t peak) {
  KavoSpeechBreakInfo r{};
  r.words[2] = bad << 16 | minor << 8;
  r.words[3] = static_cast<uint32_t>(peak);
  r.words[5] = idLow;
  r.words[6] = idHigh;
  r.last = rate;
  return r;
}

TEST(SpeechScoreTest, HeardUsersShareTheBitRateAndMakeTheScore) {
  // Worked from the audio estimate: 16000 Hz at 20 kbit/s without loss
  // gives 43 and 40; 8000 Hz at 20 kbit/s with shares 5 and 2 gives 24 and
  // 20; the silent user (peak 0) is scored but carries no weight, so the
  // 40 kbit/s go to the two heard users.
  const KavoSpeechBreakInfo records[] = {Break(7, 1, 16000, 0, 0, 900), Break(8, 1, 8000, 5, 2, 300),
                                         Break(9, 0, 16000, 20, 0, 0)};
  const tagSpeechScore s = ScoreSpeechBreaks(records, 3, 40000);
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.score, MakeQualityPair(33, 30));
  ASSERT_EQ(s.users.size(), 3u);
  EXPECT_EQ(s.users[0].pair, MakeQualityPair(43, 40));
  EXPECT_EQ(s.users[1].pair, MakeQualityPair(24, 20));
  EXPECT_EQ(s.users[2].pair, 0u);
  EXPECT_EQ(s.users[1].idLow, 8u);
  EXPECT_EQ(s.users[1].idHigh, 1u);

  // Alone, the first user has all 40 kbit/s: 43 and 44.
  EXPECT_EQ(ScoreSpeechBreaks(records, 1, 40000).score, MakeQualityPair(43, 44));
}

TEST(SpeechScoreTest, NobodyHeardGivesNoValidScore) {
  // The audio engine's stand-in record when it has nobody: bad share 20.
  KavoSpeechBreakInfo idle{};
  idle.words[2] = 0x140000;
  const tagSpeechScore s = ScoreSpeechBreaks(&idle, 1, 40000);
  EXPECT_FALSE(s.valid);
  EXPECT_EQ(s.score, 0u);
  EXPECT_FALSE(ScoreSpeechBreaks(nullptr, 0, 0).valid);
}

TEST(AudioStreamListTest, EntriesTakeTheFiguresOfTheSameUser) {
  const uint32_t streams[3][8] = {
      {7, 1, 11, 12, 13, 14, 15, 16}, {8, 1, 21, 22, 23, 24, 25, 26}, {7, 2, 31, 32, 33, 34, 35, 36}};
  const JitterStatRecord jitter[2] = {{5, 5, {1, 1, 1, 1, 1, 1, 1}}, {8, 1, {101, 102, 103, 104, 105, 106, 107}}};
  const std::vector<tagSpeechUser> users = {{7, 1, MakeQualityPair(43, 40)}, {8, 2, MakeQualityPair(9, 9)}};
  const std::vector<tagAudioStreamStat> list = BuildAudioStreamList(&streams[0][0], 3, jitter, 2, users);
  ASSERT_EQ(list.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    for (int w = 0; w < 8; ++w) EXPECT_EQ(list[i].stream[w], streams[i][w]) << i << " " << w;
  }
  // User (7, 1): its speech pair, no jitter record.
  EXPECT_EQ(list[0].quality[0], 43u);
  EXPECT_EQ(list[0].quality[1], 40u);
  for (int32_t f : list[0].jitter) EXPECT_EQ(f, 0);
  // User (8, 1): its jitter figures; the speech user (8, 2) is another.
  for (int f = 0; f < 7; ++f) EXPECT_EQ(list[1].jitter[f], 101 + f) << f;
  EXPECT_EQ(list[1].quality[0], 0u);
  // User (7, 2) shares only the low word with (7, 1).
  EXPECT_EQ(list[2].quality[0], 0u);
  for (int32_t f : list[2].jitter) EXPECT_EQ(f, 0);
  for (const tagAudioStreamStat& e : list) {
    for (uint32_t r : e.reserved) EXPECT_EQ(r, 0u);
  }
}

// The fake audio engine with a stream list, jitter records and the
// speech-break interface.
class StatAudioEngine : public FakeAudioEngine, public CKAVOSpeechBreakDetect {
 public:
  int32_t QueryInterface(const char* name, void** out) override {
    if (std::string(name) == "kavo_SpeechBreakDetect") {
      *out = static_cast<CKAVOSpeechBreakDetect*>(this);
      return 0;
    }
    return FakeAudioEngine::QueryInterface(name, out);
  }
  int32_t GetStreamStatCount(int32_t* out) override {
    *out = static_cast<int32_t>(streams.size());
    return 0;
  }
  int32_t GetStreamStats(void* records, int32_t* inoutCount) override {
    const int32_t n = std::min(*inoutCount, static_cast<int32_t>(streams.size()));
    for (int32_t i = 0; i < n; ++i) std::memcpy(static_cast<uint32_t*>(records) + 8 * i, streams[i].data(), 32);
    *inoutCount = n;
    return 0;
  }
  int32_t GetJitterStatCount(int32_t* out) override {
    *out = static_cast<int32_t>(jitter.size());
    return 0;
  }
  int32_t GetJitterStats(JitterStatRecord* out, int32_t* inoutCount) override {
    const int32_t n = std::min(*inoutCount, static_cast<int32_t>(jitter.size()));
    std::copy(jitter.begin(), jitter.begin() + n, out);
    *inoutCount = n;
    return 0;
  }
  int32_t GetSpeechBreakInfo(KavoSpeechBreakSummary* out) override {
    *out = KavoSpeechBreakSummary{};
    return 0;
  }
  int32_t GetSpeechBreakList(KavoSpeechBreakInfo* out, int32_t* inoutCount) override {
    roomOffered = *inoutCount;
    const int32_t n = std::min(*inoutCount, static_cast<int32_t>(breaks.size()));
    std::copy(breaks.begin(), breaks.begin() + n, out);
    *inoutCount = n;
    return 0;
  }

  std::vector<std::array<uint32_t, 8>> streams;
  std::vector<JitterStatRecord> jitter;
  std::vector<KavoSpeechBreakInfo> breaks;
  int32_t roomOffered = 0;
};
using StatFactory = FakeFactoryOf<StatAudioEngine>;

class EngineStatTest : public ::testing::Test {
 protected:
  EngineStatTest() {
    engine_->SetSink(&sink_);
    engine_->InitAudEngine();
    fake_ = StatFactory::Last();
  }
  void Advance(int ms) { clock_->advance(std::chrono::milliseconds(ms)); }

  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
  StatFactory factory_;
  LogCapture log_;
  RecordingSink sink_;
  EngineRef engine_{0};
  StatAudioEngine* fake_ = nullptr;
};

TEST_F(EngineStatTest, TheAudioRecordListsEveryStreamWithItsUsersFigures) {
  fake_->streams = {{7, 1, 11, 12, 13, 14, 15, 16}, {8, 1, 21, 22, 23, 24, 25, 26}, {7, 2, 31, 32, 33, 34, 35, 36}};
  fake_->jitter = {{8, 1, {101, 102, 103, 104, 105, 106, 107}}};
  // Nothing received: each user's estimate rests on its loss shares alone.
  fake_->breaks = {Break(7, 1, 16000, 0, 0, 900), Break(8, 1, 8000, 5, 2, 300)};
  tagAudioStat stat;
  ASSERT_EQ(engine_->GetAudioStat(&stat, 1), 1);
  EXPECT_EQ(fake_->roomOffered, 32);  // 1024 bytes of 32-byte records
  ASSERT_EQ(stat.channels.size(), 3u);
  EXPECT_EQ(stat.channels[0].stream[2], 11u);
  EXPECT_EQ(stat.channels[0].quality[0], 43u);
  EXPECT_EQ(stat.channels[0].quality[1], 43u);
  EXPECT_EQ(stat.channels[1].quality[0], 24u);
  EXPECT_EQ(stat.channels[1].jitter[6], 107);
  EXPECT_EQ(stat.channels[2].quality[0], 0u);
  EXPECT_EQ(stat.uiQuality0, 33u);
  EXPECT_EQ(stat.uiQuality1, 33u);
  EXPECT_EQ(stat.bQualityValid, 1);

  // The score's second part went into the speech histogram: bucket 31-40
  // (byte 2) holds every sample, byte 0 the mean.
  uint64_t word = 0;
  ASSERT_EQ(engine_->GetAudioQualityHistogram(&word), 1);
  EXPECT_EQ(word, 200ull << 16 | 33);

  // A read without refresh adds nothing; nobody heard adds nothing.
  ASSERT_EQ(engine_->GetAudioStat(&stat, 0), 1);
  fake_->breaks = {Break(7, 1, 16000, 0, 0, 0)};
  ASSERT_EQ(engine_->GetAudioStat(&stat, 1), 1);
  EXPECT_EQ(stat.bQualityValid, 0);
  EXPECT_EQ(stat.channels[0].quality[0], 43u);  // still the user's own pair
  engine_->GetAudioQualityHistogram(&word);
  EXPECT_EQ(word, 200ull << 16 | 33);

  // A second heard sample, 24 in bucket 21-30 (byte 3): half and half,
  // mean 28.
  fake_->breaks = {Break(8, 1, 8000, 5, 2, 300)};
  ASSERT_EQ(engine_->GetAudioStat(&stat, 1), 1);
  EXPECT_EQ(stat.uiQuality1, 24u);
  engine_->GetAudioQualityHistogram(&word);
  EXPECT_EQ(word, 100ull << 24 | 100ull << 16 | 28);
}

TEST_F(EngineStatTest, MoreThanNineStreamsAreCutToTen) {
  for (uint32_t i = 0; i < 12; ++i) fake_->streams.push_back({i + 1, 0, i, 0, 0, 0, 0, 0});
  tagAudioStat stat;
  ASSERT_EQ(engine_->GetAudioStat(&stat, 1), 1);
  EXPECT_TRUE(log_.contains("nSize = 12"));
  ASSERT_EQ(stat.channels.size(), 10u);
  EXPECT_EQ(stat.channels[9].stream[0], 10u);
  EXPECT_EQ(stat.bQualityValid, 0);

  fake_->streams.resize(9);
  ASSERT_EQ(engine_->GetAudioStat(&stat, 1), 1);
  EXPECT_EQ(stat.channels.size(), 9u);
  EXPECT_EQ(log_.count("nSize = "), 1u);
}

TEST_F(EngineStatTest, TwoVideoStatsWithinTwoSecondsEvaluateTheFluencyOnce) {
  tagVideoEncStat stat;
  EXPECT_EQ(engine_->GetVideoStat(&stat), 0);  // no encode session
  ASSERT_EQ(engine_->StartStream(enMEStream_VideoEnc, nullptr), 1);
  tagVidEncArg arg;
  arg.uCodecType = 3;
  arg.uWidth = 160;
  arg.uHeight = 120;
  arg.uFps = 15;
  arg.uBitrate = 100;
  arg.uGopDuration = 10;
  arg.uGopType = 1;
  arg.uMaxQp = 30;
  ASSERT_EQ(engine_->CreateVidSmallEncArg(&arg), 1);
  for (uint32_t f = 0; f < 6; ++f) engine_->AddFrameTime(0, 1000 + 50 * f);

  // Each step: the time since the step before, then the evaluations so
  // far. The first call only takes the time; an evaluation needs more
  // than 2000 ms since the one before.
  const struct {
    int advanceMs;
    size_t evaluations;
  } steps[] = {{0, 0}, {2000, 0}, {1, 1}, {1000, 1}, {1000, 1}, {1, 2}};
  const char* kLine = "------CMultiMediaEngine::GetVideoStat: StdDev";
  for (size_t i = 0; i < std::size(steps); ++i) {
    Advance(steps[i].advanceMs);
    ASSERT_EQ(engine_->GetVideoStat(&stat), 1) << i;
    EXPECT_EQ(log_.count(kLine), steps[i].evaluations) << i;
  }
  // The first evaluation saw the five 50 ms intervals of key 0.
  EXPECT_TRUE(log_.contains("StdDev      0, MeanFT   50"));
}

TEST_F(EngineStatTest, AClosedBigStreamIsReportedFromTheCachedArguments) {
  ASSERT_EQ(engine_->StartStream(enMEStream_VideoEnc, nullptr), 1);
  tagVideoQosParam p;
  p.big = {tagVideoQosParam::kCodecH264, 640, 480, 15, 500, 1, 0, 30};
  p.uiGop = 10;
  ASSERT_EQ(engine_->SetVidParam(&p), 1);
  CVideoEncSession* session = engine_->EncSession();
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(eventually([&] { return session->BigEncoder()->IsInit(); }));

  // The big encoder closed behind the cache's back; the FEC command behind
  // the close tells when the worker has handled it.
  ASSERT_EQ(engine_->CloseVidEnc(), 1);
  tagVidFecArg fec;
  fec.uGopDuration = 10;
  fec.uFec[0] = 30;
  fec.uFec[1] = 20;
  ASSERT_EQ(engine_->SetVidFecArg(&fec), 1);
  ASSERT_TRUE(eventually([&] { return session->FecPercent(0) == 30; }));

  using S = tagVideoEncStat;
  tagVideoEncStat own;
  ASSERT_EQ(session->GetEncVideoStat(&own), 1);
  EXPECT_EQ(own.dwValue[S::kBigWidth], 0u);
  EXPECT_EQ(own.dwValue[S::kBigEncBitrate], 0u);

  tagVideoEncStat stat;
  ASSERT_EQ(engine_->GetVideoStat(&stat), 1);
  EXPECT_EQ(stat.dwValue[S::kBigWidth], 640u);
  EXPECT_EQ(stat.dwValue[S::kBigHeight], 480u);
  EXPECT_EQ(stat.dwValue[S::kBigCodec], tagVideoQosParam::kCodecH264);
  EXPECT_EQ(stat.dwValue[S::kBigSentFps], 15u);
  EXPECT_EQ(stat.dwValue[S::kBigEncBitrate], 500u);
  EXPECT_EQ(stat.dwValue[S::kKeyFec], 30u);
  EXPECT_EQ(stat.dwValue[S::kRefFec], 20u);

  // The stream figures take only the size from the cache.
  uint32_t words[11] = {};
  ASSERT_EQ(engine_->GetEncStreamStat(words, 0), 1);
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], 640u);
  EXPECT_EQ(words[2], 480u);
  EXPECT_EQ(words[4], 0u);  // sent frame rate
  EXPECT_EQ(words[5], 0u);  // encoder bitrate
  EXPECT_EQ(engine_->GetEncStreamStat(nullptr, 0), 0);
}

}  // namespace mediaenginestat_test
