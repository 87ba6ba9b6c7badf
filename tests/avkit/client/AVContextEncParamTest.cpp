// The context's encoding parameters: which sections of the control
// configuration are taken for a role, how each key becomes its field of the
// audio, video and reliable-UDP records, and which receivers hear them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "avkit/client/AVContextImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicTypes.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "tests/avkit/client/Config/ConfigTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace avclienttest {
namespace {

using configtest::FromJson;
using corvane::av::AVConfigValue;
using corvane::av::AVContextImpl;

AudioSpeciLimit Audio(const std::string& section) {
  AudioSpeciLimit out;
  EXPECT_TRUE(AVContextImpl::ReadAudParam(FromJson(section), &out)) << section;
  return out;
}

tagCustomVideoCodecParam Video(const std::string& section) {
  tagCustomVideoCodecParam out;
  EXPECT_TRUE(AVContextImpl::ReadVideoParam(FromJson(section), &out)) << section;
  return out;
}

TEST(EncParamAudioTest, EachKeyFillsItsFieldAndWhatIsNotGivenIs0) {
  const AudioSpeciLimit all = Audio(R"({"codec_prof": 4102, "sample_rate": 48000, "channel": 2, "frame": 40,
      "kbps": 32, "aec": 1, "agc": 2, "ans": 3, "silence_detect": 4, "anti_dropout": 5})");
  EXPECT_EQ(all.Codec, 4102u);
  EXPECT_EQ(all.Fs, 48000u);
  EXPECT_EQ(all.Ch, 2u);
  EXPECT_EQ(all.Duration, 40u);
  EXPECT_EQ(all.Bitrate, 32000u) << "kilobits become bits per second";
  EXPECT_EQ(all.Aec, 1u);
  EXPECT_EQ(all.Agc, 2u);
  EXPECT_EQ(all.Ans, 3u);
  EXPECT_EQ(all.Vad, 4u);
  EXPECT_EQ(all.Fec, 5u);

  const AudioSpeciLimit some = Audio(R"({"kbps": 24, "aec": -1})");
  EXPECT_EQ(some.Bitrate, 24000u);
  EXPECT_EQ(some.Aec, 0u) << "-1 is not given";
  EXPECT_EQ(Audio(R"({"kbps": "24"})").Bitrate, 0u) << "a text is not given";
  EXPECT_EQ(Audio(R"({"kbps": 24.0, "channel": true})").Bitrate, 0u);
  const AudioSpeciLimit none = Audio("{}");
  for (uint32_t field : {none.Codec, none.Fs, none.Ch, none.Duration, none.Bitrate, none.Aec, none.Agc, none.Ans,
                         none.Vad, none.Fec}) {
    EXPECT_EQ(field, 0u);
  }
  AudioSpeciLimit untouched;
  untouched.Codec = 9;
  EXPECT_FALSE(AVContextImpl::ReadAudParam(AVConfigValue(), &untouched)) << "no section";
  EXPECT_FALSE(AVContextImpl::ReadAudParam(AVConfigValue(3), &untouched));
  EXPECT_EQ(untouched.Codec, 9u);
}

TEST(EncParamVideoTest, EachKeyFillsItsFieldAndWhatIsNotGivenIsMinus1) {
  const tagCustomVideoCodecParam all = Video(R"({"codec_prof": 3, "format_fix_width": 640,
      "format_fix_height": 480, "fps": 15, "maxkbps": 700, "minkbps": 700, "maxqp": 40, "minqp": 20,
      "fqueue_time": 4, "radoda": 1, "anti_dropout": 2, "format_max_width": 1280, "format_max_height": 720,
      "small_video_upload": 1, "live_adapt": 3})");
  EXPECT_EQ(all.dwProto, 3);
  EXPECT_EQ(all.dwWidth, 640);
  EXPECT_EQ(all.dwHeight, 480);
  EXPECT_EQ(all.dwFps, 15);
  EXPECT_EQ(all.dwBitrate, 700);
  EXPECT_EQ(all.dwMaxqp, 40);
  EXPECT_EQ(all.dwMinqp, 20);
  EXPECT_EQ(all.dwGop, 4);
  EXPECT_EQ(all.dwClaritySwitch, 1) << "radoda";
  EXPECT_EQ(all.dwClarityGrade, 0);
  EXPECT_EQ(all.dwFecswh, 2);
  EXPECT_EQ(all.dwMaxwidth, 1280);
  EXPECT_EQ(all.dwMaxheight, 720);
  EXPECT_EQ(all.dwMaxbitrate, 700) << "not multiplied";
  EXPECT_EQ(all.dwMinbitrate, 700);
  EXPECT_EQ(all.dwSmallVideSwh, 1);
  EXPECT_EQ(all.dwAnchorType, 3);

  EXPECT_EQ(Video(R"({"codec_prof": 6})").dwProto, 5);
  const tagCustomVideoCodecParam apart = Video(R"({"maxkbps": 800, "minkbps": 300})");
  EXPECT_EQ(apart.dwBitrate, -1);
  EXPECT_EQ(apart.dwMaxbitrate, 800);
  EXPECT_EQ(apart.dwMinbitrate, 300);
  EXPECT_EQ(Video(R"({"maxkbps": 500, "minkbps": 500})").dwBitrate, 500);
  EXPECT_EQ(Video(R"({"maxkbps": 500})").dwBitrate, -1);

  tagCustomVideoCodecParam expected;
  expected.dwProto = expected.dwWidth = expected.dwHeight = expected.dwFps = expected.dwBitrate = -1;
  expected.dwMaxqp = expected.dwMinqp = expected.dwGop = expected.dwClaritySwitch = expected.dwFecswh = -1;
  expected.dwMaxwidth = expected.dwMaxheight = expected.dwMaxbitrate = expected.dwMinbitrate = -1;
  expected.dwSmallVideSwh = expected.dwAnchorType = -1;
  expected.dwClarityGrade = 0;
  EXPECT_TRUE(Video("{}") == expected) << "every field -1 but the grade";
  EXPECT_TRUE(Video(R"({"fps": "15", "maxqp": -1})") == expected);
}

