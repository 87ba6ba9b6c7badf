// The store's connection, its transactions, and the operations on options,
// friends, profiles, friend groups and group infos. The session and message
// operations are in SqliteMsgStoreMessages.cpp.
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"

#include <cinttypes>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <set>

#include "imcore_pb_sns_friend_profile.pb.h"
#include "imkit/imcore/src/FriendGroupEntry.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/GroupCacheInfo.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStatements.h"
#include "imkit/imcore/src/sqlite_store/SqliteStoreSupport.h"
#include "imkit/imcore/src/sqlite_store/StmtGuard.h"
#include "platform/SqliteFiles.h"
#include "platform/StorageTrouble.h"

namespace imcore {

using sqlite_store::BindBlob;
using sqlite_store::BindText;
using sqlite_store::ColumnBytes;

namespace sqlite_store {

// Reads the digits at the front and stops at the first other character, so "42x" gives 42 and text
// without digits gives 0. A number too large for 64 bits comes back as the largest unsigned value.
// An absent option, which ReadOptionLocked turns into an empty string, reads as 0.
uint64_t DecimalToU64(const std::string& text) {
  if (text.empty()) return 0;
  return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace sqlite_store

namespace {

// failure is a format for the log and must take the SQLite code as an int and then the error text,
// because Open's fail passes those two in that order.
struct TableDef {
  const char* sql;
  const char* failure;
};

// IF NOT EXISTS leaves a table that is already there untouched, whatever its columns, so a column
// added here would not reach an existing store. The UNIQUE and PRIMARY KEY constraints carry the
// replacing writes: INSERT OR REPLACE finds the row to displace through them. The column order of
// option and userprofile matters too, as their writes name no columns.
const TableDef kTables[] = {
    {"CREATE TABLE IF NOT EXISTS session (id INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER, "
     "sid VARCHAR(255), msg_unread INTEGER, active_time INTEGER, UNIQUE(type, sid))",
     "ERROR: create session table failed: %d, err=%s"},
    {"CREATE TABLE IF NOT EXISTS message (id INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER, "
     "sid VARCHAR(255), time INTEGER, is_self BOOLEAN, is_read BOOLEAN, status INTEGER, "
     "seq UNSIGNED BIG INT, rand UNSIGNED BIG INT, flag UNSIGNED BIG INT, sender VARCHAR(255), "
     "content BLOB, UNIQUE(type, sid, seq, rand, time, is_self))",
     "ERROR: create message table failed: %d, err=%s"},
    {"CREATE TABLE IF NOT EXISTS option (name VARCHAR(255) PRIMARY KEY, value BLOB)",
     "ERROR: create option table failed: %d, err=%s"},
    {"CREATE TABLE IF NOT EXISTS friend (identifier VARCHAR(255) PRIMARY KEY, info BLOB)",
     "ERROR: create friend table failed: %d, err=%s"},
    {"CREATE TABLE IF NOT EXISTS userprofile (identifier VARCHAR(255) PRIMARY KEY, profile BLOB)",
     "ERROR: create userprofile table failed: %d, err=%s"},
    {"CREATE TABLE IF NOT EXISTS friendgroup (id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "name VARCHAR(255), info BLOB, UNIQUE(name))",
     "ERROR: create friendgroup table failed: %d, err=%s"},
    {"CREATE TABLE IF NOT EXISTS friend2friendgroup (id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "friend VARCHAR(255), friendgroup VARCHAR(255), UNIQUE(friend,friendgroup))",
     "ERROR: create friend2friendgroup table failed: %d, err=%s"},
    {"CREATE TABLE IF NOT EXISTS groupinfo (groupid VARCHAR(255) PRIMARY KEY, groupinfo BLOB)",
     "ERROR: create groupinfo table failed: %d, err=%s"},
};

const char kJournalMode[] = "PRAGMA journal_mode=WAL;";
// Takes the write lock at the start, so a store busy with another writer fails here, before the
// body has done anything. The plain BEGIN below takes its locks only when a statement needs them,
// which is enough for reading one snapshot.
const char kBeginWrite[] = "BEGIN IMMEDIATE";
const char kBeginRead[] = "BEGIN";
const char kCommit[] = "COMMIT";
const char kRollback[] = "ROLLBACK";

// Option names.
const char kGroupLatestPrefix[] = "GCookie_Latest_";
// The three sequence prefixes begin with GCookie_, the range that kReadSeqOptions selects; a
// sequence option named outside it would be written but not found by that statement. The group id
// or peer follows the prefix directly.
const char kGroupReadedPrefix[] = "GCookie_Readed_";
const char kC2CSeqPrefix[] = "GCookie_C2CSeq_";
const char kFriendListLatestTime[] = "GFriend_List_Latest_Time";
const char kFriendListLatestSeq[] = "GFriend_List_Latest_Seq";
const char kFriendGroupLatestSeq[] = "GFriend_Group_Latest_Seq";
const char kFriendProfileFlags[] = "GFriend_Profile_Flags";
const char kFriendCustom[] = "GFriend_Custom";
const char kFriendConsistency[] = "GFriend_Profile_Consistency";
const char kGroupInfoFlags[] = "GGroupInfoFlags";
const char kGroupInfoCustomTagPrefix[] = "GGroupInfoCustomTag_";
const char kMemberInfoFlags[] = "GMemberInfoFlags";
const char kMemberInfoCustomTagPrefix[] = "GMemberInfoCustomTag_";

// Statements.
const char kReadOption[] = "select name, value from option where name=?";
const char kWriteOption[] = "INSERT OR REPLACE INTO option VALUES (?, ?)";
const char kDeleteGroupSeqs[] = "delete from option where name=? or name=?";
const char kDeleteOption[] = "delete from option where name=?";
// Selects the value, since WriteTags stores each tag both in the option's name and as its value,
// and the reader need not cut the prefix off. The pattern repeats kGroupInfoCustomTagPrefix, as
// the next one repeats the member prefix, so each pair has to change together.
const char kReadGroupInfoTags[] = "select value from option where name like 'GGroupInfoCustomTag_%'";
const char kReadMemberInfoTags[] = "select value from option where name like 'GMemberInfoCustomTag_%'";
const char kClearFriends[] = "delete from friend";
const char kInsertFriend[] = "INSERT OR REPLACE INTO friend (identifier) VALUES (?)";
const char kDeleteFriend[] = "delete from friend where identifier=?";
// The left join keeps a friend that has no userprofile row, with NULL for the profile;
// ReadFriendList reports such a friend as an error where an inner join would drop it silently.
const char kReadFriendList[] =
    "select friend.identifier, userprofile.profile from friend left join userprofile on "
    "friend.identifier=userprofile.identifier";
const char kReadUserProfile[] = "select identifier, profile from userprofile where identifier=?";
const char kWriteUserProfile[] = "INSERT OR REPLACE INTO userprofile VALUES (?,?)";
const char kDeleteUserProfile[] = "delete from userprofile where identifier=?";
const char kClearUserProfiles[] = "delete from userprofile";
// One row for each group and member. A group without members still gets one row, with NULL for the
// friend, so empty groups are read back too.
const char kReadFriendGroups[] =
    "select friendgroup.name, friend2friendgroup.friend from friendgroup left join "
    "friend2friendgroup on friendgroup.name=friend2friendgroup.friendgroup";
const char kClearFriendGroups[] = "delete from friendgroup";
const char kClearFriendGroupMembers[] = "delete from friend2friendgroup";
// Leaves info NULL. A name already present has its old row replaced, and as members are tied to
// the group by name and not by id, the new id does not part them.
const char kInsertFriendGroup[] = "INSERT OR REPLACE INTO friendgroup (name) VALUES (?)";
const char kInsertFriendGroupMember[] =
    "INSERT OR REPLACE INTO friend2friendgroup (friend,friendgroup) VALUES (?,?)";
const char kDeleteFriendGroup[] = "delete from friendgroup where name=?";
const char kDeleteFriendGroupMembers[] = "delete from friend2friendgroup where friendgroup=?";
const char kReadGroupInfo[] = "select groupinfo from groupinfo where groupid=?";
const char kReadGroupInfosAll[] = "select groupinfo from groupinfo";
const char kWriteGroupInfo[] = "insert or replace into groupinfo(groupid,groupinfo) values (?,?)";
const char kDeleteGroupInfo[] = "delete from groupinfo where groupid=?";
const char kClearGroupInfos[] = "delete from groupinfo";

// Several friend custom keys share the one option row: they are joined with
// zero bytes, so a row holding a single key (as older stores wrote it) is
// read as exactly that key.
const char kFriendCustomSeparator = '\0';

std::string ProfileToBlob(const FriendProfile& profile, bool* ok) {
  pb::sns::friend_profile::FriendProfile blob;
  blob.set_identifier(profile.identifier);
  blob.set_nickname(profile.nickname);
  blob.set_allow_type(profile.allowType);
  blob.set_face_url(profile.faceURL);
  blob.set_self_signature(profile.selfSignature);
  blob.set_remark(profile.remark);
  for (const auto& [key, value] : profile.customInfo) {
    auto* item = blob.add_custom_items();
    item->set_key(key);
    item->set_value(value);
  }
  std::string bytes;
  *ok = blob.SerializeToString(&bytes);
  return bytes;
}

// False leaves the profile as it was, because nothing is copied before the whole blob has parsed.
// Without withRemark the profile keeps the remark it had, so ReadUserProfiles hands out profiles
// with the default remark even when the blob holds one.
bool BlobToProfile(const std::string& bytes, bool withRemark, FriendProfile* profile) {
  pb::sns::friend_profile::FriendProfile blob;
  if (!blob.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return false;
  profile->identifier = blob.identifier();
  profile->nickname = blob.nickname();
  profile->allowType = blob.allow_type();
  profile->faceURL = blob.face_url();
  profile->selfSignature = blob.self_signature();
  if (withRemark) profile->remark = blob.remark();
  for (const auto& item : blob.custom_items()) profile->customInfo.emplace(item.key(), item.value());
  return true;
}

}  // namespace

namespace {

// The stores open in this process, which a normal exit folds: the user
// objects that own them live until the process ends, and a store file
// that holds everything written outlives a damaged or lost log.
struct OpenStores {
  std::mutex mutex;
  std::set<SqliteMsgStore*> stores;
};

OpenStores& openStores() {
  // Never destroyed: stores close while the process exits.
  static auto* open = new OpenStores();
  return *open;
}

// Holds the registry's mutex through the whole pass, so a store being destroyed on another thread
// waits in its destructor's first step and is not freed under the loop. Each Checkpoint takes its
// store's mutex inside this one; code holding a store's mutex must therefore not take the
// registry's.
void checkpointAtExit() {
  OpenStores& open = openStores();
  std::lock_guard<std::mutex> lock(open.mutex);
  for (SqliteMsgStore* store : open.stores) store->Checkpoint();
}

}  // namespace

// The local static registers the exit handler once, with the first store; later stores only join
// the set. Initialising a local static is thread-safe, so two first stores made at once still
// register one handler.
SqliteMsgStore::SqliteMsgStore() : stmts_(std::make_unique<StmtCache>()) {
  static const bool registered = [] {
    std::atexit(checkpointAtExit);
    return true;
  }();
  (void)registered;
  OpenStores& open = openStores();
  std::lock_guard<std::mutex> lock(open.mutex);
  open.stores.insert(this);
}

// Leaves the registry first and lets go of its mutex before taking mutex_, which keeps to the lock
// order of checkpointAtExit and ends that function's access before the connection closes.
SqliteMsgStore::~SqliteMsgStore() {
  {
    OpenStores& open = openStores();
    std::lock_guard<std::mutex> lock(open.mutex);
    open.stores.erase(this);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
}

void SqliteMsgStore::CloseLocked() {
  // A connection with statements left unfinalized would stay open.
  stmts_->Clear();
  if (db_ != nullptr) {
    // The store file alone holds what was written once it closes.
    plat::sqlite_files::checkpoint(db_);
    sqlite3_close(db_);
  }
  db_ = nullptr;
}

bool SqliteMsgStore::Checkpoint() {
  // What the disk refused is written first, if it takes it now.
  RetryRefusedMsgs();
  std::lock_guard<std::mutex> lock(mutex_);
  return db_ != nullptr && plat::sqlite_files::checkpoint(db_);
}

void SqliteMsgStore::WriteRefusedLocked(int rc) {
  plat::StorageTrouble::writeRefused(path_, plat::sqlite_files::isFull(rc), sqlite3_errstr(rc));
}

void SqliteMsgStore::SetStageHookForTesting(StageHook hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  stageHook_ = std::move(hook);
}

// Runs with mutex_ held, and in WriteFriendList inside its open transaction, so a hook must not
// call back into operations that lock the store: the mutex is not recursive.
void SqliteMsgStore::Stage(const char* stage) {
  if (stageHook_) stageHook_(stage);
}

// Brings the connection up in an order that matters: the files are judged before SQLite opens
// them, the quick check runs before any table is made, the tables exist before the indexes that
// name message, and the journal mode is set last. A failure leaves no connection open and returns
// false; damage, when given, is filled in only for the two damage findings. Opening again first
// closes what was open.
bool SqliteMsgStore::Open(const std::string& identifier, const std::string& path, OpenDamage* damage) {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
  identifier_ = identifier;
  path_ = path;
  // A store whose files do not read whole is not opened: SQLite would
  // read past the damage and go on writing into what is left.
  if (const auto found = plat::sqlite_files::damageBeforeOpen(path)) {
    STORE_LOG(kLogError, "Open", "ERROR: store damaged: %s", found->why.c_str());
    if (damage) *damage = {true, found->store, found->why};
    return false;
  }
  int rc = sqlite3_open(path.c_str(), &db_);
  // sqlite3_open usually hands back a handle even when it fails, so db_ has to be closed and reset
  // here as well.
  if (rc != SQLITE_OK) {
    STORE_LOG(kLogError, "Open", "ERROR: sqlite db open failed: %d", rc);
    CloseLocked();
    return false;
  }
  if (const auto finding = plat::sqlite_files::quickCheckFailure(db_)) {
    STORE_LOG(kLogError, "Open", "ERROR: store check failed: %s", finding->c_str());
    if (damage) *damage = {true, true, "PRAGMA quick_check: " + *finding};
    // Closed without folding the log in: the damaged file is left as it is.
    stmts_->Clear();
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // Takes ownership of err: it is logged, then freed. sqlite3_free accepts null, so a failure
  // without a message needs no case of its own.
  auto fail = [this](const char* format, int code, char* err) {
    STORE_LOG(kLogError, "Open", format, code, err != nullptr ? err : "");
    sqlite3_free(err);
    CloseLocked();
    return false;
  };
  for (const TableDef& table : kTables) {
    char* err = nullptr;
    rc = sqlite3_exec(db_, table.sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) return fail(table.failure, rc, err);
  }
  // The indexes that the message statements seek (an earlier build's file
  // has none of them yet; its rows stay as they are).
  for (const sqlite_store::IndexDef& index : sqlite_store::kMessageIndexes) {
    char* err = nullptr;
    rc = sqlite3_exec(db_, index.sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      STORE_LOG(kLogError, "Open", "ERROR: create index %s failed: %d, err=%s", index.name, rc,
                err != nullptr ? err : "");
      sqlite3_free(err);
      CloseLocked();
      return false;
    }
  }
  char* err = nullptr;
  rc = sqlite3_exec(db_, kJournalMode, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) return fail("ERROR: set journal mode failed: %d, err=%s", rc, err);
  return true;
}

// Runs a statement that returns no rows and maps SQLITE_DONE to SQLITE_OK, so callers test one
// value. It logs nothing, leaving that to Locked, which knows the operation's name. Pass one of
// the constants as sql: the statement cache knows a statement by the address of its text, so text
// built at run time could meet another's cached statement.
int SqliteMsgStore::RunControl(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  StmtGuard guard(&stmt);
  int rc = guard.Prepare(*stmts_, db_, sql, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs body with mutex_ held on an open connection. kNone adds no transaction, which suits a
// single statement; kWrite starts a write transaction, and kSnapshot makes several reads see one
// state of the store. body must use the Locked helpers and not operations that come through here,
// because mutex_ is not recursive. refused is only ever set to true, so the caller has to start it
// at false.
bool SqliteMsgStore::Locked(const char* op, Txn txn, const std::function<bool()>& body, bool* refused) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (db_ == nullptr) {
    STORE_LOG(kLogError, op, "ERROR: store not open");
    return false;
  }
  if (txn == Txn::kNone) return body();
  // A failure the disk caused is told to StorageTrouble and to the caller.
  auto failed = [this, refused] {
    // Reads the connection's last error, so failed has to run before another statement replaces
    // it; the rollback after a failed commit therefore comes second.
    const int rc = sqlite3_extended_errcode(db_);
    if (!plat::sqlite_files::isRefusedWrite(rc)) return;
    WriteRefusedLocked(rc);
    if (refused) *refused = true;
  };
  int rc = RunControl(txn == Txn::kWrite ? kBeginWrite : kBeginRead);
  if (rc != SQLITE_OK) {
    STORE_LOG(kLogError, op, "ERROR: begin transaction failed: %d, err=%s", rc, sqlite3_errmsg(db_));
    failed();
    return false;
  }
  const bool ok = body();
  // A statement that failed hard may have ended the transaction already.
  if (sqlite3_get_autocommit(db_) != 0) {
    failed();
    return false;
  }
  if (!ok) failed();
  rc = RunControl(kCommit);
  if (rc != SQLITE_OK) {
    STORE_LOG(kLogError, op, "ERROR: commit failed: %d, err=%s", rc, sqlite3_errmsg(db_));
    failed();
    // A failed COMMIT can leave the transaction open, for example when the database is busy, and
    // the next BEGIN on this connection would then fail.
    RunControl(kRollback);
    return false;
  }
  if (txn == Txn::kWrite) plat::StorageTrouble::writeDone(path_);
  return ok;
}

bool SqliteMsgStore::Prepare(const char* op, const char* sql, StmtGuard& guard, bool withRc) {
  const char* tail = nullptr;
  const int rc = guard.Prepare(*stmts_, db_, sql, &tail);
  if (rc == SQLITE_OK) return true;
  if (withRc) {
    STORE_LOG(kLogError, op, "ERROR: SQL prepare failed: rc=%d, %s -> %s", rc, sql, tail != nullptr ? tail : "");
  } else {
    STORE_LOG(kLogError, op, "ERROR: SQL prepare failed: %s -> %s", sql, tail != nullptr ? tail : "");
  }
  return false;
}

void SqliteMsgStore::StepFailed(const char* op, const char* sql, int rc, bool withRc) {
  if (withRc) {
    STORE_LOG(kLogError, op, "ERROR: SQL step failed: rc=%d, %s", rc, sql);
  } else {
    STORE_LOG(kLogError, op, "ERROR: SQL step failed: %s", sql);
  }
}

bool SqliteMsgStore::RunSimple(const char* op, const char* sql, bool withRc) {
  return RunTexts(op, sql, {}, withRc);
}

// Binds the texts in order from parameter 1, as SQLite counts from one, and steps the statement
// once. A query that yields a row would answer SQLITE_ROW and be taken for a failure, so only
// statements without results fit. A delete that matches nothing ends in SQLITE_DONE and counts as
// success.
bool SqliteMsgStore::RunTexts(const char* op, const char* sql, std::initializer_list<std::string> texts,
                              bool withRc) {
  sqlite3_stmt* stmt = nullptr;
  StmtGuard guard(&stmt);
  if (!Prepare(op, sql, guard, withRc)) return false;
  int index = 1;
  for (const std::string& text : texts) BindText(stmt, index++, text);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    StepFailed(op, sql, rc, withRc);
    return false;
  }
  return true;
}

// ---- raw options ----

bool SqliteMsgStore::ReadOption(const std::string& name, std::string& value) {
  return Locked("ReadOption", Txn::kNone, [&] { return ReadOptionLocked(name, value); });
}

// An option that is not there is a success with an empty value, so the caller cannot tell it from
// one stored empty. On a failure value is left as it was.
bool SqliteMsgStore::ReadOptionLocked(const std::string& name, std::string& value) {
  sqlite3_stmt* stmt = nullptr;
  StmtGuard guard(&stmt);
  if (!Prepare("ReadOption", kReadOption, guard, false)) return false;
  BindText(stmt, 1, name);
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    value = ColumnBytes(stmt, 1);
    return true;
  }
  if (rc == SQLITE_DONE) {
    value.clear();
    return true;
  }
  STORE_LOG(kLogError, "ReadOption", "sqlite3_step return: %d", rc);
  return false;
}

bool SqliteMsgStore::WriteOption(const std::string& name, const std::string& value) {
  return Locked("WriteOption", Txn::kWrite, [&] { return WriteOptionLocked("WriteOption", name, value); });
}

// For callers that already hold the lock and a transaction, such as WriteTags, which writes many
// options in one commit.
bool SqliteMsgStore::WriteOptionLocked(const char* op, const std::string& name, const std::string& value) {
  return RunTexts(op, kWriteOption, {name, value}, true);
}

// ---- message sequence options ----

bool SqliteMsgStore::ReadGroupMsgLatestSeq(const std::string& groupId, uint64_t& seq) {
  std::string value;
  if (!ReadOption(kGroupLatestPrefix + groupId, value)) {
    STORE_LOG(kLogError, "ReadGroupMsgLatestSeq", "ReadGroupSeq failed");
    return false;
  }
  // A group without an option row gets seq 0 and a true answer.
  seq = sqlite_store::DecimalToU64(value);
  STORE_LOG(kLogDebug, "ReadGroupMsgLatestSeq", "ReadGroupLatestSeq:gid=%s, seq=%llu", groupId.c_str(),
            static_cast<unsigned long long>(seq));
  return true;
}

bool SqliteMsgStore::WriteGroupMsgLatestSeq(const std::string& groupId, uint64_t seq) {
  const bool ret = WriteOption(kGroupLatestPrefix + groupId, std::to_string(seq));
  STORE_LOG(kLogDebug, "WriteGroupMsgLatestSeq", "WriteGroupLatestSeq: ret=%d, gid=%s, seq=%llu", ret,
            groupId.c_str(), static_cast<unsigned long long>(seq));
  return ret;
}

bool SqliteMsgStore::WriteGroupMsgReadedSeq(const std::string& groupId, uint64_t seq) {
  const bool ret = WriteOption(kGroupReadedPrefix + groupId, std::to_string(seq));
  STORE_LOG(kLogDebug, "WriteGroupMsgReadedSeq", "WriteGroupReadedSeq: ret=%d, gid=%s, seq=%llu", ret,
            groupId.c_str(), static_cast<unsigned long long>(seq));
  return ret;
}

bool SqliteMsgStore::WriteC2CMsgSeq(const std::string& peer, uint64_t value) {
  const bool ret = WriteOption(kC2CSeqPrefix + peer, std::to_string(value));
  STORE_LOG(kLogDebug, "WriteC2CMsgSeq", "WriteC2CReadedSeq: ret=%d, gid=%s, seq=%llu", ret, peer.c_str(),
            static_cast<unsigned long long>(value));
  return ret;
}

bool SqliteMsgStore::DeleteGroupMsgSeq(const std::string& groupId) {
  return RunTexts("DeleteGroupMsgSeq", kDeleteGroupSeqs, {kGroupLatestPrefix + groupId, kGroupReadedPrefix + groupId},
                  true);
}

bool SqliteMsgStore::DeleteC2CMsgSeq(const std::string& peer) {
  return RunTexts("DeleteC2CMsgSeq", kDeleteOption, {kC2CSeqPrefix + peer}, true);
}

// ---- numeric, flag and tag settings ----

bool SqliteMsgStore::ReadDecimalOption(const char* op, const char* name, uint64_t& value) {
  // value changes only when the read succeeds; a setting never written reads as 0.
  std::string text;
  if (!ReadOption(name, text)) {
    STORE_LOG(kLogError, op, "%s: read %s failed", op, name);
    return false;
  }
  value = sqlite_store::DecimalToU64(text);
  STORE_LOG(kLogDebug, op, "%s: %s=%llu", op, name, static_cast<unsigned long long>(value));
  return true;
}

// hex chooses only how the value is logged; the stored text is decimal either way, as DecimalToU64
// expects.
bool SqliteMsgStore::WriteDecimalOption(const char* op, const char* name, uint64_t value, bool hex) {
  const bool ret = WriteOption(name, std::to_string(value));
  if (hex) {
    STORE_LOG(kLogDebug, op, "%s: ret=%d, %s=0x%llx", op, ret, name, static_cast<unsigned long long>(value));
  } else {
    STORE_LOG(kLogDebug, op, "%s: ret=%d, %s=%llu", op, ret, name, static_cast<unsigned long long>(value));
  }
  return true;
}

bool SqliteMsgStore::ReadFriendListLatestTime(uint64_t& value) {
  return ReadDecimalOption("ReadFriendListLatestTime", kFriendListLatestTime, value);
}
bool SqliteMsgStore::WriteFriendListLatesTime(uint64_t value) {
  return WriteDecimalOption("WriteFriendListLatesTime", kFriendListLatestTime, value, false);
}
bool SqliteMsgStore::ReadFriendListLatestSeq(uint64_t& value) {
  return ReadDecimalOption("ReadFriendListLatestSeq", kFriendListLatestSeq, value);
}
bool SqliteMsgStore::WriteFriendListLatestSeq(uint64_t value) {
  return WriteDecimalOption("WriteFriendListLatestSeq", kFriendListLatestSeq, value, false);
}
bool SqliteMsgStore::ReadFriendGroupLatestSeq(uint64_t& value) {
  return ReadDecimalOption("ReadFriendGroupLatestSeq", kFriendGroupLatestSeq, value);
}
bool SqliteMsgStore::WriteFriendGroupLatestSeq(uint64_t value) {
  return WriteDecimalOption("WriteFriendGroupLatestSeq", kFriendGroupLatestSeq, value, false);
}
bool SqliteMsgStore::ReadFriendProfileFlags(uint64_t& flags) {
  return ReadDecimalOption("ReadFriendProfileFlags", kFriendProfileFlags, flags);
}
bool SqliteMsgStore::WriteFriendProfileFlags(uint64_t flags) {
  return WriteDecimalOption("WriteFriendProfileFlags", kFriendProfileFlags, flags, false);
}
bool SqliteMsgStore::ReadGroupInfoFlags(uint64_t& flags) {
  return ReadDecimalOption("ReadGroupInfoFlags", kGroupInfoFlags, flags);
}
bool SqliteMsgStore::WriteGroupInfoFlags(uint64_t& flags) {
  return WriteDecimalOption("WriteGroupInfoFlags", kGroupInfoFlags, flags, true);
}
bool SqliteMsgStore::ReadMemberInfoFlags(uint64_t& flags) {
  return ReadDecimalOption("ReadMemberInfoFlags", kMemberInfoFlags, flags);
}
bool SqliteMsgStore::WriteMemberInfoFlags(uint64_t& flags) {
  return WriteDecimalOption("WriteMemberInfoFlags", kMemberInfoFlags, flags, true);
}

bool SqliteMsgStore::ReadFriendConsistency(bool& consistent) {
  std::string text;
  if (!ReadOption(kFriendConsistency, text)) {
    STORE_LOG(kLogError, "ReadFriendConsistency", "ReadFriendConsistency: read %s failed", kFriendConsistency);
    return false;
  }
  // Only the exact text "true" counts, so a setting never written, read as an empty string, means
  // not consistent.
  consistent = text == "true";
  STORE_LOG(kLogDebug, "ReadFriendConsistency", "ReadFriendConsistency: %s", consistent ? "true" : "false");
  return true;
}

bool SqliteMsgStore::WriteFriendConsistency(bool consistent) {
  const bool ret = WriteOption(kFriendConsistency, consistent ? "true" : "false");
  STORE_LOG(kLogDebug, "WriteFriendConsistency", "WriteFriendConsistency: ret=%d, %s", ret,
            consistent ? "true" : "false");
  return true;
}

// Puts all the tags in one transaction, so that many tags cost one commit. Tags stored earlier and
// absent from the list stay, because nothing is deleted. logFormat has to take an int and then a
// string.
void SqliteMsgStore::WriteTags(const char* op, const char* prefix, const char* logFormat,
                               const std::vector<std::string>& tags) {
  Locked(op, Txn::kWrite, [&] {
    for (const std::string& tag : tags) {
      const bool ret = WriteOptionLocked(op, prefix + tag, tag);
      STORE_LOG(kLogDebug, op, logFormat, ret, tag.c_str());
    }
    return true;
  });
}

// Appends to tags without clearing it, and after a failed step the tags read before it stay there.
// Here logFormat takes the tag alone.
bool SqliteMsgStore::ReadTagsLocked(const char* op, const char* sql, const char* logFormat,
                                    std::vector<std::string>& tags) {
  sqlite3_stmt* stmt = nullptr;
  StmtGuard guard(&stmt);
  if (!Prepare(op, sql, guard, false)) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    tags.push_back(ColumnBytes(stmt, 0));
    STORE_LOG(kLogDebug, op, logFormat, tags.back().c_str());
  }
  if (rc != SQLITE_DONE) {
    StepFailed(op, sql, rc, true);
    return false;
  }
  return true;
}

bool SqliteMsgStore::WriteGroupInfoCustomTags(const std::vector<std::string>& tags) {
  WriteTags("WriteGroupInfoCustomTags", kGroupInfoCustomTagPrefix, "WriteGroupInfoCustomTags: ret=%d, tag:%s", tags);
  return true;
}

bool SqliteMsgStore::ReadGroupInfoCustomTags(std::vector<std::string>& tags) {
  return Locked("ReadGroupInfoCustomTags", Txn::kNone, [&] {
    return ReadTagsLocked("ReadGroupInfoCustomTags", kReadGroupInfoTags, "ReadGroupInfoCustomTags, tag:%s", tags);
  });
}

bool SqliteMsgStore::WriteMemberInfoCustomTags(const std::vector<std::string>& tags) {
  WriteTags("WriteMemberInfoCustomTags", kMemberInfoCustomTagPrefix, "WriteMemberInfoCustomTags: ret=%d, tag:%s",
            tags);
  return true;
}

bool SqliteMsgStore::ReadMemberInfoCustomTags(std::vector<std::string>& tags) {
  return Locked("ReadMemberInfoCustomTags", Txn::kNone, [&] {
    return ReadTagsLocked("ReadMemberInfoCustomTags", kReadMemberInfoTags, "ReadMemberInfoCustomTags, tag:%s",
                          tags);
  });
}

// ---- friend custom keys ----

bool SqliteMsgStore::ReadFriendCustom(std::set<std::string>& custom) {
  return Locked("ReadFriendCustom", Txn::kNone, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("ReadFriendCustom", kReadOption, guard, false)) return false;
    BindText(stmt, 1, kFriendCustom);
    int rc;
    // name is the option table's primary key, so the loop sees at most one row; stepping on until
    // SQLITE_DONE is what tells a normal end from an error.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const std::string value = ColumnBytes(stmt, 1);
      // Splits the value at the zero bytes. For a, zero byte, b the first search finds 1, giving
      // key a and start 2; the second finds nothing, so the rest, b, is the last key. A value
      // without a zero byte is one key, and an empty value is one empty key.
      size_t start = 0;
      while (true) {
        const size_t end = value.find(kFriendCustomSeparator, start);
        const std::string key = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        STORE_LOG(kLogInfo, "ReadFriendCustom", "ReadFriendCustom: key=%s", key.c_str());
        custom.insert(key);
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
    if (rc != SQLITE_DONE) {
      StepFailed("ReadFriendCustom", kReadOption, rc, false);
      return false;
    }
    return true;
  });
}

bool SqliteMsgStore::WriteFriendCustom(const std::vector<std::string>& custom) {
  // A key holding the separator would come back as two keys, so the whole list is refused before
  // anything is deleted.
  for (const std::string& key : custom) {
    if (key.find(kFriendCustomSeparator) != std::string::npos) {
      STORE_LOG(kLogError, "WriteFriendCustom", "ERROR: custom key holds a zero byte");
      return false;
    }
  }
  return Locked("WriteFriendCustom", Txn::kWrite, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("WriteFriendCustom", kDeleteOption, guard, false)) return false;
    BindText(stmt, 1, kFriendCustom);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      StepFailed("WriteFriendCustom", kDeleteOption, rc, false);
      return false;
    }
    STORE_LOG(kLogInfo, "WriteFriendCustom", "Delete FriendCustom keys succ");
    // With no keys the row stays deleted. Writing an empty value instead would read back as one
    // empty key.
    if (custom.empty()) return true;
    std::string joined;
    for (size_t i = 0; i < custom.size(); ++i) {
      STORE_LOG(kLogInfo, "WriteFriendCustom", "WriteFriendCustom: custom=%s", custom[i].c_str());
      if (i > 0) joined.push_back(kFriendCustomSeparator);
      joined += custom[i];
    }
    return WriteOptionLocked("WriteFriendCustom", kFriendCustom, joined);
  });
}

