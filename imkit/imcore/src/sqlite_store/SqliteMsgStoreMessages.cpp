// The store's operations on the session and message tables, and the
// loading of the message sequence options into the manager's tables.
#include <map>
#include <tuple>
#include <utility>

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MsgDupKey.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStatements.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "imkit/imcore/src/sqlite_store/SqliteStoreSupport.h"
#include "imkit/imcore/src/sqlite_store/StmtGuard.h"
#include "msg.pb.h"

namespace imcore {

using sqlite_store::BindBlob;
using sqlite_store::BindText;
using sqlite_store::ColumnBytes;
using sqlite_store::kReadSessions;
using sqlite_store::kReadGroupOlder;
using sqlite_store::kReadGroupNewer;
using sqlite_store::kReadOtherOlder;
using sqlite_store::kReadOtherNewer;
using sqlite_store::kWriteSession;
using sqlite_store::kWriteMessage;
using sqlite_store::kUpdateSeq;
using sqlite_store::kMarkRead;
using sqlite_store::kCountUnread;
using sqlite_store::kSetUnread;
using sqlite_store::kDeleteSession;
using sqlite_store::kDeleteGroupMsgs;
using sqlite_store::kDeleteOneMsg;
using sqlite_store::kDeleteC2CMsgs;
using sqlite_store::kDeleteSystemMsgs;
using sqlite_store::kFixStorage;
using sqlite_store::kReadRecent;
using sqlite_store::kCheckExist;
using sqlite_store::kReadSeqOptions;

namespace {

constexpr int64_t kMaxSigned64 = 9223372036854775807LL;
constexpr int64_t kMaxUnsigned32 = 4294967295LL;
// Own copies of one message whose times differ by at most this are the same
// message (one stored under its client time, one under the server's).
constexpr int64_t kSelfCopyWindow = 10;

int64_t MessageTime(const pb::Msg& msg) { return msg.server_time() != 0 ? msg.server_time() : msg.client_time(); }

// The messages a page has taken, to drop a second copy of one message. A
// page holds a few tens at most: they are kept in a plain list.
class PageSeen {
 public:
  // True when an equal message was already taken; otherwise takes it.
  bool SeenOrTake(uint64_t seq, uint64_t rand, int64_t time, bool isSelf) {
    for (const Taken& other : taken_) {
      if (other.seq != seq || other.rand != rand) continue;
      if (other.time == time) return true;
      const int64_t gap = other.time > time ? other.time - time : time - other.time;
      if (isSelf && other.isSelf && gap <= kSelfCopyWindow) return true;
    }
    taken_.push_back({seq, rand, time, isSelf});
    return false;
  }

 private:
  struct Taken {
    uint64_t seq;
    uint64_t rand;
    int64_t time;
    bool isSelf;
  };
  std::vector<Taken> taken_;
};

}  // namespace

bool SqliteMsgStore::ReadSessions(std::vector<std::shared_ptr<SessionNode>>& sessions) {
  return Locked("ReadSessions", Txn::kNone, [&] { return ReadSessionsLocked(sessions); });
}

bool SqliteMsgStore::ReadSessionsLocked(std::vector<std::shared_ptr<SessionNode>>& sessions) {
  sqlite3_stmt* stmt = nullptr;
  StmtGuard guard(&stmt);
  if (!Prepare("ReadSessions", kReadSessions, guard, false)) return false;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    pb::Session record;
    record.set_type(sqlite3_column_int(stmt, 0));
    record.set_sid(ColumnBytes(stmt, 1));
    record.set_msg_unread(static_cast<uint32_t>(sqlite3_column_int64(stmt, 2)));
    record.set_active_time(sqlite3_column_int64(stmt, 3));
    sessions.push_back(std::make_shared<SessionNode>(identifier_, record));
  }
  return true;
}

bool SqliteMsgStore::ReadMsgs(const std::shared_ptr<SessionNode>& session, uint32_t count, std::vector<Msg>& msgs,
                              const MsgNode* anchor, bool older) {
  if (anchor == nullptr && !older) return false;
  if (!session) {
    STORE_LOG(kLogError, "ReadMsgs", "ERROR: session invalid");
    return false;
  }
  pb::Msg anchorRecord;
  if (anchor != nullptr) anchorRecord = anchor->Snapshot();
  const pb::Msg* last = anchor != nullptr ? &anchorRecord : nullptr;
  return Locked("ReadMsgs", Txn::kNone, [&] { return ReadMsgsLocked(session, count, msgs, last, older); });
}

