// The message store's statements on the session and message tables, and
// the indexes that serve them. They are constant texts with bound
// parameters (StmtCache knows each by its address); the tests read their
// query plans.
#pragma once

namespace imcore::sqlite_store {

// Indexes made at every open, for a new store and for one an earlier
// build made (which has none of them): the table, its unique constraint
// and its rows stay as they are.
//  - message_by_conversation_time: a one-to-one or system conversation's
//    pages in time order, and the range deletes by (time, rand);
//  - message_unread: the messages not yet read, for the read mark and the
//    unread count (only unread rows are in it, so a conversation with
//    nothing unread costs one seek);
//  - message_sending: the messages still marked sending, for the start-up
//    repair;
//  - message_by_time: the recent messages of every conversation, for the
//    duplicate window.
struct IndexDef {
  const char* name;
  const char* sql;
};
inline constexpr IndexDef kMessageIndexes[] = {
    {"message_by_conversation_time",
     "CREATE INDEX IF NOT EXISTS message_by_conversation_time ON message (type, sid, time, rand)"},
    {"message_unread",
     "CREATE INDEX IF NOT EXISTS message_unread ON message (type, sid, time, is_self, is_read) WHERE is_read=0"},
    {"message_sending", "CREATE INDEX IF NOT EXISTS message_sending ON message (status) WHERE status=1"},
    {"message_by_time", "CREATE INDEX IF NOT EXISTS message_by_time ON message (time)"},
};

inline constexpr char kReadSessions[] = "select type, sid, msg_unread, active_time from session";

// Paging statements: the page size is the last parameter; the newer forms
// compare and sort the other way. A group page also bounds seq by the
// anchor's on its own (the OR clause implies it), which lets the lookup seek
// the (type, sid, seq, rand, ...) index of the table's constraint. A
// one-to-one page compares (time, rand) as one row value, which means what
// "time<? or (time=? and rand<?)" means and lets the lookup seek the
// (type, sid, time, rand) index and read the page in its order.
#define IMCORE_READ_MSGS_COLUMNS \
  "select time, is_self, is_read, status, seq, rand, flag, content, sender from message \t\t\t\t"
inline constexpr char kReadGroupOlder[] = IMCORE_READ_MSGS_COLUMNS
    "where type=? and sid=? and seq<=? and (seq<? or (seq=? and time<?) or (seq=? and time=? and rand<?)) "
    "order by seq desc, rand desc limit ?";
inline constexpr char kReadGroupNewer[] = IMCORE_READ_MSGS_COLUMNS
    "where type=? and sid=? and seq>=? and (seq>? or (seq=? and time>?) or (seq=? and time=? and rand>?)) "
    "order by seq asc, rand asc limit ?";
inline constexpr char kReadOtherOlder[] = IMCORE_READ_MSGS_COLUMNS
    "where type=? and sid=? and (time, rand) < (?, ?) order by time desc, rand desc limit ?";
inline constexpr char kReadOtherNewer[] = IMCORE_READ_MSGS_COLUMNS
    "where type=? and sid=? and (time, rand) > (?, ?) order by time asc, rand asc limit ?";
#undef IMCORE_READ_MSGS_COLUMNS

inline constexpr char kWriteSession[] =
    "INSERT OR REPLACE INTO session(type, sid, msg_unread, active_time) values(?, ?, ?, ?)";
inline constexpr char kWriteMessage[] =
    "INSERT OR REPLACE INTO message(type, sid, time, is_self, is_read, status, seq, rand, flag, content, sender)"
    "\t\t\t\t\t\t\tvalues(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr char kUpdateSeq[] =
    "UPDATE message SET seq=?, status=?, time=?\t\tWHERE type=? and sid=? and time=? and is_self=? and seq=? and "
    "rand=?";
inline constexpr char kMarkRead[] = "UPDATE message SET is_read=1 where type=? and sid=? and time<=? and is_read=0";
inline constexpr char kCountUnread[] =
    "select count(*) from message where type=? and sid=? and is_read=0 and is_self=0";
inline constexpr char kSetUnread[] = "UPDATE session SET msg_unread=? where type=? and sid=?";
inline constexpr char kDeleteSession[] = "delete from session where type=? and sid=?";
inline constexpr char kDeleteGroupMsgs[] = "delete from message where type=2 and sid=? and seq>=? and seq<=?";
inline constexpr char kDeleteOneMsg[] = "delete from message where type=? and sid=? and seq=? and rand=?";
// The range deletes compare (time, rand) as row values, both ends
// included: the same rows as "(time>? or (time=? and rand>=?)) and (time<?
// or (time=? and rand<=?))", found through the conversation's time index.
// Parameters: the sid, then from time, from rand, to time, to rand.
inline constexpr char kDeleteC2CMsgs[] =
    "delete from message where type=1 and sid=? and (time, rand) >= (?, ?) and (time, rand) <= (?, ?)";
inline constexpr char kDeleteSystemMsgs[] =
    "delete from message where type=3 and sid=? and (time, rand) >= (?, ?) and (time, rand) <= (?, ?)";
inline constexpr char kFixStorage[] = "UPDATE message SET status=3 where status=1";
inline constexpr char kReadRecent[] =
    "select type, sid, status, time, seq, is_self, rand from message\t\t\twhere status != 1 and status != 3 and "
    "time > ? and type != 2";
inline constexpr char kCheckExist[] =
    "select * from message where type=? and sid=? and seq=? and rand=? and time=? and is_self=?";
// The sequence options only ("GCookie_..."), found through the option
// table's key: the names between "GCookie_" and "GCookie`" ('`' follows '_').
inline constexpr char kReadSeqOptions[] =
    "select name, value from option where name >= 'GCookie_' and name < 'GCookie`'";

}  // namespace imcore::sqlite_store
