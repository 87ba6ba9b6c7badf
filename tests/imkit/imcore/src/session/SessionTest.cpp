#include "imkit/imcore/src/session/Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "tests/imkit/imcore/src/msg/MsgTestSupport.h"

namespace imcore::testing {
namespace {

class SessionTest : public MsgCoreTest {};

TEST_F(SessionTest, AnEmptyHandleAnswersTheDefaults) {
  Session empty;
  EXPECT_FALSE(empty.valid());
  EXPECT_EQ(empty.type(), 0);
  EXPECT_EQ(empty.sid(), "(NULL_SID)");
  EXPECT_EQ(empty.self_identifier(), "");
  EXPECT_EQ(empty.msg_unread(), 0u);
  EXPECT_EQ(empty.active_time(), 0);
}

TEST_F(SessionTest, AHandleReadsItsNode) {
  Session session(Conversation(kC2CSession, "bob"));
  EXPECT_TRUE(session.valid());
  EXPECT_EQ(session.type(), kC2CSession);
  EXPECT_EQ(session.sid(), "bob");
  EXPECT_EQ(session.self_identifier(), kMe);
}

struct CountCase {
  const char* name;
  int type;
  bool isSelf;
  bool isRead;
  uint32_t flags;
  uint32_t unread;
};

class UnreadCountTest : public SessionTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(UnreadCountTest, CountsOnlyForeignUnreadMessages) {
  const CountCase& c = GetParam();
  auto node = Conversation(c.type, "peer");
  node->set_last_active_time(50);
  Msg msg = MessageIn(node, 1, 1, 40, 60, c.isSelf);
  msg.GetMsgNode()->Write([&](pb::Msg& r) { r.set_is_read(c.isRead); });
  node->AddMsg(msg, c.flags);
  EXPECT_EQ(node->unread_count(), c.unread);
  EXPECT_EQ(node->last_active_time(), 60) << "the activity mark rises in every case";
  EXPECT_EQ(node->msg_cache().Size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadCountTest,
    ::testing::Values(CountCase{"ForeignUnreadCounts", kC2CSession, false, false, 0, 1},
                      CountCase{"SystemCountsToo", kSystemSession, false, false, 0, 1},
                      CountCase{"OwnIsNotCounted", kC2CSession, true, false, 0, 0},
                      CountCase{"ReadIsNotCounted", kC2CSession, false, true, 0, 0},
                      CountCase{"BitZeroIsNotCounted", kC2CSession, false, false, 1, 0},
                      CountCase{"OtherBitsCount", kC2CSession, false, false, 2, 1},
                      CountCase{"GroupsNeverCount", kGroupSession, false, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, TheActivityMarkOnlyRises) {
  auto node = Conversation(kC2CSession, "bob");
  node->AddMsg(MessageIn(node, 1, 1, 100, 0), 0);
  EXPECT_EQ(node->last_active_time(), 100) << "the client time when there is no server time";
  node->AddMsg(MessageIn(node, 2, 2, 500, 90), 0);
  EXPECT_EQ(node->last_active_time(), 100);
  EXPECT_EQ(Session(node).active_time(), 100);
  EXPECT_EQ(Session(node).msg_unread(), 2u);
}

TEST_F(SessionTest, CacheMsgNeitherCountsNorMovesTheMark) {
  auto node = Conversation(kC2CSession, "bob");
  node->CacheMsg(MessageIn(node, 1, 1, 100));
  EXPECT_EQ(node->unread_count(), 0u);
  EXPECT_EQ(node->last_active_time(), 0);
  EXPECT_EQ(node->GetMsgs(10, Msg()).size(), 1u);
}

struct GroupUnreadCase {
  uint32_t latest;
  uint32_t read;
  uint32_t unread;
};

class GroupUnreadTest : public SessionTest, public ::testing::WithParamInterface<GroupUnreadCase> {};

TEST_P(GroupUnreadTest, IsLatestMinusReadAndNeverNegative) {
  const GroupUnreadCase& c = GetParam();
  auto node = Conversation(kGroupSession, "g1");
  node->set_unread_count(42);  // not used for groups
  GetGroupSeqCache(&user_->manager)->GetOrAdd("g1", [&](GroupSeqTable::SeqPair& pair) {
    pair = {c.latest, c.read};
  });
  EXPECT_EQ(Session(node).msg_unread(), c.unread);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupUnreadTest,
                         ::testing::Values(GroupUnreadCase{30, 10, 20}, GroupUnreadCase{10, 10, 0},
                                           GroupUnreadCase{10, 30, 0},
                                           GroupUnreadCase{5, 0xFFFFFFF0u, 21}));

// A list that reads every conversation's unread count logs one line for
// all of them, counted into the outermost batch open on the thread; a
// read outside a batch keeps its own line.
TEST_F(SessionTest, UnreadReadsInsideABatchLogOneLineForAll) {
  auto bob = Conversation(kC2CSession, "bob");
  bob->AddMsg(MessageIn(bob, 1, 1, 100), 0);
  bob->AddMsg(MessageIn(bob, 2, 2, 200), 0);
  auto eve = Conversation(kC2CSession, "eve");
  eve->AddMsg(MessageIn(eve, 1, 3, 300), 0);
  {
    UnreadReadBatch outer;
    {
      UnreadReadBatch inner;
      EXPECT_EQ(Session(bob).msg_unread(), 2u);
    }
    EXPECT_EQ(Session(eve).msg_unread(), 1u);
    EXPECT_EQ(Session(bob).msg_unread(), 2u);
    EXPECT_EQ(UnreadReadBatch::Current(), &outer);
  }
  EXPECT_EQ(UnreadReadBatch::Current(), nullptr);
  EXPECT_EQ(Logged("session::msg_unread: "), 0u);
  EXPECT_EQ(Logged("session::msg_unread of 3 sessions: 5"), 1u);
  EXPECT_EQ(Session(eve).msg_unread(), 1u);
  EXPECT_EQ(Logged("session::msg_unread: 1"), 1u);
  {
    UnreadReadBatch none;
  }
  EXPECT_EQ(Logged("session::msg_unread of"), 1u) << "a batch that read nothing logs nothing";
}

TEST_F(SessionTest, AnUnknownGroupHasNothingUnreadAndIsNotEntered) {
  auto node = Conversation(kGroupSession, "g2");
  EXPECT_EQ(Session(node).msg_unread(), 0u);
  EXPECT_FALSE(GetGroupSeqCache(&user_->manager)->Contains("g2"));
  EXPECT_EQ(Logged("session::msg_unread: 0|0"), 1u);
}

TEST_F(SessionTest, NodeOperationsReachTheManager) {
  auto group = Conversation(kGroupSession, "g1");
  Msg sent = MessageIn(group, 0x15, 0x150001, 100, 0, true);
  group->AddMsg(sent, kAddMsgNoCount);
  group->UpdateMsg(sent, 900, 120);
  EXPECT_EQ(sent.seq(), 900u);
  Msg edited = MessageIn(group, 900, 0x150001, 100, 120, true);
  Elem text;
  text.type = kElemText;
  text.text = "edited";
  edited.AddElem(text);
  EXPECT_EQ(group->ReplaceMsg(edited), 1);
  EXPECT_EQ(group->ReplaceMsg(edited), 0);
  EXPECT_EQ(group->DeleteMsg(edited), 0);
  EXPECT_EQ(group->msg_cache().Size(), 0u);

  auto c2c = Conversation(kC2CSession, "bob");
  Msg msg = MessageIn(c2c, 1, 7, 100);
  c2c->AddMsg(msg, 0);
  EXPECT_EQ(c2c->DeleteMsg(msg), 0);
  EXPECT_EQ(user_->manager.calls,
            (std::vector<ManagerCall>{{"UpdateSeq", 0x15, "1376257"},
                                      {"SaveMsg", 0, "1376257"},
                                      {"DeleteOneMsg", 0, "1376257"}}));
}

TEST_F(SessionTest, DeleteLocalMsgDropsTheOlderMessagesAndAnswersOnTheMainThread) {
  auto node = Conversation(kC2CSession, "bob");
  for (uint64_t i = 1; i <= 3; ++i) {
    Msg unread = MessageIn(node, i, i, 100 + static_cast<int64_t>(i));
    node->AddMsg(unread, 0);
  }
  ASSERT_EQ(node->unread_count(), 3u);
  std::vector<Msg> cached = node->GetMsgs(10, Msg());
  ASSERT_EQ(cached.size(), 3u);
  int code = -1;
  node->DeleteLocalMsg(cached[1], [&](int c, const std::string&) { code = c; });
  EXPECT_EQ(node->unread_count(), 2u);
  EXPECT_EQ(node->GetMsgs(10, Msg()).size(), 1u) << "the newest stays";
  ASSERT_TRUE(PumpUntil([&] { return code != -1; }));
  EXPECT_EQ(code, 0);

  code = -1;
  EXPECT_TRUE(cached[0].DeleteFromStorage());
  node->DeleteLocalMsg(Msg(), [&](int c, const std::string&) { code = c; });
  EXPECT_EQ(node->unread_count(), 0u);
  EXPECT_TRUE(node->GetMsgs(10, Msg()).empty());
  ASSERT_TRUE(PumpUntil([&] { return code != -1; }));
  EXPECT_EQ(code, 0);
}

TEST_F(SessionTest, RecordCopiesCarryTheGuardedFields) {
  pb::Session stored;
  stored.set_type(kC2CSession);
  stored.set_sid("bob");
  stored.set_msg_unread(3);
  stored.set_active_time(77);
  SessionNode node(kMe, stored);
  node.set_read_report_switch(1);
  EXPECT_EQ(node.unread_count(), 3u);
  EXPECT_EQ(node.last_active_time(), 77);
  const pb::Session copy = node.Record();
  EXPECT_EQ(copy.value_8(), 1u);
  EXPECT_EQ(copy.sid(), "bob");
  node.UpdateRecord([](pb::Session& r) {
    r.set_text_3("x");
    r.set_sid("not-allowed");
  });
  EXPECT_EQ(node.Record().text_3(), "x");
  EXPECT_EQ(node.Record().sid(), "bob");
  EXPECT_EQ(node.msg_cache().type(), kC2CSession);
}

class SessionCacheTest : public MsgCoreTest {};

TEST_F(SessionCacheTest, GetOrCreateIsFoundAtOnceAndListedAfterARebuild) {
  SessionCache cache(kMe);
  auto created = cache.GetOrCreate(kC2CSession, "bob");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->owner_identifier(), kMe);
  EXPECT_EQ(cache.Find(kC2CSession, "bob"), created);
  EXPECT_EQ(cache.GetOrCreate(kC2CSession, "bob"), created);
  EXPECT_EQ(cache.Find(kGroupSession, "bob"), nullptr);
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.GetByIndex(0), nullptr);
  cache.UpdateTimeLine();
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(cache.GetByIndex(0), created);
  EXPECT_EQ(cache.GetByIndex(1), nullptr);
}

TEST_F(SessionCacheTest, AddKeepsTheFirstNodeOfAKey) {
  SessionCache cache(kMe);
  auto first = std::make_shared<SessionNode>(kMe, kGroupSession, "g1");
  auto second = std::make_shared<SessionNode>(kMe, kGroupSession, "g1");
  EXPECT_TRUE(cache.Add(first));
  EXPECT_FALSE(cache.Add(second));
  EXPECT_EQ(cache.Find(kGroupSession, "g1"), first);
  EXPECT_TRUE(cache.Add(std::make_shared<SessionNode>(kMe, kC2CSession, "g1")));
}

TEST_F(SessionCacheTest, TheTimeLineIsNewestFirst) {
  SessionCache cache(kMe);
  const std::vector<std::pair<std::string, int64_t>> times = {
      {"a", 30}, {"b", -5}, {"c", 100}, {"d", 0}, {"e", 31}};
  for (const auto& [sid, time] : times) cache.GetOrCreate(kC2CSession, sid)->set_last_active_time(time);
  cache.UpdateTimeLine();
  std::vector<std::string> order;
  for (size_t i = 0; i < cache.Count(); ++i) order.push_back(cache.GetByIndex(i)->sid());
  EXPECT_EQ(order, (std::vector<std::string>{"c", "e", "a", "d", "b"}));

  cache.GetOrCreate(kC2CSession, "b")->set_last_active_time(1000);
  EXPECT_EQ(cache.GetByIndex(0)->sid(), "c") << "a changed time waits for the rebuild";
  cache.Remove(kC2CSession, "c");
  EXPECT_EQ(cache.Count(), 4u);
  EXPECT_EQ(cache.GetByIndex(0)->sid(), "b");
}

// The kept time line against what a full sort of every conversation by its
// activity time gives, after every step of a random sequence of the
// operations that add, move and remove conversations: between updates the
// line stays as the last update left it, whatever moved meanwhile.
TEST_F(SessionCacheTest, TheKeptTimeLineIsAFullSortAfterEveryStep) {
  // A few conversations, and enough of them that the index merges its parts
  // again and again.
  const std::pair<uint32_t, uint32_t> runs[] = {{1, 40}, {2, 40}, {3, 40}, {20261231, 40}, {4, 400}, {5, 1500}};
  for (const auto& [seed, sids] : runs) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(sids) + " ids");
    std::mt19937 random(seed);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    SessionCache cache(kMe);
    std::map<std::pair<int, std::string>, std::shared_ptr<SessionNode>> model;
    // The line as a full sort made at the last update: (time, node).
    std::vector<std::pair<int64_t, std::shared_ptr<SessionNode>>> sorted;
    auto fullSort = [&] {
      sorted.clear();
      for (const auto& [key, node] : model) sorted.emplace_back(node->last_active_time(), node);
      std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    };
    auto anyNode = [&]() -> std::shared_ptr<SessionNode> {
      if (model.empty()) return nullptr;
      auto it = model.begin();
      std::advance(it, pick(static_cast<uint32_t>(model.size())));
      return it->second;
    };
    uint64_t seq = 0;
    for (int step = 0; step < 1500; ++step) {
      const int type = pick(3) + 1;
      const std::string sid = "s" + std::to_string(pick(sids));
      // Times from a small range, so that many tie.
      const int64_t time = static_cast<int64_t>(pick(60)) - 10;
      std::string what;
      switch (pick(9)) {
        case 0:
          what = "GetOrCreate";
          model[{type, sid}] = cache.GetOrCreate(type, sid);
          break;
        case 1: {
          what = "Add";
          auto node = std::make_shared<SessionNode>(kMe, type, sid);
          node->set_last_active_time(time);
          if (cache.Add(node)) {
            EXPECT_FALSE(model.count({type, sid}));
            model[{type, sid}] = node;
          } else {
            EXPECT_TRUE(model.count({type, sid}));
          }
          break;
        }
        case 2:
          if (auto node = anyNode()) {
            what = "AddMsg";
            ++seq;
            node->AddMsg(MessageIn(node, seq, seq, time), 0);
          }
          break;
        case 3:
          if (auto node = anyNode()) {
            what = "set_last_active_time";
            node->set_last_active_time(time);
          }
          break;
        case 4:
          if (auto node = anyNode()) {
            what = "UpdateRecord";
            node->UpdateRecord([&](pb::Session& record) { record.set_active_time(time); });
          }
          break;
        case 5:
          if (auto node = anyNode()) {
            what = "Remove";
            model.erase({node->type(), node->sid()});
            cache.Remove(node->type(), node->sid());
            fullSort();
          } else {
            what = "Remove of an absent key";
            cache.Remove(type, sid);
            fullSort();
          }
          break;
        default:
          what = "UpdateTimeLine";
          cache.UpdateTimeLine();
          fullSort();
          break;
      }
      SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
      ASSERT_EQ(cache.Count(), sorted.size());
      // The time each node had when the line was last updated.
      std::map<SessionNode*, int64_t> timeAtUpdate;
      for (const auto& [time, node] : sorted) timeAtUpdate[node.get()] = time;
      std::vector<int64_t> keptTimes;
      std::vector<int64_t> sortedTimes;
      std::set<SessionNode*> keptNodes;
      std::set<SessionNode*> sortedNodes;
      for (size_t i = 0; i < sorted.size(); ++i) {
        const auto kept = cache.GetByIndex(i);
        ASSERT_NE(kept, nullptr);
        keptNodes.insert(kept.get());
        sortedNodes.insert(sorted[i].second.get());
        sortedTimes.push_back(sorted[i].first);
        const auto at = timeAtUpdate.find(kept.get());
        ASSERT_NE(at, timeAtUpdate.end());
        keptTimes.push_back(at->second);
      }
      ASSERT_EQ(keptTimes, sortedTimes);
      ASSERT_EQ(keptNodes, sortedNodes);
      EXPECT_EQ(cache.GetByIndex(sorted.size()), nullptr);
    }
  }
}

// A long line (its index in many blocks) under many moves, most of them to
// the front as new messages give, some to older times, some removals and
// new conversations: after every batch of moves the line reads as a full
// sort by activity time, newest first.
TEST_F(SessionCacheTest, ALongLineUnderManyMovesReadsAsAFullSort) {
  std::mt19937 random(20261231);
  SessionCache cache(kMe);
  std::vector<std::shared_ptr<SessionNode>> nodes;
  int64_t newest = 1000000;
  int made = 0;
  auto addNode = [&](int64_t time) {
    auto node = std::make_shared<SessionNode>(kMe, kC2CSession, "p" + std::to_string(made++));
    node->set_last_active_time(time);
    ASSERT_TRUE(cache.Add(node));
    nodes.push_back(node);
  };
  for (int i = 0; i < 3000; ++i) addNode(newest - i);
  cache.UpdateTimeLine();
  for (int batch = 0; batch < 60; ++batch) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    // Now and then a long batch taken in one update, as a sync gives.
    const bool together = batch % 10 == 9;
    const int moves = together ? 1000 : 1 + static_cast<int>(random() % 400);
    for (int m = 0; m < moves; ++m) {
      const uint32_t what = random() % 20;
      if (what == 0 && !nodes.empty()) {
        const size_t at = random() % nodes.size();
        cache.Remove(nodes[at]->type(), nodes[at]->sid());
        nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(at));
      } else if (what == 1) {
        addNode(newest - static_cast<int64_t>(random() % 5000));
        if (HasFatalFailure()) return;
      } else if (!nodes.empty()) {
        auto& node = nodes[random() % nodes.size()];
        // Mostly a new newest message; now and then an older time, or one
        // equal to another's.
        node->set_last_active_time(what < 4 ? newest - static_cast<int64_t>(random() % 5000) : ++newest);
      }
      // Some moves are taken one by one, some together.
      if (!together && random() % 3 == 0) cache.UpdateTimeLine();
    }
    cache.UpdateTimeLine();
    std::vector<int64_t> sorted;
    for (const auto& node : nodes) sorted.push_back(node->last_active_time());
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    ASSERT_EQ(cache.Count(), nodes.size());
    std::vector<int64_t> kept;
    std::set<SessionNode*> seen;
    for (size_t i = 0; i < cache.Count(); ++i) {
      const auto node = cache.GetByIndex(i);
      ASSERT_NE(node, nullptr);
      EXPECT_TRUE(seen.insert(node.get()).second) << "listed twice at " << i;
      kept.push_back(node->last_active_time());
    }
    ASSERT_EQ(kept, sorted);
  }
}

