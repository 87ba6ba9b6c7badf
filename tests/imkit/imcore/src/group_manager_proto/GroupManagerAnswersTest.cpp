// The answers to join applications and invitations, the group's message
// sequence and the public information of groups.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/pbgen/commands/GroupSelection.h"
#include "tests/imkit/imcore/src/group_manager_proto/GroupTestSupport.h"

namespace imcore::testing {
namespace {

// --- answers ---

struct AnswerCase {
  const char* name;
  const char* command;
  uint32_t decision;
  const char* hex;
  const char* logged;  // the request as the log shows it
};

// 1 = 1; 2 { 1 "g1", 2 = 20, 3 = decision, 4 "auth", 5 = 7, 6 "ok", 7 "" };
// the log line leaves field 4 out.
const AnswerCase kAnswers[] = {
    {"JoinAccepted", "group_open_svc.handle_apply_join_group_request", 1,
     "0801 1216 0a026731 1014 1801 220461757468 2807 32026f6b 3a00",
     "080112100a02673110141801280732026f6b3a00"},
    {"JoinRefused", "group_open_svc.handle_apply_join_group_request", 0,
     "0801 1216 0a026731 1014 1800 220461757468 2807 32026f6b 3a00",
     "080112100a02673110141800280732026f6b3a00"},
    {"InviteAccepted", "group_open_svc.handle_invite_join_group_request", 1,
     "0801 1216 0a026731 1014 1801 220461757468 2807 32026f6b 3a00",
     "080112100a02673110141801280732026f6b3a00"},
};

void StartAnswer(GroupManager* m, const std::string& command, const std::string& user,
                 uint32_t decision, std::shared_ptr<GroupHeard> heard) {
  auto cb = std::make_shared<HeardNotify>(std::move(heard));
  if (command == kCmdHandleJoinRequest) {
    m->HandleJoinRequest("g1", user, "ok", "", decision, 7, "auth", cb);
  } else {
    m->HandleInviteRequest("g1", user, "ok", "", decision, 7, "auth", cb);
  }
}

class AnswerTest : public GroupManagerTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, SendsEveryFieldAndLogsNoAuthentication) {
  const AnswerCase& answer = GetParam();
  auto heard = std::make_shared<GroupHeard>();
  StartAnswer(manager_, answer.command, "bob", answer.decision, heard);
  SsoCall call = Take(answer.command);
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm(answer.hex));
  EXPECT_EQ(call.timeout, 0u);
  EXPECT_EQ(Logged(std::string("cmd: ") + answer.command + "|req: " + answer.logged), 1u);
  EXPECT_EQ(Logged("61757468"), 0u) << "the authentication data stays out of the log";
  Reply(call, "");
  EXPECT_EQ(heard->successes, 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupManagerTest, AnAnswerForAnUnknownUserIsRefusedUnsent) {
  for (const char* command : {kCmdHandleJoinRequest, kCmdHandleInviteRequest}) {
    auto heard = std::make_shared<GroupHeard>();
    StartAnswer(manager_, command, "zed", 1, heard);
    SsoCall conversion = Take(kCmdUserIdToTinyId);
    Reply(conversion, "");
    EXPECT_EQ(heard->failures, 1);
    EXPECT_EQ(heard->code, 6011);
    EXPECT_EQ(heard->text, "to user invalid");
    EXPECT_EQ(env_.SsoCount(), 0u) << command;
  }
  EXPECT_EQ(Logged("UserIdToTinyId failed: zed"), 2u);
}

TEST_F(GroupManagerTest, AnAnswersReplyFailsAsTheFrameSays) {
  struct Case {
    const char* command;
    std::string reply;
    int code;
    std::string text;
  };
  // 1 { 1 = 10004, 2 "nope" }.
  const std::string refused = GroupBytes("0a0908944e12046e6f7065");
  for (const Case& c : {Case{kCmdHandleJoinRequest, GroupBytes("0fffff"), 6001, "parse resp failed"},
                        Case{kCmdHandleInviteRequest, GroupBytes("0fffff"), 6001, "parse resp failed"},
                        Case{kCmdHandleJoinRequest, refused, 10004, "nope"}}) {
    auto heard = std::make_shared<GroupHeard>();
    StartAnswer(manager_, c.command, "bob", 1, heard);
    SsoCall call = Take(c.command);
    Reply(call, c.reply);
    EXPECT_EQ(heard->failures, 1);
    EXPECT_EQ(heard->code, c.code);
    EXPECT_EQ(heard->text, c.text);
  }
}

// --- the message sequence ---

std::string SeqReply(std::optional<uint32_t> next, std::optional<uint32_t> read) {
  group_info::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
  auto* base = rsp.mutable_msg_subcmd0x1_rsp_body()->add_rpt_msg_group_base_info();
  base->set_bytes_group_id("g1");
  if (next) base->set_uint32_next_msg_seq(*next);
  if (read) rsp.mutable_msg_subcmd0x8_rsp_body()->mutable_msg_self_info()->set_uint32_read_msg_seq(*read);
  return rsp.SerializeAsString();
}

// A signed-in user with a store on disk, so that the sequence writes can
// be read back.
class MsgSeqStoreTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    // A store of this process's own: test processes run side by side.
    identifier_ = "seqalice" + std::to_string(getpid());
    RemoveStore();
    ASSERT_TRUE(ctx().InitUser(1400000001, "884", "1400000001", identifier_, "10001", "a2-bytes", "", "",
                               nullptr, FriendshipProxyConfig(), GroupAssistantConfig(), nullptr));
    ASSERT_TRUE(PumpUntil([&] { return !env_.LoginStatuses().empty(); }));
    user_ = ctx().GetUserImp(identifier_);
    SsoCall keys;
    ASSERT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &keys));
    keys.closure->OnError(6012, "not answered in tests");
    keys.closure->Release();
    ASSERT_NE(user_->GetMsgManager()->GetMsgStore(), nullptr);
  }
  void TearDown() override {
    user_.reset();
    CoreTest::TearDown();
    RemoveStore();
  }
  void RemoveStore() {
    const std::string base = ::testing::TempDir() + "/" + identifier_ + "_v4.msgstore";
    for (const char* side : {"", "-wal", "-shm", "-journal"}) std::remove((base + side).c_str());
  }
  // What the store holds for g1 once every write posted so far is done.
  GroupSeqTable::SeqPair Stored() {
    MsgManager* mm = user_->GetMsgManager();
    mm->StoreGroupMsgReadedSeq("barrier", 1);
    GroupSeqTable stored;
    C2CReadTimeTable times;
    // The writes run on the "IO" queue, which does not wake the main loop.
    EXPECT_TRUE(PollUntil([&] {
      return mm->GetMsgStore()->ReadAllMsgSeq(stored, times) && stored.Contains("barrier");
    }));
    return stored.Get("g1");
  }
  std::string identifier_;
  std::shared_ptr<UserImp> user_;
};