bool SqliteMsgStore::ReadSessionsAndPages(uint32_t count, const MsgNode* groupAnchor, const MsgNode* otherAnchor,
                                          std::vector<std::shared_ptr<SessionNode>>& sessions,
                                          std::vector<std::vector<Msg>>& pages) {
  pb::Msg groupRecord;
  pb::Msg otherRecord;
  if (groupAnchor != nullptr) groupRecord = groupAnchor->Snapshot();
  if (otherAnchor != nullptr) otherRecord = otherAnchor->Snapshot();
  // One read snapshot for them all: a statement outside a transaction takes
  // and leaves the file's read lock by itself, which would cost a heavy
  // user's sign-in two system calls a conversation.
  return Locked("ReadSessions", Txn::kSnapshot, [&] {
    std::vector<std::shared_ptr<SessionNode>> read;
    if (!ReadSessionsLocked(read)) return false;
    for (const std::shared_ptr<SessionNode>& session : read) {
      const bool group = session->type() == kGroupSession;
      const pb::Msg* last = group ? (groupAnchor != nullptr ? &groupRecord : nullptr)
                                  : (otherAnchor != nullptr ? &otherRecord : nullptr);
      std::vector<Msg> page;
      ReadMsgsLocked(session, count, page, last, true);
      pages.push_back(std::move(page));
      sessions.push_back(session);
    }
    return true;
  });
}

bool SqliteMsgStore::ReadMsgsLocked(const std::shared_ptr<SessionNode>& session, uint32_t count,
                                    std::vector<Msg>& msgs, const pb::Msg* last, bool older) {
  const bool group = session->type() == kGroupSession;
  const char* sql = group ? (older ? kReadGroupOlder : kReadGroupNewer) : (older ? kReadOtherOlder : kReadOtherNewer);
  sqlite3_stmt* stmt = nullptr;
  StmtGuard guard(&stmt);
  if (!Prepare("ReadMsgs", sql, guard, false)) return false;
  sqlite3_bind_int(stmt, 1, session->type());
  BindText(stmt, 2, session->sid());
  int next = 3;
  if (group) {
    int64_t seq = kMaxUnsigned32;
    int64_t time = kMaxSigned64;
    int64_t rand = 0;
    if (last != nullptr) {
      seq = static_cast<int64_t>(last->seq());
      time = MessageTime(*last);
      rand = static_cast<int64_t>(last->rand());
    } else {
      STORE_LOG(kLogError, "ReadMsgs", "ReadMsgs for group: last == nullptr, use max seq");
    }
    for (int64_t value : {seq, seq, seq, time, seq, time, rand}) sqlite3_bind_int64(stmt, next++, value);
  } else {
    int64_t time = kMaxSigned64;
    int64_t rand = kMaxUnsigned32;
    if (last != nullptr) {
      time = MessageTime(*last);
      rand = static_cast<int64_t>(last->rand());
    } else {
      STORE_LOG(kLogError, "ReadMsgs", "ReadMsgs: last == nullptr, use time now");
    }
    for (int64_t value : {time, rand}) sqlite3_bind_int64(stmt, next++, value);
  }
  sqlite3_bind_int64(stmt, next, count);

  PageSeen seen;
  if (last != nullptr) seen.SeenOrTake(last->seq(), last->rand(), MessageTime(*last), last->is_self());
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    pb::Msg record;
    const int64_t time = sqlite3_column_int64(stmt, 0);
    record.set_client_time(time);
    record.set_server_time(time);
    record.set_is_self(sqlite3_column_int(stmt, 1) != 0);
    record.set_is_read(sqlite3_column_int(stmt, 2) != 0);
    record.set_status(sqlite3_column_int(stmt, 3));
    record.set_seq(static_cast<uint32_t>(sqlite3_column_int64(stmt, 4)));
    record.set_rand(static_cast<uint64_t>(sqlite3_column_int64(stmt, 5)));
    record.set_flag(static_cast<uint64_t>(sqlite3_column_int64(stmt, 6)));
    const std::string sender = ColumnBytes(stmt, 8);
    if (!sender.empty()) record.set_sender(sender);
    // The blob is parsed where the statement holds it, and its parts move
    // into the record.
    const void* content = sqlite3_column_blob(stmt, 7);
    const int contentSize = sqlite3_column_bytes(stmt, 7);
    pb::ElemValue value;
    if (!value.ParseFromArray(content, contentSize)) {
      STORE_LOG(kLogError, "ReadMsgs", "ERROR: ElemValue ParseFromArray failed, len=%d", contentSize);
      continue;
    }
    record.mutable_elems()->Swap(value.mutable_elems());
    record.set_custom_int(value.custom_int());
    record.set_custom_data(std::move(*value.mutable_custom_data()));
    if (value.has_sender_profile()) record.mutable_sender_profile()->Swap(value.mutable_sender_profile());
    if (value.has_sender_member_info()) record.mutable_sender_member_info()->Swap(value.mutable_sender_member_info());
    if (seen.SeenOrTake(record.seq(), record.rand(), time, record.is_self())) continue;
    msgs.emplace_back(std::make_shared<MsgNode>(std::move(record), session));
  }
  if (rc != SQLITE_DONE) STORE_LOG(kLogError, "ReadMsgs", "sqlite3_step return: %d", rc);
  return true;
}

