// The group information reads, the search by name and the join requests'
// pages and report as the group manager runs them: the request bytes, the
// reply handling and what reaches the callback.
#include <gtest/gtest.h>

#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_task/GroupInfoTasks.h"
#include "imkit/imcore/src/group_manager_task/GroupSearchTasks.h"
#include "imsvc_msg_common.pb.h"
#include "svccmd_group_open_svc_get_group_info.pb.h"
#include "svccmd_group_open_svc_get_group_public_info.pb.h"
#include "svccmd_group_open_svc_get_pendency.pb.h"
#include "svccmd_group_open_svc_report_pendency.pb.h"
#include "tests/imkit/imcore/src/group_manager_proto/GroupTestSupport.h"
#include "tests/imkit/imcore/src/group_manager_task/ParentTaskSupport.h"

namespace imcore::testing {
namespace {

namespace info_pb = corvane::im::im_service::get_group_info;
namespace public_pb = corvane::im::im_service::get_group_public_info;
namespace pendency_pb = corvane::im::im_service::get_pendency;
namespace report_pb = corvane::im::im_service::report_pendency;

// What a search or a pendency read heard.
struct InfoTasksHeard : GroupHeard {
  uint64_t total = 0;
  GroupPendencyMeta meta;
  std::vector<GroupPendencyItem> items;
};

class HeardSearch final : public IGroupInfoListCallbackV2 {
 public:
  explicit HeardSearch(std::shared_ptr<InfoTasksHeard> heard) : heard_(std::move(heard)) {}
  void OnSuccess(uint64_t total, const std::vector<GroupDetailInfo>& groups) override {
    std::lock_guard<std::mutex> lock(heard_->mutex);
    ++heard_->successes;
    heard_->total = total;
    heard_->infos = groups;
  }
  void OnError(int code, const std::string& text) override { heard_->fail(code, text); }

 private:
  std::shared_ptr<InfoTasksHeard> heard_;
};

class HeardPendency final : public IGroupGetPendencyCallback {
 public:
  explicit HeardPendency(std::shared_ptr<InfoTasksHeard> heard) : heard_(std::move(heard)) {}
  void OnSuccess(const GroupPendencyMeta& meta, const std::vector<GroupPendencyItem>& items) override {
    std::lock_guard<std::mutex> lock(heard_->mutex);
    ++heard_->successes;
    heard_->meta = meta;
    heard_->items = items;
  }
  void OnError(int code, const std::string& text) override { heard_->fail(code, text); }

 private:
  std::shared_ptr<InfoTasksHeard> heard_;
};

class GroupInfoTasksTest : public GroupManagerTest {
 protected:
  bool Heard(GroupHeard& heard) {
    return PumpUntil([&] { return heard.calls() > 0; });
  }
  void Configure(uint64_t groupFlags, std::vector<std::string> groupTags, uint64_t memberFlags,
                 std::vector<std::string> memberTags) {
    GroupAssistantConfig config;
    config.group_flags = groupFlags;
    config.group_custom = std::move(groupTags);
    config.member_flags = memberFlags;
    config.member_custom = std::move(memberTags);
    user_->GetGroupAssistant()->SetConfig(config);
  }
};

info_pb::GroupMemberInfo ReplyMember(uint64_t tinyid, uint32_t role) {
  info_pb::GroupMemberInfo m;
  m.set_uint64_member_tiny_id(tinyid);
  m.set_uint32_join_time(50);
  m.set_uint32_msg_flag(1);
  m.set_uint32_role(role);
  m.set_uint32_shutup_time(9);
  m.set_bytes_name_card("card");
  auto* first = m.add_rpt_msg_app_defined_data();
  first->set_bytes_key("k");
  first->set_bytes_value("first");
  auto* second = m.add_rpt_msg_app_defined_data();
  second->set_bytes_key("k");
  second->set_bytes_value("second");
  return m;
}

std::string MembersReply(const std::vector<info_pb::GroupMemberInfo>& members) {
  info_pb::RspBody rsp;
  auto* sub = rsp.mutable_msg_subcmd0x10_rsp_body();
  sub->set_bytes_group_id("g1");
  for (const auto& m : members) *sub->add_rpt_msg_group_member_info() = m;
  return rsp.SerializeAsString();
}

std::string ServerError(uint32_t code, const std::string& text) {
  info_pb::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(code);
  rsp.mutable_msg_cmd_error_code()->set_bytes_err_msg(text);
  return rsp.SerializeAsString();
}

// --- members ---

TEST_F(GroupInfoTasksTest, MembersInfoWithoutIdentifiersAsksWithAnEmptyTinyIdList) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupMembersInfo("g1", {}, std::make_shared<HeardMembers>(heard));
  SsoCall call = Take(kCmdGetGroupInfo);
  // 1 = 16; 6 { 1 "g1", 3 { 2 = 0, 5 = 0, 6 = 0, 8 "" } }: no message
  // flag for other members, no read sequence.
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm("0810 320e 0a026731 1a08 1000 2800 3000 4200"));
  EXPECT_EQ(env_.SsoCount(), 0u) << "nothing converted first";
  Reply(call, MembersReply({ReplyMember(kGroupBobTinyId, 300)}));
  ASSERT_TRUE(Heard(*heard));
  ASSERT_EQ(heard->members.size(), 1u);
  const MemberInfo& bob = heard->members[0];
  EXPECT_EQ(bob.member, "bob");
  EXPECT_EQ(bob.joinTime, 50u);
  EXPECT_EQ(bob.msgFlag, 1u);
  EXPECT_EQ(bob.role, 300u);
  EXPECT_EQ(bob.silentUntil, 9u);
  EXPECT_EQ(bob.nameCard, "card");
  EXPECT_EQ(bob.customInfo, (std::map<std::string, std::string>{{"k", "first"}})) << "first value wins";
}

