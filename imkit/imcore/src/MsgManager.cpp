/*
 * Keeps one signed-in user's message state together: the conversation cache, duplicate filter,
 * sequence tables, sync cookie and store. Init must come first, as it creates these parts and the
 * two queues. A push has its tiny ids resolved, is built into a SyncMsgsResult and goes to the
 * "Task" queue, where ProcSyncMsgsResult merges it; store work goes to the "IO" queue and
 * announcements to the main thread. Callbacks that may outlive the manager mostly carry the
 * owner's identifier and look the user up again through UserOf.
 */
#include "imkit/imcore/src/MsgManager.h"

#include <chrono>
#include <set>

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/FakeMsgStore.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/INotify.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/SSOMsgProto.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/TaskQueue.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_task/GroupListItem.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/msg_manager/LongPollingManager.h"
#include "imkit/imcore/src/msg_manager/MsgDupCache.h"
#include "imkit/imcore/src/msg_sync_task/MsgSyncDoResultTask.h"
#include "imkit/imcore/src/msg_sync_task/SyncBusyFlag.h"
#include "imkit/imcore/src/online_msg_task/OnlineMsgTask.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/SqliteFiles.h"
#include "platform/StorageTrouble.h"

namespace imcore {

namespace {

inline constexpr int kErrMsgConversationInvalid = 6004;
inline constexpr const char* kTextMsgConversationInvalid = "msg conversation is invalid";
// The upper bound of a delete "up to the newest".
inline constexpr uint32_t kNoBound = 4294967295u;

// The caller passes its own name because __FUNCTION__ in here would name this helper; for the same
// reason LOGGER_FORMAT is called directly and the gate is tested by hand.
void LogNotLogin(const char* function) {
  if (LogGateOpen(kLogError)) {
    LOGGER_FORMAT(kLogError, __FILE__, function, __LINE__, "%s", kTextSdkNotLogin);
  }
}

uint32_t NowSeconds() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                   plat::Clock::current().wallNow().time_since_epoch())
                                   .count());
}

// The user records of a converter answer, by tiny id.
MsgBuilder::UserMap MapByTinyId(const std::vector<ZELUser>& users) {
  MsgBuilder::UserMap map;
  // If a tiny id occurs twice, the later record replaces the earlier one.
  for (const ZELUser& user : users) map[user.tinyid] = user;
  return map;
}

std::vector<uint64_t> TinyIdsOf(UserImp& user, const MsgBuilder::ServerMsg& msg) {
  // The set drops repeated ids, so an account that appears as both sender and receiver is asked
  // for once. The result is a fresh vector because the converter changes the list it is given.
  std::set<uint64_t> tinyids;
  user.GetMsgBuilder()->GetMsgTinyidList(msg, tinyids);
  return {tinyids.begin(), tinyids.end()};
}

// Wraps a single pushed record in the shape of a sync reply, so that pushes and syncs share
// ProcSyncMsgsResult. No cookie is set, which leaves the user's sync cookie as it is.
pb::SyncMsgsResult OneMessageResult(int type, const std::string& sid, pb::Msg record) {
  pb::SyncMsgsResult result;
  auto* item = result.add_session_msgs();
  item->mutable_session()->set_type(type);
  item->mutable_session()->set_sid(sid);
  *item->add_msgs() = std::move(record);
  return result;
}

// A key above every stored message of a conversation: the largest seq and
// time a page starts from without an anchor, with the rand that such a page
// takes (a group page 0, any other page the largest unsigned 32-bit value).
MsgNode AboveEveryStoredKey(bool group) {
  pb::Msg record;
  record.set_seq(4294967295u);
  record.set_client_time(INT64_MAX);
  record.set_server_time(INT64_MAX);
  record.set_rand(group ? 0u : 4294967295u);
  // The bound belongs to no conversation, hence the empty session pointer.
  return MsgNode(record, std::weak_ptr<SessionNode>());
}

}  // namespace

// Never returns null, unlike the member of the same name: without a manager, or before its store
// is open, the caller gets one FakeMsgStore shared by the whole process.
std::shared_ptr<MsgStore> GetMsgStore(MsgManager* manager) {
  if (manager != nullptr) {
    if (std::shared_ptr<MsgStore> store = manager->GetMsgStore()) return store;
  }
  static const std::shared_ptr<MsgStore> fallback = std::make_shared<FakeMsgStore>();
  return fallback;
}

// longPolling_ reads the member, since the argument has been moved from by then; this needs
// identifier_ to be declared before longPolling_. The other parts wait for Init.
MsgManager::MsgManager(std::string identifier)
    : identifier_(std::move(identifier)),
      longPolling_(std::make_unique<LongPollingManager>(identifier_)) {}

MsgManager::~MsgManager() {
  // Dropped first, so that a ready callback still waiting for the main thread finds the token
  // expired and does not write inited_.
  alive_.reset();
  // A sync of this user that waits for a reply will never hear it.
  if (!identifier_.empty()) SyncBusyFlag::ReleaseFor(identifier_);
  // The queues go before the store, tables and caches, because their jobs reach those through this
  // manager.
  taskQueue_.reset();
  ioQueue_.reset();
  longPolling_.reset();
  c2cReadTimes_.reset();
  groupSeqs_.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Gives up the manager's reference only; a job that copied the shared pointer keeps the store
    // alive until it is done.
    store_.reset();
  }
  msgProto_.reset();
  dupCache_.reset();
  sessions_.reset();
}

