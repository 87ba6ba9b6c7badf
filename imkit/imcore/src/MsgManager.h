// MsgManager: one signed-in user's message manager. It owns the user's
// conversations, the message store, the "IO" queue (every store job, in
// posting order) and the "Task" queue (every task of the user), the group
// sequence and one-to-one read-time tables, the duplicate filter, the
// message protocol object and the long-polling manager.
//
// Init opens (or recovers) the store and loads the conversations with their
// newest messages; sync and push results are applied by ProcSyncMsgsResult
// and announced to the user's listener on the main thread. Operations whose
// member is missing (before Init, or after Init gave up) do no work and
// report "sdk not login".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imsvc_msg_common.pb.h"
#include "msg.pb.h"

namespace imcore {

class C2CReadTimeTable;
class GroupSeqTable;
class LongPollingManager;
class Msg;
class MsgDupCache;
class MsgNode;
class MsgProto;
class MsgStore;
class SessionCache;
class SessionNode;
class TaskQueue;
struct GroupListItem;

// Messages of each conversation that the load puts into its cache.
inline constexpr uint32_t kLoadMsgsPerSession = 10;
// Store option of the one-to-one sync cookie.
inline constexpr const char* kCookieOption = "Cookie";

class MsgManager {
 public:
  using ReadyFn = std::function<void()>;
  using ErrorFn = std::function<void(int, const std::string&)>;
  using MsgsFn = std::function<void(std::vector<Msg>&)>;
  using ServerMsg = corvane::im::im_service::msg_common::Msg;

  explicit MsgManager(std::string identifier);
  // Stops the "Task" queue, then the "IO" queue, then every long-polling
  // loop, then drops the rest.
  virtual ~MsgManager();
  MsgManager(const MsgManager&) = delete;
  MsgManager& operator=(const MsgManager&) = delete;

  // True once the load that Init started has succeeded.
  bool IsInit() const { return inited_.load(); }
  // Makes the members and opens the store ("%s/%s_v4.msgstore" in the
  // core's data folder; a file that does not open is moved aside to
  // "%s/%s_v4.backup_%u" and a new one made), then loads it on the "IO"
  // queue; onReady (on the main thread) follows the load. False, with no
  // callback, when the store cannot be opened.
  bool Init(bool storageDisabled, ReadyFn onReady, ErrorFn onError);
  // Loads the store on "IO"; the callbacks run on the main thread.
  void LoadFromStore(ReadyFn onReady, ErrorFn onError);
  // The load itself; on the "IO" queue only.
  bool DoLoadFromStore();

  // Append to the "Task" / "IO" queue; false while the queue does not exist.
  bool PostTask(std::function<void()> job);
  bool PostIOTask(std::function<void()> job);
  // Stops the "Task" queue, then the "IO" queue, each once its running job
  // has ended; later posts are dropped. The user calls it before the parts
  // that those jobs reach are destroyed.
  void StopQueues();

  // The identifier of the last successful set-up (empty at first).
  const std::string& login_identifier() const { return loginIdentifier_; }
  void set_login_identifier(const std::string& identifier) { loginIdentifier_ = identifier; }

  // The cookie from which the message sync continues.
  std::string sync_cookie() const;
  void set_sync_cookie(const std::string& cookie);
  void ClearSyncCookie();
  // Queues the write of the cookie as the store option "Cookie".
  void StoreCookie();

  // Posts the store's repair to the "IO" queue; false without one.
  bool FixStorage();
  // Posts the deletion of the group's stored messages with sequence numbers
  // in [first, last]; false without an "IO" queue.
  bool DeleteGroupMsgs(const std::string& groupId, uint32_t firstSeq, uint32_t lastSeq);
  // Queue the writes of a group's latest / read sequence number and of a
  // peer's read time.
  void StoreGroupMsgLatestSeq(const std::string& groupId, uint64_t seq);
  void StoreGroupMsgReadedSeq(const std::string& groupId, uint64_t seq);
  void StoreC2CMsgSeq(const std::string& peer, uint64_t time);
  // Merges the group list's sequences into the table; true when an entry
  // changed.
  bool UpdateGroupMsgSeqs(const std::vector<GroupListItem>& items);

  // The store handle; empty before Init (see imcore::GetMsgStore).
  std::shared_ptr<MsgStore> GetMsgStore() const;
  const std::string& identifier() const { return identifier_; }

  // The conversations and the one-to-one read-time table; while Init has
  // not made them, one process-wide empty instance each.
  SessionCache* GetSessionMgr();
  C2CReadTimeTable* GetC2CReadedTimeMap();
  // The group sequence table, null before Init (see GetGroupSeqCache).
  GroupSeqTable* group_seq_table() { return groupSeqs_.get(); }
  // The duplicate filter, null before Init.
  MsgDupCache* msg_dup_cache() { return dupCache_.get(); }

