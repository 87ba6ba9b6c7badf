#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace avgaudiologic_test {

// Writes down every speaking report as "started|stopped|added|removed".
class RecordingAudioSink : public IAudioSink {
 public:
  void OnDeviceStart(const char*, int32_t) override {}
  void OnDeviceStop(const char*, int32_t) override {}
  void OnUserSwitch(const std::vector<uint64_t>& started, const std::vector<uint64_t>& stopped,
                    const std::vector<uint64_t>& blacklisted,
                    const std::vector<uint64_t>& unblacklisted) override {
    reports.push_back(join(started) + "|" + join(stopped) + "|" + join(blacklisted) + "|" +
                      join(unblacklisted));
  }
  void OnDetectAudioDataIssue(int32_t) override {}

  std::vector<std::string> reports;

 private:
  static std::string join(const std::vector<uint64_t>& ids) {
    std::string out;
    for (uint64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
  }
};

class AVGAudioLogicTest : public ::testing::Test {
 protected:
  AVGAudioLogicTest() { logic->Create(nullptr, nullptr, &sink); }
  ~AVGAudioLogicTest() override { logic->Release(); }

  RecordingAudioSink sink;
  CAVGAudioLogic* logic = new CAVGAudioLogic();
};

TEST_F(AVGAudioLogicTest, MembersAreHeardOnlyWhileTheCheckIsOn) {
  logic->CheckUserAudio(7);
  EXPECT_FALSE(logic->IsSpeaking(7));
  EXPECT_TRUE(sink.reports.empty());

  logic->SetSpeakingCheck(1000, 3);
  EXPECT_TRUE(logic->IsCheckTimerOn());
  EXPECT_EQ(logic->CheckPeriod(), 1000u);
  EXPECT_EQ(logic->CheckLimit(), 3u);
  logic->CheckUserAudio(7);
  logic->CheckUserAudio(7);  // known: reported once
  logic->CheckUserAudio(9);
  EXPECT_EQ(logic->GetSpeakingList(), (std::vector<uint64_t>{7, 9}));
  EXPECT_EQ(sink.reports, (std::vector<std::string>{"7|||", "9|||"}));

  // Off: every speaking member is reported stopped.
  logic->SetSpeakingCheck(1000, 0);
  EXPECT_FALSE(logic->IsCheckTimerOn());
  EXPECT_TRUE(logic->GetSpeakingList().empty());
  EXPECT_EQ(sink.reports.back(), "|7,9||");
  logic->SetSpeakingCheck(0, 3);
  EXPECT_FALSE(logic->IsCheckTimerOn());
  EXPECT_EQ(sink.reports.size(), 3u);
}

TEST_F(AVGAudioLogicTest, TheBlacklistSilencesAMember) {
  logic->SetSpeakingCheck(1000, 3);
  logic->CheckUserAudio(7);
  logic->Blacklist_Add(7);  // speaking: stopped and blacklisted at once
  logic->Blacklist_Add(8);  // silent: blacklisted only
  EXPECT_TRUE(logic->IsInBlacklist(7));
  EXPECT_TRUE(logic->IsInBlacklist(8));
  EXPECT_FALSE(logic->IsSpeaking(7));
  logic->CheckUserAudio(7);
  EXPECT_FALSE(logic->IsSpeaking(7));
  logic->Blacklist_Remove(7);
  EXPECT_FALSE(logic->IsInBlacklist(7));
  logic->CheckUserAudio(7);
  EXPECT_TRUE(logic->IsSpeaking(7));
  EXPECT_EQ(sink.reports, (std::vector<std::string>{"7|||", "|7|7|", "||8|", "|||7", "7|||"}));
}

TEST_F(AVGAudioLogicTest, WithoutASinkTheBlacklistStaysAsItIs) {
  CAVGAudioLogic* bare = new CAVGAudioLogic();
  bare->Blacklist_Add(5);
  EXPECT_FALSE(bare->IsInBlacklist(5));
  bare->Release();
}

TEST_F(AVGAudioLogicTest, KeepsTheMembersAudioSequence) {
  EXPECT_EQ(logic->GetUserAudioSeq(4), 0u);
  logic->SetUserAudioSeq(4, 11);
  logic->SetUserAudioSeq(4, 12);
  logic->SetUserAudioSeq(6, 1);
  EXPECT_EQ(logic->GetUserAudioSeq(4), 12u);
  EXPECT_EQ(logic->GetUserAudioSeq(6), 1u);
}

TEST_F(AVGAudioLogicTest, RunsNoEngineAndLogsWhatItIsHanded) {
  roomtest::WriterLines lines;
  LogWriter::GetInstance()->SetLogLevel(5);  // the engine-side lines are level 5
  EXPECT_FALSE(logic->IsCaptureStreamRunning());
  EXPECT_FALSE(logic->IsPlayStreamRunning());
  tagAudioStat stat;
  stat.uiJitter = 5;
  stat.channels.resize(2);
  EXPECT_EQ(logic->GetAudioStat(&stat, 1), 0);
  EXPECT_EQ(stat.uiJitter, 0u);
  EXPECT_TRUE(stat.channels.empty());
  EXPECT_FALSE(logic->FillAudioLimit(nullptr, nullptr));
  logic->OnRecv0x1BScPush(nullptr);
  tagAudioQosParam qos;
  qos.uiSampleRate = 16000;
  qos.uiBitRate = 24000;
  logic->OnRecvQosPush(qos);
  EXPECT_EQ(lines.count("CAVGAudioLogic::FillAudioLimit"), 1);
  EXPECT_EQ(lines.count("CAVGAudioLogic::OnRecv0x1BScPush()"), 1);
  EXPECT_EQ(lines.count("SelfSampleRate:16000, SelfBitRate:24000"), 1);
}

TEST_F(AVGAudioLogicTest, DestroyStopsTheCheckAndLetsTheSinkGo) {
  roomtest::WriterLines lines;
  LogWriter::GetInstance()->SetLogLevel(5);  // the engine-side lines are level 5
  logic->SetSpeakingCheck(1000, 3);
  logic->CheckUserAudio(3);
  logic->Blacklist_Add(4);
  logic->Destroy();
  EXPECT_EQ(sink.reports.back(), "|3||");
  EXPECT_FALSE(logic->IsCheckTimerOn());
  EXPECT_FALSE(logic->IsInBlacklist(4));
  const size_t reports = sink.reports.size();
  logic->Blacklist_Add(5);
  EXPECT_EQ(sink.reports.size(), reports);
  EXPECT_EQ(lines.count("CAVGAudioLogic::Destroy()"), 1);
}

}  // namespace avgaudiologic_test