// ---- friends and profiles ----

bool SqliteMsgStore::ClearFriendListLocked() {
  STORE_LOG(kLogInfo, "ClearFriendList", "begin ClearFriendList");
  return RunSimple("ClearFriendList", kClearFriends, false);
}

bool SqliteMsgStore::ClearFriendList() {
  return Locked("ClearFriendList", Txn::kWrite, [&] { return ClearFriendListLocked(); });
}

// Writes the identifiers only. ReadFriendList needs a profile for each of them, so the profiles
// have to be stored too, for example through WriteUserProfiles, before the list can be read back.
// A repeated identifier replaces its own row.
bool SqliteMsgStore::WriteFriendList(const std::vector<std::string>& identifiers) {
  return Locked("WriteFriendList", Txn::kWrite, [&] {
    if (!ClearFriendListLocked()) return false;
    Stage("WriteFriendList");
    for (const std::string& identifier : identifiers) {
      STORE_LOG(kLogInfo, "WriteFriendList", "WriteFriendList: identifier=%s", identifier.c_str());
      if (!RunTexts("WriteFriendList", kInsertFriend, {identifier}, false)) return false;
    }
    return true;
  });
}

// The profile goes first, so that a failure there adds no friend without one: a single such friend
// makes ReadFriendList fail. A profile without a friend does no harm to that query.
bool SqliteMsgStore::AddFriend(const FriendProfile& profile) {
  STORE_LOG(kLogInfo, "AddFriend", "AddFriend: identifier=%s", profile.identifier.c_str());
  return Locked("AddFriend", Txn::kWrite, [&] {
    if (!WriteUserProfilesLocked({profile})) return false;
    return RunTexts("AddFriend", kInsertFriend, {profile.identifier}, false);
  });
}

