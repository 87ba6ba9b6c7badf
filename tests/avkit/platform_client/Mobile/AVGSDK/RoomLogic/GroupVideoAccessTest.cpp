// The group-video access package against its tables: every message with
// every field set, by number and type, written back in ascending number
// order; the few messages the client fills, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GroupVideoAccess.pb.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace gvaccess_test {

namespace pb = corvane::im::groupvideo::access;

// One field of a table: its number, its type (u uint32, U uint64, i int32,
// b bool, s string, y bytes, m message) and whether it repeats.
struct TableField {
  uint32_t number;
  char type;
  bool repeated;
};

// "1-3u 4U 6m* 9s" -> the fields it names.
std::vector<TableField> parseTable(const std::string& text) {
  // Each entry is a number or a range, a type letter and an optional star. "1-3u 6m*" gives fields
  // 1, 2 and 3 of type u and a repeated field 6 of type m. An empty text gives no fields.
  std::vector<TableField> fields;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    // Trailing spaces end here; without this, stoul would be given an empty string and throw.
    if (at == text.size()) break;
    size_t used = 0;
    // stoul stops at the first character that is not a digit, and used says how far it got, which
    // leaves at on the dash or the type letter.
    const uint32_t first = static_cast<uint32_t>(std::stoul(text.substr(at), &used));
    at += used;
    uint32_t last = first;
    if (text[at] == '-') {
      last = static_cast<uint32_t>(std::stoul(text.substr(at + 1), &used));
      // Skips the dash and the digits of the upper bound.
      at += 1 + used;
    }
    // The letter must follow the number directly, as any character found here is taken as the
    // type.
    const char type = text[at++];
    const bool repeated = at < text.size() && text[at] == '*';
    if (repeated) ++at;
    // The bounds are inclusive, and every field of a range shares the type and the star.
    for (uint32_t n = first; n <= last; ++n) fields.push_back({n, type, repeated});
  }
  return fields;
}

// What a reader is given for a field and what it must write back: a 33-bit
// value tells uint32 (its low 32 bits), uint64 (all of it), int32 (a
// negative number, ten bytes) and bool (1) apart; a two-byte text is not a
// message, an empty one is.
void putField(std::string& in, std::string& out, const TableField& f) {
  const uint64_t wide = 0x1FFFFFFFFull;
  const bool delimited = f.type == 's' || f.type == 'y' || f.type == 'm';
  // A protobuf key is the field number shifted by three bits plus the wire type, 2 for data with a
  // length and 0 for a varint. Message field 16 gives 16 * 8 + 2 = 130, written as 82 01.
  const uint64_t key = (uint64_t{f.number} << 3) | (delimited ? 2 : 0);
  roomtest::putVarint(in, key);
  roomtest::putVarint(out, key);
  switch (f.type) {
    case 'u':
      roomtest::putVarint(in, wide);
      // A uint32 field keeps the low 32 of the 33 bits, so 0x1FFFFFFFF comes back as 0xFFFFFFFF.
      roomtest::putVarint(out, 0xFFFFFFFFu);
      break;
    case 'U':
      roomtest::putVarint(in, wide);
      roomtest::putVarint(out, wide);
      break;
    case 'i':
      // Protobuf extends a negative int32 to 64 bits before writing it, hence the cast through
      // int64_t.
      roomtest::putVarint(in, static_cast<uint64_t>(int64_t{-2}));
      roomtest::putVarint(out, static_cast<uint64_t>(int64_t{-2}));
      break;
    case 'b':
      roomtest::putVarint(in, wide);
      // Any varint other than zero reads as true, and true is written as 1.
      roomtest::putVarint(out, 1);
      break;
    case 's':
    case 'y':
      in += std::string("\x02" "ab", 3);
      // The literal is split after \x02 because a and b are hex digits and would otherwise be read
      // as part of the escape. Read as a message, these two bytes would fail: 61 announces a fixed
      // 8-byte value that is not there.
      out += std::string("\x02" "ab", 3);
      break;
    // The letter m ends up here: a length of zero, which is an empty message that is present.
    default:
      in.push_back('\0');
      out.push_back('\0');
      break;
  }
}

// One message of the package: its name, a factory for an empty instance and the field table in the
// notation of parseTable.
struct MessageCase {
  const char* name;
  std::function<std::unique_ptr<google::protobuf::MessageLite>()> make;
  const char* table;
};

