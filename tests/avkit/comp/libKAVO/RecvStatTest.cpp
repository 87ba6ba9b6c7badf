// The receive statistics: the per-sender records built from events 3001 to
// 3004, the departure rule, the queries, the grading of the statistics
// thread and its 20-tick report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace {

// The starting values are chosen to be recognised later: depth 7 turns up as the first word of the
// engine record, and flag starts at 1 so that switching the statistics off visibly changes it.
struct NoSink : KavoNetSinkStat {
  int32_t depth = 7;
  uint8_t flag = 1;
  int32_t QueueDepth() override { return depth; }
  void SetStreamStatFlag(uint8_t on) override { flag = on; }
};

// Fields not set here are zero, among them the loss numerator and denominator. The values 11 and
// 44 differ so that a test can tell which figure landed in which output word.
SenderStatRecord Figures(uint32_t id, int32_t loss, int32_t ratio) {
  SenderStatRecord r{};
  r.senderIdLow = id;
  r.lossRate = loss;
  r.ratio = ratio;
  r.figureA = 11;
  r.figureD = 44;
  return r;
}

// The event travels as an address inside a1, and both e and r belong to the caller's stack. Tests
// overwrite r between calls while the stored record keeps its earlier figures.
int32_t Send3001(CKavoRecvStat& stat, SenderStatRecord* r) {
  KavoFecStatEvent e{0, r};
  intptr_t a1 = reinterpret_cast<intptr_t>(&e);
  intptr_t a2 = 0;
  return CKavoRecvStat::OnStatEvent(&stat, 3001, &a1, &a2);
}

// Unlike 3001, this event carries the two halves of the sender id directly in its arguments, with
// no structure behind them.
int32_t Send3002(CKavoRecvStat& stat, uint32_t low, uint32_t high) {
  intptr_t a1 = low;
  intptr_t a2 = high;
  return CKavoRecvStat::OnStatEvent(&stat, 3002, &a1, &a2);
}

class RecvStatTest : public ::testing::Test {
 protected:
  void SetUp() override { stat.SetNetSink(&sink); }
  NoSink sink;
  CKavoRecvStat stat;
};

TEST_F(RecvStatTest, LossRateAndRatioAreSmoothedAndHighLossIsIgnored) {
  SenderStatRecord r = Figures(5, 1000, 80);
  ASSERT_EQ(KAVO_OK, Send3001(stat, &r));
  EXPECT_EQ(80, stat.Records().at(0).ratio);  // stored unchanged the first time
  r = Figures(5, 3000, 120);
  Send3001(stat, &r);
  // The stored and the new loss rate are averaged: (1000 + 3000) / 2 = 2000.
  EXPECT_EQ(2000, stat.Records().at(0).lossRate);
  EXPECT_EQ(110, stat.Records().at(0).ratio);  // (120 + max(80, 100)) / 2
  // A loss rate of 7500 changes neither figure, so the ratio of 300 that comes with it is dropped
  // too.
  r = Figures(5, 7500, 300);
  Send3001(stat, &r);
  EXPECT_EQ(2000, stat.Records().at(0).lossRate);
  EXPECT_EQ(110, stat.Records().at(0).ratio);
  // The ratio kept at high loss is raised to 100 when it was below.
  SenderStatRecord low = Figures(6, 100, 50);
  Send3001(stat, &low);
  // The first record kept its ratio of 50 as it came. This high-loss report lifts it to 100, while
  // the loss rate stays at the earlier 100 and does not become 9000.
  low = Figures(6, 9000, 50);
  Send3001(stat, &low);
  EXPECT_EQ(100, stat.Records().at(1).ratio);
  EXPECT_EQ(100, stat.Records().at(1).lossRate);
  int32_t count = 0;
  stat.GetFECStatCount(&count);
  EXPECT_EQ(2, count);
}

TEST_F(RecvStatTest, SenderFiguresWithoutNetworkSinkAreRefused) {
  // No SetNetSink call here, unlike in the fixture. The event must fail before it adds a record.
  CKavoRecvStat bare;
  SenderStatRecord r = Figures(5, 1000, 100);
  EXPECT_EQ(KAVO_NULL_POINTER, Send3001(bare, &r));
  EXPECT_TRUE(bare.Records().empty());
}