struct SeqCase {
  const char* name;
  GroupSeqTable::SeqPair before;
  std::string reply;
  GroupSeqTable::SeqPair after;
  GroupSeqTable::SeqPair written;  // 0: not written
};

const SeqCase kSeqCases[] = {
    // The latest follows the service down; the read sequence never goes down.
    {"LatestDown", {7, 4}, SeqReply(5, 3), {4, 4}, {4, 0}},
    {"ReadUp", {4, 1}, SeqReply(5, 3), {4, 3}, {0, 3}},
    // Without a next sequence the latest stays; the read one still applies.
    {"NoNextSequence", {7, 1}, SeqReply(std::nullopt, 3), {7, 3}, {0, 3}},
};

class MsgSeqTest : public MsgSeqStoreTest, public ::testing::WithParamInterface<SeqCase> {};

TEST_P(MsgSeqTest, TheTableAndTheStoreTakeWhatChanged) {
  const SeqCase& c = GetParam();
  GroupSeqTable* table = GetGroupSeqCache(user_->GetMsgManager());
  table->GetOrAdd("g1", [&](GroupSeqTable::SeqPair& p) { p = c.before; });
  int successes = 0;
  int failures = 0;
  EXPECT_TRUE(user_->GetGroupMgr()->GetMsgSeq(
      "g1", [&] { ++successes; }, [&](int, const std::string&) { ++failures; }));
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso(kCmdGetGroupInfo, &call));
  // 1 = 9; 2 { 1 "g1", 2 { 8 = 0, 19 {} } }; 5 { 1 "g1", 2 { 4 = 0 } }.
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm("0809 120b 0a026731 1205 4000 9a0100 2a08 0a026731 12022000"));
  call.closure->OnSuccess(c.reply);
  call.closure->Release();
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(table->Get("g1"), c.after);
  EXPECT_EQ(Stored(), c.written);
}

