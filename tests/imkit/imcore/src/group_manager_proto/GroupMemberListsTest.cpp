#include <gtest/gtest.h>

#include <functional>

#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "svccmd_group_open_svc_get_group_info.pb.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "tests/imkit/imcore/src/group_manager_proto/GroupTestSupport.h"

namespace imcore::testing {
namespace {

namespace gi = corvane::im::im_service::get_group_info;

// A reply page: next cursor, then members (tiny id, join time, role, name
// card, custom entries).
struct PageMember {
  uint64_t tinyId;
  uint32_t joinTime;
  uint32_t role;
  std::string nameCard;
  std::vector<std::pair<std::string, std::string>> custom;
};

std::string Page(uint64_t next, const std::vector<PageMember>& members) {
  gi::RspBody rsp;
  rsp.set_uint32_sub_cmd(2);
  auto* sub = rsp.mutable_msg_subcmd0x2_rsp_body();
  sub->set_bytes_group_id("g1");
  sub->set_uint64_next_seq(next);
  for (const PageMember& m : members) {
    auto* out = sub->add_rpt_msg_group_member_info();
    out->set_uint64_member_tiny_id(m.tinyId);
    out->set_uint32_join_time(m.joinTime);
    out->set_uint32_role(m.role);
    out->set_uint32_msg_flag(1);
    out->set_uint32_shutup_time(9);
    out->set_bytes_name_card(m.nameCard);
    for (const auto& [key, value] : m.custom) {
      auto* entry = out->add_rpt_msg_app_defined_data();
      entry->set_bytes_key(key);
      entry->set_bytes_value(value);
    }
  }
  return rsp.SerializeAsString();
}

class MemberListTest : public GroupManagerTest {
 protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    user_->GetIdCvt()->Put(GroupAccount("alice"), 10001);
  }
  // The member filter of a recorded list request.
  static gi::GroupMemberInfo FilterOf(const SsoCall& call) {
    gi::ReqBody req;
    EXPECT_TRUE(req.ParseFromString(call.body));
    return req.msg_subcmd0x2_req_body().msg_member_info_filter();
  }
};

// --- requests, byte for byte ---

struct ListRequest {
  const char* name;
  // Member flags and tags of the user's group settings (whole list only).
  uint64_t settingsFlags;
  std::vector<std::string> settingsTags;
  std::function<void(GroupManager*, std::shared_ptr<GroupHeard>)> start;
  const char* hex;
};

const ListRequest kListRequests[] = {
    // Default settings: join time (2), role (5), silence (6), name card (8);
    // 1 = 2; 3 { 1 "g1", 2 { 1 = 0, 2 = 0, 5 = 0, 6 = 0, 8 "" } }.
    {"WholeListDefaults", 0xffffffffu, {},
     [](GroupManager* m, auto heard) { m->GetGroupMembers("g1", std::make_shared<HeardMembers>(heard)); },
     "0802 1a10 0a026731 120a 0800 1000 2800 3000 4200"},
    // Flags 1 | 2 | 4: flag 2 adds nothing, flag 4 nothing to the whole
    // list; tag "k" twice is sent once with an empty value (40 { 1 "k", 2 "" }).
    {"WholeListTagsOnceWithValue", 0x7, {"k", "k"},
     [](GroupManager* m, auto heard) { m->GetGroupMembers("g1", std::make_shared<HeardMembers>(heard)); },
     "0802 1a12 0a026731 120c 0800 1000 c202050a016b1200"},
    // One page from cursor 77 with flags 1 | 2 | 4: field 4 is asked for;
    // tags in order, duplicates kept, key only.
    {"OnePageTagsInOrder", 0xffffffffu, {},
     [](GroupManager* m, auto heard) {
       m->GetGroupMembersV2("g1", 0x7, {"b", "a", "b"}, 77, std::make_shared<HeardMemberPage>(heard));
     },
     "0802 1a1e 0a026731 1218 084d 1000 2000 c202030a0162 c202030a0161 c202030a0162"},
    // Filter 0 sends what the one-page read sends.
    {"FilterZero", 0xffffffffu, {},
     [](GroupManager* m, auto heard) {
       m->GetGroupMembersByFilter("g1", 0x7, 0, {"b", "a", "b"}, 77, std::make_shared<HeardMemberPage>(heard));
     },
     "0802 1a1e 0a026731 1218 084d 1000 2000 c202030a0162 c202030a0161 c202030a0162"},
    // Filter 1 | 4: 3 { 1 = 1, 3 = 1 }.
    {"FilterOneAndFour", 0xffffffffu, {},
     [](GroupManager* m, auto heard) {
       m->GetGroupMembersByFilter("g1", 0, 5, {}, 0, std::make_shared<HeardMemberPage>(heard));
     },
     "0802 1a0e 0a026731 12020800 1a0408011801"},
};

class ListRequestTest : public MemberListTest, public ::testing::WithParamInterface<ListRequest> {};

TEST_P(ListRequestTest, SendsTheBodyOfTheTable) {
  const ListRequest& request = GetParam();
  GroupAssistantConfig config;
  config.member_flags = request.settingsFlags;
  config.member_custom = request.settingsTags;
  user_->GetGroupAssistant()->SetConfig(config);
  auto heard = std::make_shared<GroupHeard>();
  request.start(manager_, heard);
  SsoCall call = Take(kCmdGetGroupInfo);
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm(request.hex));
  EXPECT_EQ(call.timeout, 0u);
}

