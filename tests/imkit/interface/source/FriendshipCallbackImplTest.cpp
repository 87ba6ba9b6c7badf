// What the friendship adapters and factories deliver, played as the core
// answers them with hand-made core records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imkit/interface/source/FriendshipCallbackImpl.h"
#include "tests/imkit/interface/source/CallbackTestSupport.h"

namespace {

using callbacktest::Probe;

imcore::FriendProfile Profile(const std::string& id, uint64_t code = 0,
                              const std::string& action = "") {
  imcore::FriendProfile p;
  p.identifier = id;
  p.nickname = id + "-nick";
  p.allowType = "AllowType_Type_DenyAny";
  p.resultCode = code;
  p.responseAction = action;
  return p;
}

TEST(CreateSelfProfileCallback, ZeroOrTwoProfilesFailWith6003) {
  for (size_t count : {0u, 2u}) {
    Probe p;
    auto* adapter = CreateSelfProfileCallback(
        [&](const std::shared_ptr<ZELUserProfile>&) { ++p.succCalls; }, p.failBlock());
    for (size_t i = 0; i < count; ++i) adapter->profiles.push_back(Profile("me"));
    adapter->OnSuccess(adapter->profiles);
    EXPECT_EQ(p.succCalls, 0) << count;
    EXPECT_EQ(p.failCalls, 1) << count;
    EXPECT_EQ(p.failCode, 6003);
    EXPECT_EQ(p.failText, "no succ result");
  }
}

TEST(CreateSelfProfileCallback, OneProfileIsDelivered) {
  std::shared_ptr<ZELUserProfile> got;
  auto* adapter = CreateSelfProfileCallback(
      [&](const std::shared_ptr<ZELUserProfile>& profile) { got = profile; }, nullptr);
  adapter->profiles.push_back(Profile("me"));
  adapter->OnSuccess(adapter->profiles);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->identifier, "me");
  EXPECT_EQ(got->allowType, 2);
}

TEST(CreateUserProfileCallback, OneProfilePerRecordInOrder) {
  ZELUserProfileList got;
  auto* adapter =
      CreateUserProfileCallback([&](const ZELUserProfileList& list) { got = list; }, nullptr);
  adapter->profiles = {Profile("b"), Profile("a"), Profile("c")};
  adapter->OnSuccess(adapter->profiles);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0]->identifier, "b");
  EXPECT_EQ(got[1]->identifier, "a");
  EXPECT_EQ(got[2]->nickname, "c-nick");
}

TEST(CreateFriendResultCallback, IdentifierAndResultCodeOfEachRecord) {
  ZELFriendResultList got;
  auto* adapter =
      CreateFriendResultCallback([&](const ZELFriendResultList& list) { got = list; }, nullptr);
  adapter->profiles = {Profile("a"), Profile("b", 30001)};
  adapter->OnSuccess(adapter->profiles);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->identifier, "a");
  EXPECT_EQ(got[0]->status, 0);
  EXPECT_EQ(got[1]->identifier, "b");
  EXPECT_EQ(got[1]->status, 30001);
}

TEST(CreateEmptyResultCallback, SuccessWithoutArguments) {
  int calls = 0;
  auto* adapter = CreateEmptyResultCallback([&] { ++calls; }, nullptr);
  adapter->profiles = {Profile("a")};
  adapter->OnSuccess(adapter->profiles);
  EXPECT_EQ(calls, 1);
}

struct RelationCase {
  const char* text;
  int64_t resultType;
};

class CheckFriendRelation : public testing::TestWithParam<RelationCase> {};

TEST_P(CheckFriendRelation, RelationTextGivesTheResultType) {
  ZELCheckFriendResultList got;
  auto* adapter = CreateCheckFriendResultCallback(
      [&](const ZELCheckFriendResultList& list) { got = list; }, nullptr);
  adapter->profiles = {Profile("peer", 7, GetParam().text)};
  adapter->OnSuccess(adapter->profiles);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->identifier, "peer");
  EXPECT_EQ(got[0]->status, 7);
  EXPECT_EQ(got[0]->resultType, GetParam().resultType);
}

INSTANTIATE_TEST_SUITE_P(Texts, CheckFriendRelation,
                         testing::Values(RelationCase{"CheckResult_Type_NoRelation", 0},
                                         RelationCase{"CheckResult_Type_AWithB", 1},
                                         RelationCase{"CheckResult_Type_BWithA", 2},
                                         RelationCase{"CheckResult_Type_BothWay", 3},
                                         RelationCase{"CheckResult_Type_Both", 0},
                                         RelationCase{"", 0}),
                         [](const testing::TestParamInfo<RelationCase>& info) {
                           const std::string text = info.param.text;
                           return text.empty() ? std::string("Empty") : text;
                         });

