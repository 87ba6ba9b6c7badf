// A conversation's operations end to end: what each one checks, what it
// changes at once, what reaches the loopback access point, and on which
// thread its handler hears the outcome.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/msg_get_task/GetMsgsCallback.h"
#include "imkit/imcore/src/msg_send_task/SendMsgCallbacks.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionCallbacks.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_common.pb.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointManagerTest.h"

namespace imcore::testing {
namespace {

// Drives Session handles against a manager and a loopback server that run inside the test process.
// A typical test takes a handle from Conversation, seeds messages with FromBob or TextMsg, and
// calls one operation with an Answers recorder. It then checks what changed on the spot, pumps
// with WaitFor until the handler is called, and compares the code, the thread, the stored rows and
// the server's records. Store writes are queued, so a test drains the IO work before it reads rows
// back. Two parameterized suites run one check over several operations, and the tests of a manager
// that is not ready call Restart and build their SessionNode by hand.
constexpr uint32_t kNow = 1767225000;

// Every handler kind in one recorder: how often it was called, with what,
// and on which thread.
class Answers final : public ISendMsg, public IDeleteLocalMsg, public ISetReadMsg, public IGetMsgs {
 public:
  void OnSucc() override { Record(0, ""); }
  void OnSucc(const std::vector<Msg>& page) override {
    // The page is kept before Record runs, because Record's last step tells a waiter that the
    // fields can be read.
    msgs = page;
    Record(0, "");
  }
  void OnFail(int code, const std::string& text) override { Record(code, text); }

  std::vector<Msg> msgs;
  // Atomic because a handler may run on another thread while the test polls this count. The other
  // fields are plain and may be read once the first call has been counted.
  std::atomic<int> calls{0};
  // Starts at -1, so a handler that was never called can't be taken for a success, which records
  // 0.
  int code = -1;
  std::string text;
  bool onCallerThread = false;

