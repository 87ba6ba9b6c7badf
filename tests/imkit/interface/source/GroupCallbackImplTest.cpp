// What the group adapters deliver, played as the core answers them with
// hand-made core records: exactly-one answers, member and group
// conversions in the core's order, the search total and pendency pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imkit/interface/source/GroupCallbackImpl.h"
#include "tests/imkit/interface/source/CallbackTestSupport.h"

namespace {

using callbacktest::Probe;

const std::string kZeroBytes("v\0v", 3);

imcore::MemberInfo Member(const std::string& id) {
  imcore::MemberInfo m;
  m.member = id;
  m.joinTime = 100;
  m.role = 300;
  m.msgFlag = 2;
  m.silentUntil = 4000;
  m.nameCard = id + "-card";
  return m;
}

struct ExactlyOneCase {
  size_t records;
  bool succeeds;
};

class GroupExactlyOne : public testing::TestWithParam<ExactlyOneCase> {};

TEST_P(GroupExactlyOne, SelfInfoAnswersWithTheOneRecordOrFails) {
  Probe p;
  std::shared_ptr<ZELGroupMemberInfo> got;
  auto adapter = std::make_shared<GroupSelfCallbackImpl>(
      [&](const std::shared_ptr<ZELGroupMemberInfo>& m) {
        ++p.succCalls;
        got = m;
      },
      p.failBlock());
  std::vector<imcore::MemberInfo> members;
  for (size_t i = 0; i < GetParam().records; ++i)
    members.push_back(Member("u" + std::to_string(i)));
  adapter->OnSuccess(members);
  if (GetParam().succeeds) {
    EXPECT_EQ(p.succCalls, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->member, "u0");
    EXPECT_EQ(got->role, 300);
  } else {
    EXPECT_EQ(p.succCalls, 0);
    EXPECT_EQ(p.failCalls, 1);
    EXPECT_EQ(p.failCode, 6003);
    EXPECT_EQ(p.failText, "no succ result");
  }
}

TEST_P(GroupExactlyOne, ReceiveOptionAnswersWithTheRecordsOptionOrFails) {
  Probe p;
  int64_t opt = -1;
  auto adapter = std::make_shared<GroupRecvMessageOptCallbackImpl>(
      [&](int64_t o) {
        ++p.succCalls;
        opt = o;
      },
      p.failBlock());
  std::vector<imcore::MemberInfo> members;
  for (size_t i = 0; i < GetParam().records; ++i) members.push_back(Member("u"));
  adapter->OnSuccess(members);
  if (GetParam().succeeds) {
    EXPECT_EQ(p.succCalls, 1);
    EXPECT_EQ(opt, 2);
  } else {
    EXPECT_EQ(p.succCalls, 0);
    EXPECT_EQ(p.failCode, 6003);
    EXPECT_EQ(p.failText, "no succ result");
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, GroupExactlyOne,
                         testing::Values(ExactlyOneCase{0, false}, ExactlyOneCase{1, true},
                                         ExactlyOneCase{2, false}),
                         [](const testing::TestParamInfo<ExactlyOneCase>& info) {
                           return std::to_string(info.param.records) + "Records";
                         });

TEST(GroupMemberCallbackImpl, MembersKeepOrderAllFieldsAndCustomData) {
  ZELGroupMemberList got;
  auto adapter = std::make_shared<GroupMemberCallbackImpl>(
      [&](const ZELGroupMemberList& list) { got = list; }, nullptr);
  imcore::MemberInfo withCustom = Member("b");
  withCustom.customInfo = {{"Tag_Card", kZeroBytes}, {"Tag_Empty", ""}};
  adapter->OnSuccess({withCustom, Member("a")});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->member, "b");
  EXPECT_EQ(got[1]->member, "a");
  EXPECT_EQ(got[0]->nameCard, "b-card");
  EXPECT_EQ(got[0]->joinTime, 100);
  EXPECT_EQ(got[0]->role, 300);
  EXPECT_EQ(got[0]->silentUntil, 4000u);
  ASSERT_TRUE(got[0]->customInfo.has_value());
  EXPECT_EQ(got[0]->customInfo->at("Tag_Card"), kZeroBytes);
  EXPECT_EQ(got[0]->customInfo->at("Tag_Empty"), "");
  ASSERT_TRUE(got[1]->customInfo.has_value()) << "none gives an empty dictionary";
  EXPECT_TRUE(got[1]->customInfo->empty());
}

TEST(GroupListCallbackImpl, JoinedGroupsFillOnlyTheirFiveFields) {
  ZELGroupInfoList got;
  auto adapter = std::make_shared<GroupListCallbackImpl>(
      [&](const ZELGroupInfoList& list) { got = list; }, nullptr);
  imcore::GroupListItem item;
  item.group = "g1";
  item.groupName = "Chat";
  item.infoSeq = 8;
  item.latestMsgSeq = 9;
  item.readSeq = 7;
  item.recvOpt = 1;
  item.groupType = "Public";
  item.faceURL = "http://f";
  item.self_info = imcore::GroupSelfInfo{55, 200, 6, 0};
  adapter->OnSuccess({item});
  ASSERT_EQ(got.size(), 1u);
  const ZELGroupInfo& info = *got[0];
  EXPECT_EQ(info.group, "g1");
  EXPECT_EQ(info.groupName, "Chat");
  EXPECT_EQ(info.groupType, "Public");
  EXPECT_EQ(info.faceURL, "http://f");
  ASSERT_NE(info.selfInfo, nullptr);
  EXPECT_EQ(info.selfInfo->joinTime, 55u);
  EXPECT_EQ(info.selfInfo->role, 200);
  EXPECT_EQ(info.selfInfo->unReadMessageNum, 6u);
  EXPECT_EQ(info.selfInfo->recvOpt, 1);
  EXPECT_FALSE(info.owner.has_value());
  EXPECT_FALSE(info.notification.has_value());
  EXPECT_FALSE(info.introduction.has_value());
  EXPECT_FALSE(info.customInfo.has_value());
  EXPECT_EQ(info.lastMsg, nullptr);
  EXPECT_EQ(info.memberNum, 0u);
  EXPECT_EQ(info.createTime, 0u);
}

TEST(GroupInfoCallbacks, DetailsAreFullRecordsInTheCoresOrder) {
  imcore::GroupDetailInfo first;
  first.group = "g2";
  first.owner = "o";
  first.memberNum = 3;
  first.customInfo = {{"k", kZeroBytes}};
  imcore::GroupDetailInfo second;
  second.group = "g1";

  ZELGroupInfoList plain;
  std::make_shared<GroupInfoCallbackImpl>([&](const ZELGroupInfoList& l) { plain = l; }, nullptr)
      ->OnSuccess({first, second});
  ZELGroupInfoList flagged;
  auto v2 = std::make_shared<GroupInfoCallbackImplV2>(
      0x1 | 0x100, [&](const ZELGroupInfoList& l) { flagged = l; }, nullptr);
  EXPECT_EQ(v2->flags(), 0x101u);
  v2->OnSuccess({first, second});

  for (const ZELGroupInfoList* list : {&plain, &flagged}) {
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]->group, "g2");
    EXPECT_EQ((*list)[1]->group, "g1");
    EXPECT_EQ((*list)[0]->owner, "o");
    EXPECT_EQ((*list)[0]->memberNum, 3u);
    EXPECT_EQ((*list)[0]->customInfo->at("k"), kZeroBytes);
    EXPECT_NE((*list)[0]->lastMsg, nullptr);
    EXPECT_EQ((*list)[0]->selfInfo, nullptr);
  }
}

