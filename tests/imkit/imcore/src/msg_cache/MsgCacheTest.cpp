/*
 * Checks how the message cache orders, bounds, merges and cuts its entries, for group and
 * one-to-one conversations. The tests put nodes from MessageIn into a cache of their own and read
 * them back newest first with GetMsgs, comparing seqs, rands or the node pointers themselves.
 * Group entries sort by seq first and one-to-one entries by time first. On top of the one-to-one
 * order, two own copies with equal seq and rand count as one message when their times are at most
 * ten seconds apart, and adding, reading, deleting and removing all respect that.
 */
#include "imkit/imcore/src/msg_cache/MsgCache.h"

#include <gtest/gtest.h>

#include "tests/imkit/imcore/src/msg/MsgTestSupport.h"

namespace imcore::testing {
namespace {

class MsgCacheTest : public MsgCoreTest {
 protected:
  // Keeps the order of the cache, so one comparison checks both which entries are held and how
  // they are sorted.
  std::vector<uint64_t> Seqs(const std::vector<MsgCache::NodePtr>& nodes) {
    std::vector<uint64_t> out;
    for (const auto& node : nodes) out.push_back(node->Snapshot().seq());
    return out;
  }
  // Tells entries apart where their seqs are equal.
  std::vector<uint64_t> Rands(const std::vector<MsgCache::NodePtr>& nodes) {
    std::vector<uint64_t> out;
    for (const auto& node : nodes) out.push_back(node->Snapshot().rand());
    return out;
  }
};

TEST_F(MsgCacheTest, AGroupCacheKeepsTheTwentyHighestSeqs) {
  auto session = Conversation(kGroupSession, "g1");
  MsgCache cache(kMe, kGroupSession);
  for (uint64_t seq = 1; seq <= 21; ++seq) {
    // The handle is gone after this statement; the cache's own share keeps the node alive.
    cache.AddMsg(MessageIn(session, seq, 100 + seq, 50).GetMsgNodePtr());
  }
  EXPECT_EQ(cache.Size(), 20u);
  // Asking for more than the cache holds returns what is there. Of seqs 1 to 21 the lowest has
  // been dropped, which leaves 21 down to 2.
  const auto all = cache.GetMsgs(100, nullptr);
  EXPECT_EQ(all.front()->Snapshot().seq(), 21u);
  EXPECT_EQ(all.back()->Snapshot().seq(), 2u);
  // An older message than all twenty goes in and out at once.
  cache.AddMsg(MessageIn(session, 1, 5, 50).GetMsgNodePtr());
  EXPECT_EQ(cache.GetMsgs(100, nullptr).back()->Snapshot().seq(), 2u);
}

TEST_F(MsgCacheTest, GroupOrderIsSeqThenTimeThenRand) {
  auto session = Conversation(kGroupSession, "g1");
  MsgCache cache(kMe, kGroupSession);
  cache.AddMsg(MessageIn(session, 5, 1, 10).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 5, 2, 10).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 5, 3, 9).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 6, 4, 1).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 5, 2, 10).GetMsgNodePtr());  // the same entry again
  // Rand 4 leads through its seq 6, although its time 1 is the lowest. Among the entries with seq
  // 5, time 10 comes before time 9, and at equal time rand 2 comes before rand 1. The repeated
  // entry adds nothing.
  EXPECT_EQ(Rands(cache.GetMsgs(10, nullptr)), (std::vector<uint64_t>{4, 2, 1, 3}));
}

struct OwnCopyCase {
  int64_t localTime;
  int64_t serverTime;
  bool bothOwn;
  size_t entries;
};

class OwnCopyTest : public MsgCacheTest, public ::testing::WithParamInterface<OwnCopyCase> {};

TEST_P(OwnCopyTest, OwnCopiesCloseInTimeAreOneEntry) {
  const OwnCopyCase& c = GetParam();
  auto session = Conversation(kC2CSession, "bob");
  MsgCache cache(kMe, kC2CSession);
  Msg local = MessageIn(session, 7, 0x70001, c.localTime, 0, true);
  // The local copy has only a client time and this one only a server time, so the gap is measured
  // between localTime and serverTime. The flag applies to this copy alone; the local one is own in
  // each case.
  Msg fromServer = MessageIn(session, 7, 0x70001, 0, c.serverTime, c.bothOwn);
  cache.AddMsg(local.GetMsgNodePtr());
  cache.AddMsg(fromServer.GetMsgNodePtr());
  EXPECT_EQ(cache.Size(), c.entries);
  if (c.entries == 1) {
    // The node added first stays, and the later copy is dropped.
    EXPECT_EQ(cache.GetMsgs(10, nullptr).front(), local.GetMsgNodePtr());
  }
}

