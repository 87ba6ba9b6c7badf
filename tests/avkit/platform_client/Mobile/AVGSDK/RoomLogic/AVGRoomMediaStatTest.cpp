/*
 * Drives the sequence tracker and the room media statistics directly, with no server or room,
 * while a manual clock stands in for real time. Built packets go through recv into CountRecv
 * together with a hello record, and the tests then read back counters, the traffic line,
 * histograms and the quality report. Reading with a Take call also clears what it returns, so the
 * order of those calls matters. The time record and the identifier map are reached through
 * GetInstance, so what one test puts there can outlive its fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatisticsRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomMediaStat.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "platform/Clock.h"

namespace roommedia_test {

// One number fed to the track, the gap Track must return for it, and the first and last values the
// track must hold afterwards.
struct TrackStep {
  uint32_t seq;
  uint32_t gap;
  uint32_t first;
  uint32_t last;
};

// One track is carried through all the steps, so each row's expected values depend on the rows
// before it. The number fed is printed on a mismatch to identify the row.
void runTrack(const std::vector<TrackStep>& steps) {
  tagAVGSeqTrack track;
  for (const TrackStep& step : steps) {
    EXPECT_EQ(track.Track(step.seq), step.gap) << step.seq;
    EXPECT_EQ(track.dwFirst, step.first) << step.seq;
    EXPECT_EQ(track.dwLast, step.last) << step.seq;
  }
}

// The opening number 10 sets first to 9, one below it, and reports no gap. Going from 11 to 15
// reports 3, for 12, 13 and 14. The late 12 and the repeated 15 return 0 and leave last at 15, so
// a late arrival does not take back a gap already reported.
TEST(AVGSeqTrackTest, GapsPastTheLastNumberCountAndOlderNumbersChangeNothing) {
  runTrack({{10, 0, 9, 10}, {11, 0, 9, 11}, {15, 3, 9, 15}, {12, 0, 9, 15}, {15, 0, 9, 15}, {16, 0, 9, 16}});
}

// Because first is 0 after the 1, the 5 opens the track anew with first 4 and gap 0, not 3 for the
// skipped 2 to 4. The 7 then reports 1, for the missing 6.
TEST(AVGSeqTrackTest, AFirstNumberOfOneLeavesTheTrackToStartAgain) {
  // First is 0 after sequence 1, which is also what "unset" looks like.
  runTrack({{1, 0, 0, 1}, {5, 0, 4, 5}, {7, 1, 4, 7}});
}

// A stream packet from `uin` whose payload is `size` bytes of kind `type`.
tagStreamPacket* newPacket(uint64_t uin, uint32_t seq, uint8_t type, uint32_t size = 8) {
  // The caller owns the returned reference and must Release it.
  auto* packet = new tagStreamPacket();
  packet->u64Uin = uin;
  packet->dwSeq = seq;
  std::vector<uint8_t> body(size, 0);
  // The kind sits at offset 4, so a body of four bytes or fewer carries none.
  if (size > 4) body[4] = type;
  packet->bufBody.SetBuf(body.data(), size);
  packet->wLength = static_cast<uint16_t>(size + kStreamFrameOverhead);
  return packet;
}

class RoomMediaStatTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so clock_ must stay declared before scoped_,
  // which is built from it. The statistics object is created later, in SetUp, when the manual
  // clock is already in place.
  RoomMediaStatTest() : clock_(std::make_shared<plat::ManualClock>()), scoped_(clock_) {}
  void SetUp() override {
    stat_ = std::make_unique<CAVGRoomMediaStat>();
    hello_ = new CHelloInfo();
  }
  void TearDown() override { hello_->Release(); }
  // Drops its own packet reference once CountRecv returns.
  void recv(uint64_t uin, uint32_t seq, uint8_t type, uint32_t size = 8, bool fromOC = false) {
    tagStreamPacket* packet = newPacket(uin, seq, type, size);
    stat_->CountRecv(packet, fromOC, hello_);
    packet->Release();
  }
  void advanceMs(int64_t ms) { clock_->advance(plat::millis(ms)); }
  static uint32_t timeOf(uint32_t path, uint32_t point) {
    return corvane::av::AVTimeRecord::GetInstance()->GetTime(path, point);
  }

  std::shared_ptr<plat::ManualClock> clock_;
  plat::ScopedClock scoped_;
  std::unique_ptr<CAVGRoomMediaStat> stat_;
  CHelloInfo* hello_ = nullptr;
};

TEST_F(RoomMediaStatTest, ReceivesCountByKindAndAMembersFirstPacketOnlyOpensItsRecord) {
  // A stamp, once set, is kept, so one left by an earlier test would break the checks for 0 and
  // for the current time below.
  for (uint32_t path : {600u, 800u, 900u, 1300u}) corvane::av::AVTimeRecord::GetInstance()->Reset(path);
  advanceMs(40);
  // This packet opens member 77 and does enter its audio count, but it neither stamps the time
  // record nor moves the audio track. The track therefore starts at 11, which gives first 10.
  recv(77, 10, 1);
  EXPECT_EQ(timeOf(600, 601), 0u);
  EXPECT_EQ(stat_->AudioTrack().dwLast, 0u);
  recv(77, 11, 1);
  recv(77, 5, 3);
  recv(77, 6, 7, 8, true);
  // Kind 6 opens a record for 88 but adds to none of its three counts.
  recv(88, 1, 6);
  recv(99, 1, 1, 6);  // too short to tell its kind
  const uint32_t now = static_cast<uint32_t>(xp_gettickcount());
  EXPECT_EQ(timeOf(600, 601), now);
  EXPECT_EQ(timeOf(800, 802), now);
  EXPECT_EQ(timeOf(900, 902), now);
  EXPECT_EQ(timeOf(1300, 1301), now);
  EXPECT_EQ(stat_->AudioTrack().dwFirst, 10u);
  EXPECT_EQ(stat_->AudioTrack().dwLast, 11u);
  EXPECT_EQ(stat_->VideoTrack().dwFirst, 4u);
  EXPECT_EQ(stat_->VideoTrack().dwLast, 5u);
  const auto counts = stat_->RecvCounts();
  // Member 99 has no record, since its single packet was too short.
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].u64TinyID, 77u);
  EXPECT_EQ(counts[0].nAudio, 2);
  EXPECT_EQ(counts[0].nVideo, 1);
  EXPECT_EQ(counts[0].nSubVideo, 1);
  EXPECT_EQ(counts[1].u64TinyID, 88u);
  EXPECT_EQ(counts[1].nAudio + counts[1].nVideo + counts[1].nSubVideo, 0);
  // The hello statistics see every packet, the short one too.
  EXPECT_EQ(hello_->dwRecvPackets, 6u);
  uint32_t oc = 0;
  uint32_t channel = 0;
  stat_->TakePathCounters(&oc, &channel);
  EXPECT_EQ(oc, 1u);
  EXPECT_EQ(channel, 5u);
  // The first call cleared both counters.
  stat_->TakePathCounters(&oc, &channel);
  EXPECT_EQ(oc + channel, 0u);
  // Later packets keep the first stamp.
  advanceMs(10);
  recv(77, 12, 1);
  EXPECT_EQ(timeOf(600, 601), now);
  stat_->ResetForQuit();
  EXPECT_TRUE(stat_->RecvCounts().empty());
}

TEST_F(RoomMediaStatTest, TheTrafficLineNamesOnlyWhatIsNotZeroAndTheIdentifierOnceKnown) {
  EXPECT_EQ(stat_->TakeTrafficLine(), "");
  // The third argument differs between these two sends, yet both land in the same audio count.
  // Kind 4 counts as video.
  stat_->CountSend(1, 20, true);
  stat_->CountSend(1, 20, false);
  stat_->CountSend(4, 300, true);
  EXPECT_EQ(stat_->TakeTrafficLine(), " sendAudPkgCnt = 2 sendVidPkgCnt = 1");
  EXPECT_EQ(stat_->SendCount(1), 0u);
  EXPECT_EQ(stat_->TakeTrafficLine(), "");

  const uint64_t member = 0x5151;
  CAVIdentifierMap::GetInstance()->Add({{member, "alice"}});
  recv(member, 1, 1);
  recv(member, 2, 1);
  recv(member, 3, 2);
  stat_->CountSend(7, 100, true);
  // The map already holds the name, but the member's first line still leaves the id blank; it
  // appears from the next line on. The number 20817 is 0x5151 in decimal.
  EXPECT_EQ(stat_->TakeTrafficLine(),
            " m_sendSubVidPkgCnt = 1. id =  tinyId = 20817 recvAudPkgCnt = 2 recvVidPkgCnt = 1");
  recv(member, 4, 7);
  // Counts cover the time since the previous line, so the audio and video already reported are
  // left out. A member with nothing new disappears from the line altogether.
  EXPECT_EQ(stat_->TakeTrafficLine(), ". id = alice tinyId = 20817 recvSubVidPkgCnt = 1");
  EXPECT_EQ(stat_->TakeTrafficLine(), "");
}

TEST_F(RoomMediaStatTest, HelloEndSamplesFallInTheirBucketsAndFillTheReportShares) {
  stat_->CountSend(1, 100, true);
  stat_->CountSend(1, 100, true);
  stat_->CountSend(3, 300, true);
  recv(5, 10, 1, 50);  // opens the member
  recv(5, 11, 1, 50);
  // The track opened at 11, so 14 leaves 12 and 13 missing.
  recv(5, 14, 1, 50);  // two missing
  stat_->AddRtt(100);
  stat_->AddRtt(300);
  advanceMs(1000);
  const uint64_t self = 1;
  const std::vector<tagAVGMemberMedia> members = {{self, true, true}, {5, true, false}};
  const uint16_t loss = 3;
  // With the own member in the list, its entries decide which media are sampled: remote audio is
  // sampled although the second flag is false.
  stat_->SampleHelloEnd(true, false, members, self, &loss);

  struct Expect {
    CAVGRoomMediaStat::Histogram histogram;
    uint32_t bucket;
  };
  const Expect expected[] = {
      {CAVGRoomMediaStat::kLocalAudioSize, 4},    // 100
      {CAVGRoomMediaStat::kRemoteAudioSize, 3},   // 50
      {CAVGRoomMediaStat::kLocalSize, 3},         // (100 + 100 + 300) / 3
      {CAVGRoomMediaStat::kRemoteSize, 1},        // 50
      {CAVGRoomMediaStat::kLocalVideoSize, 4},    // 300
      {CAVGRoomMediaStat::kRemoteVideoSize, 7},   // nobody else sends video
      {CAVGRoomMediaStat::kUplinkLoss, 2},        // 3
      {CAVGRoomMediaStat::kUplinkLossCoarse, 1},  // 3
      {CAVGRoomMediaStat::kUplinkLossCoarse2, 1},
      {CAVGRoomMediaStat::kAudioGap, 1},          // 2
      {CAVGRoomMediaStat::kVideoGap, 0},
      {CAVGRoomMediaStat::kTotalGap, 1},
  };
  for (const Expect& e : expected) {
    // Each histogram must hold exactly one sample, so the seven other buckets are checked for 0 as
    // well.
    const CValueDistribution h = stat_->GetHistogram(e.histogram);
    for (uint32_t b = 0; b < 8; ++b) EXPECT_EQ(h.GetCounter(b), b == e.bucket ? 1u : 0u) << e.histogram << " " << b;
  }

  const uint16_t moreLoss = 12;
  stat_->SampleHelloEnd(true, false, members, self, &moreLoss);
  tagAVGQualityStatisticsRecord record;
  stat_->FillQualityReport(&record);
  EXPECT_EQ(record.audio.dwBasicInfo[5], 7u);  // (3 + 12) / 2
  EXPECT_EQ(record.audio.dwBasicInfo[6], 2u);
  EXPECT_EQ(record.audio.dwBasicInfo[7], 200u);
  // Losses 3 and 12 fall in buckets 2 and 5, one sample each. Each share is 255 * 1 / 2, rounded
  // down to 127, and the total is the sum of the shares, 254, not 255.
  EXPECT_EQ(record.audio.sendLossRate.dwCount[2], 127u);
  EXPECT_EQ(record.audio.sendLossRate.dwCount[5], 127u);
  EXPECT_EQ(record.audio.sendLossRate.dwTotal, 254u);
  EXPECT_EQ(record.audio.sendBitRate.dwCount[4], 255u);
  EXPECT_EQ(record.audio.sendBitRate.dwTotal, 255u);
  EXPECT_EQ(record.video.recvMainBitRate.dwCount[7], 255u);
  EXPECT_EQ(record.audioVideo.sendBitRate.dwCount[3], 255u);
  // The coarse loss histograms put both 3 and 12 in bucket 1, so that bucket takes the full 255.
  EXPECT_EQ(record.audioVideo.sendLossRate.dwCount[1], 255u);
  EXPECT_EQ(record.video.sendLossRate.dwCount[1], 255u);
}

TEST_F(RoomMediaStatTest, AReportKeepsTheSectionsOfHistogramsWithoutSamples) {
  advanceMs(1000);
  // No reply: the up-link loss histograms stay empty; without the own
  // member the flags decide (local audio yes, remote no).
  stat_->SampleHelloEnd(true, false, {}, 1, nullptr);
  tagAVGQualityStatisticsRecord record;
  for (tagAVGQualityDist8* section :
       {&record.audio.sendLossRate, &record.video.sendLossRate, &record.audioVideo.sendLossRate,
        &record.audio.recvLossRate}) {
    // The 9s are markers that tell a kept section from a rewritten one. The audio gap section gets
    // them too, and its bucket 6 must return to 0, which shows that a section with samples is
    // replaced whole, not merged.
    section->dwCount[6] = 9;
    section->dwTotal = 9;
  }
  record.audio.dwBasicInfo[5] = 44;
  stat_->FillQualityReport(&record);
  for (tagAVGQualityDist8* section :
       {&record.audio.sendLossRate, &record.video.sendLossRate, &record.audioVideo.sendLossRate}) {
    EXPECT_EQ(section->dwCount[6], 9u);
    EXPECT_EQ(section->dwTotal, 9u);
  }
  // The audio gap histogram has its sample (0): its section is replaced.
  EXPECT_EQ(record.audio.recvLossRate.dwCount[0], 255u);
  EXPECT_EQ(record.audio.recvLossRate.dwCount[6], 0u);
  EXPECT_EQ(record.audio.recvLossRate.dwTotal, 255u);
  // Local audio with nothing sent is a sample of 0; remote audio absent.
  EXPECT_EQ(record.audio.sendBitRate.dwCount[0], 255u);
  // Bucket 7 is where absent media is recorded, which keeps it apart from media that is on but
  // idle, in bucket 0.
  EXPECT_EQ(record.audio.recvBitRate.dwCount[7], 255u);
  // The averages are stored as they are, replacing what was there.
  EXPECT_EQ(record.audio.dwBasicInfo[5], 0u);
}

}  // namespace roommedia_test
