// The message manager's read reports, recent-contact deletions and pushes
// against the loopback access point.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointManagerTest.h"

namespace imcore::testing {
namespace {

constexpr uint32_t kTime = 1767225000;

struct Outcome {
  std::atomic<bool> done{false};
  bool succeeded = false;
  int code = 0;
  std::string text;
};

class AccessPointTest : public AccessPointManagerTest {
 protected:
  void SetUp() override {
    AccessPointManagerTest::SetUp();
    Know(kAlice, kAliceTinyId);
    Know("bob", kBobTinyId);
    InitAndLoad();
  }
  void Know(const std::string& identifier, uint64_t tinyid) {
    ZELUser user;
    user.account_type = "884";
    user.app_id_at_3rd = "1400000001";
    user.identifier = identifier;
    user_->GetIdCvt()->Put(user, tinyid);
  }
  std::shared_ptr<SessionNode> Find(int type, const std::string& sid) {
    return manager().GetSessionMgr()->Find(type, sid);
  }
  // Reports the conversation read up to its newest cached message.
  std::shared_ptr<Outcome> Report(int type, const std::string& sid) {
    auto out = std::make_shared<Outcome>();
    std::vector<Msg> newest = Find(type, sid)->GetMsgs(1, Msg());
    EXPECT_EQ(newest.size(), 1u);
    auto wake = [] { IMCoreCtx::GetInstance().RunOnMainThread([] {}); };
    manager().ReportReaded(
        newest.empty() ? Msg() : newest.front(),
        [out, wake] {
          out->succeeded = true;
          out->done = true;
          wake();
        },
        [out, wake](int code, const std::string& text) {
          out->code = code;
          out->text = text;
          out->done = true;
          wake();
        });
    EXPECT_TRUE(PumpUntil([out] { return out->done.load(); }));
    return out;
  }
  // Sends a push of the message and answers what the client received.
  corvane::im::im_service::msg_push::ReqBody Push(const testnet::ServerMessageFields& fields) {
    corvane::im::im_service::msg_push::ReqBody body;
    EXPECT_EQ(server_.pushMessage(testnet::buildServerMessage(fields), "ack-1"), 1u);
    std::optional<ReceivedPush> push = ap_->NextPush();
    EXPECT_TRUE(push.has_value());
    if (!push) return body;
    EXPECT_EQ(push->command, "im_open_push.msg_push");
    EXPECT_TRUE(body.ParseFromString(push->body));
    return body;
  }
  // A one-to-one text from bob to alice.
  static testnet::ServerMessageFields FromBob(uint32_t seq, uint32_t random, const std::string& text) {
    testnet::ServerMessageFields fields;
    fields.type = 0x231;
    fields.subType = 0x6;
    fields.seq = seq;
    fields.random = random;
    fields.time = kTime;
    fields.fromTinyId = kBobTinyId;
    fields.toTinyId = kAliceTinyId;
    fields.text = text;
    return fields;
  }
  static testnet::ServerMessageFields GroupChat(const std::string& group, uint32_t seq) {
    testnet::ServerMessageFields fields;
    fields.groupId = group;
    fields.groupSeq = seq;
    fields.random = seq + 7;
    fields.time = kTime + seq;
    fields.fromTinyId = kBobTinyId;
    fields.text = "hello " + std::to_string(seq);
    return fields;
  }
  // A push is applied on the "Task" queue, which stores on the "IO" queue
  // and announces on the main thread.
  void Settle() {
    DrainTask();
    DrainIO();
    DrainMain();
  }
};

TEST_F(AccessPointTest, AOneToOneReadReportCarriesThePeerAndTheServerTime) {
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(4, 1, kTime)}), true);
  std::shared_ptr<Outcome> out = Report(1, "bob");
  EXPECT_TRUE(out->succeeded);
  std::vector<testnet::ReadMark> marks = server_.c2cReadMarks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].peerTinyId, kBobTinyId);
  EXPECT_EQ(marks[0].readTime, kTime);
}

TEST_F(AccessPointTest, AGroupTheServerStopsIsNoLongerReported) {
  manager().ProcSyncMsgsResult(Result(2, "g1", {Record(12, 1, kTime)}), true);
  server_.setGroupReportStop("g1", true);
  EXPECT_TRUE(Report(2, "g1")->succeeded);
  std::vector<testnet::ReadMark> marks = server_.groupReadMarks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].groupId, "g1");
  EXPECT_EQ(marks[0].seq, 12u);
  EXPECT_EQ(Find(2, "g1")->read_report_switch(), 1u);

  EXPECT_TRUE(Report(2, "g1")->succeeded);
  EXPECT_EQ(server_.groupReadMarks().size(), 1u) << "no second command";
}