// The ten-second limit is inclusive and works in both directions: 1000 and 1010 merge, 1000 and
// 1011 do not. If one copy is not own, only the exact same time makes them one entry, as with 1000
// and 1000.
INSTANTIATE_TEST_SUITE_P(Cases, OwnCopyTest,
                         ::testing::Values(OwnCopyCase{1000, 1010, true, 1},
                                           OwnCopyCase{1010, 1000, true, 1},
                                           OwnCopyCase{1000, 1011, true, 2},
                                           OwnCopyCase{1000, 1005, false, 2},
                                           OwnCopyCase{1000, 1000, false, 1}));

TEST_F(MsgCacheTest, TheOwnCopyIsFoundAmongNeighboursInTime) {
  // The exact order puts other messages between the two copies; the copy is
  // still found, which a set ordered by the 10-second rule could miss.
  auto session = Conversation(kC2CSession, "bob");
  MsgCache cache(kMe, kC2CSession);
  cache.AddMsg(MessageIn(session, 9, 0x90001, 1000, 0, true).GetMsgNodePtr());
  // Seven messages from others at 1001 to 1007 lie between the own message at 1000 and its copy at
  // 1009.
  for (int64_t t = 1001; t < 1008; ++t) {
    cache.AddMsg(MessageIn(session, 1, static_cast<uint64_t>(t), t).GetMsgNodePtr());
  }
  cache.AddMsg(MessageIn(session, 9, 0x90001, 0, 1009, true).GetMsgNodePtr());
  // One own message and seven neighbours; the copy is nine seconds from the first and adds no
  // entry.
  EXPECT_EQ(cache.Size(), 8u);
  EXPECT_EQ(Logged("insert into c2c_msgs has exist: client_time=0, server_time=1009, seq=9"), 1u);
}

TEST_F(MsgCacheTest, C2COrderIsTimeThenRandThenSeq) {
  auto session = Conversation(kC2CSession, "bob");
  MsgCache cache(kMe, kC2CSession);
  cache.AddMsg(MessageIn(session, 1, 5, 100).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 2, 5, 100).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 3, 6, 100).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 4, 1, 0, 200).GetMsgNodePtr());
  // The message with only a server time sorts by that 200 and leads. At time 100, rand 6 comes
  // before rand 5, and the two with rand 5 fall back to seq, 2 before 1.
  EXPECT_EQ(Seqs(cache.GetMsgs(10, nullptr)), (std::vector<uint64_t>{4, 3, 2, 1}));
  EXPECT_EQ(Logged("insert into c2c_msgs: client_time=100, server_time=0, seq=3, rand=6"), 1u);
}

TEST_F(MsgCacheTest, GetMsgsStartsStrictlyAfterTheAnchor) {
  auto session = Conversation(kGroupSession, "g1");
  MsgCache cache(kMe, kGroupSession);
  std::vector<Msg> msgs;
  for (uint64_t seq = 1; seq <= 5; ++seq) {
    msgs.push_back(MessageIn(session, seq, seq, 10));
    cache.AddMsg(msgs.back().GetMsgNodePtr());
  }
  EXPECT_EQ(Seqs(cache.GetMsgs(2, nullptr)), (std::vector<uint64_t>{5, 4}));
  // The anchor has seq 4 and is left out itself, so a page of two continues with 3 and 2. The next
  // check anchors at the oldest entry, after which nothing follows.
  EXPECT_EQ(Seqs(cache.GetMsgs(2, msgs[3].GetMsgNodePtr())), (std::vector<uint64_t>{3, 2}));
  EXPECT_TRUE(cache.GetMsgs(5, msgs[0].GetMsgNodePtr()).empty());
  EXPECT_TRUE(cache.GetMsgs(0, nullptr).empty());
  // An anchor that is not held still places the read.
  EXPECT_EQ(Seqs(cache.GetMsgs(9, MessageIn(session, 3, 99, 10).GetMsgNodePtr())),
            (std::vector<uint64_t>{3, 2, 1}));
}

TEST_F(MsgCacheTest, GetMsgsSkipsTheAnchorsOwnCopy) {
  auto session = Conversation(kC2CSession, "bob");
  MsgCache cache(kMe, kC2CSession);
  Msg older = MessageIn(session, 1, 1, 900);
  Msg copy = MessageIn(session, 5, 0x50001, 995, 0, true);
  cache.AddMsg(older.GetMsgNodePtr());
  cache.AddMsg(copy.GetMsgNodePtr());
  Msg anchor = MessageIn(session, 5, 0x50001, 0, 1000, true);
  // The copy at 995 is older than the anchor at 1000, so the order alone would return it as the
  // first entry. With equal seq and rand and five seconds between them it is the anchor itself and
  // must be skipped.
  EXPECT_EQ(Seqs(cache.GetMsgs(5, anchor.GetMsgNodePtr())), (std::vector<uint64_t>{1}));
}

