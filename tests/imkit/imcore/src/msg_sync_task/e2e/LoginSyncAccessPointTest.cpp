// The login sync and its recent-contact request against the loopback
// access point: what is asked, what is added, and that the listener's
// refresh always ends it.
#include <gtest/gtest.h>

#include <atomic>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/msg_sync_task/MsgSyncDoResultTask.h"
#include "imkit/imcore/src/msg_sync_task/RecentContactTask.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_common.pb.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointManagerTest.h"

namespace imcore::testing {
namespace {

constexpr uint32_t kSyncTime = 1767225000;
constexpr const char* kRecentCmd = "Recentcontact.Get_PB";

// What a recent-contact task ended with.
struct RecentOutcome {
  std::atomic<bool> done{false};
  int code = 0;
  std::string text;
  int items = 0;
};

// Runs a recent-contact task as its child and keeps how it ended.
class RecentHolder final : public IMCoreTask {
 public:
  RecentHolder(const std::string& owner, std::shared_ptr<RecentOutcome> out)
      : IMCoreTask(owner), child(owner), out_(std::move(out)) {}
  int run() override {
    child.parent = this;
    if (!child.call()) return kTaskWaiting;
    out_->code = child.error_code;
    out_->text = child.error_text;
    out_->items = child.result.session_msgs_size();
    out_->done = true;
    IMCoreCtx::GetInstance().RunOnMainThread([] {});
    return Finish();
  }
  RecentContactTask child;

 private:
  std::shared_ptr<RecentOutcome> out_;
};

class LoginSyncTest : public AccessPointManagerTest {
 protected:
  void SetUp() override {
    AccessPointManagerTest::SetUp();
    if (HasFatalFailure()) return;
    server_.addAccount({"884", 1400000001, kAlice, kAliceTinyId});
    server_.addAccount({"884", 1400000001, "bob", kBobTinyId});
    server_.addAccount({"884", 1400000001, "carol", kCarolTinyId});
    InitAndLoad();
  }
  static std::string C2CMessage(uint64_t from, uint32_t seq, uint32_t subType = 0x6) {
    testnet::ServerMessageFields fields;
    fields.type = 0x231;
    fields.subType = subType;
    fields.seq = seq;
    fields.random = seq + 100;
    fields.time = kSyncTime + seq;
    fields.fromTinyId = from;
    fields.toTinyId = kAliceTinyId;
    fields.text = "last " + std::to_string(seq);
    return testnet::buildServerMessage(fields);
  }
  static std::string GroupMessage(const std::string& group, uint32_t groupSeq) {
    testnet::ServerMessageFields fields;
    fields.groupId = group;
    fields.groupSeq = groupSeq;
    fields.seq = 77;
    fields.random = groupSeq + 5;
    fields.time = kSyncTime + groupSeq;
    fields.fromTinyId = kBobTinyId;
    fields.text = "group " + std::to_string(groupSeq);
    return testnet::buildServerMessage(fields);
  }
  void Recent(uint64_t peer, const std::string& lastMsg) {
    server_.setRecentContact(kAliceTinyId, {1, peer, "", lastMsg});
  }
  void RecentGroup(const std::string& group, const std::string& lastMsg) {
    server_.setRecentContact(kAliceTinyId, {2, 0, group, lastMsg});
  }
  // Stores the server message as bob's conversation already holds it.
  void StoreAsBobs(const std::string& serverMsg) {
    corvane::im::im_service::msg_common::Msg msg;
    ASSERT_TRUE(msg.ParseFromString(serverMsg));
    pb::Msg record = user_->GetMsgBuilder()->BuildLocalPbMsg(msg, 0, Users({{kBobTinyId, "bob"}}));
    manager().ProcSyncMsgsResult(Result(kC2CSession, "bob", {record}), true);
    DrainIO();
    DrainMain();
    user_->notify.calls.clear();
  }
  // Starts the login sync and waits for its refresh.
  void LoginSync() {
    user_->LoginSyncMsg();
    ASSERT_TRUE(PumpUntil([this] { return Refreshes() == 1; }));
    DrainIO();
    DrainMain();
  }
  size_t Refreshes() {
    size_t n = 0;
    for (const NotifyCall& call : user_->notify.calls) n += call.kind == "refresh" ? 1 : 0;
    return n;
  }
  std::vector<Msg> Cached(int type, const std::string& sid) {
    std::shared_ptr<SessionNode> node = manager().GetSessionMgr()->Find(type, sid);
    return node ? node->GetMsgs(20, Msg()) : std::vector<Msg>();
  }
  std::shared_ptr<RecentOutcome> RunRecentTask() {
    auto out = std::make_shared<RecentOutcome>();
    (new RecentHolder(kAlice, out))->work();
    EXPECT_TRUE(PumpUntil([out] { return out->done.load(); }));
    return out;
  }
  static MsgBuilder::UserMap Users(std::initializer_list<std::pair<uint64_t, std::string>> pairs) {
    MsgBuilder::UserMap map;
    for (const auto& [tinyid, identifier] : pairs) {
      ZELUser user;
      user.identifier = identifier;
      user.tinyid = tinyid;
      map[tinyid] = user;
    }
    return map;
  }
};

TEST_F(LoginSyncTest, TheOfflineSyncAndTheGroupListRunSideBySide) {
  const std::string offline = C2CMessage(kBobTinyId, 21);
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, offline);
  Recent(kBobTinyId, offline);
  LoginSync();

