// A message store filled as a heavy user's is: many conversations (one-to-
// one, or groups), each with a few text messages, written straight into the
// store's file in one transaction (a store written message by message would
// flush once a message). The store's own Open makes the file and its
// tables first, so the rows sit in the schema the store reads.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "msg.pb.h"

namespace storefill {

struct Conversations {
  int type = 1;             // 1 one-to-one, 2 group (its messages' seqs run from 1)
  size_t count = 0;         // conversations
  size_t messagesEach = 2;  // messages in each, every other one the user's own
  // Conversation i's peer is `peerPrefix` followed by `firstPeer` + i.
  std::string peerPrefix = "9";
  uint64_t firstPeer = 100000;
  // Conversation i's newest message is at `newestTime` - i seconds; its
  // messages are a second apart.
  int64_t newestTime = 1767225600;
  bool unread = false;  // the peers' messages stay unread
};

inline std::string PeerOf(const Conversations& fill, size_t i) {
  return fill.peerPrefix + std::to_string(fill.firstPeer + i);
}

// The element value blob of a text message, as the store writes it.
inline std::string TextContent(const std::string& text) {
  imcore::pb::ElemValue value;
  auto* elem = value.add_elems();
  elem->set_type(1);
  elem->mutable_text()->set_text(text);
  value.set_custom_int(0);
  value.set_custom_data("");
  return value.SerializeAsString();
}

// Fills the store file of `owner` at `path` (made when missing); false with
// `error` set when a statement failed.
inline bool FillConversations(const std::string& path, const std::string& owner, const Conversations& fill,
                              std::string* error) {
  {
    imcore::SqliteMsgStore store;
    if (!store.Open(owner, path)) {
      *error = "the store did not open: " + path;
      return false;
    }
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    *error = "no connection to " + path;
    sqlite3_close(db);
    return false;
  }
  auto fail = [&](const char* what) {
    *error = std::string(what) + ": " + sqlite3_errmsg(db);
    return false;
  };
  sqlite3_stmt* session = nullptr;
  sqlite3_stmt* message = nullptr;
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT OR REPLACE INTO session(type, sid, msg_unread, active_time) "
                                "values(?4, ?1, ?2, ?3)",
                                -1, &session, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT OR REPLACE INTO message(type, sid, time, is_self, is_read, status, seq, "
                                "rand, flag, content, sender) values(?9, ?1, ?2, ?3, ?4, 2, ?5, ?6, 0, ?7, ?8)",
                                -1, &message, nullptr) == SQLITE_OK;
  if (!ok) fail("prepare");
  for (size_t i = 0; ok && i < fill.count; ++i) {
    const std::string peer = PeerOf(fill, i);
    const int64_t newest = fill.newestTime - static_cast<int64_t>(i);
    size_t unread = 0;
    for (size_t m = 0; ok && m < fill.messagesEach; ++m) {
      const bool self = m % 2 == 1;
      const bool read = self || !fill.unread;
      if (!read) ++unread;
      const int64_t time = newest - static_cast<int64_t>(fill.messagesEach - 1 - m);
      const std::string content = TextContent((self ? "Reply " : "Hello ") + std::to_string(m + 1) + " of " + peer);
      const std::string sender = self ? owner : peer;
      sqlite3_bind_text(message, 1, peer.data(), static_cast<int>(peer.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(message, 2, time);
      sqlite3_bind_int(message, 3, self ? 1 : 0);
      sqlite3_bind_int(message, 4, read ? 1 : 0);
      sqlite3_bind_int64(message, 5, static_cast<int64_t>(m + 1));
      sqlite3_bind_int64(message, 6, static_cast<int64_t>((i * 7919 + m * 104729) % 4294967291u));
      sqlite3_bind_blob(message, 7, content.data(), static_cast<int>(content.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(message, 8, sender.data(), static_cast<int>(sender.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(message, 9, fill.type);
      ok = sqlite3_step(message) == SQLITE_DONE || fail("message");
      sqlite3_reset(message);
    }
    sqlite3_bind_text(session, 1, peer.data(), static_cast<int>(peer.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(session, 2, static_cast<int64_t>(unread));
    sqlite3_bind_int64(session, 3, newest);
    sqlite3_bind_int(session, 4, fill.type);
    ok = ok && (sqlite3_step(session) == SQLITE_DONE || fail("session"));
    sqlite3_reset(session);
  }
  sqlite3_finalize(session);
  sqlite3_finalize(message);
  ok = ok && (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK || fail("commit"));
  sqlite3_close(db);
  return ok;
}

}  // namespace storefill
