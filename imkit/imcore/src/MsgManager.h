// MsgManager: one signed-in user's message manager. It owns the user's
// "Task" queue (every task of the user runs there), the "IO" queue (store
// work) and the message store once Init has run.
//
// This is the part of the manager that the core's runtime and the message
// objects rely on: its queues, its store, the sign-in identifier, the sync
// cookie, the conversations and the two sequence tables, and the plain
// store writes behind the message handle and the conversations. Reading,
// sending, history, sync, long polling and the server side of deletions
// join it with the message subsystem.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace corvane::im::im_service::msg_common {
class Msg;
}

namespace imcore {

class C2CReadTimeTable;
class GroupSeqTable;
class Msg;
class MsgStore;
class SessionCache;
class TaskQueue;

class MsgManager {
 public:
  using ReadyFn = std::function<void()>;
  using ErrorFn = std::function<void(int, const std::string&)>;

  explicit MsgManager(std::string identifier);
  // Stops the "Task" queue, then the "IO" queue, then drops the store.
  virtual ~MsgManager();
  MsgManager(const MsgManager&) = delete;
  MsgManager& operator=(const MsgManager&) = delete;

  // True once Init has loaded the store.
  bool IsInit() const { return inited_.load(); }
  // Creates the "IO" and "Task" queues and the store (the storage-less one
  // when storage is disabled), then loads the store on the "IO" queue and
  // calls onReady there. False when the store cannot be opened.
  bool Init(bool storageDisabled, ReadyFn onReady, ErrorFn onError);

  // Append to the "Task" / "IO" queue; false while the queue does not exist.
  bool PostTask(std::function<void()> job);
  bool PostIOTask(std::function<void()> job);

  // The identifier of the last successful set-up (empty at first).
  const std::string& login_identifier() const { return loginIdentifier_; }
  void set_login_identifier(const std::string& identifier) { loginIdentifier_ = identifier; }

  // The cookie from which the message sync continues.
  std::string sync_cookie() const;
  void set_sync_cookie(const std::string& cookie);
  void ClearSyncCookie();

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

  std::shared_ptr<MsgStore> GetMsgStore() const;
  const std::string& identifier() const { return identifier_; }

  // The conversations and the one-to-one read-time table; while Init has
  // not made them, one process-wide empty instance each.
  SessionCache* GetSessionMgr();
  C2CReadTimeTable* GetC2CReadedTimeMap();
  // The group sequence table, null before Init (see GetGroupSeqCache).
  GroupSeqTable* group_seq_table() { return groupSeqs_.get(); }

  // Queues the write of the message's record on the "IO" queue.
  virtual void StoreMsg(const Msg& msg);
  // Writes the message and rebuilds the time line: 0, or -1 before Init.
  virtual int SaveMsg(const Msg& msg);
  // Rewrites the stored row that had `previousSeq` with the message's seq.
  virtual void UpdateSeq(const Msg& msg, uint64_t previousSeq);
  // Deletes the message's stored row: 0, or -1 before Init.
  virtual int DeleteOneMsg(const Msg& msg);
  // Drops the conversation from memory and the store; false before Init.
  virtual bool DeleteLocalSession(int type, const std::string& sid);
  // DeleteLocalSession, then the server's recent-contact entry through the
  // message protocol object (not built yet: "sdk not login", false).
  virtual bool DeleteSession(int type, const std::string& sid);
  // Forgets the group's message cookie and sequence entries.
  virtual void ClearGroupCookie(const std::string& groupId);
  // Long polling of chat-room groups (not built yet: nothing, false).
  virtual bool JoinLongPollingGroup(const std::string& groupId, const std::string& key);
  virtual bool QuitLongPollingGroup(const std::string& groupId);
  virtual bool IsInLongPollingGroup(const std::string& groupId);
  // Re-sorts the conversations by activity time.
  virtual void UpdateTimeLine();

  // Pushed messages, handed on by the user's push dispatch; none of them
  // waits for the server. (Not built yet: each only logs "sdk not login".)
  using PushedMsg = corvane::im::im_service::msg_common::Msg;
  virtual void OnPushSelfSyncNotify(const PushedMsg& msg);
  virtual void OnPushNotify(const PushedMsg& msg);
  virtual void OnPushC2CNotify(const PushedMsg& msg);
  virtual void OnOnlineMsgPush(const PushedMsg& msg);
  virtual void OnC2CSyncPush(const PushedMsg& msg);

 private:
  bool PostStoreJob(const char* caller, std::function<void(MsgStore&)> job);

  std::string identifier_;
  std::string loginIdentifier_;
  mutable std::mutex mutex_;
  std::string syncCookie_;
  std::shared_ptr<MsgStore> store_;
  std::unique_ptr<SessionCache> sessions_;
  std::unique_ptr<GroupSeqTable> groupSeqs_;
  std::unique_ptr<C2CReadTimeTable> c2cReadTimes_;
  std::unique_ptr<TaskQueue> ioQueue_;
  std::unique_ptr<TaskQueue> taskQueue_;
  std::atomic<bool> inited_{false};
};

}  // namespace imcore