 private:
  void Record(int c, const std::string& t) {
    code = c;
    text = t;
    onCallerThread = std::this_thread::get_id() == caller_;
    // Must stay the last step: a waiter that sees the count rise also sees the code, text and
    // thread flag written before it. Counting first would let a test read half-filled fields.
    ++calls;
  }
  // Taken when the recorder is constructed, so "caller" means the thread that built it. Build it
  // on the test's own thread, or onCallerThread compares against the wrong one.
  std::thread::id caller_ = std::this_thread::get_id();
};

class SessionOperationsTest : public AccessPointManagerTest {
 protected:
  void SetUp() override {
    AccessPointManagerTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    // Registers bob with the server under kBobTinyId, the id that the one-to-one read marks are
    // later compared with.
    server_.addAccount({"884", 1400000001, "bob", kBobTinyId});
    // Pins the wall clock, so a read report made without a message yields exactly kNow and can be
    // compared for equality.
    clock_->setWallTime(plat::WallTime(std::chrono::seconds(kNow)));
    // The send task takes a user with a login signature as signed in.
    user_->set_a2("a2");
    InitAndLoad();
  }
  Session Conversation(int type, const std::string& sid) {
    // GetOrCreate puts the conversation in the manager's cache if it isn't there yet. Tests that
    // must not create one use Find or a hand-built node instead.
    return Session(manager().GetSessionMgr()->GetOrCreate(type, sid));
  }
  // A message from bob in the conversation, unread.
  Msg FromBob(const Session& session, uint64_t seq, int64_t time) {
    // The node goes straight into the session node, which raises the unread count of a one-to-one
    // conversation but leaves the store alone. A test that needs rows calls StoreMsg on the
    // result.
    pb::Msg record = Record(seq, seq + 50, time);
    record.set_sender("bob");
    auto node = std::make_shared<MsgNode>(record, session.GetSessionNode());
    Msg msg(node);
    session.GetSessionNode()->AddMsg(msg, 0);
    return msg;
  }
  static Msg TextMsg(const std::string& text) {
    // CreateMsg gives a message that can hold elements. A default Msg() is the empty message,
    // which these tests pass as "no anchor" or to provoke a refusal.
    Msg msg = Msg::CreateMsg();
    Elem elem;
    elem.type = kElemText;
    elem.text = text;
    msg.AddElem(elem);
    return msg;
  }
  bool WaitFor(const Answers& answers) {
    // Pumping matters here: the main thread is the test's own, so a plain blocking wait would keep
    // posted answers from ever running.
    return PumpUntil([&] { return answers.calls.load() > 0; });
  }
  // A report without a handler tells nobody here, so the wait follows the
  // access point's own record of the marks.
  static bool WaitForMarks(const std::function<size_t()>& count, size_t n) {
    // Takes a callable because the count has to be read afresh on each poll. The test is "at least
    // n", so callers that care about duplicates check the exact size afterwards.
    return PollUntil([&] { return count() >= n; });
  }
  std::vector<Msg> Stored(int type, const std::string& sid) {
    std::vector<Msg> msgs;
    // Reads the store directly on the calling thread, past the session's cache. Queued writes
    // aren't waited for, so call DrainIO first when the rows were only just saved.
    GetMsgStore(&manager())->ReadMsgs(manager().GetSessionMgr()->Find(type, sid), 20, msgs,
                                      nullptr, true);
    return msgs;
  }
};

// --- An empty handle answers at once and starts nothing -----------------

struct EmptyHandleCase {
  // Also becomes the suffix of the generated test name, so it must be unique in the suite and hold
  // only characters GoogleTest accepts in a name.
  const char* name;
  std::function<void(const Session&, Answers&)> call;
  // Kept per case because the wording differs: ReportReaded answers "session not exist", the other
  // operations "invalid conversation".
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const EmptyHandleCase& c, std::ostream* os) { *os << c.name; }

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EmptyHandleTest : public SessionOperationsTest,
                        public ::testing::WithParamInterface<EmptyHandleCase> {};

TEST_P(EmptyHandleTest, AnswersSixThousandFourAtOnce) {
  Answers answers;
  // A default Session has no node behind it, and the answer has to arrive inside this call.
  GetParam().call(Session(), answers);
  EXPECT_EQ(answers.calls.load(), 1) << "before any work is pumped";
  EXPECT_TRUE(answers.onCallerThread);
  EXPECT_EQ(answers.code, 6004);
  EXPECT_EQ(answers.text, GetParam().text);
  // Both queues are run dry so that a second, late answer would show up in the count checked next.
  DrainIO();
  DrainMain();
  EXPECT_EQ(answers.calls.load(), 1);
  EXPECT_TRUE(server_.requests().empty()) << "nothing was started";
  // A refused call must not leave a conversation behind in the cache as a side effect.
  EXPECT_EQ(manager().GetSessionMgr()->Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, EmptyHandleTest,
    ::testing::Values(
        EmptyHandleCase{"SendMsg", [](const Session& s, Answers& a) { s.SendMsg(Msg::CreateMsg(), Unowned<ISendMsg>(a)); },
                        "invalid conversation"},
        EmptyHandleCase{"SendOnlineMsg",
                        [](const Session& s, Answers& a) { s.SendOnlineMsg(Msg::CreateMsg(), Unowned<ISendMsg>(a), 0); },
                        "invalid conversation"},
        EmptyHandleCase{"SendRedPacketMsg",
                        [](const Session& s, Answers& a) { s.SendRedPacketMsg(Msg::CreateMsg(), Unowned<ISendMsg>(a)); },
                        "invalid conversation"},
        EmptyHandleCase{"SendLikeMsg",
                        [](const Session& s, Answers& a) { s.SendLikeMsg(Msg::CreateMsg(), Unowned<ISendMsg>(a)); },
                        "invalid conversation"},
        EmptyHandleCase{"DeleteAll",
                        [](const Session& s, Answers& a) { EXPECT_EQ(s.DeleteLocalMsg(&a), 6004); },
                        "invalid conversation"},
        EmptyHandleCase{"DeleteUpToAMessage",
                        [](const Session& s, Answers& a) {
                          // The delete calls give the code twice, as return value and to the
                          // handler. The return value is checked here because the shared test body
                          // sees only the handler.
                          EXPECT_EQ(s.DeleteLocalMsg(Msg::CreateMsg(), &a), 6004);
                        },
                        "invalid conversation"},
        EmptyHandleCase{"GetMsgs", [](const Session& s, Answers& a) { s.GetMsgs(20, Msg(), &a); },
                        "invalid conversation"},
        EmptyHandleCase{"GetLocalMsgs",
                        [](const Session& s, Answers& a) { s.GetLocalMsgs(20, Msg(), &a); },
                        "invalid conversation"},
        EmptyHandleCase{"GetMsgsForward",
                        [](const Session& s, Answers& a) { s.GetMsgsForward(20, Msg::CreateMsg(), &a); },
                        "invalid conversation"},
        EmptyHandleCase{"ReportReaded",
                        [](const Session& s, Answers& a) { s.ReportReaded(Msg::CreateMsg(), &a); },
                        "session not exist"}),
    [](const ::testing::TestParamInfo<EmptyHandleCase>& info) { return std::string(info.param.name); });

TEST_F(SessionOperationsTest, SavingOnAnEmptyHandleOrAnEmptyMessageIsRefused) {
  EXPECT_EQ(Session().SaveMsg(TextMsg("x"), kAlice, 0), 6004);
  EXPECT_EQ(Conversation(kC2CSession, "bob").SaveMsg(Msg(), kAlice, 0), 6004);
  // With neither a return value nor a handler, the log line is the only trace of this refusal.
  Session().ReportReaded();
  EXPECT_EQ(Logged("ReportReaded failed: session not exist"), 1u);
}

// --- Saving without sending ---------------------------------------------

TEST_F(SessionOperationsTest, SavingAsTheOwnerStoresAnOwnReadMessage) {
  Session bob = Conversation(kC2CSession, "bob");
  Msg msg = TextMsg("a note to self");
  // The last argument, 0, asks for unread, as the next test shows with bob as sender. The owner as
  // sender overrides it: the message ends up read and the count stays 0.
  EXPECT_EQ(bob.SaveMsg(msg, kAlice, 0), 0);
  EXPECT_EQ(bob.msg_unread(), 0u);
  EXPECT_TRUE(msg.is_self());
  EXPECT_TRUE(msg.GetMsgNode()->Snapshot().is_read());
  EXPECT_EQ(msg.status(), 2);
  EXPECT_EQ(msg.sender(), kAlice);
  // SaveMsg works on the caller's message in place: the handle created without a conversation now
  // belongs to bob's.
  EXPECT_EQ(msg.GetSession().sid(), "bob");
  DrainIO();
  std::vector<Msg> stored = Stored(kC2CSession, "bob");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].is_self());
  EXPECT_EQ(stored[0].status(), 2);
  EXPECT_TRUE(server_.requests().empty()) << "nothing is sent";
}

TEST_F(SessionOperationsTest, SavingFromAnotherSenderUnreadCountsOne) {
  Session bob = Conversation(kC2CSession, "bob");
  Msg msg = TextMsg("from bob");
  EXPECT_EQ(bob.SaveMsg(msg, "bob", 0), 0);
  EXPECT_FALSE(msg.is_self());
  EXPECT_FALSE(msg.GetMsgNode()->Snapshot().is_read());
  EXPECT_EQ(bob.msg_unread(), 1u);
  Msg read = TextMsg("read already");
  // The same sender with 1 as the last argument is stored as read, so the count stays at the 1
  // left by the first save.
  EXPECT_EQ(bob.SaveMsg(read, "bob", 1), 0);
  EXPECT_EQ(bob.msg_unread(), 1u) << "a read message adds nothing";
}

TEST_F(SessionOperationsTest, AGroupSaveTakesTheGroupsLatestSeq) {
  // The pair holds the group's latest seq first and the seq read up to second. The save must pick
  // 42, not 40.
  GetGroupSeqCache(&manager())->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {42, 40}; });
  Session group = Conversation(kGroupSession, "g1");
  Msg msg = TextMsg("saved in the group");
  EXPECT_EQ(group.SaveMsg(msg, "bob", 0), 0);
  EXPECT_EQ(msg.seq(), 42u);
  Msg unknown = TextMsg("unknown group");
  // No pair was seeded for g9, so there is no latest seq to take: the save still succeeds and the
  // message keeps seq 0.
  EXPECT_EQ(Conversation(kGroupSession, "g9").SaveMsg(unknown, "bob", 0), 0);
  EXPECT_EQ(unknown.seq(), 0u);
}