bool SqliteMsgStore::DeleteFriend(const std::string& identifier) {
  return Locked("DeleteFriend", Txn::kWrite, [&] { return RunTexts("DeleteFriend", kDeleteFriend, {identifier}, false); });
}

// Stops with false at the first friend whose profile is absent, empty or does not parse, leaving
// in friends what was read until then. The key is the friend row's identifier, not the one inside
// the profile, and emplace keeps an entry the caller's map already held.
bool SqliteMsgStore::ReadFriendList(std::map<std::string, FriendProfile>& friends) {
  return Locked("ReadFriendList", Txn::kNone, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("ReadFriendList", kReadFriendList, guard, false)) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const std::string identifier = ColumnBytes(stmt, 0);
      const std::string blob = ColumnBytes(stmt, 1);
      if (blob.empty()) {
        STORE_LOG(kLogError, "ReadFriendList", "ReadFriendList failed: lack userprofile|%s", identifier.c_str());
        return false;
      }
      STORE_LOG(kLogInfo, "ReadFriendList", "ReadFriendList: identifier=%s", identifier.c_str());
      FriendProfile profile;
      if (!BlobToProfile(blob, true, &profile)) {
        STORE_LOG(kLogError, "ReadFriendList", "ERROR: ElemValue ParseFromArray failed, len=%d",
                  static_cast<int>(blob.size()));
        return false;
      }
      friends.emplace(identifier, std::move(profile));
    }
    if (rc != SQLITE_DONE) {
      StepFailed("ReadFriendList", kReadFriendList, rc, true);
      return false;
    }
    return true;
  });
}

