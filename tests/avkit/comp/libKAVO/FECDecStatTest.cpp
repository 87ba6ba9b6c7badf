// What the redundancy decoder measures: the loss window and its reports,
// the window's restarts and moves, and the received bit-rate class; and the
// loss report as the node hands it to the graph's statistics.
#include "avkit/comp/libKAVO/CFECDecStat.h"

#include <gtest/gtest.h>

#include <set>

#include "avkit/comp/libKAVO/CFECDecParser.h"
#include "avkit/comp/libKAVO/CQTPacket.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/FecTestSupport.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace fec_dec_stat_test {

using fec_test::Bytes;

class Recorder : public CFECDecStatSink {
 public:
  void OnWindowNotice(const FECWindowNotice& notice) override { notices.push_back(notice); }
  void OnLossReport(const FECLossReport& report) override { reports.push_back(report); }
  std::vector<FECWindowNotice> notices;
  std::vector<FECLossReport> reports;
};

// A stream of packets `ms` apart at 8000 Hz, arriving on time.
class Stream {
 public:
  Stream() : stat(&recorder) {}

  void Send(uint16_t sequence, int32_t ms = 20) {
    ticks_ += static_cast<uint32_t>(8 * ms);
    arrival_ += static_cast<int64_t>(ms) * 10000;
    const Bytes packet = fec_test::MediaPacket(sequence, ticks_, {1, 2, 3}, 0x5151);
    QTPacketInfo info;
    ASSERT_EQ(CQTPacket::Parse(packet.data(), static_cast<int32_t>(packet.size()), &info), 0);
    CDatBuf block;
    block.arrivalTime = arrival_;
    stat.OnRegularPacket(block, info);
  }
  // Every sequence of [from, to) (16-bit) except those in `missing`.
  void SendRange(uint32_t from, uint32_t to, const std::set<uint32_t>& missing = {}, int32_t ms = 20) {
    for (uint32_t s = from; s < to; ++s) {
      if (missing.count(s & 0xFFFF) == 0) Send(static_cast<uint16_t>(s), ms);
      else skip(ms);
    }
  }
  void skip(int32_t ms) {
    ticks_ += static_cast<uint32_t>(8 * ms);
    arrival_ += static_cast<int64_t>(ms) * 10000;
  }

  Recorder recorder;
  CFECDecStat stat;

 private:
  uint32_t ticks_ = 0;
  int64_t arrival_ = 1000000000;
};

std::set<uint32_t> Missing(uint32_t from, uint32_t count) {
  std::set<uint32_t> out;
  for (uint32_t s = from; s < from + count; ++s) out.insert(s & 0xFFFF);
  return out;
}

TEST(FECDecStatTest, FifteenMissingInOneRunOfSeventyFive) {
  Stream st;
  // The window starts at the first packet: [1000, 1075) and [1075, 1150);
  // the first half closes once the stream passes 1112.
  st.SendRange(1000, 1113, Missing(1020, 15));
  ASSERT_TRUE(st.recorder.reports.empty());
  st.Send(1113);
  ASSERT_EQ(st.recorder.reports.size(), 1u);
  const FECLossReport& r = st.recorder.reports[0];
  EXPECT_EQ(r.lossRate, 2000);
  EXPECT_EQ(r.burst, 1500);
  EXPECT_EQ(r.durationMs, 1500);
  EXPECT_EQ(r.runningSum, 2000 / 4 % 256);
  EXPECT_EQ(r.keyLow, 0x5151u);
  EXPECT_EQ(r.jitterMs, 0) << "packets arriving on time";
  // The window moved on by one half and said so.
  EXPECT_EQ(st.stat.WindowStart(), 1075);
  EXPECT_EQ(st.stat.WindowMiddle(), 1150);
  ASSERT_FALSE(st.recorder.notices.empty());
  EXPECT_EQ(st.recorder.notices.back().first, 1075);
  EXPECT_EQ(st.recorder.notices.back().end, 1150);
  EXPECT_EQ(st.recorder.notices.back().interval, 200000);
}

TEST(FECDecStatTest, ThirdHighLossWindowRestartsAtCurrentPacket) {
  Stream st;
  // Every fifth packet arrives: 80 % loss in every window.
  std::set<uint32_t> missing;
  for (uint32_t s = 1000; s < 1300; ++s) {
    if (s % 5 != 0) missing.insert(s);
  }
  st.SendRange(1000, 1265, missing);
  ASSERT_EQ(st.recorder.reports.size(), 2u);
  st.Send(1265);
  ASSERT_EQ(st.recorder.reports.size(), 3u);
  for (const FECLossReport& r : st.recorder.reports) EXPECT_EQ(r.lossRate, 8000);
  EXPECT_EQ(st.stat.WindowStart(), 1265);
  EXPECT_EQ(st.stat.WindowMiddle(), 1340);
  EXPECT_EQ(st.stat.LossRate(), 0);
}

TEST(FECDecStatTest, WrapPastLastSequenceCountsInTheRightHalf) {
  {
    // A packet lost just after the wrap, inside the first half.
    Stream st;
    st.SendRange(65500, 65536 + 78, {3});
    ASSERT_EQ(st.recorder.reports.size(), 1u);
    EXPECT_EQ(st.recorder.reports[0].lossRate, 133);
  }
  {
    // The wrap inside the second half: the loss shows in the second report.
    Stream st;
    st.SendRange(65450, 65536 + 63, {10});
    ASSERT_EQ(st.recorder.reports.size(), 1u);
    EXPECT_EQ(st.recorder.reports[0].lossRate, 0);
    st.SendRange(65536 + 63, 65536 + 103);
    ASSERT_EQ(st.recorder.reports.size(), 2u);
    EXPECT_EQ(st.recorder.reports[1].lossRate, 133);
  }
}

