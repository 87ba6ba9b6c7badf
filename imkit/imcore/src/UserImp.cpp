#include "imkit/imcore/src/UserImp.h"

#include <cstdlib>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/imcore/src/session/SessionCache.h"

namespace imcore {

namespace {

void FailClosure(EnvRequestClosure* closure, int code, const char* text) {
  if (closure == nullptr) return;
  closure->OnError(code, text);
  closure->Release();
}

// "%llu" of a tiny id text; text that is no number reads as 0.
uint64_t ParseTinyId(const std::string& text) {
  return static_cast<uint64_t>(std::strtoull(text.c_str(), nullptr, 10));
}

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

UserImp::UserImp(std::string identifier) : identifier_(std::move(identifier)) {
  msg_manager_ = new MsgManager(identifier_);
  self_user_ = new ZELUser();
  msg_builder_ = std::make_unique<MsgBuilder>(identifier_);
  friendship_mgr_ = std::make_unique<FriendshipManager>(identifier_);
  group_mgr_ = std::make_unique<GroupManager>(identifier_);
  id_cvt_ = std::make_unique<IdCvt>(identifier_);
  group_assistant_ = std::make_unique<GroupAssistant>(identifier_);
  friendship_proxy_ = std::make_unique<FriendshipProxy>(identifier_);
}

UserImp::~UserImp() {
  // No timer may run while the rest is torn down.
  delete timer_queue_;
  timer_queue_ = nullptr;
  delete self_user_;
  delete msg_manager_;
}

bool UserImp::MessageManagerReady() const {
  return msg_manager_ != nullptr && msg_manager_->IsInit();
}

bool UserImp::RunOnMainThread(std::function<void()> fn) {
  return IMCoreCtx::GetInstance().RunOnMainThread(std::move(fn));
}

bool UserImp::PostTask(std::function<void()> fn) {
  if (!MessageManagerReady()) return false;
  return msg_manager_->PostTask(std::move(fn));
}

bool UserImp::PostIOTask(std::function<void()> fn) {
  if (!MessageManagerReady()) return false;
  return msg_manager_->PostIOTask(std::move(fn));
}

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

FriendshipManager* UserImp::GetFriendShipMgr() { return friendship_mgr_.get(); }

GroupManager* UserImp::GetGroupMgr() { return group_mgr_.get(); }

IdCvt* UserImp::GetIdCvt() { return id_cvt_.get(); }

GroupAssistant* UserImp::GetGroupAssistant() { return group_assistant_.get(); }

FriendshipProxy* UserImp::GetFriendShipPrxy() { return friendship_proxy_.get(); }

void UserImp::SaveSelfProfile(const FriendProfile& profile) {
  auto copy = std::make_shared<FriendProfile>(profile);
  std::lock_guard<std::mutex> lock(self_profile_mutex_);
  self_profile_.swap(copy);
}

std::shared_ptr<FriendProfile> UserImp::GetSelfProfile() {
  std::lock_guard<std::mutex> lock(self_profile_mutex_);
  return self_profile_;
}

Session UserImp::FindSession(int type, const std::string& sid) {
  MsgManager* manager = GetMsgManager();
  if (manager == nullptr || !manager->IsInit()) return Session();
  return Session(manager->GetSessionMgr()->Find(type, sid));
}

bool UserImp::AddTimer(const Timer& timer) {
  if (timer_queue_ == nullptr) return false;
  return timer_queue_->AddTimer(timer);
}

bool UserImp::InitUser(int sdkAppId, const std::string& accountType,
                       const std::string& appIdAt3rd, const std::string& identifier,
                       const std::string& tinyId, const std::string& a2,
                       const std::string& clientAddress, const std::string& /*cacheFolder*/,
                       INotify* notify, const FriendshipProxyConfig& /*friendConfig*/,
                       const GroupAssistantConfig& /*groupConfig*/, IInit* init) {
  if (msg_manager_ == nullptr) msg_manager_ = new MsgManager(identifier_);
  if (timer_queue_ == nullptr) timer_queue_ = new TimerQueue(TimerQueue::NameFor(identifier));
  IMCORE_LOGI("IMCoreCtx init: build-%s...", kCoreBuildDate);

  auto reportSuccess = [this, init] {
    if (init == nullptr) return;
    RunOnMainThread([init] { init->OnSuccess(); });
  };

  const uint64_t tiny = ParseTinyId(tinyId);
  if (tiny != 0 && tiny == self_user_->tinyid) {
    IMCORE_LOGI("user already logined: id=%s", identifier.c_str());
    notify_ = notify;
    set_ip(clientAddress);
    set_a2(a2);
    reportSuccess();
    return true;
  }

  notify_ = notify;
  set_sdk_app_id(static_cast<uint32_t>(sdkAppId));
  set_ip(clientAddress);
  set_a2(a2);
  self_user_->account_type = accountType;
  self_user_->app_id_at_3rd = appIdAt3rd;
  self_user_->identifier = identifier;
  self_user_->tinyid = tiny;
  self_user_->tinyid_str = Uint64ToString(tiny);

  if (msg_manager_->login_identifier() == self_user_->identifier) {
    reportSuccess();
    return true;
  }
  msg_manager_->set_login_identifier(self_user_->identifier);

  const std::string owner = identifier_;
  auto onReady = [owner] {
    IMCORE_LOGI("IMCoreCtx init done");
    IMCoreCtx::GetInstance().GetUserImp(owner)->SetLoginStatus(owner, 1);
  };
  auto onError = [init](int code, const std::string& text) {
    if (init != nullptr) init->OnError(code, text);
    IMCORE_LOGE("InitOpenIM error: MsgManager::Init failed!");
  };
  if (msg_manager_->Init(!IMCoreCtx::GetInstance().IsStorageEnabled(), onReady, onError)) {
    msg_manager_->FixStorage();
    return true;
  }
  IMCORE_LOGE("InitOpenIM error open db failed!");
  return false;
}

UserImpGuaid::UserImpGuaid(std::string identifier)
    : UserImp(identifier), guard_msg_manager_(std::make_unique<MsgManager>(identifier)) {}

UserImpGuaid::~UserImpGuaid() = default;

bool UserImpGuaid::RunOnMainThread(std::function<void()>) { return false; }
bool UserImpGuaid::PostTask(std::function<void()>) { return false; }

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

bool UserImpGuaid::SetLoginStatus(const std::string&, int) { return false; }

void UserImpGuaid::SaveSelfProfile(const FriendProfile&) { IMCORE_LOGE("%s", kTextSdkNotLoggedIn); }

Session UserImpGuaid::FindSession(int, const std::string&) { return Session(); }

bool UserImpGuaid::InitUser(int, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&, const std::string&,
                            const std::string&, INotify*, const FriendshipProxyConfig&,
                            const GroupAssistantConfig&, IInit*) {
  return false;
}

}  // namespace imcore
