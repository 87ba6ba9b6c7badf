// ZELManager: the IM kit's public entry object. The application sets the
// environment, the kit's switches and log settings, starts the kit once
// with initSdk (logger, transport, crash reporter, run-loop thread, push
// listeners, core), registers its listeners, and then opens an account's
// local storage or signs it in and out. One shared manager, plus managers
// made by newManager and kept in a registry. Main thread, except where a
// method says otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELAPNSConfig.h"
#include "imkit/Vossa/source/ZELBackgroundParam.h"
#include "imkit/Vossa/source/ZELInnerUser.h"
#include "imkit/Vossa/source/ZELListeners.h"
#include "imkit/Vossa/source/ZELLoginParam.h"
#include "imkit/Vossa/source/ZELTokenParam.h"
#include "imkit/Vossa/source/ZELUserConfig.h"

class ZELIMCoreWapper;
class ZELConversation;
class ZELMessage;
class ZELAVInvitationListener;
class ZELGroupManager;
class ZELFriendshipManager;
class ZELFriendshipProxy;
class ZELGroupAssistant;
class YorSDKProxy;

// Results of sending one message to many one-to-one receivers: one entry
// per failed receiver, in the order of the receiver list.
struct ZELSendToUsersErrInfo {
  std::string identifier;
  int32_t code = 0;
  std::string err;
};
struct ZELSendToUsersDetailInfo {
  uint32_t succCnt = 0;
  uint32_t failCnt = 0;
  std::vector<ZELSendToUsersErrInfo> errInofs;
};

enum ZELLoginStatus : int64_t {
  ZELLoginStatusSignedIn = 1,
  ZELLoginStatusSigningIn = 2,
  ZELLoginStatusSignedOut = 3,
};

enum ZELLogLevel : int64_t {
  ZELLogLevelFatal = 0,
  ZELLogLevelError = 1,
  ZELLogLevelWarn = 2,
  ZELLogLevelInfo = 3,
  ZELLogLevelDebug = 4,
};

enum ZELNetworkStatus : int64_t {
  ZELNetworkStatusConnected = 1,
  ZELNetworkStatusDisconnected = 2,
};

namespace zel {
// Codes the manager produces itself.
inline constexpr int32_t kErrLoginInProgress = 6015;
inline constexpr int32_t kErrInvalidParam = 6017;
inline constexpr int32_t kErrNotLogin = 6014;
inline constexpr int32_t kErrKickedOff = 6208;
inline constexpr int32_t kBindOtherDevice = 1002;
inline constexpr const char* kTextLoginInProgress = "other login operations are being implemented";
inline constexpr const char* kTextInvalidAccountType = "invalid accountType";
inline constexpr const char* kTextInvalidAppidAt3rd = "invalid appidAt3rd";
inline constexpr const char* kTextInvalidUserSig = "invalid userSig";
inline constexpr const char* kTextInvalidIdentifier = "invalid identifier";
inline constexpr const char* kTextInvalidSdkAppId =
    "invalid sdkappid, please call initSdk:(int)sdkAppId method for Init";
inline constexpr const char* kTextKickedOff = "login on other device, please login again";
inline constexpr const char* kTextUserNotLogin = "user not login";
// The core's build number and the build date shown at start-up.
inline constexpr uint32_t kCoreBuildNumber = 6447;
inline constexpr const char* kBuildDate = "May 26 2016";
inline constexpr const char* kCrashReportVersionKey = "IM_SDK_VER";
// The crash-report kit's tag of the kit's own lines.
inline constexpr const char* kCrashReportTag = "vossa";
// The name of the kit's log files below the log folder.
inline constexpr const char* kLogFileName = "vossa";
}  // namespace zel

class ZELManager : public std::enable_shared_from_this<ZELManager> {
 public:
  using Succ = std::function<void()>;
  using Fail = std::function<void(int32_t code, const std::string& msg)>;
  using LogFunc = std::function<void(int level, const std::string& text)>;
  // How the kit starts the transport: the proxy, or null when it could not
  // be made.
  using TransportStarter = std::function<YorSDKProxy*(int32_t appid, int32_t sdkAppId,
                                                      int32_t accType)>;

