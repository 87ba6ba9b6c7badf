// The message manager's reads: backward pages from cache and store,
// forward pages from the store, histories from the server with their gap
// check, and the existence check.
#include <gtest/gtest.h>

#include <thread>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"

namespace imcore::testing {
namespace {

std::vector<uint64_t> Range(uint64_t from, uint64_t downTo) {
  std::vector<uint64_t> seqs;
  for (uint64_t seq = from; seq >= downTo && seq > 0; --seq) seqs.push_back(seq);
  return seqs;
}

// One read's answer as the main loop delivered it.
struct ReadOutcome {
  bool done = false;
  bool succeeded = false;
  std::vector<uint64_t> seqs;
  int code = 0;
  std::string text;
  bool onMainThread = false;
};

class ReadsTest : public ManagerTest {
 protected:
  // 25 one-to-one messages with "bob" (seq = rand = n, time 1000 + n) in
  // the store; the load caches the 10 newest.
  void StoreAndLoad(uint64_t stored = 25) {
    {
      SqliteMsgStore store;
      ASSERT_TRUE(store.Open(kAlice, dir_ + "/alice_v4.msgstore"));
      auto session = std::make_shared<SessionNode>(kAlice, kC2CSession, "bob");
      for (uint64_t seq = 1; seq <= stored; ++seq) {
        ASSERT_TRUE(store.WriteMsg(MsgNode(Record(seq, seq, 1000 + seq), session)));
      }
    }
    InitAndLoad();
  }
  std::shared_ptr<SessionNode> Bob() {
    return manager().GetSessionMgr()->Find(kC2CSession, "bob");
  }
  Msg Anchor(uint64_t seq) { return Msg(std::make_shared<MsgNode>(Record(seq, seq, 1000 + seq), Bob())); }