TEST_F(SessionOperationsTest, SavingBeforeTheManagerIsReadyAnswersMinusOne) {
  Restart();
  // The node is made by hand rather than fetched from the manager. The handle is therefore valid,
  // and the answer is -1 for the manager's state instead of 6004 for an empty handle.
  auto node = std::make_shared<SessionNode>(kAlice, kC2CSession, "bob");
  EXPECT_EQ(Session(node).SaveMsg(TextMsg("early"), "bob", 0), -1);
}

// --- Deleting local messages ----------------------------------------------

TEST_F(SessionOperationsTest, DeletingAnUnreadMessageAtCountZeroStaysAtZero) {
  Session bob = Conversation(kC2CSession, "bob");
  Msg unread = FromBob(bob, 1, kNow - 10);
  // Puts the count out of step with the message on purpose: FromBob added an unread one, yet the
  // count says 0. A plain decrement on delete would then go below zero.
  bob.GetSessionNode()->set_unread_count(0);
  Answers answers;
  EXPECT_EQ(bob.DeleteLocalMsg(unread, &answers), 0);
  EXPECT_EQ(bob.msg_unread(), 0u);
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(answers.code, 0);
  EXPECT_TRUE(answers.onCallerThread) << "the main thread is the test's";
}

TEST_F(SessionOperationsTest, DeletingEverythingEmptiesTheCacheAndTheCount) {
  Session bob = Conversation(kC2CSession, "bob");
  for (uint64_t seq = 1; seq <= 3; ++seq) {
    FromBob(bob, seq, kNow - 10 + static_cast<int64_t>(seq)).StoreMsg();
  }
  ASSERT_EQ(bob.msg_unread(), 3u);
  DrainIO();
  // Proves the rows are there first, so the empty store at the end can only come from the delete.
  ASSERT_EQ(Stored(kC2CSession, "bob").size(), 3u);
  Answers answers;
  // The 0 means only that the delete was accepted. The cache and count change before the call
  // returns, while the store's result comes through the handler.
  EXPECT_EQ(bob.DeleteLocalMsg(&answers), 0);
  EXPECT_EQ(bob.msg_unread(), 0u);
  EXPECT_TRUE(bob.GetLastMsgs(10, Msg()).empty());
  EXPECT_EQ(answers.calls.load(), 0) << "the store answers later";
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(answers.code, 0);
  EXPECT_TRUE(Stored(kC2CSession, "bob").empty());
}