// Conversations moving on several threads while the line is updated and
// read: once they stop, one update orders the line as a full sort does.
TEST_F(SessionCacheTest, MovesFromOtherThreadsReachTheNextUpdate) {
  SessionCache cache(kMe);
  std::vector<std::shared_ptr<SessionNode>> nodes;
  for (int i = 0; i < 64; ++i) nodes.push_back(cache.GetOrCreate(kC2CSession, "p" + std::to_string(i)));
  cache.UpdateTimeLine();
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop.load()) {
      cache.UpdateTimeLine();
      const size_t count = cache.Count();
      for (size_t i = 0; i < count; ++i) EXPECT_NE(cache.GetByIndex(i), nullptr);
    }
  });
  std::vector<std::thread> movers;
  for (int t = 0; t < 3; ++t) {
    movers.emplace_back([&, t] {
      std::mt19937 random(static_cast<uint32_t>(t + 1));
      for (int step = 0; step < 3000; ++step) {
        auto& node = nodes[random() % nodes.size()];
        if (step % 2 == 0) {
          node->set_last_active_time(static_cast<int64_t>(random() % 1000));
        } else {
          node->UpdateRecord([&](pb::Session& record) { record.set_active_time(static_cast<int64_t>(random() % 1000)); });
        }
      }
    });
  }
  for (auto& mover : movers) mover.join();
  stop.store(true);
  reader.join();
  cache.UpdateTimeLine();
  ASSERT_EQ(cache.Count(), nodes.size());
  std::vector<int64_t> expected;
  for (const auto& node : nodes) expected.push_back(node->last_active_time());
  std::sort(expected.rbegin(), expected.rend());
  std::vector<int64_t> kept;
  for (size_t i = 0; i < cache.Count(); ++i) kept.push_back(cache.GetByIndex(i)->last_active_time());
  EXPECT_EQ(kept, expected);
}

