// MsgManager: one signed-in user's message manager. It owns the user's
// "Task" queue (every task of the user runs there), the "IO" queue (store
// work) and the message store once Init has run.
//
// This is the part of the manager that the core's runtime relies on: its
// queues, its store, the sign-in identifier and the sync cookie. The
// message cache, sessions, sending, history and sync join it with the
// message subsystem.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace imcore {

class MsgStore;
class TaskQueue;

class MsgManager {
 public:
  using ReadyFn = std::function<void()>;
  using ErrorFn = std::function<void(int, const std::string&)>;

  explicit MsgManager(std::string identifier);
  // Stops the "Task" queue, then the "IO" queue, then drops the store.
  ~MsgManager();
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

 private:
  bool PostStoreJob(const char* caller, std::function<void(MsgStore&)> job);

  std::string identifier_;
  std::string loginIdentifier_;
  mutable std::mutex mutex_;
  std::string syncCookie_;
  std::shared_ptr<MsgStore> store_;
  std::unique_ptr<TaskQueue> ioQueue_;
  std::unique_ptr<TaskQueue> taskQueue_;
  std::atomic<bool> inited_{false};
};

}  // namespace imcore
