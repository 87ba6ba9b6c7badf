/*
 * Tests ParseBody and SerializeBody, which turn the group-video envelopes into bytes and back,
 * against vectors written by hand. Bytes are parsed into a request or response envelope, checked
 * through its accessors and serialized again. The results show that unknown fields vanish, that
 * known ones come out in ascending order and that one malformed member fails the whole parse.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

#include <gtest/gtest.h>

#include "GroupVideoAccess.pb.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace gvbody_test {

namespace pb = corvane::im::groupvideo::access;
using roomtest::rawHex;

// Works for both envelopes, as ParseBody is called with whichever type the caller passes. It
// returns ParseBody's result unchanged, so callers must check it before using body.
template <class Envelope>
bool parseBody(const std::string& bytes, Envelope& body) {
  return pb::ParseBody(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                       body);
}

TEST(GroupVideoBodyTest, ServerChannelNoiseNotificationParsesAndIsWrittenBackTheSame) {
  // 14: {1: 3, 2: {1: 5, 2: 6, 3: 7}}
  const std::string bytes = rawHex("72 0A 08 03 12 06 08 05 10 06 18 07");
  pb::GroupVideoBodyReq req;
  ASSERT_TRUE(parseBody(bytes, req));
  ASSERT_TRUE(req.has_msg_s2c_common_channel_req());
  EXPECT_FALSE(req.has_msg_c2s_common_channel_req());
  const pb::S2CCommonChannelReq& channel = req.msg_s2c_common_channel_req();
  EXPECT_EQ(channel.u32_1(), 3u);
  ASSERT_TRUE(channel.has_noise_notify_s2c_req());
  EXPECT_EQ(channel.noise_notify_s2c_req().u64_1(), 5u);
  EXPECT_EQ(channel.noise_notify_s2c_req().u32_2(), 6u);
  EXPECT_EQ(channel.noise_notify_s2c_req().u32_3(), 7u);
  // The bytes were already in ascending order with minimal lengths, so writing them back must
  // change nothing. 72 is the key of field 14, and 0A its length of ten.
  EXPECT_EQ(req.SerializeAsString(), bytes);
}

TEST(GroupVideoBodyTest, EmptyMessagesAreWrittenAsKeyAndZeroLength) {
  pb::GroupVideoBodyRes res;
  // Two nested members come into being here, both without content: field 13 holds field 1, which
  // has length 0.
  res.mutable_msg_c2s_common_channel_res()->mutable_noise_notify_c2s_res();
  EXPECT_EQ(res.SerializeAsString(), rawHex("6A 02 0A 00"));
  CBIBuffer out;
  ASSERT_TRUE(pb::SerializeBody(res, out));
  EXPECT_EQ(roomtest::bytesOf(out), roomtest::hex("6A 02 0A 00"));
  // A body with nothing in it has no bytes to send.
  pb::GroupVideoBodyRes none;
  // The buffer was filled by the call before, so the return value is what tells the caller that
  // there is nothing to send.
  EXPECT_FALSE(pb::SerializeBody(none, out));
}

TEST(GroupVideoBodyTest, UnknownFieldsAreDroppedAtEveryLevel) {
  // request selects the envelope to parse into; received and written are hex. Lengths shrink with
  // the dropped fields. In the first case the inner 28 01 and F8 06 07 go, so the length of field
  // 14 falls from 7 to 2, and the F0 01 07 behind it goes as well.
  struct Case {
    const char* name;
    bool request;
    const char* received;
    const char* written;
  };
  // Field 99 (key F8 06) or 30 (F0 01) is unknown wherever it stands.
  const Case cases[] = {
      {"channel messages", false, "72 07 0A 02 28 01 F8 06 07 F0 01 07", "72 02 0A 00"},
      {"members of the accept reply", false, "12 0E 18 07 32 05 08 09 F8 06 01 52 00 F8 06 02",
       "12 08 18 07 32 02 08 09 52 00"},
      {"the negotiation result", false, "2A 09 0A 07 0A 05 08 03 F8 06 01", "2A 06 0A 04 0A 02 08 03"},
      {"the views of an ability selection", true, "22 09 12 07 0A 05 F8 06 01 08 02",
       "22 06 12 04 0A 02 08 02"},
      {"an ability option down to a codec limit and the CPU", true,
       "2A 14 0A 12 1A 07 4A 05 F8 06 05 08 0A 0A 07 0A 05 F8 06 05 10 10",
       "2A 0E 0A 0C 0A 04 0A 02 10 10 1A 04 4A 02 08 0A"},
  };
  // Each case parses into a fresh envelope, so no member can be left over from the one before.
  for (const Case& c : cases) {
    std::string written;
    if (c.request) {
      pb::GroupVideoBodyReq req;
      ASSERT_TRUE(parseBody(rawHex(c.received), req)) << c.name;
      written = req.SerializeAsString();
    } else {
      pb::GroupVideoBodyRes res;
      ASSERT_TRUE(parseBody(rawHex(c.received), res)) << c.name;
      written = res.SerializeAsString();
    }
    EXPECT_EQ(written, rawHex(c.written)) << c.name;
  }
}

TEST(GroupVideoBodyTest, RoomStatesNeverCarryFieldTwoAndKeepTheirOrder) {
  // 6: {6: three whiteboard states, 2: 9 (not a field), 3: tab}, given out
  // of order; written back in ascending order without field 2.
  const std::string received = rawHex("32 10 32 02 08 01 10 09 32 02 08 02 1A 00 32 02 08 03");
  pb::GroupVideoBodyReq req;
  ASSERT_TRUE(parseBody(received, req));
  // The three states are separated by other fields on the wire and still form one list in the
  // order received.
  ASSERT_EQ(req.msg_room_state_req().rpt_msg_white_board_state_size(), 3);
  EXPECT_EQ(req.msg_room_state_req().rpt_msg_white_board_state(2).uint64_1(), 3u);
  const std::string written = req.SerializeAsString();
  // The outer length falls from 16 to 14 because the two bytes of field 2 are gone. The tab state
  // moves to the front, and the whiteboard states keep their order.
  EXPECT_EQ(written, rawHex("32 0E 1A 00 32 02 08 01 32 02 08 02 32 02 08 03"));
  // substr(2) skips the key and the length of field 6, one byte each, so that the inner fields are
  // listed.
  EXPECT_EQ(roomtest::wireFields(written.substr(2)), (std::vector<uint32_t>{3, 6, 6, 6}));

  pb::GroupVideoBodyRes res;
  ASSERT_TRUE(parseBody(rawHex("32 0C 32 02 08 01 32 02 08 02 32 02 08 03"), res));
  EXPECT_EQ(res.msg_room_state_res().rpt_msg_white_board_state_size(), 3);
  // Field 11 is set after parsing and has the highest number, so it must be written last.
  res.mutable_msg_room_state_res()->set_bool_11(true);
  EXPECT_EQ(roomtest::wireFields(res.msg_room_state_res().SerializeAsString()),
            (std::vector<uint32_t>{6, 6, 6, 11}));
}

TEST(GroupVideoBodyTest, MalformedBytesFailTheWholeEnvelope) {
  pb::GroupVideoBodyReq req;
  // Length 10 with 2 bytes left, a varint that never ends, a member that
  // does not read as its message.
  EXPECT_FALSE(parseBody(rawHex("72 0A 08 03"), req));
  // FF has its continuation bit set, but the member ends there.
  EXPECT_FALSE(parseBody(rawHex("72 02 08 FF"), req));
  // The outer length is right, but the inner member announces 5 bytes and none follow, so the
  // error sits one level down.
  EXPECT_FALSE(parseBody(rawHex("2A 02 0A 05"), req));
  // No bytes: an envelope without members.
  EXPECT_TRUE(parseBody("", req));
  // req has been through three failed parses by now, and nothing of them may show after the empty
  // one.
  EXPECT_FALSE(req.has_msg_change_ability_req());
}

}  // namespace gvbody_test