TEST_F(GroupInfoTasksTest, MembersAreAskedInIdentifierOrderAndAnUnnamedOneIsLeftOut) {
  Configure(0xffffffffu, {}, 0x1 | 0x2, {"m"});
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupMembersInfo("g1", {"carol", "bob"}, std::make_shared<HeardMembers>(heard));
  SsoCall call = Take(kCmdGetGroupInfo);
  // 2 = 20 (bob), 2 = 10 (carol); filter 2 = 0 and the tag: 0x2 is not
  // asked for other members.
  EXPECT_EQ(GroupHex(call.body),
            improto_test::hexNorm("0810 3214 0a026731 1014 100a 1a0a 1000 c20205 0a016d 1200"));
  Reply(call, MembersReply({ReplyMember(99, 200), ReplyMember(kGroupCarolTinyId, 200)}));
  // 99 is not known locally: asked for, and the service knows it neither.
  SsoCall conversion = Take(kCmdTinyIdToUserId);
  Reply(conversion, "");
  ASSERT_TRUE(Heard(*heard));
  ASSERT_EQ(heard->members.size(), 1u);
  EXPECT_EQ(heard->members[0].member, "carol");
  EXPECT_EQ(Logged("Empty user!"), 1u);
}

TEST_F(GroupInfoTasksTest, MembersInfoFailuresReachTheCallbackOnTheMainThread) {
  struct Case {
    std::string bytes;
    int code;
    std::string text;
  };
  for (const Case& c : {Case{ServerError(10007, "not a member"), 10007, "not a member"},
                        Case{GroupBytes("0fffff"), 6001, "parse rsp failed"}}) {
    auto heard = std::make_shared<GroupHeard>();
    manager_->GetGroupMembersInfo("g1", {}, std::make_shared<HeardMembers>(heard));
    SsoCall call = Take(kCmdGetGroupInfo);
    Reply(call, c.bytes);
    EXPECT_EQ(heard->calls(), 0) << "not on the replying thread";
    ASSERT_TRUE(Heard(*heard));
    EXPECT_EQ(heard->failures, 1);
    EXPECT_EQ(heard->code, c.code);
    EXPECT_EQ(heard->text, c.text);
  }
}

// --- own membership ---

