// UserImp: everything the core keeps for one identifier: the account's
// credentials, its account record, its message manager with the "Task" and
// "IO" queues, its timer queue, its identifier converter, its big-data
// transfer manager, its friendship manager and friend cache, its group
// manager and local group cache, its message builder and the callbacks of
// the public layer. Every SSO request of the core leaves through its
// SSORequest. The core context owns one per identifier; UserImpGuaid is the
// placeholder handed out for unknown identifiers.
//
// Every manager is made once (by the constructor, or by InitUser when it
// is missing) and owned by the user, and so are the public layer's
// notification sink and group callbacks that each sign-in hands it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/imcore/src/FriendshipProxyConfig.h"
#include "imkit/imcore/src/GroupAssistantConfig.h"
#include "imkit/imcore/src/IInit.h"
#include "imkit/imcore/src/IMCoreUser.h"
#include "imkit/imcore/src/TimerQueue.h"
#include "imkit/imcore/src/ZELUser.h"

namespace openbdh {
class BdhMgr;
}

namespace imcore {

class FileTranserImpl;
class FriendshipManager;
class IBatchOprCallback;
class Msg;
class FriendshipProxy;
class GroupAssistant;
class GroupManager;
class IApplyDownloadFileCallback;
class IAvInviteCallBack;
class IGroupTipsEventCallback;
class IGroupUpdateCallback;
class IImageUploadCallback;
class IdCvt;
class MsgBuilder;
class MsgManager;
class Session;
class StatusMgr;
struct FriendProfile;

// The name of the user's timer that refreshes the transfer keys and
// addresses, and its period.
inline constexpr const char* kTimerUpdatePicAddrAndKey = "UpdatePicAddrAndKey";
inline constexpr uint64_t kUpdatePicAddrAndKeySeconds = 1800;
inline constexpr const char* kCmdGetKeyAndIp = "IMBDH.GetKeyAndIp";
inline constexpr const char* kCmdMsgPush = "im_open_push.msg_push";

class UserImp : public IMCoreUser {
 public:
  explicit UserImp(std::string identifier);
  // Stops the timer queue first, then drops the members in the reverse
  // order of their making, the message manager (which stops the "Task" and
  // "IO" queues) last.
  ~UserImp() override;
  UserImp(const UserImp&) = delete;
  UserImp& operator=(const UserImp&) = delete;

  // Conversations; empty, 0 or false while the message manager is not
  // ready.
  virtual Session GetSessionByIndex(uint64_t index);
  virtual uint64_t SessionCount();
  // The conversation (type, sid); empty when it does not exist.
  virtual Session FindSession(int type, const std::string& sid);
  // The conversation, created when absent.
  virtual Session GetSession(int type, const std::string& sid);
  virtual bool DeleteSession(int type, const std::string& sid);
  // DeleteSession, then the conversation's stored messages (all of them).
  virtual bool DeleteSessionAndMsgs(int type, const std::string& sid);
  virtual bool DeleteGroupMsgs(const std::string& groupId, uint32_t firstSeq, uint32_t lastSeq);
  virtual void ClearSyncCookie();
  // Runs the cache sync again, without a sign-in callback.
  virtual void LoginSyncCache();
  // Once the message manager is ready: the login sync (offline messages,
  // group sequences, recent contacts, then the listener's refresh).
  virtual void LoginSyncMsg();

  // Handles one "im_open_push.msg_push" body (without its length prefix):
  // acknowledges it unless asked not to and hands the message to the
  // message manager. True when the core does not handle its type.
  virtual bool ManualPush(const std::string& body);

  // Big-data transfer (results as the transfer manager gives them).
  virtual int CancelAllBdhTask();
  virtual int ApplyDownloadFile(const std::string& uuid, uint32_t type,
                                IApplyDownloadFileCallback* callback);
  virtual int SubmitUploadTask(const std::string& path, IImageUploadCallback* callback,
                               int extra);
  virtual void CancelBdhTask(int taskId);
  virtual int GetBdhTaskProgress(int taskId);
  virtual int CompressPic(const std::string& source, const std::string& destination, int level);
  // Asks for the transfer's keys and server addresses ("IMBDH.GetKeyAndIp").
  void UpdatePicAddrAndKey();

  bool RunOnMainThread(std::function<void()> fn) override;
  // Append to the "Task" / "IO" queue; false while the message manager is
  // not ready.
  bool PostTask(std::function<void()> fn) override;
  bool PostIOTask(std::function<void()> fn) override;