TEST_F(SessionCacheTest, RemovingAnAbsentKeyStillRebuilds) {
  SessionCache cache(kMe);
  auto node = cache.GetOrCreate(kGroupSession, "g1");
  cache.Remove(kGroupSession, "missing");
  EXPECT_EQ(cache.Count(), 1u);
  cache.Remove(kGroupSession, "g1");
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(node->sid(), "g1") << "a handle outlives its removal";
}

TEST_F(SessionCacheTest, MessagesLoseTheirConversationWithItsLastHolder) {
  Msg msg;
  {
    SessionCache cache(kMe);
    msg = MessageIn(cache.GetOrCreate(kC2CSession, "bob"), 1, 1, 1);
    EXPECT_TRUE(msg.GetSession().valid());
  }
  EXPECT_FALSE(msg.GetSession().valid());
}

TEST_F(SessionCacheTest, TheUserFindsConversationsOnceTheManagerIsReady) {
  auto node = Conversation(kC2CSession, "bob");
  EXPECT_EQ(user_->FindSession(kC2CSession, "bob").GetSessionNode(), node);
  EXPECT_FALSE(user_->FindSession(kC2CSession, "nobody").valid());
  UserImp notReady("other");
  EXPECT_FALSE(notReady.FindSession(kC2CSession, "bob").valid());
}

}  // namespace
}  // namespace imcore::testing