TEST_F(SessionOperationsTest, ADeleteWithoutAStoreAnswersOnTheMainThread) {
  // A conversation of a user whose manager never started: the manager
  // refuses at once on this thread, and the handler still hears it later.
  Restart();
  auto node = std::make_shared<SessionNode>(kAlice, kC2CSession, "bob");
  Answers answers;
  // Returns 0 even though the manager refuses, so a caller who looks only at the return value
  // misses the failure; the handler gets 6014.
  EXPECT_EQ(Session(node).DeleteLocalMsg(&answers), 0);
  EXPECT_EQ(answers.calls.load(), 0);
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(answers.code, 6014);
  EXPECT_EQ(answers.text, "sdk not login");
}

// --- Reading ---------------------------------------------------------------

TEST_F(SessionOperationsTest, GetLastMsgsReadsTheCacheAfterTheAnchor) {
  Session bob = Conversation(kC2CSession, "bob");
  std::vector<Msg> msgs;
  for (uint64_t seq = 1; seq <= 4; ++seq) msgs.push_back(FromBob(bob, seq, kNow + seq));
  // An empty message as anchor means "start from the newest": of seqs 1 to 4, a limit of 2 gives 4
  // and 3.
  std::vector<Msg> newest = bob.GetLastMsgs(2, Msg());
  ASSERT_EQ(newest.size(), 2u);
  EXPECT_EQ(newest[0].seq(), 4u);
  EXPECT_EQ(newest[1].seq(), 3u);
  // msgs[2] is seq 3 and is itself left out, so 2 and 1 remain although the limit allows 10.
  std::vector<Msg> older = bob.GetLastMsgs(10, msgs[2]);
  ASSERT_EQ(older.size(), 2u);
  EXPECT_EQ(older[0].seq(), 2u);
  EXPECT_EQ(older[1].seq(), 1u);
  EXPECT_TRUE(Session().GetLastMsgs(10, Msg()).empty());
}