tagAVGUDTLimits Fixed(uint32_t recvq, uint32_t flag, uint32_t timeline) {
  tagAVGUDTLimits l;
  l.dwSendq = 2000;
  l.dwMinResend = 200;
  l.dwMaxResend = 2000;
  l.dwRtt = 150;
  l.dwReget1 = 500;
  l.dwReget2 = 500;
  l.dwTimeout = 2500;
  l.dwRecvq = recvq;
  l.dwFlag = flag;
  l.dwResendCnt = 5;
  l.dwTimerResendCnt = 3;
  l.dwSwitch = 1;
  l.dwTimeline = timeline;
  return l;
}

bool SameLimits(const tagAVGUDTLimits& a, const tagAVGUDTLimits& b) {
  return a.dwSendq == b.dwSendq && a.dwMinResend == b.dwMinResend && a.dwMaxResend == b.dwMaxResend &&
         a.dwRtt == b.dwRtt && a.dwReget1 == b.dwReget1 && a.dwReget2 == b.dwReget2 && a.dwTimeout == b.dwTimeout &&
         a.dwRecvq == b.dwRecvq && a.dwFlag == b.dwFlag && a.dwResendCnt == b.dwResendCnt &&
         a.dwTimerResendCnt == b.dwTimerResendCnt && a.dwSwitch == b.dwSwitch && a.dwTimeline == b.dwTimeline;
}

TEST(EncParamTransportTest, TheNetSectionSwitchesTheDelaysOnOrLeavesTheFixedValues) {
  const struct {
    const char* net;
    tagAVGUDTLimits limits;
  } cases[] = {
      {R"({"rc_anti_dropout": 1})", Fixed(2000, 1, 1500)},
      {R"({"rc_anti_dropout": 2, "rc_max_delay": 3000, "rc_init_delay": 800})", Fixed(3000, 1, 800)},
      {R"({"rc_anti_dropout": 0})", Fixed(2000, 0, 1500)},
      {R"({"rc_anti_dropout": 0, "rc_max_delay": 3000, "rc_init_delay": 800})", Fixed(2000, 0, 1500)},
      {R"({"rc_anti_dropout": -1, "rc_max_delay": 3000})", Fixed(2000, 0, 1500)},
      {R"({"rc_anti_dropout": "1"})", Fixed(2000, 0, 1500)},
      {R"({"rc_anti_dropout": 1, "rc_max_delay": -1})", Fixed(2000, 1, 1500)},
      {"{}", Fixed(2000, 0, 1500)},
  };
  for (const auto& c : cases) {
    tagAVGUDTLimits got;
    ASSERT_TRUE(AVContextImpl::ReadUDTParam(FromJson(c.net), &got)) << c.net;
    EXPECT_TRUE(SameLimits(got, c.limits)) << c.net << ": recvq " << got.dwRecvq << " flag " << got.dwFlag
                                           << " timeline " << got.dwTimeline;
  }
  tagAVGUDTLimits none;
  EXPECT_FALSE(AVContextImpl::ReadUDTParam(AVConfigValue(), &none)) << "no net section: the null record";
  EXPECT_FALSE(AVContextImpl::ReadUDTParam(AVConfigValue("x"), &none));
}

