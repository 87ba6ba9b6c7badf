// YorSDKProxy: the one object through which the IM kit's public layer and
// the login kit reach the transport framework. Process-wide: it starts the
// framework once, sends every request through one path and files its
// callback for the callback receiver (DrxDelegate), binds accounts and
// registers their status (with YorStatusAdapter), holds the upper layer's
// listeners and drops the link shortly before the background time runs
// out. Any thread may call it; its tables are LockedDictionary objects.
#pragma once

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imkit/YORSDK/LockedDictionary.h"
#include "imkit/YORSDK/YorPackInfo.h"
#include "imkit/YORSDK/YorProtocols.h"
#include "platform/NotificationCenter.h"
#include "platform/TimerSchedule.h"

class DrxSDK;
class DrxDelegate;
class YorStatusAdapter;
class YorLogDelegate;
class SGNRefreshDelegate;

namespace yor {
inline constexpr const char* kCmdStatReg = "im_open_status.stat_reg";
inline constexpr const char* kCmdStatHello = "im_open_status.stat_hello";
inline constexpr const char* kCmdForceOffline = "im_open_status.stat_forceoffline";
inline constexpr const char* kCmdQueryHb = "im_open_status.stat_queryhb";
inline constexpr const char* kCmdLogUpload = "yorsdk.logUpload";
inline constexpr const char* kCmdUserData = "yor.userdata";
inline constexpr const char* kCmdHttp = "yor.http";
inline constexpr const char* kCmdHeartbeat = "Heartbeat.Alive";
inline constexpr const char* kCmdPassthroughCallback = "imopen_passthrough.callback_emp";
inline constexpr const char* kTag = "yor";
// The access layer's log files below the caches folder.
inline constexpr const char* kSdkLogBase = "/sdk.log";
inline constexpr const char* kAppLogBase = "/app.log";
inline constexpr const char* kSdkVersion = "1.4.1";
inline constexpr int32_t kSdkBuild = 98723;
inline constexpr int32_t kDefaultDrxAppid = 537046242;
// Log types of the access layer.
inline constexpr int32_t kLogError = 1;
inline constexpr int32_t kLogWarning = 2;
inline constexpr int32_t kLogInfo = 3;
inline constexpr int32_t kLogDebug = 4;
// Codes handed to callbacks.
inline constexpr int32_t kErrNoTicket = 1;
inline constexpr int32_t kErrNotBound = 2;
inline constexpr int32_t kErrNoTinyId = 3;
inline constexpr int32_t kErrNoGuid = 4;
inline constexpr int32_t kErrBadFrame = 5;
inline constexpr int32_t kErrNoReply = 6;
inline constexpr int32_t kErrIsBinding = 7;
inline constexpr int32_t kErrSendFail = 11;
inline constexpr int32_t kErrOtherDevice = 1002;
// Results of the send path.
inline constexpr int32_t kQueued = -1;
inline constexpr int32_t kRefused = -2;
}  // namespace yor

class YorSDKProxy {
 public:
  static YorSDKProxy& sharedInstance();

  void setEnv(int32_t env);
  // Start-up, once per process: a second call returns at once.
  YorSDKProxy& initWithAppid(int32_t drxAppid, int32_t sdkAppid, int32_t accType);
  // Guest mode: start-up with the IM app id, signing in with the login
  // kit's guest identity and keeping it bound.
  YorSDKProxy& initYor(int32_t sdkAppid);
  void setSupportGuestMode() { guestmode_ = 1; }
  bool isGuestMode() const { return guestmode_ == 1; }
  void setShortConn() { isShortConn_ = 1; }
  void closeLocalLog() { closeLocal_ = 1; }
  bool isInit() const { return isInit_.load(); }

  void addPushListener(const std::string& cmd, std::shared_ptr<YorPushListenerProtocol> listener);
  void setConnectionListener(std::shared_ptr<YorConnListenerProtocol> listener);
  void setLogListener(std::shared_ptr<YorLogListenerProtocol> listener);
  void setUserStatusListener(std::shared_ptr<YorUserStatusListenerProtocol> listener);

  // Answers the sequence number, yor::kQueued or yor::kRefused.
  int32_t sendMsgWithID(const std::string& identifier, const std::string& cmd,
                        const std::string& body, int32_t timeout,
                        std::shared_ptr<YorReqCallbackProtocol> cb);
  void clearCb(int32_t seq);

  void bindID(const std::string& identifier, std::shared_ptr<YorBindCallbackProtocol> cb);
  // Exchanges the user signature for tickets with the login kit, then binds
  // the identifier with `cb`; a failed exchange fails `cb` with the kit's
  // code. The outside-account app id and the account type are not used.
  void login(const std::string& identifier, const std::string& userSig,
             const std::string& appid3rd, int32_t accType,
             std::shared_ptr<YorBindCallbackProtocol> cb);
  void unbindID(const std::string& identifier, std::shared_ptr<YorBindCallbackProtocol> cb);
  void regStatus(const std::string& uin, std::shared_ptr<YorBindCallbackProtocol> cb);
  void unregStatus(const std::string& uin, std::shared_ptr<YorBindCallbackProtocol> cb);

  static std::string getReqKey(const std::string& cmd, int32_t seq);
  bool isConnected() const;
  void disconnect();
  void setOpenAppid(const std::string& appid);