namespace {

// The row's key as the message table's unique key names it, before the
// server's time is known (a message the disk refused has none yet).
std::string RefusedKey(const MsgNode& node) {
  const pb::Msg msg = node.Snapshot();
  const std::shared_ptr<SessionNode> session = node.GetSessionNode();
  return std::to_string(session ? session->type() : -1) + "|" + (session ? session->sid() : std::string()) + "|" +
         std::to_string(msg.seq()) + "|" + std::to_string(msg.rand()) + "|" + std::to_string(msg.client_time()) +
         "|" + (msg.is_self() ? "1" : "0");
}

}  // namespace

bool SqliteMsgStore::WriteMsg(const MsgNode& node) {
  bool refused = false;
  if (!WriteMsgRow(node, &refused)) {
    // Kept, as it is now, until a later write or the stop finds room: a
    // message the disk refused is not lost once the disk has room again.
    if (refused && node.GetSessionNode()) {
      std::lock_guard<std::mutex> lock(mutex_);
      refusedMsgs_[RefusedKey(node)] = std::make_shared<const MsgNode>(node);
    }
    return false;
  }
  RetryRefusedMsgs();
  return true;
}

void SqliteMsgStore::RetryRefusedMsgs() {
  std::map<std::string, std::shared_ptr<const MsgNode>> waiting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refusedMsgs_.empty()) return;
    waiting.swap(refusedMsgs_);
  }
  for (auto& [key, node] : waiting) {
    bool refused = false;
    if (WriteMsgRow(*node, &refused) || !refused) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // A newer form of the row kept meanwhile wins.
    refusedMsgs_.emplace(key, node);
  }
}

bool SqliteMsgStore::WriteMsgRow(const MsgNode& node, bool* refused) {
  pb::Msg msg = node.Snapshot();
  return Locked("WriteMsg", Txn::kWrite, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("WriteMsg", kWriteSession, guard, false)) return false;
    const std::shared_ptr<SessionNode> session = node.GetSessionNode();
    if (!session) return false;
    const pb::Session record = session->Record();
    sqlite3_bind_int(stmt, 1, record.type());
    BindText(stmt, 2, record.sid());
    sqlite3_bind_int64(stmt, 3, record.msg_unread());
    sqlite3_bind_int64(stmt, 4, record.active_time());
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      StepFailed("WriteMsg", kWriteSession, rc, false);
      return false;
    }
    guard.Reset();
    Stage("WriteMsg");

    if (!Prepare("WriteMsg", kWriteMessage, guard, false)) return false;
    sqlite3_bind_int(stmt, 1, record.type());
    BindText(stmt, 2, record.sid());
    sqlite3_bind_int64(stmt, 3, MessageTime(msg));
    sqlite3_bind_int(stmt, 4, msg.is_self() ? 1 : 0);
    sqlite3_bind_int(stmt, 5, msg.is_read() ? 1 : 0);
    sqlite3_bind_int(stmt, 6, msg.status());
    sqlite3_bind_int64(stmt, 7, static_cast<int64_t>(msg.seq()));
    sqlite3_bind_int64(stmt, 8, static_cast<int64_t>(msg.rand()));
    sqlite3_bind_int64(stmt, 9, static_cast<int64_t>(msg.flag()));
    // The snapshot is this call's own copy: its parts move into the content.
    pb::ElemValue value;
    value.mutable_elems()->Swap(msg.mutable_elems());
    value.set_custom_int(msg.custom_int());
    value.set_custom_data(std::move(*msg.mutable_custom_data()));
    if (msg.has_sender_profile()) value.mutable_sender_profile()->Swap(msg.mutable_sender_profile());
    if (msg.has_sender_member_info()) value.mutable_sender_member_info()->Swap(msg.mutable_sender_member_info());
    std::string content;
    if (!value.SerializeToString(&content)) {
      STORE_LOG(kLogError, "WriteMsg", "ERROR: ElemValue SerializeToString failed");
      return false;
    }
    BindBlob(stmt, 10, content);
    BindText(stmt, 11, msg.sender());
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      StepFailed("WriteMsg", kWriteMessage, rc, false);
      return false;
    }
    return true;
  }, refused);
}

