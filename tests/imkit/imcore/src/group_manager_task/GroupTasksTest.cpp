// Creating a group and listing the user's groups, as the group manager
// runs them: the request bytes, the reply handling and what they change
// locally.
#include <gtest/gtest.h>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_task/CreateGroupTask.h"
#include "imkit/imcore/src/group_manager_task/GetGroupListTask.h"
#include "imkit/imcore/src/session/Session.h"
#include "svccmd_group_open_svc_create_group.pb.h"
#include "svccmd_group_open_svc_get_group_list.pb.h"
#include "tests/imkit/imcore/src/group_manager_proto/GroupTestSupport.h"

namespace imcore::testing {
namespace {

namespace create_pb = corvane::im::im_service::create_group;
namespace list_pb = corvane::im::im_service::get_group_list;

class GroupTasksTest : public GroupManagerTest {
 protected:
  // Callbacks arrive while PumpUntil runs, so a test waits here before it reads the results.
  // Wrapped in ASSERT_TRUE, a callback that does not come ends the test there instead of comparing
  // values nobody filled in.
  bool Heard(GroupHeard& heard) {
    return PumpUntil([&] { return heard.calls() > 0; });
  }
  MsgManager* mm() { return user_->GetMsgManager(); }
};

// --- creation ---

struct CreationCase {
  const char* name;
  // Works on a fresh CreateGroupParam, so a field it leaves alone keeps its default and shows how
  // the default is sent.
  std::function<void(CreateGroupParam&)> fill;
  // Expected request body, passed through hexNorm before the comparison; the spaces set the fields
  // apart for the reader.
  const char* hex;
};

// Role 0 stands for "no role": bob's record below has no field 2, while carol's 300 is sent as 10
// ac02 (300 = 2 * 128 + 44, low seven bits first).
NewGroupMemberInfo Member(const std::string& id, int32_t role = 0,
                          std::map<std::string, std::string> custom = {}) {
  NewGroupMemberInfo m;
  m.identifier = id;
  m.role = role;
  m.customInfo = std::move(custom);
  return m;
}

// The lengths follow from the parts. In the first case 1220 announces 32 bytes: 9 for the type, 3
// for the name, 4 for bob and 16 for carol. Carol's 1a0e holds 14: 2 for the id, 3 for the role
// and 9 for the custom entry, whose tag c202 is field 40 with wire type 2 (40 * 8 + 2 = 322). A
// changed field means recounting each length around it.
const CreationCase kCreations[] = {
    // 1 = 1; 2 { 1 "Private", 2 "n", 3 { 1 = 20 }, 3 { 1 = 10, 2 = 300,
    // 40 { 1 "k", 2 "v" } } }: a role only when not 0.
    {"MembersInOrder",
     [](CreateGroupParam& p) {
       p.groupType = "Private";
       p.groupName = "n";
       p.members = {Member("bob"), Member("carol", 300, {{"k", "v"}})};
     },
     "0801 1220 0a0750726976617465 12016e 1a020814 1a0e 080a 10ac02 c20206 0a016b 120176"},
    // Fields 4 to 7 when not empty, 8 with add option 0 because it is
    // switched on, 9 when not 0, then the custom fields in 40; an empty
    // name is still field 2.
    {"EveryField",
     [](CreateGroupParam& p) {
       p.groupType = "T";
       p.notification = "a";
       p.introduction = "b";
       p.faceURL = "c";
       p.groupId = "g";
       p.setAddOpt = 1;
       p.addOpt = 0;
       p.maxMemberNum = 5;
       p.customInfo = {{"x", "y"}};
     },
     "0801 121e 0a0154 1200 220161 2a0162 320163 3a0167 4000 4805 c20206 0a0178 120179"},
    // Nothing optional: no field 8 whatever the add option says without
    // the switch, no 9 for 0.
    {"OnlyTypeAndName",
     [](CreateGroupParam& p) {
       p.addOpt = 7;
       p.maxMemberNum = 0;
     },
     "0801 1204 0a00 1200"},
};

// GroupTasksTest is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class CreationRequestTest : public GroupTasksTest,
                            public ::testing::WithParamInterface<CreationCase> {};

// Passes the filled parameter object itself, and the create request is taken without answering a
// conversion first, unlike the test with "zed" below. The request is then failed on purpose: that
// ends the task and shows that the error pair reaches the callback unchanged.
TEST_P(CreationRequestTest, SendsTheRecordAsTheTableSays) {
  CreateGroupParam param;
  GetParam().fill(param);
  // Shared by the test and the callback object, so the results stay readable here whichever of the
  // two lets go first.
  auto heard = std::make_shared<GroupHeard>();
  manager_->CreateGroup(param, std::make_shared<HeardCreate>(heard));
  SsoCall call = Take(kCmdCreateGroup);
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm(GetParam().hex));
  EXPECT_EQ(call.timeout, 0u);
  ReplyError(call, 6206, "timed out");
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->code, 6206);
  EXPECT_EQ(heard->text, "timed out");
}