  // The user owns the invitation adapter it is given. A replaced one is
  // destroyed on the "Task" queue, after any sync that may still deliver
  // through it (at once while the queue is not running); the last one goes
  // after the user's queues have stopped.
  virtual void SetAvInviteCallBack(IAvInviteCallBack* callback);
  virtual IAvInviteCallBack* GetAvInviteCallBack() { return av_invite_callback_.callback.load(); }
  // The group callbacks, the notification sink (given to InitUser) and
  // the sign-in callback are owned by the user from then on. A replaced
  // callback or sink is released on the main thread, where they are
  // called, so a call that already looked it up finishes first. The getters'
  // pointers are for the call at hand only.
  virtual void SetGroupUpdateCallback(std::shared_ptr<IGroupUpdateCallback> callback);
  virtual IGroupUpdateCallback* GetGroupUpdateCallback();
  virtual void SetGroupTipsEventCallback(std::shared_ptr<IGroupTipsEventCallback> callback);
  virtual IGroupTipsEventCallback* GetGroupTipsEventCallback();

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

  virtual FriendshipManager* GetFriendShipMgr();
  virtual GroupManager* GetGroupMgr();
  // The current group cache; every sign-in replaces it (the pointer is for
  // the call at hand only).
  virtual GroupAssistant* GetGroupAssistant();
  // Logs "sdk not login" on every call: the status manager is only made
  // when first asked for.
  virtual StatusMgr* GetStatusMgr();
  virtual FriendshipProxy* GetFriendShipPrxy();
  // Replaces the cached own profile by a copy.
  virtual void SaveSelfProfile(const FriendProfile& profile);
  // The cached own profile; null until one was saved.
  virtual std::shared_ptr<FriendProfile> GetSelfProfile();
  bool IsGuard() override { return false; }

  // Signs the account in (arguments as the context's InitUser). False when
  // the message store cannot be opened: `init` then hears 6019 "local db
  // operates failed" on the main thread, and the next call starts again.
  virtual bool InitUser(int sdkAppId, const std::string& accountType,
                        const std::string& appIdAt3rd, const std::string& identifier,
                        const std::string& tinyId, const std::string& a2,
                        const std::string& clientAddress, const std::string& cacheFolder,
                        std::shared_ptr<INotify> notify, const FriendshipProxyConfig& friendConfig,
                        const GroupAssistantConfig& groupConfig, std::shared_ptr<IInit> init);

  INotify* GetNotify() override;
  MsgManager* GetMsgManager() override { return msg_manager_.get(); }
  virtual IdCvt* GetIdCvt() { return id_cvt_.get(); }
  ZELUser* GetSelfUser() override { return self_user_.get(); }
  virtual openbdh::BdhMgr* GetBdhMgr() { return bdh_mgr_.get(); }
  MsgBuilder* GetMsgBuilder() { return msg_builder_.get(); }

  // Copies the timer into the user's timer queue; false without one.
  bool AddTimer(const Timer& timer);

  // The uploads of outgoing messages.
  std::shared_ptr<FileTranserImpl> GetFileTranser() { return file_transer_; }
  // The same object without a share of it; the placeholder answers null.
  virtual FileTranserImpl* GetFileTranserImpl() { return file_transer_.get(); }
  // Sends one message to up to 30 one-to-one receivers; the callback is
  // called once on the main thread.
  void SendMsgToMultiUsers(const std::vector<std::string>& receivers, const Msg& msg,
                           IBatchOprCallback* callback);

  const std::string& identifier() const { return identifier_; }

  // Stand-ins of tests for the message manager, the friend cache and the
  // group and friendship managers.
  void SetMsgManagerForTesting(std::unique_ptr<MsgManager> manager);
  void SetFriendShipPrxyForTesting(std::unique_ptr<FriendshipProxy> proxy);
  void SetGroupMgrForTesting(std::unique_ptr<GroupManager> manager);
  void SetFriendShipMgrForTesting(std::unique_ptr<FriendshipManager> manager);

 protected:
  bool MessageManagerReady() const;
  // Ends the timers and the queues' jobs (waiting for a running one). The
  // destructor does it; a derived user whose own members the jobs reach
  // does it first in its own destructor. Idempotent.
  void StopJobs();

 private:
  uint32_t sdk_app_id_ = 0;
  std::string ip_;
  std::string a2_;
  std::string identifier_;
  // A new group cache with the sign-in's settings and listener.
  void ReplaceGroupAssistant(const GroupAssistantConfig& config);
  // Releases a replaced callback on the main thread.
  template <class T>
  void Replace(std::shared_ptr<T>& slot, std::shared_ptr<T> next);
  std::mutex callbacks_mutex_;  // guards the three below
  std::shared_ptr<INotify> notify_;
  // Owns the invitation adapter; read by the sync on the "Task" queue.
  // Declared before the message manager so that it outlives the queues.
  struct AvInviteSlot {
    std::atomic<IAvInviteCallBack*> callback{nullptr};
    ~AvInviteSlot();
  };
  AvInviteSlot av_invite_callback_;
  std::shared_ptr<IGroupUpdateCallback> group_update_callback_;
  std::shared_ptr<IGroupTipsEventCallback> group_tips_event_callback_;
  std::unique_ptr<MsgManager> msg_manager_;
  std::unique_ptr<IdCvt> id_cvt_;
  std::unique_ptr<ZELUser> self_user_;
  std::mutex self_profile_mutex_;
  std::shared_ptr<FriendProfile> self_profile_;
  std::unique_ptr<openbdh::BdhMgr> bdh_mgr_;
  std::unique_ptr<FriendshipManager> friendship_mgr_;
  std::unique_ptr<FriendshipProxy> friendship_proxy_;
  std::unique_ptr<GroupManager> group_mgr_;
  std::unique_ptr<GroupAssistant> group_assistant_;
  std::mutex status_mgr_mutex_;
  std::unique_ptr<StatusMgr> status_mgr_;
  std::unique_ptr<MsgBuilder> msg_builder_;
  std::shared_ptr<FileTranserImpl> file_transer_;
  // Last, so that it is destroyed first: no timer runs during the rest of
  // the teardown.
  std::unique_ptr<TimerQueue> timer_queue_;
};

// The user of an identifier that is not signed in: its operations log
// "ERR_SDK_NOT_LOGGED_IN", answer requests with 6014 and otherwise do
// nothing; its getters answer objects of its own (no-op callbacks, empty
// managers) or null.
class UserImpGuaid final : public UserImp {
 public:
  explicit UserImpGuaid(std::string identifier);
  ~UserImpGuaid() override;