  // A line of the access layer (types 1 to 4): to the log listener on the
  // caller's thread and, unless it is a debug line or the local log is
  // closed, to the "sdk" file through the serial queue "log".
  void log(int32_t type, const std::string& tag, const std::string& msg);
  // To the log listener only.
  void applog(int32_t type, const std::string& tag, const std::string& msg);
  // Deletes the channels' files of the caches folder older than seven days.
  void clearLog();
  // The stamp of a channel file name ("sdk.log.<17-character stamp>").
  static std::optional<std::string> YorLogFileStamp(const std::string& name);
  // Until every line queued so far is written (tests, shutdown).
  static void waitForLogQueue();

  static std::string getSDKVer();
  static std::string getIdentifier();
  static std::string getDrxAppid();
  int32_t getNetType() const;
  void reportUserData();

  static bool isZeroKeyCmd(const std::string& cmd);
  bool isUinLogin(const std::string& uin) const;
  bool isBinding(const std::string& uin) const;

  void applicationWillEnterBackground();
  void applicationWillEnterForeground();
  void bgDisConnect();

  // The identifiers whose tiny id in connDic equals `uin`.
  std::vector<std::string> identifiersForUin(const std::string& uin) const;
  std::optional<std::string> tinyIdForIdentifier(const std::string& identifier) const;
  // Hands an account's tickets to the framework and files its tiny id.
  void handOverTicket(const std::string& identifier, const std::string& tinyId,
                      const Json::Value& ticket);
  // Sends every request held for a tiny id, with yorID as identifier.
  void flushSendQueue();
  void forgetAccount(const std::string& identifier);
  void setYorID(const std::string& id);
  std::string yorID() const;
  // The guest identity kept for binding again.
  void setIdentyTemp(const std::string& id);
  std::string identyTemp() const;
  bool needReBind() const { return needReBind_ == 1; }
  // The pending login: its identifier and bind callback.
  std::string thirdId() const;
  std::shared_ptr<YorBindCallbackProtocol> logincb() const;
  std::shared_ptr<SGNRefreshDelegate> refreshdelegate() const { return refreshdelegate_; }

  DrxSDK* drxsdk() const { return drxsdk_.get(); }
  std::shared_ptr<DrxDelegate> delegate() const { return delegate_; }
  std::shared_ptr<YorStatusAdapter> adapter() const { return adapter_; }
  std::shared_ptr<YorLogDelegate> logDelegate() const { return logDelegate_; }
  std::string guid() const;
  int32_t sdkAppid() const { return sdkAppid_; }

  LockedDictionary<YorPackInfo>& sendque() { return sendque_; }
  LockedDictionary<YorPackInfo>& resendqueue() { return resendqueue_; }
  LockedDictionary<std::string>& connDic() { return connDic_; }
  LockedDictionary<std::shared_ptr<YorBindCallbackProtocol>>& bindingUin() { return bindingUin_; }
  LockedDictionary<std::string>& bindedUin() { return bindedUin_; }
  LockedDictionary<std::string>& seq2uin() { return seq2uin_; }
  bool didBgDisconnect() const { return didBgDisconnect_.load(); }

  // Stops the framework and forgets every table, listener and flag.
  void resetForTesting();

 private:
  YorSDKProxy() = default;
  void cancelBgTimer();
  // Start-up's guest branch, under the start-up mutex.
  void guestStartUp();

  std::recursive_mutex initMutex_;
  std::atomic<int32_t> env_{0};
  int32_t sdkAppid_ = 0;
  int32_t accType_ = 0;
  std::atomic<bool> isInit_{false};
  std::atomic<uint32_t> guestmode_{0};
  std::atomic<uint32_t> isShortConn_{0};
  std::atomic<uint32_t> closeLocal_{0};
  std::atomic<bool> isReportUser_{false};
  std::atomic<uint32_t> needReBind_{0};
  std::atomic<bool> didBgDisconnect_{false};

  mutable std::mutex listenerMutex_;
  std::shared_ptr<YorConnListenerProtocol> conncb_;
  std::shared_ptr<YorLogListenerProtocol> logcb_;
  std::shared_ptr<YorUserStatusListenerProtocol> statuscb_;

  std::shared_ptr<DrxDelegate> delegate_;
  std::unique_ptr<DrxSDK> drxsdk_;
  std::shared_ptr<YorStatusAdapter> adapter_;
  std::shared_ptr<YorLogDelegate> logDelegate_;
  std::shared_ptr<SGNRefreshDelegate> refreshdelegate_;
  LockedDictionary<YorPackInfo> sendque_;
  LockedDictionary<YorPackInfo> resendqueue_;
  LockedDictionary<std::string> connDic_;
  LockedDictionary<std::shared_ptr<YorBindCallbackProtocol>> bindingUin_;
  LockedDictionary<std::string> bindedUin_;
  LockedDictionary<std::string> seq2uin_;

  mutable std::mutex idMutex_;
  std::string guid_;
  std::string yorID_;
  std::string identyTemp_;
  std::string thirdId_;
  std::shared_ptr<YorBindCallbackProtocol> logincb_;

  std::vector<plat::ObserverToken> observers_;
  std::mutex bgMutex_;
  plat::TimerId bgTimer_ = 0;
};