// Returns as soon as the load is posted, so true does not mean that the conversations are in the
// cache; onReady tells that. On false neither callback is called, and the parts created so far
// remain.
bool MsgManager::Init(bool storageDisabled, ReadyFn onReady, ErrorFn onError) {
  sessions_ = std::make_unique<SessionCache>(identifier_);
  dupCache_ = std::make_unique<MsgDupCache>();
  msgProto_ = std::make_unique<SSOMsgProto>(identifier_);
  ioQueue_ = std::make_unique<TaskQueue>("IO", -1);
  taskQueue_ = std::make_unique<TaskQueue>("Task", -1);
  groupSeqs_ = std::make_unique<GroupSeqTable>();
  c2cReadTimes_ = std::make_unique<C2CReadTimeTable>();
  if (storageDisabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    store_ = std::make_shared<FakeMsgStore>();
  } else if (!OpenSqliteStore()) {
    return false;
  }

  ReadyFn loaded;
  if (onReady) {
    // The answer runs on the main thread, where the user object (and this
    // manager with it) may have gone or been replaced meanwhile: only a
    // manager still alive is marked ready.
    std::weak_ptr<void> alive = alive_;
    loaded = [this, alive, onReady = std::move(onReady)] {
      // The token guards just the write to this manager; the caller gets its answer in either
      // case.
      if (!alive.expired()) inited_ = true;
      onReady();
    };
  }
  LoadFromStore(std::move(loaded), std::move(onError));
  // Keys of what was stored just before a restart, so that the server's
  // second delivery of them is recognised.
  ioQueue_->Post([this] {
    std::shared_ptr<MsgStore> store = GetMsgStore();
    if (store && dupCache_) dupCache_->LoadRecentKeys(*store);
  });
  return true;
}

// Opens the user's store file and, if that fails, moves the files aside and tries once more. With
// base path "/data" and identifier "ann" the store is "/data/ann_v4.msgstore", and a failed one
// goes to "/data/ann_v4.backup_" plus the current seconds, which keeps backups made at different
// seconds apart.
bool MsgManager::OpenSqliteStore() {
  // The identifier names the store file; one with a separator would place
  // it outside the data folder.
  if (identifier_.find('/') != std::string::npos) {
    IMCORE_LOGE("identifier not usable in a store path: %s", identifier_.c_str());
    return false;
  }
  const std::string dir = IMCoreCtx::GetInstance().GetBasePath();
  const std::string path = string_format("%s/%s_v4.msgstore", dir.c_str(), identifier_.c_str());
  const std::string backup =
      string_format("%s/%s_v4.backup_%u", dir.c_str(), identifier_.c_str(), NowSeconds());
  auto store = std::make_shared<SqliteMsgStore>();
  SqliteMsgStore::OpenDamage damage;
  if (!store->Open(identifier_, path, &damage)) {
    if (damage.found && !damage.store) {
      // The store file reads whole; its log does not: the log goes, the
      // store keeps what it held at its last checkpoint.
      plat::sqlite_files::moveSideFiles(path, backup);
      IMCORE_LOGE("db log damaged (%s): rename it to %s-wal", damage.why.c_str(), backup.c_str());
    } else {
      // The journal files travel with the store file, so that the new
      // store does not replay a stale log.
      plat::FileManager::moveItem(path, backup);
      plat::sqlite_files::moveSideFiles(path, backup);
      IMCORE_LOGE("open db fail: rename it to %s", backup.c_str());
    }
    // The report gives the full path of the store but cuts the backup down to its file name, the
    // part after the last slash.
    plat::StorageTrouble::report("message store " + path + " does not read" +
                                 (damage.found ? " (" + damage.why + ")" : std::string()) + ": set aside as " +
                                 backup.substr(backup.find_last_of('/') + 1) + (damage.store ? "" : "-wal"));
    storeReset_ = true;
    // The second attempt starts without the files moved away. If it fails too, store_ stays unset
    // and Init returns false.
    if (!store->Open(identifier_, path)) return false;
  }
  // The store is published after a successful open, so GetMsgStore never hands out one that is
  // still closed.
  std::lock_guard<std::mutex> lock(mutex_);
  store_ = store;
  return true;
}

// Reads on the "IO" queue and answers on the main thread. The one exception is a call before Init,
// where onError runs at once on the caller's thread.
void MsgManager::LoadFromStore(ReadyFn onReady, ErrorFn onError) {
  if (!ioQueue_) {
    if (onError) onError(kErrNotLoggedIn, kTextSdkNotLogin);
    return;
  }
  const std::string owner = identifier_;
  ioQueue_->Post([this, owner, onReady = std::move(onReady), onError = std::move(onError)] {
    const bool ok = DoLoadFromStore();
    // This closure holds the result and the callbacks but not the manager, which may be gone when
    // the main thread gets to it.
    UserOf(owner)->RunOnMainThread([ok, onReady, onError] {
      if (ok) {
        if (onReady) onReady();
      } else if (onError) {
        onError(kErrLoadMessage, kTextLoadMessage);
      }
    });
  });
}

