/*
 * Checks how a SQLite-backed message store writes, pages, updates and deletes messages,
 * conversation rows and named options. Tests build messages in memory, pass them through the
 * store's own calls, then compare what the store reads back with raw SQL run on the same database
 * file. One fixture supplies the builders and the shared store, and a derived one preloads two
 * conversations for the paging table. A second paging test walks whole conversations against a
 * small in-memory model, feeding the last row of one page in as the anchor of the next. Message
 * nodes do not keep their conversation alive, so a test must hold the conversation for as long as
 * it uses the node.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/MsgDupKey.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore::testing {
namespace {

// Defaults describe a received, unread message with status 2, so a test names just the fields it
// cares about. A time left at 0 counts as not given: the stored row takes the server time when
// there is one and otherwise the client time.
struct MsgFields {
  uint64_t seq = 0;
  uint64_t rand = 0;
  int64_t clientTime = 0;
  int64_t serverTime = 0;
  bool isSelf = false;
  bool isRead = false;
  int status = 2;
  std::string text = "hi";
};

class SqliteMsgStoreMessagesTest : public StoreTest {
 protected:
  // The owner "alice" is also the sender that Node gives to own messages, and the owner expected
  // when conversations are read back.
  static std::shared_ptr<SessionNode> Conversation(int type, const std::string& sid) {
    return std::make_shared<SessionNode>("alice", type, sid);
  }
  // Sets each scalar field even when its value is zero, so a record built here cannot show how
  // absent fields behave; tests about absence fill a pb::Msg by hand.
  static MsgNode Node(const std::shared_ptr<SessionNode>& session, const MsgFields& fields) {
    pb::Msg record;
    record.set_seq(fields.seq);
    record.set_rand(fields.rand);
    record.set_client_time(fields.clientTime);
    record.set_server_time(fields.serverTime);
    record.set_is_self(fields.isSelf);
    record.set_is_read(fields.isRead);
    record.set_status(fields.status);
    record.set_sender(fields.isSelf ? "alice" : "bob");
    auto* elem = record.add_elems();
    elem->set_type(1);
    elem->mutable_text()->set_text(fields.text);
    return MsgNode(record, session);
  }
  // A fatal assertion in a helper returns from the helper only, so after a failed write the
  // calling test still runs its remaining checks.
  void Write(const std::shared_ptr<SessionNode>& session, const MsgFields& fields) {
    ASSERT_TRUE(store_->WriteMsg(Node(session, fields)));
  }
  // The condition is pasted into the SQL as it stands, so "1" counts the whole table. The result
  // is text and is compared with strings such as "2".
  std::string Count(const std::string& where) {
    return QueryText(path_, "select count(*) from message where " + where);
  }
  // Seqs of a page.
  static std::vector<uint64_t> Seqs(const std::vector<Msg>& msgs) {
    std::vector<uint64_t> out;
    for (const Msg& msg : msgs) out.push_back(msg.seq());
    return out;
  }
};

// Group: seq n, rand 10 n, time 100 + n. C2C: seq n, rand n, time 1000 + n.
class ReadMsgsTest : public SqliteMsgStoreMessagesTest {
 protected:
  void SetUp() override {
    SqliteMsgStoreMessagesTest::SetUp();
    group_ = Conversation(kGroupSession, "g");
    peer_ = Conversation(kC2CSession, "bob");
    for (uint64_t n = 1; n <= 30; ++n) {
      // Client time is the same 50 in each group row, so it cannot produce the expected order; seq
      // and server time both rise with n.
      Write(group_, {.seq = n, .rand = 10 * n, .clientTime = 50, .serverTime = static_cast<int64_t>(100 + n)});
      Write(peer_, {.seq = n, .rand = n, .clientTime = static_cast<int64_t>(1000 + n)});
    }
  }
  std::shared_ptr<SessionNode> group_;
  std::shared_ptr<SessionNode> peer_;
};

// One ReadMsgs call and its outcome. A null log skips the log check, and result is the return
// value, which is separate from whether the page has rows: count 0 succeeds with an empty page,
// while a newer page without an anchor fails.
struct PageCase {
  const char* name;
  bool group;
  long anchorSeq;  // -1: no anchor
  bool older;
  uint32_t count;
  bool result;
  std::vector<uint64_t> seqs;
  const char* log;
};

TEST_F(ReadMsgsTest, PagesInBothDirections) {
  const PageCase cases[] = {
      {"group older, no anchor", true, -1, true, 5, true, {30, 29, 28, 27, 26},
       "ReadMsgs for group: last == nullptr, use max seq"},
      {"group older", true, 10, true, 4, true, {9, 8, 7, 6}, nullptr},
      {"group newer", true, 10, false, 4, true, {11, 12, 13, 14}, nullptr},
      {"group newer at the end", true, 29, false, 4, true, {30}, nullptr},
      {"group newer, no anchor", true, -1, false, 4, false, {}, nullptr},
      {"c2c older, no anchor", false, -1, true, 3, true, {30, 29, 28}, "ReadMsgs: last == nullptr, use time now"},
      {"c2c older", false, 3, true, 5, true, {2, 1}, nullptr},
      {"c2c newer", false, 20, false, 3, true, {21, 22, 23}, nullptr},
      {"c2c newer, no anchor", false, -1, false, 3, false, {}, nullptr},
      {"count 0", false, 20, true, 0, true, {}, nullptr},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& session = c.group ? group_ : peer_;
    std::unique_ptr<MsgNode> anchor;
    if (c.anchorSeq >= 0) {
      const uint64_t n = static_cast<uint64_t>(c.anchorSeq);
      // The anchor is built afresh, not read from the store, so these formulas must stay equal to
      // those in SetUp. For n = 10 the group anchor has rand 100 and server time 110.
      anchor = std::make_unique<MsgNode>(
          c.group ? Node(session, {.seq = n, .rand = 10 * n, .serverTime = static_cast<int64_t>(100 + n)})
                  : Node(session, {.seq = n, .rand = n, .clientTime = static_cast<int64_t>(1000 + n)}));
    }
    std::vector<Msg> msgs;
    // Rows come back nearest to the anchor first, with the anchor itself left out: from group seq
    // 10, four older rows are 9, 8, 7, 6 and four newer ones are 11, 12, 13, 14.
    EXPECT_EQ(store_->ReadMsgs(session, c.count, msgs, anchor.get(), c.older), c.result);
    EXPECT_EQ(Seqs(msgs), c.seqs);
    if (c.log != nullptr) {
      ASSERT_TRUE(sink_->Flush());
      EXPECT_EQ(sink_->CountContaining(c.log), 1u);
    }
  }
}

// Pages of conversations whose keys tie (group messages sharing a seq,
// one-to-one messages sharing a time) against a model of what each page
// is: the rows past the anchor in the conversation's order, the first
// `count` of them.
TEST_F(SqliteMsgStoreMessagesTest, PagesMatchTheirDefinitionWhereKeysTie) {
  struct Row {
    uint64_t seq;
    uint64_t rand;
    int64_t time;
  };
  constexpr uint32_t kPage = 3;
  for (const bool group : {true, false}) {
    const auto session = Conversation(group ? kGroupSession : kC2CSession, group ? "ties-g" : "ties-c");
    std::vector<Row> rows;
    for (uint64_t n = 1; n <= 24; ++n) {
      // Group rows share a seq in pairs: n = 1 and n = 2 both get seq 1, with (rand, time) of (37,
      // 107) and (74, 101). One-to-one rows share a time in threes: n = 3, 4, 5 all get 1001. The
      // multipliers with prime moduli keep rand distinct over the 24 rows while scattering its
      // order, so rand cannot follow insertion order.
      Row row = group ? Row{(n + 1) / 2, (n * 37) % 101, static_cast<int64_t>(100 + (n * 7) % 13)}
                      : Row{n, (n * 53) % 97, static_cast<int64_t>(1000 + n / 3)};
      rows.push_back(row);
      Write(session, {.seq = row.seq, .rand = row.rand, .clientTime = row.time, .serverTime = row.time});
    }
    // Descending order of the conversation; (seq, rand) and (time, rand)
    // are unique, so the order is total.
    auto before = [group](const Row& a, const Row& b) {
      if (group) return a.seq != b.seq ? a.seq > b.seq : a.rand > b.rand;
      return a.time != b.time ? a.time > b.time : a.rand > b.rand;
    };
    // Strict comparison, so the anchor is never past itself. For groups, time is compared before
    // rand, although the sort above uses only seq and rand. With the anchor at seq 1, time 101,
    // rand 74, the row at seq 1, time 107, rand 37 is therefore not past it when paging older.
    auto past = [group](const Row& r, const Row& anchor, bool older) {
      auto less = [older](auto x, auto y) { return older ? x < y : x > y; };
      if (group) {
        return less(r.seq, anchor.seq) || (r.seq == anchor.seq && less(r.time, anchor.time)) ||
               (r.seq == anchor.seq && r.time == anchor.time && less(r.rand, anchor.rand));
      }
      return less(r.time, anchor.time) || (r.time == anchor.time && less(r.rand, anchor.rand));
    };
    std::sort(rows.begin(), rows.end(), before);
    for (const bool older : {true, false}) {
      SCOPED_TRACE(std::string(group ? "group" : "c2c") + (older ? " older" : " newer"));
      std::optional<Row> anchor;
      if (!older) anchor = rows.back();  // newer pages need an anchor: start at the oldest
      // The bound stops a store that never returns an empty page from looping forever. One-to-one
      // paging needs far fewer: 24 rows at 3 a page take 8 pages plus the empty one that ends the
      // walk.
      for (int pageNumber = 0; pageNumber < 20; ++pageNumber) {
        std::vector<Row> expected;
        for (const Row& r : rows) {
          if (!anchor || past(r, *anchor, older)) expected.push_back(r);
        }
        // Rows are sorted newest first, but a newer page starts with the row closest to the
        // anchor. Reversing must come before the cut to kPage, or the rows furthest from the
        // anchor would be kept.
        if (!older) std::reverse(expected.begin(), expected.end());
        if (expected.size() > kPage) expected.resize(kPage);

        std::unique_ptr<MsgNode> node;
        if (anchor) {
          node = std::make_unique<MsgNode>(
              Node(session, {.seq = anchor->seq, .rand = anchor->rand, .clientTime = anchor->time,
                             .serverTime = anchor->time}));
        }
        std::vector<Msg> msgs;
        // Running out of rows is a success with an empty page, not a failure.
        ASSERT_TRUE(store_->ReadMsgs(session, kPage, msgs, node.get(), older));
        std::vector<uint64_t> wanted;
        for (const Row& r : expected) wanted.push_back(r.seq);
        ASSERT_EQ(Seqs(msgs), wanted) << "page " << pageNumber;
        // The seq lists were just found equal, so expected is empty here too; leaving now keeps
        // expected.back() from being called on an empty vector.
        if (msgs.empty()) break;
        const Row& last = expected.back();
        // Seq alone cannot tell two tied group rows apart, so the rand of the last row shows which
        // of them ended the page.
        EXPECT_EQ(msgs.back().GetMsgNodePtr()->Snapshot().rand(), last.rand);
        anchor = last;
      }
    }
  }
}

// The store keeps its statements compiled between calls; one that was left
// in the middle of its rows would pin a read snapshot, and no checkpoint
// could then empty the write-ahead log.
TEST_F(SqliteMsgStoreMessagesTest, StatementsKeptBetweenCallsHoldNoSnapshot) {
  const auto peer = Conversation(kC2CSession, "bob");
  for (uint64_t n = 1; n <= 5; ++n) Write(peer, {.seq = n, .rand = n, .clientTime = static_cast<int64_t>(10 + n)});
  ASSERT_TRUE(store_->WriteOption("name", "value"));
  struct Case {
    const char* name;
    std::function<void()> read;
  };
  const Case cases[] = {
      {"CheckMessageExist", [&] { EXPECT_TRUE(store_->CheckMessageExist(kC2CSession, "bob", 3, 3, 13, false)); }},
      {"ReadOption",
       [&] {
         std::string value;
         EXPECT_TRUE(store_->ReadOption("name", value));
         EXPECT_EQ(value, "value");
       }},
      {"ReadMsgs",
       [&] {
         std::vector<Msg> msgs;
         // Two of the five rows are requested, so the page ends while older rows still remain in
         // the conversation.
         EXPECT_TRUE(store_->ReadMsgs(peer, 2, msgs, nullptr, true));
         EXPECT_EQ(Seqs(msgs), (std::vector<uint64_t>{5, 4}));
       }},
  };
  for (const Case& c : cases) {
    c.read();
    ASSERT_TRUE(store_->WriteOption("after", c.name));  // frames for a checkpoint to move
    // busy, frames in the log, frames moved
    const auto result = QueryFile(path_, "PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_EQ(result.size(), 1u) << c.name;
    // The first column is SQLite's busy flag: 0 means the truncating checkpoint ran to its end,
    // and 1 that a reader or writer blocked it. The "i:" prefix is how QueryFile shows an integer.
    EXPECT_EQ(result[0][0], "i:0") << c.name << " left a reader behind";
  }
}

TEST_F(SqliteMsgStoreMessagesTest, EveryStoredFieldReadsBack) {
  auto session = Conversation(kC2CSession, "bob");
  pb::Msg record;
  record.set_status(3);
  record.set_is_self(true);
  record.set_is_read(true);
  record.set_seq((uint64_t{1} << 32) + 5);
  record.set_client_time(700);
  // The top bit is set, so the value does not fit as a positive number in SQLite's signed 64-bit
  // integer; it has to survive the conversion both ways.
  record.set_rand(0xfedcba9876543210ULL);
  record.set_flag(1);
  record.set_sender("alice");
  record.set_custom_int(-4);
  // The explicit length keeps both bytes; without it the string would end at the leading zero
  // byte.
  record.set_custom_data(std::string("\x00\x01", 2));
  for (const char* text : {"one", "two"}) {
    auto* elem = record.add_elems();
    elem->set_type(1);
    elem->mutable_text()->set_text(text);
  }
  record.mutable_sender_profile()->set_nickname("Alice");
  record.mutable_sender_member_info()->set_name_card("card");
  ASSERT_TRUE(store_->WriteMsg(MsgNode(record, session)));
  // Leaves sender, profile, member info and the custom fields unset. After the round trip the
  // first three must still be absent, while the custom ones come back as present.
  pb::Msg plain;
  plain.set_seq(6);
  plain.set_rand(6);
  plain.set_client_time(600);
  ASSERT_TRUE(store_->WriteMsg(MsgNode(plain, session)));

  std::vector<Msg> msgs;
  ASSERT_TRUE(store_->ReadMsgs(session, 10, msgs, nullptr, true));
  // Paging from the newest puts the message at time 700 at index 0 and the plain one at 600 at
  // index 1.
  ASSERT_EQ(msgs.size(), 2u);
  const pb::Msg got = msgs[0].GetMsgNode()->Snapshot();
  EXPECT_EQ(got.status(), 3);
  EXPECT_TRUE(got.is_self());
  EXPECT_TRUE(got.is_read());
  EXPECT_EQ(got.seq(), 5u);  // low 32 bits
  EXPECT_EQ(got.client_time(), 700);
  // No server time was set. The row keeps a single time, and reading fills both time fields from
  // it.
  EXPECT_EQ(got.server_time(), 700);
  EXPECT_EQ(got.rand(), 0xfedcba9876543210ULL);
  EXPECT_EQ(got.flag(), 1u);
  EXPECT_EQ(got.sender(), "alice");
  EXPECT_EQ(got.custom_int(), -4);
  EXPECT_EQ(got.custom_data(), std::string("\x00\x01", 2));
  ASSERT_EQ(got.elems_size(), 2);
  EXPECT_EQ(got.elems(1).text().text(), "two");
  EXPECT_EQ(got.sender_profile().nickname(), "Alice");
  EXPECT_EQ(got.sender_member_info().name_card(), "card");
  // Compares pointers: the messages read are attached to the very node passed in, not to an equal
  // copy.
  EXPECT_EQ(msgs[0].GetMsgNode()->GetSessionNode(), session);

  const pb::Msg bare = msgs[1].GetMsgNode()->Snapshot();
  EXPECT_FALSE(bare.has_sender());
  EXPECT_FALSE(bare.has_sender_profile());
  EXPECT_FALSE(bare.has_sender_member_info());
  EXPECT_TRUE(bare.has_custom_int());
  EXPECT_TRUE(bare.has_custom_data());
}

// An own message can be stored once under its client time and again under its server time. Copies
// with equal seq and rand count as one message while their times are at most 10 apart: 500 and 510
// read back as one, 500 and 511 as two. Each gap has its own peer, so the cases do not mix.
TEST_F(SqliteMsgStoreMessagesTest, OwnCopiesUnderClientAndServerTime) {
  struct Case {
    int64_t gap;
    size_t expected;
  };
  for (const Case c : {Case{5, 1}, Case{10, 1}, Case{11, 2}}) {
    SCOPED_TRACE(c.gap);
    auto session = Conversation(kC2CSession, "peer" + std::to_string(c.gap));
    Write(session, {.seq = 7, .rand = 70, .clientTime = 500, .isSelf = true, .status = 1});
    Write(session, {.seq = 7, .rand = 70, .clientTime = 500, .serverTime = 500 + c.gap, .isSelf = true});
    std::vector<Msg> msgs;
    ASSERT_TRUE(store_->ReadMsgs(session, 10, msgs, nullptr, true));
    EXPECT_EQ(msgs.size(), c.expected);
  }
}

// The same tolerance of 10 applies between the anchor and a stored row. With the row at 500, own
// anchors at 505 and 510 hide it and one at 511 returns it. The anchor at 505 that is not an own
// message also returns it, so the rule covers own messages only.
TEST_F(SqliteMsgStoreMessagesTest, AnchorThatIsTheSameOwnMessageIsNotReturned) {
  struct Case {
    int64_t anchorTime;
    bool anchorSelf;
    size_t expected;
  };
  auto session = Conversation(kC2CSession, "bob");
  Write(session, {.seq = 7, .rand = 70, .clientTime = 500, .isSelf = true});
  for (const Case c : {Case{505, true, 0}, Case{510, true, 0}, Case{511, true, 1}, Case{505, false, 1}}) {
    SCOPED_TRACE(c.anchorTime);
    const MsgNode anchor = Node(session, {.seq = 7, .rand = 70, .clientTime = c.anchorTime, .isSelf = c.anchorSelf});
    std::vector<Msg> msgs;
    ASSERT_TRUE(store_->ReadMsgs(session, 10, msgs, &anchor, true));
    EXPECT_EQ(msgs.size(), c.expected);
  }
}

TEST_F(SqliteMsgStoreMessagesTest, UnparsableContentIsSkipped) {
  auto session = Conversation(kC2CSession, "bob");
  Write(session, {.seq = 1, .rand = 1, .clientTime = 10});
  Write(session, {.seq = 3, .rand = 3, .clientTime = 30});
  // The row goes in through raw SQL because its content must not be a valid message: the single
  // byte 0xff is an unfinished varint, which protobuf refuses to parse. The read must log it,
  // leave it out and still return the rows on either side.
  ASSERT_TRUE(ExecFile(path_, "insert into message(type, sid, time, is_self, is_read, status, seq, rand, flag, "
                              "content, sender) values (1, 'bob', 20, 0, 0, 2, 2, 2, 0, x'ff', 'bob')"));
  std::vector<Msg> msgs;
  ASSERT_TRUE(store_->ReadMsgs(session, 10, msgs, nullptr, true));
  EXPECT_EQ(Seqs(msgs), (std::vector<uint64_t>{3, 1}));
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("ERROR: ElemValue ParseFromArray failed, len=1"), 1u);
}

// Writing the same key again replaces the content instead of adding a row, and the conversation
// row is not duplicated either.
TEST_F(SqliteMsgStoreMessagesTest, RepeatedKeyLeavesOneRow) {
  auto session = Conversation(kC2CSession, "bob");
  Write(session, {.seq = 1, .rand = 2, .clientTime = 3, .text = "first"});
  Write(session, {.seq = 1, .rand = 2, .clientTime = 3, .text = "second"});
  EXPECT_EQ(Count("1"), "1");
  std::vector<Msg> msgs;
  ASSERT_TRUE(store_->ReadMsgs(session, 10, msgs, nullptr, true));
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].GetMsgNode()->Snapshot().elems(0).text().text(), "second");
  EXPECT_EQ(QueryText(path_, "select count(*) from session"), "1");
}

TEST_F(SqliteMsgStoreMessagesTest, WriteNeedsALiveConversation) {
  auto session = Conversation(kC2CSession, "bob");
  const MsgNode orphan = Node(session, {.seq = 1, .rand = 1, .clientTime = 1});
  // Drops the only owning reference. The node cannot reach its conversation any more, so the write
  // fails before either table gains a row.
  session.reset();
  EXPECT_FALSE(store_->WriteMsg(orphan));
  EXPECT_EQ(QueryText(path_, "select count(*) from session"), "0");
  EXPECT_EQ(Count("1"), "0");
}

// The trigger makes SQLite refuse the message insert. The conversation row with its unread count
// and active time must survive, so a false result from WriteMsg does not mean that nothing was
// stored.
TEST_F(SqliteMsgStoreMessagesTest, FailedMessageRowKeepsTheConversationRow) {
  ASSERT_TRUE(ExecFile(path_, "create trigger refuse before insert on message begin select raise(abort, 'no'); end"));
  auto session = Conversation(kC2CSession, "bob");
  session->set_unread_count(3);
  session->set_last_active_time(44);
  EXPECT_FALSE(store_->WriteMsg(Node(session, {.seq = 1, .rand = 1, .clientTime = 1})));
  const auto rows = QueryFile(path_, "select type, msg_unread, active_time from session where sid='bob'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"i:1", "i:3", "i:44"}));
}

TEST_F(SqliteMsgStoreMessagesTest, UpdateSeqFindsTheSendingRow) {
  auto session = Conversation(kGroupSession, "g");
  Write(session, {.seq = 9, .rand = 5, .clientTime = 300, .isSelf = true, .status = 1});
  MsgNode sent = Node(session, {.seq = 40, .rand = 5, .clientTime = 300, .serverTime = 302, .isSelf = true});
  // The second argument is the seq the row has now, and the message carries the new values. The
  // row stored as seq 9 at client time 300 becomes seq 40, status 2, time 302.
  ASSERT_TRUE(store_->UpdateSeq(sent, 9));
  EXPECT_EQ(QueryFile(path_, "select seq, status, time from message")[0],
            (std::vector<std::string>{"i:40", "i:2", "i:302"}));
  // The row now carries a server time: a second update matches nothing.
  MsgNode again = Node(session, {.seq = 41, .rand = 5, .clientTime = 300, .serverTime = 303, .isSelf = true});
  // Matching no row still returns true, so the return value does not tell whether anything was
  // updated; the query at the end of the test does.
  EXPECT_TRUE(store_->UpdateSeq(again, 40));
  Write(session, {.seq = 50, .rand = 6, .clientTime = 400, .serverTime = 401, .isSelf = true});
  MsgNode stored = Node(session, {.seq = 51, .rand = 6, .clientTime = 400, .serverTime = 402, .isSelf = true});
  // This row was stored under server time 401, so a lookup by client time 400 does not find it and
  // it keeps seq 50.
  EXPECT_TRUE(store_->UpdateSeq(stored, 50));
  EXPECT_EQ(QueryFile(path_, "select seq, time from message order by seq"),
            (std::vector<std::vector<std::string>>{{"i:40", "i:302"}, {"i:50", "i:401"}}));
}

TEST_F(SqliteMsgStoreMessagesTest, ReportReadedRecountsUnread) {
  auto session = Conversation(kC2CSession, "bob");
  for (int64_t t : {99, 100, 101, 102}) Write(session, {.seq = 1, .rand = static_cast<uint64_t>(t), .clientTime = t});
  Write(session, {.seq = 2, .rand = 1, .clientTime = 103, .isSelf = true});
  // The limit is inclusive: the messages at 99 and 100 become read, and those at 101 and 102 stay
  // unread. The own message at 103 is not counted, which gives 2 both in the node and in the
  // conversation row.
  ASSERT_TRUE(store_->ReportReaded(session, 100));
  EXPECT_EQ(Count("is_read=1"), "2");
  EXPECT_EQ(Count("is_read=1 and time=100"), "1");
  EXPECT_EQ(session->unread_count(), 2u);
  EXPECT_EQ(QueryText(path_, "select msg_unread from session"), "2");

  // The message form reads up to that message's time.
  ASSERT_TRUE(store_->ReportReaded(Node(session, {.seq = 1, .rand = 101, .clientTime = 101})));
  EXPECT_EQ(session->unread_count(), 1u);
  EXPECT_EQ(QueryText(path_, "select msg_unread from session"), "1");

  // This sets the stored count to 0 although a message is still unread, and leaves the node's
  // count at 1. It is not a recount like the one in ReportReaded.
  ASSERT_TRUE(store_->UpdateUnreadNum(session));
  EXPECT_EQ(QueryText(path_, "select msg_unread from session"), "0");
  EXPECT_EQ(session->unread_count(), 1u);
  EXPECT_FALSE(store_->ReportReaded(nullptr, 5));
}

TEST_F(SqliteMsgStoreMessagesTest, DeleteSessionDropsItsRowAndSequenceOptions) {
  auto group = Conversation(kGroupSession, "g1");
  auto peer = Conversation(kC2CSession, "u1");
  Write(group, {.seq = 1, .rand = 1, .serverTime = 5});
  Write(peer, {.seq = 1, .rand = 1, .clientTime = 5});
  ASSERT_TRUE(store_->WriteGroupMsgLatestSeq("g1", 17));
  ASSERT_TRUE(store_->WriteGroupMsgReadedSeq("g1", 12));
  ASSERT_TRUE(store_->WriteGroupMsgLatestSeq("g2", 3));
  ASSERT_TRUE(store_->WriteC2CMsgSeq("u1", 90));
  ASSERT_TRUE(store_->WriteOption("Cookie", "c"));

  ASSERT_TRUE(store_->DeleteSession(kGroupSession, "g1"));
  EXPECT_EQ(QueryText(path_, "select count(*) from session where sid='g1'"), "0");
  // Deleting a conversation leaves its messages in place; they need a delete call of their own.
  EXPECT_EQ(Count("sid='g1'"), "1");
  EXPECT_EQ(QueryText(path_, "select count(*) from option where name like 'GCookie_%_g1'"), "0");
  // Five options were written. Removing g1 drops its latest and read entries, leaving 3; removing
  // u1 below drops one more, leaving those of g2 and Cookie.
  EXPECT_EQ(QueryText(path_, "select count(*) from option"), "3");

  ASSERT_TRUE(store_->DeleteSession(kC2CSession, "u1"));
  EXPECT_EQ(QueryText(path_, "select count(*) from option"), "2");
  EXPECT_EQ(QueryText(path_, "select count(*) from session"), "0");
}

TEST_F(SqliteMsgStoreMessagesTest, RangeAndSingleDeletes) {
  auto group = Conversation(kGroupSession, "g");
  for (uint64_t n = 1; n <= 6; ++n) Write(group, {.seq = n, .rand = n, .serverTime = 10});
  // Both ends are included: 2, 3 and 4 go, while 1, 5 and 6 stay.
  ASSERT_TRUE(store_->DeleteGroupMsgs("g", 2, 4));
  EXPECT_EQ(QueryFile(path_, "select seq from message order by seq"),
            (std::vector<std::vector<std::string>>{{"i:1"}, {"i:5"}, {"i:6"}}));
  // The node carries no time while the stored row has 10, so a group message is found here without
  // its time matching.
  ASSERT_TRUE(store_->DeleteOneMsgs(kGroupSession, "g", Node(group, {.seq = 5, .rand = 5})));
  EXPECT_EQ(Count("type=2"), "2");

  auto peer = Conversation(kC2CSession, "bob");
  auto system = Conversation(kSystemSession, "");
  // (time, rand): (10, 1) (10, 2) (10, 3) (11, 2) (9, 2)
  const std::pair<int64_t, uint64_t> keys[] = {{10, 1}, {10, 2}, {10, 3}, {11, 2}, {9, 2}};
  // Both conversations get identical keys, so a delete that ignored the type would show up in the
  // counts of the other one.
  for (const auto& [time, rand] : keys) {
    Write(peer, {.seq = rand, .rand = rand, .clientTime = time});
    Write(system, {.seq = rand, .rand = rand, .clientTime = time});
  }
  ASSERT_TRUE(store_->DeleteC2CMsgs("bob", 10, 2, 10, 2));
  EXPECT_EQ(Count("type=1"), "4");
  EXPECT_EQ(Count("type=1 and time=10 and rand=2"), "0");
  // The bounds work as (time, rand) pairs, not as two separate ranges. From (10, 2) to (11, 2),
  // the row (10, 3) is deleted although its rand is above 2, because its time is below the upper
  // one. (10, 1) and (9, 2) lie before the start and stay.
  ASSERT_TRUE(store_->DeleteSystemMsgs("", 10, 2, 11, 2));
  EXPECT_EQ(QueryFile(path_, "select time, rand from message where type=3 order by time, rand"),
            (std::vector<std::vector<std::string>>{{"i:9", "i:2"}, {"i:10", "i:1"}}));
  EXPECT_EQ(Count("type=1"), "4");
}

TEST_F(SqliteMsgStoreMessagesTest, FixStorageFailsEverySendingMessage) {
  ASSERT_TRUE(store_->FixStorage());
  auto peer = Conversation(kC2CSession, "bob");
  Write(peer, {.seq = 1, .rand = 1, .clientTime = 1, .status = 1});
  Write(peer, {.seq = 2, .rand = 2, .clientTime = 2, .status = 2});
  Write(Conversation(kGroupSession, "g"), {.seq = 3, .rand = 3, .clientTime = 3, .status = 1});
  // Status 1 becomes 3 in both kinds of conversation, while status 2 is untouched. The call at the
  // top of the test shows that an empty store is no error.
  ASSERT_TRUE(store_->FixStorage());
  EXPECT_EQ(QueryFile(path_, "select status from message order by seq"),
            (std::vector<std::vector<std::string>>{{"i:3"}, {"i:2"}, {"i:3"}}));
}

TEST_F(SqliteMsgStoreMessagesTest, RecentKeysOfOneToOneAndSystemMessages) {
  const int64_t now = static_cast<int64_t>(ctx().GetServerTime());
  auto peer = Conversation(kC2CSession, "bob");
  // Starts with one element so that the first read proves the vector is cleared rather than
  // appended to.
  std::vector<MsgDupKey> keys(1);
  ASSERT_TRUE(store_->ReadMsgsRecentTime(keys, 120));
  EXPECT_TRUE(keys.empty());
  // With a window of 120, this message at 100 back is inside and the next at 200 back is outside.
  // The margins leave room for the clock to move on while the test runs.
  Write(peer, {.seq = 1, .rand = 11, .clientTime = now - 100, .isSelf = true, .status = 2});
  Write(peer, {.seq = 2, .rand = 12, .clientTime = now - 200});                  // too old
  Write(peer, {.seq = 3, .rand = 13, .clientTime = now - 10, .status = 1});      // sending
  Write(peer, {.seq = 4, .rand = 14, .clientTime = now - 10, .status = 3});      // failed
  Write(Conversation(kGroupSession, "g"), {.seq = 5, .rand = 15, .serverTime = now - 10});
  Write(Conversation(kSystemSession, ""), {.seq = 6, .rand = 16, .clientTime = now - 5, .status = 4});
  ASSERT_TRUE(store_->ReadMsgsRecentTime(keys, 120));
  ASSERT_EQ(keys.size(), 2u);
  // The test relies on no particular order from the store, so it sorts before using indexes.
  std::sort(keys.begin(), keys.end(), [](const MsgDupKey& a, const MsgDupKey& b) { return a.seq < b.seq; });
  EXPECT_EQ(keys[0].type, 1u);
  EXPECT_EQ(keys[0].sid, "bob");
  EXPECT_EQ(keys[0].status, 2u);
  EXPECT_EQ(keys[0].time, static_cast<uint64_t>(now - 100));
  EXPECT_EQ(keys[0].rand, 11u);
  EXPECT_TRUE(keys[0].is_self);
  EXPECT_EQ(keys[1].type, 3u);
  EXPECT_EQ(keys[1].status, 4u);
  EXPECT_EQ(keys[1].ToString(), "3--S-6");
}

// Each negative case changes one part of the stored key: the own flag, the time, the type and then
// the sid. The last sid contains quotes that would turn the condition into one that matches if it
// were pasted into the SQL text.
TEST_F(SqliteMsgStoreMessagesTest, ExistenceNeedsTheWholeKey) {
  auto peer = Conversation(kC2CSession, "bob");
  Write(peer, {.seq = 1, .rand = 2, .clientTime = 3, .isSelf = true});
  EXPECT_TRUE(store_->CheckMessageExist(kC2CSession, "bob", 1, 2, 3, true));
  EXPECT_FALSE(store_->CheckMessageExist(kC2CSession, "bob", 1, 2, 3, false));
  EXPECT_FALSE(store_->CheckMessageExist(kC2CSession, "bob", 1, 2, 4, true));
  EXPECT_FALSE(store_->CheckMessageExist(kGroupSession, "bob", 1, 2, 3, true));
  EXPECT_FALSE(store_->CheckMessageExist(kC2CSession, "bob' or '1'='1", 1, 2, 3, true));
}

TEST_F(SqliteMsgStoreMessagesTest, SessionsReadBackAsNodesOfTheOwner) {
  auto peer = Conversation(kC2CSession, "bob");
  // Counters are set before the write because WriteMsg is what saves the conversation row with the
  // node's current values. The active time below is too large for 32 bits.
  peer->set_unread_count(4);
  peer->set_last_active_time(1234567890123LL);
  Write(peer, {.seq = 1, .rand = 1, .clientTime = 1});
  Write(Conversation(kGroupSession, "g"), {.seq = 1, .rand = 1, .clientTime = 1});
  Reopen();
  std::vector<std::shared_ptr<SessionNode>> sessions;
  ASSERT_TRUE(store_->ReadSessions(sessions));
  ASSERT_EQ(sessions.size(), 2u);
  std::sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) { return a->type() < b->type(); });
  EXPECT_EQ(sessions[0]->sid(), "bob");
  EXPECT_EQ(sessions[0]->unread_count(), 4u);
  EXPECT_EQ(sessions[0]->last_active_time(), 1234567890123LL);
  EXPECT_EQ(sessions[0]->owner_identifier(), "alice");
  EXPECT_EQ(sessions[1]->type(), kGroupSession);
}

TEST_F(SqliteMsgStoreMessagesTest, SequenceOptionsLoadIntoTheTables) {
  ASSERT_TRUE(store_->WriteGroupMsgLatestSeq("g1", 17));
  ASSERT_TRUE(store_->WriteGroupMsgReadedSeq("g1", 12));
  ASSERT_TRUE(store_->WriteC2CMsgSeq("u1", 0));
  ASSERT_TRUE(store_->WriteC2CMsgSeq("u2", 30));
  ASSERT_TRUE(store_->WriteGroupMsgLatestSeq("big", (uint64_t{1} << 32) + 9));
  ASSERT_TRUE(store_->WriteOption("Cookie", "c"));
  ASSERT_TRUE(store_->WriteFriendListLatestSeq(5));
  // A tag whose text reads like a sequence kind is no group.
  ASSERT_TRUE(store_->WriteGroupInfoCustomTags({"Latest_tag"}));

  GroupSeqTable groups;
  // Entries put in beforehand must be gone after loading, since ReadAllMsgSeq replaces the
  // contents of both tables instead of merging into them.
  groups.GetOrAdd("stale");
  C2CReadTimeTable c2c;
  c2c.Update("stale", 8);
  ASSERT_TRUE(store_->ReadAllMsgSeq(groups, c2c));
  EXPECT_EQ(groups.Get("g1"), (GroupSeqTable::SeqPair{17, 12}));
  // Only the low 32 bits of the seq are kept, so 2^32 + 9 loads as 9. The read seq was never
  // written and loads as 0.
  EXPECT_EQ(groups.Get("big"), (GroupSeqTable::SeqPair{9, 0}));
  EXPECT_EQ(groups.Size(), 2u);
  // A stored sequence of 0 creates no entry, unlike the 30 written for u2.
  EXPECT_FALSE(c2c.Contains("u1"));
  EXPECT_FALSE(c2c.Contains("stale"));
  EXPECT_EQ(c2c.Get("u2"), 30);
}

TEST_F(SqliteMsgStoreMessagesTest, OutsideSidsTouchOnlyTheirConversation) {
  // The quote would end a string literal early if the sid were pasted into a statement, and the
  // rest would then empty the message table. As bound data it is an ordinary sid that can be
  // written, read and deleted.
  const std::string hostile = "x'; delete from message; --";
  auto bad = Conversation(kC2CSession, hostile);
  auto good = Conversation(kC2CSession, "good");
  Write(bad, {.seq = 1, .rand = 1, .clientTime = 1});
  Write(good, {.seq = 2, .rand = 2, .clientTime = 2});
  std::vector<Msg> msgs;
  ASSERT_TRUE(store_->ReadMsgs(bad, 10, msgs, nullptr, true));
  EXPECT_EQ(Seqs(msgs), std::vector<uint64_t>{1});
  // The range covers the message at (1, 1). It is needed beside DeleteSession, which does not
  // remove messages, for the final count to leave just the row of "good".
  ASSERT_TRUE(store_->DeleteC2CMsgs(hostile, 0, 0, 100, 100));
  ASSERT_TRUE(store_->DeleteSession(kC2CSession, hostile));
  EXPECT_EQ(Count("sid='good'"), "1");
  EXPECT_EQ(Count("1"), "1");
  EXPECT_EQ(QueryText(path_, "select count(*) from session"), "1");
}

}  // namespace
}  // namespace imcore::testing
