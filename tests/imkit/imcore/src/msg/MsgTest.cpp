/*
 * Checks what a message handle answers about its record and what it asks of the signed-in user's
 * managers. Most tests build a record with MessageIn, tie it to a conversation and read a value
 * derived from both, such as the unique id or the read state. Stores show up as entries in the spy
 * manager's calls, refusals as log lines. A message does not keep its conversation alive, so tests
 * that need one hold it for as long as they use the message.
 */
#include "imkit/imcore/src/msg/Msg.h"

#include <gtest/gtest.h>

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/session/Session.h"
#include "tests/imkit/imcore/src/msg/MsgTestSupport.h"

namespace imcore::testing {
namespace {

class MsgHandleTest : public MsgCoreTest {};

TEST_F(MsgHandleTest, NewMessagesCountOnAndRepeatTheirSeqInRand) {
  Msg first = Msg::CreateMsg();
  Msg second = Msg::CreateMsg();
  // The mask makes the check hold at the 16-bit wrap, where seq 0xFFFF is followed by 0.
  EXPECT_EQ((first.seq() + 1) & 0xFFFF, second.seq());
  for (const Msg& msg : {first, second}) {
    // The seq fills the upper half of a 32-bit rand, so seq 0x1234 gives a rand between 0x12340000
    // and 0x1234FFFF.
    EXPECT_EQ(msg.rand() >> 16, msg.seq());
    EXPECT_LT(msg.rand(), 1ull << 32);
    EXPECT_EQ(msg.status(), 1);
    EXPECT_TRUE(msg.is_self());
    EXPECT_EQ(msg.flag(), 0u);
    EXPECT_FALSE(msg.GetSession().valid());
    EXPECT_EQ(msg.time(), static_cast<int64_t>(ctx().GetServerTime()));
  }
  const std::string line = "new MsgNode: " + std::to_string(second.seq()) + "|" +
                           std::to_string(second.rand()) + "|" + std::to_string(second.time());
  EXPECT_EQ(Logged(line), 1u);
}

TEST_F(MsgHandleTest, AnEmptyHandleAnswersTheDefaults) {
  Msg empty;
  // Without a node the status is still 1, the same as for a newly created message, and not 0.
  EXPECT_EQ(empty.status(), 1);
  EXPECT_EQ(empty.msgid(), "0");
  EXPECT_EQ(empty.time(), 0);
  EXPECT_EQ(empty.seq(), 0u);
  EXPECT_EQ(empty.rand(), 0u);
  EXPECT_EQ(empty.sender(), "");
  EXPECT_FALSE(empty.is_self());
  EXPECT_EQ(empty.GetMsgNode(), nullptr);
  EXPECT_FALSE(empty.GetSession().valid());
}

TEST_F(MsgHandleTest, CopiesShareTheNodeAndMovesEmptyTheSource) {
  Msg a = Msg::CreateMsg();
  Msg copy = a;
  // The write goes through the copy, yet the original sees it, because both handles point to one
  // node.
  copy.GetMsgNode()->Write([&](pb::Msg& r) { r.set_status(3); });
  EXPECT_EQ(a.status(), 3);
  Msg moved = std::move(copy);
  EXPECT_EQ(copy.GetMsgNode(), nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.GetMsgNode(), a.GetMsgNode());
  EXPECT_EQ(a.GetMsgNodePtr().use_count(), 3);  // a, moved and the returned reference
}

TEST_F(MsgHandleTest, TimeIsTheServerTimeOnceThereIsOne) {
  auto session = Conversation(kC2CSession, "bob");
  EXPECT_EQ(MessageIn(session, 1, 2, 100, 0).time(), 100);
  // A server time of 0 counts as absent, so the message above answers its client time 100; here
  // 120 wins over 100.
  EXPECT_EQ(MessageIn(session, 1, 2, 100, 120).time(), 120);
  // The message id is the rand in decimal, 7 here, and not the seq 1.
  EXPECT_EQ(MessageIn(session, 1, 7, 100).msgid(), "7");
}

TEST_F(MsgHandleTest, ElemTypeOutOfRangeIsZero) {
  Msg msg = Msg::CreateMsg();
  Elem text;
  text.type = kElemText;
  msg.AddElem(text);
  EXPECT_EQ(msg.elem_count(), 1);
  EXPECT_EQ(msg.elem_type(0), kElemText);
  // Index 1 equals the count and -1 lies below the list; both must answer 0 and not read outside
  // it.
  EXPECT_EQ(msg.elem_type(1), 0);
  EXPECT_EQ(msg.elem_type(-1), 0);
}

struct UniqueIdCase {
  int type;
  uint64_t seq;
  uint64_t rand;
  int64_t clientTime;
  int64_t serverTime;
  uint64_t expected;
};

class UniqueIdTest : public MsgCoreTest, public ::testing::WithParamInterface<UniqueIdCase> {};

// The upper part is the time for one-to-one and system messages and the seq for group messages;
// the rand is added below it. With client time 1 and no server time the id is 1 * 2^32 + 2, with
// server time 5 it is 5 * 2^32 + 2, and group seq 3 gives 3 * 2^32 + 2 whatever the time.
TEST_P(UniqueIdTest, CombinesTimeOrSeqWithRand) {
  const UniqueIdCase& c = GetParam();
  auto session = Conversation(c.type, "peer");
  EXPECT_EQ(MessageIn(session, c.seq, c.rand, c.clientTime, c.serverTime).uniqueid(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueIdTest,
    ::testing::Values(UniqueIdCase{kC2CSession, 9, 2, 1, 0, (1ull << 32) + 2},
                      UniqueIdCase{kC2CSession, 9, 2, 1, 5, 5 * (1ull << 32) + 2},
                      UniqueIdCase{kSystemSession, 9, 2, 1, 5, 5 * (1ull << 32) + 2},
                      UniqueIdCase{kGroupSession, 3, 2, 1, 5, 3 * (1ull << 32) + 2}));

TEST_F(MsgHandleTest, WithoutAConversationThereIsNoUniqueIdAndNoStore) {
  Msg msg;
  {
    // Made directly and not through Conversation, so no manager holds the session and it ends with
    // this block while the message lives on.
    auto session = std::make_shared<SessionNode>(kMe, kC2CSession, "gone");
    msg = MessageIn(session, 1, 2, 3);
  }
  EXPECT_EQ(msg.uniqueid(), 0u);
  // This count has to come before remove(), whose own failure line contains the same text and
  // would raise it to 2.
  EXPECT_EQ(Logged("invalid session!"), 1u);
  EXPECT_FALSE(msg.remove());
  // The status changes to 4 even though the store failed; the false result only tells that nothing
  // was stored.
  EXPECT_EQ(msg.status(), 4);
  EXPECT_EQ(Logged("store msg failed:invalid session!"), 1u);
  // The line carries status 2, the value from before the removal.
  EXPECT_EQ(Logged("remove msg: rand=2, status=2 server_time=0 seq=1"), 1u);
  EXPECT_FALSE(msg.SetCustomInt(5));
  EXPECT_EQ(msg.custom_int(), 5);
  EXPECT_FALSE(msg.DeleteFromStorage());
  EXPECT_EQ(Logged("delete msg failed:invalid session!"), 1u);
  EXPECT_TRUE(user_->manager.calls.empty());
}

TEST_F(MsgHandleTest, StoreAndRemoveGoThroughTheOwnersManager) {
  auto session = Conversation(kC2CSession, "bob");
  Msg msg = MessageIn(session, 1, 42, 3);
  // The explicit length keeps both zero bytes; built from the literal alone, the string would end
  // after "a".
  const std::string bytes("a\0b\0", 4);
  EXPECT_TRUE(msg.SetCustomData(bytes));
  EXPECT_EQ(msg.custom_data(), bytes);
  EXPECT_TRUE(msg.remove());
  EXPECT_EQ(msg.status(), 4);
  // One store comes from SetCustomData and one from remove(), both under the id "42" taken from
  // the rand.
  EXPECT_EQ(user_->manager.calls,
            (std::vector<ManagerCall>{{"StoreMsg", 0, "42"}, {"StoreMsg", 0, "42"}}));
}

struct ReadCase {
  int type;
  int64_t mark;  // read time (C2C) or read seq (group); < 0: nothing recorded
  uint64_t seq;
  int64_t serverTime;
  bool read;
};

class ReadRuleTest : public MsgCoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRuleTest, ComparesWithTheConversationsMark) {
  const ReadCase& c = GetParam();
  auto session = Conversation(c.type, "peer");
  if (c.mark >= 0) {
    if (c.type == kGroupSession) {
      GetGroupSeqCache(&user_->manager)->GetOrAdd("peer", [&](GroupSeqTable::SeqPair& pair) {
        // The read seq is the second member. The 50 in the first is above the low seqs used here,
        // so comparing with the wrong member would make seq 11 count as read against mark 10.
        pair = {50, static_cast<uint32_t>(c.mark)};
      });
    } else {
      user_->manager.GetC2CReadedTimeMap()->Update("peer", c.mark);
    }
  }
  EXPECT_EQ(MessageIn(session, c.seq, 1, 10, c.serverTime).IsReaded(), c.read);
}

// The mark itself counts as read: 100 against 100 is read, 101 is not. Group seqs compare by their
// low 32 bits, so (7 << 32) | 10 is read against mark 10. A missing mark, or a group mark of 0,
// makes the message read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRuleTest,
    ::testing::Values(ReadCase{kC2CSession, 100, 0, 101, false},
                      ReadCase{kC2CSession, 100, 0, 100, true},
                      ReadCase{kC2CSession, -1, 0, 5000, true},
                      ReadCase{kSystemSession, 100, 0, 101, false},
                      ReadCase{kGroupSession, 10, 11, 0, false},
                      ReadCase{kGroupSession, 10, 10, 0, true},
                      ReadCase{kGroupSession, 10, (7ull << 32) | 10, 0, true},
                      ReadCase{kGroupSession, 0, 11, 0, true},
                      ReadCase{kGroupSession, -1, 11, 0, true}));

TEST_F(MsgHandleTest, ReadingAnUnknownPeerEntersZero) {
  auto session = Conversation(kC2CSession, "carol");
  EXPECT_TRUE(MessageIn(session, 1, 1, 10, 20).IsReaded());
  // Asking for the read state is not a pure lookup: it leaves an entry for a peer that had none.
  EXPECT_TRUE(user_->manager.GetC2CReadedTimeMap()->Contains("carol"));
}

TEST_F(MsgHandleTest, SenderProfilesComeFromTheCarriedRecords) {
  auto session = Conversation(kGroupSession, "g1");
  Msg msg = MessageIn(session, 1, 1, 1);
  EXPECT_EQ(msg.GetSenderProfile(), FriendProfile());
  EXPECT_EQ(msg.GetSenderGroupMemberProfile(), NewGroupMemberInfo());

  msg.GetMsgNode()->Write([&](pb::Msg& record) {
    pb::UserInfo* info = record.mutable_sender_profile();
    info->set_identifier("bob");
    info->set_nickname("Bob");
    info->set_face_url("http://face");
    // Key "k" comes twice on purpose; the later value "2" must win in the profile's custom info.
    for (auto [k, v] : {std::pair{"k", "1"}, std::pair{"k", "2"}, std::pair{"j", "3"}}) {
      auto* item = info->add_custom_items();
      item->set_key(k);
      item->set_value(v);
    }
    pb::GroupMemberInfo* member = record.mutable_sender_member_info();
    member->set_identifier("bob");
    member->set_value_2(9);
    member->set_name_card("card");
    member->set_role(300);
    auto* item = member->add_custom_items();
    item->set_key("m");
    item->set_value("x");
  });

  FriendProfile profile;
  profile.identifier = "bob";
  profile.nickname = "Bob";
  profile.faceURL = "http://face";
  profile.customInfo = {{"k", "2"}, {"j", "3"}};
  EXPECT_EQ(msg.GetSenderProfile(), profile);
  NewGroupMemberInfo expectedMember;
  expectedMember.identifier = "bob";
  expectedMember.role = 300;
  expectedMember.extra = 9;
  expectedMember.nameCard = "card";
  expectedMember.customInfo = {{"m", "x"}};
  EXPECT_EQ(msg.GetSenderGroupMemberProfile(), expectedMember);
}

}  // namespace
}  // namespace imcore::testing