// The name and the created type come from the same macro argument, so a row cannot name one
// message and build another.
#define GVACCESS_CASE(Name, table) \
  MessageCase { #Name, [] { return std::unique_ptr<google::protobuf::MessageLite>(new pb::Name()); }, table }

// Gaps in the numbers are part of the table: GroupVideoBodyReq has no field 17, and RoomStateReq
// has no field 2. An empty table stands for a message without fields. A new row also changes the
// count checked in ThePackageHoldsNinetyMessages.
const MessageCase kMessages[] = {
    // Head and envelopes.
    GVACCESS_CASE(GroupVideoHead, "1u 2-3m"),
    GVACCESS_CASE(AccessHead, "1-2u 3U 4-5u 6y 7-8u 11i 12s 13-18u 30-31m"),
    GVACCESS_CASE(AudioMixerHead, "1-2u 3U 4-8u 11i 12s"),
    GVACCESS_CASE(ServerExt, "1-7u"),
    GVACCESS_CASE(SimpleBodyExt, "1-3u"),
    GVACCESS_CASE(GroupVideoBodyReq, "1-16m 18-20m"),
    GVACCESS_CASE(GroupVideoBodyRes, "1-16m 18-20m"),
    // Room entry, ability change, server pushes.
    GVACCESS_CASE(CreateRoomAndInReq, "1m 2b 3u"),
    GVACCESS_CASE(CreateRoomAndInRes, "1-7u 10m 11m* 12-13u"),
    GVACCESS_CASE(AutoRecVideoUserInfo, "1U 2-4u"),
    GVACCESS_CASE(GetInRoomReq, "1m 2b 3-4U"),
    GVACCESS_CASE(GetInRoomRes, "1-5u 6m* 7-8u 10m"),
    GVACCESS_CASE(AccountInfo, "1U 2-3u 4U 5u 6-7b"),
    GVACCESS_CASE(ChangeAbilityReq, "1m"),
    GVACCESS_CASE(ChangeAbilityRes, "1m"),
    GVACCESS_CASE(SelectAbilityReq, "1-3m"),
    GVACCESS_CASE(SelectAbilityRes, ""),
    GVACCESS_CASE(S2CIpRedirectReq, "1s 2u"),
    GVACCESS_CASE(S2CIpRedirectRes, ""),
    // Abilities.
    GVACCESS_CASE(CPULimit, "1s 2-3u 4-5U 6-7u 8-12s"),
    GVACCESS_CASE(GeneralLimit, "1m 2-4u 5s 6u 7s"),
    GVACCESS_CASE(AudioLimit, "1-3u 4-5y"),
    GVACCESS_CASE(VideoFormat, "1-3u"),
    GVACCESS_CASE(CameraLimit, "1s 2m* 3u"),
    GVACCESS_CASE(VideoCodecLimit, "1-9u"),
    GVACCESS_CASE(VideoPAC, "1-4u"),
    GVACCESS_CASE(VideoLimit, "1m 2-8u 9-10m* 11-14y"),
    GVACCESS_CASE(SpeciAudParam, "1-14u"),
    GVACCESS_CASE(SpeciVidParam, "1-17u"),
    GVACCESS_CASE(SpeciUDTParam, "1-12u"),
    GVACCESS_CASE(SpeciParam, "1-3m"),
    GVACCESS_CASE(PstnAudioProto, "1-8u"),
    GVACCESS_CASE(FunctionLimit, "1b"),
    GVACCESS_CASE(AbilityOption, "1-6m"),
    GVACCESS_CASE(VideoLimitRes, "1-3u"),
    GVACCESS_CASE(AbilityOptionRes, "1m"),
    // Statistics and controls.
    GVACCESS_CASE(LostDataUploadReq, "1-25u 26-27m 28-29u"),
    GVACCESS_CASE(LostDataUploadRes, "1u 2y 3u 4m* 5-6u"),
    GVACCESS_CASE(ReportRes, "1-7u"),
    GVACCESS_CASE(AudioReportState, "1-10u 11m* 12-13u"),
    GVACCESS_CASE(ChannelInfo, "1-18u"),
    GVACCESS_CASE(VideoReportState, "1-8u 9-10m*"),
    GVACCESS_CASE(VideoEncState, "1-20u"),
    GVACCESS_CASE(VideoDecState, "1U 2-20u"),
    GVACCESS_CASE(AudioControl, "1-10u 11-16b 17-20u 21b 22u 23b 24u"),
    GVACCESS_CASE(VideoControl, "1-3m"),
    GVACCESS_CASE(ViewStruct, "1-34u"),
    GVACCESS_CASE(NetControl, "1m"),
    GVACCESS_CASE(UDTParam, "1-11u"),
    // Room state and the server side.
    GVACCESS_CASE(RoomStateReq, "1m* 3m 4m* 5m 6m*"),
    GVACCESS_CASE(RoomStateRes, "1m* 3m 4m* 5m 6m* 7-10u 11b"),
    GVACCESS_CASE(ReqUserState, "1U 2-7u 8y"),
    GVACCESS_CASE(RspUserState, "1U 2u 3s"),
    GVACCESS_CASE(ReqWhiteBoardState, "1U 2u"),
    GVACCESS_CASE(RspWhiteBoardState, "1-2u 3s"),
    GVACCESS_CASE(ReqPIPState, "1U 2u"),
    GVACCESS_CASE(RspPIPState, "1U 2u 3s"),
    GVACCESS_CASE(ReqTabState, "1U 2u"),
    GVACCESS_CASE(RspTabState, "1U 2u 3s"),
    GVACCESS_CASE(ReqPPTState, "1U 2u 3y"),
    GVACCESS_CASE(RspPPTState, "1U 2u 3s"),
    GVACCESS_CASE(CreateRoomReq, "1U"),
    GVACCESS_CASE(CreateRoomRes, "1U 2m*"),
    GVACCESS_CASE(DestoryRoomReq, "1U"),
    GVACCESS_CASE(DestoryRoomRes, "1U"),
    GVACCESS_CASE(QueryRoomInfoReq, "1u"),
    GVACCESS_CASE(QueryRoomInfoRes, "1-2u 3m* 4u"),
    GVACCESS_CASE(PstnStatusReportReq, "1u 2m"),
    GVACCESS_CASE(PstnStatusReportRes, ""),
    GVACCESS_CASE(ApplyAudioMixerReq, "1u 2b"),
    GVACCESS_CASE(ApplyAudioMixerRes, "1m 2-4b"),
    GVACCESS_CASE(AudioMixerInfo, "1-3u 4U"),
    GVACCESS_CASE(PrivilegeDiffNotifyReq, "1-2u"),
    GVACCESS_CASE(PrivilegeDiffNotifyRes, ""),
    GVACCESS_CASE(ThirdSrvStatusReportReq, "1-2u"),
    GVACCESS_CASE(ThirdSrvStatusReportRes, "1-2u"),
    GVACCESS_CASE(S2SPstnProxySendToMixerReq, "1i 2y"),
    GVACCESS_CASE(S2SPstnProxySendToMixerRes, ""),
    GVACCESS_CASE(S2SMixerSendToPstnProxyReq, "1i 2y"),
    GVACCESS_CASE(S2SMixerSendToPstnProxyRes, ""),
    GVACCESS_CASE(TransferMsgReq, "1U* 2y"),
    GVACCESS_CASE(TransferMsgRes, "1U 2u"),
    // The common channel.
    GVACCESS_CASE(C2SCommonChannelReq, "1u 2m"),
    GVACCESS_CASE(C2SCommonChannelRes, "1m"),
    GVACCESS_CASE(S2CCommonChannelReq, "1u 2m"),
    GVACCESS_CASE(S2CCommonChannelRes, "1m"),
    GVACCESS_CASE(NoiseNotifyC2SReq, "1-2u"),
    GVACCESS_CASE(NoiseNotifyC2SRes, ""),
    GVACCESS_CASE(NoiseNotifyS2CReq, "1U 2-3u"),
    GVACCESS_CASE(NoiseNotifyS2CRes, ""),
};

#undef GVACCESS_CASE

class AccessPackageTest : public ::testing::TestWithParam<MessageCase> {};

// Feeds each message all its fields in descending order and expects them back in ascending order.
// For GroupVideoBodyReq that is 19 empty members: 15 with a one-byte key and 4 with a two-byte
// key, so 15 * 2 + 4 * 3 = 42 bytes.
TEST_P(AccessPackageTest, EveryFieldReadsByItsTypeAndIsWrittenBackInAscendingOrder) {
  const MessageCase& c = GetParam();
  std::vector<TableField> fields = parseTable(c.table);
  std::string expected;
  for (const TableField& f : fields) {
    // putField always fills both sides. This loop needs only what is written back, the later one
    // only what is read.
    std::string ignored;
    // A repeated field is given twice, since a field that is not repeated would keep one value and
    // write it once.
    for (int copy = 0; copy < (f.repeated ? 2 : 1); ++copy) putField(ignored, expected, f);
  }
  // The reader is given the fields the other way round.
  std::reverse(fields.begin(), fields.end());
  std::string input;
  for (const TableField& f : fields) {
    std::string ignored;
    for (int copy = 0; copy < (f.repeated ? 2 : 1); ++copy) putField(input, ignored, f);
  }
  std::unique_ptr<google::protobuf::MessageLite> message = c.make();
  // GetTypeName includes the package, so this also ties the row to the right package.
  EXPECT_EQ(message->GetTypeName(), std::string("corvane.im.groupvideo.access.") + c.name);
  // Nothing is required: an empty message is initialised and writes nothing.
  EXPECT_TRUE(message->IsInitialized());
  // Checked before parsing, while no field has been set.
  EXPECT_EQ(message->SerializeAsString(), "");
  ASSERT_TRUE(message->ParseFromString(input));
  EXPECT_EQ(message->SerializeAsString(), expected);
  // The computed size must agree with the bytes really written.
  EXPECT_EQ(message->ByteSizeLong(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Tables, AccessPackageTest, ::testing::ValuesIn(kMessages),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

TEST(AccessPackageShapeTest, ThePackageHoldsNinetyMessages) {
  // 82 of the room commands and the 8 of the common channel, each once.
  std::vector<std::string> names;
  // After sorting, equal names stand side by side, so adjacent_find catches any duplicate. Only
  // then does the size prove that there are 90 different messages.
  for (const MessageCase& c : kMessages) names.push_back(c.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(names.size(), 90u);
}

TEST(AccessPackageShapeTest, RepeatedScalarsAreWrittenUnpackedAndPackedOnesStillRead) {
  pb::TransferMsgReq transfer;
  transfer.add_rpt_uint64_1(1);
  transfer.add_rpt_uint64_1(300);
  // Each value has its own key 08. 300 is AC 02 as a varint: 44 in the low seven bits plus 2 *
  // 128.
  EXPECT_EQ(transfer.SerializeAsString(), roomtest::rawHex("08 01 08 AC 02"));
  pb::TransferMsgReq packed;
  // The packed form has one key with wire type 2, a length of 3 and both values behind it. It is
  // read into the same list and written back unpacked.
  ASSERT_TRUE(packed.ParseFromString(roomtest::rawHex("0A 03 01 AC 02")));
  EXPECT_EQ(packed.SerializeAsString(), roomtest::rawHex("08 01 08 AC 02"));
}

TEST(AccessPackageShapeTest, OnlyTheChangeAbilityMemberGoesOnTheWire) {
  pb::GroupVideoBodyReq body;
  // Calling the mutable accessor is enough to make the member present, so an empty one is written
  // as key 2A (field 5) and length 0.
  body.mutable_msg_change_ability_req();
  EXPECT_EQ(body.SerializeAsString(), roomtest::rawHex("2A 00"));
  body.mutable_msg_change_ability_req()->mutable_msg_ability_option()->mutable_msg_function_limit();
  // Read from the inside: 32 00 is an empty field 6, 0A 02 wraps it as field 1, and 2A 04 wraps
  // that as field 5.
  EXPECT_EQ(body.SerializeAsString(), roomtest::rawHex("2A 04 0A 02 32 00"));
  EXPECT_EQ(roomtest::wireFields(body.SerializeAsString()), std::vector<uint32_t>{5});
}

TEST(AccessPackageShapeTest, AnAccessHeadTellsAResultOfZeroFromNone) {
  pb::AccessHead head;
  head.set_uint32_seq(1);
  EXPECT_EQ(head.SerializeAsString(), roomtest::rawHex("08 01"));
  head.set_int32_result(0);
  // 58 is the key of field 11. Setting the value to zero still marks the field as present, so it
  // is written.
  EXPECT_EQ(head.SerializeAsString(), roomtest::rawHex("08 01 58 00"));
  pb::AccessHead read;
  ASSERT_TRUE(read.ParseFromString(roomtest::rawHex("58 00")));
  EXPECT_TRUE(read.has_int32_result());
  // ParseFromString clears the message first, so the result read a moment ago must be gone.
  ASSERT_TRUE(read.ParseFromString(roomtest::rawHex("08 00")));
  EXPECT_FALSE(read.has_int32_result());
}

TEST(AccessPackageShapeTest, AReturnTextThatIsNotUtf8StillReadsAndWrites) {
  // GBK bytes of a two-character text: no UTF-8 check refuses them.
  pb::AccessHead head;
  // 62 is the key of field 12 with a length, and 04 the number of text bytes. C4 opens a two-byte
  // UTF-8 sequence that E3 cannot continue, so a strict reader would reject this text.
  ASSERT_TRUE(head.ParseFromString(roomtest::rawHex("62 04 C4 E3 BA C3")));
  EXPECT_EQ(head.str_ret_msg(), roomtest::rawHex("C4 E3 BA C3"));
  EXPECT_EQ(head.SerializeAsString(), roomtest::rawHex("62 04 C4 E3 BA C3"));
}

}  // namespace gvaccess_test