// gtest accepts letters, digits and underscores in a parameter name and wants the names unique,
// which is why the cases carry names of this form.
INSTANTIATE_TEST_SUITE_P(Records, CreationRequestTest, ::testing::ValuesIn(kCreations),
                         [](const auto& info) { return std::string(info.param.name); });

// The overload with plain identifiers has to turn them into tiny ids first, so two requests are
// answered in order: the conversion, then the creation. Zed is left out with a log line and does
// not fail the whole creation.
TEST_F(GroupTasksTest, AMemberWithoutTinyIdIsDroppedAndTheGroupStillCreated) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->CreateGroup("Private", {"zed", "bob"}, "n", std::make_shared<HeardCreate>(heard));
  // The service knows no account "zed".
  SsoCall conversion = Take(kCmdUserIdToTinyId);
  // Empty bytes parse as a message with nothing set, so this reply names nobody. Bob's 20 in the
  // next request therefore comes from somewhere else than this reply.
  Reply(conversion, "");
  // Length 0x10 = 16: 9 bytes for the type, 3 for the name and 4 for bob alone.
  SsoCall call = Take(kCmdCreateGroup);
  // Only bob: 3 { 1 = 20 }.
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm("0801 1210 0a0750726976617465 12016e 1a020814"));
  EXPECT_EQ(Logged("member identifier not found: zed"), 1u);
  Reply(call, "");
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->successes, 1) << "an empty reply is code 0";
}

// Tells a failed conversion request from one that answers without the account: here the error goes
// straight to the caller and the creation stops.
TEST_F(GroupTasksTest, AFailedConversionReportsItsErrorAndSendsNothing) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->CreateGroup("Private", {"zed"}, "n", std::make_shared<HeardCreate>(heard));
  SsoCall conversion = Take(kCmdUserIdToTinyId);
  ReplyError(conversion, 6012, "no answer");
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->code, 6012);
  EXPECT_EQ(heard->text, "no answer");
  // The conversion was sent and yet the count is 0, so taken requests are not counted; a create
  // request sent after the failure would make it 1.
  EXPECT_EQ(env_.SsoCount(), 0u);
}

// Sets the group id for failure codes too, so the cases can show what is done with it despite the
// error. An empty text or key leaves its field unset instead of storing an empty string.
std::string CreateReply(uint32_t code, const std::string& text, const std::string& groupId,
                        const std::string& key) {
  create_pb::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(code);
  if (!text.empty()) rsp.mutable_msg_cmd_error_code()->set_bytes_err_msg(text);
  rsp.mutable_msg_sub_cmd0x1_rsp_body()->set_bytes_group_id(groupId);
  if (!key.empty()) rsp.mutable_msg_sub_cmd0x1_rsp_body()->set_bytes_long_polling_key(key);
  return rsp.SerializeAsString();
}

struct CreationReply {
  const char* name;
  std::string bytes;
  int successes;
  // Compared, like the text, when no success is expected; the success rows leave 0 and "" here.
  int code;
  std::string text;
  // Whether the group is long polled after the reply.
  bool polling;
  // Whether the entry for g9 in the sequence table, put there before the request, is gone after
  // the reply.
  bool cookieCleared;
};