// --- Read reports ----------------------------------------------------------

TEST_F(SessionOperationsTest, ReadingAOneToOneConversationZeroesItAndReportsTheServerTime) {
  Session bob = Conversation(kC2CSession, "bob");
  FromBob(bob, 1, kNow - 100);
  FromBob(bob, 2, kNow - 50);
  ASSERT_EQ(bob.msg_unread(), 2u);
  // Without a message the read time comes from the pinned clock, giving kNow, not kNow - 50 from
  // the newest message. The count and the time table change at once; the server's mark is waited
  // for below.
  bob.ReportReaded();
  EXPECT_EQ(bob.msg_unread(), 0u);
  EXPECT_EQ(manager().GetC2CReadedTimeMap()->Get("bob"), static_cast<int64_t>(kNow));
  ASSERT_TRUE(WaitForMarks([this] { return server_.c2cReadMarks().size(); }, 1));
  std::vector<testnet::ReadMark> marks = server_.c2cReadMarks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].peerTinyId, kBobTinyId);
  EXPECT_EQ(marks[0].readTime, kNow);
}

TEST_F(SessionOperationsTest, AOneToOneReadTimeNeverGoesBack) {
  Session bob = Conversation(kC2CSession, "bob");
  Msg old = FromBob(bob, 1, kNow - 100);
  // Sets the table ahead of the message, so the report offers kNow - 100 against a stored kNow.
  // The larger time has to win, and the handler still hears success.
  manager().GetC2CReadedTimeMap()->Update("bob", kNow);
  Answers answers;
  bob.ReportReaded(old, &answers);
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(answers.code, 0);
  EXPECT_TRUE(answers.onCallerThread);
  EXPECT_EQ(manager().GetC2CReadedTimeMap()->Get("bob"), static_cast<int64_t>(kNow));
  DrainIO();
  // The stored time is read back as the restart would.
  GroupSeqTable groups;
  C2CReadTimeTable times;
  // Loads into fresh tables, so the value must come from the store and not from the manager's
  // memory. The groups table is there only because the call fills both.
  ASSERT_TRUE(GetMsgStore(&manager())->ReadAllMsgSeq(groups, times));
  EXPECT_EQ(times.Get("bob"), static_cast<int64_t>(kNow));
}

TEST_F(SessionOperationsTest, ReadingUpToAnEmptyMessageForgetsNothing) {
  Session bob = Conversation(kC2CSession, "bob");
  manager().GetC2CReadedTimeMap()->Update("bob", kNow - 30);
  Answers answers;
  // The handle is valid and the message is empty: the code is 6004 as for an empty handle, but the
  // text differs. The recorded time of kNow - 30 must survive the refusal.
  bob.ReportReaded(Msg(), &answers);
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(answers.code, 6004);
  EXPECT_EQ(answers.text, "msg conversation is invalid");
  EXPECT_EQ(manager().GetC2CReadedTimeMap()->Get("bob"), static_cast<int64_t>(kNow - 30));
}

TEST_F(SessionOperationsTest, AGroupReadAlreadyPastTheMessageKeepsThePairAndStillReports) {
  GetGroupSeqCache(&manager())->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {10, 10}; });
  Session group = Conversation(kGroupSession, "g1");
  Msg older = FromBob(group, 8, kNow - 10);
  Answers answers;
  // Seq 8 lies below the read seq 10, so the pair stays at (10, 10), yet the server is still sent
  // 8, the message's own seq.
  group.ReportReaded(older, &answers);
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(answers.code, 0);
  EXPECT_EQ(GetGroupSeqCache(&manager())->Get("g1"), GroupSeqTable::SeqPair(10, 10));
  std::vector<testnet::ReadMark> marks = server_.groupReadMarks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].groupId, "g1");
  EXPECT_EQ(marks[0].seq, 8u);
}