TEST_F(MsgCacheTest, DeleteMsgDropsTheAnchorAndEverythingOlder) {
  auto session = Conversation(kGroupSession, "g1");
  MsgCache cache(kMe, kGroupSession);
  std::vector<Msg> msgs;
  for (uint64_t seq = 1; seq <= 4; ++seq) {
    msgs.push_back(MessageIn(session, seq, seq, 10));
    cache.AddMsg(msgs.back().GetMsgNodePtr());
  }
  cache.DeleteMsg(msgs[1].GetMsgNodePtr());
  EXPECT_EQ(Seqs(cache.GetMsgs(10, nullptr)), (std::vector<uint64_t>{4, 3}));
  // The logged size is the one from before the deletion.
  EXPECT_EQ(Logged("MsgCache: delete msgs: grp_msgs_size=4 c2c_msgs_size=0"), 1u);
  // The anchor is the newest entry, so everything goes.
  cache.DeleteMsg(msgs[3].GetMsgNodePtr());
  EXPECT_EQ(cache.Size(), 0u);

  for (const Msg& msg : msgs) cache.AddMsg(msg.GetMsgNodePtr());
  // A null anchor empties the whole cache; callers must not expect it to do nothing.
  cache.DeleteMsg(nullptr);
  EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(MsgCacheTest, DeleteMsgWithAnOwnCopyAsAnchorDropsTheCopy) {
  auto session = Conversation(kC2CSession, "bob");
  MsgCache cache(kMe, kC2CSession);
  cache.AddMsg(MessageIn(session, 5, 0x50001, 1005, 0, true).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 1, 1, 900).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 2, 2, 2000).GetMsgNodePtr());
  // The held copy at 1005 is newer than this anchor at 1000, so deleting by order alone would
  // leave it behind. The message at 900 goes for being older, and the one at 2000 stays.
  cache.DeleteMsg(MessageIn(session, 5, 0x50001, 0, 1000, true).GetMsgNodePtr());
  EXPECT_EQ(Seqs(cache.GetMsgs(10, nullptr)), (std::vector<uint64_t>{2}));
}

TEST_F(MsgCacheTest, RemoveMsgDropsOnlyTheEqualEntry) {
  auto session = Conversation(kC2CSession, "bob");
  MsgCache cache(kMe, kC2CSession);
  cache.AddMsg(MessageIn(session, 5, 0x50001, 1000, 0, true).GetMsgNodePtr());
  cache.AddMsg(MessageIn(session, 6, 0x60001, 1000, 0, true).GetMsgNodePtr());
  // The times differ by four seconds, so this is the held message with seq 5. The entry with seq 6
  // shares the time 1000 but not the seq and rand, and stays.
  cache.RemoveMsg(MessageIn(session, 5, 0x50001, 0, 1004, true).GetMsgNodePtr());
  EXPECT_EQ(Seqs(cache.GetMsgs(10, nullptr)), (std::vector<uint64_t>{6}));
  // Removing a message that is not held changes nothing.
  cache.RemoveMsg(MessageIn(session, 7, 1, 1).GetMsgNodePtr());
  EXPECT_EQ(cache.Size(), 1u);
}

class ReplaceTest : public MsgCacheTest, public ::testing::WithParamInterface<int> {
 protected:
  // Seq, rand and time are fixed, so each message made here matches the held entry; only text and
  // status vary, and they decide whether it may replace.
  Msg Own(const std::shared_ptr<SessionNode>& session, const std::string& text, int status = 2) {
    Msg msg = MessageIn(session, 5, 0x50001, 1000, 0, true);
    msg.GetMsgNode()->Write([&](pb::Msg& r) { r.set_status(status); });
    Elem value;
    value.type = kElemText;
    value.text = text;
    msg.AddElem(value);
    return msg;
  }
};