INSTANTIATE_TEST_SUITE_P(Sequences, MsgSeqTest, ::testing::ValuesIn(kSeqCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupManagerTest, ASequenceQueryFailsWithItsOwnTextsAndTheServersPairAsItIs) {
  struct Case {
    std::string reply;
    bool transport;
    int code;
    std::string text;
  };
  for (const Case& c : {Case{GroupBytes("0fffff"), false, 6001, "ParseFromArray failed"},
                        Case{GroupBytes("0a0908944e12046e6f7065"), false, 10004, "nope"},
                        Case{"", true, 6206, "timed out"}}) {
    GetGroupSeqCache(user_->GetMsgManager())->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {7, 4}; });
    int successes = 0;
    int code = 0;
    std::string text;
    manager_->GetMsgSeq(
        "g1", [&] { ++successes; },
        [&](int c2, const std::string& t) {
          code = c2;
          text = t;
        });
    SsoCall call = Take(kCmdGetGroupInfo);
    if (c.transport) {
      ReplyError(call, c.code, c.text);
    } else {
      Reply(call, c.reply);
    }
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(GetGroupSeqCache(user_->GetMsgManager())->Get("g1"), (GroupSeqTable::SeqPair{7, 4}));
  }
}

// --- public information ---

group_public::GroupBasePublicInfo PublicItem(const std::string& id, uint64_t owner) {
  group_public::GroupBasePublicInfo item;
  item.set_bytes_group_id(id);
  item.set_bytes_group_name("name of " + id);
  item.set_bytes_group_type("Public");
  item.set_uint32_create_time(1700000000);
  if (owner != 0) item.set_uint64_owner_tiny_id(owner);
  item.set_uint32_member_num(3);
  item.set_uint32_max_member_num(200);
  item.set_bytes_introduction("intro");
  item.set_bytes_face_url("face");
  item.set_uint32_add_option(2);
  item.set_uint32_online_member_num(1);
  return item;
}

std::string PublicReply(const std::vector<group_public::GroupBasePublicInfo>& items) {
  group_public::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
  auto* sub = rsp.mutable_msg_sub_cmd0x1_rsp_body();
  for (const auto& item : items) *sub->add_rpt_msg_group_base_public_info() = item;
  return rsp.SerializeAsString();
}

