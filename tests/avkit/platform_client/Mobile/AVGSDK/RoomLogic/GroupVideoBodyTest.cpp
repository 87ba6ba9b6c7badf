#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

#include <gtest/gtest.h>

#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace gvbody_test {

namespace pb = corvane::im::groupvideo::access;

std::string raw(const std::string& hexText) {
  const roomtest::Bytes bytes = roomtest::hex(hexText);
  return std::string(bytes.begin(), bytes.end());
}

TEST(GroupVideoBodyTest, ServerChannelNoiseNotificationParsesAndIsWrittenBackTheSame) {
  // 14: {1: 3, 2: {1: 5, 2: 6, 3: 7}}
  const std::string bytes = raw("72 0A 08 03 12 06 08 05 10 06 18 07");
  pb::GroupVideoBodyReq req;
  ASSERT_TRUE(req.ParseFromString(bytes));
  ASSERT_TRUE(req.has_msg_s2c_common_channel_req());
  EXPECT_FALSE(req.has_msg_c2s_common_channel_req());
  const pb::S2CCommonChannelReq& channel = req.msg_s2c_common_channel_req();
  EXPECT_EQ(channel.u32_1(), 3u);
  ASSERT_TRUE(channel.has_noise_notify_s2c_req());
  EXPECT_EQ(channel.noise_notify_s2c_req().u64_1(), 5u);
  EXPECT_EQ(channel.noise_notify_s2c_req().u32_2(), 6u);
  EXPECT_EQ(channel.noise_notify_s2c_req().u32_3(), 7u);
  std::string again;
  ASSERT_TRUE(req.SerializeToString(&again));
  EXPECT_EQ(again, bytes);
}

TEST(GroupVideoBodyTest, EmptyMessagesAreWrittenAsKeyAndZeroLength) {
  pb::GroupVideoBodyRes res;
  res.mutable_msg_c2s_common_channel_res()->mutable_noise_notify_c2s_res();
  std::string bytes;
  ASSERT_TRUE(res.SerializeToString(&bytes));
  EXPECT_EQ(bytes, raw("6A 02 0A 00"));

  pb::GroupVideoBodyRes none;
  ASSERT_TRUE(none.SerializeToString(&bytes));
  EXPECT_EQ(bytes, "");
}

TEST(GroupVideoBodyTest, UnknownFieldsInsideTheChannelMessagesAreDropped) {
  // 14: {1: {5: 1}} and an unknown envelope field 30.
  pb::GroupVideoBodyRes res;
  ASSERT_TRUE(res.ParseFromString(raw("72 04 0A 02 28 01 F0 01 07")));
  ASSERT_TRUE(res.msg_s2c_common_channel_res().has_noise_notify_s2c_res());
  std::string bytes;
  ASSERT_TRUE(res.SerializeToString(&bytes));
  EXPECT_EQ(bytes, raw("72 02 0A 00"));
}

TEST(GroupVideoBodyTest, PendingMembersFailToSerialiseAndToParse) {
  pb::GroupVideoBodyReq req;
  req.mutable_msg_get_in_room_req();
  std::string bytes = "unchanged";
  EXPECT_FALSE(req.SerializeToString(&bytes));
  EXPECT_EQ(bytes, "unchanged");
  req.clear_msg_get_in_room_req();
  req.mutable_msg_c2s_common_channel_req()->set_u32_1(1);
  ASSERT_TRUE(req.SerializeToString(&bytes));
  EXPECT_EQ(bytes, raw("6A 02 08 01"));

  // A received get-in-room member (field 2) cannot be read yet.
  pb::GroupVideoBodyRes res;
  EXPECT_FALSE(res.ParseFromString(raw("12 02 08 01")));
  EXPECT_EQ(res.msg_get_in_room_res().GetTypeName(),
            "corvane.im.groupvideo.access.GetInRoomRes");
}

TEST(GroupVideoBodyTest, RoomRequestMembersCarryTheirNumberedFields) {
  pb::GroupVideoBodyReq req;
  req.mutable_msg_create_room_and_in_req()->set_uint32_3(0x81);
  std::string bytes;
  ASSERT_TRUE(req.SerializeToString(&bytes));
  EXPECT_EQ(bytes, raw("0A 03 18 81 01"));
  req.mutable_msg_create_room_and_in_req()->mutable_msg_ability_option();
  EXPECT_FALSE(req.SerializeToString(&bytes));

  // 1: {2: room id 0x1234, 5: 0, 11: {1: 9, 2: 1}, 13: 0x7F000001}
  pb::GroupVideoBodyRes res;
  ASSERT_TRUE(res.ParseFromString(raw("0A 11 10 B4 24 28 00 5A 04 08 09 10 01 68 81 80 80 F8 07")));
  const pb::CreateRoomAndInRes& in = res.msg_create_room_and_in_res();
  EXPECT_EQ(in.uint32(2), 0x1234u);
  EXPECT_TRUE(in.has_uint32(5));
  EXPECT_FALSE(in.has_uint32(4));
  EXPECT_EQ(in.uint32(13), 0x7F000001u);
  ASSERT_EQ(in.rpt_msg_auto_rec_video_user_info().size(), 1u);
  EXPECT_EQ(in.rpt_msg_auto_rec_video_user_info()[0].uint64_tinyid(), 9u);
  EXPECT_EQ(in.rpt_msg_auto_rec_video_user_info()[0].uint32_2(), 1u);
}

TEST(GroupVideoBodyTest, MalformedBytesFailTheWholeEnvelope) {
  pb::GroupVideoBodyReq req;
  // Length 10 with 2 bytes left, and a varint that never ends.
  EXPECT_FALSE(req.ParseFromString(raw("72 0A 08 03")));
  EXPECT_FALSE(req.ParseFromString(raw("72 02 08 FF")));
}

}  // namespace gvbody_test
