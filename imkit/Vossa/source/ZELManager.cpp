#include "imkit/Vossa/source/ZELManager.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELFennixWapper.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELInnerListener.h"
#include "imkit/Vossa/source/ZELInnerPush.h"
#include "imkit/Vossa/source/ZELInnerQuality.h"
#include "imkit/Vossa/source/ZELInnerRunloop.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/interface/source/ZELIMCoreImpl.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"

namespace {

constexpr const char* kLevelNames[] = {"FATAL", "ERROR", "WARN", "INFO", "DEBUG"};
constexpr const char* kCachesComponent = "/Library/Caches/";
constexpr const char* kVideoCacheComponent = "/Library/Caches/video/";
constexpr const char* kActionLogin = "login";
constexpr const char* kActionLogout = "logout";
constexpr const char* kFailCodeKey = "param_FailCode";

// The registry and the shared manager are never destroyed: the transport's
// and the core's threads may still reach them while the process exits.
std::mutex& registryLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

std::vector<std::shared_ptr<ZELManager>>& registry() {
  static auto* managers = new std::vector<std::shared_ptr<ZELManager>>();
  return *managers;
}

// The shared manager, read from the transport's and the environment's
// threads too; `manager` is guarded by `mutex`.
struct SharedSlot {
  std::mutex mutex;
  std::shared_ptr<ZELManager> manager;
};

SharedSlot& sharedSlot() {
  static auto* shared = new SharedSlot;
  return *shared;
}

std::atomic<bool>& initialised() {
  static std::atomic<bool> flag{false};
  return flag;
}

ZELManager::TransportStarter& transportStarter() {
  static ZELManager::TransportStarter starter;
  return starter;
}

YorSDKProxy* startTransport(int32_t appid, int32_t sdkAppId, int32_t accType) {
  if (transportStarter()) return transportStarter()(appid, sdkAppId, accType);
  return &YorSDKProxy::sharedInstance().initWithAppid(appid, sdkAppId, accType);
}

// The home folder joined with a path component that starts and ends with
// "/": exactly one "/" between them and at the end.
std::string underHome(const char* component) {
  std::string home = plat::AppPaths::home();
  while (!home.empty() && home.back() == '/') home.pop_back();
  return home + component;
}

std::string levelName(int64_t level, const std::string& previous) {
  if (level < ZELLogLevelFatal || level > ZELLogLevelDebug) return previous;
  return kLevelNames[level];
}

Json::Value failCodeParams(int32_t code, const std::string& err) {
  Json::Value params(Json::objectValue);
  params[kFailCodeKey] = plat::text::format("code:%d err:%s", code, err.c_str());
  return params;
}

void postFail(const ZELManager::Fail& fail, int32_t code, const std::string& err) {
  if (!fail) return;
  plat::MainLoop::main().post([fail, code, err] { fail(code, err); });
}

}  // namespace

ZELManager::ZELManager()
    : user_(std::make_shared<ZELInnerUser>()), userConfig_(std::make_shared<ZELUserConfig>()) {
  imcoreWapper_ = std::make_unique<ZELIMCoreWapper>(userConfig_, user_);
}

ZELManager::~ZELManager() = default;

std::shared_ptr<ZELManager> ZELManager::sharedPointer() {
  SharedSlot& slot = sharedSlot();
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.manager) return slot.manager;
  }
  // Made outside the lock: making a manager may log, which asks for it.
  auto made = std::make_shared<ZELManager>();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.manager) slot.manager = std::move(made);
  return slot.manager;
}

ZELManager& ZELManager::sharedInstance() { return *sharedPointer(); }

std::shared_ptr<ZELManager> ZELManager::newManager() {
  auto manager = std::make_shared<ZELManager>();
  std::lock_guard<std::mutex> lock(registryLock());
  registry().push_back(manager);
  return manager;
}