INSTANTIATE_TEST_SUITE_P(Queries, ListRequestTest, ::testing::ValuesIn(kListRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// --- replies ---

TEST_F(MemberListTest, TheWholeListFollowsTheCursorsAndReportsOnce) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupMembers("g1", std::make_shared<HeardMembers>(heard));
  const std::vector<std::vector<PageMember>> pages = {
      {{10001, 100, 400, "Al", {{"Tag_a", "red"}, {"Tag_a", "blue"}}}},
      {{kGroupBobTinyId, 200, 200, "", {}}, {kGroupCarolTinyId, 300, 200, "C", {}}},
      {}};
  const uint64_t cursors[] = {0, 31, 57};
  const uint64_t next[] = {31, 57, 0};
  for (size_t i = 0; i < 3; ++i) {
    SsoCall call = Take(kCmdGetGroupInfo);
    EXPECT_EQ(FilterOf(call).uint64_member_tiny_id(), cursors[i]) << "page " << i;
    EXPECT_EQ(heard->calls(), 0) << "nothing between pages";
    Reply(call, Page(next[i], pages[i]));
  }
  ASSERT_EQ(heard->successes, 1);
  ASSERT_EQ(heard->members.size(), 3u);
  const MemberInfo& alice = heard->members[0];
  EXPECT_EQ(alice.member, "alice");
  EXPECT_EQ(alice.joinTime, 100u);
  EXPECT_EQ(alice.role, 400u);
  EXPECT_EQ(alice.msgFlag, 1u);
  EXPECT_EQ(alice.silentUntil, 9u);
  EXPECT_EQ(alice.nameCard, "Al");
  EXPECT_EQ(alice.customInfo, (std::map<std::string, std::string>{{"Tag_a", "red"}}))
      << "the first entry of a key wins";
  EXPECT_EQ(heard->members[1].member, "bob");
  EXPECT_EQ(heard->members[2].member, "carol");
  EXPECT_EQ(Logged("member list finish: group=g1 next=0"), 1u);
}

TEST_F(MemberListTest, AReplyThatRepeatsACursorFailsInsteadOfLooping) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupMembers("g1", std::make_shared<HeardMembers>(heard));
  SsoCall first = Take(kCmdGetGroupInfo);
  Reply(first, Page(31, {{kGroupBobTinyId, 1, 1, "", {}}}));
  SsoCall second = Take(kCmdGetGroupInfo);
  Reply(second, Page(31, {{kGroupCarolTinyId, 1, 1, "", {}}}));
  EXPECT_EQ(heard->failures, 1);
  EXPECT_EQ(heard->code, 6003);
  EXPECT_EQ(heard->text, "paging made no progress");
  EXPECT_EQ(env_.SsoCount(), 0u) << "no third request";
}