TEST_F(SessionOperationsTest, AGroupReadBelowTheMessageRisesToIt) {
  GetGroupSeqCache(&manager())->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {12, 5}; });
  Session group = Conversation(kGroupSession, "g1");
  Msg msg = FromBob(group, 9, kNow - 10);
  Answers answers;
  // Raises the read seq from 5 to the message's 9 and leaves the latest at 12, so the unread count
  // becomes 12 - 9 = 3.
  group.ReportReaded(msg, &answers);
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(GetGroupSeqCache(&manager())->Get("g1"), GroupSeqTable::SeqPair(12, 9));
  EXPECT_EQ(group.msg_unread(), 3u);
  // Without a message the whole group counts as read: the read seq jumps to the latest, 12. This
  // report has no handler, so the test waits for the second mark on the server.
  group.ReportReaded();
  EXPECT_EQ(GetGroupSeqCache(&manager())->Get("g1"), GroupSeqTable::SeqPair(12, 12));
  ASSERT_TRUE(WaitForMarks([this] { return server_.groupReadMarks().size(); }, 2));
  EXPECT_EQ(server_.groupReadMarks()[1].seq, 12u);
}

TEST_F(SessionOperationsTest, AServerRefusalReachesTheReadHandlerOnTheMainThread) {
  // Set before the report is made, so the refusal comes from the server's reply and not from a
  // local check.
  server_.setReportError(1200, "no more");
  Session bob = Conversation(kC2CSession, "bob");
  Msg msg = FromBob(bob, 1, kNow - 5);
  Answers answers;
  bob.ReportReaded(msg, &answers);
  EXPECT_EQ(answers.calls.load(), 0);
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(answers.code, 1200);
  EXPECT_EQ(answers.text, "no more");
  EXPECT_TRUE(answers.onCallerThread) << "the main thread is the test's";
}

// --- Sending and fetching through the handle ---------------------------

struct SendCase {
  const char* name;
  std::function<void(const Session&, const Msg&, Answers&)> send;
  // The class expected in the message's extra info: 1 for a red packet, 3 for a like, and 2 for
  // both the plain and the online send.
  uint32_t messageClass;
  bool online;  // field 2 present (and 0), and nothing stored
};