// Two separate decisions show here. Polling needs a key and code 0 or 10025, so 10004 with a key
// does not poll. The sequence entry is dropped for code 0 alone, so 10025 polls but keeps it. The
// last row cannot be parsed: 0f is field 1 with wire type 7, which protobuf does not have.
const CreationReply kCreationReplies[] = {
    {"SuccessWithKey", CreateReply(0, "", "g9", "key"), 1, 0, "", true, true},
    {"SuccessWithoutKey", CreateReply(0, "", "g9", ""), 1, 0, "", false, true},
    // A taken id with a key still polls and still fails.
    {"TakenIdWithKey", CreateReply(10025, "in use", "g9", "key"), 0, 10025, "in use", true, false},
    {"OtherCodeWithKey", CreateReply(10004, "no", "g9", "key"), 0, 10004, "no", false, false},
    {"BadBytes", improto_test::bytesFromHex("0fffff"), 0, 6001, "parse rsp failed", false, false},
};

class CreationReplyTest : public GroupTasksTest,
                          public ::testing::WithParamInterface<CreationReply> {};

TEST_P(CreationReplyTest, ReportsAndChangesWhatTheReplySays) {
  const CreationReply& reply = GetParam();
  // Seeds the entry so that its removal can be seen. Without it Contains would be false in every
  // row, and the rows that expect it to stay would fail.
  GetGroupSeqCache(mm())->GetOrAdd("g9", [](GroupSeqTable::SeqPair& p) { p = {3, 3}; });
  auto heard = std::make_shared<GroupHeard>();
  manager_->CreateGroup("Private", {"bob"}, "n", std::make_shared<HeardCreate>(heard));
  SsoCall call = Take(kCmdCreateGroup);
  Reply(call, reply.bytes);
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->successes, reply.successes);
  if (reply.successes == 1) {
    EXPECT_EQ(heard->groupId, "g9");
  } else {
    EXPECT_EQ(heard->code, reply.code);
    EXPECT_EQ(heard->text, reply.text);
  }
  EXPECT_EQ(mm()->IsLongPollingGroup("g9"), reply.polling);
  EXPECT_EQ(GetGroupSeqCache(mm())->Contains("g9"), !reply.cookieCleared);
}

INSTANTIATE_TEST_SUITE_P(Replies, CreationReplyTest, ::testing::ValuesIn(kCreationReplies),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the group list ---

constexpr const char* kHexBasicList = "0801 120f 0a0d 0a00 2801 3801 a20104 1800 2001";

// The settings are filled with flags and a key "t" that the basic query must not pick up: the
// expected bytes have no field 40. The 13 filter bytes are 2 + 2 + 2 for fields 1, 5 and 7, and 7
// for field 20 with its two self fields.
TEST_F(GroupTasksTest, BasicOnlyAsksTheFixedFieldsWhateverTheSettings) {
  GroupAssistantConfig config;
  config.group_flags = 0x1 | 0x80 | 0x8000;
  config.group_custom = {"t"};
  user_->GetGroupAssistant()->SetConfig(config);
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupList(1, std::make_shared<HeardGroupList>(heard));
  SsoCall call = Take(kCmdGetGroupList);
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm(kHexBasicList));
  ReplyError(call, 6206, "timed out");
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->code, 6206);
}