constexpr const char* kRoles = R"({"data": {"conf": [
  {"is_default": 1, "audio": {"kbps": 1}, "video": {"fps": 1}, "net": {"rc_anti_dropout": 1}},
  {"role": "full", "audio": {"kbps": 2}, "video": {"fps": 2}, "net": {"rc_anti_dropout": 0}},
  {"role": "no_net", "audio": {"kbps": 3}, "video": {"fps": 3}},
  {"role": "net_text", "audio": {"kbps": 4}, "video": {"fps": 4}, "net": "none"}
]}})";

TEST(EncParamSectionsTest, ARoleEntryIsTakenWholeOrAllThreeComeFromTheDefault) {
  const AVConfigValue tree = FromJson(kRoles);
  const struct {
    const char* role;
    int kbps;  // of the audio section taken
    int fps;
    int anti_dropout;
  } cases[] = {
      {"full", 2, 2, 0}, {"no_net", 1, 1, 1}, {"net_text", 1, 1, 1}, {"", 1, 1, 1}, {"guest", 1, 1, 1},
  };
  for (const auto& c : cases) {
    const AVContextImpl::EncSections s = AVContextImpl::ChooseEncSections(tree, c.role);
    EXPECT_EQ(s.audio.Get("kbps").GetInt(), c.kbps) << c.role;
    EXPECT_EQ(s.video.Get("fps").GetInt(), c.fps) << c.role;
    EXPECT_EQ(s.net.Get("rc_anti_dropout").GetInt(), c.anti_dropout) << c.role;
  }
  // Without a default entry a role that lacks a section gets nothing.
  const AVContextImpl::EncSections none =
      AVContextImpl::ChooseEncSections(FromJson(R"({"data": {"conf": [{"role": "a", "audio": {}}]}})"), "a");
  EXPECT_EQ(none.audio.GetType(), AVConfigValue::kNone);
  EXPECT_EQ(none.video.GetType(), AVConfigValue::kNone);
  EXPECT_EQ(none.net.GetType(), AVConfigValue::kNone);
}

// A session that notes the reliable-UDP limits it is given.
class RecordingSession : public CAVGSession {
 public:
  int32_t SetUDTLimits(const tagAVGUDTLimits* limits) override {
    calls.push_back(limits ? std::optional<tagAVGUDTLimits>(*limits) : std::nullopt);
    return CAVGSession::SetUDTLimits(limits);
  }
  std::vector<std::optional<tagAVGUDTLimits>> calls;
};

TEST(EncParamHandOverTest, TheTransportHearsOnlyWithARoomAndTheNullRecordWithoutANetSection) {
  roomtest::WriterLines lines;
  auto* session = new RecordingSession();
  const AVConfigValue tree = FromJson(kRoles);

  AVContextImpl::HandOverEncParams(AVContextImpl::ChooseEncSections(tree, "full"), session, false);
  EXPECT_TRUE(session->calls.empty()) << "no room object: nothing for the transport";

  AVContextImpl::HandOverEncParams(AVContextImpl::ChooseEncSections(tree, "full"), session, true);
  ASSERT_EQ(session->calls.size(), 1u);
  ASSERT_TRUE(session->calls[0].has_value());
  EXPECT_TRUE(SameLimits(*session->calls[0], Fixed(2000, 0, 1500)));
  EXPECT_EQ(lines.count("PrepareEncParam: net params is closed, set dwSwitch=1, dwFlag=0"), 1);

  AVContextImpl::HandOverEncParams(AVContextImpl::ChooseEncSections(tree, "no_net"), session, true);
  ASSERT_EQ(session->calls.size(), 2u);
  ASSERT_TRUE(session->calls[1].has_value());
  EXPECT_EQ(session->calls[1]->dwFlag, 1u) << "the default entry's net section";
  EXPECT_EQ(lines.count("PrepareEncParam tagSpeciUDTParam. dwSwitch:1, dwRecvq:2000, dwTimelineDelta:1500."), 1);

  const AVConfigValue no_net = FromJson(R"({"data": {"conf": [{"is_default": 1, "audio": {}}]}})");
  AVContextImpl::HandOverEncParams(AVContextImpl::ChooseEncSections(no_net, ""), session, true);
  ASSERT_EQ(session->calls.size(), 3u);
  EXPECT_FALSE(session->calls[2].has_value()) << "the null record";

  // A session without audio or video logic: those receivers are skipped.
  for (const std::string& line : lines.all()) {
    EXPECT_EQ(line.find("tagAudParam"), std::string::npos) << line;
    EXPECT_EQ(line.find("tagVideoParam"), std::string::npos) << line;
  }
  session->Release();
}

}  // namespace
}  // namespace avclienttest