// Runs on the "IO" queue and fills memory from the store: first the cookie, then the sequence
// tables, then the conversations with their newest page.
bool MsgManager::DoLoadFromStore() {
  std::shared_ptr<MsgStore> store = GetMsgStore();
  if (!store) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return false;
  }
  std::string cookie;
  store->ReadOption(kCookieOption, cookie);
  set_sync_cookie(cookie);
  if (groupSeqs_ && c2cReadTimes_) store->ReadAllMsgSeq(*groupSeqs_, *c2cReadTimes_);
  // Each conversation's newest page is read from above every stored key:
  // the bound a read without an anchor takes, named here so that the read
  // logs no line of its own for each of a heavy user's conversations. The
  // store reads the conversations and their pages in one go.
  const MsgNode aboveGroup = AboveEveryStoredKey(true);
  const MsgNode aboveOther = AboveEveryStoredKey(false);
  std::vector<std::shared_ptr<SessionNode>> sessions;
  std::vector<std::vector<Msg>> pages;
  // The two lists run in parallel: pages[i] belongs to sessions[i]. A false answer ends the load
  // without an error, and the cookie and sequence numbers read above stay in use.
  if (!store->ReadSessionsAndPages(kLoadMsgsPerSession, &aboveGroup, &aboveOther, sessions, pages)) return true;
  if (!sessions_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return false;
  }
  IMCORE_LOGI("read msgs to cache begin");
  size_t cached = 0;
  for (size_t i = 0; i < sessions.size(); ++i) {
    const std::shared_ptr<SessionNode>& session = sessions[i];
    // The page is put into the conversation before the conversation enters the cache, so that
    // other threads do not find it there still empty.
    for (const Msg& msg : pages[i]) session->CacheStoredMsg(msg);
    cached += pages[i].size();
    if (!sessions_->Add(session)) IMCORE_LOGE("MsgManager add session to cache fail!");
  }
  IMCORE_LOGI("read msgs to cache end: %zu conversations, %zu messages", sessions.size(), cached);
  // Once after the whole batch, not per conversation.
  sessions_->UpdateTimeLine();
  return true;
}

// Returns false, and drops the job, until Init has made the queue.
bool MsgManager::PostTask(std::function<void()> job) {
  if (!taskQueue_) return false;
  taskQueue_->Post(std::move(job));
  return true;
}

// The job looks the user up when it runs, so it holds no pointer to this manager. The result is
// moved in, as a sync reply can be large.
void MsgManager::PostSyncMsgsResult(pb::SyncMsgsResult result, bool store) {
  const std::string owner = identifier_;
  PostTask([owner, result = std::move(result), store] {
    UserOf(owner)->GetMsgManager()->ProcSyncMsgsResult(result, store);
  });
}

// Jobs on "Task" post further jobs to "IO" (StoreMsg, StoreCookie), so "Task" is stopped first.
// The queue objects stay, and the null checks elsewhere still pass.
void MsgManager::StopQueues() {
  if (taskQueue_) taskQueue_->Stop();
  if (ioQueue_) ioQueue_->Stop();
}

bool MsgManager::PostIOTask(std::function<void()> job) {
  if (!ioQueue_) return false;
  ioQueue_->Post(std::move(job));
  return true;
}

// Takes mutex_ itself, as do set_sync_cookie and GetMsgStore. The mutex is not recursive, so none
// of them may be called with it held.
std::string MsgManager::sync_cookie() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return syncCookie_;
}

void MsgManager::set_sync_cookie(const std::string& cookie) {
  std::lock_guard<std::mutex> lock(mutex_);
  syncCookie_ = cookie;
}

// Clears the copy in memory; the stored one stays until StoreCookie runs.
void MsgManager::ClearSyncCookie() { set_sync_cookie(std::string()); }

void MsgManager::StoreCookie() {
  if (!ioQueue_) {
    IMCORE_LOGW("ios_task_queue is nullptr");
    return;
  }
  // Copied now, so the job writes the cookie of this call even if a later sync changes it
  // meanwhile.
  const std::string cookie = sync_cookie();
  std::shared_ptr<MsgStore> store = GetMsgStore();
  ioQueue_->Post([store, cookie] {
    if (!store) {
      IMCORE_LOGE("msg_store is null");
      return;
    }
    store->WriteOption(kCookieOption, cookie);
  });
}

// Null until Init has set a store. The caller gets its own reference and can use it without the
// lock.
std::shared_ptr<MsgStore> MsgManager::GetMsgStore() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return store_;
}

// Posts work on the store as it is at the time of the call; the job's reference keeps that store
// open to it even if the manager goes. True means posted, not done: a missing store is noticed,
// and logged under the caller's name, only when the job runs.
bool MsgManager::PostStoreJob(const char* caller, std::function<void(MsgStore&)> job) {
  if (!ioQueue_) {
    LogNotLogin(caller);
    return false;
  }
  std::shared_ptr<MsgStore> store = GetMsgStore();
  const std::string function = caller;
  ioQueue_->Post([store, function, job = std::move(job)] {
    if (!store) {
      LogNotLogin(function.c_str());
      return;
    }
    job(*store);
  });
  return true;
}