void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class SendVariantTest : public SessionOperationsTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendVariantTest, ReachesTheAccessPointWithItsClass) {
  Session bob = Conversation(kC2CSession, "bob");
  Msg msg = TextMsg(GetParam().name);
  Answers answers;
  GetParam().send(bob, msg, answers);
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(answers.code, 0);
  EXPECT_TRUE(answers.onCallerThread) << "the main thread is the test's";
  std::vector<testnet::SentMessage> sent = server_.sentMessages();
  ASSERT_EQ(sent.size(), 1u);
  corvane::im::im_service::msg_common::Msg wire;
  // The server keeps the message as serialized bytes, so it is parsed again to check the fields
  // that were really sent.
  ASSERT_TRUE(wire.ParseFromString(sent[0].serverMsg));
  const auto& extra = wire.msg_head().extra_info();
  EXPECT_EQ(extra.message_class(), GetParam().messageClass);
  // Presence is checked apart from the value, because store_flag() also reads 0 when the field is
  // absent; the value alone couldn't tell an online send from a stored one.
  EXPECT_EQ(extra.has_store_flag(), GetParam().online);
  EXPECT_EQ(extra.store_flag(), 0u);
  DrainIO();
  // The drain above makes the zero meaningful: a row still waiting to be written would otherwise
  // be missed in the online case.
  EXPECT_EQ(Stored(kC2CSession, "bob").size(), GetParam().online ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, SendVariantTest,
    ::testing::Values(
        SendCase{"SendMsg", [](const Session& s, const Msg& m, Answers& a) { s.SendMsg(m, Unowned<ISendMsg>(a)); }, 2,
                 false},
        SendCase{"SendRedPacketMsg",
                 [](const Session& s, const Msg& m, Answers& a) { s.SendRedPacketMsg(m, Unowned<ISendMsg>(a)); }, 1,
                 false},
        SendCase{"SendLikeMsg", [](const Session& s, const Msg& m, Answers& a) { s.SendLikeMsg(m, Unowned<ISendMsg>(a)); },
                 3, false},
        SendCase{"SendOnlineMsg",
                 [](const Session& s, const Msg& m, Answers& a) { s.SendOnlineMsg(m, Unowned<ISendMsg>(a), 0); }, 2, true}),
    [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

TEST_F(SessionOperationsTest, PageReadsAnswerOnTheMainLoop) {
  pb::SyncMsgsResult result;
  std::vector<pb::Msg> records;
  for (uint64_t seq = 1; seq <= 3; ++seq) {
    pb::Msg record = Record(seq, seq + 50, kNow - 100 + static_cast<int64_t>(seq));
    record.set_sender("bob");
    records.push_back(record);
  }
  // The three messages come in as a sync result instead of through FromBob, so the manager itself
  // creates the conversation and files them.
  manager().ProcSyncMsgsResult(Result(kC2CSession, "bob", records), true);
  DrainIO();
  DrainMain();
  // Uses Find, so the validity check below shows that the sync created the conversation;
  // GetOrCreate would hide a failure.
  Session bob(manager().GetSessionMgr()->Find(kC2CSession, "bob"));
  ASSERT_TRUE(bob.valid());

  Answers local;
  bob.GetLocalMsgs(10, Msg(), &local);
  EXPECT_EQ(local.calls.load(), 0);
  ASSERT_TRUE(WaitFor(local));
  EXPECT_EQ(local.code, 0);
  EXPECT_TRUE(local.onCallerThread);
  ASSERT_EQ(local.msgs.size(), 3u);
  EXPECT_EQ(local.msgs[0].seq(), 3u) << "newest first";

  Answers fetched;
  // The same empty anchor with a limit of 2 gives the two newest, 3 and then 2, leaving out seq 1.
  bob.GetMsgs(2, Msg(), &fetched);
  ASSERT_TRUE(WaitFor(fetched));
  EXPECT_EQ(fetched.code, 0);
  EXPECT_TRUE(fetched.onCallerThread);
  ASSERT_EQ(fetched.msgs.size(), 2u);
  EXPECT_EQ(fetched.msgs[0].seq(), 3u);
  EXPECT_EQ(fetched.msgs[1].seq(), 2u);

  Answers forward;
  // local.msgs[2] is seq 1, the oldest of the page just read. A forward read leaves out its anchor
  // and goes towards newer messages, so it gives 2 and then 3.
  bob.GetMsgsForward(10, local.msgs[2], &forward);
  ASSERT_TRUE(WaitFor(forward));
  EXPECT_EQ(forward.code, 0);
  EXPECT_TRUE(forward.onCallerThread);
  ASSERT_EQ(forward.msgs.size(), 2u);
  EXPECT_EQ(forward.msgs[0].seq(), 2u) << "oldest first";
  EXPECT_EQ(forward.msgs[1].seq(), 3u);

  Answers noAnchor;
  // A forward read needs a message to start from. The empty anchor that means "newest" for the
  // backward reads is an error here, and it too is answered on the main thread.
  bob.GetMsgsForward(10, Msg(), &noAnchor);
  ASSERT_TRUE(WaitFor(noAnchor));
  EXPECT_EQ(noAnchor.code, 6005);
  EXPECT_EQ(noAnchor.text, "load message failed.");
  EXPECT_TRUE(noAnchor.onCallerThread);
}

TEST_F(SessionOperationsTest, AForwardReadBeforeTheManagerIsReadyAnswersOnTheMainThread) {
  Restart();
  auto node = std::make_shared<SessionNode>(kAlice, kC2CSession, "bob");
  Answers answers;
  // The anchor is a created message, not an empty one, so the answer is the manager's 6014 and not
  // the 6005 that a missing anchor gets.
  Session(node).GetMsgsForward(10, Msg::CreateMsg(), &answers);
  EXPECT_EQ(answers.calls.load(), 0) << "posted, not answered on the caller's stack";
  ASSERT_TRUE(WaitFor(answers));
  EXPECT_EQ(answers.code, 6014);
}

}  // namespace
}  // namespace imcore::testing