// Uses a snapshot because it runs one query for each identifier, and a write from another
// connection between two of them could otherwise mix old and new profiles. An identifier without a
// row, or with bytes that do not parse, is passed over, so profiles may be shorter than
// identifiers and not line up with it by index. An empty blob or a failed step ends the read with
// false.
bool SqliteMsgStore::ReadUserProfiles(const std::vector<std::string>& identifiers,
                                      std::vector<FriendProfile>& profiles) {
  return Locked("ReadUserProfiles", Txn::kSnapshot, [&] {
    for (const std::string& identifier : identifiers) {
      sqlite3_stmt* stmt = nullptr;
      StmtGuard guard(&stmt);
      if (!Prepare("ReadUserProfiles", kReadUserProfile, guard, false)) return false;
      BindText(stmt, 1, identifier);
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) continue;
      if (rc != SQLITE_ROW) {
        STORE_LOG(kLogError, "ReadUserProfiles", "ERROR: SQL step failed: %s", kReadUserProfile);
        return false;
      }
      const std::string blob = ColumnBytes(stmt, 1);
      if (blob.empty()) {
        STORE_LOG(kLogError, "ReadUserProfiles", "ReadFriendList failed: lack userprofile|%s", identifier.c_str());
        return false;
      }
      FriendProfile profile;
      if (!BlobToProfile(blob, false, &profile)) {
        STORE_LOG(kLogError, "ReadUserProfiles", "ERROR: ElemValue ParseFromArray failed, len=%d",
                  static_cast<int>(blob.size()));
        continue;
      }
      profiles.push_back(std::move(profile));
    }
    return true;
  });
}

