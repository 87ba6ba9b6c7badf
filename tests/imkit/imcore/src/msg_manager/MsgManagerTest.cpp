#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/group_manager_task/GroupListItem.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace imcore::testing {
namespace {

namespace fs = std::filesystem;
using improto_test::bytesFromHex;
using improto_test::hexOf;

// Wall time of the manual clock (seconds).
constexpr uint32_t kClockStart = 1767225600;

std::vector<uint64_t> StoredSeqs(MsgStore& store, int type, const std::string& sid) {
  auto session = std::make_shared<SessionNode>(kAlice, type, sid);
  std::vector<Msg> msgs;
  store.ReadMsgs(session, 100, msgs, nullptr, true);
  return Seqs(msgs);
}

// ReadyOutcome of one callback pair.
struct ReadyOutcome {
  bool succeeded = false;
  int code = 0;
  std::string text;
  bool called() const { return succeeded || code != 0; }
};

std::pair<MsgManager::ReadyFn, MsgManager::ErrorFn> Capture(std::shared_ptr<ReadyOutcome> out) {
  return {[out] { out->succeeded = true; },
          [out](int code, const std::string& text) {
            out->code = code;
            out->text = text;
          }};
}

class MsgManagerTest : public ManagerTest {
 protected:
  std::string StorePath() const { return dir_ + "/alice_v4.msgstore"; }
  std::shared_ptr<SessionNode> Find(int type, const std::string& sid) {
    return manager().GetSessionMgr()->Find(type, sid);
  }
  Msg InConversation(int type, const std::string& sid, const pb::Msg& record) {
    return Msg(std::make_shared<MsgNode>(record, Find(type, sid)));
  }
  void KnowPeer(const std::string& identifier, uint64_t tinyid) {
    ZELUser peer;
    peer.account_type = "884";
    peer.app_id_at_3rd = "1400000001";
    peer.identifier = identifier;
    user_->GetIdCvt()->Put(peer, tinyid);
  }
  // The SSO call number `index`, answered with `reply`.
  SsoCall Answer(size_t index, const std::string& reply) {
    SsoCall call;
    EXPECT_TRUE(env_.WaitForSso(index, &call));
    if (call.closure != nullptr) {
      call.closure->OnSuccess(reply);
      call.closure->Release();
    }
    return call;
  }
};

TEST_F(MsgManagerTest, LoadCachesTheTenNewestMessagesOfEachConversation) {
  {
    SqliteMsgStore store;
    ASSERT_TRUE(store.Open(kAlice, StorePath()));
    for (auto [type, sid] : {std::pair<int, std::string>{1, "bob"}, {2, "g1"}}) {
      auto session = std::make_shared<SessionNode>(kAlice, type, sid);
      for (uint64_t seq = 1; seq <= 25; ++seq) {
        ASSERT_TRUE(store.WriteMsg(MsgNode(Record(seq, seq, 1000 + seq), session)));
      }
    }
  }
  InitAndLoad();
  const std::vector<uint64_t> newest{25, 24, 23, 22, 21, 20, 19, 18, 17, 16};
  for (auto [type, sid] : {std::pair<int, std::string>{1, "bob"}, {2, "g1"}}) {
    std::shared_ptr<SessionNode> session = Find(type, sid);
    ASSERT_NE(session, nullptr) << sid;
    EXPECT_EQ(Seqs(session->GetMsgs(100, Msg())), newest) << sid;
  }
  EXPECT_EQ(manager().GetSessionMgr()->Count(), 2u);
}

TEST_F(MsgManagerTest, BeforeInitOperationsDoNothingAndSaySdkNotLogin) {
  auto session = std::make_shared<SessionNode>(kAlice, 1, "bob");
  const Msg msg(std::make_shared<MsgNode>(Record(1, 1, 1000), session));
  EXPECT_FALSE(manager().DeleteSession(1, "bob"));
  EXPECT_EQ(manager().SaveMsg(msg), -1);
  EXPECT_EQ(manager().DeleteOneMsg(msg), -1);
  EXPECT_FALSE(manager().FixStorage());

  auto deleted = std::make_shared<ReadyOutcome>();
  auto [ok, fail] = Capture(deleted);
  EXPECT_FALSE(manager().DeleteLocalMsgs(1, "bob", Msg(), ok, fail));
  EXPECT_FALSE(deleted->succeeded);
  EXPECT_EQ(deleted->code, kErrNotLoggedIn);
  EXPECT_EQ(deleted->text, "sdk not login");

  auto reported = std::make_shared<ReadyOutcome>();
  auto [rok, rfail] = Capture(reported);
  manager().ReportReaded(msg, rok, rfail);
  EXPECT_EQ(reported->code, kErrNotLoggedIn);
  EXPECT_EQ(env_.SsoCount(), 0u);
}

size_t Backups(const std::string& dir) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find("backup_") != std::string::npos && name.find('-') == std::string::npos) ++count;
  }
  return count;
}