// The first argument 0 asks for the full list. Compared with the basic query the filter gains
// field 2, the self fields 2, 5 and 6, and an entry in field 40 for the key "t". The filter grows
// from 13 to 29 bytes: 8 for the plain fields, 13 for field 20 and 8 for field 40.
TEST_F(GroupTasksTest, TheFullListAsksTheSettingsFieldsKeysAndSelfFields) {
  GroupAssistantConfig config;
  // 0x80 and 0x8000 have no list field; 0x8 is kept by the settings.
  config.group_flags = 0x1 | 0x80 | 0x8000 | 0x10000;
  config.group_custom = {"t"};
  user_->GetGroupAssistant()->SetConfig(config);
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupList(0, std::make_shared<HeardGroupList>(heard));
  SsoCall call = Take(kCmdGetGroupList);
  // Filter: 1 "", 2 "", 5 = 1, 7 = 1, 20 { 2 = 1, 3 = 0, 4 = 1, 5 = 1,
  // 6 = 1 }, 40 { 1 "t", 2 "" }.
  EXPECT_EQ(GroupHex(call.body),
            improto_test::hexNorm("0801 121f 0a1d 0a00 1200 2801 3801 a2010a 1001 1800 2001 2801 3001 "
                                  "c20205 0a0174 1200"));
  Reply(call, "");
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->successes, 1);
}

// The numbers differ from one another, so a value read from the wrong field is noticed. Without a
// next sequence or with an empty key the field stays unset, which differs from sending 0 or "".
list_pb::GroupBaseInfo Listed(const std::string& id, std::optional<uint32_t> next,
                              const std::string& key) {
  list_pb::GroupBaseInfo info;
  info.set_bytes_group_id(id);
  info.set_bytes_group_name("name of " + id);
  info.set_uint32_info_seq(4);
  if (next) info.set_uint32_next_msg_seq(*next);
  info.set_bytes_group_type("Private");
  info.set_bytes_face_url("f");
  auto* self = info.mutable_msg_self_info();
  self->set_uint32_join_time(100);
  self->set_uint32_msg_flag(2);
  self->set_uint32_read_msg_seq(5);
  self->set_uint32_role(400);
  self->set_uint32_unread_msg_num(3);
  if (!key.empty()) self->set_bytes_long_polling_key(key);
  return info;
}

// Calling the mutable accessor makes the sub reply present even for no groups, so ListReply({}) is
// a real empty list and not an empty message.
std::string ListReply(const std::vector<list_pb::GroupBaseInfo>& groups) {
  list_pb::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
  auto* sub = rsp.mutable_msg_sub_cmd0x1_rsp_body();
  for (const auto& g : groups) *sub->add_rpt_msg_group_base_info() = g;
  return rsp.SerializeAsString();
}

// One group has both optional fields and the other neither. For g1 the next sequence 8 is reported
// as latest 7, and the flag 2 is found twice, on the item and in its self info.
TEST_F(GroupTasksTest, TheListReportsEachGroupAndPollsThoseWithAKey) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupList(0, std::make_shared<HeardGroupList>(heard));
  SsoCall call = Take(kCmdGetGroupList);
  Reply(call, ListReply({Listed("g1", 8, "k1"), Listed("g2", std::nullopt, "")}));
  ASSERT_TRUE(Heard(*heard));
  ASSERT_EQ(heard->groups.size(), 2u);
  const GroupListItem& first = heard->groups[0];
  EXPECT_EQ(first.group, "g1");
  EXPECT_EQ(first.groupName, "name of g1");
  EXPECT_EQ(first.infoSeq, 4u);
  EXPECT_EQ(first.latestMsgSeq, 7u) << "the next sequence less one";
  EXPECT_EQ(first.readSeq, 5u);
  EXPECT_EQ(first.recvOpt, 2u);
  EXPECT_EQ(first.groupType, "Private");
  EXPECT_EQ(first.faceURL, "f");
  EXPECT_EQ(first.self_info.join_time, 100u);
  EXPECT_EQ(first.self_info.role, 400u);
  EXPECT_EQ(first.self_info.unread_msg_num, 3u);
  EXPECT_EQ(first.self_info.recv_opt, 2u);
  // An unsigned subtraction from 0 would wrap to 4294967295 in 32 bits.
  EXPECT_EQ(heard->groups[1].latestMsgSeq, 0u) << "no next sequence is not 0 - 1";
  EXPECT_TRUE(mm()->IsLongPollingGroup("g1"));
  EXPECT_FALSE(mm()->IsLongPollingGroup("g2"));
}