TEST_F(GroupInfoTasksTest, SelfInfoAsksTheSettingsFieldsAndTagsAndNamesTheUser) {
  Configure(0xffffffffu, {}, 0xffffffffu, {"m"});
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupSelfInfo("g1", std::make_shared<HeardMembers>(heard));
  SsoCall call = Take(kCmdGetGroupInfo);
  // 1 = 8; 5 { 1 "g1", 2 { 2, 3, 5, 6 = 0, 8 "", 40 { 1 "m", 2 "" } } }.
  EXPECT_EQ(GroupHex(call.body),
            improto_test::hexNorm("0808 2a18 0a026731 1212 1000 1800 2800 3000 4200 c20205 0a016d 1200"));
  info_pb::RspBody rsp;
  *rsp.mutable_msg_subcmd0x8_rsp_body()->mutable_msg_self_info() = ReplyMember(0, 400);
  Reply(call, rsp.SerializeAsString());
  ASSERT_TRUE(Heard(*heard));
  ASSERT_EQ(heard->members.size(), 1u);
  EXPECT_EQ(heard->members[0].member, "alice");
  EXPECT_EQ(heard->members[0].role, 400u);
}

TEST_F(GroupInfoTasksTest, SelfInfoWithoutSettingsAsksJoinTimeFlagRoleAndCard) {
  Configure(0xffffffffu, {}, 0x1, {"m"});
  auto* task = new GroupGetSelfInfoTask("alice");
  task->group_id = "g1";
  task->use_settings = false;
  ASSERT_TRUE(task->Post());
  SsoCall call = Take(kCmdGetGroupInfo);
  // Filter fields 2, 3, 5 and 8 whatever the settings say.
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm("0808 2a0e 0a026731 1208 1000 1800 2800 4200"));
  // Without a callback the server's error still ends (and frees) the task.
  Reply(call, ServerError(10010, "gone"));
  ASSERT_TRUE(PumpUntil([&] { return Logged("resp fail code:10010 info:gone") == 1u; }));
}

TEST_F(GroupInfoTasksTest, AServerErrorWithoutCallbackEndsTheTaskWithItsCode) {
  // A parent sees the child end, with the server's pair.
  auto* child = new GroupGetSelfInfoTask("alice");
  child->group_id = "g1";
  std::shared_ptr<ChildOutcome> outcome = PostWatched("alice", child);
  ASSERT_NE(outcome, nullptr);
  SsoCall call = Take(kCmdGetGroupInfo);
  Reply(call, ServerError(10010, "gone"));
  ASSERT_TRUE(PollUntil([&] { return outcome->done.load(); }));
  std::lock_guard<std::mutex> lock(outcome->mutex);
  EXPECT_EQ(outcome->code, 10010);
  EXPECT_EQ(outcome->text, "gone");
}

// --- groups ---

info_pb::GroupBaseInfo ReplyGroup(const std::string& id, uint64_t owner) {
  info_pb::GroupBaseInfo g;
  g.set_bytes_group_id(id);
  g.set_bytes_group_name("name of " + id);
  g.set_uint32_create_time(11);
  g.set_uint64_owner_tiny_id(owner);
  g.set_uint32_info_seq(12);
  g.set_uint32_last_info_time(13);
  g.set_uint32_next_msg_seq(14);
  g.set_uint32_last_msg_time(15);
  g.set_uint32_tag10(16);
  g.set_uint32_member_num(17);
  g.set_uint32_max_member_num(18);
  g.set_bytes_notification("note");
  g.set_bytes_introduction("intro");
  g.set_bytes_face_url("face");
  g.set_uint32_add_option(2);
  g.set_bytes_group_type("Public");
  g.set_uint32_online_member_num(3);
  return g;
}

void AddOption(info_pb::GroupBaseInfo& g, const std::string& key, const std::string& value) {
  auto* e = g.add_rpt_msg_system_defined_data();
  e->set_bytes_key(key);
  e->set_bytes_value(value);
}

std::string GroupsReply(const std::vector<info_pb::GroupBaseInfo>& groups) {
  info_pb::RspBody rsp;
  auto* sub = rsp.mutable_msg_subcmd0x1_rsp_body();
  for (const auto& g : groups) *sub->add_rpt_msg_group_base_info() = g;
  return rsp.SerializeAsString();
}