bool SqliteMsgStore::UpdateSeq(const MsgNode& node, uint64_t previousSeq) {
  const pb::Msg msg = node.Snapshot();
  return Locked("UpdateSeq", Txn::kWrite, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("UpdateSeq", kUpdateSeq, guard, false)) return false;
    const std::shared_ptr<SessionNode> session = node.GetSessionNode();
    if (!session) {
      STORE_LOG(kLogError, "UpdateSeq", "ERROR: session invalid");
      return false;
    }
    sqlite3_bind_int64(stmt, 1, static_cast<int64_t>(msg.seq()));
    sqlite3_bind_int(stmt, 2, msg.status());
    sqlite3_bind_int64(stmt, 3, msg.server_time());
    sqlite3_bind_int(stmt, 4, session->type());
    BindText(stmt, 5, session->sid());
    sqlite3_bind_int64(stmt, 6, msg.client_time());
    sqlite3_bind_int(stmt, 7, msg.is_self() ? 1 : 0);
    sqlite3_bind_int64(stmt, 8, static_cast<int64_t>(previousSeq));
    sqlite3_bind_int64(stmt, 9, static_cast<int64_t>(msg.rand()));
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      StepFailed("UpdateSeq", kUpdateSeq, rc, false);
      return false;
    }
    return true;
  });
}

bool SqliteMsgStore::ReportReaded(const std::shared_ptr<SessionNode>& session, uint32_t time) {
  return Locked("ReportReaded", Txn::kWrite, [&] { return ReportReadedLocked(session, time); });
}

bool SqliteMsgStore::ReportReadedLocked(const std::shared_ptr<SessionNode>& session, uint32_t time) {
  sqlite3_stmt* stmt = nullptr;
  StmtGuard guard(&stmt);
  if (!Prepare("ReportReaded", kMarkRead, guard, false)) return false;
  if (!session) {
    STORE_LOG(kLogError, "ReportReaded", "ERROR: session invalid");
    return false;
  }
  const int type = session->type();
  const std::string sid = session->sid();
  sqlite3_bind_int(stmt, 1, type);
  BindText(stmt, 2, sid);
  sqlite3_bind_int64(stmt, 3, time);
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    StepFailed("ReportReaded", kMarkRead, rc, false);
    return false;
  }
  guard.Reset();

  if (!Prepare("ReportReaded", kCountUnread, guard, false)) return false;
  sqlite3_bind_int(stmt, 1, type);
  BindText(stmt, 2, sid);
  if (sqlite3_step(stmt) != SQLITE_ROW) {
    STORE_LOG(kLogError, "ReportReaded", "ERROR: SQL step not SQLITE_ROW: %s", kCountUnread);
    return false;
  }
  const int unread = sqlite3_column_int(stmt, 0);
  session->set_unread_count(static_cast<uint32_t>(unread));
  guard.Reset();

  if (!Prepare("ReportReaded", kSetUnread, guard, false)) return false;
  sqlite3_bind_int(stmt, 1, unread);
  sqlite3_bind_int(stmt, 2, type);
  BindText(stmt, 3, sid);
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    StepFailed("ReportReaded", kSetUnread, rc, false);
    return false;
  }
  return true;
}

bool SqliteMsgStore::ReportReaded(const MsgNode& msg) {
  const std::shared_ptr<SessionNode> session = msg.GetSessionNode();
  if (!session) {
    STORE_LOG(kLogError, "ReportReaded", "ERROR: session invalid");
    return false;
  }
  const int64_t time = msg.Read([](const pb::Msg& record) { return MessageTime(record); });
  return ReportReaded(session, static_cast<uint32_t>(time));
}

