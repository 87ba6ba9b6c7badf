/*
 * Checks how a group record is turned into its stored protobuf blob and back, and what a move
 * leaves behind in the wider group record. One test compares the built bytes with a hand-made hex
 * string, which fixes the layout of the stored data. The others send a full record through both
 * directions, or feed the parser hand-made blobs with a repeated key, no bytes at all or a cut-off
 * end.
 */
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "imkit/imcore/src/GroupCacheInfo.h"
#include "imkit/imcore/src/StringFormat.h"

namespace imcore::testing {
namespace {

class GroupCacheInfoTest : public CoreTest {};

// Worked out by hand from the blob's field numbers: every stored field is
// present even when empty or zero, base field 9 is not written, custom items
// follow in key order, then the three self fields.
TEST_F(GroupCacheInfoTest, AnEmptyRecordBuildsEveryStoredField) {
  // The lengths add up as follows: fields 1-8 take 16 bytes, 10-15 take 12, fields 16 and 18 take
  // 3 each and the custom item 9, which makes 43 or 0x2b. Numbers are varints, so role 200 becomes
  // c8 01: the low seven bits with the continuation bit set, then the remaining 1.
  GroupCacheInfo info;
  info.customInfo["k"] = "v";
  info.joinTime = 1;
  info.role = 200;
  const std::string expected =
      "0a2b"                                        // base, 43 bytes
      "0a00" "1200" "1800" "2200" "2800" "3000" "3800" "4000"  // fields 1-8
      "5000" "5800" "6200" "6a00" "7200" "7800"     // fields 10-15
      "820100"                                      // 16 group type
      "900100"                                      // 18 online members
      "c202060a016b120176"                          // 40 custom item k=v
      "1207" "1001" "1800" "28c801";                // self: join 1, recv 0, role 200
  EXPECT_EQ(BytesToHexString(BuildLocalGroupInfoPB(info)), expected);
}

TEST_F(GroupCacheInfoTest, ARoundTripKeepsTheStoredFieldsOnly) {
  GroupCacheInfo info;
  info.group = "@TGS#2";
  info.groupName = "Evening class";
  info.owner = "teacher";
  info.notification = "bring notes";
  info.introduction = "intro";
  info.faceURL = "http://127.0.0.1/face.png";
  info.groupType = "Public";
  info.ownerTinyId = 99;
  info.createTime = 1;
  info.infoSeq = 2;
  info.lastInfoTime = 3;
  info.nextMsgSeq = 4;
  info.lastMsgTime = 5;
  // Given a value other than zero so that the zero read back shows it was dropped on the way.
  info.field9 = 6;
  info.memberNum = 7;
  info.maxMemberNum = 8;
  info.addOpt = 9;
  info.onlineMemberNum = 10;
  info.isMemberVisible = 1;
  info.isSearchable = 1;
  // The value starts with a zero byte, so it survives only if lengths are kept and not
  // terminators.
  info.customInfo = {{"b", std::string("\x00\x01", 2)}, {"a", "1"}};
  info.joinTime = 11;
  info.role = 300;
  info.unReadMessageNum = 12;
  info.recvOpt = 2;

  const GroupCacheInfo back = ParseLocalGroupInfoPB(BuildLocalGroupInfoPB(info));
  EXPECT_EQ(back.group, info.group);
  EXPECT_EQ(back.groupName, info.groupName);
  EXPECT_EQ(back.owner, info.owner);
  EXPECT_EQ(back.notification, info.notification);
  EXPECT_EQ(back.introduction, info.introduction);
  EXPECT_EQ(back.faceURL, info.faceURL);
  EXPECT_EQ(back.groupType, info.groupType);
  EXPECT_EQ(back.createTime, 1u);
  EXPECT_EQ(back.infoSeq, 2u);
  EXPECT_EQ(back.lastInfoTime, 3u);
  EXPECT_EQ(back.nextMsgSeq, 4u);
  EXPECT_EQ(back.lastMsgTime, 5u);
  EXPECT_EQ(back.memberNum, 7u);
  EXPECT_EQ(back.maxMemberNum, 8u);
  EXPECT_EQ(back.addOpt, 9u);
  EXPECT_EQ(back.onlineMemberNum, 10u);
  EXPECT_EQ(back.customInfo, info.customInfo);
  EXPECT_EQ(back.joinTime, 11u);
  EXPECT_EQ(back.role, 300u);
  EXPECT_EQ(back.recvOpt, 2u);
  // Not stored: they come back empty.
  EXPECT_EQ(back.ownerTinyId, 0u);
  EXPECT_EQ(back.field9, 0u);
  EXPECT_EQ(back.isMemberVisible, 0);
  EXPECT_EQ(back.isSearchable, 0);
  EXPECT_EQ(back.unReadMessageNum, 0u);
}

// The base length 0x14 is 20: two bytes for field 9 and nine for each custom item. The literals
// are split before "1" and "2" because a hex escape takes in every hex digit that follows it.
TEST_F(GroupCacheInfoTest, ParsingReadsFieldNineAndKeepsTheFirstOfARepeatedKey) {
  // base { 9: 77, 40: {k, "1"}, 40: {k, "2"} }, self { 5: 200 }
  const std::string blob = std::string("\x0a\x14", 2) + std::string("\x48\x4d", 2) +
                           std::string("\xc2\x02\x06\x0a\x01k\x12\x01" "1", 9) +
                           std::string("\xc2\x02\x06\x0a\x01k\x12\x01" "2", 9) +
                           std::string("\x12\x03\x28\xc8\x01", 5);
  const GroupCacheInfo info = ParseLocalGroupInfoPB(blob);
  EXPECT_EQ(info.field9, 77u);
  ASSERT_EQ(info.customInfo.size(), 1u);
  EXPECT_EQ(info.customInfo.at("k"), "1");
  EXPECT_EQ(info.role, 200u);
}

TEST_F(GroupCacheInfoTest, EmptyAndDamagedBlobs) {
  StartCore();
  const GroupCacheInfo empty = ParseLocalGroupInfoPB("");
  EXPECT_EQ(empty.group, "");
  EXPECT_EQ(empty.memberNum, 0u);
  EXPECT_TRUE(empty.customInfo.empty());
  // base { 1: "g7", 10: 5 } then a truncated field.
  const std::string damaged = std::string("\x0a\x06\x0a\x02g7\x50\x05", 8) + std::string("\x12\x09\x10", 3);
  // The second field announces 9 bytes but only one follows, so parsing fails after the base
  // message was read. What was read by then is kept: the group and the member count 5 from field
  // 10.
  const GroupCacheInfo partial = ParseLocalGroupInfoPB(damaged);
  EXPECT_EQ(partial.group, "g7");
  EXPECT_EQ(partial.memberNum, 5u);
  ASSERT_TRUE(sink_->Flush());
  // A count of one covers both calls, so the empty blob is not logged as a failure. The size 11 is
  // the 8 sound bytes plus the 3 of the broken field.
  EXPECT_EQ(sink_->CountContaining("ParseFromArray failed"), 1u);
  EXPECT_EQ(sink_->CountContaining("ERROR: GroupCacheInfo ParseFromArray failed, size=11"), 1u);
}

TEST(GroupDetailInfoMove, TakesTextsMessageAndCustomFieldsAndCopiesNumbers) {
  GroupDetailInfo source;
  source.group = "a group id long enough to live outside the small buffer";
  source.groupName = "n";
  source.owner = "o";
  source.notification = "no";
  source.introduction = "in";
  source.faceURL = "f";
  source.groupType = "Private";
  source.ownerTinyId = 7;
  source.memberNum = 3;
  source.isSearchable = 2;
  source.lastMsg = Msg::CreateMsg();
  source.customInfo = {{"k", "v"}};
  GroupDetailInfo target;
  // Assigning to an existing object runs the move assignment, not the move constructor.
  target = std::move(source);
  EXPECT_EQ(target.group, "a group id long enough to live outside the small buffer");
  EXPECT_EQ(target.groupType, "Private");
  EXPECT_EQ(target.ownerTinyId, 7u);
  EXPECT_EQ(target.memberNum, 3u);
  EXPECT_EQ(target.isSearchable, 2);
  EXPECT_NE(target.lastMsg.GetMsgNodePtr(), nullptr);
  // The message handle must give up its node, so that source and target do not share it.
  EXPECT_EQ(source.lastMsg.GetMsgNodePtr(), nullptr);
  EXPECT_EQ(target.customInfo.size(), 1u);
  // Reading the source after the move is deliberate. The standard leaves a moved-from string
  // unspecified, so the emptiness checked here is a promise of GroupDetailInfo itself, for short
  // and long texts alike.
  for (const std::string* left : {&source.group, &source.groupName, &source.owner, &source.notification,
                                  &source.introduction, &source.faceURL, &source.groupType}) {
    EXPECT_TRUE(left->empty());
  }
  EXPECT_TRUE(source.customInfo.empty());
  EXPECT_EQ(source.ownerTinyId, 7u) << "numbers are copied";
}

}  // namespace
}  // namespace imcore::testing