// As PostStoreJob, but for callers that expect no answer: failures are logged and nothing is
// returned.
void MsgManager::PostSequenceStoreJob(std::function<void(MsgStore&)> job) {
  if (!ioQueue_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return;
  }
  std::shared_ptr<MsgStore> store = GetMsgStore();
  ioQueue_->Post([store, job = std::move(job)] {
    if (!store) {
      IMCORE_LOGE("msg_store is null");
      return;
    }
    job(*store);
  });
}

bool MsgManager::FixStorage() {
  // __FUNCTION__ stands outside the lambda, where it names this method; inside it would name the
  // lambda's call operator.
  return PostStoreJob(__FUNCTION__, [](MsgStore& store) { store.FixStorage(); });
}

bool MsgManager::DeleteGroupMsgs(const std::string& groupId, uint32_t firstSeq, uint32_t lastSeq) {
  return PostStoreJob(__FUNCTION__, [groupId, firstSeq, lastSeq](MsgStore& store) {
    store.DeleteGroupMsgs(groupId, firstSeq, lastSeq);
  });
}

void MsgManager::StoreGroupMsgLatestSeq(const std::string& groupId, uint64_t seq) {
  if (!ioQueue_) {
    IMCORE_LOGE("io_task_queue is nullptr");
    return;
  }
  std::shared_ptr<MsgStore> store = GetMsgStore();
  ioQueue_->Post([store, groupId, seq] {
    if (!store) {
      IMCORE_LOGE("msg_store is null");
      return;
    }
    store->WriteGroupMsgLatestSeq(groupId, seq);
  });
}

void MsgManager::StoreGroupMsgReadedSeq(const std::string& groupId, uint64_t seq) {
  PostSequenceStoreJob([groupId, seq](MsgStore& store) { store.WriteGroupMsgReadedSeq(groupId, seq); });
}

void MsgManager::StoreC2CMsgSeq(const std::string& peer, uint64_t time) {
  PostSequenceStoreJob([peer, time](MsgStore& store) { store.WriteC2CMsgSeq(peer, time); });
}

bool MsgManager::UpdateGroupMsgSeqs(const std::vector<GroupListItem>& items) {
  bool changed = false;
  GroupSeqTable* table = GetGroupSeqCache(this);
  for (const GroupListItem& item : items) {
    bool latestChanged = false;
    bool readChanged = false;
    // The lambda changes the table's own pair and reports through the two flags; the store jobs
    // are posted afterwards from the resulting pair.
    const GroupSeqTable::SeqPair pair =
        table->GetOrAdd(item.group, [&](GroupSeqTable::SeqPair& p) {
          // Tests for a difference, not for growth: if the table holds 12 and the server says 10,
          // 10 is taken and stored.
          if (p.first != item.latestMsgSeq) {
            p.first = item.latestMsgSeq;
            latestChanged = true;
          }
          if (p.second < item.latestMsgSeq) {
            p.second = item.readSeq;
            readChanged = true;
          }
        });
    if (latestChanged) StoreGroupMsgLatestSeq(item.group, pair.first);
    if (readChanged) StoreGroupMsgReadedSeq(item.group, pair.second);
    changed = changed || latestChanged || readChanged;
  }
  return changed;
}

// Never returns null. Before Init callers get one empty cache that belongs to no user and is
// shared by all managers, so methods that must tell the two cases apart test sessions_ directly.
SessionCache* MsgManager::GetSessionMgr() {
  if (sessions_) return sessions_.get();
  // Never destroyed: the IM core's queues may still ask while the process
  // exits.
  static auto* fallback = new SessionCache("");
  return fallback;
}

C2CReadTimeTable* MsgManager::GetC2CReadedTimeMap() {
  if (c2cReadTimes_) return c2cReadTimes_.get();
  // Never destroyed, as the session fallback above.
  static auto* fallback = new C2CReadTimeTable();
  return fallback;
}

// The job shares the live node and writes the record as it is when the job runs; the SaveMsg
// methods copy it first.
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

// Returns -1 before Init and 0 otherwise, also for a message without a node. The write is only
// posted, so 0 does not say that the row exists; the overload with a callback does.
int MsgManager::SaveMsg(const Msg& msg) {
  if (!ioQueue_ || !sessions_ || !dupCache_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return -1;
  }
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  if (!node) return 0;
  // The record as it is now: the caller goes on changing the shared node
  // (a send applies its reply) while the job waits on the "IO" queue.
  auto snapshot = std::make_shared<const MsgNode>(*node);
  PostStoreJob(__FUNCTION__, [snapshot](MsgStore& store) { store.WriteMsg(*snapshot); });
  UpdateTimeLine();
  // The answer is ignored: the call is made so that the filter knows the key and the server's own
  // delivery of this message counts as a duplicate.
  dupCache_->CheckDupMsg(*node);
  return 0;
}