std::shared_ptr<ZELManager> ZELManager::getManager(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(registryLock());
  for (const auto& manager : registry()) {
    if (manager->userConfig_->currentUser == identifier) return manager;
  }
  return nullptr;
}

void ZELManager::deleteManager(const std::shared_ptr<ZELManager>& manager) {
  std::lock_guard<std::mutex> lock(registryLock());
  auto& managers = registry();
  managers.erase(std::remove(managers.begin(), managers.end(), manager), managers.end());
}

std::shared_ptr<ZELManager> ZELManager::managerFor(const std::string& identifier) {
  if (std::shared_ptr<ZELManager> manager = getManager(identifier)) return manager;
  std::shared_ptr<ZELManager> shared = sharedPointer();
  if (shared->userConfig_->currentUser == identifier) return shared;
  return nullptr;
}

int32_t ZELManager::initSdk() { return initSdk(0, "0"); }

int32_t ZELManager::initSdk(int32_t sdkAppId) { return initSdk(sdkAppId, "0"); }

bool ZELManager::isInitialized() { return initialised().load(); }

int32_t ZELManager::initSdk(int32_t sdkAppId, const std::string& accountType) {
  if (initialised()) {
    VOSSA_LOGI("Has InitSDK, skip");
    return 0;
  }
  ZELGlobalConfig& config = ZELGlobalConfig::sharedInstance();
  VOSSA_LOGI("enableIM=%d, enableAnalytics=%d, enableCrashReport=%d", config.enableIM(),
             config.enableAnalytics(), config.enableCrashReport());
  ZELInnerQuality::initAnalytics(plat::BuildSettings::shared().string("im.analyticsAppKey"), "",
                                 "", 1);
  user_->sdkAppId = sdkAppId;

  const std::string logFile = getLogPath() + zel::kLogFileName;
  OMCustomLogger::sharedInstance().initLogger(logFile, getLogLevelString(),
                                              getLogListenerLevelString(), getIsLogPrintEnabled());
  VOSSA_LOGI("log file path: %s", logFile.c_str());

  YorSDKProxy& proxy = YorSDKProxy::sharedInstance();
  proxy.setLogListener(std::make_shared<ZELInnerYorLogListenerProtocol>());

  std::shared_ptr<ZELManager> self = shared_from_this();
  // An event goes to the listener when it answers the event's method, and
  // is logged as not set otherwise.
  auto tell = [self](auto method, const char* sent, const char* unset, auto... args) {
    std::shared_ptr<ZELConnListener> listener = self->connListener_;
    if (listener && (*listener).*method) {
      VOSSA_LOGI("%s", sent);
      ((*listener).*method)(args...);
    } else {
      VOSSA_LOGW("%s", unset);
    }
  };
  auto conn = std::make_shared<ZELInnerConnProtocol>();
  conn->onConn = [tell] {
    tell(&ZELConnListener::onConnSucc, "event: call user connect succ", "connect callback not set");
  };
  conn->onDisconn = [tell](int32_t code, const std::string& err) {
    tell(&ZELConnListener::onDisconnect, "event: call user disconnect succ",
         "disconnect callback not set", code, err);
  };
  conn->onConnectingCallback = [tell] {
    tell(&ZELConnListener::onConnecting, "event: call onConnecting succ",
         "onConnecting callback not set");
  };
  proxy.setConnectionListener(conn);

  if (startTransport(0, sdkAppId, plat::text::intValue(accountType)) == nullptr) return 1;

  const std::string version = GetVersion();
  VOSSA_LOGI("InitSDK Versioin(iOS): %s build-%s imcore-%u bind-%s YORVersion-%s",
             version.c_str(), zel::kBuildDate, zel::kCoreBuildNumber,
             YorSDKProxy::getDrxAppid().c_str(), YorSDKProxy::getSDKVer().c_str());
  VOSSA_LOGI("InitSdk|1-Init|Succ|version=%s, sdkappid=%d, drxappid=%s", version.c_str(),
             sdkAppId, YorSDKProxy::getDrxAppid().c_str());

  if (config.enableCrashReport()) {
    ZELFennixWapper::setComponentIdentifier(
        plat::BuildSettings::shared().string("im.crashReportComponentId"), version);
    ZELFennixWapper::setSdkConfig(version, zel::kCrashReportVersionKey);
    if (sdkAppId != 0) {
      const std::string appId = plat::text::format("i%u", static_cast<uint32_t>(sdkAppId));
      VOSSA_LOGI("start fennix: id=%s", appId.c_str());
      ZELFennixWapper::startWithAppId(appId);
    }
  }
  ZELInnerRunloop::instance().start();
  ZELInnerPush::sharedInstance().InitPushConfig();
  ZELIMCoreWapper::initOpenIM();
  initialised() = true;
  return 0;
}