  std::vector<testnet::SyncRequest> syncs = server_.syncRequests();
  ASSERT_FALSE(syncs.empty());
  EXPECT_EQ(syncs[0].cookie, "");
  EXPECT_EQ(syncs[0].flag, 0u);
  EXPECT_EQ(syncs[0].fromPush, 0u);
  // Both children were stepped before the sync's first answer was taken.
  ASSERT_TRUE(sink_->Flush());
  std::vector<std::string> lines = sink_->Lines();
  auto first = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return i;
    }
    return lines.size();
  };
  const size_t groupList = first("cmd: group_open_tcp_svc.get_group_list|req:");
  const size_t syncReply = first("cmd: im_open_msg.msg_sync|rsp:");
  ASSERT_LT(groupList, lines.size());
  ASSERT_LT(syncReply, lines.size());
  EXPECT_LT(groupList, syncReply);
  // The recent contacts are asked once both are done; the synced message
  // is stored by then and is not added again.
  std::optional<testnet::SsoRequestRecord> recent = server_.waitForRequest(kRecentCmd, 0, {});
  std::optional<testnet::SsoRequestRecord> sync =
      server_.waitForRequest("im_open_msg.msg_sync", 0, {});
  ASSERT_TRUE(recent && sync);
  EXPECT_GT(recent->index, sync->index);
  std::vector<Msg> bob = Cached(kC2CSession, "bob");
  ASSERT_EQ(bob.size(), 1u);
  EXPECT_EQ(bob[0].seq(), 21u);
  ASSERT_EQ(user_->notify.calls.size(), 2u);
  EXPECT_EQ(user_->notify.calls[0].kind, "event");
  EXPECT_EQ(user_->notify.calls[1].kind, "refresh");
}

TEST_F(LoginSyncTest, ASyncAlreadyRunningEndsOnlyTheLoginSyncsOwn) {
  server_.setSyncPageSize(1);
  for (uint32_t seq = 1; seq <= 3; ++seq) {
    server_.queueSyncMessage(kAliceTinyId, kBobTinyId, C2CMessage(kBobTinyId, seq));
  }
  Recent(kCarolTinyId, C2CMessage(kCarolTinyId, 9));
  // Both start from one job of the "Task" queue, the pushed sync first: it
  // holds the busy flag across its exchanges when the login sync begins.
  const std::string owner = kAlice;
  ASSERT_TRUE(manager().PostTask([owner] {
    auto* pushed = new MsgSyncDoResultTask(owner);
    pushed->from_push = 1;
    pushed->work();
    IMCoreCtx::GetInstance().GetUserImp(owner)->LoginSyncMsg();
  }));
  ASSERT_TRUE(PumpUntil([this] { return Refreshes() == 1 && Cached(kC2CSession, "bob").size() == 3; }));
  DrainIO();
  DrainMain();

  EXPECT_EQ(Logged("sync task in process, abort"), 1u);
  for (const testnet::SyncRequest& request : server_.syncRequests()) {
    EXPECT_EQ(request.fromPush, 1u) << "the login sync's own sync asked nothing";
  }
  EXPECT_EQ(server_.recentContactRequests().size(), 1u) << "the rest went on";
  EXPECT_EQ(Cached(kC2CSession, "carol").size(), 1u);
  EXPECT_EQ(Refreshes(), 1u);
}