  Session GetSessionByIndex(uint64_t index) override;
  uint64_t SessionCount() override { return 0; }
  Session FindSession(int type, const std::string& sid) override;
  Session GetSession(int type, const std::string& sid) override;
  bool DeleteSession(int, const std::string&) override { return false; }
  bool DeleteSessionAndMsgs(int, const std::string&) override { return false; }
  bool DeleteGroupMsgs(const std::string&, uint32_t, uint32_t) override { return false; }
  void ClearSyncCookie() override {}
  void LoginSyncCache() override {}
  void LoginSyncMsg() override {}
  bool ManualPush(const std::string& body) override;
  int CancelAllBdhTask() override { return 0; }
  int ApplyDownloadFile(const std::string&, uint32_t, IApplyDownloadFileCallback*) override {
    return 0;
  }
  int SubmitUploadTask(const std::string&, IImageUploadCallback*, int) override { return 0; }
  void CancelBdhTask(int) override {}
  int GetBdhTaskProgress(int) override { return 0; }
  int CompressPic(const std::string&, const std::string&, int) override { return 1; }
  FileTranserImpl* GetFileTranserImpl() override { return nullptr; }
  bool RunOnMainThread(std::function<void()> fn) override;
  bool PostTask(std::function<void()> fn) override;
  void SetAvInviteCallBack(IAvInviteCallBack* callback) override;
  IAvInviteCallBack* GetAvInviteCallBack() override;
  void SetGroupUpdateCallback(std::shared_ptr<IGroupUpdateCallback>) override {}
  IGroupUpdateCallback* GetGroupUpdateCallback() override;
  void SetGroupTipsEventCallback(std::shared_ptr<IGroupTipsEventCallback>) override {}
  IGroupTipsEventCallback* GetGroupTipsEventCallback() override { return nullptr; }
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
  FriendshipManager* GetFriendShipMgr() override { return guard_friendship_mgr_.get(); }
  GroupManager* GetGroupMgr() override { return guard_group_mgr_.get(); }
  GroupAssistant* GetGroupAssistant() override { return guard_group_assistant_.get(); }
  StatusMgr* GetStatusMgr() override { return nullptr; }
  void SaveSelfProfile(const FriendProfile& profile) override;
  std::shared_ptr<FriendProfile> GetSelfProfile() override { return nullptr; }
  bool IsGuard() override { return true; }
  bool InitUser(int sdkAppId, const std::string& accountType, const std::string& appIdAt3rd,
                const std::string& identifier, const std::string& tinyId, const std::string& a2,
                const std::string& clientAddress, const std::string& cacheFolder,
                std::shared_ptr<INotify> notify, const FriendshipProxyConfig& friendConfig,
                const GroupAssistantConfig& groupConfig, std::shared_ptr<IInit> init) override;
  INotify* GetNotify() override;
  MsgManager* GetMsgManager() override { return guard_msg_manager_.get(); }
  IdCvt* GetIdCvt() override { return guard_id_cvt_.get(); }
  ZELUser* GetSelfUser() override { return &guard_user_; }
  openbdh::BdhMgr* GetBdhMgr() override { return guard_bdh_mgr_.get(); }

 private:
  struct NoopCallbacks;
  std::unique_ptr<NoopCallbacks> noop_;
  std::unique_ptr<MsgManager> guard_msg_manager_;
  std::unique_ptr<IdCvt> guard_id_cvt_;
  ZELUser guard_user_;
  std::unique_ptr<openbdh::BdhMgr> guard_bdh_mgr_;
  std::unique_ptr<FriendshipManager> guard_friendship_mgr_;
  std::unique_ptr<GroupManager> guard_group_mgr_;
  std::unique_ptr<GroupAssistant> guard_group_assistant_;
};

}  // namespace imcore