void ZELManager::disableCrashReport() { ZELGlobalConfig::sharedInstance().setEnableCrashReport(false); }
void ZELManager::disableIM() { ZELGlobalConfig::sharedInstance().setEnableIM(false); }
void ZELManager::disableAnalytics() { ZELGlobalConfig::sharedInstance().setEnableAnalytics(false); }
void ZELManager::disableAutoReport() { ZELGlobalConfig::sharedInstance().setEnableAutoReport(false); }
void ZELManager::disableRecentContact() {
  ZELGlobalConfig::sharedInstance().setEnableRecentContact(false);
}

void ZELManager::setEnv(int32_t env) {
  evnironment_ = env;
  YorSDKProxy::sharedInstance().setEnv(env);
}

void ZELManager::setLogLevel(int64_t level) {
  razLogLevel_ = level;
  ZELGlobalConfig& config = ZELGlobalConfig::sharedInstance();
  config.setLogLevel(levelName(level, config.logLevel()));
}

std::string ZELManager::getLogLevelString() const {
  return ZELGlobalConfig::sharedInstance().logLevel();
}

void ZELManager::setLogListenerLevel(int64_t level) {
  listenerLogLevel_ = level;
  ZELGlobalConfig& config = ZELGlobalConfig::sharedInstance();
  config.setLogListenerLevel(levelName(level, config.logListenerLevel()));
}

std::string ZELManager::getLogListenerLevelString() const {
  return ZELGlobalConfig::sharedInstance().logListenerLevel();
}

void ZELManager::setLogFunc(LogFunc func) { OMCustomLogger::sharedInstance().setExtLogger(func); }

void ZELManager::setLogListener(std::shared_ptr<ZELLogListener> listener) {
  if (!listener) {
    setLogFunc(nullptr);
    return;
  }
  setLogFunc([listener](int level, const std::string& text) { listener->log(level, text); });
}

void ZELManager::initLogSettings(bool isEnableLogPrint, const std::string& logPath) {
  VOSSA_LOGW("user call initLogSettings:isEnableLogPrint=%d, path=%s", isEnableLogPrint,
             logPath.c_str());
  ZELGlobalConfig::sharedInstance().setEnableLogPrint(isEnableLogPrint);
  logPath_ = logPath;
}

std::string ZELManager::getLogPath() const {
  if (logPath_) return *logPath_;
  return underHome(kCachesComponent);
}

std::string ZELManager::getVideoCachePath() const { return underHome(kVideoCacheComponent); }

bool ZELManager::getIsLogPrintEnabled() const {
  return ZELGlobalConfig::sharedInstance().enableLogPrint();
}

void ZELManager::log(int level, const std::string& tag, const std::string& msg) {
  OMCustomLogger::sharedInstance().log(level, tag, nullptr, nullptr, 0, "%s", msg.c_str());
}

std::string ZELManager::GetVersion() const { return ZELIMCoreWapper::getVersion(); }

std::string ZELManager::GetYORVersion() const { return YorSDKProxy::getSDKVer(); }