// Three group conversations are needed for the neighbours. A walk by index that moved on after
// each removal would skip the one sliding into the gap and leave the middle one behind. Bob's
// conversation shows that one-to-one conversations stay.
TEST_F(GroupTasksTest, AnEmptyListDeletesEveryGroupConversationNeighboursIncluded) {
  for (const char* group : {"old1", "old2", "old3"}) user_->GetSession(kGroupSession, group);
  user_->GetSession(kC2CSession, "bob");
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupList(0, std::make_shared<HeardGroupList>(heard));
  SsoCall call = Take(kCmdGetGroupList);
  Reply(call, ListReply({}));
  ASSERT_TRUE(Heard(*heard));
  EXPECT_EQ(heard->successes, 1);
  EXPECT_TRUE(heard->groups.empty());
  ASSERT_EQ(user_->SessionCount(), 1u);
  EXPECT_EQ(user_->GetSessionByIndex(0).sid(), "bob");
  EXPECT_EQ(Logged("Delete Session: old"), 3u);
}

// The list decides which conversations remain: "gone" is missing from the reply and goes, g1 is in
// it and stays. FindSession looks without creating, so the check itself cannot bring a
// conversation back.
TEST_F(GroupTasksTest, AListedGroupKeepsItsConversation) {
  user_->GetSession(kGroupSession, "g1");
  user_->GetSession(kGroupSession, "gone");
  auto heard = std::make_shared<GroupHeard>();
  manager_->GetGroupList(0, std::make_shared<HeardGroupList>(heard));
  SsoCall call = Take(kCmdGetGroupList);
  Reply(call, ListReply({Listed("g1", 1, "")}));
  ASSERT_TRUE(Heard(*heard));
  EXPECT_TRUE(user_->FindSession(kGroupSession, "g1").valid());
  EXPECT_FALSE(user_->FindSession(kGroupSession, "gone").valid());
}

// Neither reply names g1. Had a failure been handled like an empty list, the conversation would be
// deleted as in the test above.
TEST_F(GroupTasksTest, AFailedListChangesNothing) {
  user_->GetSession(kGroupSession, "g1");
  struct Case {
    std::string bytes;
    int code;
    std::string text;
  };
  list_pb::RspBody refused;
  refused.mutable_msg_cmd_error_code()->set_uint32_code(10004);
  refused.mutable_msg_cmd_error_code()->set_bytes_err_msg("no");
  for (const Case& c : {Case{improto_test::bytesFromHex("0fffff"), 6001, "parse rsp failed"},
                        Case{refused.SerializeAsString(), 10004, "no"}}) {
    // A new recorder in each round, so the failure count of 1 belongs to this reply alone.
    auto heard = std::make_shared<GroupHeard>();
    manager_->GetGroupList(0, std::make_shared<HeardGroupList>(heard));
    SsoCall call = Take(kCmdGetGroupList);
    Reply(call, c.bytes);
    ASSERT_TRUE(Heard(*heard));
    EXPECT_EQ(heard->failures, 1);
    EXPECT_EQ(heard->code, c.code);
    EXPECT_EQ(heard->text, c.text);
    EXPECT_TRUE(user_->FindSession(kGroupSession, "g1").valid());
  }
}

// Both kinds of task are refused before a request is sent, and the refusal comes through the
// callback like other errors.
TEST_F(GroupTasksTest, ATaskForSomeoneNotSignedInIsRefusedWith6014) {
  GroupManager nobody("nobody");
  auto created = std::make_shared<GroupHeard>();
  nobody.CreateGroup("Private", {"bob"}, "n", std::make_shared<HeardCreate>(created));
  auto listed = std::make_shared<GroupHeard>();
  nobody.GetGroupList(0, std::make_shared<HeardGroupList>(listed));
  // Both callbacks must have come before the loop reads them.
  ASSERT_TRUE(PumpUntil([&] { return created->calls() > 0 && listed->calls() > 0; }));
  for (const auto& heard : {created, listed}) {
    EXPECT_EQ(heard->code, 6014);
    EXPECT_EQ(heard->text, "current user not login");
  }
  EXPECT_EQ(env_.SsoCount(), 0u);
}

}  // namespace
}  // namespace imcore::testing