// Expects the lock and a write transaction from the caller; AddFriend and WriteUserProfiles share
// it. The first failure stops the loop. Serialising comes before the statement is prepared, so a
// profile that cannot be serialised touches no row, and blob outlives the step that reads it.
bool SqliteMsgStore::WriteUserProfilesLocked(const std::vector<FriendProfile>& profiles) {
  for (const FriendProfile& profile : profiles) {
    bool serialised = false;
    const std::string blob = ProfileToBlob(profile, &serialised);
    if (!serialised) {
      STORE_LOG(kLogError, "WriteUserProfiles", "ERROR: ElemValue SerializeToString failed");
      return false;
    }
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("WriteUserProfiles", kWriteUserProfile, guard, false)) return false;
    BindText(stmt, 1, profile.identifier);
    BindBlob(stmt, 2, blob);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      StepFailed("WriteUserProfiles", kWriteUserProfile, rc, false);
      return false;
    }
    STORE_LOG(kLogInfo, "WriteUserProfiles", "WriteUserProfile: identifier=%s", profile.identifier.c_str());
  }
  return true;
}

bool SqliteMsgStore::WriteUserProfiles(const std::vector<FriendProfile>& profiles) {
  return Locked("WriteUserProfiles", Txn::kWrite, [&] { return WriteUserProfilesLocked(profiles); });
}