int32_t ZELManager::setMessageListener(std::shared_ptr<ZELMessageListener> listener) {
  userConfig_->msgListener = std::move(listener);
  return 0;
}
int32_t ZELManager::setMessageUpdateListener(std::shared_ptr<ZELMessageUpdateListener> listener) {
  userConfig_->msgUpdateListener = std::move(listener);
  return 0;
}
int32_t ZELManager::setUploadProgressListener(
    std::shared_ptr<ZELUploadProgressListener> listener) {
  userConfig_->uploadProgressListener = std::move(listener);
  return 0;
}
int32_t ZELManager::setRefreshListener(std::shared_ptr<ZELRefreshListener> listener) {
  userConfig_->refreshListener = std::move(listener);
  return 0;
}
int32_t ZELManager::setGroupMemberListener(std::shared_ptr<ZELGroupMemberListener> listener) {
  userConfig_->groupMemberListener = std::move(listener);
  return 0;
}
int32_t ZELManager::setGroupEventListener(std::shared_ptr<ZELGroupEventListener> listener) {
  userConfig_->groupEventListener = std::move(listener);
  return 0;
}
int32_t ZELManager::setFriendshipProxyListener(
    std::shared_ptr<ZELFriendshipProxyListener> listener) {
  userConfig_->friendshipProxyListener = std::move(listener);
  return 0;
}
int32_t ZELManager::setGroupAssistantListener(
    std::shared_ptr<ZELGroupAssistantListener> listener) {
  userConfig_->groupAssListener = std::move(listener);
  return 0;
}
int32_t ZELManager::enableFriendshipProxy() {
  userConfig_->enableFriendProxy = true;
  return 0;
}
int32_t ZELManager::initFriendshipSetting(std::shared_ptr<ZELFriendshipSetting> setting) {
  userConfig_->frdSetting = std::move(setting);
  return 0;
}
int32_t ZELManager::enableGroupAssistant() {
  userConfig_->enableGroupAss = true;
  return 0;
}
int32_t ZELManager::initGroupSetting(std::shared_ptr<ZELGroupSetting> setting) {
  userConfig_->grpSetting = std::move(setting);
  return 0;
}
int32_t ZELManager::setConnListener(std::shared_ptr<ZELConnListener> listener) {
  connListener_ = std::move(listener);
  return 0;
}
int32_t ZELManager::setUserStatusListener(std::shared_ptr<ZELUserStatusListener> listener) {
  userStatusListener_ = std::move(listener);
  return 0;
}

ZELNetworkStatus ZELManager::networkStatus() const {
  return YorSDKProxy::sharedInstance().isConnected() ? ZELNetworkStatusConnected
                                                     : ZELNetworkStatusDisconnected;
}

std::optional<std::string> ZELManager::getLoginUser() const {
  if (!isLogin_ || !user_ || user_->identifier.empty()) return std::nullopt;
  return user_->identifier;
}

void ZELManager::setLoginStatus(bool isLogin) {
  isLogin_ = isLogin;
  if (!isLogin) loginStatus_ = ZELLoginStatusSignedOut;
}

int32_t ZELManager::login(const std::string& identifier, const std::string& userSig, Succ succ,
                          Fail fail) {
  if (user_->sdkAppId == 0) {
    if (fail) fail(zel::kErrInvalidParam, zel::kTextInvalidSdkAppId);
    return 0;
  }
  ZELLoginParam param;
  param.identifier = identifier;
  param.userSig = userSig;
  param.sdkAppId = user_->sdkAppId;
  param.accountType = "0";
  param.appidAt3rd = "0";
  return login(param, std::move(succ), std::move(fail));
}

int32_t ZELManager::login(const ZELLoginParam& param, std::shared_ptr<ZELCallback> cb) {
  Succ succ;
  Fail fail;
  if (cb) {
    succ = [cb] { cb->onSucc(); };
    fail = [cb](int32_t code, const std::string& err) { cb->onErr(code, err); };
  }
  return login(param, succ, fail);
}

