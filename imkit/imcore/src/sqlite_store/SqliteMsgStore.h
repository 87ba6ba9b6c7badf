// SqliteMsgStore: a signed-in user's message store in one SQLite database
// file (write-ahead log): eight tables for sessions, messages, named
// options, friends, user profiles, friend groups and their members, and
// cached group infos. The message manager creates and opens it, owns it
// through a shared handle and calls it from the user's "IO" queue; the group
// side and the friend cache call the same object.
//
// Every operation runs under the store's mutex and, when it writes, inside
// one SQLite transaction: a statement that fails keeps the effects of the
// statements before it (and the operation answers false), while a process
// that dies inside an operation leaves nothing of it in the file. A
// message row the disk refused (a full disk) is kept and written again at
// the next message write that succeeds and at the stop. Every
// statement is a constant text with bound parameters, compiled once per
// connection and reused (the transaction controls too).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "imkit/imcore/src/MsgStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace imcore {

namespace pb {
class Msg;
}  // namespace pb

class StmtCache;
class StmtGuard;

class SqliteMsgStore final : public MsgStore {
 public:
  SqliteMsgStore();
  // Closes the connection under the mutex.
  ~SqliteMsgStore() override;
  SqliteMsgStore(const SqliteMsgStore&) = delete;
  SqliteMsgStore& operator=(const SqliteMsgStore&) = delete;

  // Why a store was not opened when its files are damaged.
  struct OpenDamage {
    bool found = false;
    // The store file itself (else only its write-ahead log and index).
    bool store = false;
    std::string why;
  };

  // Opens (creating when missing) the database at `path` for `identifier`,
  // creates the eight tables and the message table's indexes (also in a
  // file that an earlier build made without them) and turns on the
  // write-ahead log. Files that do not read whole (checked before the
  // open, then by PRAGMA quick_check) are not opened: `damage` says which
  // and why. On failure the connection is closed again, so that a later
  // Open on this object starts clean.
  bool Open(const std::string& identifier, const std::string& path, OpenDamage* damage = nullptr);
  // Folds the write-ahead log into the store file and empties it, after
  // writing the message rows the disk refused before; also at a normal
  // exit of the process and when the store closes.
  bool Checkpoint();

