// UserImp: everything the core keeps for one identifier: the account's
// credentials, its account record, its message manager with the "Task" and
// "IO" queues, and its timer queue. Every SSO request of the core leaves
// through its SSORequest. The core context owns one per identifier;
// UserImpGuaid is the placeholder handed out for unknown identifiers.
//
// This holds the runtime half of the user object (queues, timers, request
// entry points, sign-in of the account record and the message manager),
// the message builder, the conversation lookup, the cached own profile, and
// the friendship and group managers as far as they exist. The identifier
// converter, big-data transfer and the caches join it with their
// subsystems.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "imkit/imcore/src/FriendshipProxyConfig.h"
#include "imkit/imcore/src/GroupAssistantConfig.h"
#include "imkit/imcore/src/IInit.h"
#include "imkit/imcore/src/IMCoreUser.h"
#include "imkit/imcore/src/TimerQueue.h"
#include "imkit/imcore/src/ZELUser.h"

namespace imcore {

class FriendshipManager;
class FriendshipProxy;
class GroupAssistant;
class IdCvt;
class GroupManager;
class MsgBuilder;
class MsgManager;
class Session;
struct FriendProfile;

class UserImp : public IMCoreUser {
 public:
  explicit UserImp(std::string identifier);
  // Stops the timer queue first, then drops the message manager (which
  // stops the "Task" and "IO" queues).
  ~UserImp() override;
  UserImp(const UserImp&) = delete;
  UserImp& operator=(const UserImp&) = delete;

  bool RunOnMainThread(std::function<void()> fn) override;
  // Append to the "Task" / "IO" queue; false while the message manager is
  // not ready.
  bool PostTask(std::function<void()> fn) override;
  bool PostIOTask(std::function<void()> fn) override;
  uint32_t sdk_app_id() override { return sdk_app_id_; }
  void set_sdk_app_id(uint32_t id) override { sdk_app_id_ = id; }
  const std::string& ip() override { return ip_; }
  void set_ip(const std::string& ip) override { ip_ = ip; }
  const std::string& a2() override { return a2_; }
  void set_a2(const std::string& a2) override { a2_ = a2; }
  // Hand the request to the environment for the signed-in identifier; with
  // no identifier yet the closure fails at once with 6014.
  int HttpRequest(int method, const std::string& url, const std::string& body,
                  EnvRequestClosure* closure) override;
  int SSORequest(const std::string& command, const std::string& body, EnvRequestClosure* closure,
                 uint32_t timeout) override;
  bool SetLoginStatus(const std::string& identifier, int status) override;
  bool IsGuard() override { return false; }
  INotify* GetNotify() override { return notify_; }
  MsgManager* GetMsgManager() override { return msg_manager_; }
  ZELUser* GetSelfUser() override { return self_user_; }

  // Signs the account in (arguments as the context's InitUser).
  virtual bool InitUser(int sdkAppId, const std::string& accountType,
                        const std::string& appIdAt3rd, const std::string& identifier,
                        const std::string& tinyId, const std::string& a2,
                        const std::string& clientAddress, const std::string& cacheFolder,
                        INotify* notify, const FriendshipProxyConfig& friendConfig,
                        const GroupAssistantConfig& groupConfig, IInit* init);

  // Copies the timer into the user's timer queue; false without one.
  bool AddTimer(const Timer& timer);

  virtual FriendshipManager* GetFriendShipMgr();
  virtual GroupManager* GetGroupMgr();
  MsgBuilder* GetMsgBuilder() { return msg_builder_.get(); }
  // The identifier converter, the group cache and the friend cache.
  virtual IdCvt* GetIdCvt();
  virtual GroupAssistant* GetGroupAssistant();
  virtual FriendshipProxy* GetFriendShipPrxy();
  // Replaces the cached own profile by a copy.
  virtual void SaveSelfProfile(const FriendProfile& profile);
  // The cached own profile; null until one was saved.
  virtual std::shared_ptr<FriendProfile> GetSelfProfile();
  // The conversation (type, sid); empty when it does not exist or the
  // message manager is not ready.
  virtual Session FindSession(int type, const std::string& sid);

  const std::string& identifier() const { return identifier_; }

 protected:
  bool MessageManagerReady() const;

 private:
  uint32_t sdk_app_id_ = 0;
  std::string ip_;
  std::string a2_;
  std::string identifier_;
  INotify* notify_ = nullptr;
  MsgManager* msg_manager_ = nullptr;
  ZELUser* self_user_ = nullptr;
  TimerQueue* timer_queue_ = nullptr;
  std::unique_ptr<MsgBuilder> msg_builder_;
  std::unique_ptr<FriendshipManager> friendship_mgr_;
  std::unique_ptr<GroupManager> group_mgr_;
  std::unique_ptr<IdCvt> id_cvt_;
  std::unique_ptr<GroupAssistant> group_assistant_;
  std::unique_ptr<FriendshipProxy> friendship_proxy_;
  std::mutex self_profile_mutex_;
  std::shared_ptr<FriendProfile> self_profile_;
};

// The user of an identifier that is not signed in: its operations log
// "ERR_SDK_NOT_LOGGED_IN", answer requests with 6014 and otherwise do
// nothing.
class UserImpGuaid final : public UserImp {
 public:
  explicit UserImpGuaid(std::string identifier);
  ~UserImpGuaid() override;

  bool RunOnMainThread(std::function<void()> fn) override;
  bool PostTask(std::function<void()> fn) override;
  uint32_t sdk_app_id() override;
  void set_sdk_app_id(uint32_t id) override;
  const std::string& ip() override;
  void set_ip(const std::string& ip) override;
  const std::string& a2() override;
  void set_a2(const std::string& a2) override;
  int HttpRequest(int method, const std::string& url, const std::string& body,
                  EnvRequestClosure* closure) override;
  int SSORequest(const std::string& command, const std::string& body, EnvRequestClosure* closure,
                 uint32_t timeout) override;
  bool SetLoginStatus(const std::string& identifier, int status) override;
  bool IsGuard() override { return true; }
  void SaveSelfProfile(const FriendProfile& profile) override;
  std::shared_ptr<FriendProfile> GetSelfProfile() override { return nullptr; }
  Session FindSession(int type, const std::string& sid) override;
  MsgManager* GetMsgManager() override { return guard_msg_manager_.get(); }
  ZELUser* GetSelfUser() override { return &guard_user_; }
  bool InitUser(int sdkAppId, const std::string& accountType, const std::string& appIdAt3rd,
                const std::string& identifier, const std::string& tinyId, const std::string& a2,
                const std::string& clientAddress, const std::string& cacheFolder,
                INotify* notify, const FriendshipProxyConfig& friendConfig,
                const GroupAssistantConfig& groupConfig, IInit* init) override;

 private:
  std::unique_ptr<MsgManager> guard_msg_manager_;
  ZELUser guard_user_;
};

}  // namespace imcore