TEST_F(MsgManagerTest, AFileThatIsNoDatabaseIsMovedAsideAndANewStoreMade) {
  const std::string junk(4096, 'x');
  std::ofstream(StorePath(), std::ios::binary) << junk;
  InitAndLoad();

  const std::string backup = dir_ + "/alice_v4.backup_" + std::to_string(kClockStart);
  ASSERT_TRUE(fs::exists(backup));
  EXPECT_EQ(ReadFile(backup), junk);
  EXPECT_EQ(Logged("open db fail: rename it to " + backup), 1u);

  // The new store works and is the one the next sign-in opens.
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(3, 3, 1000)}), true);
  DrainIO();
  Restart();
  InitAndLoad();
  ASSERT_NE(Find(1, "bob"), nullptr);
  EXPECT_EQ(Seqs(Find(1, "bob")->GetMsgs(10, Msg())), std::vector<uint64_t>{3});
  EXPECT_EQ(Backups(dir_), 1u);
}

TEST_F(MsgManagerTest, TheJournalOfAStoreThatDoesNotOpenMovesWithIt) {
  // A folder in the store's place cannot be opened; its journal files
  // must not be replayed into the new store.
  fs::create_directory(StorePath());
  std::ofstream(StorePath() + "-wal", std::ios::binary) << "stale log";
  std::ofstream(StorePath() + "-shm", std::ios::binary) << "stale index";
  InitAndLoad();

  const std::string backup = dir_ + "/alice_v4.backup_" + std::to_string(kClockStart);
  EXPECT_TRUE(fs::is_directory(backup));
  EXPECT_EQ(ReadFile(backup + "-wal"), "stale log");
  EXPECT_EQ(ReadFile(backup + "-shm"), "stale index");
  EXPECT_TRUE(fs::is_regular_file(StorePath()));
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(3, 3, 1000)}), true);
  DrainIO();
  EXPECT_EQ(StoredSeqs(*manager().GetMsgStore(), 1, "bob"), std::vector<uint64_t>{3});
}

TEST_F(MsgManagerTest, AnIdentifierWithASeparatorIsRefused) {
  MsgManager outside("../mallory");
  EXPECT_FALSE(outside.Init(false, [] {}, nullptr));
  EXPECT_FALSE(fs::exists(dir_ + "/../mallory_v4.msgstore"));
}

TEST_F(MsgManagerTest, WithoutStorageTheLoadSucceedsEmpty) {
  InitAndLoad(true);
  EXPECT_EQ(manager().GetSessionMgr()->Count(), 0u);
  EXPECT_FALSE(fs::exists(StorePath()));
}

TEST_F(MsgManagerTest, WithoutASuccessCallbackTheManagerStaysUninitialised) {
  ASSERT_TRUE(manager().Init(true, nullptr, nullptr));
  DrainIO();
  DrainMain();
  EXPECT_FALSE(manager().IsInit());
}

// The load answers on the main thread; a user object replaced before that
// answer runs takes its manager with it, and the answer marks nothing that
// has gone.
TEST_F(MsgManagerTest, ALoadAnsweredAfterItsManagerWentStillReachesItsCaller) {
  int ready = 0;
  ASSERT_TRUE(manager().Init(true, [&ready] { ++ready; }, nullptr));
  auto loaded = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(manager().PostIOTask([loaded] { *loaded = true; }));
  // Waits without running the main loop, so the answer stays queued there.
  ASSERT_TRUE(PollUntil([loaded] { return loaded->load(); }));
  Restart();
  DrainMain();
  EXPECT_EQ(ready, 1);
  EXPECT_FALSE(manager().IsInit()) << "the new manager has not loaded";
}