// Tells the caller whether the row was really written. On false nothing was posted and stored is
// never called; on true it is called on the "IO" queue. It is called without a check, so it must
// not be empty.
bool MsgManager::SaveMsg(const Msg& msg, std::function<void(bool written)> stored) {
  if (!ioQueue_ || !sessions_ || !dupCache_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return false;
  }
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  if (!node) return false;
  auto snapshot = std::make_shared<const MsgNode>(*node);
  std::shared_ptr<MsgStore> store = GetMsgStore();
  ioQueue_->Post([store, snapshot, stored = std::move(stored)] {
    // A missing store counts as not written, so the callback still gets its answer.
    const bool written = store != nullptr && store->WriteMsg(*snapshot);
    if (!written) IMCORE_LOGE("SaveMsg: the store refused the message");
    stored(written);
  });
  UpdateTimeLine();
  dupCache_->CheckDupMsg(*node);
  return true;
}

// The snapshot carries the message as it is now, and previousSeq travels beside it because the
// record no longer tells it.
void MsgManager::UpdateSeq(const Msg& msg, uint64_t previousSeq) {
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  if (!ioQueue_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return;
  }
  if (!node) return;
  auto snapshot = std::make_shared<const MsgNode>(*node);
  PostStoreJob(__FUNCTION__, [snapshot, previousSeq](MsgStore& store) {
    store.UpdateSeq(*snapshot, previousSeq);
  });
}

int MsgManager::DeleteOneMsg(const Msg& msg) {
  if (!ioQueue_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return -1;
  }
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  std::shared_ptr<SessionNode> session = node ? node->GetSessionNode() : nullptr;
  // A message outside a conversation has no row to look for, so this is not an error.
  if (!session) return 0;
  const SessionType type = static_cast<SessionType>(session->type());
  const std::string sid = session->sid();
  // The row is found by the seq it has now: a resent group message gets
  // its new seq before the job runs.
  auto snapshot = std::make_shared<const MsgNode>(*node);
  // Only the store is changed here; the cached conversation keeps the message.
  PostStoreJob(__FUNCTION__, [type, sid, snapshot](MsgStore& store) {
    store.DeleteOneMsgs(type, sid, *snapshot);
  });
  return 0;
}

bool MsgManager::DeleteLocalSession(int type, const std::string& sid) {
  if (!sessions_ || !ioQueue_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return false;
  }
  // The conversation leaves the cache at once and the store later, when the job runs. The
  // duplicate filter keeps its keys.
  sessions_->Remove(type, sid);
  return PostStoreJob(__FUNCTION__, [type, sid](MsgStore& store) {
    store.DeleteSession(static_cast<SessionType>(type), sid);
  });
}

// Deletes locally and then asks the server to drop the recent contact. The local result is not
// looked at; the return value says whether the request was handed over, not how the server
// answered.
bool MsgManager::DeleteSession(int type, const std::string& sid) {
  DeleteLocalSession(type, sid);
  if (!msgProto_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return false;
  }
  msgProto_->DeleteRecentContact(type, sid);
  return true;
}

// Deletes a conversation's stored messages up to and including the bounds taken from an anchor;
// the cache is left alone. Once the job is posted, the callbacks run on the "IO" queue and not on
// the main thread.
bool MsgManager::DeleteLocalMsgs(int type, const std::string& sid, const Msg& last,
                                 ReadyFn onSuccess, ErrorFn onError) {
  if (!ioQueue_) {
    if (onError) onError(kErrNotLoggedIn, kTextSdkNotLogin);
    return false;
  }
  // The job keeps the anchor's bounds as they are now.
  struct Bounds {
    uint32_t time = kNoBound;
    uint32_t rand = kNoBound;
    uint32_t seq = kNoBound;
  };
  // Without an anchor node the bounds stay at 4294967295, and the delete reaches up to the newest
  // message.
  Bounds bounds;
  if (MsgNode* node = last.GetMsgNode()) {
    // One Read takes the three values from the same state of the record. The server time counts
    // unless it is 0: server 0 and client 500 give 500.
    bounds = node->Read([](const pb::Msg& record) {
      return Bounds{static_cast<uint32_t>(record.server_time() != 0 ? record.server_time()
                                                                    : record.client_time()),
                    static_cast<uint32_t>(record.rand()), static_cast<uint32_t>(record.seq())};
    });
  }
  std::shared_ptr<MsgStore> store = GetMsgStore();
  ioQueue_->Post([store, type, sid, bounds, onSuccess, onError] {
    IMCORE_LOGI("delete local msgs : type|%d sid|%s", type, sid.c_str());
    if (!store) {
      if (onError) onError(kErrNotLoggedIn, kTextSdkNotLogin);
      return;
    }
    const uint32_t toTime = bounds.time;
    const uint32_t toRand = bounds.rand;
    bool ok = false;
    // Group messages are bounded by seq, the other two kinds by time and then rand. An unknown
    // type leaves ok false and ends in the local database error.
    switch (type) {
      case kC2CSession:
        ok = store->DeleteC2CMsgs(sid, 0, 0, toTime, toRand);
        break;
      case kSystemSession:
        ok = store->DeleteSystemMsgs(sid, 0, 0, toTime, toRand);
        break;
      case kGroupSession:
        ok = store->DeleteGroupMsgs(sid, 0, bounds.seq);
        break;
      default:
        break;
    }
    if (ok) {
      if (onSuccess) onSuccess();
    } else if (onError) {
      onError(kErrLocalDb, kTextLocalDb);
    }
  });
  return true;
}