  bool ReadOption(const std::string& name, std::string& value) override;
  bool ReadSessions(std::vector<std::shared_ptr<SessionNode>>& sessions) override;
  bool ReadMsgs(const std::shared_ptr<SessionNode>& session, uint32_t count, std::vector<Msg>& msgs, const MsgNode* anchor, bool older) override;
  bool WriteOption(const std::string& name, const std::string& value) override;
  bool WriteMsg(const MsgNode& msg) override;
  bool UpdateSeq(const MsgNode& msg, uint64_t previousSeq) override;
  bool ReadAllMsgSeq(GroupSeqTable& groupSeqs, C2CReadTimeTable& c2cReadTimes) override;
  bool ReadGroupMsgLatestSeq(const std::string& groupId, uint64_t& seq) override;
  bool WriteGroupMsgLatestSeq(const std::string& groupId, uint64_t seq) override;
  bool WriteGroupMsgReadedSeq(const std::string& groupId, uint64_t seq) override;
  bool WriteC2CMsgSeq(const std::string& peer, uint64_t value) override;
  bool ReportReaded(const std::shared_ptr<SessionNode>& session, uint32_t time) override;
  bool ReportReaded(const MsgNode& msg) override;
  bool UpdateUnreadNum(const std::shared_ptr<SessionNode>& session) override;
  bool DeleteSession(SessionType type, const std::string& sid) override;
  bool DeleteGroupMsgs(const std::string& groupId, uint32_t firstSeq, uint32_t lastSeq) override;
  bool DeleteOneMsgs(SessionType type, const std::string& sid, const MsgNode& msg) override;
  bool DeleteC2CMsgs(const std::string& peer, uint32_t fromTime, uint32_t fromRand, uint32_t toTime, uint32_t toRand) override;
  bool DeleteSystemMsgs(const std::string& sid, uint32_t fromTime, uint32_t fromRand, uint32_t toTime, uint32_t toRand) override;
  bool FixStorage() override;
  bool ReadMsgsRecentTime(std::vector<MsgDupKey>& keys, uint32_t seconds) override;
  bool CheckMessageExist(SessionType type, const std::string& sid, uint64_t seq, uint64_t rand, int64_t time, bool isSelf) override;
  bool ReadFriendListLatestTime(uint64_t& value) override;
  bool WriteFriendListLatesTime(uint64_t value) override;
  bool ReadFriendListLatestSeq(uint64_t& value) override;
  bool WriteFriendListLatestSeq(uint64_t value) override;
  bool ReadFriendGroupLatestSeq(uint64_t& value) override;
  bool WriteFriendGroupLatestSeq(uint64_t value) override;
  bool ReadFriendProfileFlags(uint64_t& flags) override;
  bool WriteFriendProfileFlags(uint64_t flags) override;
  bool ReadFriendCustom(std::set<std::string>& custom) override;
  bool WriteFriendCustom(const std::vector<std::string>& custom) override;
  bool ReadFriendList(std::map<std::string, FriendProfile>& friends) override;
  bool WriteFriendList(const std::vector<std::string>& identifiers) override;
  bool ClearFriendList() override;
  bool AddFriend(const FriendProfile& profile) override;
  bool DeleteFriend(const std::string& identifier) override;
  bool ReadUserProfiles(const std::vector<std::string>& identifiers, std::vector<FriendProfile>& profiles) override;
  bool WriteUserProfiles(const std::vector<FriendProfile>& profiles) override;
  bool DeleteUserProfiles(const std::vector<std::string>& identifiers) override;
  bool ClearUserProfiles() override;
  bool ReadFriendGroupList(std::map<std::string, FriendGroupEntry>& groups) override;
  bool WriteFriendGroupList(const std::vector<FriendGroupEntry>& groups) override;
  bool ClearFriendGroupList() override;
  bool WriteFriendGroups(const std::vector<FriendGroupEntry>& groups) override;
  bool DeleteFriendGroups(const std::vector<std::string>& names) override;
  bool ReadFriendConsistency(bool& consistent) override;
  bool WriteFriendConsistency(bool consistent) override;
  bool ReadGroupInfos(const std::vector<std::string>& groupIds, std::vector<GroupCacheInfo>& infos) override;
  bool ReadGroupInfosAll(std::map<std::string, std::shared_ptr<GroupCacheInfo>>& infos) override;
  bool WriteGroupInfos(const std::vector<GroupCacheInfo>& infos) override;
  bool DeleteGroupInfos(const std::vector<std::string>& groupIds) override;
  bool ClearGroupInfos() override;
  bool WriteGroupInfoFlags(uint64_t& flags) override;
  bool ReadGroupInfoFlags(uint64_t& flags) override;
  bool WriteGroupInfoCustomTags(const std::vector<std::string>& tags) override;
  bool ReadGroupInfoCustomTags(std::vector<std::string>& tags) override;
  bool WriteMemberInfoFlags(uint64_t& flags) override;
  bool ReadMemberInfoFlags(uint64_t& flags) override;
  bool WriteMemberInfoCustomTags(const std::vector<std::string>& tags) override;
  bool ReadMemberInfoCustomTags(std::vector<std::string>& tags) override;
  // The conversations and their pages in one read snapshot.
  bool ReadSessionsAndPages(uint32_t count, const MsgNode* groupAnchor, const MsgNode* otherAnchor,
                            std::vector<std::shared_ptr<SessionNode>>& sessions,
                            std::vector<std::vector<Msg>>& pages) override;

  // Remove a conversation's sequence options; DeleteSession runs them under
  // its own lock and transaction.
  bool DeleteGroupMsgSeq(const std::string& groupId);
  bool DeleteC2CMsgSeq(const std::string& peer);