TEST_F(MsgManagerTest, ANewConversationTakesMessagesTheFilterAlreadyKnows) {
  InitAndLoad();
  auto elsewhere = std::make_shared<SessionNode>(kAlice, 1, "bob");
  EXPECT_FALSE(manager().CheckDupMsg(MsgNode(Record(5, 77, 2000), elsewhere)));

  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(5, 77, 2000)}), true);
  DrainIO();
  DrainMain();
  ASSERT_EQ(user_->notify.calls.size(), 1u);
  EXPECT_EQ(user_->notify.calls[0].kind, "event");
  EXPECT_EQ(user_->notify.calls[0].seqs, std::vector<uint64_t>{5});
  EXPECT_EQ(StoredSeqs(*manager().GetMsgStore(), 1, "bob"), std::vector<uint64_t>{5});
  EXPECT_EQ(Find(1, "bob")->unread_count(), 1u);
}

TEST_F(MsgManagerTest, AnUnchangedRepeatAnnouncesNothing) {
  InitAndLoad();
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(5, 77, 2000)}), true);
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(5, 77, 2000)}), true);
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(6, 78, 2001, true)}), true);
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(6, 78, 2001, true)}), true);
  DrainMain();
  ASSERT_EQ(user_->notify.calls.size(), 2u);
  EXPECT_EQ(user_->notify.calls[1].seqs, std::vector<uint64_t>{6});
}

TEST_F(MsgManagerTest, NewMessagesAreAnnouncedBeforeChangedOnesOnTheMainThread) {
  InitAndLoad();
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(7, 70, 3000, true, "first")}), true);
  DrainMain();
  user_->notify.calls.clear();

  manager().ProcSyncMsgsResult(
      Result(1, "bob", {Record(7, 70, 3000, true, "edited"), Record(8, 80, 3001)}), true);
  EXPECT_TRUE(user_->notify.calls.empty()) << "nothing before the main loop runs";
  DrainMain();
  ASSERT_EQ(user_->notify.calls.size(), 2u);
  EXPECT_EQ(user_->notify.calls[0].kind, "event");
  EXPECT_EQ(user_->notify.calls[0].seqs, std::vector<uint64_t>{8});
  EXPECT_EQ(user_->notify.calls[1].kind, "update");
  EXPECT_EQ(user_->notify.calls[1].seqs, std::vector<uint64_t>{7});
  EXPECT_TRUE(user_->notify.calls[0].onMainThread);
  EXPECT_TRUE(user_->notify.calls[1].onMainThread);
}

TEST_F(MsgManagerTest, MessagesWithoutElementsOrWithoutStoreAreNotKept) {
  InitAndLoad();
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(1, 1, 1000, false, "")}), true);
  manager().ProcSyncMsgsResult(Result(1, "carol", {Record(2, 2, 1000)}), false);
  manager().ProcSyncMsgsResult(Result(1, "", {Record(3, 3, 1000)}), true);
  DrainIO();
  DrainMain();
  ASSERT_EQ(user_->notify.calls.size(), 1u) << "only the unstored one is announced";
  EXPECT_EQ(user_->notify.calls[0].seqs, std::vector<uint64_t>{2});
  EXPECT_TRUE(StoredSeqs(*manager().GetMsgStore(), 1, "carol").empty());
  EXPECT_TRUE(Find(1, "carol")->GetMsgs(10, Msg()).empty());
  EXPECT_EQ(Logged("session type: 1 with empty sid"), 1u);
}

TEST_F(MsgManagerTest, SystemMessagesReachTheGroupCacheAndTheFriendCache) {
  InitAndLoad();
  pb::Msg notice = Record(1, 1, 1000, false, "");
  auto* report = notice.add_elems();
  report->set_type(kElemGroupReport);
  report->mutable_group_report()->set_group_id("g7");
  report->mutable_group_report()->set_type(4);
  notice.add_elems()->set_type(kElemFriendChange);
  notice.add_elems()->set_type(kElemProfileChange);
  pb::Msg plain = Record(2, 2, 1001);
  manager().ProcSyncMsgsResult(Result(3, "", {notice, plain}), true);
  manager().ProcSyncMsgsResult(Result(1, "bob", {notice}), true);
  EXPECT_EQ(user_->assistant.reports, std::vector<std::string>{"g7:4"});
  EXPECT_EQ(user_->proxy.seqs, std::vector<uint64_t>{1}) << "once, for the system message";
}