int32_t ZELManager::login(const ZELLoginParam& param, Succ succ, Fail fail) {
  if (loginStatus_ == ZELLoginStatusSigningIn) {
    VOSSA_LOGI("Login|1-Begin|Fail|vossa is logining");
    postFail(fail, zel::kErrLoginInProgress, zel::kTextLoginInProgress);
    return 0;
  }
  const struct {
    const std::string& value;
    const char* log;
    const char* text;
  } checks[] = {
      {param.accountType, "Login|1-Begin|Fail|accountType=nil", zel::kTextInvalidAccountType},
      {param.appidAt3rd, "Login|1-Begin|Fail|appidAt3rd=nil", zel::kTextInvalidAppidAt3rd},
      {param.userSig, "Login|1-Begin|Fail|userSig=nil", zel::kTextInvalidUserSig},
      {param.identifier, "Login|1-Begin|Fail|identifier=nil", zel::kTextInvalidIdentifier},
  };
  for (const auto& check : checks) {
    if (!check.value.empty()) continue;
    VOSSA_LOGI("%s", check.log);
    postFail(fail, zel::kErrInvalidParam, check.text);
    return 0;
  }

  const std::optional<std::string> signedIn = getLoginUser();
  if (signedIn && *signedIn != param.identifier) {
    VOSSA_LOGI("login but other user logined, start unbind: param.identifier=%s, logined=%s",
               param.identifier.c_str(), signedIn->c_str());
    YorSDKProxy::sharedInstance().unbindID(*signedIn, nullptr);
    logoutVossa();
  }

  const std::string version = GetVersion();
  if (ZELGlobalConfig::sharedInstance().enableCrashReport()) {
    VOSSA_LOGD("IMFennix is enabled");
    if (user_->sdkAppId == 0) {
      const std::string appId = plat::text::format("i%u", static_cast<uint32_t>(param.sdkAppId));
      VOSSA_LOGI("start fennix: id=%s", appId.c_str());
      ZELFennixWapper::startWithAppId(appId);
    }
    ZELFennixWapper::setUserIdentifier(
        plat::text::format("%u_%s_%s", static_cast<uint32_t>(param.sdkAppId),
                           param.accountType.c_str(), param.identifier.c_str()));
    ZELFennixWapper::logFennix(
        2, zel::kCrashReportTag,
        plat::text::format(
            "login: identifier=%s, sdkappid=%d, account_type=%s, appid_at_3rd=%s vossa_version=%s",
            param.identifier.c_str(), param.sdkAppId, param.accountType.c_str(),
            param.appidAt3rd.c_str(), version.c_str()));
  }
  VOSSA_LOGI(
      "Login|1-Begin|Succ|identifier=%s, sdkappid=%d, account_type=%s, appid_at_3rd=%s "
      "vossa_version=%s",
      param.identifier.c_str(), param.sdkAppId, param.accountType.c_str(),
      param.appidAt3rd.c_str(), version.c_str());
  YorSDKProxy::sharedInstance().setOpenAppid(
      plat::text::format("%u", static_cast<uint32_t>(param.sdkAppId)));
  loginParam_ = param;
  loginStatus_ = ZELLoginStatusSigningIn;

  const int32_t accountType = plat::text::intValue(param.accountType);
  SGNHelper& helper = SGNHelper::getInstance();
  auto ticket = std::make_shared<ZELInnerTicketProtocol>();
  userConfig_->currentUser = param.identifier;
  std::shared_ptr<ZELManager> self = shared_from_this();
  ticket->succ = [self, param, succ, fail] { self->onTicketSucc(param, succ, fail); };
  ticket->fail = [self, fail](int32_t code, const std::string& err) {
    VOSSA_LOGI("Login|2-Ticket|Fail|code=%d, err=%s", code, err.c_str());
    self->loginStatus_ = ZELLoginStatusSignedOut;
    if (fail) fail(code, err);
  };
  const int32_t started =
      accountType != 0
          ? helper.SGNExchangeTicket(param.sdkAppId, accountType, param.identifier,
                                     param.appidAt3rd, param.userSig, ticket)
          : helper.SGNExchangeTicket(param.identifier, param.userSig, ticket);
  if (started != 0) loginStatus_ = ZELLoginStatusSignedOut;
  return started;
}