TEST(FECDecStatTest, LongerPacketsKeepOldLossAndShortenTheWindow) {
  Stream st;
  st.SendRange(1000, 1120, Missing(1010, 15));
  ASSERT_EQ(st.recorder.reports.size(), 1u);
  EXPECT_EQ(st.recorder.reports[0].lossRate, 2000);
  EXPECT_EQ(st.stat.WindowStart(), 1075);
  // From here packets are 40 ms long: the window moves on by a half, whose
  // length is now 1500 / 40 = 37 packets.
  st.SendRange(1120, 1122, {}, 40);
  EXPECT_EQ(st.stat.Interval(), 400000);
  EXPECT_EQ(st.stat.WindowStart(), 1150);
  EXPECT_EQ(st.stat.WindowMiddle(), 1187);
  EXPECT_EQ(st.stat.WindowEnd(), 1224);
  plat::ConsoleLog::Capture log;
  st.SendRange(1122, 1207, {}, 40);
  ASSERT_EQ(st.recorder.reports.size(), 2u);
  EXPECT_EQ(st.recorder.reports[1].lossRate, 2000);
  EXPECT_EQ(st.recorder.reports[1].durationMs, 37 * 40);
  EXPECT_TRUE(kavo_log_test::KavoLogged(log, "[INFO][CFECDec] Use old loss Rate 2000."));
  EXPECT_EQ(st.stat.WindowStart(), 1187);
  EXPECT_EQ(st.stat.WindowMiddle(), 1224);
}

TEST(FECDecStatTest, SwitchedOffMeasuresNothing) {
  Stream st;
  st.stat.SetSwitch(0);
  st.SendRange(0, 400);
  EXPECT_TRUE(st.recorder.reports.empty());
  EXPECT_TRUE(st.recorder.notices.empty());
  st.stat.SetSwitch(1);
  st.SendRange(400, 514);
  EXPECT_EQ(st.recorder.reports.size(), 1u);
  EXPECT_EQ(st.stat.WindowStart(), 475) << "switching on restarted the window at 400";
}

// Packets every 40 ms of `payload` bytes after the 15 header bytes: 13 of
// them lie in the 501 ms window.
void SendRate(CFECDecStat& stat, uint32_t* now, int count, int32_t payload) {
  for (int i = 0; i < count; ++i) {
    *now += 40;
    stat.OnBitRate(payload + CFECDecStat::kHeaderBytes, *now);
  }
}

TEST(FECDecStatTest, BitRateClassAveragesTheLastTwoHundredSamples) {
  Recorder recorder;
  CFECDecStat stat(&recorder);
  uint32_t now = 5000000;
  SendRate(stat, &now, 1, 125);
  EXPECT_EQ(stat.BitRateClass(), 10000) << "one packet: 2000 bit/s";
  // 13 x 125 bytes x 16 = 26000 bit/s.
  SendRate(stat, &now, 399, 125);
  EXPECT_EQ(stat.BitRateClass(), 30000);
  // 13 x 55 x 16 = 11440 bit/s: the average of the last 200 still holds
  // mostly the faster samples.
  SendRate(stat, &now, 60, 55);
  EXPECT_EQ(stat.BitRateClass(), 25000);
  SendRate(stat, &now, 200, 55);
  EXPECT_EQ(stat.BitRateClass(), 12000);
  // A long silence empties the window.
  now += 10000;
  stat.OnBitRate(15, now);
  SendRate(stat, &now, 199, 0);
  EXPECT_EQ(stat.BitRateClass(), 10000);
}

TEST(FECDecStatTest, NodeHandsLossReportToStatistics) {
  fec_test::GraphStandIn graph;
  fec_test::StatRecorder stats;
  CFECDecParser node;
  node.SetNotify(&graph);
  node.SetStatOwner(&stats, &fec_test::StatRecorder::Callback);
  node.Start();
  uint32_t ticks = 0;
  for (uint32_t s = 1000; s <= 1113; ++s) {
    ticks += 160;
    if (s >= 1020 && s < 1035) continue;
    CDatBuf* in = codec_test::MakeBlock(fec_test::MediaPacket(static_cast<uint16_t>(s), ticks, {9, 9}), 0x108);
    in->sourceIdLow = 77;
    in->sourceIdHigh = 88;
    in->arrivalTime = static_cast<int64_t>(s) * 200000;
    node.ProcessInput(0, in);
    in->Release();
    fec_test::PullAll(node);
  }
  ASSERT_EQ(stats.events.size(), 1u);
  const SenderStatRecord& r = stats.events[0].record;
  EXPECT_EQ(stats.events[0].code, 3001);
  EXPECT_EQ(stats.events[0].kind, 0);
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.senderIdLow, 77u);
  EXPECT_EQ(r.senderIdHigh, 88u);
  EXPECT_EQ(r.figureA, 0);
  EXPECT_EQ(r.figureB, 1500);
  EXPECT_EQ(r.figureC, 2000 / 4 % 256);
  EXPECT_EQ(r.lossRate, 2000);
  EXPECT_EQ(r.ratio, 1500);
  EXPECT_EQ(r.figureG, 0);
  EXPECT_EQ(r.figureH, 0);
  // The window notices went down the chain: one at the report point 1075,
  // then the moved window.
  ASSERT_GE(graph.notices.size(), 2u);
  EXPECT_EQ(graph.notices[0].first, 1075);
  EXPECT_EQ(graph.notices[0].end, 1150);
  EXPECT_EQ(graph.notices.back().first, 1075);
  EXPECT_EQ(graph.notices.back().end, 1150);
  node.Stop();
}

}  // namespace fec_dec_stat_test
