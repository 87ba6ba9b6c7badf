#include "imkit/imcore/src/MsgManager.h"

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/FakeMsgStore.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/TaskQueue.h"

namespace imcore {

MsgManager::MsgManager(std::string identifier) : identifier_(std::move(identifier)) {}

MsgManager::~MsgManager() {
  taskQueue_.reset();
  ioQueue_.reset();
}

bool MsgManager::Init(bool storageDisabled, ReadyFn onReady, ErrorFn /*onError*/) {
  std::shared_ptr<MsgStore> store;
  if (storageDisabled) store = std::make_shared<FakeMsgStore>();
  // The on-disk store joins with the message subsystem; until then a core
  // with storage enabled has no store that could be opened.
  if (!store) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    store_ = store;
  }
  if (!ioQueue_) ioQueue_ = std::make_unique<TaskQueue>("IO", -1);
  if (!taskQueue_) taskQueue_ = std::make_unique<TaskQueue>("Task", -1);
  ioQueue_->Post([this, onReady = std::move(onReady)] {
    inited_ = true;
    if (onReady) onReady();
  });
  return true;
}

bool MsgManager::PostTask(std::function<void()> job) {
  if (!taskQueue_) return false;
  taskQueue_->Post(std::move(job));
  return true;
}

bool MsgManager::PostIOTask(std::function<void()> job) {
  if (!ioQueue_) return false;
  ioQueue_->Post(std::move(job));
  return true;
}

std::string MsgManager::sync_cookie() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return syncCookie_;
}

void MsgManager::set_sync_cookie(const std::string& cookie) {
  std::lock_guard<std::mutex> lock(mutex_);
  syncCookie_ = cookie;
}

void MsgManager::ClearSyncCookie() { set_sync_cookie(std::string()); }

std::shared_ptr<MsgStore> MsgManager::GetMsgStore() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return store_;
}

bool MsgManager::PostStoreJob(const char* caller, std::function<void(MsgStore&)> job) {
  std::shared_ptr<MsgStore> store = GetMsgStore();
  if (!ioQueue_ || !store) {
    if (LogGateOpen(kLogError)) LOGGER_FORMAT(kLogError, __FILE__, caller, __LINE__, "%s", kTextSdkNotLogin);
    return false;
  }
  ioQueue_->Post([store, job = std::move(job)] { job(*store); });
  return true;
}

bool MsgManager::FixStorage() {
  return PostStoreJob(__FUNCTION__, [](MsgStore& store) { store.FixStorage(); });
}

bool MsgManager::DeleteGroupMsgs(const std::string& groupId, uint32_t firstSeq, uint32_t lastSeq) {
  return PostStoreJob(__FUNCTION__, [groupId, firstSeq, lastSeq](MsgStore& store) {
    store.DeleteGroupMsgs(groupId, firstSeq, lastSeq);
  });
}

void MsgManager::StoreGroupMsgLatestSeq(const std::string& groupId, uint64_t seq) {
  PostStoreJob(__FUNCTION__,
               [groupId, seq](MsgStore& store) { store.WriteGroupMsgLatestSeq(groupId, seq); });
}

void MsgManager::StoreGroupMsgReadedSeq(const std::string& groupId, uint64_t seq) {
  PostStoreJob(__FUNCTION__,
               [groupId, seq](MsgStore& store) { store.WriteGroupMsgReadedSeq(groupId, seq); });
}

void MsgManager::StoreC2CMsgSeq(const std::string& peer, uint64_t time) {
  PostStoreJob(__FUNCTION__, [peer, time](MsgStore& store) { store.WriteC2CMsgSeq(peer, time); });
}

}  // namespace imcore