// Forgets the group in memory, both its filter keys and its sequence pair; what the store holds
// stays.
void MsgManager::ClearGroupCookie(const std::string& groupId) {
  if (dupCache_) dupCache_->RemoveGrpCache(groupId);
  if (groupSeqs_) groupSeqs_->Erase(groupId);
}

// Marks the conversation read in the store and, where reports are wanted, on the server. A message
// without a conversation is refused before the login check, and both refusals call onError on the
// caller's thread.
void MsgManager::ReportReaded(const Msg& msg, ReadyFn onSuccess, ErrorFn onError) {
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  if (node) {
    node->Read([](const pb::Msg& record) {
      IMCORE_LOGI("msg seq: %llu,  time: %llu", static_cast<unsigned long long>(record.seq()),
                  static_cast<unsigned long long>(record.server_time()));
    });
  } else {
    IMCORE_LOGI("msg seq: %llu,  time: %llu", 0ull, 0ull);
  }
  std::shared_ptr<SessionNode> session = node ? node->GetSessionNode() : nullptr;
  if (!session) {
    if (onError) onError(kErrMsgConversationInvalid, kTextMsgConversationInvalid);
    return;
  }
  if (!ioQueue_) {
    if (onError) onError(kErrNotLoggedIn, kTextSdkNotLogin);
    return;
  }
  const uint32_t time = static_cast<uint32_t>(msg.time());
  ioQueue_->Post([this, session, time, node, onSuccess, onError] {
    std::shared_ptr<MsgStore> store = GetMsgStore();
    if (!store) {
      if (onError) onError(kErrNotLoggedIn, kTextSdkNotLogin);
      return;
    }
    // The local mark comes first, so it stands even if the server's report fails later.
    store->ReportReaded(session, time);
    // The server is not told of system conversations, nor of conversations
    // whose reports it has switched off.
    if (session->read_report_switch() != 0 || session->type() == kSystemSession) {
      if (onSuccess) onSuccess();
      return;
    }
    if (!msgProto_) {
      if (onError) onError(kErrNotLoggedIn, kTextSdkNotLogin);
      return;
    }
    // From here the request answers through the two callbacks, so nothing may be called after it.
    msgProto_->ReportReaded(node, onSuccess, onError);
  });
}

// Writes on the calling thread without the "IO" queue, so the mark is handed to the store before
// this returns.
void MsgManager::FixReadedInStore(const std::shared_ptr<SessionNode>& session,
                                  uint64_t readTime) {
  if (!session) return;
  IMCORE_LOGI("FixReadedInStore|type: %d|sid: %s|last_read_time: %u", session->type(),
              session->sid().c_str(), static_cast<unsigned>(readTime));
  std::shared_ptr<MsgStore> store = GetMsgStore();
  if (!store) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return;
  }
  store->ReportReaded(session, static_cast<uint32_t>(readTime));
}

// longPolling_ exists from the constructor on, so the three long-polling calls work before Init.
void MsgManager::JoinLongPollingGroup(const std::string& groupId, const std::string& key) {
  if (longPolling_) longPolling_->JoinGroup(groupId, key);
}

void MsgManager::QuitLongPollingGroup(const std::string& groupId) {
  if (longPolling_) longPolling_->QuitGroup(groupId);
}

bool MsgManager::IsLongPollingGroup(const std::string& groupId) {
  return longPolling_ ? longPolling_->IsInGroup(groupId) : false;
}

void MsgManager::UpdateTimeLine() {
  if (!sessions_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return;
  }
  sessions_->UpdateTimeLine();
}

// Without a filter the answer is false, which means that the message is treated as new.
bool MsgManager::CheckDupMsg(const MsgNode& node) {
  if (!dupCache_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return false;
  }
  return dupCache_->CheckDupMsg(node);
}

