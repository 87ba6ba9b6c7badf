// The public group records: filling from the core's group, cache and
// member records, the text form of a group, and archiving.
#include <gtest/gtest.h>

#include <string>

#include "imkit/Vossa/source/ZELCreateGroupInfo.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "imkit/Vossa/source/ZELGroupPendencyItem.h"

namespace {

// The length 4 has to be given: built from the literal alone, the string would stop at the first
// zero byte and hold just "a". One zero sits in the middle and one at the end, so a copy that
// passes through a C string fails the comparisons below.
const std::string kGroupZeroBytes("a\0b\0", 4);

// Builds the core record that the detail, cache, text and archive tests share. The three times,
// the member counts and the limit take the distinct values 11 to 16, so a conversion that swaps
// two of them is caught. lastMsg keeps its default, because the message has a test of its own.
imcore::GroupDetailInfo SampleDetail() {
  imcore::GroupDetailInfo d;
  d.group = "g1";
  d.groupName = "Reading";
  d.owner = "teacher";
  d.notification = "note";
  d.introduction = "intro";
  d.faceURL = "http://f/1.png";
  d.groupType = "Private";
  d.ownerTinyId = 99;
  d.createTime = 11;
  d.infoSeq = 5;
  d.lastInfoTime = 12;
  d.nextMsgSeq = 6;
  d.lastMsgTime = 13;
  d.memberNum = 14;
  d.maxMemberNum = 15;
  d.addOpt = 2;
  d.onlineMemberNum = 16;
  d.isMemberVisible = 1;
  d.isSearchable = 2;
  // Tag_B carries an empty value on purpose: the entry has to survive as a key with an empty text
  // instead of being dropped.
  d.customInfo = {{"Tag_A", kGroupZeroBytes}, {"Tag_B", ""}};
  return d;
}

TEST(ZELGroupInfo, DetailFillsEveryFieldAndLeavesSelfInfoNil) {
  ZELGroupInfo info;
  EXPECT_EQ(info.initWithIMCoreGroupDetailInfo(SampleDetail()), 0);
  EXPECT_EQ(info.group, "g1");
  EXPECT_EQ(info.groupName, "Reading");
  EXPECT_EQ(info.owner, "teacher");
  EXPECT_EQ(info.groupType, "Private");
  EXPECT_EQ(info.createTime, 11u);
  EXPECT_EQ(info.lastInfoTime, 12u);
  EXPECT_EQ(info.lastMsgTime, 13u);
  EXPECT_EQ(info.maxMemberNum, 15u);
  EXPECT_EQ(info.memberNum, 14u);
  EXPECT_EQ(info.addOpt, 2);
  EXPECT_EQ(info.notification, "note");
  EXPECT_EQ(info.introduction, "intro");
  EXPECT_EQ(info.faceURL, "http://f/1.png");
  EXPECT_EQ(info.onlineMemberNum, 16u);
  EXPECT_EQ(info.isSearchable, 2);
  EXPECT_EQ(info.isMemberVisible, 1);
  // A detail record holds no membership values, so the pointer stays null. The cache conversion,
  // tested next, always creates the object, and that is how a reader tells the two sources apart.
  EXPECT_EQ(info.selfInfo, nullptr);
  // The ASSERT stops the test here, since the lines below dereference the optional and at() would
  // throw on a missing key.
  ASSERT_TRUE(info.customInfo.has_value());
  ASSERT_EQ(info.customInfo->size(), 2u);
  EXPECT_EQ(info.customInfo->at("Tag_A"), kGroupZeroBytes) << "zero bytes are kept";
  EXPECT_EQ(info.customInfo->at("Tag_A").size(), 4u);
  EXPECT_EQ(info.customInfo->at("Tag_B"), "");
}

TEST(ZELGroupInfo, CacheRecordAlwaysSetsSelfInfo) {
  imcore::GroupCacheInfo cache;
  // Assigning through a reference to the base copies just the detail part into the cache record.
  // The membership values, such as joinTime and role, keep their defaults, which is the state the
  // first half of this test needs.
  static_cast<imcore::GroupDetailInfo&>(cache) = SampleDetail();
  ZELGroupInfo zeroSelf;
  EXPECT_EQ(zeroSelf.initWithIMCoreGroupCacheInfo(cache), 0);
  ASSERT_NE(zeroSelf.selfInfo, nullptr) << "set even when every membership value is 0";
  EXPECT_EQ(zeroSelf.selfInfo->joinTime, 0u);

  // The same cache record is filled with membership values and converted into a second object, so
  // nothing left over from the first conversion can satisfy the checks.
  cache.joinTime = 21;
  cache.role = 300;
  cache.unReadMessageNum = 4;
  cache.recvOpt = 2;
  ZELGroupInfo info;
  info.initWithIMCoreGroupCacheInfo(cache);
  EXPECT_EQ(info.group, "g1");
  EXPECT_EQ(info.memberNum, 14u);
  ASSERT_NE(info.selfInfo, nullptr);
  EXPECT_EQ(info.selfInfo->joinTime, 21u);
  EXPECT_EQ(info.selfInfo->role, 300);
  EXPECT_EQ(info.selfInfo->unReadMessageNum, 4u);
  EXPECT_EQ(info.selfInfo->recvOpt, 2);
}

TEST(ZELGroupInfo, NoCustomFieldsGiveAnEmptyDictionary) {
  // A record straight from its constructor: no texts and no custom entries. Conversion still has
  // to produce a present but empty map and present but empty texts, unlike a ZELGroupInfo that was
  // never filled, whose texts are nil.
  imcore::GroupDetailInfo d;
  ZELGroupInfo info;
  info.initWithIMCoreGroupDetailInfo(d);
  ASSERT_TRUE(info.customInfo.has_value()) << "never nil";
  EXPECT_TRUE(info.customInfo->empty());
  EXPECT_EQ(info.group, "") << "empty core texts are present, empty";
}

TEST(ZELGroupInfo, LastMessageExistsAlsoWithoutOne) {
  ZELGroupInfo none;
  none.initWithIMCoreGroupDetailInfo(imcore::GroupDetailInfo{});
  ASSERT_NE(none.lastMsg, nullptr);
  // The wrapper object exists although the core had no message. Callers can reach lastMsg after a
  // conversion without a null check, but its node may be null.
  EXPECT_EQ(none.lastMsg->msg().GetMsgNode(), nullptr) << "an empty message";

  imcore::GroupDetailInfo d;
  d.lastMsg = imcore::Msg::CreateMsg();
  ZELGroupInfo info;
  info.initWithIMCoreGroupDetailInfo(d);
  ASSERT_NE(info.lastMsg, nullptr);
  // This compares node addresses, not contents, so a deep copy of the message would fail even if
  // every value matched.
  EXPECT_EQ(info.lastMsg->msg().GetMsgNode(), d.lastMsg.GetMsgNode())
      << "the message shares the core's node";
}

TEST(ZELGroupInfo, DescriptionFollowsTheFormat) {
  ZELGroupInfo info;
  info.initWithIMCoreGroupDetailInfo(SampleDetail());
  // The text holds a chosen set of fields. The sample also sets groupType, addOpt, onlineMemberNum
  // and the custom entries, and none of them appears. The comparison is exact, so a change in
  // spacing or order breaks it.
  EXPECT_EQ(info.description(),
            "[g1](Reading):owner=teacher createTime=11 lastInfoTime=12 lastMsgTime=13 "
            "maxMemberNum=15 memberNum=14 notification=note introduction=intro "
            "faceURL=http://f/1.png");
  // This object is never filled from the core, so its texts are nil and print as "(null)", while
  // the numbers print 0. Filling it from an empty detail record would make the texts present and
  // empty instead.
  ZELGroupInfo fresh;
  EXPECT_EQ(fresh.description(),
            "[(null)]((null)):owner=(null) createTime=0 lastInfoTime=0 lastMsgTime=0 "
            "maxMemberNum=0 memberNum=0 notification=(null) introduction=(null) "
            "faceURL=(null)");
}

TEST(ZELGroupInfo, ArchivesEveryFieldWithItsMembership) {
  // A cache record is used rather than a plain detail record so that selfInfo is set and the
  // nested membership takes part in the round trip.
  imcore::GroupCacheInfo cache;
  static_cast<imcore::GroupDetailInfo&>(cache) = SampleDetail();
  cache.joinTime = 21;
  cache.role = 400;
  ZELGroupInfo info;
  info.initWithIMCoreGroupCacheInfo(cache);
  Json::Value archive;
  info.encodeWithCoder(archive);
  // Conversion sets lastMsg even when the core has no message, so the missing key comes from
  // encodeWithCoder leaving it out and not from a null pointer.
  EXPECT_FALSE(archive.isMember("lastMsg")) << "a live message is not archived";

  ZELGroupInfo back;
  ASSERT_TRUE(back.initWithCoder(archive));
  // Comparing the dictionaries covers many fields in one step. The custom entries and the
  // membership are then compared directly, so their check does not depend on how the dictionary
  // shows them.
  EXPECT_EQ(back.toDictionary(), info.toDictionary());
  EXPECT_EQ(back.customInfo, info.customInfo);
  ASSERT_NE(back.selfInfo, nullptr);
  EXPECT_EQ(back.selfInfo->joinTime, 21u);
  EXPECT_EQ(back.selfInfo->role, 400);

  ZELGroupInfo fresh;
  Json::Value empty;
  fresh.encodeWithCoder(empty);
  for (const char* key : {"group", "groupName", "owner", "groupType", "notification",
                          "introduction", "faceURL", "selfInfo", "customInfo"}) {
    EXPECT_FALSE(empty.isMember(key)) << key << " is nil and left out";
  }
  // A count has no nil state, so a fresh object reads back as 0, while the nil texts above leave
  // no key at all.
  EXPECT_EQ(empty["memberNum"].asUInt(), 0u);
}

TEST(ZELGroupMemberInfo, CoreMemberFillsAllButTimes) {
  imcore::NewGroupMemberInfo core;
  core.identifier = "m1";
  core.role = 300;
  core.extra = 77;
  core.nameCard = "card";
  core.customInfo = {{"Tag_X", kGroupZeroBytes}};
  ZELGroupMemberInfo member;
  EXPECT_EQ(member.initWithIMCore(core), 0);
  EXPECT_EQ(member.member, "m1");
  EXPECT_EQ(member.nameCard, "card");
  EXPECT_EQ(member.role, 300);
  // The core record in this test is given no times, so both stay 0 after conversion. The other
  // values must still arrive.
  EXPECT_EQ(member.joinTime, 0);
  EXPECT_EQ(member.silentUntil, 0u);
  ASSERT_TRUE(member.customInfo.has_value());
  EXPECT_EQ(member.customInfo->at("Tag_X"), kGroupZeroBytes);

  ZELGroupMemberInfo none;
  none.initWithIMCore(imcore::NewGroupMemberInfo{});
  ASSERT_TRUE(none.customInfo.has_value());
  EXPECT_TRUE(none.customInfo->empty());
}

TEST(ZELGroupMemberInfo, NegativeRoleWidensWithItsSign) {
  imcore::NewGroupMemberInfo core;
  // The sign is at risk when the role moves to a wider type. Passed through an unsigned 32-bit
  // value, -1 would arrive as 4294967295.
  core.role = -1;
  ZELGroupMemberInfo member;
  member.initWithIMCore(core);
  EXPECT_EQ(member.role, -1);
}

// Three kinds of record make the same trip in turn: fill, encode into a JSON value, decode into a
// new object, compare. group and notification are left unset here to show how nil travels.
TEST(ZELGroupRecords, CreationAndPendencyRecordsArchiveEveryField) {
  ZELCreateGroupInfo create;
  create.groupName = "Speaking";
  create.groupType = "Public";
  create.setAddOpt = true;
  create.addOpt = 3;
  create.maxMemberNum = 200;
  create.customInfo = std::map<std::string, std::string>{{"Tag_C", kGroupZeroBytes}};
  auto m = std::make_shared<ZELCreateGroupMemberInfo>();
  m->member = "u1";
  m->role = 300;
  // Members are held through shared pointers, so decoding has to build new member objects. The
  // checks below therefore compare the member's values and not its pointer.
  create.membersInfo = std::vector<std::shared_ptr<ZELCreateGroupMemberInfo>>{m};
  Json::Value archive;
  create.encodeWithCoder(archive);
  EXPECT_FALSE(archive.isMember("group")) << "nil lets the service choose, and stays nil";
  EXPECT_FALSE(archive.isMember("notification"));
  ZELCreateGroupInfo back;
  ASSERT_TRUE(back.initWithCoder(archive));
  EXPECT_FALSE(back.group.has_value());
  EXPECT_EQ(back.groupName, "Speaking");
  EXPECT_TRUE(back.setAddOpt);
  EXPECT_EQ(back.addOpt, 3);
  EXPECT_EQ(back.maxMemberNum, 200u);
  EXPECT_EQ(back.customInfo, create.customInfo);
  ASSERT_TRUE(back.membersInfo.has_value());
  ASSERT_EQ(back.membersInfo->size(), 1u);
  EXPECT_EQ(back.membersInfo->front()->member, "u1");
  EXPECT_EQ(back.membersInfo->front()->role, 300);

  imcore::GroupPendencyItem core;
  core.groupId = "g";
  core.fromUser = "a";
  core.toUser = "b";
  // The value needs more than 32 bits, whose unsigned limit is 4294967295, so an archive that
  // narrowed it would not return the same number.
  core.addTime = 1234567890123ull;
  core.getType = 1;
  core.handleStatus = 2;
  core.handleResult = 3;
  core.requestMsg = "let me in";
  // An empty text that is set, in contrast to the unset group and notification above. It must come
  // back as present and empty, which shows that the archive keeps the two states apart.
  core.handledMsg = "";
  core.auth = kGroupZeroBytes;
  core.selfIdentifier = "b";
  ZELGroupPendencyItem item;
  item.fillFromIMCore(core);
  Json::Value itemArchive;
  item.encodeWithCoder(itemArchive);
  ZELGroupPendencyItem itemBack;
  ASSERT_TRUE(itemBack.initWithCoder(itemArchive));
  EXPECT_EQ(itemBack.toDictionary(), item.toDictionary());
  EXPECT_EQ(itemBack.auth, kGroupZeroBytes);
  EXPECT_EQ(itemBack.addTime, 1234567890123ull);
  EXPECT_EQ(itemBack.handledMsg, "") << "empty, not nil";

  ZELGroupPendencyOption option;
  option.timestamp = 5;
  option.numPerPage = 20;
  Json::Value optionArchive;
  option.encodeWithCoder(optionArchive);
  ZELGroupPendencyOption optionBack;
  ASSERT_TRUE(optionBack.initWithCoder(optionArchive));
  EXPECT_EQ(optionBack.timestamp, 5u);
  EXPECT_EQ(optionBack.numPerPage, 20u);
}

}  // namespace