TEST_F(GroupInfoTasksTest, GroupInfoReadsEveryFieldAndTheTwoOptions) {
  Configure(0x1, {}, 0xffffffffu, {});
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupInfo({"g1", "g2"}, std::make_shared<HeardGroupInfos>(heard));
  SsoCall call = Take(kCmdGetGroupInfo);
  // Settings 0x1 keep 0x8: the name (3) and the information sequence (6).
  EXPECT_EQ(GroupHex(call.body),
            improto_test::hexNorm("0801 120e 0a026731 0a026732 1204 1a00 3001"));
  info_pb::GroupBaseInfo first = ReplyGroup("g1", kGroupBobTinyId);
  AddOption(first, "Visibility", "1");
  AddOption(first, "UnSearchability", "0");
  Reply(call, GroupsReply({first, ReplyGroup("g2", kGroupCarolTinyId)}));
  ASSERT_TRUE(Heard(*heard));
  ASSERT_EQ(heard->infos.size(), 2u);
  const GroupDetailInfo& g1 = heard->infos[0];
  EXPECT_EQ(g1.group, "g1");
  EXPECT_EQ(g1.groupName, "name of g1");
  EXPECT_EQ(g1.owner, "bob");
  EXPECT_EQ(g1.ownerTinyId, kGroupBobTinyId);
  EXPECT_EQ(g1.createTime, 11u);
  EXPECT_EQ(g1.infoSeq, 12u);
  EXPECT_EQ(g1.lastInfoTime, 13u);
  EXPECT_EQ(g1.nextMsgSeq, 14u);
  EXPECT_EQ(g1.lastMsgTime, 15u);
  EXPECT_EQ(g1.field9, 16u);
  EXPECT_EQ(g1.memberNum, 17u);
  EXPECT_EQ(g1.maxMemberNum, 18u);
  EXPECT_EQ(g1.notification, "note");
  EXPECT_EQ(g1.introduction, "intro");
  EXPECT_EQ(g1.faceURL, "face");
  EXPECT_EQ(g1.addOpt, 2u);
  EXPECT_EQ(g1.groupType, "Public");
  EXPECT_EQ(g1.onlineMemberNum, 3u);
  EXPECT_EQ(g1.isMemberVisible, 2);
  EXPECT_EQ(g1.isSearchable, 2);
  EXPECT_EQ(heard->infos[1].isMemberVisible, 0) << "no field 50";
  EXPECT_EQ(heard->infos[1].isSearchable, 0);
  EXPECT_EQ(heard->infos[1].owner, "carol");
}

TEST_F(GroupInfoTasksTest, WithoutGroupSettingsEveryGroupFieldIsAskedAndNoCustomField) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupInfo({"g1"}, std::make_shared<HeardGroupInfos>(heard));
  SsoCall call = Take(kCmdGetGroupInfo);
  // Fields 3 to 17, 19 and 20 of the flag table, then both options of
  // field 50; nothing in field 40.
  EXPECT_EQ(GroupHex(call.body),
            improto_test::hexNorm("0801 1255 0a026731 124f 1a00 2001 2801 3001 3801 4001 4801 5001 5801 6001 "
                                  "6a00 7200 7a00 800100 8a0100 9a0100 a00100 "
                                  "920314 0a0f 556e536561726368616269 6c697479 120130 "
                                  "92030f 0a0a 5669736962696c697479 120130"));
  ReplyError(call, 6206, "timed out");
  ASSERT_TRUE(Heard(*heard));
}

TEST_F(GroupInfoTasksTest, TheOptionFlagsAndTagsAskForTheirEntries) {
  Configure(0x20000 | 0x40000, {"t"}, 0xffffffffu, {});
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupInfo({"g1"}, std::make_shared<HeardGroupInfos>(heard));
  SsoCall call = Take(kCmdGetGroupInfo);
  // 6 = 1 (the kept 0x8), 40 { "t", "" }, 50 { "UnSearchability", "0" },
  // 50 { "Visibility", "0" }.
  EXPECT_EQ(GroupHex(call.body),
            improto_test::hexNorm("0801 1239 0a026731 1233 3001 c20205 0a0174 1200 "
                                  "920314 0a0f 556e536561726368616269 6c697479 120130 "
                                  "92030f 0a0a 5669736962696c697479 120130"));
  ReplyError(call, 6206, "timed out");
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->code, 6206);
}

struct PerGroupCase {
  const char* name;
  std::vector<std::string> asked;
  std::vector<std::pair<std::string, uint32_t>> replied;  // id, per-group code
  int code;                                               // 0: success
  std::string text;
  std::vector<std::string> reported;
};