TEST_F(MsgManagerTest, AResultCookieIsStoredAndReloadedAfterARestart) {
  InitAndLoad();
  pb::SyncMsgsResult withCookie;
  withCookie.set_cookie("c-1");
  manager().ProcSyncMsgsResult(withCookie, true);
  manager().ProcSyncMsgsResult(pb::SyncMsgsResult(), true);
  EXPECT_EQ(manager().sync_cookie(), "c-1");
  DrainIO();
  std::string stored;
  EXPECT_TRUE(manager().GetMsgStore()->ReadOption("Cookie", stored));
  EXPECT_EQ(stored, "c-1");

  Restart();
  InitAndLoad();
  EXPECT_EQ(manager().sync_cookie(), "c-1");
}

TEST_F(MsgManagerTest, MessagesStoredJustBeforeARestartAreRecognised) {
  InitAndLoad();
  const int64_t now = static_cast<int64_t>(ctx().GetServerTime());
  manager().ProcSyncMsgsResult(
      Result(1, "bob", {Record(3, 9, now - 30), Record(4, 10, now - 200)}), true);
  DrainIO();
  Restart();
  InitAndLoad();
  DrainIO();
  std::shared_ptr<SessionNode> bob = Find(1, "bob");
  ASSERT_NE(bob, nullptr);
  EXPECT_TRUE(manager().CheckDupMsg(MsgNode(Record(3, 9, now - 30), bob))) << "under 120 s";
  EXPECT_FALSE(manager().CheckDupMsg(MsgNode(Record(4, 10, now - 200), bob))) << "older";
}

TEST_F(MsgManagerTest, DeletingAGroupUpToSeq57KeepsTheNewerMessages) {
  InitAndLoad();
  std::vector<pb::Msg> msgs;
  for (uint64_t seq = 50; seq <= 60; ++seq) msgs.push_back(Record(seq, seq, 1000 + seq));
  manager().ProcSyncMsgsResult(Result(2, "g1", msgs), true);
  DrainIO();

  auto out = std::make_shared<ReadyOutcome>();
  auto [ok, fail] = Capture(out);
  EXPECT_TRUE(manager().DeleteLocalMsgs(2, "g1", InConversation(2, "g1", Record(57, 57, 1057)),
                                        ok, fail));
  DrainIO();
  EXPECT_TRUE(out->succeeded);
  EXPECT_EQ(StoredSeqs(*manager().GetMsgStore(), 2, "g1"), (std::vector<uint64_t>{60, 59, 58}));

  auto all = std::make_shared<ReadyOutcome>();
  auto [aok, afail] = Capture(all);
  manager().DeleteLocalMsgs(2, "g1", Msg(), aok, afail);
  DrainIO();
  EXPECT_TRUE(all->succeeded);
  EXPECT_TRUE(StoredSeqs(*manager().GetMsgStore(), 2, "g1").empty());
}

TEST_F(MsgManagerTest, AMessageIsDeletedUnderTheSeqItHadWhenTheDeleteWasAsked) {
  InitAndLoad();
  manager().ProcSyncMsgsResult(Result(2, "g1", {Record(5, 5, 1005), Record(6, 6, 1006)}), true);
  DrainIO();
  // The "IO" queue is held inside the answer of an earlier store job, so
  // the delete below waits behind it.
  std::promise<void> holding;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto hold = [&holding, released] {
    holding.set_value();
    released.wait();
  };
  ASSERT_TRUE(manager().DeleteLocalMsgs(1, "nobody", Msg(), hold,
                                        [hold](int, const std::string&) { hold(); }));
  holding.get_future().wait();

  Msg resent = InConversation(2, "g1", Record(5, 5, 1005));
  EXPECT_EQ(manager().DeleteOneMsg(resent), 0);
  // A resend numbers the message anew before the queued delete runs.
  resent.GetMsgNode()->Write([](pb::Msg& record) { record.set_seq(7); });
  release.set_value();
  DrainIO();
  EXPECT_EQ(StoredSeqs(*manager().GetMsgStore(), 2, "g1"), std::vector<uint64_t>{6});
}

