/*
 * Holds the managers, queues, account data and callbacks of one user and forwards calls to them.
 * The constructor makes the managers, but the account record, the timer queue and the open message
 * store come with InitUser; until the message manager is ready, session calls and posts answer
 * with an empty value or false. Replaced callbacks and the replaced group assistant are released
 * by a job on the thread that uses them, so that no call in progress loses its object.
 * UserImpGuaid is the placeholder for a user who is not signed in: it refuses requests and answers
 * with objects that do nothing.
 */
#include "imkit/imcore/src/UserImp.h"

#include <cstdlib>

#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/imcore/src/CacheSyncTask.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/INotify.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/StatusMgr.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/file_transfer/FileTranserImpl.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg_send_task/SendBatchC2CMsgTask.h"
#include "imkit/imcore/src/msg_sync_task/LoginSyncTask.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/imcore/src/session/SessionCache.h"

namespace imcore {

namespace {

// Ends a request that was not sent: the closure hears the error and is then released, so it must
// not be touched afterwards. A null closure is allowed.
void FailClosure(EnvRequestClosure* closure, int code, const char* text) {
  if (closure == nullptr) return;
  closure->OnError(code, text);
  closure->Release();
}

// "%llu" of a tiny id text; text that is no number reads as 0.
uint64_t ParseTinyId(const std::string& text) {
  // Reading stops at the first character that is no digit, so "12ab" gives 12. A result of 0 keeps
  // InitUser off its already-signed-in path.
  return static_cast<uint64_t>(std::strtoull(text.c_str(), nullptr, 10));
}

// Getters that return a reference need an object that outlives the call; this one lives until the
// process ends.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

// Nothing is signed in yet: the login identifier and the timer queue follow in InitUser. The
// managers get the identifier by which the user is looked up in IMCoreCtx.
UserImp::UserImp(std::string identifier) : identifier_(std::move(identifier)) {
  msg_manager_ = std::make_unique<MsgManager>(identifier_);
  id_cvt_ = std::make_unique<IdCvt>(identifier_);
  self_user_ = std::make_unique<ZELUser>();
  bdh_mgr_ = std::make_unique<openbdh::BdhMgr>();
  friendship_mgr_ = std::make_unique<FriendshipManager>(identifier_);
  friendship_proxy_ = std::make_unique<FriendshipProxy>(identifier_);
  group_mgr_ = std::make_unique<GroupManager>(identifier_);
  group_assistant_ = std::make_unique<GroupAssistant>(identifier_);
  msg_builder_ = std::make_unique<MsgBuilder>(identifier_);
  file_transer_ = std::make_shared<FileTranserImpl>(identifier_);
}

void UserImp::SendMsgToMultiUsers(const std::vector<std::string>& receivers, const Msg& msg,
                                  IBatchOprCallback* callback) {
  // The task is made on the heap and no pointer to it is kept. All its fields must be set before
  // work(), and nothing here touches it after that.
  auto* task = new SendBatchC2CMsgTask(identifier_);
  task->receivers = receivers;
  task->msg = msg;
  task->callback = callback;
  task->work();
}

UserImp::~UserImp() {
  // No timer may run while the rest is torn down, nor a queued job: a job
  // that is running reaches the friend cache, the group assistant and the
  // rest, which go before the message manager that owns the queues.
  StopJobs();
}

// The timers go first: resetting the queue waits for its worker, so no timer function can post a
// job while the message manager stops its queues. From inside a timer function the reset does not
// wait. A second call does nothing for the timers, and AddTimer answers false until InitUser makes
// a new queue.
void UserImp::StopJobs() {
  timer_queue_.reset();
  if (msg_manager_) msg_manager_->StopQueues();
}

// The slot owns its callback. The exchange empties it before the delete, so the pointer is no
// longer found there while the object is being destroyed.
UserImp::AvInviteSlot::~AvInviteSlot() { delete callback.exchange(nullptr); }

// Having a manager is not enough, since the constructor already makes one: its Init must have gone
// through as well. The session calls and the posts below depend on this.
bool UserImp::MessageManagerReady() const {
  return msg_manager_ != nullptr && msg_manager_->IsInit();
}

Session UserImp::GetSessionByIndex(uint64_t index) {
  if (!MessageManagerReady()) return Session();
  return Session(msg_manager_->GetSessionMgr()->GetByIndex(static_cast<size_t>(index)));
}

uint64_t UserImp::SessionCount() {
  if (!MessageManagerReady()) return 0;
  return msg_manager_->GetSessionMgr()->Count();
}

Session UserImp::FindSession(int type, const std::string& sid) {
  MsgManager* manager = GetMsgManager();
  if (manager == nullptr || !manager->IsInit()) return Session();
  return Session(manager->GetSessionMgr()->Find(type, sid));
}

// Goes through GetOrCreate, where FindSession only looks. Use FindSession to check whether a
// conversation exists without adding one.
Session UserImp::GetSession(int type, const std::string& sid) {
  if (!MessageManagerReady()) return Session();
  return Session(msg_manager_->GetSessionMgr()->GetOrCreate(type, sid));
}

bool UserImp::DeleteSession(int type, const std::string& sid) {
  if (!MessageManagerReady()) return false;
  return msg_manager_->DeleteSession(type, sid);
}

// The messages are touched only after the session itself was deleted. The result is what
// DeleteLocalMsgs returns at once; both of its callbacks are empty, so nothing reported through
// them reaches the caller.
bool UserImp::DeleteSessionAndMsgs(int type, const std::string& sid) {
  if (!MessageManagerReady() || !msg_manager_->DeleteSession(type, sid)) return false;
  return msg_manager_->DeleteLocalMsgs(type, sid, Msg(), [] {}, [](int, const std::string&) {});
}

bool UserImp::DeleteGroupMsgs(const std::string& groupId, uint32_t firstSeq, uint32_t lastSeq) {
  if (!MessageManagerReady()) return false;
  return msg_manager_->DeleteGroupMsgs(groupId, firstSeq, lastSeq);
}

void UserImp::ClearSyncCookie() {
  if (msg_manager_) msg_manager_->ClearSyncCookie();
}

// The null argument means that no IInit is told when the sync ends, unlike the same task at the
// end of InitUser.
void UserImp::LoginSyncCache() { (new CacheSyncTask(self_user_->identifier, nullptr))->work(); }

void UserImp::LoginSyncMsg() {
  if (!MessageManagerReady()) return;
  (new LoginSyncTask(self_user_->identifier))->work();
}

bool UserImp::RunOnMainThread(std::function<void()> fn) {
  return IMCoreCtx::GetInstance().RunOnMainThread(std::move(fn));
}

// False when the message manager is not ready; the function is then destroyed unrun, along with
// whatever it captured. SetAvInviteCallBack relies on this to free the old callback.
bool UserImp::PostTask(std::function<void()> fn) {
  if (!MessageManagerReady()) return false;
  return msg_manager_->PostTask(std::move(fn));
}

bool UserImp::PostIOTask(std::function<void()> fn) {
  if (!MessageManagerReady()) return false;
  return msg_manager_->PostIOTask(std::move(fn));
}

void UserImp::SetAvInviteCallBack(IAvInviteCallBack* callback) {
  // Takes ownership of the new callback. Setting the same pointer again must not retire it,
  // because the slot still holds it and the job would free it under its users.
  IAvInviteCallBack* old = av_invite_callback_.callback.exchange(callback);
  if (old == nullptr || old == callback) return;
  // The sync runs on the "Task" queue: a job queued after it runs once no
  // sync can still hold the old adapter. The job holds it, so a job that is
  // refused or dropped with the queue frees it too.
  std::shared_ptr<IAvInviteCallBack> retired(old);
  PostTask([retired] {});
}
// Exchanges the pointer under the lock but keeps the old object in a local declared outside the
// block, so its destructor does not run with callbacks_mutex_ held and may call back into the
// user. Passing null clears the slot, and passing the object already set retires nothing.
template <class T>
void UserImp::Replace(std::shared_ptr<T>& slot, std::shared_ptr<T> next) {
  std::shared_ptr<T> old;
  {
    std::lock_guard<std::mutex> lock(callbacks_mutex_);
    old = std::move(slot);
    slot = std::move(next);
  }
  if (old == nullptr || old == slot) return;
  // Callers look the callback up on the main thread and call it there; a
  // job that cannot be posted is dropped and releases it with itself.
  RunOnMainThread([old] {});
}

void UserImp::SetGroupUpdateCallback(std::shared_ptr<IGroupUpdateCallback> callback) {
  Replace(group_update_callback_, std::move(callback));
}
// The lock covers the read only and does not keep the object alive. Use the pointer right away on
// the main thread: Replace posts the release of an old callback there, so it can't run in the
// middle of that use.
IGroupUpdateCallback* UserImp::GetGroupUpdateCallback() {
  std::lock_guard<std::mutex> lock(callbacks_mutex_);
  return group_update_callback_.get();
}
void UserImp::SetGroupTipsEventCallback(std::shared_ptr<IGroupTipsEventCallback> callback) {
  Replace(group_tips_event_callback_, std::move(callback));
}
IGroupTipsEventCallback* UserImp::GetGroupTipsEventCallback() {
  std::lock_guard<std::mutex> lock(callbacks_mutex_);
  return group_tips_event_callback_.get();
}
INotify* UserImp::GetNotify() {
  std::lock_guard<std::mutex> lock(callbacks_mutex_);
  return notify_.get();
}

// Returns 1 when the environment took the request and 0 otherwise. An empty identifier means that
// InitUser has not filled the account yet; the closure then gets its error inside this call,
// before the return, so the caller must be ready for it by then.
int UserImp::HttpRequest(int method, const std::string& url, const std::string& body,
                         EnvRequestClosure* closure) {
  if (!self_user_->identifier.empty()) {
    return IMCoreCtx::GetInstance().GetEnv()->HttpRequest(self_user_->identifier, method, url,
                                                          body, closure)
               ? 1
               : 0;
  }
  IMCORE_LOGE("identifier empty");
  FailClosure(closure, kErrNotLoggedIn, kTextCurrentUserNotLogin);
  return 0;
}

// Refuses like HttpRequest without a login, but on success passes on the environment's own return
// value instead of reducing it to 1 or 0.
int UserImp::SSORequest(const std::string& command, const std::string& body,
                        EnvRequestClosure* closure, uint32_t timeout) {
  if (!self_user_->identifier.empty()) {
    return IMCoreCtx::GetInstance().GetEnv()->SSORequest(self_user_->identifier, command, body,
                                                         closure, timeout);
  }
  IMCORE_LOGE("identifier empty");
  FailClosure(closure, kErrNotLoggedIn, kTextCurrentUserNotLogin);
  return 0;
}

bool UserImp::SetLoginStatus(const std::string& identifier, int status) {
  IMCoreCtx::GetInstance().GetEnv()->SetLoginStatus(identifier, status);
  return true;
}

// The old manager is destroyed at once, so a pointer taken from GetGroupMgr before this call is
// dangling afterwards. The other setters for tests work the same way.
void UserImp::SetGroupMgrForTesting(std::unique_ptr<GroupManager> manager) {
  group_mgr_ = std::move(manager);
}

void UserImp::SetFriendShipMgrForTesting(std::unique_ptr<FriendshipManager> manager) {
  friendship_mgr_ = std::move(manager);
}

FriendshipManager* UserImp::GetFriendShipMgr() { return friendship_mgr_.get(); }
void UserImp::ReplaceGroupAssistant(const GroupAssistantConfig& config) {
  // The new assistant is fully configured before it becomes visible through GetGroupAssistant.
  auto next = std::make_unique<GroupAssistant>(identifier_);
  next->SetConfig(config);
  next->SetCallback(config.listener);
  // Shared rather than unique, because std::function needs a copyable lambda.
  std::shared_ptr<GroupAssistant> previous(std::move(group_assistant_));
  group_assistant_ = std::move(next);
  // A job of the "Task" queue may still be using the old one; it goes
  // after them (at once when the queue is not running).
  if (previous && msg_manager_ && msg_manager_->PostTask([previous] {})) previous.reset();
}

GroupManager* UserImp::GetGroupMgr() { return group_mgr_.get(); }
GroupAssistant* UserImp::GetGroupAssistant() { return group_assistant_.get(); }
FriendshipProxy* UserImp::GetFriendShipPrxy() { return friendship_proxy_.get(); }

StatusMgr* UserImp::GetStatusMgr() {
  IMCORE_LOGE("%s", kTextSdkNotLogin);
  // Made on first use; the lock makes sure that two threads asking at the same time get the same
  // object.
  std::lock_guard<std::mutex> lock(status_mgr_mutex_);
  if (!status_mgr_) status_mgr_ = std::make_unique<StatusMgr>(identifier_);
  return status_mgr_.get();
}

void UserImp::SaveSelfProfile(const FriendProfile& profile) {
  // The copy is made before the lock is taken. After the swap it holds the old profile, which is
  // released after the unlock, since locals are destroyed in reverse order.
  auto copy = std::make_shared<FriendProfile>(profile);
  std::lock_guard<std::mutex> lock(self_profile_mutex_);
  self_profile_.swap(copy);
}

// Gives shared ownership of the current profile. A later save exchanges the pointer and leaves the
// object already handed out as it is.
std::shared_ptr<FriendProfile> UserImp::GetSelfProfile() {
  std::lock_guard<std::mutex> lock(self_profile_mutex_);
  return self_profile_;
}

// False without a timer queue, and also when a timer with this id is already queued.
bool UserImp::AddTimer(const Timer& timer) {
  if (!timer_queue_) return false;
  return timer_queue_->AddTimer(timer);
}

void UserImp::SetMsgManagerForTesting(std::unique_ptr<MsgManager> manager) {
  msg_manager_ = std::move(manager);
}

void UserImp::SetFriendShipPrxyForTesting(std::unique_ptr<FriendshipProxy> proxy) {
  friendship_proxy_ = std::move(proxy);
}

// Starts the user, or refreshes one that is already running. True means only that the start was
// accepted: the outcome reaches init later, through the main thread. There are three ways to true:
// the same account with an open store, a message manager already set up for this identifier, and a
// new Init. False means that the store did not open.
bool UserImp::InitUser(int sdkAppId, const std::string& accountType,
                       const std::string& appIdAt3rd, const std::string& identifier,
                       const std::string& tinyId, const std::string& a2,
                       const std::string& clientAddress, const std::string& /*cacheFolder*/,
                       std::shared_ptr<INotify> notify,
                       const FriendshipProxyConfig& friendConfig,
                       const GroupAssistantConfig& groupConfig, std::shared_ptr<IInit> init) {
  if (!msg_manager_) msg_manager_ = std::make_unique<MsgManager>(identifier_);
  // Kept across repeated starts, together with the timers in it.
  if (!timer_queue_) timer_queue_ = std::make_unique<TimerQueue>(TimerQueue::NameFor(identifier));
  IMCORE_LOGI("IMCoreCtx init: build-%s...", kCoreBuildDate);

  // An earlier start of this identifier (the storage opened before the
  // sign-in) may still be loading the stored conversations on "IO": the
  // success is told after that load, whose job runs first, so that whoever
  // lists the conversations then finds them all.
  auto reportSuccess = [this, init] {
    if (init == nullptr) return;
    // The job captures init alone and not this, so it does not depend on the user still being
    // there when it runs. If the IO queue refuses it, the success goes straight to the main
    // thread.
    auto tell = [init] { IMCoreCtx::GetInstance().RunOnMainThread([init] { init->OnSuccess(); }); };
    if (!msg_manager_->PostIOTask(tell)) RunOnMainThread([init] { init->OnSuccess(); });
  };

  const uint64_t tiny = ParseTinyId(tinyId);
  // A user whose store never opened is not signed in, whatever its account
  // record says: it starts again instead of reporting a success.
  if (tiny != 0 && tiny == self_user_->tinyid && msg_manager_->GetMsgStore()) {
    IMCORE_LOGI("user already logined: id=%s", identifier.c_str());
    Replace(notify_, std::move(notify));
    set_ip(clientAddress);
    set_a2(a2);
    reportSuccess();
    return true;
  }

  // From here on the account may be a different one, so the friend cache is emptied before the new
  // account data is filled in.
  Replace(notify_, std::move(notify));
  set_sdk_app_id(static_cast<uint32_t>(sdkAppId));
  set_ip(clientAddress);
  set_a2(a2);
  friendship_mgr_->ClearCache();
  self_user_->account_type = accountType;
  self_user_->app_id_at_3rd = appIdAt3rd;
  self_user_->identifier = identifier;
  self_user_->tinyid = tiny;
  self_user_->tinyid_str = Uint64ToString(tiny);
  // The sign-in already brings this pair, so the converter can learn it without a request.
  id_cvt_->Put(*self_user_, tiny);

  if (!bdh_mgr_) bdh_mgr_ = std::make_unique<openbdh::BdhMgr>();
  // Needs the tiny id text and the application id that were set above.
  bdh_mgr_->setClientInfo(self_user_->tinyid_str, sdk_app_id_);
  bdh_mgr_->setCacheDir(IMCoreCtx::GetInstance().GetConfig().image_cache_dir);

  // Called once directly, because the timer first fires after a full interval. On a repeated start
  // the timer id is already queued, so AddTimer refuses it and there is still just one timer.
  UpdatePicAddrAndKey();
  // The timer queue is destroyed before anything else of the user, so the
  // timer never outlives `this`.
  AddTimer(Timer(kTimerUpdatePicAddrAndKey, kUpdatePicAddrAndKeySeconds, true,
                 [this] { UpdatePicAddrAndKey(); }));

  // The message manager was already started for this identifier, so neither Init nor a new group
  // assistant is needed. Only the success remains to be told.
  if (msg_manager_->login_identifier() == self_user_->identifier) {
    reportSuccess();
    return true;
  }
  // Kept so that a failed Init can put the old value back. Otherwise the next start would take the
  // branch above and report a success with no store open.
  const std::string previousLogin = msg_manager_->login_identifier();
  msg_manager_->set_login_identifier(self_user_->identifier);
  ReplaceGroupAssistant(groupConfig);

  // onReady runs later, so it carries the identifier and looks the user up again instead of
  // holding this. If the lookup then gives the placeholder, the sign-in is abandoned without
  // touching it.
  const std::string owner = identifier_;
  auto onReady = [owner, friendConfig, init] {
    IMCORE_LOGI("IMCoreCtx init done");
    std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(owner);
    if (user->IsGuard()) return;
    user->SetLoginStatus(owner, 1);
    FriendshipProxy* proxy = user->GetFriendShipPrxy();
    // The reset comes before the settings, and enabling comes last, when the flags and the
    // listener are in place.
    proxy->Reset(owner);
    proxy->SetFriendSetting(friendConfig.friend_flags, friendConfig.friend_custom);
    proxy->SetListener(friendConfig.listener);
    proxy->SetEnabled(friendConfig.enable);
    (new CacheSyncTask(owner, init))->work();
  };
  // The message manager calls both on the main thread.
  auto onError = [init](int code, const std::string& text) {
    // The caller may pass no init; the failure is then only logged.
    if (init != nullptr) init->OnError(code, text);
    IMCORE_LOGE("InitOpenIM error: MsgManager::Init failed!");
  };
  // The first argument is the negated storage setting. True means that loading has begun, with
  // onReady or onError to follow.
  if (msg_manager_->Init(!IMCoreCtx::GetInstance().IsStorageEnabled(), onReady, onError)) {
    msg_manager_->FixStorage();
    return true;
  }
  IMCORE_LOGE("InitOpenIM error open db failed!");
  // Nothing was set up, so the next start must not find it done; and the
  // caller hears of the failure instead of waiting for a load that never
  // starts.
  msg_manager_->set_login_identifier(previousLogin);
  // Posted rather than called here, so that init does not hear of the failure while InitUser is
  // still running.
  if (init != nullptr) RunOnMainThread([init] { init->OnError(kErrLocalDb, kTextLocalDb); });
  return false;
}

// The placeholder's own objects that its getters answer.
struct UserImpGuaid::NoopCallbacks final : INotify, IAvInviteCallBack, IGroupUpdateCallback {
  // No INotify method is overridden, which compiles only as long as INotify has no pure virtual
  // methods. Adding one there means adding an empty body here.
  void OnAvInvite(const std::string&) override {}
  void OnMembersUpdate(const GroupTipsElem&) override {}
};

// The base constructor also makes its own managers; the guard_ objects are a separate set that
// belongs to the placeholder.
UserImpGuaid::UserImpGuaid(std::string identifier)
    : UserImp(identifier),
      noop_(std::make_unique<NoopCallbacks>()),
      guard_msg_manager_(std::make_unique<MsgManager>(identifier)),
      guard_id_cvt_(std::make_unique<IdCvt>(identifier)),
      guard_bdh_mgr_(std::make_unique<openbdh::BdhMgr>()),
      guard_friendship_mgr_(std::make_unique<FriendshipManager>(identifier)),
      guard_group_mgr_(std::make_unique<GroupManager>(identifier)),
      guard_group_assistant_(std::make_unique<GroupAssistant>(identifier)) {}

UserImpGuaid::~UserImpGuaid() = default;

// The session lookups answer an empty Session without asking a manager, as the base class does
// before its message manager is ready.
Session UserImpGuaid::GetSessionByIndex(uint64_t) { return Session(); }
Session UserImpGuaid::FindSession(int, const std::string&) { return Session(); }
Session UserImpGuaid::GetSession(int, const std::string&) { return Session(); }

bool UserImpGuaid::ManualPush(const std::string&) {
  IMCORE_LOGE("%s", kTextSdkNotLoggedIn);
  return true;
}

// The function is destroyed unrun. Objects that only the function owns are freed with it, so
// handing over ownership this way leaks nothing.
bool UserImpGuaid::RunOnMainThread(std::function<void()>) { return false; }
bool UserImpGuaid::PostTask(std::function<void()>) { return false; }

void UserImpGuaid::SetAvInviteCallBack(IAvInviteCallBack* callback) {
  IMCORE_LOGE("%s", kTextSdkNotLoggedIn);
  // Owned like a signed-in user's, but never called.
  delete callback;
}
// These getters answer one shared object that does nothing, so callers get a non-null pointer here
// too. The placeholder owns it: it must not be deleted, nor used after the placeholder is gone.
IAvInviteCallBack* UserImpGuaid::GetAvInviteCallBack() { return noop_.get(); }
IGroupUpdateCallback* UserImpGuaid::GetGroupUpdateCallback() { return noop_.get(); }
INotify* UserImpGuaid::GetNotify() { return noop_.get(); }

uint32_t UserImpGuaid::sdk_app_id() {
  IMCORE_LOGE("%s", kTextSdkNotLoggedIn);
  return 0;
}
void UserImpGuaid::set_sdk_app_id(uint32_t) { IMCORE_LOGE("%s", kTextSdkNotLoggedIn); }
const std::string& UserImpGuaid::ip() {
  IMCORE_LOGE("%s", kTextSdkNotLoggedIn);
  return EmptyText();
}
void UserImpGuaid::set_ip(const std::string&) { IMCORE_LOGE("%s", kTextSdkNotLoggedIn); }
const std::string& UserImpGuaid::a2() {
  IMCORE_LOGE("%s", kTextSdkNotLoggedIn);
  return EmptyText();
}
void UserImpGuaid::set_a2(const std::string&) { IMCORE_LOGE("%s", kTextSdkNotLoggedIn); }

// Keeps the contract of the base class: the closure hears the error and is released before 0 is
// returned, so a caller needs no special case for the placeholder.
int UserImpGuaid::HttpRequest(int, const std::string&, const std::string&,
                              EnvRequestClosure* closure) {
  IMCORE_LOGE("%s", kTextSdkNotLoggedIn);
  FailClosure(closure, kErrNotLoggedIn, kTextSdkNotLoggedIn);
  return 0;
}

int UserImpGuaid::SSORequest(const std::string&, const std::string&, EnvRequestClosure* closure,
                             uint32_t) {
  IMCORE_LOGE("%s", kTextSdkNotLoggedIn);
  FailClosure(closure, kErrNotLoggedIn, kTextSdkNotLoggedIn);
  return 0;
}

// False tells the caller that nothing was passed to the environment; the base class answers true.
bool UserImpGuaid::SetLoginStatus(const std::string&, int) { return false; }

void UserImpGuaid::SaveSelfProfile(const FriendProfile&) { IMCORE_LOGE("%s", kTextSdkNotLoggedIn); }

// Refuses without calling init, so the return value is the only answer the caller gets.
bool UserImpGuaid::InitUser(int, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&, const std::string&,
                            const std::string&, std::shared_ptr<INotify>,
                            const FriendshipProxyConfig&, const GroupAssistantConfig&,
                            std::shared_ptr<IInit>) {
  return false;
}

}  // namespace imcore