  // Called inside the composite writes between their statements ("WriteMsg"
  // after the session row, "WriteFriendList" after the clearing stage), with
  // the stage's name; tests kill a writer there.
  using StageHook = std::function<void(const char* stage)>;
  void SetStageHookForTesting(StageHook hook);

 private:
  bool ReadOptionLocked(const std::string& name, std::string& value);
  bool WriteOptionLocked(const char* op, const std::string& name, const std::string& value);
  bool ReportReadedLocked(const std::shared_ptr<SessionNode>& session, uint32_t time);
  bool ReadSessionsLocked(std::vector<std::shared_ptr<SessionNode>>& sessions);
  // A page older (or newer) than `last` (none: from the newest end).
  bool ReadMsgsLocked(const std::shared_ptr<SessionNode>& session, uint32_t count, std::vector<Msg>& msgs,
                      const pb::Msg* last, bool older);
  bool ClearFriendListLocked();
  bool WriteUserProfilesLocked(const std::vector<FriendProfile>& profiles);
  bool ClearFriendGroupListLocked();
  bool DeleteFriendGroupsLocked(const std::vector<std::string>& names);
  bool InsertFriendGroupsLocked(const char* op, const char* logFormat, const std::vector<FriendGroupEntry>& groups);
  bool ReadTagsLocked(const char* op, const char* sql, const char* logFormat,
                      std::vector<std::string>& tags);
  bool ReadDecimalOption(const char* op, const char* name, uint64_t& value);
  bool WriteDecimalOption(const char* op, const char* name, uint64_t value, bool hex);
  void WriteTags(const char* op, const char* prefix, const char* logFormat,
                 const std::vector<std::string>& tags);

  // One statement with no parameters and no rows, logged with `op` as the
  // operation's name in the rc-carrying forms when `withRc`.
  bool RunSimple(const char* op, const char* sql, bool withRc);
  // One statement whose parameters are all texts, bound in order.
  bool RunTexts(const char* op, const char* sql, std::initializer_list<std::string> texts, bool withRc);
  // One delete of the message table: the sid, then the numbers, in order.
  bool RunDelete(const char* op, const char* sql, const std::string& sid, std::initializer_list<int64_t> numbers,
                 const char* stepFailure);
  // Puts the connection's compiled form of `sql` (one of the constant
  // statement texts) into the guard; a statement that does not compile is
  // logged.
  bool Prepare(const char* op, const char* sql, StmtGuard& guard, bool withRc);
  // Steps one transaction-control statement; answers SQLITE_OK when done.
  int RunControl(const char* sql);
  void CloseLocked();
  // A failed statement's code, told to StorageTrouble when the disk
  // refused the write.
  void WriteRefusedLocked(int rc);
  void StepFailed(const char* op, const char* sql, int rc, bool withRc);
  void Stage(const char* stage);

  // How an operation runs under the mutex: one statement that only reads
  // needs no transaction; several reads share one snapshot; writes take the
  // write lock at once.
  enum class Txn { kNone, kSnapshot, kWrite };
  // Runs `body` under the mutex, inside one transaction unless kNone; the
  // transaction commits whatever `body` answers, so earlier statements of a
  // failed operation stay.
  // `refused`, when given, is set when the disk refused the operation's
  // writes.
  bool Locked(const char* op, Txn txn, const std::function<bool()>& body, bool* refused = nullptr);
  // One message row; `refused` set when the disk refused it.
  bool WriteMsgRow(const MsgNode& node, bool* refused);
  // Writes the rows the disk refused before, keeping those it refuses again.
  void RetryRefusedMsgs();

  sqlite3* db_ = nullptr;
  std::unique_ptr<StmtCache> stmts_;  // the statements of db_
  std::mutex mutex_;
  std::string identifier_;
  std::string path_;
  StageHook stageHook_;
  // The message rows the disk refused, by their key, newest form each
  // (under mutex_): written at the next message write that succeeds and at
  // a checkpoint (the stop).
  std::map<std::string, std::shared_ptr<const MsgNode>> refusedMsgs_;
};

}  // namespace imcore