TEST(GroupInfoListCallbackV2Impl, SearchPassesTheLeadingNumberBeforeTheGroups) {
  uint64_t total = 0;
  ZELGroupInfoList got;
  auto adapter = std::make_shared<GroupInfoListCallbackV2Impl>(
      0x2,
      [&](uint64_t t, const ZELGroupInfoList& l) {
        total = t;
        got = l;
      },
      nullptr);
  imcore::GroupDetailInfo g;
  g.group = "found";
  adapter->OnSuccess(42, {g});
  EXPECT_EQ(total, 42u);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->group, "found");
}

TEST(GroupGetPendencyCallback, MetaFirstThenEveryItemInOrder) {
  std::shared_ptr<ZELGroupPendencyMeta> meta;
  ZELGroupPendencyItemList items;
  auto adapter = std::make_shared<GroupGetPendencyCallback>(
      [&](const std::shared_ptr<ZELGroupPendencyMeta>& m, const ZELGroupPendencyItemList& l) {
        meta = m;
        items = l;
      },
      nullptr);
  imcore::GroupPendencyItem a;
  a.groupId = "g";
  a.fromUser = "applicant";
  a.toUser = "owner";
  a.addTime = 5000000000ull;
  a.getType = 0;
  a.handleStatus = 1;
  a.handleResult = 2;
  a.requestMsg = "please";
  a.handledMsg = "ok";
  a.auth = kZeroBytes;
  a.selfIdentifier = "owner";
  imcore::GroupPendencyItem b;
  b.groupId = "h";
  b.getType = 1;
  adapter->OnSuccess(imcore::GroupPendencyMeta{77, 88, 3}, {a, b});
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->nextStartTime, 77u);
  EXPECT_EQ(meta->readTimeSeq, 88u);
  EXPECT_EQ(meta->unReadCnt, 3u);
  ASSERT_EQ(items.size(), 2u);
  const ZELGroupPendencyItem& first = *items[0];
  EXPECT_EQ(first.groupId, "g");
  EXPECT_EQ(first.fromUser, "applicant");
  EXPECT_EQ(first.toUser, "owner");
  EXPECT_EQ(first.addTime, 5000000000ull);
  EXPECT_EQ(first.getType, 0);
  EXPECT_EQ(first.handleStatus, 1);
  EXPECT_EQ(first.handleResult, 2);
  EXPECT_EQ(first.requestMsg, "please");
  EXPECT_EQ(first.handledMsg, "ok");
  EXPECT_EQ(first.auth, kZeroBytes);
  EXPECT_EQ(first.selfIdentifier, "owner");
  EXPECT_EQ(items[1]->groupId, "h");
  EXPECT_EQ(items[1]->getType, 1);
}

TEST(GroupMemberResultCallbacks, ResultsAndPagesPassAsTheCoreGaveThem) {
  ZELGroupMemberResultList results;
  std::make_shared<GroupMemberResultCallbackImpl>(
      [&](const ZELGroupMemberResultList& l) { results = l; }, nullptr)
      ->OnSuccess({{"u1", 0}, {"u2", 10010}});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]->member, "u1");
  EXPECT_EQ(results[0]->status, 0);
  EXPECT_EQ(results[1]->member, "u2");
  EXPECT_EQ(results[1]->status, 10010);

  uint64_t next = 0;
  std::vector<std::string> seen;
  std::make_shared<GroupMemberResultV2CallbackImpl>(
      [&](const imcore::GroupMemberInfoPage& page) {
        next = page.nextSeq;
        for (const auto& m : page.members) seen.push_back(m.member);
      },
      nullptr)
      ->OnSuccess(imcore::GroupMemberInfoPage{12, {Member("x"), Member("y")}});
  EXPECT_EQ(next, 12u);
  EXPECT_EQ(seen, (std::vector<std::string>{"x", "y"}));
}

}  // namespace