  // Queues the write of the message's record on the "IO" queue.
  virtual void StoreMsg(const Msg& msg);
  // Writes the message, rebuilds the time line and enters the message into
  // the duplicate filter: 0, or -1 before Init.
  virtual int SaveMsg(const Msg& msg);
  // The same with the store's answer: `stored` runs on the "IO" queue with
  // whether the row was written. False (and `stored` never runs) before
  // Init.
  bool SaveMsg(const Msg& msg, std::function<void(bool written)> stored);
  // Whether the store could not be read when this manager opened it and
  // was set aside (the history on this device starts empty); true once.
  bool TakeStoreReset() { return storeReset_.exchange(false); }
  // Rewrites the stored row that had `previousSeq` with the message's seq.
  virtual void UpdateSeq(const Msg& msg, uint64_t previousSeq);
  // Deletes the message's stored row: 0 (also when it has no conversation
  // left), or -1 before Init.
  virtual int DeleteOneMsg(const Msg& msg);
  // Drops the conversation from memory and its row and sequence options
  // from the store; false before Init.
  virtual bool DeleteLocalSession(int type, const std::string& sid);
  // DeleteLocalSession, then the server's recent-contact entry.
  virtual bool DeleteSession(int type, const std::string& sid);
  // Deletes the conversation's stored messages up to and including `last`
  // (all without one); the callbacks run on the "IO" queue. False when
  // nothing was queued.
  bool DeleteLocalMsgs(int type, const std::string& sid, const Msg& last, ReadyFn onSuccess,
                       ErrorFn onError);
  // Forgets the group's seq window and sequence entry.
  virtual void ClearGroupCookie(const std::string& groupId);
  // Marks the conversation read up to the message in the store, then tells
  // the server unless the conversation's read reports are switched off.
  void ReportReaded(const Msg& msg, ReadyFn onSuccess, ErrorFn onError);
  // Marks the conversation read up to `readTime` in the store, at once.
  void FixReadedInStore(const std::shared_ptr<SessionNode>& session, uint64_t readTime);

  // Long polling of chat-room groups; works from construction.
  virtual void JoinLongPollingGroup(const std::string& groupId, const std::string& key);
  virtual void QuitLongPollingGroup(const std::string& groupId);
  virtual bool IsLongPollingGroup(const std::string& groupId);
  // Re-sorts the conversations by activity time.
  virtual void UpdateTimeLine();

  // One page of a conversation, older than `last` (newest first; the newest
  // messages without one): the cache first, the rest from the store on the
  // "IO" queue. The page reaches onSuccess on the main thread; a store that
  // fails gives 6005 "load message failed." there; without an "IO" queue
  // (before Init) onError gets 6014 "sdk not login" at once.
  void GetMsgsInternal(const std::shared_ptr<SessionNode>& session, uint32_t count, const Msg& last,
                       MsgsFn onSuccess, ErrorFn onError);
  // Up to `count` stored messages newer than `last` (oldest first), from
  // the store only; nothing is cached. Without `last` the read fails
  // (6005).
  void GetMsgsForward(const std::shared_ptr<SessionNode>& session, uint32_t count, const Msg& last,
                      MsgsFn onSuccess, ErrorFn onError);
  // Takes a history fetched from the server into the conversations that
  // exist locally and the store, appending every message taken to `msgs`.
  // When the history is not known to be complete, the first message of a
  // conversation is stored only when it is not stored yet, and then with
  // the gap mark: older messages may be missing before it.
  void ProcRambleMsgsResult(const pb::SyncMsgsResult& result, std::vector<Msg>& msgs,
                            bool complete);
  // Whether the store holds a message with exactly these keys; false
  // without a store.
  bool CheckMessageExist(int type, const std::string& sid, uint64_t seq, uint64_t rand,
                         uint64_t time, bool isSelf);

  // Applies one batch of incoming messages (sync, push, long polling), on
  // the user's "Task" queue: the sync tasks apply theirs there, and a push
  // that arrives on another thread posts its batch there with
  // PostSyncMsgsResult, so that two batches of the same message never pass
  // the duplicate check side by side.
  void ProcSyncMsgsResult(const pb::SyncMsgsResult& result, bool store);
  void PostSyncMsgsResult(pb::SyncMsgsResult result, bool store);
  // True when the message was seen before (the filter records it).
  bool CheckDupMsg(const MsgNode& node);

  // Pushed server messages, by the entry points of the push dispatch.
  virtual void OnPushSelfSyncNotify(const ServerMsg& msg);
  virtual void OnPushC2CNotify(const ServerMsg& msg);
  virtual void OnPushNotify(const ServerMsg& msg);
  virtual void OnPushOnlineMsg(const ServerMsg& msg);
  virtual void OnPushC2CMsgSync(const ServerMsg& msg);

 private:
  bool PostStoreJob(const char* caller, std::function<void(MsgStore&)> job);
  // The sequence writes' form: their own texts for no queue and no store.
  void PostSequenceStoreJob(std::function<void(MsgStore&)> job);
  bool OpenSqliteStore();
  void Announce(std::vector<Msg> msgs, bool changed);

  std::string identifier_;
  std::string loginIdentifier_;
  mutable std::mutex mutex_;
  std::string syncCookie_;
  std::unique_ptr<SessionCache> sessions_;
  std::unique_ptr<MsgDupCache> dupCache_;
  std::unique_ptr<MsgProto> msgProto_;
  std::shared_ptr<MsgStore> store_;
  std::unique_ptr<GroupSeqTable> groupSeqs_;
  std::unique_ptr<C2CReadTimeTable> c2cReadTimes_;
  std::unique_ptr<LongPollingManager> longPolling_;
  std::unique_ptr<TaskQueue> ioQueue_;
  std::unique_ptr<TaskQueue> taskQueue_;
  std::atomic<bool> inited_{false};
  std::atomic<bool> storeReset_{false};
  // Expires with the manager; answers queued elsewhere check it first.
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

// The manager's store handle, or one process-wide storage-less store while
// the manager (or its store) does not exist.
std::shared_ptr<MsgStore> GetMsgStore(MsgManager* manager);

}  // namespace imcore
