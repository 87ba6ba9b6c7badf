// Every archived record of the group and friendship interfaces: each of its
// properties is archived under its own name, restored unchanged, and left
// out while nil.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELCreateGroupInfo.h"
#include "imkit/Vossa/source/ZELFriendRecords.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "imkit/Vossa/source/ZELGroupPendencyItem.h"
#include "imkit/Vossa/source/ZELUserProfile.h"

namespace {

// One record type under test. `make` builds a fresh record at each call, so a test can encode one
// and restore into another that shares nothing with it. `properties` is the exact set of names the
// archive holds once all of them are set, and `name` becomes the suffix of the test's name.
struct ArchiveCase {
  const char* name;
  std::function<std::unique_ptr<ZELCodingModel>()> make;
  std::set<std::string> properties;
};

// The lambda's unique_ptr<R> converts to a pointer to the base, so R has to derive from
// ZELCodingModel and be default-constructible.
template <typename R>
std::function<std::unique_ptr<ZELCodingModel>()> Maker() {
  return [] { return std::make_unique<R>(); };
}

// A value of each kind that differs from a fresh record's.
Json::Value SampleOf(plat::FieldKind kind) {
  switch (kind) {
    case plat::FieldKind::kText:
      // The explicit length keeps the zero byte: a plain "t\0x" literal would end after "t", and a
      // coder that cuts text there would go unnoticed.
      return Json::Value(std::string("t\0x", 3));
    case plat::FieldKind::kInt:
    case plat::FieldKind::kLong:
      return Json::Value(7);
    case plat::FieldKind::kBool:
      return Json::Value(true);
    case plat::FieldKind::kTextArray: {
      Json::Value a(Json::arrayValue);
      // Out of alphabetical order, so that a coder which sorted the array would fail the
      // comparison.
      a.append("b");
      a.append("a");
      return a;
    }
    case plat::FieldKind::kDictionary: {
      Json::Value d(Json::objectValue);
      // The value starts with a zero byte, so handling it as a C string would bring it back empty.
      d["Tag_K"] = std::string("\0v", 2);
      return d;
    }
    case plat::FieldKind::kRecord: {
      // One sample serves nested records of different types. By the table below a user profile has
      // `identifier` but no `joinTime` and a group member the reverse, so either type finds a key
      // it knows.
      Json::Value r(Json::objectValue);
      r["identifier"] = "nested";
      r["joinTime"] = 3;
      return r;
    }
    case plat::FieldKind::kRecordArray: {
      Json::Value a(Json::arrayValue);
      Json::Value r(Json::objectValue);
      // Again two keys for two element types: `identifier` is a profile's property, `member` a
      // group member's.
      r["identifier"] = "nested";
      r["member"] = "m";
      a.append(r);
      return a;
    }
    default:
      // A new field kind needs a case of its own above, since null is no value to tell a set field
      // by.
      return Json::Value();
  }
}

// The sets are compared for equality, so a property added to a record, renamed or removed has to
// be changed here too. A subclass repeats the inherited names: ZELFriendGroupWithProfiles lists
// the three of ZELFriendGroup and then `profiles`.
const ArchiveCase kCases[] = {
    {"ZELGroupInfo", Maker<ZELGroupInfo>(),
     {"group", "groupName", "owner", "groupType", "createTime", "lastInfoTime", "lastMsgTime",
      "maxMemberNum", "memberNum", "addOpt", "notification", "introduction", "faceURL",
      "onlineMemberNum", "isSearchable", "isMemberVisible", "selfInfo", "customInfo"}},
    {"ZELGroupMemberInfo", Maker<ZELGroupMemberInfo>(),
     {"member", "nameCard", "joinTime", "role", "silentUntil", "customInfo"}},
    {"ZELCreateGroupMemberInfo", Maker<ZELCreateGroupMemberInfo>(),
     {"member", "role", "customInfo"}},
    {"ZELCreateGroupInfo", Maker<ZELCreateGroupInfo>(),
     {"group", "groupName", "groupType", "setAddOpt", "addOpt", "maxMemberNum", "notification",
      "introduction", "faceURL", "customInfo", "membersInfo"}},
    {"ZELGroupPendencyOption", Maker<ZELGroupPendencyOption>(), {"timestamp", "numPerPage"}},
    {"ZELGroupPendencyMeta", Maker<ZELGroupPendencyMeta>(),
     {"nextStartTime", "readTimeSeq", "unReadCnt"}},
    {"ZELGroupPendencyItem", Maker<ZELGroupPendencyItem>(),
     {"auth", "groupId", "fromUser", "toUser", "addTime", "getType", "handleStatus",
      "handleResult", "requestMsg", "handledMsg", "selfIdentifier"}},
    {"ZELUserProfile", Maker<ZELUserProfile>(),
     {"identifier", "nickname", "remark", "allowType", "faceURL", "selfSignature", "friendGroups",
      "customInfo"}},
    {"ZELAddFriendRequest", Maker<ZELAddFriendRequest>(),
     {"identifier", "remark", "addWording", "addSource", "friendGroup"}},
    {"ZELFriendMetaInfo", Maker<ZELFriendMetaInfo>(),
     {"timestamp", "infoSeq", "nextSeq", "recover"}},
    {"ZELFriendPendencyMeta", Maker<ZELFriendPendencyMeta>(),
     {"seq", "timestamp", "numPerPage", "unReadCnt"}},
    {"ZELFriendPendencyItem", Maker<ZELFriendPendencyItem>(),
     {"identifier", "addTime", "addSource", "addWording", "nickname", "type"}},
    {"ZELFriendFutureMeta", Maker<ZELFriendFutureMeta>(),
     {"directionType", "reqNum", "timestamp", "pendencySeq", "recommendSeq", "decideSeq",
      "pendencyUnReadCnt", "recommendUnReadCnt", "decideUnReadCnt", "currentPendencyTimestamp",
      "currentRecommendTimestamp", "currentDecideTimestamp"}},
    {"ZELFriendFutureItem", Maker<ZELFriendFutureItem>(),
     {"type", "identifier", "profile", "addTime", "addSource", "addWording", "recommendTags"}},
    {"ZELFriendGroup", Maker<ZELFriendGroup>(), {"name", "userCnt", "friends"}},
    {"ZELFriendGroupWithProfiles", Maker<ZELFriendGroupWithProfiles>(),
     {"name", "userCnt", "friends", "profiles"}},
};

// Holds no state; both tests run once for each entry of kCases and build their records from it.
class ZELRecordArchive : public testing::TestWithParam<ArchiveCase> {};

TEST_P(ZELRecordArchive, EveryPropertyTravelsUnderItsName) {
  auto record = GetParam().make();
  for (const std::string& name : GetParam().properties) {
    // The record itself tells the kind of the field, so the table needs only names. The ASSERT
    // ends the test before a null field is read on the next line.
    const plat::RecordField* field = record->findField(name);
    ASSERT_NE(field, nullptr) << name;
    ASSERT_TRUE(record->setField(name, SampleOf(field->kind))) << name;
  }
  Json::Value archive;
  record->encodeWithCoder(archive);
  const std::vector<std::string> names = archive.getMemberNames();
  // Going through a set drops the order of the names; equality then catches a name missing from
  // the archive as well as one too many.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), GetParam().properties);

  auto restored = GetParam().make();
  ASSERT_TRUE(restored->initWithCoder(archive));
  // Comparing whole dictionaries covers nested records and arrays without a getter for each
  // property.
  EXPECT_EQ(restored->toDictionary(), record->toDictionary());
}

TEST_P(ZELRecordArchive, NilPropertiesAreLeftOutAndStayNil) {
  auto fresh = GetParam().make();
  Json::Value archive;
  fresh->encodeWithCoder(archive);
  // Only numbers and flags may show up here, as they have no nil state. The loop doesn't demand
  // that they do: the comparison at the end covers their values.
  for (const std::string& name : archive.getMemberNames()) {
    const plat::RecordField* field = fresh->findField(name);
    ASSERT_NE(field, nullptr) << name;
    const plat::FieldKind kind = field->kind;
    EXPECT_TRUE(kind == plat::FieldKind::kInt || kind == plat::FieldKind::kLong ||
                kind == plat::FieldKind::kBool)
        << name << ": a fresh record's objects are nil and left out";
  }
  auto restored = GetParam().make();
  ASSERT_TRUE(restored->initWithCoder(archive));
  // Fails if restoring turned an absent property into something a fresh record doesn't have, such
  // as an empty text in place of nil.
  EXPECT_EQ(restored->toDictionary(), fresh->toDictionary());
}

INSTANTIATE_TEST_SUITE_P(Records, ZELRecordArchive, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ArchiveCase>& info) {
                           // gtest wants these suffixes unique and made of letters, digits and
                           // underscores, which the class names are. A failure then reads
                           // .../ZELGroupInfo and not .../0.
                           return std::string(info.param.name);
                         });

}  // namespace