// Merges a sync reply or a push into the cache, conversation by conversation. A known message
// replaces its cached copy, a new one is added and stored, and the listener hears of both in
// separate calls at the end.
void MsgManager::ProcSyncMsgsResult(const pb::SyncMsgsResult& result, bool store) {
  std::vector<Msg> added;
  std::vector<Msg> changed;
  for (const auto& item : result.session_msgs()) {
    // Skipped before the lookup, so an item without messages creates no conversation.
    if (item.msgs_size() == 0) continue;
    if (!sessions_) {
      IMCORE_LOGE("%s", kTextSdkNotLogin);
      return;
    }
    const pb::Session& record = item.session();
    std::shared_ptr<SessionNode> session = sessions_->Find(record.type(), record.sid());
    bool existed = true;
    if (session) {
      // For a conversation already cached two texts are refreshed; the rest of its record stays.
      session->UpdateRecord([&](pb::Session& s) {
        s.set_text_3(record.text_3());
        s.set_text_4(record.text_4());
      });
      IMCORE_LOGD("MsgManager ProcSyncMsgsResultDone update session: %d|%s", record.type(),
                  record.sid().c_str());
    } else {
      // The system conversation has no sid by design (OnPushC2CNotify passes an empty one); for
      // the other types an empty sid names nobody.
      if (record.type() != kSystemSession && record.sid().empty()) {
        IMCORE_LOGE("session type: %d with empty sid", record.type());
        continue;
      }
      session = std::make_shared<SessionNode>(identifier_, record);
      const bool ret = sessions_->Add(session);
      IMCORE_LOGD("MsgManager ProcSyncMsgsResultDone new session: %d|%s|ret:%d", record.type(),
                  record.sid().c_str(), ret ? 1 : 0);
      // Remembered because the filter can know messages of a conversation that the cache does not
      // hold, for example after DeleteLocalSession.
      existed = false;
    }
    for (const pb::Msg& msgRecord : item.msgs()) {
      auto node = std::make_shared<MsgNode>(msgRecord, session);
      std::shared_ptr<SessionNode> owner = node->GetSessionNode();
      if (!owner) {
        IMCORE_LOGI("ProcSyncMsgsResultDone: discard msg with invalid session");
        continue;
      }
      const Msg msg(node);
      // Asked before existed is looked at, so that the filter sees the key for a new conversation
      // too.
      const bool dup = CheckDupMsg(*node);
      // In a conversation just created there is no cached copy to replace, so a known key is
      // handled there as a new message.
      if (existed && dup) {
        IMCORE_LOGI("MsgManager CheckDupMsg found dup!");
        // A duplicate is announced as changed only when ReplaceMsg returns non-zero; otherwise it
        // is dropped.
        if (owner->ReplaceMsg(msg) != 0) changed.push_back(msg);
        continue;
      }
      // A message without elements is neither cached nor announced, though the filter has seen its
      // key.
      if (msgRecord.elems_size() == 0) continue;
      // With store false the message skips cache and store but is still announced below.
      if (store) {
        owner->AddMsg(msg, 0);
        StoreMsg(msg);
      }
      if (owner->type() == kSystemSession) {
        std::shared_ptr<UserImp> user = UserOf(identifier_);
        // Group reports are passed on one by one, as the assistant takes a single group id and
        // type.
        for (const auto& elem : msgRecord.elems()) {
          if (elem.type() == kElemGroupReport) {
            user->GetGroupAssistant()->OnGroupReport(elem.group_report().group_id(),
                                                     elem.group_report().type());
          }
        }
        for (const auto& elem : msgRecord.elems()) {
          if (elem.type() == kElemFriendChange || elem.type() == kElemProfileChange) {
            // The proxy takes the whole message, so the first matching element is enough; without
            // the break it would get the same message again.
            user->GetFriendShipPrxy()->OnFriendshipMsg(msg);
            break;
          }
        }
      }
      added.push_back(msg);
    }
  }
  // Comes after the loop, so the cookie is posted to the store behind the messages it covers.
  // Results from a single push carry none.
  if (result.has_cookie()) {
    set_sync_cookie(result.cookie());
    StoreCookie();
  }
  UpdateTimeLine();
  if (!added.empty()) Announce(std::move(added), false);
  if (!changed.empty()) Announce(std::move(changed), true);
}

// The user and the listener are looked up on the main thread at delivery, so a listener set or
// removed meanwhile counts. Without one the announcement is dropped; cache and store already have
// the messages.
void MsgManager::Announce(std::vector<Msg> msgs, bool changed) {
  const std::string owner = identifier_;
  UserOf(owner)->RunOnMainThread([owner, msgs = std::move(msgs), changed] {
    std::shared_ptr<UserImp> user = UserOf(owner);
    INotify* notify = user->GetNotify();
    if (notify == nullptr) return;
    if (changed) {
      IMCORE_LOGI("changed msgs notify");
      notify->OnMsgUpdate(msgs);
    } else {
      notify->OnMsgEvent(msgs);
    }
  });
}

// Takes in a message that the server reports for the user's own account. The tiny ids are resolved
// first, as conversations are kept under identifiers.
void MsgManager::OnPushSelfSyncNotify(const ServerMsg& msg) {
  IMCORE_LOGD("pushbuf: %s", BytesToHexString(msg.SerializeAsString()).c_str());
  std::shared_ptr<UserImp> user = UserOf(identifier_);
  std::vector<uint64_t> tinyids = TinyIdsOf(*user, msg);
  const std::string owner = identifier_;
  user->GetIdCvt()->TinyIdToUserId(
      tinyids,
      [owner, msg](const std::vector<ZELUser>& users) {
        const MsgBuilder::UserMap map = MapByTinyId(users);
        const uint64_t peer = msg.msg_head().routine_head().c2c_info().from_uin();
        auto it = map.find(peer);
        // Without an identifier there is no conversation to file the message under, so it ends
        // here.
        if (it == map.end()) {
          IMCORE_LOGE("self sync sid emtpy: uin=%llu", static_cast<unsigned long long>(peer));
          return;
        }
        const std::string sid = it->second.identifier;
        IMCORE_LOGI("recv self sync msg push|sid: %s|tinyid: %llu|subtype: %#x", sid.c_str(),
                    static_cast<unsigned long long>(peer),
                    msg.msg_head().content_head().sub_type());
        std::shared_ptr<UserImp> u = UserOf(owner);
        // The server's time goes in as the read mark, where OnPushC2CNotify passes 0.
        const uint32_t readMark = static_cast<uint32_t>(IMCoreCtx::GetInstance().GetServerTime());
        pb::SyncMsgsResult result =
            OneMessageResult(kC2CSession, sid, u->GetMsgBuilder()->BuildLocalPbMsg(msg, readMark, map));
        u->GetMsgManager()->PostSyncMsgsResult(std::move(result), true);
      },
      [](int code, const std::string&) {
        IMCORE_LOGI("self sync TinyIdToUserId failed: %d", code);
      });
}