const PerGroupCase kPerGroupCases[] = {
    {"OneGroupAskedReportsItsCode", {"g1"}, {{"g1", 10015}}, 10015, "err of g1", {}},
    {"AmongTwoItIsLeftOut", {"g1", "g2"}, {{"g1", 10015}, {"g2", 0}}, 0, "", {"g2"}},
    {"AllFailedIsNoSuccResult", {"g1", "g2"}, {{"g1", 10015}, {"g2", 10016}}, 6003, "no succ result", {}},
    {"AnEmptyReplyIsNoSuccResult", {"g1"}, {}, 6003, "no succ result", {}},
};

class PerGroupCodeTest : public GroupInfoTasksTest,
                         public ::testing::WithParamInterface<PerGroupCase> {};

TEST_P(PerGroupCodeTest, ReportsAsTheGroupsCodesSay) {
  const PerGroupCase& c = GetParam();
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupInfo(c.asked, std::make_shared<HeardGroupInfos>(heard));
  SsoCall call = Take(kCmdGetGroupInfo);
  std::vector<info_pb::GroupBaseInfo> groups;
  for (const auto& [id, code] : c.replied) {
    info_pb::GroupBaseInfo g = ReplyGroup(id, kGroupBobTinyId);
    if (code != 0) {
      g.set_uint32_err_code(code);
      g.set_bytes_err_msg("err of " + id);
    }
    groups.push_back(g);
  }
  Reply(call, GroupsReply(groups));
  ASSERT_TRUE(Heard(*heard));
  if (c.code == 0) {
    ASSERT_EQ(heard->successes, 1);
    std::vector<std::string> ids;
    for (const auto& info : heard->infos) ids.push_back(info.group);
    EXPECT_EQ(ids, c.reported);
  } else {
    EXPECT_EQ(heard->failures, 1);
    EXPECT_EQ(heard->code, c.code);
    EXPECT_EQ(heard->text, c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, PerGroupCodeTest, ::testing::ValuesIn(kPerGroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupInfoTasksTest, ACollectingChildCopiesOnlyGroupsWhoseOwnerIsNamed) {
  std::vector<GroupDetailInfo> collected;
  auto* child = new GroupGetGroupInfoTask("alice");
  child->group_ids = {"g1", "g2"};
  child->copy_to_parent = true;
  child->collector = &collected;
  std::shared_ptr<ChildOutcome> outcome = PostWatched("alice", child);
  ASSERT_NE(outcome, nullptr);
  SsoCall call = Take(kCmdGetGroupInfo);
  Reply(call, GroupsReply({ReplyGroup("g1", 0), ReplyGroup("g2", kGroupBobTinyId)}));
  ASSERT_TRUE(PollUntil([&] { return outcome->done.load(); }));
  ASSERT_EQ(collected.size(), 1u) << "owner 0 names nobody";
  EXPECT_EQ(collected[0].group, "g2");
  EXPECT_EQ(collected[0].owner, "bob");
}

// --- search ---

public_pb::GroupBasePublicInfo Hit(const std::string& id, uint64_t owner) {
  public_pb::GroupBasePublicInfo hit;
  hit.set_bytes_group_id(id);
  hit.set_bytes_group_name("name of " + id);
  hit.set_bytes_group_type("Public");
  hit.set_uint64_owner_tiny_id(owner);
  hit.set_uint32_member_num(4);
  auto* a = hit.add_rpt_msg_app_defined_data();
  a->set_bytes_key("k");
  a->set_bytes_value("one");
  auto* b = hit.add_rpt_msg_app_defined_data();
  b->set_bytes_key("k");
  b->set_bytes_value("two");
  return hit;
}

std::string SearchReply(const std::vector<public_pb::GroupBasePublicInfo>& hits, uint32_t total) {
  public_pb::RspBody rsp;
  auto* sub = rsp.mutable_msg_sub_cmd0x2_rsp_body();
  for (const auto& h : hits) *sub->add_rpt_msg_group_base_public_info() = h;
  sub->set_uint32_total_num(total);
  return rsp.SerializeAsString();
}

TEST_F(GroupInfoTasksTest, SearchSendsTheTextPageAndKeysAndReportsTheTotal) {
  auto heard = std::make_shared<InfoTasksHeard>();
  manager_->SearchGroup("Pub", 0x1, {"k"}, 3, 20, std::make_shared<HeardSearch>(heard));
  SsoCall call = Take(kCmdGetGroupPublicInfo);
  // 1 = 2; 3 { 1 "Pub", 2 = 3, 3 = 20, 4 { 2 "", 99 { 1 "k" } } }: the key
  // without a value.
  EXPECT_EQ(GroupHex(call.body),
            improto_test::hexNorm("0802 1a13 0a03507562 1003 1814 2208 1200 9a0603 0a016b"));
  EXPECT_EQ(Logged("cmd: group_open_svc.get_group_public_info|req:"), 0u);
  Reply(call, SearchReply({Hit("g1", kGroupBobTinyId)}, 41));
  ASSERT_TRUE(Heard(*heard));
  ASSERT_EQ(heard->successes, 1);
  EXPECT_EQ(heard->total, 41u) << "the reply's total, not the page's size";
  ASSERT_EQ(heard->infos.size(), 1u);
  const GroupDetailInfo& g1 = heard->infos[0];
  EXPECT_EQ(g1.group, "g1");
  EXPECT_EQ(g1.owner, "bob");
  EXPECT_EQ(g1.memberNum, 4u);
  EXPECT_EQ(g1.customInfo.at("k"), "two") << "the last value of a key";
  EXPECT_FALSE(g1.lastMsg == Msg()) << "built from the empty server message";
}

TEST_F(GroupInfoTasksTest, ASecondHitWithACodeFailsTheSearch) {
  auto heard = std::make_shared<InfoTasksHeard>();
  manager_->SearchGroup("Pub", 0x1, {}, 0, 10, std::make_shared<HeardSearch>(heard));
  SsoCall call = Take(kCmdGetGroupPublicInfo);
  public_pb::GroupBasePublicInfo bad = Hit("g2", kGroupBobTinyId);
  bad.mutable_msg_cmd_error_code()->set_uint32_code(10019);
  bad.mutable_msg_cmd_error_code()->set_bytes_err_msg("hidden");
  Reply(call, SearchReply({Hit("g1", kGroupBobTinyId), bad}, 2));
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->failures, 1);
  EXPECT_EQ(heard->code, 10019);
  EXPECT_EQ(heard->text, "hidden");
}

TEST_F(GroupInfoTasksTest, ANoHitSearchAndAFailedConversionAreErrors) {
  {
    auto heard = std::make_shared<InfoTasksHeard>();
    manager_->SearchGroup("none", 0x1, {}, 0, 10, std::make_shared<HeardSearch>(heard));
    SsoCall call = Take(kCmdGetGroupPublicInfo);
    Reply(call, SearchReply({}, 0));
    ASSERT_TRUE(Heard(*heard));
    EXPECT_EQ(heard->code, 6003);
    EXPECT_EQ(heard->text, "no succ result");
  }
  {
    auto heard = std::make_shared<InfoTasksHeard>();
    manager_->SearchGroup("Pub", 0x1, {}, 0, 10, std::make_shared<HeardSearch>(heard));
    SsoCall call = Take(kCmdGetGroupPublicInfo);
    Reply(call, SearchReply({Hit("g1", 77)}, 1));
    SsoCall conversion = Take(kCmdTinyIdToUserId);
    ReplyError(conversion, 6012, "no answer");
    ASSERT_TRUE(Heard(*heard));
    EXPECT_EQ(heard->code, 6012);
    EXPECT_EQ(heard->text, "no answer");
  }
}

// --- pendency ---

pendency_pb::PendencyItem Pending(const std::string& group, uint64_t from, uint64_t to) {
  pendency_pb::PendencyItem item;
  item.set_bytes_group_id(group);
  item.set_uint64_from_tiny_id(from);
  item.set_uint64_to_tiny_id(to);
  item.set_uint64_add_time(1700000000);
  item.set_uint32_get_type(1);
  item.set_uint32_handle_status(2);
  item.set_uint32_handle_result(3);
  item.set_bytes_request_msg("let me in");
  item.set_bytes_tag9("nine");
  item.set_bytes_handled_msg("ok");
  item.set_bytes_tag11("eleven");
  item.set_bytes_tag12("twelve");
  item.set_bytes_auth_key("SECRETAUTH");
  return item;
}

TEST_F(GroupInfoTasksTest, PendencySendsItsThreeFieldsAndReportsTheItems) {
  auto heard = std::make_shared<InfoTasksHeard>();
  manager_->GetPendency(5, 10, std::make_shared<HeardPendency>(heard));
  SsoCall call = Take(kCmdGetPendency);
  // 1 = 10001 (alice), 3 = 5, 4 = 10; field 2 never.
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm("08914e 1805 200a"));
  pendency_pb::RspBody rsp;
  *rsp.add_rpt_msg_pendency_item() = Pending("g1", kGroupBobTinyId, 555);
  rsp.set_uint64_next_start_time(6);
  rsp.set_uint64_read_time_seq(7);
  rsp.set_uint32_unread_num(8);
  Reply(call, rsp.SerializeAsString());
  SsoCall conversion = Take(kCmdTinyIdToUserId);
  Reply(conversion, "");
  ASSERT_TRUE(Heard(*heard));
  ASSERT_EQ(heard->successes, 1);
  EXPECT_EQ(heard->meta.nextStartTime, 6u);
  EXPECT_EQ(heard->meta.readTimeSeq, 7u);
  EXPECT_EQ(heard->meta.unReadCnt, 8u);
  ASSERT_EQ(heard->items.size(), 1u);
  const GroupPendencyItem& item = heard->items[0];
  EXPECT_EQ(item.groupId, "g1");
  EXPECT_EQ(item.fromUser, "bob");
  EXPECT_EQ(item.toUser, "") << "555 has no identifier";
  EXPECT_EQ(item.addTime, 1700000000u);
  EXPECT_EQ(item.getType, 1u);
  EXPECT_EQ(item.handleStatus, 2u);
  EXPECT_EQ(item.handleResult, 3u);
  EXPECT_EQ(item.requestMsg, "let me in");
  EXPECT_EQ(item.tag9, "nine");
  EXPECT_EQ(item.handledMsg, "ok");
  EXPECT_EQ(item.tag11, "eleven");
  EXPECT_EQ(item.tag12, "twelve");
  EXPECT_EQ(item.auth, "SECRETAUTH");
  EXPECT_EQ(item.selfIdentifier, "alice");
  // The reply is dumped, without the authentication data.
  EXPECT_EQ(Logged("cmd:group_open_svc.get_pendency|rsp: "), 1u);
  EXPECT_EQ(Logged("cmd: group_open_svc.get_pendency|req: " + BytesToHexString(call.body)), 1u);
  EXPECT_EQ(Logged(BytesToHexString("SECRETAUTH")), 0u);
  EXPECT_EQ(Logged(BytesToHexString("let me in")), 1u);
}

TEST_F(GroupInfoTasksTest, APendencyReplyWithoutItemsIsNoSuccResult) {
  auto heard = std::make_shared<InfoTasksHeard>();
  manager_->GetPendency(0, 10, std::make_shared<HeardPendency>(heard));
  SsoCall call = Take(kCmdGetPendency);
  pendency_pb::RspBody rsp;
  rsp.set_uint64_next_start_time(6);
  Reply(call, rsp.SerializeAsString());
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->code, 6003);
  EXPECT_EQ(heard->text, "no succ result");
}

TEST_F(GroupInfoTasksTest, TheReportSendsTheTimeAndSucceeds) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->PendencyReport(9, std::make_shared<HeardNotify>(heard));
  SsoCall call = Take(kCmdReportPendency);
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm("08914e 1009"));
  Reply(call, "");
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->successes, 1);
  auto refused = std::make_shared<GroupHeard>();
  manager_->PendencyReport(9, std::make_shared<HeardNotify>(refused));
  SsoCall second = Take(kCmdReportPendency);
  report_pb::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(10004);
  rsp.mutable_msg_cmd_error_code()->set_bytes_err_msg("no");
  Reply(second, rsp.SerializeAsString());
  ASSERT_TRUE(Heard(*refused));
  EXPECT_EQ(refused->code, 10004);
  EXPECT_EQ(refused->text, "no");
}

}  // namespace
}  // namespace imcore::testing