bool SqliteMsgStore::UpdateUnreadNum(const std::shared_ptr<SessionNode>& session) {
  return Locked("UpdateUnreadNum", Txn::kWrite, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("UpdateUnreadNum", kSetUnread, guard, false)) return false;
    if (!session) {
      STORE_LOG(kLogError, "UpdateUnreadNum", "ERROR: session invalid");
      return false;
    }
    sqlite3_bind_int(stmt, 1, 0);
    sqlite3_bind_int(stmt, 2, session->type());
    BindText(stmt, 3, session->sid());
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      StepFailed("UpdateUnreadNum", kSetUnread, rc, false);
      return false;
    }
    return true;
  });
}

bool SqliteMsgStore::DeleteSession(SessionType type, const std::string& sid) {
  return Locked("DeleteSession", Txn::kWrite, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("DeleteSession", kDeleteSession, guard, true)) return false;
    sqlite3_bind_int(stmt, 1, type);
    BindText(stmt, 2, sid);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      StepFailed("DeleteSession", kDeleteSession, rc, true);
      return false;
    }
    guard.Reset();
    if (type == kGroupSession) {
      DeleteGroupMsgSeq(sid);
    } else {
      DeleteC2CMsgSeq(sid);
    }
    return true;
  });
}

// One delete of the message table: a text first, then numbers.
bool SqliteMsgStore::RunDelete(const char* op, const char* sql, const std::string& sid,
                               std::initializer_list<int64_t> numbers, const char* stepFailure) {
  sqlite3_stmt* stmt = nullptr;
  StmtGuard guard(&stmt);
  if (!Prepare(op, sql, guard, true)) return false;
  BindText(stmt, 1, sid);
  int index = 2;
  for (int64_t number : numbers) sqlite3_bind_int64(stmt, index++, number);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    STORE_LOG(kLogError, op, stepFailure, rc, sql);
    return false;
  }
  return true;
}

bool SqliteMsgStore::DeleteGroupMsgs(const std::string& groupId, uint32_t firstSeq, uint32_t lastSeq) {
  return Locked("DeleteGroupMsgs", Txn::kWrite, [&] {
    return RunDelete("DeleteGroupMsgs", kDeleteGroupMsgs, groupId, {firstSeq, lastSeq},
                     "ERROR: SQL step failed: rc=%d, %s");
  });
}

bool SqliteMsgStore::DeleteOneMsgs(SessionType type, const std::string& sid, const MsgNode& msg) {
  // Plain variables, not a structured binding: the lambda below captures
  // them, which clang 14 does not allow for a binding.
  uint64_t seq = 0;
  uint64_t rand = 0;
  std::tie(seq, rand) = msg.Read([](const pb::Msg& record) {
    return std::pair<uint64_t, uint64_t>(record.seq(), record.rand());
  });
  return Locked("DeleteOneMsgs", Txn::kWrite, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("DeleteOneMsgs", kDeleteOneMsg, guard, true)) return false;
    sqlite3_bind_int(stmt, 1, type);
    BindText(stmt, 2, sid);
    sqlite3_bind_int64(stmt, 3, static_cast<int64_t>(seq));
    sqlite3_bind_int64(stmt, 4, static_cast<int64_t>(rand));
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      STORE_LOG(kLogError, "DeleteOneMsgs", "step sqlite failed: rc=%d, %s", rc, kDeleteOneMsg);
      return false;
    }
    return true;
  });
}

bool SqliteMsgStore::DeleteC2CMsgs(const std::string& peer, uint32_t fromTime, uint32_t fromRand, uint32_t toTime,
                                   uint32_t toRand) {
  return Locked("DeleteC2CMsgs", Txn::kWrite, [&] {
    return RunDelete("DeleteC2CMsgs", kDeleteC2CMsgs, peer, {fromTime, fromRand, toTime, toRand},
                     "ERROR: SQL step failed: rc=%d, %s");
  });
}

bool SqliteMsgStore::DeleteSystemMsgs(const std::string& sid, uint32_t fromTime, uint32_t fromRand, uint32_t toTime,
                                      uint32_t toRand) {
  return Locked("DeleteSystemMsgs", Txn::kWrite, [&] {
    return RunDelete("DeleteSystemMsgs", kDeleteSystemMsgs, sid,
                     {fromTime, fromRand, toTime, toRand}, "ERROR: SQL step failed: rc=%d, %s");
  });
}