void ZELManager::onTicketSucc(const ZELLoginParam& param, Succ succ, Fail fail) {
  const Json::Value tickets = SGNHelper::getInstance().getSSOTicket(param.identifier);
  const std::string tinyId = tickets.get("tinyID", "").asString();
  VOSSA_LOGI("Login|2-Ticket|Succ|tinyid=%s", tinyId.c_str());
  if (tickets.isMember("identifier")) {
    user_->identifier = tickets["identifier"].asString();
    VOSSA_LOGI("ssoInfo identifier:%s", user_->identifier.c_str());
  } else {
    user_->identifier = param.identifier;
  }
  user_->appidAt3rd = param.appidAt3rd;
  user_->sdkAppId = param.sdkAppId;
  user_->accoutType = param.accountType;
  user_->a2 = tickets.get("A2", "").asString();
  if (tickets.isMember("tinyID")) {
    user_->tinyId = static_cast<uint64_t>(plat::text::integerValue(tinyId));
  }

  std::shared_ptr<ZELManager> self = shared_from_this();
  auto bind = std::make_shared<ZELInnerYORBindProtocol>();
  bind->succ = [self, tinyId, succ, fail] { self->onBindSucc(tinyId, succ, fail); };
  bind->fail = [self, fail](int32_t code, const std::string& err) {
    VOSSA_LOGE("bind failed|code:%d desc:%s", code, err.c_str());
    self->loginStatus_ = ZELLoginStatusSignedOut;
    if (code == zel::kBindOtherDevice) {
      VOSSA_LOGI("Login|3-Online|Fail|code=6208, msg=kick off by other device");
      if (fail) fail(zel::kErrKickedOff, zel::kTextKickedOff);
      return;
    }
    VOSSA_LOGI("Login|3-Online|Fail|code=%d, err=%s", code, err.c_str());
    if (fail) fail(code, err);
  };
  YorSDKProxy::sharedInstance().bindID(param.identifier, bind);
}

void ZELManager::onBindSucc(const std::string& tinyId, Succ succ, Fail fail) {
  VOSSA_LOGI("Login|3-Online|Succ|");
  user_->userSigExpired = false;
  if (!ZELGlobalConfig::sharedInstance().enableIM()) {
    isLogin_ = true;
    loginStatus_ = ZELLoginStatusSignedIn;
    if (succ) {
      VOSSA_LOGE("call user_login_succ");
      succ();
    } else {
      VOSSA_LOGE("user_login_succ is nil");
    }
    return;
  }
  std::shared_ptr<ZELManager> self = shared_from_this();
  imcoreWapper_->initUser(
      tinyId, [self, succ] { self->onInitIMCoreSucc(succ); },
      [self, fail](int32_t code, const std::string& err) {
        VOSSA_LOGI("Login|4-InitIMCore|Failed|code=%d, err=%s", code, err.c_str());
        ZELInnerQuality::onUserAction(kActionLogin, false, 0, 0, failCodeParams(code, err));
        self->loginStatus_ = ZELLoginStatusSignedOut;
        if (fail) fail(code, err);
      });
}

void ZELManager::onInitIMCoreSucc(Succ succ) {
  VOSSA_LOGI("Login|4-InitIMCore|Succ|");
  isLogin_ = true;
  loginStatus_ = ZELLoginStatusSignedIn;
  ZELInnerQuality::onUserAction(kActionLogin, true, 0, 0, Json::Value());
  if (succ) {
    VOSSA_LOGI("Login|5-Callback|Succ|call user login succ");
    succ();
  } else {
    VOSSA_LOGI("Login|5-Callback|Fail|msg=user not set succ callback");
  }
  if (tokenParam_) doSetToken();
  imcoreWapper_->loginSyncMsg();
}