// Files a pushed message under the other party's identifier, or in the system conversation when
// its subtype says so.
void MsgManager::OnPushC2CNotify(const ServerMsg& msg) {
  std::shared_ptr<UserImp> user = UserOf(identifier_);
  std::vector<uint64_t> tinyids = TinyIdsOf(*user, msg);
  const std::string owner = identifier_;
  user->GetIdCvt()->TinyIdToUserId(
      tinyids,
      [owner, msg](const std::vector<ZELUser>& users) {
        const MsgBuilder::UserMap map = MapByTinyId(users);
        const auto& head = msg.msg_head();
        const auto& routing = head.routine_head();
        const bool group = head.content_head().message_type() == kMsgTypeGroup;
        // Group and one-to-one messages carry sender and receiver in different parts of the
        // header, so both are read from the part that fits.
        const uint64_t from = group ? routing.group_info().from_uin() : routing.c2c_info().from_uin();
        const uint64_t to = group ? routing.group_info().to_uin() : routing.c2c_info().to_uin();
        std::shared_ptr<UserImp> u = UserOf(owner);
        // The peer is whichever side is not this user. With own tiny id 1500, a message from 1500
        // to 2000 and one from 2000 to 1500 both give 2000.
        const uint64_t peer = from == u->GetSelfUser()->tinyid ? to : from;
        std::string sid;
        auto it = map.find(peer);
        // Not final here, because a system notice needs no sid. A one-to-one message goes on with
        // an empty one, and ProcSyncMsgsResult discards it if no such conversation is cached.
        if (it == map.end()) {
          IMCORE_LOGE("c2c push sid emtpy: to_uin=%llu, from_uin=%llu",
                      static_cast<unsigned long long>(to), static_cast<unsigned long long>(from));
        } else {
          sid = it->second.identifier;
        }
        pb::Msg record = u->GetMsgBuilder()->BuildLocalPbMsg(msg, 0, map);
        const uint32_t subType = head.content_head().sub_type();
        IMCORE_LOGI(
            "long_polling c2c msg push|sid: %s|tinyid: %llu|subtype: %#x rand: %llu|seq: %llu|time: "
            "%lld",
            sid.c_str(), static_cast<unsigned long long>(from), subType,
            static_cast<unsigned long long>(record.rand()),
            static_cast<unsigned long long>(record.seq()),
            static_cast<long long>(record.server_time()));
        // These three subtypes are notices and not chat, so they go to the system conversation,
        // where ProcSyncMsgsResult passes their elements on.
        const bool system = subType == kSubTypeGroupReport || subType == kSubTypeFriendChange ||
                            subType == kSubTypeProfileChange;
        // Either branch moves the record away, so the log line that reads it has to come before.
        pb::SyncMsgsResult result = system
                                        ? OneMessageResult(kSystemSession, "", std::move(record))
                                        : OneMessageResult(kC2CSession, sid, std::move(record));
        u->GetMsgManager()->PostSyncMsgsResult(std::move(result), true);
      },
      [](int code, const std::string&) {
        IMCORE_LOGI("c2c push TinyIdToUserId failed: %d", code);
      });
}

// Leaves the building of the result to the protocol object and passes its store flag on unchanged.
// The result arrives by constant reference and is copied for the queue.
void MsgManager::OnPushNotify(const ServerMsg& msg) {
  if (!msgProto_) {
    IMCORE_LOGE("%s", kTextSdkNotLogin);
    return;
  }
  const std::string owner = identifier_;
  msgProto_->ProcGroupMsgPush(
      msg,
      [owner](const pb::SyncMsgsResult& result, bool store) {
        UserOf(owner)->GetMsgManager()->PostSyncMsgsResult(result, store);
      },
      [](int code, const std::string& text) {
        IMCORE_LOGE("ProcGroupMsgPush failed: %d|%s", code, text.c_str());
      });
}

void MsgManager::OnPushOnlineMsg(const ServerMsg& msg) {
  auto* task = new OnlineMsgTask(identifier_);
  task->msg = msg;
  // Nothing here keeps or deletes the task, so it must not be touched after work().
  task->work();
}

// Files the pushed message right away and then starts a sync for whatever else is waiting. If the
// sync brings the same message again, CheckDupMsg recognises it.
void MsgManager::OnPushC2CMsgSync(const ServerMsg& msg) {
  OnPushC2CNotify(msg);
  auto* task = new MsgSyncDoResultTask(identifier_);
  task->from_push = 1;
  task->work();
}

}  // namespace imcore