TEST_F(RecvStatTest, ReportOnlySenderGetsAKindOneRecordWithItsDelay) {
  const uint8_t report[] = {0x10, 0x01, 0x00, 0x01, 0x00, 0x02, 0x03,                      //
                            0x30, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x09,  // high 2, low 9
                            0x30, 0x06, 0, 0, 0, 0, 0, 0, 0x03, 0xE8};                   // 1000 ms
  QTHeaderTemplate t;
  t.flags = 0x41;
  t.senderId = 9;
  uint8_t bytes[128];
  QTFrameWriter w;
  ASSERT_EQ(0, CQTPacket::BuildV3(&t, bytes, sizeof(bytes), &w));
  ASSERT_EQ(0, CQTPacket::AddFrame(&w, report, sizeof(report)));
  int32_t length = 0;
  ASSERT_EQ(0, CQTPacket::Finish(&w, &length));
  auto* block = new CDatBlk(length);
  std::memcpy(block->Data(), bytes, static_cast<size_t>(length));
  CDatBuf buf;
  buf.AddRef();
  buf.SetBlock(block);
  buf.length = length;
  buf.flags = 0x800;
  // Arrival times count 10000 units to the millisecond. Arriving at 1250 ms with a report stamped
  // 1000 ms gives the delay of 250.
  buf.arrivalTime = 1250 * 10000;
  intptr_t a1 = reinterpret_cast<intptr_t>(&buf);
  intptr_t a2 = 0;
  ASSERT_EQ(KAVO_OK, CKavoRecvStat::OnStatEvent(&stat, 3003, &a1, &a2));
  const auto records = stat.Records();
  ASSERT_EQ(1u, records.size());
  SenderStatRecord expected{};
  expected.kind = 1;
  expected.senderIdLow = 9;
  expected.senderIdHigh = 2;
  expected.reportDelay = 250;
  // Comparing the raw bytes also proves that every field not set in expected is zero in the new
  // record.
  EXPECT_EQ(0, std::memcmp(&expected, &records[0], sizeof(expected)));
  // A report older than its own time stamp is ignored.
  buf.arrivalTime = 900 * 10000;
  CKavoRecvStat::OnStatEvent(&stat, 3003, &a1, &a2);
  EXPECT_EQ(250, stat.Records().at(0).reportDelay);
}

TEST_F(RecvStatTest, DepartureQueuesOrEvictsByTheRecordCount) {
  for (uint32_t id = 1; id <= 9; ++id) {
    SenderStatRecord r = Figures(id, 0, 100);
    Send3001(stat, &r);
  }
  Send3002(stat, 1, 0);  // nine records: queued, nothing removed
  EXPECT_EQ((std::vector<uint64_t>{1}), stat.DepartedQueue());
  EXPECT_EQ(9u, stat.Records().size());
  SenderStatRecord tenth = Figures(10, 0, 100);
  Send3001(stat, &tenth);
  // Sender 1 was queued first, so its record is the one removed. Sender 2 has just left, yet its
  // record stays and moves to the front, and nine records remain.
  Send3002(stat, 2, 0);  // ten: the oldest departed one goes, the new one is not queued
  EXPECT_TRUE(stat.DepartedQueue().empty());
  const auto records = stat.Records();
  ASSERT_EQ(9u, records.size());
  EXPECT_EQ(2u, records.front().senderIdLow);
}

