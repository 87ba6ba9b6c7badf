#include <gtest/gtest.h>

#include <functional>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/session/Session.h"
#include "svccmd_group_open_svc_invite_join_group_member.pb.h"
#include "tests/imkit/imcore/src/group_manager_proto/GroupTestSupport.h"

namespace imcore::testing {
namespace {

// "g1" as field 1.
constexpr const char* kHexGroupG1 = "0a026731";

// --- requests, byte for byte ---

struct MembershipRequest {
  const char* name;
  const char* command;
  std::function<void(GroupManager*, std::shared_ptr<GroupHeard>)> start;
  const char* hex;
};

const MembershipRequest kMembershipRequests[] = {
    {"Destroy", "group_open_svc.destroy_group",
     [](GroupManager* m, auto heard) { m->DeleteGroup("g1", std::make_shared<HeardNotify>(heard)); },
     "0a026731"},
    // 1 = 1; 2 { 1 "g1", 2 = 20, 2 = 10, 3 "late" }: the conversion's order,
    // the reason as given.
    {"DeleteWithReason", "group_open_svc.delete_group_member",
     [](GroupManager* m, auto heard) {
       m->DeleteGroupMember("g1", {"bob", "carol"}, std::make_shared<HeardMemberResults>(heard), "late");
     },
     "0801 120e 0a026731 1014 100a 1a046c617465"},
    // An empty reason leaves field 3 out.
    {"DeleteWithoutReason", "group_open_svc.delete_group_member",
     [](GroupManager* m, auto heard) {
       m->DeleteGroupMember("g1", {"bob", "carol"}, std::make_shared<HeardMemberResults>(heard), "");
     },
     "0801 1208 0a026731 1014 100a"},
    // 1 = 1; 2 { 1 "g1", 2 { 1 = 20 }, 2 { 1 = 10 } }.
    {"Invite", "group_open_svc.invite_join_group_member",
     [](GroupManager* m, auto heard) {
       m->InviteGroupMember("g1", {"bob", "carol"}, std::make_shared<HeardMemberResults>(heard));
     },
     "0801 120c 0a026731 12020814 1202080a"},
    // 1 = 1; 2 { 1 "g1", 2 "hello" }.
    {"ApplyJoin", "group_open_svc.apply_join_group",
     [](GroupManager* m, auto heard) { m->ApplyJoinGroup("g1", "hello", std::make_shared<HeardNotify>(heard)); },
     "0801 120b 0a026731 120568656c6c6f"},
    {"Quit", "group_open_svc.quit_group",
     [](GroupManager* m, auto heard) { m->QuitGroup("g1", std::make_shared<HeardNotify>(heard)); },
     "0a026731"},
};

class MembershipRequestTest : public GroupManagerTest,
                              public ::testing::WithParamInterface<MembershipRequest> {};

TEST_P(MembershipRequestTest, SendsTheBodyOfTheTable) {
  const MembershipRequest& request = GetParam();
  auto heard = std::make_shared<GroupHeard>();
  request.start(manager_, heard);
  SsoCall call = Take(request.command);
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm(request.hex));
  EXPECT_EQ(call.timeout, 0u);
  EXPECT_EQ(heard->calls(), 0);
  Reply(call, "");
}

INSTANTIATE_TEST_SUITE_P(Commands, MembershipRequestTest, ::testing::ValuesIn(kMembershipRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the reply frame, over every membership command ---

struct FrameReply {
  const char* name;
  bool transport;
  std::string hex;
  int code;
  std::string text;
};

const FrameReply kFrameReplies[] = {
    {"DoesNotParse", false, "0fffff", 6001, "parse resp failed"},
    // 1 { 1 = 10004, 2 "nope" }.
    {"ServerCode", false, "0a0908944e12046e6f7065", 10004, "nope"},
    {"Transport", true, "", 6206, "timed out"},
};

class MembershipFrameTest
    : public GroupManagerTest,
      public ::testing::WithParamInterface<std::tuple<MembershipRequest, FrameReply>> {};

TEST_P(MembershipFrameTest, AFailedReplyAnswersOnceAndChangesNothing) {
  const auto& [request, reply] = GetParam();
  MsgManager* mm = user_->GetMsgManager();
  user_->GetSession(kGroupSession, "g1");
  GetGroupSeqCache(mm)->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {7, 5}; });
  mm->JoinLongPollingGroup("g1", "key");
  const bool quitting = std::string(request.name) == "Quit";

  auto heard = std::make_shared<GroupHeard>();
  request.start(manager_, heard);
  SsoCall call = Take(request.command);
  if (reply.transport) {
    ReplyError(call, reply.code, reply.text);
  } else {
    Reply(call, GroupBytes(reply.hex));
  }
  EXPECT_EQ(heard->successes, 0);
  EXPECT_EQ(heard->failures, 1);
  EXPECT_EQ(heard->code, reply.code);
  EXPECT_EQ(heard->text, reply.text);
  EXPECT_TRUE(user_->FindSession(kGroupSession, "g1").valid()) << "the conversation stays";
  EXPECT_EQ(GetGroupSeqCache(mm)->Get("g1"), (GroupSeqTable::SeqPair{7, 5}));
  // Quitting stops the polling before it asks; nothing else does.
  EXPECT_EQ(mm->IsLongPollingGroup("g1"), !quitting);
}

INSTANTIATE_TEST_SUITE_P(Commands, MembershipFrameTest,
                         ::testing::Combine(::testing::ValuesIn(kMembershipRequests),
                                            ::testing::ValuesIn(kFrameReplies)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

TEST_F(GroupManagerTest, AServerCodeGoesThroughTheConverterAndIsLogged) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->DeleteGroup("g1", std::make_shared<HeardNotify>(heard));
  SsoCall call = Take(kCmdDestroyGroup);
  Reply(call, GroupBytes("0a0908944e12046e6f7065"));
  EXPECT_EQ(heard->code, 10004);
  EXPECT_EQ(Logged("ApiCall(group_open_svc.destroy_group) resp fail code:10004 info:nope"), 1u);
}

TEST_F(GroupManagerTest, AnIdentifierThatIsNotSignedInHearsSdkNotLogin) {
  GroupManager stranger("nobody");
  auto heard = std::make_shared<GroupHeard>();
  stranger.DeleteGroup("g1", std::make_shared<HeardNotify>(heard));
  stranger.QuitGroup("g1", std::make_shared<HeardNotify>(heard));
  EXPECT_EQ(heard->failures, 2);
  EXPECT_EQ(heard->code, 6014);
  EXPECT_EQ(env_.SsoCount(), 0u) << "nothing reached the environment";
}

// --- success steps ---

TEST_F(GroupManagerTest, QuittingStopsPollingAtOnceAndDropsTheConversationOnceConfirmed) {
  MsgManager* mm = user_->GetMsgManager();
  user_->GetSession(kGroupSession, "g1");
  mm->JoinLongPollingGroup("g1", "key");
  GetGroupSeqCache(mm)->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {7, 5}; });
  auto heard = std::make_shared<GroupHeard>();
  manager_->QuitGroup("g1", std::make_shared<HeardNotify>(heard));
  EXPECT_FALSE(mm->IsLongPollingGroup("g1"));
  EXPECT_TRUE(user_->FindSession(kGroupSession, "g1").valid()) << "not before the service agreed";
  SsoCall call = Take(kCmdQuitGroup);
  Reply(call, "");  // no CmdErrorCode: success
  EXPECT_EQ(heard->successes, 1);
  EXPECT_FALSE(user_->FindSession(kGroupSession, "g1").valid());
  EXPECT_EQ(GetGroupSeqCache(mm)->Get("g1"), (GroupSeqTable::SeqPair{0, 0})) << "cookie cleared";
  EXPECT_EQ(Logged("quit_group done|groupid: g1"), 1u);
}