TEST_F(LoginSyncTest, TheRequestNamesTheUserAndAsksForAHundred) {
  LoginSync();
  std::vector<testnet::RecentContactRequest> asked = server_.recentContactRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].selfTinyId, kAliceTinyId);
  EXPECT_EQ(asked[0].value2, 0u);
  EXPECT_EQ(asked[0].count, 100u);
  std::optional<testnet::SsoRequestRecord> record = server_.waitForRequest(kRecentCmd, 0, {});
  ASSERT_TRUE(record.has_value());
  // Field 1 = 1001, field 2 = 0, field 3 = 100, behind the self-counting length.
  EXPECT_EQ(record->body, std::string("\x00\x00\x00\x0b\x08\xe9\x07\x10\x00\x18\x64", 11));
}

TEST_F(LoginSyncTest, OnlyARecentLastMessageTheStoreLacksIsAdded) {
  const std::string stored = C2CMessage(kBobTinyId, 5);
  StoreAsBobs(stored);
  Recent(kBobTinyId, stored);
  Recent(kCarolTinyId, C2CMessage(kCarolTinyId, 9));
  LoginSync();

  ASSERT_EQ(Cached(kC2CSession, "bob").size(), 1u) << "a stored last message adds nothing";
  std::vector<Msg> carol = Cached(kC2CSession, "carol");
  ASSERT_EQ(carol.size(), 1u);
  EXPECT_EQ(carol[0].seq(), 9u);
  EXPECT_EQ(carol[0].sender(), "carol");
  EXPECT_EQ(carol[0].GetMsgNode()->Snapshot().flag(), 1u) << "the gap mark";
  ASSERT_EQ(user_->notify.calls.size(), 2u);
  EXPECT_EQ(user_->notify.calls[0].kind, "event");
  EXPECT_EQ(user_->notify.calls[0].seqs, std::vector<uint64_t>{9});
  EXPECT_EQ(user_->notify.calls[1].kind, "refresh") << "the refresh follows the new messages";
  EXPECT_TRUE(user_->notify.calls[1].onMainThread);
}

TEST_F(LoginSyncTest, AGroupsNewLastMessageTakesTheGroupsReadSeqAsMark) {
  GetGroupSeqCache(&manager())->GetOrAdd("g1", [](GroupSeqTable::SeqPair& pair) {
    pair = {12, 12};
  });
  GetGroupSeqCache(&manager())->GetOrAdd("g2", [](GroupSeqTable::SeqPair& pair) {
    pair = {30, 20};
  });
  RecentGroup("g1", GroupMessage("g1", 12));
  RecentGroup("g2", GroupMessage("g2", 30));
  LoginSync();

  std::vector<Msg> g1 = Cached(kGroupSession, "g1");
  ASSERT_EQ(g1.size(), 1u);
  EXPECT_EQ(g1[0].seq(), 12u) << "the seq of content head field 8";
  EXPECT_TRUE(g1[0].GetMsgNode()->Snapshot().is_read()) << "read up to 12";
  std::vector<Msg> g2 = Cached(kGroupSession, "g2");
  ASSERT_EQ(g2.size(), 1u);
  EXPECT_EQ(g2[0].seq(), 30u);
  EXPECT_FALSE(g2[0].GetMsgNode()->Snapshot().is_read()) << "read only up to 20";
}