TEST_F(MemberListTest, BadBytesAndServerCodesFailTheRead) {
  auto parse = std::make_shared<GroupHeard>();
  manager_->GetGroupMembersV2("g1", 0, {}, 0, std::make_shared<HeardMemberPage>(parse));
  SsoCall call = Take(kCmdGetGroupInfo);
  Reply(call, GroupBytes("0fffff"));
  EXPECT_EQ(parse->code, 6001);
  EXPECT_EQ(parse->text, "parse response failed");

  auto server = std::make_shared<GroupHeard>();
  manager_->GetGroupMembers("g1", std::make_shared<HeardMembers>(server));
  call = Take(kCmdGetGroupInfo);
  Reply(call, GroupBytes("0a0908944e12046e6f7065"));
  EXPECT_EQ(server->failures, 1);
  EXPECT_EQ(server->code, 10004);
  EXPECT_EQ(server->text, "nope");
}

TEST_F(MemberListTest, AMemberWithoutIdentifierIsLeftOut) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupMembersV2("g1", 0, {}, 0, std::make_shared<HeardMemberPage>(heard));
  SsoCall call = Take(kCmdGetGroupInfo);
  Reply(call, Page(44, {{kGroupBobTinyId, 1, 1, "", {}}, {50001, 2, 2, "", {}}}));
  // The service knows no account for 50001.
  SsoCall conversion = Take(kCmdTinyIdToUserId);
  corvane::im::im_service::im_open::tinyid_to_userid::RspBody none;
  none.mutable_msg_cmd_error_code()->set_uint32_code(0);
  Reply(conversion, none.SerializeAsString());
  ASSERT_EQ(heard->successes, 1);
  EXPECT_EQ(heard->nextSeq, 44u);
  ASSERT_EQ(heard->members.size(), 1u);
  EXPECT_EQ(heard->members[0].member, "bob");
}

TEST_F(MemberListTest, AFailedConversionFailsThePage) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupMembers("g1", std::make_shared<HeardMembers>(heard));
  SsoCall call = Take(kCmdGetGroupInfo);
  Reply(call, Page(0, {{50001, 2, 2, "", {}}}));
  SsoCall conversion = Take(kCmdTinyIdToUserId);
  ReplyError(conversion, 6206, "timed out");
  EXPECT_EQ(heard->failures, 1);
  EXPECT_EQ(heard->code, 6206);
  EXPECT_EQ(Logged("TinyIdToUserId failed: 6206"), 1u);
}

TEST_F(MemberListTest, AReplyWithoutPageIsAnEmptyLastPage) {
  auto whole = std::make_shared<GroupHeard>();
  manager_->GetGroupMembers("g1", std::make_shared<HeardMembers>(whole));
  SsoCall call = Take(kCmdGetGroupInfo);
  Reply(call, "");
  EXPECT_EQ(whole->successes, 1);
  EXPECT_TRUE(whole->members.empty());

  auto page = std::make_shared<GroupHeard>();
  manager_->GetGroupMembersByFilter("g1", 0, 1, {}, 5, std::make_shared<HeardMemberPage>(page));
  call = Take(kCmdGetGroupInfo);
  Reply(call, "");
  EXPECT_EQ(page->successes, 1);
  EXPECT_EQ(page->nextSeq, 0u);
  EXPECT_TRUE(page->members.empty());
}

}  // namespace
}  // namespace imcore::testing