  // The process-wide manager (never in the registry).
  static ZELManager& sharedInstance();
  static std::shared_ptr<ZELManager> sharedPointer();
  // A new manager, kept in the registry.
  static std::shared_ptr<ZELManager> newManager();
  // The first registered manager whose currentUser is `identifier`.
  static std::shared_ptr<ZELManager> getManager(const std::string& identifier);
  static void deleteManager(const std::shared_ptr<ZELManager>& manager);
  // getManager, else the shared manager when it serves `identifier`, else
  // null.
  static std::shared_ptr<ZELManager> managerFor(const std::string& identifier);

  // Start-up.
  int32_t initSdk();
  int32_t initSdk(int32_t sdkAppId);
  int32_t initSdk(int32_t sdkAppId, const std::string& accountType);
  static bool isInitialized();

  // Switches, for use before initSdk.
  void disableCrashReport();
  void disableIM();
  void disableAnalytics();
  void disableAutoReport();
  void disableRecentContact();

  void setEnv(int32_t env);
  int32_t getEnv() const { return evnironment_; }

  // Log settings.
  void setLogLevel(int64_t level);
  int64_t getLogLevel() const { return razLogLevel_.load(); }
  std::string getLogLevelString() const;
  void setLogListenerLevel(int64_t level);
  int64_t getLogListenerLevel() const { return listenerLogLevel_.load(); }
  std::string getLogListenerLevelString() const;
  void setLogFunc(LogFunc func);
  void setLogListener(std::shared_ptr<ZELLogListener> listener);
  void initLogSettings(bool isEnableLogPrint, const std::string& logPath);
  std::string getLogPath() const;
  std::string getVideoCachePath() const;
  bool getIsLogPrintEnabled() const;
  void log(int level, const std::string& tag, const std::string& msg);

  std::string GetVersion() const;
  std::string GetYORVersion() const;

  // Listener and setting setters; each answers 0.
  int32_t setMessageListener(std::shared_ptr<ZELMessageListener> listener);
  int32_t setMessageUpdateListener(std::shared_ptr<ZELMessageUpdateListener> listener);
  int32_t setUploadProgressListener(std::shared_ptr<ZELUploadProgressListener> listener);
  int32_t setRefreshListener(std::shared_ptr<ZELRefreshListener> listener);
  int32_t setGroupMemberListener(std::shared_ptr<ZELGroupMemberListener> listener);
  int32_t setGroupEventListener(std::shared_ptr<ZELGroupEventListener> listener);
  int32_t setFriendshipProxyListener(std::shared_ptr<ZELFriendshipProxyListener> listener);
  int32_t setGroupAssistantListener(std::shared_ptr<ZELGroupAssistantListener> listener);
  int32_t enableFriendshipProxy();
  int32_t initFriendshipSetting(std::shared_ptr<ZELFriendshipSetting> setting);
  int32_t enableGroupAssistant();
  int32_t initGroupSetting(std::shared_ptr<ZELGroupSetting> setting);
  int32_t setConnListener(std::shared_ptr<ZELConnListener> listener);
  int32_t setUserStatusListener(std::shared_ptr<ZELUserStatusListener> listener);
  std::shared_ptr<ZELConnListener> connListener() const { return connListener_; }
  std::shared_ptr<ZELUserStatusListener> userStatusListener() const { return userStatusListener_; }

  ZELNetworkStatus networkStatus() const;
  const std::shared_ptr<ZELInnerUser>& getCurrentUser() const { return user_; }
  std::optional<std::string> getCurrentIdentifier() const { return userConfig_->currentUser; }
  const std::shared_ptr<ZELInnerUser>& user() const { return user_; }
  const std::shared_ptr<ZELUserConfig>& userConfig() const { return userConfig_; }
  // A new manager on every call, bound to the current identifier (empty
  // when there is none).
  std::shared_ptr<ZELGroupManager> groupManager() const;
  std::shared_ptr<ZELFriendshipManager> friendshipManager() const;
  std::shared_ptr<ZELFriendshipProxy> friendshipProxy() const;
  std::shared_ptr<ZELGroupAssistant> groupAssistant() const;
  ZELIMCoreWapper& imcoreWapper() const { return *imcoreWapper_; }