// Deleting the profile of someone still in the friend table makes the next ReadFriendList fail, so
// the friend row has to go as well.
bool SqliteMsgStore::DeleteUserProfiles(const std::vector<std::string>& identifiers) {
  return Locked("DeleteUserProfiles", Txn::kWrite, [&] {
    for (const std::string& identifier : identifiers) {
      if (!RunTexts("DeleteUserProfiles", kDeleteUserProfile, {identifier}, false)) return false;
    }
    return true;
  });
}

bool SqliteMsgStore::ClearUserProfiles() {
  return Locked("ClearUserProfiles", Txn::kWrite, [&] { return RunSimple("ClearUserProfiles", kClearUserProfiles, false); });
}

// ---- friend groups ----

bool SqliteMsgStore::ReadFriendGroupList(std::map<std::string, FriendGroupEntry>& groups) {
  return Locked("ReadFriendGroupList", Txn::kNone, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    if (!Prepare("ReadFriendGroupList", kReadFriendGroups, guard, false)) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const std::string name = ColumnBytes(stmt, 0);
      // Gathers the rows by name: (g, a) and (g, b) make one entry g with members a and b, the
      // first row creating it and the second finding it. The lone row of an empty group creates
      // the entry and adds no member. An entry already in the caller's map is added to, not
      // replaced.
      auto it = groups.find(name);
      if (it == groups.end()) it = groups.emplace(name, FriendGroupEntry{name, {}}).first;
      const std::string member = ColumnBytes(stmt, 1);
      if (!member.empty()) it->second.members.insert(member);
    }
    if (rc != SQLITE_DONE) {
      StepFailed("ReadFriendGroupList", kReadFriendGroups, rc, false);
      return false;
    }
    return true;
  });
}

