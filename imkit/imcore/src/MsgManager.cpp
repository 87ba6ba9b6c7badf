#include "imkit/imcore/src/MsgManager.h"

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/FakeMsgStore.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/TaskQueue.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"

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
  if (!sessions_) sessions_ = std::make_unique<SessionCache>(identifier_);
  if (!groupSeqs_) groupSeqs_ = std::make_unique<GroupSeqTable>();
  if (!c2cReadTimes_) c2cReadTimes_ = std::make_unique<C2CReadTimeTable>();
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

SessionCache* MsgManager::GetSessionMgr() {
  if (sessions_) return sessions_.get();
  static SessionCache fallback("");
  return &fallback;
}

C2CReadTimeTable* MsgManager::GetC2CReadedTimeMap() {
  if (c2cReadTimes_) return c2cReadTimes_.get();
  static C2CReadTimeTable fallback;
  return &fallback;
}

void MsgManager::StoreMsg(const Msg& msg) {
  if (!ioQueue_) {
    IMCORE_LOGW("io_task_queue is nullptr");
    return;
  }
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  if (!node) return;
  std::shared_ptr<MsgStore> store = GetMsgStore();
  ioQueue_->Post([store, node] {
    if (!store) {
      IMCORE_LOGE("msg_store is null");
      return;
    }
    store->WriteMsg(*node);
  });
}

int MsgManager::SaveMsg(const Msg& msg) {
  if (!IsInit()) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return -1;
  }
  StoreMsg(msg);
  UpdateTimeLine();
  return 0;
}

void MsgManager::UpdateSeq(const Msg& msg, uint64_t previousSeq) {
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  if (!node) return;
  PostStoreJob(__FUNCTION__,
               [node, previousSeq](MsgStore& store) { store.UpdateSeq(*node, previousSeq); });
}

int MsgManager::DeleteOneMsg(const Msg& msg) {
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  std::shared_ptr<SessionNode> session = node ? node->GetSessionNode() : nullptr;
  if (!session) return -1;
  const SessionType type = static_cast<SessionType>(session->type());
  const std::string sid = session->sid();
  return PostStoreJob(__FUNCTION__,
                      [type, sid, node](MsgStore& store) { store.DeleteOneMsgs(type, sid, *node); })
             ? 0
             : -1;
}

bool MsgManager::DeleteLocalSession(int type, const std::string& sid) {
  if (!sessions_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return false;
  }
  sessions_->Remove(type, sid);
  return PostStoreJob(__FUNCTION__, [type, sid](MsgStore& store) {
    store.DeleteSession(static_cast<SessionType>(type), sid);
  });
}

bool MsgManager::DeleteSession(int type, const std::string& sid) {
  if (!DeleteLocalSession(type, sid)) return false;
  // The recent-contact deletion needs the message protocol object, which
  // the message subsystem builds.
  IMCORE_LOGE("%s", kTextSdkNotLogin);
  return false;
}

void MsgManager::ClearGroupCookie(const std::string& groupId) {
  if (groupSeqs_) groupSeqs_->Erase(groupId);
}

bool MsgManager::JoinLongPollingGroup(const std::string& /*groupId*/, const std::string& /*key*/) {
  return false;
}

bool MsgManager::QuitLongPollingGroup(const std::string& /*groupId*/) { return false; }

bool MsgManager::IsInLongPollingGroup(const std::string& /*groupId*/) { return false; }

void MsgManager::UpdateTimeLine() {
  if (!sessions_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return;
  }
  sessions_->UpdateTimeLine();
}

// The fetch and sync of pushed messages join the manager with the message
// subsystem; until then a push is only noted.
void MsgManager::OnPushSelfSyncNotify(const PushedMsg&) { IMCORE_LOGE("%s", kTextSdkNotLogin); }
void MsgManager::OnPushNotify(const PushedMsg&) { IMCORE_LOGE("%s", kTextSdkNotLogin); }
void MsgManager::OnPushC2CNotify(const PushedMsg&) { IMCORE_LOGE("%s", kTextSdkNotLogin); }
void MsgManager::OnOnlineMsgPush(const PushedMsg&) { IMCORE_LOGE("%s", kTextSdkNotLogin); }
void MsgManager::OnC2CSyncPush(const PushedMsg&) { IMCORE_LOGE("%s", kTextSdkNotLogin); }

}  // namespace imcore