TEST_F(AccessPointTest, AServerErrorReachesTheErrorCallback) {
  manager().ProcSyncMsgsResult(Result(2, "g2", {Record(3, 1, kTime)}), true);
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(4, 1, kTime)}), true);
  server_.setReportError(10007, "not a member");
  for (auto [type, sid] : {std::pair<int, std::string>{2, "g2"}, {1, "bob"}}) {
    std::shared_ptr<Outcome> out = Report(type, sid);
    EXPECT_FALSE(out->succeeded) << sid;
    EXPECT_EQ(out->code, 10007) << sid;
    EXPECT_EQ(out->text, "not a member") << sid;
  }
}

TEST_F(AccessPointTest, ASystemConversationIsReadLocally) {
  manager().ProcSyncMsgsResult(Result(3, "", {Record(1, 1, kTime)}), true);
  EXPECT_TRUE(Report(3, "")->succeeded);
  EXPECT_TRUE(server_.c2cReadMarks().empty());
  EXPECT_TRUE(server_.groupReadMarks().empty());
}

TEST_F(AccessPointTest, DeletingConversationsDropsTheirRecentContacts) {
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(4, 1, kTime)}), true);
  manager().ProcSyncMsgsResult(Result(2, "g1", {Record(5, 1, kTime)}), true);
  server_.setRecentContactStatus("FAIL", 70001);
  EXPECT_TRUE(manager().DeleteSession(1, "bob"));
  EXPECT_TRUE(manager().DeleteSession(2, "g1"));
  std::vector<testnet::RecentContactDeletion> deletions = server_.recentContactDeletions();
  ASSERT_EQ(deletions.size(), 2u);
  EXPECT_EQ(deletions[0].selfTinyId, kAliceTinyId);
  EXPECT_EQ(deletions[0].sessionType, 1u);
  EXPECT_EQ(deletions[0].peerTinyId, kBobTinyId);
  EXPECT_EQ(deletions[1].sessionType, 2u);
  EXPECT_EQ(deletions[1].groupId, "g1");
  EXPECT_EQ(Logged("resp fail code:70001"), 2u) << "the failure is only logged";
  EXPECT_EQ(Find(1, "bob"), nullptr);
}

TEST_F(AccessPointTest, GroupPushesKeepTheSequencePairAndTheStoreFlag) {
  manager().OnPushNotify(Push(GroupChat("g9", 100)).msg_msg());
  Settle();
  GroupSeqTable* seqs = GetGroupSeqCache(&manager());
  EXPECT_EQ(seqs->Get("g9"), (GroupSeqTable::SeqPair{100, 99}));
  ASSERT_EQ(user_->notify.calls.size(), 1u);
  EXPECT_EQ(user_->notify.calls[0].seqs, std::vector<uint64_t>{100});
  EXPECT_EQ(Logged("group g9 not exist"), 1u);
  auto g9 = std::make_shared<SessionNode>(kAlice, 2, "g9");
  std::vector<Msg> stored;
  manager().GetMsgStore()->ReadMsgs(g9, 10, stored, nullptr, true);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].seq(), 100u);
  uint64_t latest = 0;
  EXPECT_TRUE(manager().GetMsgStore()->ReadGroupMsgLatestSeq("g9", latest));
  EXPECT_EQ(latest, 100u);

  manager().OnPushNotify(Push(GroupChat("g9", 90)).msg_msg());
  Settle();
  EXPECT_EQ(seqs->Get("g9"), (GroupSeqTable::SeqPair{100, 99}));
  manager().OnPushNotify(Push(GroupChat("g9", 101)).msg_msg());
  Settle();
  EXPECT_EQ(seqs->Get("g9"), (GroupSeqTable::SeqPair{101, 99}));

  testnet::ServerMessageFields online = GroupChat("g9", 102);
  online.storeFlag = 0;
  manager().OnPushNotify(Push(online).msg_msg());
  Settle();
  ASSERT_EQ(user_->notify.calls.size(), 4u);
  EXPECT_EQ(user_->notify.calls[3].seqs, std::vector<uint64_t>{102}) << "announced";
  stored.clear();
  manager().GetMsgStore()->ReadMsgs(g9, 10, stored, nullptr, true);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored[0].seq(), 101u) << "not stored";
}

