// The protobuf room commands' bodies: the room request 0x109, the accept
// 0x10D / 0x10E and the ability change 0x1B9 / 0x1BA, against bytes worked
// out from their messages' tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GroupVideoAccess.pb.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x10D_0x10E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x1B9_0x1BA.h"

namespace pbroomcmd_test {

namespace pb = corvane::im::groupvideo::access;
using roomtest::rawHex;

// The default ability option as the ability encoder writes it.
std::string defaultAbilityBytes() {
  // The expected bytes come from the ability encoder itself, so these tests check where the option
  // is placed in a body and not what the option contains.
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  pb::AbilityOption message;
  EXPECT_EQ(AVGRoomLogic::CmdCodec::CodeAbilityOption(option, &message), 1);
  option->Release();
  return message.SerializeAsString();
}

// A length-delimited field by hand.
std::string delimited(uint32_t number, const std::string& bytes) {
  std::string out;
  // The tag is the field number shifted left by three with wire type 2: field 1 gives 0A, field 2
  // gives 12, field 5 gives 2A.
  roomtest::putVarint(out, (uint64_t{number} << 3) | 2);
  roomtest::putVarint(out, bytes.size());
  return out + bytes;
}

template <class Send>
Send* sendWithDefaultOption() {
  // The send keeps using the option after the local Release, so callers own the send alone and
  // release just that.
  Send* send = new Send();
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  send->SetAbilityOption(option);
  option->Release();
  return send;
}

template <class Codec, class Send>
std::string encodeBody(Send* send, bool* ok) {
  // The outcome goes to ok without an assertion, so the same helper serves the cases where
  // encoding must fail.
  Codec codec;
  CBIBuffer out;
  *ok = codec.Encode(send, out);
  return std::string(reinterpret_cast<const char*>(out.GetNativeBuf()), out.GetSize());
}

template <class Codec, class Reply>
Reply* decodeBody(const std::string& bytes, bool* ok) {
  // Hands the reply to the caller, who must release it even when ok is false, since a failed
  // decode can still leave one behind.
  Codec codec;
  Reply* reply = nullptr;
  *ok = codec.Decode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                     &reply, nullptr);
  return reply;
}

TEST(PBRoomRequestBodyTest, TheRequestCarriesTheAbilityOptionAndTheRequestValue) {
  auto* send = sendWithDefaultOption<Cs0x109_0x10A::tagDataSend>();
  send->dwExtra = 3;
  bool ok = false;
  const std::string body = encodeBody<Cs0x109_0x10A::CCmdCodec>(send, &ok);
  ASSERT_TRUE(ok);
  // {1: {1: ability option, 3: 3}}
  EXPECT_EQ(body, delimited(1, delimited(1, defaultAbilityBytes()) + rawHex("18 03")));
  // dwExtra is still 3 here, so the request value alone is not enough: without an ability option
  // the encoder fails.
  send->SetAbilityOption(nullptr);
  encodeBody<Cs0x109_0x10A::CCmdCodec>(send, &ok);
  EXPECT_FALSE(ok);
  send->Release();
}

TEST(PBAcceptBodyTest, TheAcceptCarriesTheAbilityOptionAlone) {
  auto* send = sendWithDefaultOption<Cs0x10D_0x10E::tagDataSend>();
  EXPECT_EQ(send->wSubCmdSend, 0x10D);
  EXPECT_EQ(send->wSubCmdReply, 0x10E);
  // Retry settings the constructor gives the accept; the test sets neither.
  EXPECT_EQ(send->dwTryCount, 10u);
  EXPECT_EQ(send->dwRetryInterval, 1000u);
  bool ok = false;
  const std::string body = encodeBody<Cs0x10D_0x10E::CCmdCodec>(send, &ok);
  ASSERT_TRUE(ok);
  // Same inner layout as the room request but under field 2 and with nothing after the option.
  EXPECT_EQ(body, delimited(2, delimited(1, defaultAbilityBytes())));
  // Without an ability option nothing is sent.
  send->SetAbilityOption(nullptr);
  encodeBody<Cs0x10D_0x10E::CCmdCodec>(send, &ok);
  EXPECT_FALSE(ok);
  send->Release();
}