bool SqliteMsgStore::FixStorage() {
  return Locked("FixStorage", Txn::kWrite, [&] { return RunSimple("FixStorage", kFixStorage, true); });
}

bool SqliteMsgStore::ReadMsgsRecentTime(std::vector<MsgDupKey>& keys, uint32_t seconds) {
  keys.clear();
  const int64_t bound = static_cast<int64_t>(IMCoreCtx::GetInstance().GetServerTime()) - seconds;
  return Locked("ReadMsgsRecentTime", Txn::kNone, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("ReadMsgsRecentTime", kReadRecent, guard, false)) return false;
    sqlite3_bind_int64(stmt, 1, bound);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      MsgDupKey key;
      key.type = static_cast<uint32_t>(sqlite3_column_int(stmt, 0));
      key.sid = ColumnBytes(stmt, 1);
      key.status = static_cast<uint32_t>(sqlite3_column_int64(stmt, 2));
      key.time = static_cast<uint64_t>(static_cast<int64_t>(sqlite3_column_int(stmt, 3)));
      key.seq = static_cast<uint64_t>(sqlite3_column_int64(stmt, 4));
      key.is_self = sqlite3_column_int(stmt, 5) != 0;
      key.rand = static_cast<uint64_t>(sqlite3_column_int64(stmt, 6));
      keys.push_back(std::move(key));
    }
    if (rc != SQLITE_DONE) STORE_LOG(kLogError, "ReadMsgsRecentTime", "sqlite3_step return: %d", rc);
    return true;
  });
}

bool SqliteMsgStore::CheckMessageExist(SessionType type, const std::string& sid, uint64_t seq, uint64_t rand,
                                       int64_t time, bool isSelf) {
  return Locked("CheckMessageExist", Txn::kNone, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("CheckMessageExist", kCheckExist, guard, false)) return false;
    sqlite3_bind_int(stmt, 1, type);
    BindText(stmt, 2, sid);
    sqlite3_bind_int64(stmt, 3, static_cast<int64_t>(seq));
    sqlite3_bind_int64(stmt, 4, static_cast<int64_t>(rand));
    sqlite3_bind_int64(stmt, 5, time);
    sqlite3_bind_int(stmt, 6, isSelf ? 1 : 0);
    return sqlite3_step(stmt) == SQLITE_ROW;
  });
}

bool SqliteMsgStore::ReadAllMsgSeq(GroupSeqTable& groupSeqs, C2CReadTimeTable& c2cReadTimes) {
  return Locked("ReadAllMsgSeq", Txn::kNone, [&] {
    groupSeqs.Clear();
    c2cReadTimes.Clear();
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("ReadAllMsgSeq", kReadSeqOptions, guard, false)) return false;
    static const std::string kCookiePrefix = "GCookie_";
    static const size_t kIdOffset = 15;  // the length of each "GCookie_" prefix
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const std::string name = ColumnBytes(stmt, 0);
      // Only the sequence options: a tag or another family's name that
      // happens to carry "Latest" must not become a group.
      if (name.compare(0, kCookiePrefix.size(), kCookiePrefix) != 0) continue;
      const size_t lastUnderscore = name.rfind('_');
      if (lastUnderscore != std::string::npos && lastUnderscore < 14) continue;
      const size_t firstUnderscore = name.find('_');
      const std::string kind = name.substr(firstUnderscore == std::string::npos ? 0 : firstUnderscore + 1, 6);
      const uint32_t value = static_cast<uint32_t>(sqlite_store::DecimalToU64(ColumnBytes(stmt, 1)));
      const std::string id = name.size() > kIdOffset ? name.substr(kIdOffset) : std::string();
      if (kind == "Latest") {
        groupSeqs.GetOrAdd(id, [value](GroupSeqTable::SeqPair& pair) { pair.first = value; });
      } else if (kind == "Readed") {
        groupSeqs.GetOrAdd(id, [value](GroupSeqTable::SeqPair& pair) { pair.second = value; });
      } else if (kind == "C2CSeq") {
        c2cReadTimes.Update(id, value);
      }
    }
    return true;
  });
}

}  // namespace imcore