TEST_F(GroupManagerTest, DissolvingStopsPollingButKeepsTheConversation) {
  MsgManager* mm = user_->GetMsgManager();
  user_->GetSession(kGroupSession, "g1");
  mm->JoinLongPollingGroup("g1", "key");
  auto heard = std::make_shared<GroupHeard>();
  manager_->DeleteGroup("g1", std::make_shared<HeardNotify>(heard));
  EXPECT_TRUE(mm->IsLongPollingGroup("g1")) << "only once the service agreed";
  SsoCall call = Take(kCmdDestroyGroup);
  Reply(call, GroupBytes("0a020800"));  // code 0
  EXPECT_EQ(heard->successes, 1);
  EXPECT_FALSE(mm->IsLongPollingGroup("g1"));
  EXPECT_TRUE(user_->FindSession(kGroupSession, "g1").valid());
}

TEST_F(GroupManagerTest, RemovedMembersComeInTinyIdOrderWithStatusOneWhateverTheReplyLists) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->DeleteGroupMember("g1", {"bob", "carol"}, std::make_shared<HeardMemberResults>(heard), "");
  SsoCall call = Take(kCmdDeleteGroupMember);
  // 3 { 2 { 1 = 99, 2 = 5 } }: a list the client does not read.
  Reply(call, GroupBytes("1a06 1204 08631005"));
  ASSERT_EQ(heard->successes, 1);
  EXPECT_EQ(heard->results, (std::vector<MemberResult>{{"carol", 1}, {"bob", 1}}));
}