TEST_F(GroupManagerTest, PublicInformationNamesOwnersAndKeepsTheLaterValueOfAKey) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupPublicInfoV2({"g1", "g2"}, 0x1 | 0x4, {"k"}, std::make_shared<HeardGroupInfos>(heard));
  SsoCall call = Take(kCmdGetGroupPublicInfo);
  // 1 = 1; 2 { 1 "g1", 1 "g2", 2 { 2 "", 5 = 1, 99 { 1 "k" } } }.
  EXPECT_EQ(GroupHex(call.body),
            improto_test::hexNorm("0801 1214 0a026731 0a026732 120a 1200 2801 9a0603 0a016b"));
  auto first = PublicItem("g1", kGroupBobTinyId);
  for (const char* value : {"early", "late"}) {
    auto* entry = first.add_rpt_msg_app_defined_data();
    entry->set_bytes_key("k");
    entry->set_bytes_value(value);
  }
  // The second group's owner is missing.
  Reply(call, PublicReply({first, PublicItem("g2", 0)}));
  ASSERT_EQ(heard->successes, 1);
  ASSERT_EQ(heard->infos.size(), 2u);
  const GroupDetailInfo& one = heard->infos[0];
  EXPECT_EQ(one.group, "g1");
  EXPECT_EQ(one.groupName, "name of g1");
  EXPECT_EQ(one.groupType, "Public");
  EXPECT_EQ(one.createTime, 1700000000u);
  EXPECT_EQ(one.ownerTinyId, kGroupBobTinyId);
  EXPECT_EQ(one.owner, "bob");
  EXPECT_EQ(one.memberNum, 3u);
  EXPECT_EQ(one.maxMemberNum, 200u);
  EXPECT_EQ(one.introduction, "intro");
  EXPECT_EQ(one.faceURL, "face");
  EXPECT_EQ(one.addOpt, 2u);
  EXPECT_EQ(one.onlineMemberNum, 1u);
  EXPECT_EQ(one.customInfo, (std::map<std::string, std::string>{{"k", "late"}}));
  EXPECT_TRUE(one.notification.empty()) << "not a public field";
  EXPECT_EQ(heard->infos[1].group, "g2");
  EXPECT_TRUE(heard->infos[1].owner.empty());
}

TEST_F(GroupManagerTest, AnItemErrorOrNoItemFailsThePublicInformation) {
  auto failing = PublicItem("g2", kGroupBobTinyId);
  failing.mutable_msg_cmd_error_code()->set_uint32_code(10010);
  failing.mutable_msg_cmd_error_code()->set_bytes_err_msg("no such group");
  struct Case {
    std::string reply;
    int code;
    std::string text;
  };
  for (const Case& c : {Case{PublicReply({PublicItem("g1", kGroupBobTinyId), failing,
                                          PublicItem("g3", kGroupCarolTinyId)}),
                             10010, "no such group"},
                        Case{PublicReply({}), 6003, "no succ result"},
                        Case{GroupBytes("0fffff"), 6001, "parse response failed"}}) {
    auto heard = std::make_shared<GroupHeard>();
    manager_->GetGroupPublicInfoV2({"g1", "g2", "g3"}, 0, {}, std::make_shared<HeardGroupInfos>(heard));
    SsoCall call = Take(kCmdGetGroupPublicInfo);
    Reply(call, c.reply);
    EXPECT_EQ(heard->successes, 0);
    EXPECT_EQ(heard->failures, 1);
    EXPECT_EQ(heard->code, c.code);
    EXPECT_EQ(heard->text, c.text);
    EXPECT_EQ(env_.SsoCount(), 0u) << "no conversion is asked";
  }
}

TEST_F(GroupManagerTest, PublicInformationWithTheSettingsSendsAnEmptyFilterForNoFlags) {
  GroupAssistantConfig config;
  config.group_flags = 0;
  user_->GetGroupAssistant()->SetConfig(config);
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupPublicInfo({"g1"}, std::make_shared<HeardGroupInfos>(heard));
  SsoCall call = Take(kCmdGetGroupPublicInfo);
  // The settings keep 0x8, which has no public field: 2 { 1 "g1", 2 {} }.
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm("0801 1206 0a026731 1200"));
  Reply(call, PublicReply({PublicItem("g1", kGroupAliceTinyId)}));
  ASSERT_EQ(heard->successes, 1);
  EXPECT_EQ(heard->infos[0].owner, "alice");
}

}  // namespace
}  // namespace imcore::testing