TEST(FriendFutureItemCallbackImpl, MetaFirstAndTagsOnlyForRecommendations) {
  std::shared_ptr<ZELFriendFutureMeta> meta;
  ZELFriendFutureItemList items;
  auto* adapter = new FriendFutureItemCallbackImpl(
      0xF,
      [&](const std::shared_ptr<ZELFriendFutureMeta>& m, const ZELFriendFutureItemList& l) {
        meta = m;
        items = l;
      },
      nullptr);
  EXPECT_EQ(adapter->flags(), 0xFu);
  imcore::FriendFutureItem recommended;
  recommended.type = 4;
  recommended.identifier = "r";
  recommended.profile = Profile("r");
  recommended.addSource = "ignored";
  recommended.recommendTags = {{"Tag_Recommend_Custom_Tag1", "v"}};
  imcore::FriendFutureItem incoming;
  incoming.type = 1;
  incoming.identifier = "i";
  incoming.addSource = "AddSource_Type_X";
  incoming.addWording = "";
  incoming.recommendTags = {{"x", "y"}};
  imcore::FutureFriendMeta coreMeta;
  coreMeta.directionType = 2;
  coreMeta.reqNum = 30;
  coreMeta.decideUnReadCnt = 4;
  adapter->OnSuccess(coreMeta, {recommended, incoming});
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->directionType, 2);
  EXPECT_EQ(meta->reqNum, 30u);
  EXPECT_EQ(meta->decideUnReadCnt, 4u);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->identifier, "r");
  ASSERT_TRUE(items[0]->recommendTags.has_value());
  EXPECT_EQ(items[0]->recommendTags->at("Tag_Recommend_Custom_Tag1"), "v");
  EXPECT_FALSE(items[0]->addSource.has_value());
  ASSERT_NE(items[0]->profile, nullptr);
  EXPECT_EQ(items[0]->profile->nickname, "r-nick");
  EXPECT_EQ(items[1]->identifier, "i");
  EXPECT_EQ(items[1]->addSource, "AddSource_Type_X");
  EXPECT_EQ(items[1]->addWording, "") << "present, empty";
  EXPECT_FALSE(items[1]->recommendTags.has_value());
  ASSERT_NE(items[1]->profile, nullptr) << "every item gets its profile";
}

TEST(FriendshipPendencyCallbackImpl, MetaFirstThenItemsInTheCoresOrder) {
  std::shared_ptr<ZELFriendPendencyMeta> meta;
  ZELFriendPendencyItemList items;
  auto* adapter = new FriendshipPendencyCallbackImpl(
      [&](const std::shared_ptr<ZELFriendPendencyMeta>& m, const ZELFriendPendencyItemList& l) {
        meta = m;
        items = l;
      },
      nullptr);
  adapter->OnSuccess(imcore::FriendPendencyMeta{10, 11, 12, 13},
                     {{"z", 1, "s", "w", "Z", 1}, {"a", 2, "", "", "", 2}});
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->timestamp, 10u);
  EXPECT_EQ(meta->seq, 11u);
  EXPECT_EQ(meta->numPerPage, 12u);
  EXPECT_EQ(meta->unReadCnt, 13u);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->identifier, "z");
  EXPECT_EQ(items[0]->addSource, "s");
  EXPECT_EQ(items[0]->addWording, "w");
  EXPECT_EQ(items[0]->nickname, "Z");
  EXPECT_EQ(items[0]->type, 1);
  EXPECT_EQ(items[1]->identifier, "a");
  EXPECT_EQ(items[1]->addTime, 2u);
  EXPECT_EQ(items[1]->type, 2);
}

TEST(FriendshipGroupCallbackImpl, GroupsWithTheirFriendsInOrder) {
  ZELFriendGroupList got;
  auto* adapter =
      new FriendshipGroupCallbackImpl([&](const ZELFriendGroupList& l) { got = l; }, nullptr);
  imcore::FriendGroup g;
  g.name = "team";
  g.userCnt = 2;
  g.identifiers = {"y", "x"};
  adapter->OnSuccess({g, imcore::FriendGroup{}});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->name, "team");
  EXPECT_EQ(got[0]->userCnt, 2u);
  EXPECT_EQ(got[0]->friends, (std::vector<std::string>{"y", "x"}));
  ASSERT_TRUE(got[1]->friends.has_value()) << "an empty group has an empty list";
  EXPECT_TRUE(got[1]->friends->empty());
}

TEST(FriendshipPassThrough, ConversionBlocksGetTheCoresResultUnchanged) {
  uint64_t total = 0;
  std::vector<std::string> ids;
  auto* v2 = new FriendshipActionCallbackV2Impl(
      [&](uint64_t t, std::vector<imcore::FriendProfile>& list) {
        total = t;
        for (const auto& p : list) ids.push_back(p.identifier);
      },
      nullptr);
  v2->profiles = {Profile("n1"), Profile("n2")};
  v2->OnSuccess(250, v2->profiles);
  EXPECT_EQ(total, 250u);
  EXPECT_EQ(ids, (std::vector<std::string>{"n1", "n2"}));

  imcore::FriendMetaInfo gotMeta;
  size_t count = 0;
  (new FriendshipGetFriendListV2CallbackImpl(
       [&](const imcore::FriendMetaInfo& meta, const std::vector<imcore::FriendProfile>& list) {
         gotMeta = meta;
         count = list.size();
       },
       nullptr))
      ->OnSuccess(imcore::FriendMetaInfo{1, 2, 3, true}, {Profile("f")});
  EXPECT_EQ(gotMeta.nextSeq, 3u);
  EXPECT_TRUE(gotMeta.recover);
  EXPECT_EQ(count, 1u);
}

}  // namespace