TEST_F(GroupManagerTest, AnInvitationReportsTheRepliedMembersItAskedFor) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->InviteGroupMember("g1", {"bob", "carol"}, std::make_shared<HeardMemberResults>(heard));
  SsoCall call = Take(kCmdInviteGroupMember);
  // 3 { 2 { 1 = 10, 2 = 0 }, 2 { 1 = 99, 2 = 7 }, 2 { 1 = 20, 2 = 2 } }: 99
  // was not asked for.
  Reply(call, GroupBytes("1a12 120408 0a1000 1204 08631007 1204 08141002"));
  ASSERT_EQ(heard->successes, 1);
  EXPECT_EQ(heard->results, (std::vector<MemberResult>{{"carol", 0}, {"bob", 2}}));
}

TEST_F(GroupManagerTest, AnInvitationReplyWithoutSubReplyIsAnEmptySuccess) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->InviteGroupMember("g1", {"bob"}, std::make_shared<HeardMemberResults>(heard));
  SsoCall call = Take(kCmdInviteGroupMember);
  Reply(call, GroupBytes("0a020800"));
  EXPECT_EQ(heard->successes, 1);
  EXPECT_TRUE(heard->results.empty());
}

TEST_F(GroupManagerTest, AnInvitationWithoutCallbackSendsNothing) {
  manager_->InviteGroupMember("g1", {"bob"}, nullptr);
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(GroupManagerTest, AFailedConversionAnswersAsItFailedAndSendsNothing) {
  auto heard = std::make_shared<GroupHeard>();
  manager_->DeleteGroupMember("g1", {"dave"}, std::make_shared<HeardMemberResults>(heard), "");
  SsoCall conversion = Take(kCmdUserIdToTinyId);
  ReplyError(conversion, 6206, "timed out");
  EXPECT_EQ(heard->failures, 1);
  EXPECT_EQ(heard->code, 6206);
  EXPECT_EQ(heard->text, "timed out");
  EXPECT_EQ(env_.SsoCount(), 0u);
  EXPECT_EQ(Logged("DeleteGroupMember UserIdToTinyId failed:6206"), 1u);
}

// --- joining ---

// A group manager whose sequence query is scripted and counted.
class SeqSpyManager final : public GroupManager {
 public:
  using GroupManager::GroupManager;
  bool GetMsgSeq(const std::string&, SuccessFn onSuccess, FailureFn onFailure) override {
    ++asked;
    if (succeed) {
      onSuccess();
    } else {
      onFailure(6206, "timed out");
    }
    return true;
  }
  int asked = 0;
  bool succeed = true;
};

struct JoinCase {
  const char* name;
  const char* replyHex;
  bool polling;
  int seqAsked;
  bool seqSucceeds;
};

const JoinCase kJoinCases[] = {
    // 3 { 1 = 1 }: pending.
    {"StatePending", "1a020801", false, 0, true},
    // 3 { 1 = 0, 2 "k1" }.
    {"StateZeroWithKey", "0a020800 1a06080012026b31", true, 0, true},
    // 3 { 1 = 0 }, the sequence query succeeds or fails.
    {"StateZeroWithoutKey", "1a020800", false, 1, true},
    {"StateZeroWithoutKeyQueryFails", "1a020800", false, 1, false},
    // No sub-reply at all.
    {"NoSubReply", "", false, 0, true},
};

class JoinTest : public GroupManagerTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinTest, SucceedsAndErasesTheSequenceEntry) {
  const JoinCase& c = GetParam();
  auto spy = std::make_unique<SeqSpyManager>("alice");
  SeqSpyManager* manager = spy.get();
  manager->succeed = c.seqSucceeds;
  user_->SetGroupMgrForTesting(std::move(spy));
  MsgManager* mm = user_->GetMsgManager();
  GetGroupSeqCache(mm)->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {7, 5}; });

  auto heard = std::make_shared<GroupHeard>();
  manager->ApplyJoinGroup("g1", "hello", std::make_shared<HeardNotify>(heard));
  SsoCall call = Take(kCmdApplyJoinGroup);
  Reply(call, GroupBytes(c.replyHex));
  EXPECT_EQ(heard->successes, 1);
  EXPECT_EQ(heard->failures, 0);
  EXPECT_EQ(mm->IsLongPollingGroup("g1"), c.polling);
  EXPECT_EQ(manager->asked, c.seqAsked);
  EXPECT_EQ(GetGroupSeqCache(mm)->Get("g1"), (GroupSeqTable::SeqPair{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(States, JoinTest, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupManagerTest, ARefusedJoinKeepsTheSequenceEntry) {
  MsgManager* mm = user_->GetMsgManager();
  GetGroupSeqCache(mm)->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {7, 5}; });
  auto heard = std::make_shared<GroupHeard>();
  manager_->ApplyJoinGroup("g1", "", std::make_shared<HeardNotify>(heard));
  SsoCall call = Take(kCmdApplyJoinGroup);
  Reply(call, GroupBytes("0a0908944e12046e6f7065 1a06080012026b31"));
  EXPECT_EQ(heard->failures, 1);
  EXPECT_EQ(GetGroupSeqCache(mm)->Get("g1"), (GroupSeqTable::SeqPair{7, 5}));
  EXPECT_FALSE(mm->IsLongPollingGroup("g1"));
  EXPECT_EQ(Logged("cmd: group_open_svc.apply_join_group|req: 0801"), 1u);
  EXPECT_EQ(Logged("cmd: group_open_svc.apply_join_group|rsp: 0a0908944e"), 1u);
}

TEST_F(GroupManagerTest, ACallbackWhoseReplyNeverComesIsFreed) {
  // The environment drops the closure of a user that went away.
  struct Counted final : IGroupNotifyCallback {
    explicit Counted(int* gone) : gone_(gone) {}
    ~Counted() override { ++*gone_; }
    int* gone_;
  };
  int gone = 0;
  manager_->DeleteGroup("g1", std::make_shared<Counted>(&gone));
  SsoCall call = Take(kCmdDestroyGroup);
  EXPECT_EQ(gone, 0);
  call.closure->Release();
  EXPECT_EQ(gone, 1);
}

}  // namespace
}  // namespace imcore::testing