int32_t ZELManager::initStorage(const ZELLoginParam& param, Succ succ, Fail fail) {
  VOSSA_LOGI("initStorage login: identifier=%s, sdkappid=%d, account_type=%s, appid_at_3rd=%s",
             param.identifier.c_str(), param.sdkAppId, param.accountType.c_str(),
             param.appidAt3rd.c_str());
  if (!param.identifier.empty() && getLoginUser() == param.identifier) {
    VOSSA_LOGI("initStorage login: user already logined");
    if (succ) succ();
    return 0;
  }
  userConfig_->currentUser = param.identifier;
  user_->identifier = param.identifier;
  user_->appidAt3rd = param.appidAt3rd;
  user_->sdkAppId = param.sdkAppId;
  user_->accoutType = param.accountType;
  imcoreWapper_->initUser(
      "0",
      [succ] {
        if (succ) plat::MainLoop::main().post(succ);
      },
      [fail](int32_t code, const std::string& err) { postFail(fail, code, err); });
  return 0;
}

int32_t ZELManager::logout() { return logout(nullptr, nullptr); }

int32_t ZELManager::logout(Succ succ, Fail fail) {
  VOSSA_LOGW("user call logout");
  if (!isLogin_) {
    VOSSA_LOGI("Logout|1-Begin|Fail|user not logined");
    if (fail) {
      VOSSA_LOGI("logout : user not login");
      fail(zel::kErrNotLogin, zel::kTextUserNotLogin);
    } else {
      VOSSA_LOGI("logout : user not login, cb is nil");
    }
    return 0;
  }
  ZELFennixWapper::logFennix(
      2, zel::kCrashReportTag,
      plat::text::format("logout: identifier=%s, sdkappid=%d, account_type=%s, appid_at_3rd=%s",
                         user_->identifier.c_str(), user_->sdkAppId, user_->accoutType.c_str(),
                         user_->appidAt3rd.c_str()));
  VOSSA_LOGI("Logout|1-Begin|Succ|");
  logoutVossa();

  auto unbind = std::make_shared<ZELInnerYORBindProtocol>();
  unbind->succ = [succ] {
    VOSSA_LOGI("Logout|2-Callback|Succ|");
    if (succ) plat::MainLoop::main().post(succ);
    ZELInnerQuality::onUserAction(kActionLogout, true, 0, 0, Json::Value());
  };
  unbind->fail = [fail](int32_t code, const std::string& err) {
    VOSSA_LOGI("Logout|2-Callback|Fail|code=%d, err=%s", code, err.c_str());
    ZELInnerQuality::onUserAction(kActionLogout, false, 0, 0, failCodeParams(code, err));
    postFail(fail, code, err);
  };
  YorSDKProxy::sharedInstance().unbindID(loginParam_ ? loginParam_->identifier : std::string(),
                                         unbind);
  return 0;
}

void ZELManager::logoutVossa() {
  isLogin_ = false;
  loginStatus_ = ZELLoginStatusSignedOut;
  if (ZELGlobalConfig::sharedInstance().enableIM()) imcoreWapper_->logoutSdk();
}

void ZELManager::resetForTesting() {
  {
    std::lock_guard<std::mutex> lock(registryLock());
    registry().clear();
  }
  auto fresh = std::make_shared<ZELManager>();
  std::shared_ptr<ZELManager> previous;
  {
    std::lock_guard<std::mutex> lock(sharedSlot().mutex);
    previous = std::exchange(sharedSlot().manager, std::move(fresh));
  }
  initialised() = false;
  transportStarter() = nullptr;
}

void ZELManager::setTransportStarterForTesting(TransportStarter starter) {
  transportStarter() = std::move(starter);
}
