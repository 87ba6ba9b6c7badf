// The message store's statements and the indexes that serve them: every
// statement of the message and session tables seeks an index (no scan of
// the table, no sort in a temporary tree), the rewritten statements read
// the rows the written form of the store's pages and deletes reads, and a
// store that an earlier build made without the indexes gets them at its
// open with every row as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "StoreTestSupport.h"
#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStatements.h"

namespace imcore::testing {
namespace {

namespace st = sqlite_store;

// The query plan's lines of a statement, on a connection of its own.
std::vector<std::string> PlanOf(const std::string& path, const std::string& sql) {
  std::vector<std::string> lines;
  // EXPLAIN QUERY PLAN only describes how the statement would run, so the deletes and updates
  // passed in change nothing and their parameters can stay unbound.
  for (const auto& row : QueryFile(path, "EXPLAIN QUERY PLAN " + sql)) {
    // id, parent, unused, detail; the detail is a text shown in hex.
    const std::string& hex = row.back();
    std::string text;
    // Starts at 2 to pass over the "t:" prefix, then turns two hex digits at a time into one
    // character: "t:5343" gives "SC".
    for (size_t i = 2; i + 1 < hex.size(); i += 2) text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    lines.push_back(text);
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + " | ";
  return out;
}

// The written form of the pages (a one-to-one page's OR of time and rand,
// a group page's OR of seq, time and rand), as the store read them before
// its statements followed an index.
constexpr const char* kWrittenOtherOlder =
    "select time, rand, seq from message where type=? and sid=? and (time<? or (time=? and rand<?)) "
    "order by time desc, rand desc limit ?";
// The mirror of the older page: the comparisons are turned round and the order ascends, so the
// limit keeps the rows nearest the anchor in both directions.
constexpr const char* kWrittenOtherNewer =
    "select time, rand, seq from message where type=? and sid=? and (time>? or (time=? and rand>?)) "
    "order by time asc, rand asc limit ?";
// After type and sid the parameters run seq, seq, time, seq, time, rand, limit; callers must pass
// seven numbers in that order. The one-to-one form takes four: time, time, rand, limit.
constexpr const char* kWrittenGroupOlder =
    "select time, rand, seq from message where type=? and sid=? and (seq<? or (seq=? and time<?) or "
    "(seq=? and time=? and rand<?)) order by seq desc, rand desc limit ?";
constexpr const char* kWrittenGroupNewer =
    "select time, rand, seq from message where type=? and sid=? and (seq>? or (seq=? and time>?) or "
    "(seq=? and time=? and rand>?)) order by seq asc, rand asc limit ?";

using Key = std::tuple<int64_t, int64_t, uint32_t>;  // time, rand (as stored), seq

// Runs one of the written statements on a connection of its own and returns its rows in order.
// Parameters 1 and 2 are the type and sid, and the numbers fill the rest from 3 on, the limit
// last. A failed open or prepare gives an empty result and no message, so callers also check the
// size where rows are certain to exist.
std::vector<Key> RunWritten(const std::string& path, const char* sql, const std::vector<int64_t>& numbers, int type,
                            const std::string& sid) {
  sqlite3* db = nullptr;
  std::vector<Key> out;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_int(stmt, 1, type);
    sqlite3_bind_text(stmt, 2, sid.data(), static_cast<int>(sid.size()), SQLITE_TRANSIENT);
    int index = 3;
    for (int64_t n : numbers) sqlite3_bind_int64(stmt, index++, n);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // Rand is read as a signed 64-bit number, the way SQLite holds integers, so one of 2^63 or
      // more comes out negative. Keys() makes the same cast, which keeps the two sides comparable.
      out.emplace_back(sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1),
                       static_cast<uint32_t>(sqlite3_column_int64(stmt, 2)));
    }
  }
  // The statement has to be finalized before the close, since sqlite3_close refuses a connection
  // that still has statements. Finalizing the null left by a failed prepare does nothing.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// Builds conversations and messages with chosen keys, and reduces messages read from the store to
// the same (time, rand, seq) triples that RunWritten returns, so two pages compare with one
// equality check.
class SqliteMsgStoreIndexesTest : public StoreTest {
 protected:
  static std::shared_ptr<SessionNode> Conversation(int type, const std::string& sid) {
    return std::make_shared<SessionNode>("alice", type, sid);
  }
  static MsgNode Node(const std::shared_ptr<SessionNode>& session, uint64_t seq, uint64_t rand, int64_t time,
                      bool isRead = true, int status = 2) {
    // Client and server time are set alike, so Keys() can read the server time and still match the
    // time column whichever of the two the store writes there.
    pb::Msg record;
    record.set_seq(seq);
    record.set_rand(rand);
    record.set_client_time(time);
    record.set_server_time(time);
    record.set_is_read(isRead);
    record.set_status(status);
    record.set_sender("bob");
    auto* elem = record.add_elems();
    elem->set_type(1);
    elem->mutable_text()->set_text("m" + std::to_string(seq));
    return MsgNode(record, session);
  }
  static std::vector<Key> Keys(const std::vector<Msg>& msgs) {
    std::vector<Key> out;
    for (const Msg& msg : msgs) {
      const pb::Msg record = msg.GetMsgNodePtr()->Snapshot();
      out.emplace_back(record.server_time(), static_cast<int64_t>(record.rand()), static_cast<uint32_t>(record.seq()));
    }
    return out;
  }
};

// ---- Plans ----

TEST_F(SqliteMsgStoreIndexesTest, EveryMessageStatementSeeksAnIndex) {
  // One statement and the index its plan has to use; the name only labels a failure.
  struct Case {
    const char* name;
    const char* sql;
    const char* index;  // the index its plan must name
  };
  // The sqlite_autoindex names are those SQLite gives the indexes it creates itself for a UNIQUE
  // or PRIMARY KEY constraint. Statements expected to use one depend on the table's key and its
  // column order, so a change to the key can break them without touching the message_ indexes.
  const Case cases[] = {
      {"one-to-one page, older", st::kReadOtherOlder, "message_by_conversation_time"},
      {"one-to-one page, newer", st::kReadOtherNewer, "message_by_conversation_time"},
      {"group page, older", st::kReadGroupOlder, "sqlite_autoindex_message_1"},
      {"group page, newer", st::kReadGroupNewer, "sqlite_autoindex_message_1"},
      {"mark read", st::kMarkRead, "message_unread"},
      {"count unread", st::kCountUnread, "message_unread"},
      {"start-up repair", st::kFixStorage, "message_sending"},
      {"duplicate window", st::kReadRecent, "message_by_time"},
      {"one-to-one range delete", st::kDeleteC2CMsgs, "message_by_conversation_time"},
      {"system range delete", st::kDeleteSystemMsgs, "message_by_conversation_time"},
      {"group range delete", st::kDeleteGroupMsgs, "sqlite_autoindex_message_1"},
      {"single delete", st::kDeleteOneMsg, "sqlite_autoindex_message_1"},
      {"sequence after a send", st::kUpdateSeq, "sqlite_autoindex_message_1"},
      {"existence", st::kCheckExist, "sqlite_autoindex_message_1"},
      {"unread count of the session", st::kSetUnread, "sqlite_autoindex_session_1"},
      {"session delete", st::kDeleteSession, "sqlite_autoindex_session_1"},
      {"sequence options", st::kReadSeqOptions, "sqlite_autoindex_option_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> plan = PlanOf(path_, c.sql);
    ASSERT_FALSE(plan.empty());
    const std::string all = Joined(plan);
    // A seek is printed as the index name followed by its terms in brackets, as in "USING INDEX
    // message_unread (type=? ...". The opening bracket rules out a longer name with the same
    // beginning and an index that is merely walked through. A covering index matches as well,
    // since "INDEX " still stands before the name.
    EXPECT_NE(all.find(std::string("INDEX ") + c.index + " ("), std::string::npos) << all;
    // SQLite reports a sort it has to do itself as "USE TEMP B-TREE"; without one, rows come out
    // of the index already in order and a page can stop at its limit.
    EXPECT_EQ(all.find("TEMP B-TREE"), std::string::npos) << all;
    for (const std::string& line : plan) {
      // Walking a whole index is also reported as SCAN, so this refuses that too and not just a
      // pass over the table.
      EXPECT_NE(line.rfind("SCAN ", 0), 0u) << all;
    }
  }
}

TEST_F(SqliteMsgStoreIndexesTest, TheIndexesAreThoseOfTheMessageTableAlone) {
  std::vector<std::string> names;
  // The indexes SQLite makes for keys have no sql text, so this condition leaves only those
  // created by a statement. Ordering by name matches the alphabetical list below.
  for (const auto& row : QueryFile(path_, "select name, tbl_name from sqlite_master where type='index' and "
                                          "sql is not null order by name")) {
    names.push_back(row[0] + " " + row[1]);
  }
  std::vector<std::string> expected;
  for (const char* name : {"message_by_conversation_time", "message_by_time", "message_sending", "message_unread"}) {
    expected.push_back("t:" + HexOf(name) + " t:" + HexOf("message"));
  }
  EXPECT_EQ(names, expected);
}

// ---- The same rows as the written statements ----

TEST_F(SqliteMsgStoreIndexesTest, PagesReadWhatTheWrittenStatementsRead) {
  // A one-to-one conversation with four messages a second (equal times,
  // different rands, one of them above 2^63 as the store keeps it), a group
  // whose seqs repeat, and neighbours the pages must leave out.
  const auto peer = Conversation(kC2CSession, "bob");
  const auto group = Conversation(kGroupSession, "g");
  // This sid begins with "bob", so a page that matched by prefix would pick up its messages.
  const auto other = Conversation(kC2CSession, "bobby");
  const auto system = Conversation(kSystemSession, "");
  // Stored as a signed number this is -9223372036854775803, so it sorts below the other rands of
  // its second, not above them.
  constexpr uint64_t kHighRand = 0x8000000000000005ULL;
  for (uint64_t n = 1; n <= 60; ++n) {
    // Multiplying modulo a prime gives distinct rands that do not rise steadily with n, so within
    // a second the order by rand differs from the order of writing in places. Messages 28 to 31
    // share second 1007 and have rands 95, 1, the high one and 15.
    const uint64_t rand = n == 30 ? kHighRand : (n * 7) % 101;
    ASSERT_TRUE(store_->WriteMsg(Node(peer, n, rand, static_cast<int64_t>(1000 + n / 4))));
    // Messages 23 and 24 both get seq 12, with times 503 and 504, so the group's order has ties on
    // seq to settle.
    ASSERT_TRUE(store_->WriteMsg(Node(group, (n + 1) / 2, (n * 13) % 89, static_cast<int64_t>(500 + n % 5))));
    ASSERT_TRUE(store_->WriteMsg(Node(other, n, n, static_cast<int64_t>(1000 + n / 4))));
    ASSERT_TRUE(store_->WriteMsg(Node(system, n, n, static_cast<int64_t>(1000 + n / 4))));
  }
  struct Anchor {
    const char* name;
    bool present;
    uint64_t seq, rand;
    int64_t time;
  };
  // Second 1005 holds rands 39, 46, 53 and 60. From the anchor at 53 the older page starts with 46
  // and then 39, the newer one with 60. Second 1010 holds 78, 85, 92 and 99, so from the rand 50,
  // which is not stored there, the older page goes straight on to second 1009 and the newer one
  // starts with 78.
  const Anchor peerAnchors[] = {
      {"none", false, 0, 0, 0},
      {"the newest", true, 60, (60 * 7) % 101, 1015},
      {"the oldest", true, 1, 7, 1000},
      {"an equal time, a middle rand", true, 22, (22 * 7) % 101, 1005},
      {"an equal time, the high rand", true, 30, kHighRand, 1007},
      {"an equal time, a rand not stored", true, 0, 50, 1010},
  };
  // Seq 12 is held by (time 503, rand 32) and (time 504, rand 45). From the first of these the
  // newer page starts with the second; from time 503 and rand 1 it starts with both, while the
  // older page goes on to seq 11.
  const Anchor groupAnchors[] = {
      {"none", false, 0, 0, 0},
      {"the newest", true, 30, (60 * 13) % 89, 500},
      {"the oldest", true, 1, 13, 501},
      {"a repeated seq, a middle time", true, 12, (23 * 13) % 89, 503},
      {"a repeated seq and time, another rand", true, 12, 1, 503},
  };
  // A limit of 1 and of 7 cuts the page short, the latter among ties; 1000 is more than the 60
  // messages and reads the rest of the conversation.
  for (const uint32_t count : {1u, 7u, 1000u}) {
    for (const bool older : {true, false}) {
      for (const bool isGroup : {false, true}) {
        const auto& session = isGroup ? group : peer;
        const auto* anchors = isGroup ? groupAnchors : peerAnchors;
        const size_t n = isGroup ? std::size(groupAnchors) : std::size(peerAnchors);
        for (size_t i = 0; i < n; ++i) {
          const Anchor& a = anchors[i];
          SCOPED_TRACE(std::string(isGroup ? "group" : "one-to-one") + (older ? ", older, " : ", newer, ") +
                       a.name + ", count " + std::to_string(count));
          std::unique_ptr<MsgNode> anchor;
          if (a.present) anchor = std::make_unique<MsgNode>(Node(session, a.seq, a.rand, a.time));
          std::vector<Msg> msgs;
          const bool ok = store_->ReadMsgs(session, count, msgs, anchor.get(), older);
          // Asking for newer messages without an anchor is refused and fills nothing, so there is
          // no written page to compare with.
          if (!a.present && !older) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(msgs.empty());
            continue;
          }
          ASSERT_TRUE(ok);
          // Without an anchor the store starts above every stored key.
          const int64_t seq = a.present ? static_cast<int64_t>(a.seq) : 4294967295LL;
          const int64_t time = a.present ? a.time : INT64_MAX;
          // The cast gives the high rand the same negative value as its stored row. Without an
          // anchor the rand plays no part, because the seq or time bound already lies above all
          // stored rows.
          const int64_t rand = a.present ? static_cast<int64_t>(a.rand) : (isGroup ? 0 : 4294967295LL);
          const std::vector<Key> written =
              isGroup ? RunWritten(path_, older ? kWrittenGroupOlder : kWrittenGroupNewer,
                                   {seq, seq, time, seq, time, rand, count}, kGroupSession, "g")
                      : RunWritten(path_, older ? kWrittenOtherOlder : kWrittenOtherNewer, {time, time, rand, count},
                                   kC2CSession, "bob");
          // Order counts as well as content: the same rows in another sequence would fail.
          EXPECT_EQ(Keys(msgs), written);
          // Makes sure the comparison was not between two empty lists, which a failed RunWritten
          // could give.
          if (count == 1000u && !a.present) EXPECT_EQ(written.size(), 60u);
        }
      }
    }
  }
}

TEST_F(SqliteMsgStoreIndexesTest, RangeDeletesTakeWhatTheWrittenBoundsTake) {
  // (time, rand) in a one-to-one and a system conversation, with ties.
  const std::pair<int64_t, uint64_t> keys[] = {{9, 2}, {10, 1}, {10, 2}, {10, 3}, {11, 0}, {11, 2}, {12, 5}};
  struct Case {
    const char* name;
    uint32_t fromTime, fromRand, toTime, toRand;
  };
  // Both ends belong to the range. "Across times" takes (10,2), (10,3) and (11,0); "ends between
  // times" leaves (9,2), (11,2) and (12,5). The empty and the reversed range must delete nothing
  // and still report success.
  const Case cases[] = {
      {"one message", 10, 2, 10, 2},          {"within one time", 10, 2, 10, 3},
      {"across times", 10, 2, 11, 0},         {"every message", 0, 0, 100, 100},
      {"an empty range", 11, 1, 11, 1},       {"from above to", 12, 0, 10, 0},
      {"ends between times", 9, 3, 11, 1},
  };
  for (const Case& c : cases) {
    for (const int type : {kC2CSession, kSystemSession}) {
      SCOPED_TRACE(std::string(c.name) + (type == kC2CSession ? ", one-to-one" : ", system"));
      ASSERT_TRUE(ExecFile(path_, "delete from message"));
      const std::string sid = type == kC2CSession ? "bob" : "";
      const auto session = Conversation(type, sid);
      // The neighbour holds the same times and rands under the other type and sid, so a delete
      // that ignored the conversation would remove its rows too.
      const auto neighbour = Conversation(type == kC2CSession ? kSystemSession : kC2CSession, type == kC2CSession ? "" : "bob");
      for (const auto& [time, rand] : keys) {
        ASSERT_TRUE(store_->WriteMsg(Node(session, rand, rand, time)));
        ASSERT_TRUE(store_->WriteMsg(Node(neighbour, rand, rand, time)));
      }
      const std::string written =
          "(time>" + std::to_string(c.fromTime) + " or (time=" + std::to_string(c.fromTime) + " and rand>=" +
          std::to_string(c.fromRand) + ")) and (time<" + std::to_string(c.toTime) + " or (time=" +
          std::to_string(c.toTime) + " and rand<=" + std::to_string(c.toRand) + "))";
      // Has to be read before the delete: it is the set of rows that should survive, found by
      // negating the written bounds. The type is enough to pick the conversation, since the table
      // holds one of each type.
      const auto kept = QueryFile(path_, "select type, sid, time, rand from message where not (type=" +
                                             std::to_string(type) + " and " + written +
                                             ") order by type, sid, time, rand");
      ASSERT_TRUE(type == kC2CSession ? store_->DeleteC2CMsgs("bob", c.fromTime, c.fromRand, c.toTime, c.toRand)
                                      : store_->DeleteSystemMsgs("", c.fromTime, c.fromRand, c.toTime, c.toRand));
      EXPECT_EQ(QueryFile(path_, "select type, sid, time, rand from message order by type, sid, time, rand"), kept);
    }
  }
}

// ---- A store an earlier build made ----

TEST_F(SqliteMsgStoreIndexesTest, AnEarlierStoreIsIndexedAtItsOpenAndReadsTheSame) {
  const std::string earlier = dir_ + "/earlier_v4.msgstore";
  // The tables as an earlier build created them: no index but those of the
  // keys.
  sqlite3* created = nullptr;
  // Opening creates the database file when it is missing, so it exists before ExecFile runs on it.
  ASSERT_EQ(sqlite3_open(earlier.c_str(), &created), SQLITE_OK);
  sqlite3_close(created);
  ASSERT_TRUE(ExecFile(
      earlier,
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE session (id INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER, sid VARCHAR(255), "
      "msg_unread INTEGER, active_time INTEGER, UNIQUE(type, sid));"
      "CREATE TABLE message (id INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER, sid VARCHAR(255), time INTEGER, "
      "is_self BOOLEAN, is_read BOOLEAN, status INTEGER, seq UNSIGNED BIG INT, rand UNSIGNED BIG INT, "
      "flag UNSIGNED BIG INT, sender VARCHAR(255), content BLOB, UNIQUE(type, sid, seq, rand, time, is_self));"
      "CREATE TABLE option (name VARCHAR(255) PRIMARY KEY, value BLOB);"
      "INSERT INTO option VALUES ('Cookie', 'c1'), ('GCookie_C2CSeq_bob', '1003'), ('GCookie_Latest_g', '7');"
      "INSERT INTO session(type, sid, msg_unread, active_time) VALUES (1, 'bob', 2, 1005), (2, 'g', 0, 600);"));
  {
    // Its messages written by a store of its own on that file would make
    // the indexes; raw rows keep the file as the earlier build left it.
    SqliteMsgStore writer;
    const std::string scratch = dir_ + "/scratch_v4.msgstore";
    ASSERT_TRUE(writer.Open("alice", scratch));
    const auto peer = Conversation(kC2CSession, "bob");
    const auto group = Conversation(kGroupSession, "g");
    for (uint64_t n = 1; n <= 12; ++n) {
      ASSERT_TRUE(writer.WriteMsg(Node(peer, n, (n * 5) % 17, static_cast<int64_t>(1000 + n / 3), n < 10, n == 4 ? 1 : 2)));
      ASSERT_TRUE(writer.WriteMsg(Node(group, n, n, static_cast<int64_t>(600))));
    }
    // SELECT * copies by position, ids included, so both message tables must have the same columns
    // in the same order.
    ASSERT_TRUE(ExecFile(earlier, "ATTACH '" + scratch +
                                      "' AS scratch; INSERT INTO message SELECT * FROM scratch.message; DETACH scratch;"));
  }
  // Confirms the starting point: were the indexes already there, the checks after the open would
  // prove nothing.
  ASSERT_EQ(QueryText(earlier, "select count(*) from sqlite_master where type='index' and sql is not null"), "0");
  // These dumps must be taken before the open, as they are what the tables are compared with
  // afterwards.
  const std::vector<std::vector<std::string>> sessionsBefore = DumpTable(earlier, "session");
  const std::vector<std::vector<std::string>> messagesBefore = DumpTable(earlier, "message");
  const std::vector<std::vector<std::string>> optionsBefore = DumpTable(earlier, "option");
  const std::string messageTable = QueryText(earlier, "select sql from sqlite_master where name='message'");
  // Second 1003 has rands 11, 16 and 4, second 1002 has 13, 1 and 6. Below (1003, 15) the page is
  // therefore 11 and 4, then 13, 6 and 1: exactly five rows, with 16 left out.
  const std::vector<Key> pageBefore = RunWritten(earlier, kWrittenOtherOlder, {1003, 1003, 15, 5}, kC2CSession, "bob");
  ASSERT_EQ(pageBefore.size(), 5u);

  SqliteMsgStore store;
  ASSERT_TRUE(store.Open("alice", earlier));
  EXPECT_EQ(QueryText(earlier, "select count(*) from sqlite_master where type='index' and sql is not null"), "4");
  EXPECT_EQ(QueryText(earlier, "select sql from sqlite_master where name='message'"), messageTable);
  EXPECT_EQ(DumpTable(earlier, "session"), sessionsBefore);
  EXPECT_EQ(DumpTable(earlier, "message"), messagesBefore);
  EXPECT_EQ(DumpTable(earlier, "option"), optionsBefore);
  EXPECT_EQ(QueryText(earlier, "PRAGMA integrity_check"), "ok");

  // Read through the store as before: the same page, the same sessions, the
  // same options, and the writes the indexes serve.
  std::vector<std::shared_ptr<SessionNode>> sessions;
  ASSERT_TRUE(store.ReadSessions(sessions));
  ASSERT_EQ(sessions.size(), 2u);
  // Picks the session by type, so the test does not depend on the order in which sessions are
  // returned.
  const auto peer = sessions[0]->type() == kC2CSession ? sessions[0] : sessions[1];
  // The count comes from the session row, written as 2 above, and not from the messages, of which
  // three (10 to 12) are unread.
  EXPECT_EQ(peer->unread_count(), 2u);
  std::vector<Msg> page;
  // No message has this key; it only marks the position that the written statement was given for
  // pageBefore.
  const MsgNode anchor = Node(peer, 0, 15, 1003);
  ASSERT_TRUE(store.ReadMsgs(peer, 5, page, &anchor, true));
  EXPECT_EQ(Keys(page), pageBefore);
  GroupSeqTable groupSeqs;
  C2CReadTimeTable readTimes;
  ASSERT_TRUE(store.ReadAllMsgSeq(groupSeqs, readTimes));
  // Both values come from the option rows inserted above: the "GCookie_Latest_" name ends in the
  // group, the "GCookie_C2CSeq_" name in the peer.
  EXPECT_EQ(groupSeqs.Get("g").first, 7u);
  EXPECT_EQ(readTimes.Get("bob"), 1003);
  // The newest unread message has time 1004, so the given time has to be included. The count in
  // memory and the rows in the file must both change.
  ASSERT_TRUE(store.ReportReaded(peer, 1004));
  EXPECT_EQ(peer->unread_count(), 0u);
  EXPECT_EQ(QueryText(earlier, "select count(*) from message where is_read=0"), "0");
  // Only message 4 of the one-to-one conversation was written with status 1; the repair turns it
  // into status 3, which accounts for the two counts below.
  ASSERT_TRUE(store.FixStorage());
  EXPECT_EQ(QueryText(earlier, "select count(*) from message where status=1"), "0");
  EXPECT_EQ(QueryText(earlier, "select count(*) from message where status=3"), "1");
}

}  // namespace
}  // namespace imcore::testing