  // Conversations of the current identifier (type 1 one-to-one, 2 group,
  // 3 system). A conversation is unbound while nobody is signed in; null
  // for no receiver.
  std::shared_ptr<ZELConversation> getConversation(
      int type, const std::optional<std::string>& receiver) const;
  // Drops the conversation from the list, the store and the server's
  // recent contacts; the second also deletes its local messages.
  bool deleteConversation(int type, const std::optional<std::string>& receiver) const;
  bool deleteConversationAndMessages(int type, const std::optional<std::string>& receiver) const;
  int ConversationCount() const;
  std::shared_ptr<ZELConversation> getConversationByIndex(int index) const;
  // Users signed in afterwards keep no local store.
  void disableStorage();
  // Nothing happens without a listener or while nobody is signed in.
  void setAVInviteListener(std::shared_ptr<ZELAVInvitationListener> listener) const;
  using SendToUsersFail = std::function<void(int32_t code, const std::string& text,
                                             const std::shared_ptr<ZELSendToUsersDetailInfo>& detail)>;
  // 0, or -1 (no block runs) while nobody is signed in.
  int sendMessage(const std::shared_ptr<ZELMessage>& msg, const std::vector<std::string>& users,
                  Succ succ, SendToUsersFail fail) const;

  // Sign-in, storage and sign-out.
  int32_t login(const ZELLoginParam& param, Succ succ, Fail fail);
  int32_t login(const std::string& identifier, const std::string& userSig, Succ succ, Fail fail);
  int32_t login(const ZELLoginParam& param, std::shared_ptr<ZELCallback> cb);
  std::optional<std::string> getLoginUser() const;
  void setLoginStatus(bool isLogin);
  int32_t initStorage(const ZELLoginParam& param, Succ succ, Fail fail);
  int32_t logout(Succ succ, Fail fail);
  int32_t logout();
  void logoutVossa();
  int64_t loginStatus() const { return loginStatus_.load(); }
  bool isLogin() const { return isLogin_.load(); }
  const std::optional<ZELLoginParam>& loginParam() const { return loginParam_; }

  // Push settings: each sends one status command under currentUser and
  // reads its reply; blocks run on the main thread. The token is kept and
  // sent again after every completed login with the core.
  using APNSSucc = std::function<void(const ZELAPNSConfig& config)>;
  int32_t setToken(const ZELTokenParam& param);
  const std::optional<ZELTokenParam>& tokenParam() const { return tokenParam_; }
  int32_t doSetToken();
  // 1 (after the failure block with 6017 "invalid config") for no config.
  int32_t setAPNS(const std::shared_ptr<ZELAPNSConfig>& config, Succ succ, Fail fail);
  int32_t getAPNSConfig(APNSSucc succ, Fail fail);
  // No parameter record sends zeros.
  int32_t doBackground(const std::shared_ptr<ZELBackgroundParam>& param, Succ succ, Fail fail);
  int32_t doBackgroud(const std::shared_ptr<ZELBackgroundParam>& param, Succ succ, Fail fail);
  int32_t doForeground();

  // Uploads the tail of one log file to the log store, on a queue of its
  // own; the outcome is only logged. Nothing happens without a path, a
  // tag or a signed-in identifier.
  void uploadLogFile(const std::string& path, const std::string& tag);

  // Back to a new shared manager and a kit that was never started; the
  // registry is emptied.
  static void resetForTesting();
  static void setTransportStarterForTesting(TransportStarter starter);

  ZELManager();
  ~ZELManager();
  ZELManager(const ZELManager&) = delete;
  ZELManager& operator=(const ZELManager&) = delete;

 private:
  // The steps of a sign-in after the ticket exchange.
  void onTicketSucc(const ZELLoginParam& param, Succ succ, Fail fail);
  void onBindSucc(const std::string& tinyId, Succ succ, Fail fail);
  void onInitIMCoreSucc(Succ succ);

  std::atomic<bool> isLogin_{false};
  std::optional<ZELTokenParam> tokenParam_;
  std::optional<ZELLoginParam> loginParam_;
  std::shared_ptr<ZELConnListener> connListener_;
  std::atomic<int64_t> loginStatus_{ZELLoginStatusSignedOut};
  std::atomic<int64_t> razLogLevel_{ZELLogLevelDebug};
  std::atomic<int64_t> listenerLogLevel_{ZELLogLevelDebug};
  std::optional<std::string> logPath_;
  int32_t evnironment_ = 0;
  std::shared_ptr<ZELUserStatusListener> userStatusListener_;
  std::unique_ptr<ZELIMCoreWapper> imcoreWapper_;
  std::shared_ptr<ZELInnerUser> user_;
  std::shared_ptr<ZELUserConfig> userConfig_;
};