TEST_F(RecvStatTest, QueriesCopyTheirFiguresAndLossPercent) {
  SenderStatRecord a = Figures(1, 0, 100);
  SenderStatRecord b = Figures(2, 0, 100);
  Send3001(stat, &a);
  Send3001(stat, &b);
  // Nine words per sender, room for two. In each group word 0 is the low sender id, word 2 is
  // figureD and word 6 is figureA.
  int32_t out[18] = {};
  // The count goes in as the room in records and comes back as the number filled in.
  int32_t count = 2;
  int32_t loss = -5;
  ASSERT_EQ(KAVO_OK, stat.GetFECStats(out, &count, &loss));
  EXPECT_EQ(2, count);
  EXPECT_EQ(-5, loss);  // all denominators 0: untouched
  EXPECT_EQ(1, out[0]);
  EXPECT_EQ(44, out[2]);
  EXPECT_EQ(11, out[6]);
  a.lossNumerator = 3;
  a.lossDenominator = 40;
  b.lossNumerator = 1;
  b.lossDenominator = 60;
  Send3001(stat, &a);
  Send3001(stat, &b);
  count = 2;
  stat.GetFECStats(out, &count, &loss);
  // 3 of 40 and 1 of 60 make 4 of 100 together, hence 4 percent.
  EXPECT_EQ(4, loss);
  int32_t zero = 0;
  EXPECT_EQ(KAVO_GENERIC_ERROR, stat.GetFECStats(out, &zero, &loss));
  // Only the first *count records are looked at.
  int32_t one[9] = {};
  count = 1;
  // Sender 2 holds the second record, beyond the one record that count allows. Not finding a
  // sender is no error: the call returns KAVO_OK with a count of 0.
  ASSERT_EQ(KAVO_OK, stat.GetFECStatOfUser(2, 0, one, &count));
  EXPECT_EQ(0, count);
  count = 1;
  ASSERT_EQ(KAVO_OK, stat.GetFECStatOfUser(1, 0, one, &count));
  EXPECT_EQ(1, count);
  EXPECT_EQ(44, one[2]);
  // This query uses eight words per sender, not nine, so words[8] is the id of the second one.
  int32_t words[16] = {};
  count = 2;
  ASSERT_EQ(KAVO_OK, stat.GetStreamStats(words, &count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(2, words[8]);
  // Off: nothing copied, the records emptied, the switch handed on.
  stat.EnableStreamStat(0);
  EXPECT_EQ(0, sink.flag);
  count = 2;
  stat.GetStreamStats(words, &count);
  EXPECT_EQ(0, count);
  EXPECT_TRUE(stat.Records().empty());
}

TEST_F(RecvStatTest, JitterFiguresMakeOrFillARecordAndEngineStatHasTwoWords) {
  JitterStatRecord j{4, 0, {1, 2, 3, 4, 5, 6, 7}};
  intptr_t a1 = reinterpret_cast<intptr_t>(&j);
  intptr_t a2 = 0;
  ASSERT_EQ(KAVO_OK, CKavoRecvStat::OnStatEvent(&stat, 3004, &a1, &a2));
  JitterStatRecord out[2] = {};
  int32_t count = 2;
  ASSERT_EQ(KAVO_OK, stat.GetJitterStats(out, &count));
  EXPECT_EQ(1, count);
  EXPECT_EQ(7, out[0].figures[6]);
  EXPECT_EQ(1, stat.Records()[0].kind);
  stat.SetChains(std::vector<KavoStatChain>(8));
  // The filler 0xEE shows that the call writes the whole record: the bytes after the two words
  // must come back as 0, not merely be left alone.
  std::vector<uint8_t> record(kKavoEngineStatBytes, 0xEE);
  ASSERT_EQ(KAVO_OK, stat.FillEngineStat(record.data()));
  int32_t words[2];
  std::memcpy(words, record.data(), sizeof(words));
  // This is the queue depth that the sink reports.
  EXPECT_EQ(7, words[0]);
  EXPECT_EQ(6, words[1]);
  for (size_t i = 8; i < record.size(); ++i) ASSERT_EQ(0, record[i]);
}

TEST_F(RecvStatTest, AfterStopAndStartWithoutInitTheNotifyRefuses) {
  // The links must be built before Notify is used. Events are then accepted until the stop and
  // restart, after which both kinds are refused and the record made by the first one is gone.
  stat.BuildLinks();
  JitterStatRecord j{4, 0, {}};
  EXPECT_EQ(KAVO_OK, stat.Notify()->Notify(3004, reinterpret_cast<intptr_t>(&j), 0));
  EXPECT_EQ(KAVO_OK, stat.Notify()->Notify(3002, 4, 0));
  stat.Start(true);
  stat.Stop(true);
  stat.Start(true);
  EXPECT_EQ(KAVO_GENERIC_ERROR, stat.Notify()->Notify(3004, reinterpret_cast<intptr_t>(&j), 0));
  EXPECT_EQ(KAVO_GENERIC_ERROR, stat.Notify()->Notify(3002, 4, 0));
  stat.Stop(true);
  EXPECT_TRUE(stat.Records().empty());
}

// A jitter buffer whose next figures the test sets.
class FakeJitter : public KavoJitterStatSource {
 public:
  explicit FakeJitter(CDecBase* dec) : dec_(dec) {}
  KavoJitterSample next;
  int takes = 0;
  // Reading does not clear next, so the same figures come back on each tick until the test changes
  // them. The counter shows how often the jitter buffer was sampled.
  void TakeStat(KavoJitterSample* out) override {
    *out = next;
    ++takes;
  }
  CDecBase* StatDecoder() override { return dec_; }

 private:
  CDecBase* dec_;
};

class FakeDecoder : public CDecBase {
 public:
  // Handed out unchanged at each call, so a value left in place counts as new concealed frames on
  // every tick.
  int32_t concealed = 0;
  int32_t GetFrame(uint8_t*, int32_t, DecodeStatus*) override { return 0; }
  int32_t Reset() override { return 0; }
  int32_t GetLostFrameCount() override { return concealed; }
  int32_t GetInternalSampleRate() override { return 16000; }
};

// Grading is driven through RunTick on the test's own thread, with one chain, so each tick sees
// known figures. The decoder is declared before the jitter buffer, which keeps a pointer to it.
class GradingTest : public RecvStatTest {
 protected:
  void SetUp() override {
    RecvStatTest::SetUp();
    stat.SetChains({KavoStatChain{&jitter, true}});
    // High half 3 and low half 0x21, which the published record returns separately.
    jitter.next.senderId = 0x0000000300000021ull;
    jitter.next.hasAdaptiveBuffer = true;
  }
  // Expects exactly one published record. With none it returns a zeroed record, so that the caller
  // never reads the unfilled list.
  SpeechBreakRecord Published() {
    SpeechBreakRecord list[CKavoRecvStat::kReportRecords];
    int32_t count = CKavoRecvStat::kReportRecords;
    stat.GetSpeechBreakList(list, &count);
    EXPECT_EQ(1, count);
    return count > 0 ? list[0] : SpeechBreakRecord{};
  }
  FakeDecoder decoder;
  FakeJitter jitter{&decoder};
};

TEST_F(GradingTest, ManyEmptyReadsGradeBad) {
  jitter.next.emptyReads = 25;  // taken as 10
  // Twenty ticks complete one report period; the list is only filled at its end.
  for (int i = 0; i < 20; ++i) stat.RunTick();
  const SpeechBreakRecord r = Published();
  EXPECT_EQ(20, r.bad);
  EXPECT_EQ(0, r.minor);
  EXPECT_EQ(0x21u, r.senderIdLow);
  EXPECT_EQ(3u, r.senderIdHigh);
  EXPECT_EQ(16000, r.decoderRate);
}

TEST_F(GradingTest, FourLossesTwiceInARowAreMinorThenBad) {
  // Two empty reads and two concealed frames add up to four losses. The first such tick is minor
  // and raises the run counter to 1; the second in a row raises it to 2 and is bad.
  jitter.next.emptyReads = 2;
  decoder.concealed = 2;
  stat.RunTick();
  EXPECT_EQ(1, stat.RunCounter(0));
  stat.RunTick();
  EXPECT_EQ(2, stat.RunCounter(0));
  jitter.next.emptyReads = 0;
  decoder.concealed = 0;
  // With the two ticks above, these 18 clean ones complete the period of 20.
  for (int i = 0; i < 18; ++i) stat.RunTick();
  const SpeechBreakRecord r = Published();
  EXPECT_EQ(1 * 20 / 20, r.bad);
  EXPECT_EQ(1 * 20 / 20, r.minor);
}

TEST_F(GradingTest, TwentyTicksWithFiveBadGiveShareFive) {
  for (int i = 0; i < 20; ++i) {
    jitter.next.underflowFrames = i % 4 == 0 ? 10 : 0;  // rule 1 on ticks 0, 4, 8, 12, 16
    jitter.next.peak = 100 + i;
    stat.RunTick();
  }
  const SpeechBreakRecord r = Published();
  EXPECT_EQ(5, r.bad);
  EXPECT_EQ(0, r.minor);
  // The published peak is the average, not the maximum: 100 to 119 add up to 2190, and 2190 / 20
  // is cut to 109.
  EXPECT_EQ((100 * 20 + 190) / 20, r.peak);
  EXPECT_EQ(0, r.ticks);
}

TEST_F(GradingTest, PeriodWithoutSenderPublishesNothing) {
  SpeechBreakRecord list[CKavoRecvStat::kReportRecords];
  int32_t count = CKavoRecvStat::kReportRecords;
  stat.GetSpeechBreakList(list, &count);
  EXPECT_EQ(0, count);
  // A sender id of 0 means that the chain has no sender. A full period still passes, but no record
  // comes out of it.
  jitter.next.senderId = 0;
  for (int i = 0; i < 20; ++i) stat.RunTick();
  count = CKavoRecvStat::kReportRecords;
  stat.GetSpeechBreakList(list, &count);
  EXPECT_EQ(0, count);
  EXPECT_EQ(20, jitter.takes);  // sampled all the same
}

TEST_F(GradingTest, ThreadTicksOnTheManualClock) {
  auto clock = std::make_shared<plat::ManualClock>();
  // The manual clock is put in place before Start, so that the thread runs on it, and is removed
  // only after Stop.
  plat::ScopedClock scoped(clock);
  ASSERT_EQ(0, stat.Start(true));
  for (int i = 0; i < 3; ++i) {
    const int32_t before = stat.ThreadTicks();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // One advance may come before the thread is waiting, so the clock is moved on until a tick
    // shows. The limit of five seconds uses real time, because the manual clock would never end a
    // hang.
    while (stat.ThreadTicks() == before && std::chrono::steady_clock::now() < until) {
      clock->advance(plat::millis(200));
      std::this_thread::yield();
    }
    ASSERT_GT(stat.ThreadTicks(), before);
  }
  stat.Stop(true);
  // At least three, since repeated advances can let extra ticks through.
  EXPECT_GE(jitter.takes, 3);
}

}  // namespace
