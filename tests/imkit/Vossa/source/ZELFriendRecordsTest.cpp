// The public friendship records: their starting values, filling a profile
// and the other records from the core's records, texts, and archiving.
#include <gtest/gtest.h>

#include <string>

#include "imkit/Vossa/source/ZELFriendRecords.h"
#include "imkit/Vossa/source/ZELUserProfile.h"

namespace {

const std::string kFriendZeroBytes("s\0ig", 4);

imcore::FriendProfile SampleProfile() {
  imcore::FriendProfile p;
  p.identifier = "alice";
  p.nickname = "Alice";
  p.allowType = "AllowType_Type_NeedConfirm";
  p.faceURL = "http://f/a.png";
  p.friendGroups = {"classmates", "teachers"};
  p.selfSignature = kFriendZeroBytes;
  p.remark = "from class";
  p.addWording = "hi";
  p.addSource = "AddSource_Type_Search";
  p.responseAction = "Response_Action_Agree";
  p.resultCode = 0;
  p.tinyId = 144115;
  p.customInfo = {{"Tag_Profile_Custom_Z", kFriendZeroBytes}, {"Tag_Profile_Custom_A", "1"}};
  return p;
}

TEST(ZELFriendFutureMeta, StartsAtDirectionOneAndTenRequests) {
  ZELFriendFutureMeta meta;
  EXPECT_EQ(meta.directionType, 1);
  EXPECT_EQ(meta.reqNum, 10u);
  const Json::Value dict = meta.toDictionary();
  for (const std::string& key : dict.getMemberNames()) {
    if (key == "directionType" || key == "reqNum") continue;
    EXPECT_EQ(dict[key].asUInt64(), 0u) << key;
  }
  EXPECT_EQ(dict.size(), 12u);
}

TEST(ZELUserProfile, FillsEveryFieldFromTheCore) {
  ZELUserProfile profile;
  EXPECT_EQ(profile.initWithIMCore(SampleProfile()), 0);
  EXPECT_EQ(profile.identifier, "alice");
  EXPECT_EQ(profile.nickname, "Alice");
  EXPECT_EQ(profile.faceURL, "http://f/a.png");
  EXPECT_EQ(profile.remark, "from class");
  EXPECT_EQ(profile.selfSignature, kFriendZeroBytes) << "data keeps every byte";
  EXPECT_EQ(profile.allowType, 1);
  EXPECT_EQ(profile.friendGroups, (std::vector<std::string>{"classmates", "teachers"}));
  ASSERT_TRUE(profile.customInfo.has_value());
  ASSERT_EQ(profile.customInfo->size(), 2u);
  EXPECT_EQ(profile.customInfo->begin()->first, "Tag_Profile_Custom_A") << "the map's order";
  EXPECT_EQ(profile.customInfo->at("Tag_Profile_Custom_Z"), kFriendZeroBytes);
  EXPECT_EQ(profile.description(),
            "ZELUserProfile:identifier=alice nickname=Alice remark=from class allowType=1 "
            "faceURL=http://f/a.png");
}

struct AllowCase {
  const char* text;
  int64_t allowType;
};

class ZELUserProfileAllowType : public testing::TestWithParam<AllowCase> {};

TEST_P(ZELUserProfileAllowType, MapsTheText) {
  imcore::FriendProfile core;
  core.allowType = GetParam().text;
  ZELUserProfile profile;
  profile.allowType = 9;
  profile.initWithIMCore(core);
  EXPECT_EQ(profile.allowType, GetParam().allowType);
}

INSTANTIATE_TEST_SUITE_P(Texts, ZELUserProfileAllowType,
                         testing::Values(AllowCase{"", 0}, AllowCase{"AllowType_Type_AllowAny", 0},
                                         AllowCase{"AllowType_Type_NeedConfirm", 1},
                                         AllowCase{"AllowType_Type_DenyAny", 2},
                                         AllowCase{"AllowType_Type_Unknown", 0}),
                         [](const testing::TestParamInfo<AllowCase>& info) {
                           const std::string text = info.param.text;
                           return text.empty() ? std::string("Empty") : text;
                         });

TEST(ZELUserProfile, EmptyCoreValuesGivePresentEmptyValues) {
  ZELUserProfile profile;
  profile.initWithIMCore(imcore::FriendProfile{});
  ASSERT_TRUE(profile.customInfo.has_value()) << "an empty map gives an empty dictionary";
  EXPECT_TRUE(profile.customInfo->empty());
  ASSERT_TRUE(profile.friendGroups.has_value());
  EXPECT_TRUE(profile.friendGroups->empty());
  EXPECT_EQ(profile.identifier, "");
  EXPECT_EQ(profile.selfSignature, "");
}

TEST(ZELUserProfile, TextsEndAtTheirFirstZeroByte) {
  imcore::FriendProfile core;
  core.nickname = std::string("Bob\0junk", 8);
  core.allowType = std::string("AllowType_Type_DenyAny\0x", 24);
  ZELUserProfile profile;
  profile.initWithIMCore(core);
  EXPECT_EQ(profile.nickname, "Bob");
  EXPECT_EQ(profile.allowType, 2);
}

TEST(ZELUserProfile, ArchivesEveryFieldAndLeavesNilOut) {
  ZELUserProfile profile;
  profile.initWithIMCore(SampleProfile());
  Json::Value archive;
  profile.encodeWithCoder(archive);
  ZELUserProfile back;
  ASSERT_TRUE(back.initWithCoder(archive));
  EXPECT_EQ(back.toDictionary(), profile.toDictionary());
  EXPECT_EQ(back.selfSignature, kFriendZeroBytes);
  EXPECT_EQ(back.customInfo, profile.customInfo);
  EXPECT_EQ(back.friendGroups, profile.friendGroups);

  ZELUserProfile partial;
  partial.identifier = "x";
  Json::Value small;
  partial.encodeWithCoder(small);
  EXPECT_EQ(small.getMemberNames(), (std::vector<std::string>{"allowType", "identifier"}));
  ZELUserProfile partialBack;
  partialBack.initWithCoder(small);
  EXPECT_FALSE(partialBack.nickname.has_value());
  EXPECT_FALSE(partialBack.customInfo.has_value());
}

TEST(ZELFriendFutureItem, RecommendationsCarryTagsOthersSourceAndWording) {
  imcore::FriendFutureItem core;
  core.addTime = 1600000000123ull;
  core.identifier = "bob";
  core.profile = SampleProfile();
  core.addWording = "hello";
  core.addSource = "AddSource_Type_Q";
  core.recommendTags = {{"Tag_Recommend_Custom_Tag1", "maths"}};

  core.type = 4;
  ZELFriendFutureItem recommended;
  recommended.fillFromIMCore(core);
  EXPECT_EQ(recommended.type, 4);
  EXPECT_EQ(recommended.identifier, "bob");
  EXPECT_EQ(recommended.addTime, 1600000000123ull);
  ASSERT_NE(recommended.profile, nullptr);
  EXPECT_EQ(recommended.profile->identifier, "alice");
  ASSERT_TRUE(recommended.recommendTags.has_value());
  EXPECT_EQ(recommended.recommendTags->at("Tag_Recommend_Custom_Tag1"), "maths");
  EXPECT_FALSE(recommended.addSource.has_value());
  EXPECT_FALSE(recommended.addWording.has_value());

  for (int32_t type : {1, 2, 8}) {
    core.type = type;
    ZELFriendFutureItem other;
    other.fillFromIMCore(core);
    EXPECT_EQ(other.addSource, "AddSource_Type_Q") << type;
    EXPECT_EQ(other.addWording, "hello") << type;
    EXPECT_FALSE(other.recommendTags.has_value()) << type;
  }
}

TEST(ZELFriendFutureItem, ArchivesItsProfileNested) {
  imcore::FriendFutureItem core;
  core.type = 4;
  core.identifier = "bob";
  core.profile = SampleProfile();
  core.recommendTags = {{"t", "v"}};
  ZELFriendFutureItem item;
  item.fillFromIMCore(core);
  Json::Value archive;
  item.encodeWithCoder(archive);
  EXPECT_TRUE(archive["profile"].isObject());
  EXPECT_FALSE(archive.isMember("addSource"));
  ZELFriendFutureItem back;
  ASSERT_TRUE(back.initWithCoder(archive));
  ASSERT_NE(back.profile, nullptr);
  EXPECT_EQ(back.profile->selfSignature, kFriendZeroBytes);
  EXPECT_EQ(back.recommendTags, item.recommendTags);
  EXPECT_FALSE(back.addSource.has_value());
  EXPECT_EQ(back.description(), item.description());
  EXPECT_NE(item.description().find("profile=ZELUserProfile:identifier=alice"), std::string::npos);
}

TEST(ZELFriendRecords, DescriptionsFollowTheirFormats) {
  ZELAddFriendRequest request;
  request.identifier = "u";
  request.addWording = "hi";
  EXPECT_EQ(request.description(),
            "ZELAddFriendRequest:identifier=u remark=(null) addWording=hi "
            "addSource=(null) friendGroup=(null)");
  ZELFriendResponse response;
  response.identifier = "u";
  response.remark = "r";
  response.responseType = 2;
  EXPECT_EQ(response.description(), "ZELFriendResponse:identifier=u remark=r responseType=2");
  ZELFriendMetaInfo meta;
  meta.timestamp = 1;
  meta.infoSeq = 2;
  meta.nextSeq = 18446744073709551615ull;
  meta.recover = true;
  EXPECT_EQ(meta.description(),
            "ZELFriendMetaInfo:timestamp=1 infoSeq=2 nextSeq=18446744073709551615 recover=1");
}

TEST(ZELFriendRecords, PagesAndGroupsFillFromTheCore) {
  imcore::FutureFriendMeta coreMeta{2, 20, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ZELFriendFutureMeta meta;
  meta.fillFromIMCore(coreMeta);
  EXPECT_EQ(meta.directionType, 2);
  EXPECT_EQ(meta.reqNum, 20u);
  EXPECT_EQ(meta.timestamp, 3u);
  EXPECT_EQ(meta.pendencySeq, 4u);
  EXPECT_EQ(meta.recommendSeq, 5u);
  EXPECT_EQ(meta.decideSeq, 6u);
  EXPECT_EQ(meta.pendencyUnReadCnt, 7u);
  EXPECT_EQ(meta.recommendUnReadCnt, 8u);
  EXPECT_EQ(meta.decideUnReadCnt, 9u);
  EXPECT_EQ(meta.currentPendencyTimestamp, 10u);
  EXPECT_EQ(meta.currentRecommendTimestamp, 11u);
  EXPECT_EQ(meta.currentDecideTimestamp, 12u);

  imcore::FriendGroup coreGroup;
  coreGroup.name = "classmates";
  coreGroup.userCnt = 2;
  coreGroup.identifiers = {"b", "a"};
  coreGroup.profiles = {SampleProfile()};
  ZELFriendGroupWithProfiles group;
  group.fillFromIMCore(coreGroup);
  EXPECT_EQ(group.name, "classmates");
  EXPECT_EQ(group.userCnt, 2u);
  EXPECT_EQ(group.friends, (std::vector<std::string>{"b", "a"})) << "the core's order";
  ASSERT_TRUE(group.profiles.has_value());
  ASSERT_EQ(group.profiles->size(), 1u);
  EXPECT_EQ(group.profiles->front()->nickname, "Alice");
  Json::Value archive;
  group.encodeWithCoder(archive);
  ZELFriendGroupWithProfiles back;
  ASSERT_TRUE(back.initWithCoder(archive));
  EXPECT_EQ(back.toDictionary(), group.toDictionary());
  EXPECT_EQ(back.friends, group.friends);

  imcore::FriendPendencyItem corePending{"carol", 77, "src", "words", "Carol", -3};
  ZELFriendPendencyItem pending;
  pending.fillFromIMCore(corePending);
  EXPECT_EQ(pending.identifier, "carol");
  EXPECT_EQ(pending.addTime, 77u);
  EXPECT_EQ(pending.addSource, "src");
  EXPECT_EQ(pending.addWording, "words");
  EXPECT_EQ(pending.nickname, "Carol");
  EXPECT_EQ(pending.type, -3) << "widened with its sign";
}

}  // namespace
