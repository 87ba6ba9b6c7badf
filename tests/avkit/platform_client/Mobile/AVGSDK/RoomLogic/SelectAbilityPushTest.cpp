/*
 * Feeds protobuf bytes, written by hand or serialized from a message, to the 0x11B codec and
 * compares the flat records it fills. Most tests go through decode, which hands back a record the
 * test must release, or null on failure. Sections absent from the message show up as null pointers
 * in the record, so the tests check pointers before values. The rest covers the encoded 0x11C
 * reply, the trace line a successful decode leaves, and the averaging of receive quality grades.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GroupVideoAccess.pb.h"
#include "RoomLogicTestSupport.h"
#include "TwoSecondTraceSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"

namespace selectability_test {

namespace gva = corvane::im::groupvideo::access;
using roomtest::hex;
using roomtest::rawHex;

// The push record of `body`, null when it does not decode.
Sc0x11B_0x11C::tagDataRecv* decode(const std::string& body) {
  Sc0x11B_0x11C::CCmdCodec codec;
  Sc0x11B_0x11C::tagDataRecv* push = nullptr;
  const bool ok = codec.Decode(reinterpret_cast<const unsigned char*>(body.data()),
                               static_cast<uint32_t>(body.size()), &push, nullptr);
  // A failed Decode may still have set the pointer. Releasing it here lets callers treat null as
  // the one sign of failure, with nothing left to free.
  if (!ok && push) {
    push->Release();
    push = nullptr;
  }
  return push;
}

// {4: {2: {2: ViewStruct {1: 1, 2: 2, 3: 3, 4: 4, 5: 5, 28: 28, 29: 29,
// 30: 30, 31: 31, 32: 32, 33: 33, 34: 34}}}}
const char* const kSecondViewOnly =
    "22 23  12 21  12 1F"
    "  08 01 10 02 18 03 20 04 28 05 E0 01 1C E8 01 1D F0 01 1E"
    "  F8 01 1F 80 02 20 88 02 21 90 02 22";

TEST(SelectAbilityPushTest, AVideoControlWithOnlyTheSecondViewGivesOnlyThatViewRecord) {
  // Field numbers above 15 need a two-byte tag in these bytes: E0 01 is the varint 224, which is
  // 28 << 3 with wire type 0, and 1C after it is the value 28.
  Sc0x11B_0x11C::tagDataRecv* push = decode(rawHex(kSecondViewOnly));
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->pAudioControl, nullptr);
  EXPECT_EQ(push->pUDTParam, nullptr);
  ASSERT_NE(push->pVideoControl, nullptr);
  EXPECT_EQ(push->pVideoControl->pView[0], nullptr);
  EXPECT_EQ(push->pVideoControl->pView[2], nullptr);
  ASSERT_NE(push->pVideoControl->pView[1], nullptr);
  // Fields 1, 2, 4, 3, 5 to 28, 29, 30, 33, 34: 31 and 32 leave no trace.
  uint32_t expected[32] = {};
  // Fields 3 and 4 trade places: slot 2 takes field 4 and slot 3 takes field 3. From field 5 to 30
  // the slot is the field number less one, and 33 and 34 close the gap at slots 30 and 31.
  expected[0] = 1;
  expected[1] = 2;
  expected[2] = 4;
  expected[3] = 3;
  expected[4] = 5;
  expected[27] = 28;
  expected[28] = 29;
  expected[29] = 30;
  expected[30] = 33;
  expected[31] = 34;
  const Sc0x11B_0x11C::tagViewRecord& view = *push->pVideoControl->pView[1];
  for (int i = 0; i < 32; ++i) EXPECT_EQ(view.dwValue[i], expected[i]) << i;
  push->Release();
}

// Each field gets its own value, so two swapped fields or a shifted slot cannot pass unnoticed.
// This also covers the third view and fields 6 to 27, which the short byte string above leaves
// out.
TEST(SelectAbilityPushTest, EveryViewFieldLandsInItsPlace) {
  gva::GroupVideoBodyReq body;
  gva::ViewStruct* view = body.mutable_msg_select_ability_req()->mutable_msg_video_control()->mutable_msg_view_3();
  // Field n holds 100 + n.
  view->set_uint32_1(101);
  view->set_uint32_2(102);
  view->set_uint32_3(103);
  view->set_uint32_4(104);
  view->set_uint32_5(105);
  view->set_uint32_6(106);
  view->set_uint32_7(107);
  view->set_uint32_8(108);
  view->set_uint32_9(109);
  view->set_uint32_10(110);
  view->set_uint32_11(111);
  view->set_uint32_12(112);
  view->set_uint32_13(113);
  view->set_uint32_14(114);
  view->set_uint32_15(115);
  view->set_uint32_16(116);
  view->set_uint32_17(117);
  view->set_uint32_18(118);
  view->set_uint32_19(119);
  view->set_uint32_20(120);
  view->set_uint32_21(121);
  view->set_uint32_22(122);
  view->set_uint32_23(123);
  view->set_uint32_24(124);
  view->set_uint32_25(125);
  view->set_uint32_26(126);
  view->set_uint32_27(127);
  view->set_uint32_28(128);
  view->set_uint32_29(129);
  view->set_uint32_30(130);
  view->set_uint32_31(131);
  view->set_uint32_32(132);
  view->set_uint32_33(133);
  view->set_uint32_34(134);
  Sc0x11B_0x11C::tagDataRecv* push = decode(body.SerializeAsString());
  ASSERT_NE(push, nullptr);
  ASSERT_NE(push->pVideoControl, nullptr);
  ASSERT_NE(push->pVideoControl->pView[2], nullptr);
  // Starts with the swapped pair, 104 before 103. The loop adds 105 to 130, and 133 and 134 bring
  // the total to 4 + 26 + 2 = 32 slots.
  std::vector<uint32_t> order = {101, 102, 104, 103};
  for (uint32_t f = 5; f <= 30; ++f) order.push_back(100 + f);
  order.push_back(133);
  order.push_back(134);
  ASSERT_EQ(order.size(), 32u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(push->pVideoControl->pView[2]->dwValue[i], order[i]) << i;
  push->Release();
}

TEST(SelectAbilityPushTest, AudioControlsTakeTenValuesThenSixSwitches) {
  // {4: {1: AudioControl {1: 7, 10: 9, 11: true, 16: true, 17: 5}}}
  Sc0x11B_0x11C::tagDataRecv* push = decode(rawHex("22 0E 0A 0C 08 07 50 09 58 01 80 01 01 88 01 05"));
  ASSERT_NE(push, nullptr);
  ASSERT_NE(push->pAudioControl, nullptr);
  EXPECT_EQ(push->pVideoControl, nullptr);
  EXPECT_EQ(push->pUDTParam, nullptr);
  const Sc0x11B_0x11C::tagAudioControl& audio = *push->pAudioControl;
  // Fields 1 to 10 fill dwValue, so field 10 lands in slot 9. Fields 11 to 16 fill cSwitch, so 11
  // is switch 0 and 16 is switch 5. Field 17 carries 5 and shows up in neither array.
  const uint32_t values[10] = {7, 0, 0, 0, 0, 0, 0, 0, 0, 9};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(audio.dwValue[i], values[i]) << i;
  const uint8_t switches[6] = {1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(audio.cSwitch[i], switches[i]) << i;
  push->Release();
}

TEST(SelectAbilityPushTest, ReliableUdpParametersAreCopiedInOrder) {
  // {4: {3: NetControl {1: UDTParam {1: 1, 9: 1, 11: 11}}}}
  Sc0x11B_0x11C::tagDataRecv* push = decode(rawHex("22 0A 1A 08 0A 06 08 01 48 01 58 0B"));
  ASSERT_NE(push, nullptr);
  ASSERT_NE(push->pUDTParam, nullptr);
  const Sc0x11B_0x11C::tagUDTParam& udt = *push->pUDTParam;
  // Fields missing from the message read as 0. Field 9 (tag 48) reaches cEnable and field 11 (tag
  // 58) reaches dwTimerResendCount.
  EXPECT_EQ(udt.dwQueuePeriod, 1u);
  EXPECT_EQ(udt.dwMinResend, 0u);
  EXPECT_EQ(udt.dwTimelineDeltaMax, 0u);
  EXPECT_EQ(udt.cEnable, 1u);
  EXPECT_EQ(udt.dwMaxResendCount, 0u);
  EXPECT_EQ(udt.dwTimerResendCount, 11u);
  push->Release();
}

struct DecodeCase {
  const char* name;
  const char* body;
  bool decodes;
};

TEST(SelectAbilityPushTest, WhatFailsTheDecode) {
  // The selection request is field 4, tag 22. An empty one is accepted, but a net control (1A)
  // must contain its parameter message (0A), even if that is empty. An empty body is valid
  // protobuf and fails because field 4 is absent. 22 05 0A announces five bytes and has one.
  const std::vector<DecodeCase> cases = {
      {"no net control", "22 00", true},
      {"net control without parameters", "22 02 1A 00", false},
      {"net control with empty parameters", "22 04 1A 02 0A 00", true},
      {"no selection request", "", false},
      {"another member only", "1A 00", false},
      {"not protobuf", "22 05 0A", false},
  };
  for (const DecodeCase& c : cases) {
    Sc0x11B_0x11C::tagDataRecv* push = decode(rawHex(c.body));
    EXPECT_EQ(push != nullptr, c.decodes) << c.name;
    if (push) {
      EXPECT_EQ(push->pAudioControl, nullptr) << c.name;
      EXPECT_EQ(push->pVideoControl, nullptr) << c.name;
      push->Release();
    }
  }
}

TEST(SelectAbilityPushTest, TheReplyIsAnEmptySelectionResponse) {
  Sc0x11B_0x11C::CCmdCodec codec;
  Sc0x11B_0x11C::tagDataReply* reply = new Sc0x11B_0x11C::tagDataReply();
  EXPECT_EQ(reply->wSubCmdReply, 0x11C);
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(reply, out));
  // Tag 22 is field 4 and 00 its length: the member is present but holds nothing.
  EXPECT_EQ(roomtest::bytesOf(out), hex("22 00"));
  reply->Release();
}

TEST(SelectAbilityPushTest, ADecodedPushIsTracedWithTypeThree) {
  // The capture has to exist before the decode, since it replaces the report instance and sets the
  // uin that the line will carry.
  roomtest::TraceCapture trace(77);
  Sc0x11B_0x11C::tagDataRecv* push = decode(rawHex(kSecondViewOnly));
  ASSERT_NE(push, nullptr);
  push->Release();
  // A push that does not decode leaves no line.
  EXPECT_EQ(decode(rawHex("22 02 1A 00")), nullptr);
  const std::vector<roomtest::TraceLine> lines = trace.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].uin, 77u);
  EXPECT_EQ(lines[0].type, 3u);
  // The selection request alone.
  EXPECT_EQ(lines[0].payload, rawHex(kSecondViewOnly).substr(2));
}

// Index i in both lists is the same stream, so the lists must be equally long: the call below
// passes the size of first alone.
struct GradeCase {
  std::vector<uint32_t> first;
  std::vector<uint32_t> second;
  uint32_t available;
  uint32_t firstAverage;
  uint32_t secondAverage;
};

TEST(RecvQualityAverageTest, AveragesOverTheStreamsWithAGradeAndHoldsToFiveToFifty) {
  // In the first case two streams have a first grade, so 30 + 60 gives 90 / 2 = 45, and the second
  // result is 10, not 10 / 2. In the fourth, 120 / 2 = 60 is held to 50, while a second sum of 0
  // is raised to 5. With no grades at all both results are 0, not 5.
  const std::vector<GradeCase> cases = {
      {{0, 30, 60}, {10, 0, 0}, 1, 45, 10},
      // No first grade: the sums stay undivided, then held to 5.
      {{0, 0}, {0, 2}, 1, 5, 5},
      {{0, 0, 0}, {0, 0, 0}, 0, 0, 0},
      {{40, 80}, {0, 0}, 1, 50, 5},
      {{3}, {70}, 1, 5, 50},
      // No first grade and a large second sum: held to 50.
      {{0, 0}, {30, 40}, 1, 5, 50},
  };
  for (const GradeCase& c : cases) {
    uint32_t available = 0;
    // Starting from 99 shows that both results are written, even when they are 0.
    uint32_t first = 99;
    uint32_t second = 99;
    AVGAverageRecvQuality(static_cast<uint32_t>(c.first.size()), c.first.data(), c.second.data(), &available, &first,
                          &second);
    EXPECT_EQ(available, c.available) << c.first.size() << " " << c.firstAverage;
    EXPECT_EQ(first, c.firstAverage);
    EXPECT_EQ(second, c.secondAverage);
  }
  // All zero leaves the flag as it was.
  uint32_t available = 7;
  uint32_t first = 0;
  uint32_t second = 0;
  const uint32_t zero[2] = {0, 0};
  AVGAverageRecvQuality(2, zero, zero, &available, &first, &second);
  EXPECT_EQ(available, 7u);
}

}  // namespace selectability_test