TEST(PBAcceptBodyTest, TheReplyFillsItsFiveValuesAndSkipsMembersWithoutIdOrState) {
  // {2: {1: 1, 2: 0xABCD, 3: 2, 4: 0, 5: 5, 6: {1: 21, 2: 2}, 6: {2: 3}
  //      (no id), 6: {1: 23} (no state), 6: {1: 24, 2: 1, 3: 4}}}
  const std::string members = delimited(6, rawHex("08 15 10 02")) + delimited(6, rawHex("10 03")) +
                              delimited(6, rawHex("08 17")) + delimited(6, rawHex("08 18 10 01 18 04"));
  // 10 CD D7 02 is field 2 with 0x4D + (0x57 << 7) + (2 << 14) = 0xABCD.
  const std::string body = delimited(2, rawHex("08 01 10 CD D7 02 18 02 20 00 28 05") + members);
  bool ok = false;
  auto* reply = decodeBody<Cs0x10D_0x10E::CCmdCodec, Cs0x10D_0x10E::tagDataReply>(body, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(reply->dwWord1, 1u);
  EXPECT_EQ(reply->dwRoomID, 0xABCDu);
  EXPECT_EQ(reply->dwRoomTag, 2u);
  EXPECT_EQ(reply->dwExistingRoom, 0u);
  EXPECT_EQ(reply->dwWord5, 5u);
  // Four members are sent and two are kept, in their order. An absent client type does not drop a
  // member; it reads as 0.
  ASSERT_EQ(reply->members.size(), 2u);
  EXPECT_EQ(reply->members[0].u64Uin, 21u);
  EXPECT_EQ(reply->members[0].cFlag, 2);
  EXPECT_EQ(reply->members[0].cClientType, 0);
  EXPECT_EQ(reply->members[1].u64Uin, 24u);
  EXPECT_EQ(reply->members[1].cFlag, 1);
  EXPECT_EQ(reply->members[1].cClientType, 4);
  EXPECT_EQ(reply->pAbilityRes, nullptr);
  reply->Release();
}

// Decoding fails when field 2 is absent or the bytes do not parse. The negotiation result in field
// 10 (tag 52) is optional, and a result with no value inside still creates the record with 0.
TEST(PBAcceptBodyTest, TheReplyNeedsItsMemberAndTakesTheNegotiationResult) {
  struct Case {
    const char* name;
    std::string body;
    bool ok;
    bool result;
    uint32_t value;
  };
  // In the second case 12 05 announces five bytes and one follows. In the last, 52 04 opens field
  // 10, 0A 02 its inner message, and 08 09 gives the value 9.
  const Case cases[] = {
      {"no get-in-room reply", rawHex("0A 00"), false, false, 0},
      {"does not parse", rawHex("12 05 08"), false, false, 0},
      {"no result", rawHex("12 02 10 07"), true, false, 0},
      {"a result without its value", rawHex("12 04 52 02 0A 00"), true, true, 0},
      {"a result of 9", rawHex("12 06 52 04 0A 02 08 09"), true, true, 9},
  };
  for (const Case& c : cases) {
    bool ok = false;
    auto* reply = decodeBody<Cs0x10D_0x10E::CCmdCodec, Cs0x10D_0x10E::tagDataReply>(c.body, &ok);
    EXPECT_EQ(ok, c.ok) << c.name;
    // Holds for the failed cases too: the decoder leaves a reply behind, and the loop has to
    // release it.
    ASSERT_NE(reply, nullptr) << c.name;
    EXPECT_EQ(reply->pAbilityRes != nullptr, c.result) << c.name;
    if (reply->pAbilityRes) {
      ASSERT_NE(reply->pAbilityRes->pValue, nullptr) << c.name;
      EXPECT_EQ(*reply->pAbilityRes->pValue, c.value) << c.name;
    }
    reply->Release();
  }
}

TEST(PBChangeAbilityBodyTest, TheRequestIsFieldFiveAloneWithTheAbilityOption) {
  auto* send = sendWithDefaultOption<Cs0x1B9_0x1BA::tagDataSend>();
  EXPECT_EQ(send->wSubCmdSend, 0x1B9);
  EXPECT_EQ(send->wSubCmdReply, 0x1BA);
  Cs0x1B9_0x1BA::CCmdCodec codec;
  CBIBuffer out;
  ASSERT_TRUE(codec.EncodePBBody(send, out));
  const std::string body(reinterpret_cast<const char*>(out.GetNativeBuf()), out.GetSize());
  EXPECT_EQ(body, delimited(5, delimited(1, defaultAbilityBytes())));
  // Checks the top-level field numbers separately, so a stray extra field would be named in the
  // failure.
  EXPECT_EQ(roomtest::wireFields(body), std::vector<uint32_t>{5});
  send->SetAbilityOption(nullptr);
  CBIBuffer none;
  EXPECT_FALSE(codec.EncodePBBody(send, none));
  send->Release();
}

// Field 5 must be present, even if empty (2A 00). Empty input parses as a message but lacks the
// field, so it fails like the wrong field does.
TEST(PBChangeAbilityBodyTest, TheReplyNeedsItsMemberButNotANegotiationResult) {
  struct Case {
    const char* name;
    std::string body;
    bool ok;
    bool result;
  };
  // The result sits in field 1 of the reply here, not in field 10 as in the accept: 2A 06 opens
  // the reply, 0A 04 the result, 0A 02 its inner message, and 08 07 is the value.
  const Case cases[] = {
      {"no change-ability reply", rawHex("12 00"), false, false},
      {"empty", "", false, false},
      {"does not parse", rawHex("2A 03 0A"), false, false},
      {"no negotiation result", rawHex("2A 00"), true, false},
      {"a negotiation result", rawHex("2A 06 0A 04 0A 02 08 07"), true, true},
  };
  for (const Case& c : cases) {
    // DecodePBBody fills a reply the caller made, unlike Decode, which hands one back.
    auto* reply = new Cs0x1B9_0x1BA::tagDataReply();
    Cs0x1B9_0x1BA::CCmdCodec codec;
    EXPECT_EQ(codec.DecodePBBody(reinterpret_cast<const unsigned char*>(c.body.data()),
                                 static_cast<uint32_t>(c.body.size()), reply),
              c.ok)
        << c.name;
    EXPECT_EQ(reply->pAbilityRes != nullptr, c.result) << c.name;
    if (reply->pAbilityRes) {
      EXPECT_EQ(*reply->pAbilityRes->pValue, 7u) << c.name;
    }
    reply->Release();
  }
  // Through the codec's own decoding, as the processor calls it.
  bool ok = false;
  auto* reply = decodeBody<Cs0x1B9_0x1BA::CCmdCodec, Cs0x1B9_0x1BA::tagDataReply>(rawHex("2A 00"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(reply->wSubCmdReply, 0x1BA);
  reply->Release();
}

}  // namespace pbroomcmd_test