TEST_F(LoginSyncTest, RecentMessagesOfOtherSubTypesAreIgnored) {
  constexpr uint64_t kStranger = 7777;
  Recent(kStranger, C2CMessage(kStranger, 3, 0x17));
  Recent(kCarolTinyId, C2CMessage(kCarolTinyId, 4, 0x20));
  LoginSync();
  EXPECT_TRUE(Cached(kC2CSession, "carol").empty());
  EXPECT_EQ(manager().GetSessionMgr()->Find(kSystemSession, ""), nullptr);
  for (const testnet::SsoRequestRecord& request : server_.requests()) {
    EXPECT_NE(request.command, kCmdTinyIdToUserId) << "nothing of them is converted";
  }
  EXPECT_EQ(Refreshes(), 1u);
}

TEST_F(LoginSyncTest, WithTheSwitchOffOnlyTheRefreshIsSent) {
  ctx().SetRecentContactEnabled(false);
  Recent(kCarolTinyId, C2CMessage(kCarolTinyId, 9));
  LoginSync();
  EXPECT_TRUE(server_.recentContactRequests().empty());
  EXPECT_TRUE(Cached(kC2CSession, "carol").empty());
  ASSERT_EQ(user_->notify.calls.size(), 1u);
  EXPECT_EQ(user_->notify.calls[0].kind, "refresh");
}

TEST_F(LoginSyncTest, AFailedListAppliesNothingAndStillRefreshes) {
  Recent(kCarolTinyId, C2CMessage(kCarolTinyId, 9));
  server_.setRecentContactGetFailure("FAIL", 1234, "busy", "try later");
  LoginSync();
  EXPECT_TRUE(Cached(kC2CSession, "carol").empty());
  ASSERT_EQ(user_->notify.calls.size(), 1u);
  EXPECT_EQ(user_->notify.calls[0].kind, "refresh");
  EXPECT_EQ(Logged("ApiCall(Recentcontact.Get_PB) resp fail code:1234 info:busy display:try later"),
            1u);
}

TEST_F(LoginSyncTest, TheLoginSyncNeedsAReadyManager) {
  Restart();
  user_->LoginSyncMsg();
  DrainMain();
  EXPECT_TRUE(user_->notify.calls.empty());
  EXPECT_TRUE(server_.recentContactRequests().empty());
}

// How the recent-contact request fails, and what the task ends with.
struct RecentFailure {
  const char* name;
  std::function<void(testnet::ImServer&)> arrange;
  int code;
  std::string text;
};

class RecentFailureTest : public LoginSyncTest, public ::testing::WithParamInterface<RecentFailure> {};

TEST_P(RecentFailureTest, TheTaskEndsWithTheErrorAndNoResult) {
  Recent(kCarolTinyId, C2CMessage(kCarolTinyId, 9));
  GetParam().arrange(server_);
  std::shared_ptr<RecentOutcome> out = RunRecentTask();
  EXPECT_EQ(out->code, GetParam().code);
  EXPECT_EQ(out->text, GetParam().text);
  EXPECT_EQ(out->items, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RecentFailureTest,
    ::testing::Values(
        RecentFailure{"StatusOtherThanOk",
                      [](testnet::ImServer& s) { s.setRecentContactGetFailure("FAIL", 1234, "busy", "later"); },
                      1234, "busy"},
        RecentFailure{"ServerReturnCode",
                      [](testnet::ImServer& s) {
                        testnet::Fault fault;
                        fault.kind = testnet::FaultKind::ReturnCode;
                        fault.command = kRecentCmd;
                        fault.returnCode = -302;
                        fault.message = "denied";
                        s.addFault(fault);
                      },
                      -302, "denied"},
        RecentFailure{"ReplyThatDoesNotParse",
                      [](testnet::ImServer& s) {
                        testnet::SsoReply reply;
                        reply.data = *frameSsoBody(std::string("\x0a\xff\xff\xff", 4));
                        s.setReply(kRecentCmd, reply);
                      },
                      6001, "parse rsp failed"},
        RecentFailure{"ConversionFails",
                      [](testnet::ImServer& s) {
                        testnet::Fault fault;
                        fault.kind = testnet::FaultKind::ReturnCode;
                        fault.command = kCmdTinyIdToUserId;
                        fault.returnCode = -5;
                        fault.message = "no conversion";
                        s.addFault(fault);
                      },
                      -5, "no conversion"}),
    [](const ::testing::TestParamInfo<RecentFailure>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imcore::testing
