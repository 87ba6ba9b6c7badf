#include "imkit/imcore/src/session/Session.h"

#include <gtest/gtest.h>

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