TEST_P(ReplaceTest, OnlyAChangedOwnSentMessageReplaces) {
  const int type = GetParam();
  auto session = Conversation(type, "peer");
  MsgCache cache(kMe, type);
  Msg held = Own(session, "draft");
  cache.AddMsg(held.GetMsgNodePtr());

  EXPECT_FALSE(cache.ReplaceMsg(Own(session, "draft").GetMsgNodePtr())) << "same server form";
  EXPECT_FALSE(cache.ReplaceMsg(Own(session, "edited", 1).GetMsgNodePtr())) << "still sending";
  Msg foreign = Own(session, "edited");
  foreign.GetMsgNode()->Write([&](pb::Msg& r) { r.set_is_self(false); });
  EXPECT_FALSE(cache.ReplaceMsg(foreign.GetMsgNodePtr())) << "not own";
  Msg other = Own(session, "edited");
  // A different rand no longer matches the held entry, and ReplaceMsg must not insert the message
  // instead.
  other.GetMsgNode()->Write([&](pb::Msg& r) { r.set_rand(0x50002); });
  EXPECT_FALSE(cache.ReplaceMsg(other.GetMsgNodePtr())) << "not held";
  // Comparing pointers shows that the refusals left the original node in place.
  EXPECT_EQ(cache.GetMsgs(1, nullptr).front(), held.GetMsgNodePtr());

  Msg edited = Own(session, "edited");
  EXPECT_TRUE(cache.ReplaceMsg(edited.GetMsgNodePtr()));
  EXPECT_EQ(cache.Size(), 1u);
  EXPECT_EQ(cache.GetMsgs(1, nullptr).front(), edited.GetMsgNodePtr());
  // 327681 is the rand 0x50001 in decimal.
  EXPECT_EQ(Logged(type == kGroupSession ? "ReplaceMsg grp to cache: rand=327681, status=2"
                                         : "ReplaceMsg c2c to cache: rand=327681, status=2"),
            1u);
}

INSTANTIATE_TEST_SUITE_P(Types, ReplaceTest, ::testing::Values(kGroupSession, kC2CSession));

TEST_F(MsgCacheTest, UpdateCacheReKeysTheSentMessage) {
  auto session = Conversation(kGroupSession, "g1");
  MsgCache cache(kMe, kGroupSession);
  cache.AddMsg(MessageIn(session, 40, 1, 10).GetMsgNodePtr());
  // The provisional seq 0x1234 is 4660 and ranks above 40. The update gives it seq 30, which
  // belongs below 40, so the entry has to be taken out and put back; changing the seq in place
  // would break the order.
  Msg sent = MessageIn(session, 0x1234, 0x12340009, 500, 0, true);
  cache.AddMsg(sent.GetMsgNodePtr());
  EXPECT_EQ(Seqs(cache.GetMsgs(5, nullptr)), (std::vector<uint64_t>{0x1234, 40}));
  // The server's copy keeps the client time and rand; the held node is
  // found by those two.
  cache.UpdateCache(sent, 30, 600);
  EXPECT_EQ(sent.seq(), 30u);
  EXPECT_EQ(sent.time(), 600);
  EXPECT_EQ(Seqs(cache.GetMsgs(5, nullptr)), (std::vector<uint64_t>{40, 30}));
  // The erase line names the seq from before the update, 0x1234 as 4660.
  EXPECT_EQ(Logged("Update GRP Cache: erase seq: 4660|rand: 305397769"), 1u);
  EXPECT_EQ(Logged("Update to cache: sess=g1 rand=305397769, status=2 server_time=600 seq=30"), 1u);
}

TEST_F(MsgCacheTest, UpdateCacheOfAC2CMessageFindsItsServerCopyLater) {
  auto session = Conversation(kC2CSession, "bob");
  MsgCache cache(kMe, kC2CSession);
  Msg sent = MessageIn(session, 0x22, 0x220001, 500, 0, true);
  cache.AddMsg(sent.GetMsgNodePtr());
  cache.UpdateCache(sent, 0x99, 520);
  EXPECT_EQ(Logged("insert to c2c_msgs: 1"), 1u);
  // This copy has the seq and server time that the update gave the held message. Had the entry
  // kept seq 0x22, the copy would count as a second message.
  cache.AddMsg(MessageIn(session, 0x99, 0x220001, 515, 520, true).GetMsgNodePtr());
  EXPECT_EQ(cache.Size(), 1u);
}

TEST_F(MsgCacheTest, UpdateCacheOfAnUncachedMessageStillSetsSeqAndTime) {
  auto session = Conversation(kC2CSession, "bob");
  MsgCache cache(kMe, kC2CSession);
  Msg sent = MessageIn(session, 1, 2, 3, 0, true);
  // The message was never added. The update still writes seq and server time into its node, but
  // does not insert it.
  cache.UpdateCache(sent, 77, 88);
  EXPECT_EQ(sent.seq(), 77u);
  EXPECT_EQ(sent.GetMsgNode()->Snapshot().server_time(), 88);
  EXPECT_EQ(cache.Size(), 0u);

  Msg sending = MessageIn(session, 1, 2, 3, 0, true);
  sending.GetMsgNode()->Write([&](pb::Msg& r) { r.set_status(1); });
  cache.UpdateCache(sending, 77, 88);
  EXPECT_EQ(sending.seq(), 1u) << "only sent messages are updated";
  // An empty handle has no node to update; the call only has to return.
  cache.UpdateCache(Msg(), 77, 88);
}

}  // namespace
}  // namespace imcore::testing
