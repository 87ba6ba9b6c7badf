#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AVGRoomLogicTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x27_0x28.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xXX_0xXX.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

namespace roomcommands_test {

using roomlogictest::dropRequestsOn;
using roomlogictest::loopbackServer;
using roomlogictest::RoomLogicServerTest;

// --- cached jobs -----------------------------------------------------------------------

struct FirstSendCase {
  const char* name;
  uint16_t subCmd;
  std::function<bool(CAVGRoomLogic&)> send;
};

class NoStateHeard : public IAVGChangeAVStateCallback {
 public:
  void OnCallback(int32_t, Cs0x25_0x26::tagDataReply*, uint32_t, uint32_t) override { ADD_FAILURE(); }
};
class NoViewHeard : public IAVGRequestViewCallback {
 public:
  void OnCallback(int32_t, tagCsCmdDataReply*) override { ADD_FAILURE(); }
};

TEST_F(RoomLogicServerTest, AJobWhoseFirstSendFailsIsDroppedAndNothingIsRemembered) {
  ASSERT_TRUE(create({loopbackServer(server_.tcpPort())}));
  auto* avState = new NoStateHeard();
  auto* view = new NoViewHeard();
  const Cs0x13_0x14::tagViewEntry views[2] = {{11, 320, 240, 0}, {12, 160, 120, 0}};
  const std::vector<FirstSendCase> cases = {
      {"ChangeAVState", 0x25, [&](CAVGRoomLogic& r) { return r.ChangeAVState(3, avState); }},
      {"Ban", 0x27, [](CAVGRoomLogic& r) { return r.Ban(99, 1, nullptr); }},
      {"ModifyOption", 0x2B, [](CAVGRoomLogic& r) { return r.ModifyOption(1, 2, 3, nullptr); }},
      {"ModifyGAdmin", 0x71, [](CAVGRoomLogic& r) { return r.ModifyGAdmin(7, 1, nullptr); }},
      {"ChangeWorkMode", 0x6B, [](CAVGRoomLogic& r) { return r.ChangeWorkMode(1, 2, nullptr); }},
      {"RequestView", 0x13, [&](CAVGRoomLogic& r) { return r.RequestView(views, 2, 1, view); }},
      {"RequestShareRight", 0x7B, [](CAVGRoomLogic& r) { return r.RequestShareRight(1, nullptr); }},
      {"ReleaseShareRight", 0x7D, [](CAVGRoomLogic& r) { return r.ReleaseShareRight(1, nullptr); }},
  };
  for (const FirstSendCase& c : cases) {
    EXPECT_FALSE(c.send(*room_)) << c.name;
    EXPECT_FALSE(room_->HasCachedJob(c.subCmd)) << c.name;
    // A second try makes a new job, which fails the same way.
    EXPECT_FALSE(c.send(*room_)) << c.name;
    EXPECT_FALSE(room_->HasCachedJob(c.subCmd)) << c.name;
  }
  IAVGChangeAVStateCallback* remembered = nullptr;
  EXPECT_EQ(room_->GetSavedAVState(&remembered), 0u);
  EXPECT_EQ(remembered, nullptr);
  EXPECT_TRUE(room_->GetRequestViewInfo().empty());
  EXPECT_EQ(room_->GetShareRightFlag(), 0);
  // Without a kept job there is no callback to withdraw.
  EXPECT_FALSE(room_->ChangeAVState_RemoveCallback(avState));
  EXPECT_FALSE(room_->ChangeAVState_RemoveCallback(nullptr));
  EXPECT_FALSE(room_->RequestView_RemoveCallback(view));
  EXPECT_FALSE(room_->ModifyOption_RemoveCallback(nullptr));
  EXPECT_EQ(room_->Request_RemoveCallback(nullptr), 1);
  EXPECT_EQ(room_->Quit_RemoveCallback(nullptr), 1);
  view->Release();
  avState->Release();
}

TEST_F(RoomLogicServerTest, TheAbilityJobStaysKeptWithTheKindChosenFirst) {
  roomtest::WriterLines lines;
  LogWriter::GetInstance()->SetLogLevel(5);
  // Not connected: each send is refused, the job is kept all the same.
  ASSERT_TRUE(create({loopbackServer(server_.tcpPort())}));
  EXPECT_FALSE(room_->ChangeAVAbility(option_, nullptr));
  ASSERT_TRUE(room_->HasCachedJob(0xB9));
  EXPECT_FALSE(room_->HasCachedJob(0x1B9));
  session_->pb = 1;
  EXPECT_FALSE(room_->ChangeAVAbility(option_, nullptr));
  EXPECT_TRUE(room_->HasCachedJob(0xB9));
  EXPECT_FALSE(room_->HasCachedJob(0x1B9));
  EXPECT_EQ(lines.count("ChangeAVAbility Error"), 2);
  // The owner completed the option before each send.
  EXPECT_EQ(sink_->countOf("ChangeAbilityOption"), 2u);
}

TEST_F(RoomLogicServerTest, TheVideoAbilityChangeUpdatesTheSavedOptionAndSendsOnlyWithTheProtobufFlag) {
  roomtest::WriterLines lines;
  option_->pVidParam = std::make_unique<tagAVGSpeciVidParam>();
  // A request saves its option (the server need not answer it).
  dropRequestsOn(server_);
  ASSERT_TRUE(create({loopbackServer(server_.tcpPort())}));
  ASSERT_TRUE(startRequest());
  // The protobuf send below needs the connection the room request opened.
  ASSERT_TRUE(wait([&] { return !framesOf(testnet::kAvRoomRequest, testnet::AvDirection::ToServer).empty(); }));
  tagAVGSpeciVidParam video;
  video.dwWidth = 640;
  video.dwHeight = 480;
  EXPECT_FALSE(room_->ChangeAVAbility(video));
  EXPECT_EQ(option_->pVidParam->dwWidth, 640u);
  EXPECT_EQ(option_->pVidParam->dwHeight, 480u);
  EXPECT_EQ(lines.count("Request Error"), 0);
  session_->pb = 1;
  video.dwWidth = 320;
  // The protobuf command goes out on a fresh job, not cached, which stays
  // until its outcome: the request is sent and tried again.
  const int started = lines.count("Request Start");  // the room request's
  EXPECT_TRUE(room_->ChangeAVAbility(video));
  EXPECT_EQ(option_->pVidParam->dwWidth, 320u);
  EXPECT_EQ(lines.count("Request Start"), started + 1);
  EXPECT_EQ(lines.count("Request Error"), 0);
  EXPECT_FALSE(room_->HasCachedJob(0x1B9));
  const auto sent = [&] { return framesOf(testnet::kAvPbChangeAbility, testnet::AvDirection::ToServer).size(); };
  ASSERT_TRUE(wait([&] { return sent() >= 1; }));
  ASSERT_TRUE(tickUntil([&] { return sent() >= 2; }, 1000, 5)) << "the request was not withdrawn";
}

// --- settings ---------------------------------------------------------------------------

TEST_F(RoomLogicServerTest, ANetworkTypeChangeBetweenTwoTicksAsksForOneAbilityChange) {
  enter();
  startHello();
  ASSERT_TRUE(nextHello());
  EXPECT_EQ(sink_->countOf("ChangeAbilityOption"), 0u);
  // An access-point type whose network type differs from the present one.
  const int32_t present = CNetTrafficStatistics::Instance()->GetApType();
  room_->SetApnType(present == 10 ? 4 : 3);
  ASSERT_TRUE(nextHello());
  ASSERT_EQ(sink_->countOf("ChangeAbilityOption"), 1u);
  EXPECT_EQ(sink_->abilityVersions(), (std::vector<std::string>{"1.2.3"}));
  ASSERT_NE(room_->GetAbilityJobB9(), nullptr);
  ASSERT_TRUE(wait([&] { return framesOf(testnet::kAvChangeAbility, testnet::AvDirection::ToServer).size() == 1; }));
  ASSERT_TRUE(nextHello());
  EXPECT_EQ(sink_->countOf("ChangeAbilityOption"), 1u);
  EXPECT_EQ(framesOf(testnet::kAvChangeAbility, testnet::AvDirection::ToServer).size(), 1u);
}

TEST(RoomLogicSettingsTest, SetApnTypeMapsAccessPointTypesToNetworkTypes) {
  auto* room = new CAVGRoomLogic();
  const std::pair<int32_t, int32_t> cases[] = {{2, 1}, {3, 10}, {4, 5}, {5, 12}, {6, 0}, {1, 0}, {-1, 0}};
  for (const auto& [apn, net] : cases) {
    room->SetApnType(apn);
    EXPECT_EQ(CNetTrafficStatistics::Instance()->GetApType(), net) << apn;
  }
  room->Close();
  room->Release();
}

TEST(RoomLogicSettingsTest, UDTLimitsFillTheOptionOnlyOnceSet) {
  auto* room = new CAVGRoomLogic();
  auto* option = new tagAVGAbilityOption();
  EXPECT_FALSE(room->FillUDTLimit(option));
  EXPECT_EQ(option->pUDTParam, nullptr);
  EXPECT_FALSE(room->FillUDTLimit(nullptr));
  EXPECT_EQ(room->SetUDTLimits(nullptr), 1);
  EXPECT_FALSE(room->FillUDTLimit(option));
  tagAVGUDTLimits limits;
  uint32_t* words = &limits.dwSendq;
  for (uint32_t i = 0; i < 13; ++i) words[i] = 100 + i;
  EXPECT_EQ(room->SetUDTLimits(&limits), 1);
  ASSERT_TRUE(room->FillUDTLimit(option));
  ASSERT_NE(option->pUDTParam, nullptr);
  const uint32_t* filled = &option->pUDTParam->dwSendq;
  for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(filled[i], 100 + i) << i;
  // The switch is set on, whatever the limits held.
  EXPECT_EQ(option->pUDTParam->dwSwitch, 1u);
  EXPECT_EQ(room->GetUDTVersion(), 2);
  room->SetUDTVersion(1);
  EXPECT_EQ(room->GetUDTVersion(), 1);
  option->Release();
  room->Close();
  room->Release();
}

// --- prepared commands ---------------------------------------------------------------------

TEST(PreparedCommandCodecTest, TheBodyIsTheRecordsBytesBothWays) {
  auto* send = new tagCsCmdDataSend(0x25, 0x26);
  const roomtest::Bytes body = roomtest::hex("03 00 01");
  send->bufData.SetBuf(body.data(), static_cast<uint32_t>(body.size()));
  Cs0xXX_0xXX::CCmdCodec encoder;
  CBIBuffer out;
  ASSERT_TRUE(encoder.EncodeRecord(send, out));
  EXPECT_EQ(roomtest::bytesOf(out), body);

  const roomtest::Bytes reply = roomtest::hex("00 00 00 00 00 00 00 07");
  Cs0xXX_0xXX::CCmdCodec decoder;
  tag_st_obj* decoded = nullptr;
  ASSERT_TRUE(decoder.DecodeRecord(reply.data(), static_cast<uint32_t>(reply.size()), &decoded, send));
  auto* typed = dynamic_cast<tagCsCmdDataReply*>(decoded);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(roomtest::bytesOf(typed->bufData), reply);
  EXPECT_EQ(typed->wSubCmdReply, 0x26);
  decoded->Release();
  send->Release();
}

TEST_F(RoomLogicServerTest, APreparedCommandGoesOutWithItsBodyAndItsOutcomeComesOnTheMainThread) {
  auto* early = new tagCsCmdDataSend(testnet::kAvChangeState, testnet::kAvChangeStateReply);
  EXPECT_FALSE(room_->SendCsCmd(early, nullptr));  // no processor yet
  early->Release();
  enter();
  auto* send = new tagCsCmdDataSend(testnet::kAvChangeState, testnet::kAvChangeStateReply);
  const uint8_t state = 1;
  send->bufData.SetBuf(&state, 1);
  auto* callback = new csproctest::RecordingCallback(&signal_);
  ASSERT_TRUE(room_->SendCsCmd(send, callback));
  ASSERT_TRUE(wait([&] { return callback->count() == 1; }));
  const csproctest::Outcome o = callback->outcomes()[0];
  EXPECT_EQ(o.result, kCsCmdResultOk);
  EXPECT_EQ(o.body, std::string(8, '\0'));
  EXPECT_TRUE(o.onMainThread);
  const auto sent = framesOf(testnet::kAvChangeState, testnet::AvDirection::ToServer);
  ASSERT_EQ(sent.size(), 1u);
  // Key length, key, then the record's byte as the body.
  EXPECT_EQ(sent[0].bytes.substr(26 + signature_.size(), 1), std::string(1, '\x01'));
  callback->Release();
  send->Release();
}

}  // namespace roomcommands_test