TEST_F(AccessPointTest, AnOwnMessageFromAnotherDeviceLandsReadInThePeersConversation) {
  testnet::ServerMessageFields fields;
  fields.type = 0x235;
  fields.subType = 0x6;
  fields.seq = 31;
  fields.random = 8;
  fields.time = kTime;
  fields.fromTinyId = kBobTinyId;  // the peer, in the C2C info's field 1
  fields.toTinyId = kAliceTinyId;
  fields.text = "sent elsewhere";
  manager().OnPushSelfSyncNotify(Push(fields).msg_msg());
  Settle();
  std::shared_ptr<SessionNode> bob = Find(1, "bob");
  ASSERT_NE(bob, nullptr);
  std::vector<Msg> msgs = bob->GetMsgs(10, Msg());
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_TRUE(msgs[0].GetMsgNodePtr()->Snapshot().is_read());
  EXPECT_EQ(bob->unread_count(), 0u);
}

TEST_F(AccessPointTest, AGroupSystemNoticeLandsInTheSystemConversation) {
  testnet::ServerMessageFields fields;
  fields.subType = 0x17;
  fields.groupId = "g5";
  fields.seq = 3;
  fields.random = 4;
  fields.time = kTime;
  fields.fromTinyId = kBobTinyId;
  fields.toTinyId = kAliceTinyId;
  fields.content = testnet::groupReportContent(7, kBobTinyId, "welcome");
  manager().OnPushC2CNotify(Push(fields).msg_msg());
  Settle();
  std::shared_ptr<SessionNode> system = Find(3, "");
  ASSERT_NE(system, nullptr);
  std::vector<Msg> msgs = system->GetMsgs(10, Msg());
  ASSERT_EQ(msgs.size(), 1u);
  const pb::Msg record = msgs[0].GetMsgNodePtr()->Snapshot();
  ASSERT_GE(record.elems_size(), 1);
  EXPECT_EQ(record.elems(0).type(), kElemGroupReport);
  EXPECT_EQ(record.elems(0).group_report().group_id(), "g5");
  ASSERT_EQ(user_->notify.calls.size(), 1u);
}

TEST_F(AccessPointTest, AOneToOnePushIsShownAtOnceAndStartsTheSync) {
  const testnet::ServerMessageFields fields = FromBob(12, 5, "hi alice");
  manager().OnPushC2CMsgSync(Push(fields).msg_msg());
  Settle();
  std::shared_ptr<SessionNode> bob = Find(1, "bob");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->GetMsgs(10, Msg()).size(), 1u);
  EXPECT_EQ(bob->unread_count(), 1u);
  ASSERT_EQ(user_->notify.calls.size(), 1u);
  EXPECT_EQ(user_->notify.calls[0].seqs, std::vector<uint64_t>{12});
  // The same message from the sync that follows is not shown again.
  manager().OnPushC2CNotify(Push(fields).msg_msg());
  Settle();
  EXPECT_EQ(user_->notify.calls.size(), 1u);
}

// A push comes in on another thread than the sync's: it is applied on the
// "Task" queue, where the sync applies its batches, so that the two never
// pass the duplicate check side by side and show the message twice.
TEST_F(AccessPointTest, APushIsAppliedOnTheTaskQueueWhereTheSyncAppliesItsBatches) {
  const auto push = Push(FromBob(14, 9, "queued")).msg_msg();
  // The queue is busy with a job that waits for the test.
  std::mutex mutex;
  std::condition_variable cv;
  bool busy = false;
  bool release = false;
  ASSERT_TRUE(manager().PostTask([&] {
    std::unique_lock<std::mutex> lock(mutex);
    busy = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  }));
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return busy; }));
  }
  manager().OnPushC2CNotify(push);
  DrainMain();
  EXPECT_EQ(Find(1, "bob"), nullptr) << "applied while the queue was busy";
  EXPECT_TRUE(user_->notify.calls.empty());
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
    cv.notify_all();
  }
  Settle();
  std::shared_ptr<SessionNode> bob = Find(1, "bob");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->GetMsgs(10, Msg()).size(), 1u);
  ASSERT_EQ(user_->notify.calls.size(), 1u);
  EXPECT_EQ(user_->notify.calls[0].seqs, std::vector<uint64_t>{14});
}

}  // namespace
}  // namespace imcore::testing
