// The application's listeners of the IM kit. A method the kit sends only
// when the listener answers it is an optional member: an empty member is a
// listener that does not answer it. The other methods are sent whenever the
// listener is set. Connection events arrive on the transport's reporting
// thread; everything else on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZELMessage;
class ZELGroupTipsElem;
class ZELGroupTipsElemMemberInfo;
class ZELUserProfile;
class ZELSNSChangeInfo;
class ZELGroupMemberInfo;
class ZELGroupInfo;

using ZELMessages = std::vector<std::shared_ptr<ZELMessage>>;

class ZELConnListener {
 public:
  virtual ~ZELConnListener() = default;
  std::function<void()> onConnSucc;
  // Declared; the kit never sends it.
  std::function<void(int32_t code, const std::string& err)> onConnFailed;
  std::function<void(int32_t code, const std::string& err)> onDisconnect;
  std::function<void()> onConnecting;
};

class ZELUserStatusListener {
 public:
  virtual ~ZELUserStatusListener() = default;
  std::function<void()> onForceOffline;
  std::function<void(int32_t code, const std::string& err)> onReConnFailed;
  std::function<void()> onUserSigExpired;
  // The kit's store of this user's messages could not be read; it was set
  // aside and the history on this device starts empty (what the server
  // holds comes back as the kit fetches it).
  std::function<void()> onLocalStorageReset;
};

class ZELMessageListener {
 public:
  virtual ~ZELMessageListener() = default;
  virtual void onNewMessage(const ZELMessages& msgs) { (void)msgs; }
};

class ZELMessageUpdateListener {
 public:
  virtual ~ZELMessageUpdateListener() = default;
  virtual void onMessageUpdate(const ZELMessages& msgs) { (void)msgs; }
};

class ZELUploadProgressListener {
 public:
  virtual ~ZELUploadProgressListener() = default;
  virtual void onUploadProgressCallback(const std::shared_ptr<ZELMessage>& msg, int elemidx,
                                        int taskid, int progress) {
    (void)msg, (void)elemidx, (void)taskid, (void)progress;
  }
};

class ZELRefreshListener {
 public:
  virtual ~ZELRefreshListener() = default;
  virtual void onRefresh() {}
};

class ZELGroupMemberListener {
 public:
  virtual ~ZELGroupMemberListener() = default;
  std::function<void(const std::string& groupId, int64_t tipType,
                     const std::vector<std::string>& members)>
      onMemberUpdate;
  std::function<void(const std::string& groupId,
                     const std::vector<std::shared_ptr<ZELGroupTipsElemMemberInfo>>& memberInfos)>
      onMemberInfoUpdate;
};

class ZELGroupEventListener {
 public:
  virtual ~ZELGroupEventListener() = default;
  std::function<void(const std::shared_ptr<ZELGroupTipsElem>& elem)> onGroupTipsEvent;
};

class ZELFriendshipProxyListener {
 public:
  virtual ~ZELFriendshipProxyListener() = default;
  std::function<void(int32_t status)> OnProxyStatusChange;
  std::function<void(const std::vector<std::shared_ptr<ZELUserProfile>>&)> OnAddFriends;
  std::function<void(const std::vector<std::string>&)> OnDelFriends;
  std::function<void(const std::vector<std::shared_ptr<ZELUserProfile>>&)> OnFriendProfileUpdate;
  std::function<void(const std::vector<std::shared_ptr<ZELSNSChangeInfo>>&)> OnAddFriendReqs;
};

class ZELGroupAssistantListener {
 public:
  virtual ~ZELGroupAssistantListener() = default;
  using Members = std::vector<std::shared_ptr<ZELGroupMemberInfo>>;
  std::function<void(const std::string& groupId, const Members&)> OnMemberJoin;
  std::function<void(const std::string& groupId, const std::vector<std::string>&)> OnMemberQuit;
  std::function<void(const std::string& groupId, const Members&)> OnMemberUpdate;
  std::function<void(const std::shared_ptr<ZELGroupInfo>&)> OnGroupAdd;
  std::function<void(const std::string& groupId)> OnGroupDelete;
  std::function<void(const std::shared_ptr<ZELGroupInfo>&)> OnGroupUpdate;
};

// The object form of the application's log function.
class ZELLogListener {
 public:
  virtual ~ZELLogListener() = default;
  virtual void log(int level, const std::string& content) = 0;
};

// The object form of a sign-in's two callbacks.
class ZELCallback {
 public:
  virtual ~ZELCallback() = default;
  virtual void onSucc() {}
  virtual void onErr(int32_t code, const std::string& errMsg) { (void)code, (void)errMsg; }
};