TEST_F(MsgManagerTest, DeletingMessagesOfAnUnknownTypeFails) {
  InitAndLoad();
  auto out = std::make_shared<ReadyOutcome>();
  auto [ok, fail] = Capture(out);
  manager().DeleteLocalMsgs(4, "x", Msg(), ok, fail);
  DrainIO();
  EXPECT_FALSE(out->succeeded);
  EXPECT_EQ(out->code, 6019);
  EXPECT_EQ(out->text, "local db operates failed");
}

struct DeleteSessionCase {
  const char* name;
  int type;
  const char* sid;
  std::string body;  // of "Recentcontact.Delete_PB"
};

class DeleteSessionTest : public MsgManagerTest,
                          public ::testing::WithParamInterface<DeleteSessionCase> {};

TEST_P(DeleteSessionTest, DropsTheConversationKeepsItsMessagesAndTellsTheServer) {
  const DeleteSessionCase& c = GetParam();
  InitAndLoad();
  KnowPeer("bob", 2002);
  manager().ProcSyncMsgsResult(Result(c.type, c.sid, {Record(4, 4, 1000)}), true);
  if (c.type == 1) {
    manager().StoreC2CMsgSeq(c.sid, 900);
  } else {
    manager().StoreGroupMsgLatestSeq(c.sid, 4);
    manager().StoreGroupMsgReadedSeq(c.sid, 3);
  }
  DrainIO();

  EXPECT_TRUE(manager().DeleteSession(c.type, c.sid));
  EXPECT_EQ(Find(c.type, c.sid), nullptr);
  SsoCall call = Answer(0, bytesFromHex("c23e024f4b"));
  EXPECT_EQ(call.command, "Recentcontact.Delete_PB");
  EXPECT_EQ(hexOf(call.body), hexOf(c.body));

  DrainIO();
  MsgStore& store = *manager().GetMsgStore();
  std::vector<std::shared_ptr<SessionNode>> sessions;
  store.ReadSessions(sessions);
  EXPECT_TRUE(sessions.empty());
  GroupSeqTable groups;
  C2CReadTimeTable peers;
  store.ReadAllMsgSeq(groups, peers);
  EXPECT_FALSE(groups.Contains(c.sid));
  EXPECT_FALSE(peers.Contains(c.sid));
  EXPECT_EQ(StoredSeqs(store, c.type, c.sid), std::vector<uint64_t>{4});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteSessionTest,
    ::testing::Values(
        // 1: own tiny id 1001; 2: type 1; 3: peer tiny id 2002.
        DeleteSessionCase{"C2C", 1, "bob", bytesFromHex("08e9071001" "18d20f")},
        // 1: own tiny id; 2: type 2; 4: the group id.
        DeleteSessionCase{"Group", 2, "g1",
                          bytesFromHex("08e9071002" "22026731")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsgManagerTest, ReadReportBodiesCarryThePeerAndTimeOrTheGroupAndSeq) {
  InitAndLoad();
  KnowPeer("bob", 2002);
  manager().ProcSyncMsgsResult(Result(1, "bob", {Record(4, 1, 1700000000)}), true);
  manager().ProcSyncMsgsResult(Result(2, "g1", {Record(12, 1, 1700000000)}), true);
  auto c2c = std::make_shared<ReadyOutcome>();
  auto [cok, cfail] = Capture(c2c);
  manager().ReportReaded(InConversation(1, "bob", Record(4, 1, 1700000000)), cok, cfail);
  // 2: one item {1: peer tiny id 2002, 2: read time 1700000000}.
  SsoCall call = Answer(0, "");
  EXPECT_EQ(call.command, "im_open_msg.msg_report");
  EXPECT_EQ(hexOf(call.body), hexOf(bytesFromHex("1209" "08d20f" "1080e2cfaa06")));

  auto group = std::make_shared<ReadyOutcome>();
  auto [gok, gfail] = Capture(group);
  manager().ReportReaded(InConversation(2, "g1", Record(12, 1, 1700000000)), gok, gfail);
  // 1: group id "g1", 2: seq 12.
  call = Answer(1, bytesFromHex("1001"));
  EXPECT_EQ(call.command, "group_open_svc.group_msg_report");
  EXPECT_EQ(hexOf(call.body), hexOf(bytesFromHex("0a026731" "100c")));
  DrainIO();
  EXPECT_TRUE(c2c->succeeded);
  EXPECT_TRUE(group->succeeded);
  EXPECT_EQ(Find(2, "g1")->read_report_switch(), 1u);
  EXPECT_EQ(Find(1, "bob")->unread_count(), 0u) << "marked read in the store first";
}

struct ReportReplyCase {
  const char* name;
  std::string reply;
  int code;
  std::string text;
};

class ReportReplyTest : public MsgManagerTest,
                        public ::testing::WithParamInterface<ReportReplyCase> {};

TEST_P(ReportReplyTest, FailuresReachTheErrorCallback) {
  const ReportReplyCase& c = GetParam();
  InitAndLoad();
  manager().ProcSyncMsgsResult(Result(2, "g1", {Record(12, 1, 1000)}), true);
  auto out = std::make_shared<ReadyOutcome>();
  auto [ok, fail] = Capture(out);
  manager().ReportReaded(InConversation(2, "g1", Record(12, 1, 1000)), ok, fail);
  Answer(0, c.reply);
  DrainIO();
  EXPECT_FALSE(out->succeeded);
  EXPECT_EQ(out->code, c.code);
  EXPECT_EQ(out->text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportReplyTest,
    ::testing::Values(
        // 1: {1: 10007, 2: "denied"}
        ReportReplyCase{"ServerCode", bytesFromHex("0a0b" "08974e" "1206" "64656e696564"), 10007,
                        "denied"},
        ReportReplyCase{"Unparsable", bytesFromHex("0aff"), 6001, "parse response failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsgManagerTest, AReadReportWithoutConversationIsRefused) {
  InitAndLoad();
  auto out = std::make_shared<ReadyOutcome>();
  auto [ok, fail] = Capture(out);
  manager().ReportReaded(Msg(std::make_shared<MsgNode>(Record(1, 1, 1), std::weak_ptr<SessionNode>())),
                         ok, fail);
  EXPECT_EQ(out->code, 6004);
  EXPECT_EQ(out->text, "msg conversation is invalid");
}

TEST_F(MsgManagerTest, GroupListSequencesAreMergedIntoTheTable) {
  InitAndLoad();
  GroupSeqTable* table = GetGroupSeqCache(&manager());
  table->GetOrAdd("read-up", [](GroupSeqTable::SeqPair& p) { p = {10, 10}; });
  table->GetOrAdd("behind", [](GroupSeqTable::SeqPair& p) { p = {10, 5}; });
  GroupListItem same;
  same.group = "read-up";
  same.latestMsgSeq = 10;
  same.readSeq = 3;
  EXPECT_FALSE(manager().UpdateGroupMsgSeqs({same}));
  EXPECT_EQ(table->Get("read-up"), (GroupSeqTable::SeqPair{10, 10}));

  GroupListItem ahead;
  ahead.group = "behind";
  ahead.latestMsgSeq = 12;
  ahead.readSeq = 8;
  EXPECT_TRUE(manager().UpdateGroupMsgSeqs({same, ahead}));
  EXPECT_EQ(table->Get("behind"), (GroupSeqTable::SeqPair{12, 8}));
  DrainIO();
  uint64_t latest = 0;
  EXPECT_TRUE(manager().GetMsgStore()->ReadGroupMsgLatestSeq("behind", latest));
  EXPECT_EQ(latest, 12u);
}

TEST_F(MsgManagerTest, StoreAndTableFallbacksAreProcessWide) {
  MsgManager none("nobody");
  EXPECT_EQ(GetMsgStore(&none), GetMsgStore(nullptr));
  GetGroupSeqCache(&none)->GetOrAdd("shared", [](GroupSeqTable::SeqPair& p) { p = {3, 2}; });
  EXPECT_EQ(GetGroupSeqCache(nullptr)->Get("shared"), (GroupSeqTable::SeqPair{3, 2}));
  GetGroupSeqCache(nullptr)->Erase("shared");
  InitAndLoad();
  EXPECT_NE(GetMsgStore(&manager()), GetMsgStore(nullptr));
}

}  // namespace
}  // namespace imcore::testing