  using ReadFn = void (MsgManager::*)(const std::shared_ptr<SessionNode>&, uint32_t, const Msg&,
                                      MsgManager::MsgsFn, MsgManager::ErrorFn);
  ReadOutcome Read(ReadFn read, uint32_t count, const Msg& last) {
    auto out = std::make_shared<ReadOutcome>();
    const std::thread::id main = std::this_thread::get_id();
    (manager().*read)(
        Bob(), count, last,
        [out, main](std::vector<Msg>& page) {
          out->done = out->succeeded = true;
          out->seqs = Seqs(page);
          out->onMainThread = std::this_thread::get_id() == main;
        },
        [out, main](int code, const std::string& text) {
          out->done = true;
          out->code = code;
          out->text = text;
          out->onMainThread = std::this_thread::get_id() == main;
        });
    EXPECT_TRUE(PumpUntil([out] { return out->done; }));
    return *out;
  }
  std::vector<uint64_t> StoredSeqs() {
    std::vector<Msg> msgs;
    manager().GetMsgStore()->ReadMsgs(Bob(), 100, msgs, nullptr, true);
    return Seqs(msgs);
  }
  std::vector<Msg> StoredMsgs(const std::string& sid) {
    std::vector<Msg> msgs;
    auto session = std::make_shared<SessionNode>(kAlice, kC2CSession, sid);
    manager().GetMsgStore()->ReadMsgs(session, 100, msgs, nullptr, true);
    return msgs;
  }
};

TEST_F(ReadsTest, ABackwardReadTakesTheCacheThenTheStoreNewestFirstOnTheMainThread) {
  StoreAndLoad();
  ASSERT_EQ(Seqs(Bob()->GetMsgs(100, Msg())), Range(25, 16));
  const ReadOutcome out = Read(&MsgManager::GetMsgsInternal, 20, Msg());
  ASSERT_TRUE(out.succeeded);
  EXPECT_EQ(out.seqs, Range(25, 6));
  EXPECT_TRUE(out.onMainThread);
  EXPECT_EQ(Logged("getmsgs from cache: 10| from store: 10"), 1u);
  // What the store gave is cached as well.
  EXPECT_EQ(Seqs(Bob()->GetMsgs(100, Msg())), Range(25, 6));
}

TEST_F(ReadsTest, AReadTheCacheAnswersNeverTouchesTheStore) {
  StoreAndLoad();
  // Empty the store behind the cache's back: only the cache can answer.
  ASSERT_TRUE(manager().GetMsgStore()->DeleteC2CMsgs("bob", 0, 0, 4294967295u, 4294967295u));
  ASSERT_TRUE(StoredSeqs().empty());
  const ReadOutcome out = Read(&MsgManager::GetMsgsInternal, 10, Msg());
  ASSERT_TRUE(out.succeeded);
  EXPECT_EQ(out.seqs, Range(25, 16));
  EXPECT_TRUE(out.onMainThread);
  EXPECT_EQ(Logged("getmsgs from cache"), 1u);
  EXPECT_EQ(Logged("getmsgs post to io task queue"), 0u);
  // One more than the cache holds goes to the (now empty) store.
  EXPECT_EQ(Read(&MsgManager::GetMsgsInternal, 11, Msg()).seqs, Range(25, 16));
}

TEST_F(ReadsTest, AnAnchorOlderThanTheCacheReadsFromTheStoreAfterIt) {
  StoreAndLoad();
  const ReadOutcome out = Read(&MsgManager::GetMsgsInternal, 5, Anchor(12));
  ASSERT_TRUE(out.succeeded);
  EXPECT_EQ(out.seqs, Range(11, 7));
  const ReadOutcome tail = Read(&MsgManager::GetMsgsInternal, 5, Anchor(3));
  EXPECT_EQ(tail.seqs, Range(2, 1)) << "fewer when the conversation has no more";
}

TEST_F(ReadsTest, ForwardReads) {
  StoreAndLoad();
  struct Case {
    const char* name;
    std::optional<uint64_t> anchor;
    uint32_t count;
    bool succeeded;
    std::vector<uint64_t> seqs;
  };
  const Case cases[] = {
      {"from the middle, oldest first", 20, 3, true, {21, 22, 23}},
      {"after the newest", 25, 10, true, {}},
      {"without anchor", std::nullopt, 10, false, {}},
  };
  for (const Case& c : cases) {
    const ReadOutcome out =
        Read(&MsgManager::GetMsgsForward, c.count, c.anchor ? Anchor(*c.anchor) : Msg());
    EXPECT_EQ(out.succeeded, c.succeeded) << c.name;
    EXPECT_EQ(out.seqs, c.seqs) << c.name;
    EXPECT_TRUE(out.onMainThread) << c.name;
    if (!c.succeeded) {
      EXPECT_EQ(out.code, 6005) << c.name;
      EXPECT_EQ(out.text, "load message failed.") << c.name;
    }
  }
  EXPECT_EQ(Seqs(Bob()->GetMsgs(100, Msg())), Range(25, 16)) << "forward reads cache nothing";
}

TEST_F(ReadsTest, BeforeInitReadsSaySdkNotLoginAtOnce) {
  auto session = std::make_shared<SessionNode>(kAlice, kC2CSession, "bob");
  for (auto read : {&MsgManager::GetMsgsInternal, &MsgManager::GetMsgsForward}) {
    int code = 0;
    std::string text;
    (manager().*read)(session, 5, Msg(), nullptr, [&](int c, const std::string& t) {
      code = c;
      text = t;
    });
    EXPECT_EQ(code, kErrNotLoggedIn);
    EXPECT_EQ(text, "sdk not login");
  }
  EXPECT_FALSE(manager().CheckMessageExist(kC2CSession, "bob", 1, 1, 1001, false));
}

TEST_F(ReadsTest, AHistoryIsTakenIntoExistingConversationsWithTheGapCheck) {
  struct Case {
    const char* name;
    bool complete;
    bool firstStored;  // the first message is in the store before
    uint64_t firstFlag;
    std::string firstText;
  };
  const Case cases[] = {
      {"incomplete, first stored: no mark, not stored again", false, true, 0, "old"},
      {"incomplete, first not stored: stored with the mark", false, false, 1, "new"},
      {"complete: every message stored as it is", true, true, 0, "new"},
  };
  InitAndLoad();
  int round = 0;
  for (const Case& c : cases) {
    const std::string sid = "peer" + std::to_string(round++);
    std::shared_ptr<SessionNode> session = manager().GetSessionMgr()->GetOrCreate(kC2CSession, sid);
    if (c.firstStored) {
      ASSERT_TRUE(manager().GetMsgStore()->WriteMsg(MsgNode(Record(9, 90, 909, false, "old"), session)));
    }
    pb::SyncMsgsResult result = Result(kC2CSession, sid,
                                       {Record(9, 90, 909, false, "new"), Record(8, 80, 808)});
    // A conversation that does not exist here is dropped.
    *result.add_session_msgs() = Result(kC2CSession, "stranger", {Record(1, 1, 1)}).session_msgs(0);
    std::vector<Msg> msgs;
    manager().ProcRambleMsgsResult(result, msgs, c.complete);
    EXPECT_EQ(Seqs(msgs), (std::vector<uint64_t>{9, 8})) << c.name;
    DrainIO();
    const std::vector<Msg> stored = StoredMsgs(sid);
    ASSERT_EQ(Seqs(stored), (std::vector<uint64_t>{9, 8})) << c.name;
    EXPECT_EQ(stored[0].flag(), c.firstFlag) << c.name;
    EXPECT_EQ(stored[0].GetElem(0).text, c.firstText) << c.name;
    EXPECT_EQ(stored[1].flag(), 0u) << c.name;
    EXPECT_EQ(msgs[0].flag(), c.firstFlag) << c.name;
    EXPECT_EQ(session->unread_count(), 0u) << c.name << ": history is never unread";
    EXPECT_EQ(session->last_active_time(), 909) << c.name;
  }
  EXPECT_EQ(manager().GetSessionMgr()->Find(kC2CSession, "stranger"), nullptr);
  EXPECT_EQ(Logged("ProcRambleMsgsResult: discard msg with invalid session"), 3u);
  EXPECT_EQ(Logged("exist last msg: 9"), 1u);
  EXPECT_EQ(Logged("c2c gap msg: 9"), 1u);
}

TEST_F(ReadsTest, TheExistenceCheckNeedsAllSixKeys) {
  StoreAndLoad(3);
  EXPECT_TRUE(manager().CheckMessageExist(kC2CSession, "bob", 2, 2, 1002, false));
  EXPECT_FALSE(manager().CheckMessageExist(kC2CSession, "bob", 2, 2, 1002, true));
  EXPECT_FALSE(manager().CheckMessageExist(kC2CSession, "bob", 2, 3, 1002, false));
  EXPECT_FALSE(manager().CheckMessageExist(kGroupSession, "bob", 2, 2, 1002, false));
}

}  // namespace
}  // namespace imcore::testing