// Empties both tables. The membership rows name their group by text, with no foreign key between
// the tables, so clearing the groups alone would leave memberships that a later group of the same
// name would take over.
bool SqliteMsgStore::ClearFriendGroupListLocked() {
  STORE_LOG(kLogInfo, "ClearFriendGroupList", "begin ClearFriendGroup");
  if (!RunSimple("ClearFriendGroupList", kClearFriendGroups, false)) return false;
  STORE_LOG(kLogInfo, "ClearFriendGroupList", "begin ClearFriend2FriendGroup");
  return RunSimple("ClearFriendGroupList", kClearFriendGroupMembers, false);
}

bool SqliteMsgStore::ClearFriendGroupList() {
  return Locked("ClearFriendGroupList", Txn::kWrite, [&] { return ClearFriendGroupListLocked(); });
}

// Adds groups and members without removing anything, so callers first delete what is to be
// replaced. The member is bound first and the group name second, as kInsertFriendGroupMember lists
// its columns.
bool SqliteMsgStore::InsertFriendGroupsLocked(const char* op, const char* logFormat,
                                              const std::vector<FriendGroupEntry>& groups) {
  for (const FriendGroupEntry& group : groups) {
    STORE_LOG(kLogInfo, op, logFormat, group.name.c_str());
    if (!RunTexts(op, kInsertFriendGroup, {group.name}, false)) return false;
    for (const std::string& member : group.members) {
      if (!RunTexts(op, kInsertFriendGroupMember, {member, group.name}, false)) return false;
    }
  }
  return true;
}

bool SqliteMsgStore::WriteFriendGroupList(const std::vector<FriendGroupEntry>& groups) {
  return Locked("WriteFriendGroupList", Txn::kWrite, [&] {
    if (!ClearFriendGroupListLocked()) return false;
    return InsertFriendGroupsLocked("WriteFriendGroupList", "WriteFriendGroupList: name=%s", groups);
  });
}

// Touches only the groups given, where WriteFriendGroupList replaces them all. The delete comes
// first because the insert alone would only add: group g stored with a and b, then written with b
// and c, would end up with a, b and c.
bool SqliteMsgStore::WriteFriendGroups(const std::vector<FriendGroupEntry>& groups) {
  return Locked("WriteFriendGroups", Txn::kWrite, [&] {
    std::vector<std::string> names;
    names.reserve(groups.size());
    for (const FriendGroupEntry& group : groups) names.push_back(group.name);
    DeleteFriendGroupsLocked(names);
    return InsertFriendGroupsLocked("WriteFriendGroups", "WriteFriendGroups: name=%s", groups);
  });
}

bool SqliteMsgStore::DeleteFriendGroupsLocked(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!RunTexts("DeleteFriendGroups", kDeleteFriendGroup, {name}, false)) return false;
    if (!RunTexts("DeleteFriendGroups", kDeleteFriendGroupMembers, {name}, false)) return false;
  }
  return true;
}

bool SqliteMsgStore::DeleteFriendGroups(const std::vector<std::string>& names) {
  return Locked("DeleteFriendGroups", Txn::kWrite, [&] { return DeleteFriendGroupsLocked(names); });
}

// ---- group infos ----

bool SqliteMsgStore::ReadGroupInfos(const std::vector<std::string>& groupIds, std::vector<GroupCacheInfo>& infos) {
  // One snapshot covers all the lookups, as in ReadUserProfiles, but a group without a row ends
  // this read with false. infos keeps the groups found before it, so a caller should not take a
  // non-empty list for success.
  return Locked("ReadGroupInfos", Txn::kSnapshot, [&] {
    for (const std::string& groupId : groupIds) {
      sqlite3_stmt* stmt = nullptr;
      StmtGuard guard(&stmt);
      if (!Prepare("ReadGroupInfos", kReadGroupInfo, guard, false)) return false;
      BindText(stmt, 1, groupId);
      if (sqlite3_step(stmt) != SQLITE_ROW) {
        STORE_LOG(kLogError, "ReadGroupInfos", "ERROR: SQL step failed: %s", kReadGroupInfo);
        return false;
      }
      STORE_LOG(kLogDebug, "ReadGroupInfos", "ReadGroupInfos, groupid:%s", groupId.c_str());
      infos.push_back(ParseLocalGroupInfoPB(identifier_, ColumnBytes(stmt, 0)));
    }
    return true;
  });
}

bool SqliteMsgStore::ReadGroupInfosAll(std::map<std::string, std::shared_ptr<GroupCacheInfo>>& infos) {
  return Locked("ReadGroupInfosAll", Txn::kNone, [&] {
    sqlite3_stmt* stmt = nullptr;
    StmtGuard guard(&stmt);
    const char* tail = nullptr;
    if (guard.Prepare(*stmts_, db_, kReadGroupInfosAll, &tail) != SQLITE_OK) {
      STORE_LOG(kLogError, "ReadGroupInfosAll", "ERROR: SQL prepare failed: %s -> %s", kReadGroupInfosAll,
                tail != nullptr ? tail : "");
      return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      GroupCacheInfo info = ParseLocalGroupInfoPB(identifier_, ColumnBytes(stmt, 0));
      // Copied out before info is moved from; info.group passed in the same call could already be
      // empty when emplace uses it. A group already in infos keeps its entry.
      const std::string groupId = info.group;
      infos.emplace(groupId, std::make_shared<GroupCacheInfo>(std::move(info)));
    }
    STORE_LOG(kLogDebug, "ReadGroupInfosAll", "ReadGroupInfosAll, total %d", static_cast<int>(infos.size()));
    if (rc != SQLITE_DONE) {
      STORE_LOG(kLogError, "ReadGroupInfosAll", "ERROR: SQL step failed: %s -> %d:%s", kReadGroupInfosAll, rc,
                tail != nullptr ? tail : "");
      return false;
    }
    return true;
  });
}

// Each row is replaced as a whole and nothing of the old blob is merged in, so a caller that
// changed one field has to pass the full info.
bool SqliteMsgStore::WriteGroupInfos(const std::vector<GroupCacheInfo>& infos) {
  return Locked("WriteGroupInfos", Txn::kWrite, [&] {
    for (const GroupCacheInfo& info : infos) {
      STORE_LOG(kLogDebug, "WriteGroupInfos", "WriteGroupInfos, groupid:%s", info.group.c_str());
      if (!RunTexts("WriteGroupInfos", kWriteGroupInfo, {info.group, BuildLocalGroupInfoPB(identifier_, info)}, false)) {
        return false;
      }
    }
    return true;
  });
}

bool SqliteMsgStore::DeleteGroupInfos(const std::vector<std::string>& groupIds) {
  return Locked("DeleteGroupInfos", Txn::kWrite, [&] {
    for (const std::string& groupId : groupIds) {
      STORE_LOG(kLogDebug, "DeleteGroupInfos", "delete group info %s", groupId.c_str());
      if (!RunTexts("DeleteGroupInfos", kDeleteGroupInfo, {groupId}, false)) return false;
    }
    return true;
  });
}

// Removes the infos only; the option rows with the group sequences and the custom tags stay.
bool SqliteMsgStore::ClearGroupInfos() {
  STORE_LOG(kLogDebug, "ClearGroupInfos", "groupinfo clear up...");
  return Locked("ClearGroupInfos", Txn::kWrite, [&] { return RunSimple("ClearGroupInfos", kClearGroupInfos, false); });
}

}  // namespace imcore
