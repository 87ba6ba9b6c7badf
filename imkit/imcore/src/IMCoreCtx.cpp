#include "imkit/imcore/src/IMCoreCtx.h"

#include <cstdio>
#include <utility>

#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/Random.h"
#include "imkit/imcore/src/SsoListCipher.h"
#include "imkit/imcore/src/TaskQueue.h"
#include "platform/BuildSettings.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

IMCore& IMCore::GetInstance() { return IMCoreCtx::GetInstance(); }

IMCoreCtx& IMCoreCtx::GetInstance() {
  // Never destroyed: the environment's worker threads (the LOG queue and
  // the users' queues) may still run while the process exits.
  static IMCoreCtx* instance = new IMCoreCtx();
  return *instance;
}

IMCoreCtx::IMCoreCtx() : placeholder_(std::make_shared<UserImpGuaid>(std::string())) {}

IMCoreCtx::~IMCoreCtx() {
  std::unique_ptr<TaskQueue> queue;
  {
    std::unique_lock<std::shared_mutex> lock(logQueueMutex_);
    queue = std::move(logQueue_);
  }
}

std::string IMCoreCtx::GetVersion(uint32_t build) {
  char buffer[128];
  snprintf(buffer, sizeof(buffer), "v%s.%u", kCoreVersion, build);
  return buffer;
}

void IMCoreCtx::DisableStorage() { storageDisabled_.store(true, std::memory_order_relaxed); }
bool IMCoreCtx::IsStorageEnabled() { return !storageDisabled_.load(std::memory_order_relaxed); }
void IMCoreCtx::SetRecentContactEnabled(bool enabled) {
  recentContactsEnabled_.store(enabled, std::memory_order_relaxed);
}
bool IMCoreCtx::IsRecentContactEnabled() {
  return recentContactsEnabled_.load(std::memory_order_relaxed);
}
void IMCoreCtx::DisableAutoReport() { autoReport_.store(false, std::memory_order_relaxed); }
bool IMCoreCtx::GetAutoReport() { return autoReport_.load(std::memory_order_relaxed); }

bool IMCoreCtx::InitOpenIM(const std::string& clientAddress, const std::string& basePath,
                           IEnv* env) {
  env_.store(env, std::memory_order_relaxed);
  clientAddress_ = clientAddress;
  IMCORE_LOGI("IMCoreCtx init: build-%s...", kCoreBuildDate);
  {
    std::lock_guard<std::mutex> lock(basePathMutex_);
    basePath_ = basePath;
  }
  SwapLogQueue(std::make_unique<TaskQueue>("LOG", kLogQueueLimit));
  return true;
}

void IMCoreCtx::SwapLogQueue(std::unique_ptr<TaskQueue> next) {
  std::unique_ptr<TaskQueue> previous;
  {
    std::unique_lock<std::shared_mutex> lock(logQueueMutex_);
    previous = std::move(logQueue_);
    logQueue_ = std::move(next);
  }
  // `previous` stops and joins its worker here, outside the lock.
}

std::string IMCoreCtx::GetBasePath() const {
  std::lock_guard<std::mutex> lock(basePathMutex_);
  return basePath_;
}

void IMCoreCtx::SetConfig(const IMCoreConfig& config) {
  std::lock_guard<std::mutex> lock(configMutex_);
  config_ = config;
}

IMCoreConfig IMCoreCtx::GetConfig() {
  std::lock_guard<std::mutex> lock(configMutex_);
  return config_;
}

IEnv* IMCoreCtx::GetEnv() {
  IEnv* env = env_.load(std::memory_order_relaxed);
  return env != nullptr ? env : &GuardEnv::Instance();
}

uint64_t IMCoreCtx::GetServerTime() {
  const auto local = static_cast<int64_t>(plat::Clock::current().unixSeconds());
  int64_t diff = 0;
  {
    std::lock_guard<std::mutex> lock(configMutex_);
    diff = config_.server_time_diff;
  }
  return static_cast<uint64_t>(local + diff);
}

bool IMCoreCtx::CreateThread(std::function<void()> fn) {
  return GetEnv()->StartThread(new Closure<ThreadEntry>(std::move(fn)));
}

bool IMCoreCtx::RunOnMainThread(std::function<void()> fn) {
  return GetEnv()->RunOnMainThread(new Closure<RunClosure>(std::move(fn)));
}

void CallOnMainThread(std::function<void()> call) {
  // Shared by the job and this frame: whichever runs it first takes it.
  auto once = std::make_shared<std::function<void()>>(std::move(call));
  auto take = [](std::function<void()>& slot) {
    std::function<void()> fn = std::move(slot);
    slot = nullptr;
    if (fn) fn();
  };
  if (!IMCoreCtx::GetInstance().RunOnMainThread([once, take] { take(*once); })) take(*once);
}

void IMCoreCtx::ClearLog(const std::string& directory, uint64_t now, const std::string& prefix,
                         uint64_t age, int maxCount) {
  std::shared_lock<std::shared_mutex> lock(logQueueMutex_);
  if (!logQueue_) return;
  logQueue_->Post([this, directory, now, prefix, age, maxCount] {
    ClearLogFiles(this, directory, now, prefix, age, maxCount);
  });
}

std::shared_ptr<ILogMsgCallback> IMCoreCtx::logCallback() const {
  std::lock_guard<std::mutex> lock(logCallbackMutex_);
  return logCallback_;
}

void IMCoreCtx::LOGGER_INIT(const std::string& pathPrefix, const std::string& levelName,
                            bool consolePrint, ILogMsgCallback* callback) {
  consolePrint_.store(consolePrint, std::memory_order_relaxed);
  std::shared_ptr<ILogMsgCallback> previous;
  {
    std::lock_guard<std::mutex> lock(logCallbackMutex_);
    previous = std::move(logCallback_);
    logCallback_.reset(callback);
    hasLogCallback_.store(callback != nullptr, std::memory_order_relaxed);
  }
  // A line being delivered on the LOG queue keeps its own reference, so the
  // old callback goes away once that line is done.
  previous.reset();
  logger_.Init(pathPrefix, levelName, kDefaultLogRotation);
  fileLogLevel_.store(FileLevelOfCoreLevel(logger_.GetLevel()), std::memory_order_relaxed);
  IMCORE_LOGD("LOGGER_INIT set loglevel: %d", fileLogLevel_.load(std::memory_order_relaxed));
}

void IMCoreCtx::LOGGER_SETLOGCBLEVEL(const std::string& levelName) {
  callbackLogLevel_.store(CallbackLevelFromName(levelName), std::memory_order_relaxed);
  IMCORE_LOGD("LOGGER_SETLOGCBLEVEL set log callback level: %d",
              callbackLogLevel_.load(std::memory_order_relaxed));
}

bool IMCoreCtx::LogGateOpen(int level) const {
  return (hasLogCallback_.load(std::memory_order_relaxed) &&
          callbackLogLevel_.load(std::memory_order_relaxed) >= level) ||
         fileLogLevel_.load(std::memory_order_relaxed) >= level;
}

void IMCoreCtx::LOGGER_LOG(int level, const char* file, int line, const char* function,
                           const char* tag, const std::string& message) {
  const int32_t coreLevel = CoreLevelOf(level);
  const bool toCallback = hasLogCallback_.load(std::memory_order_relaxed) &&
                          callbackLogLevel_.load(std::memory_order_relaxed) >= level;
  if (!logger_.IsEnabled(coreLevel) && !toCallback) return;

  std::shared_lock<std::shared_mutex> lock(logQueueMutex_);
  if (logQueue_) {
    logQueue_->Post([this, level, coreLevel, file = std::string(file ? file : ""), line,
                     function = std::string(function ? function : ""),
                     tag = std::string(tag ? tag : ""), message] {
      std::shared_ptr<ILogMsgCallback> callback = logCallback();
      if (callback && callbackLogLevel_.load(std::memory_order_relaxed) >= level) {
        const std::string text = BuildLogLine(plat::Clock::current().wallNow(), coreLevel,
                                              file.c_str(), line, function.c_str(), tag.c_str(),
                                              message);
        callback->OnLogMsg(text, level, tag);
      }
      if (logger_.IsEnabled(coreLevel)) {
        const plat::WallTime when = plat::Clock::current().wallNow();
        const std::string text =
            BuildLogLine(when, coreLevel, file.c_str(), line, function.c_str(), tag.c_str(), message);
        AppendLogLine(logger_.GetPathPrefix(), when, text);
        if (consolePrint_.load(std::memory_order_relaxed)) fputs(text.c_str(), stdout);
      }
    });
    return;
  }
  lock.unlock();
  // No LOG queue: write on the caller's thread, without the callback.
  const plat::WallTime when = plat::Clock::current().wallNow();
  const std::string text = BuildLogLine(when, coreLevel, file, line, function, tag, message);
  AppendLogLine(logger_.GetPathPrefix(), when, text);
  if (consolePrint_.load(std::memory_order_relaxed)) fputs(text.c_str(), stdout);
}

bool IMCoreCtx::UploadLogFile(const std::string& identifier, const std::string& file,
                              const std::string& tag) {
  IMCORE_LOGD("uploading [%s]", file.c_str());
  IEnv* env = env_.load(std::memory_order_relaxed);
  if (env == nullptr) return false;
  env->UploadLogFile(identifier, file, tag);
  return true;
}

bool IMCoreCtx::InitUser(int sdkAppId, const std::string& accountType,
                         const std::string& appIdAt3rd, const std::string& identifier,
                         const std::string& tinyId, const std::string& a2,
                         const std::string& clientAddress, const std::string& cacheFolder,
                         std::shared_ptr<INotify> notify,
                         const FriendshipProxyConfig& friendConfig,
                         const GroupAssistantConfig& groupConfig, std::shared_ptr<IInit> init) {
  std::shared_ptr<UserImp> user;
  {
    std::lock_guard<std::mutex> lock(usersMutex_);
    std::shared_ptr<UserImp>& slot = users_[identifier];
    if (!slot) slot = std::make_shared<UserImp>(identifier);
    user = slot;
  }
  // Outside the lock: the user's timer functions run under its timer
  // queue's lock and look users up, and InitUser adds a timer.
  return user->InitUser(sdkAppId, accountType, appIdAt3rd, identifier, tinyId, a2, clientAddress,
                        cacheFolder, std::move(notify), friendConfig, groupConfig,
                        std::move(init));
}

bool IMCoreCtx::RemoveUser(const std::string& identifier) {
  std::shared_ptr<UserImp> removed;
  {
    std::lock_guard<std::mutex> lock(usersMutex_);
    auto it = users_.find(identifier);
    if (it == users_.end()) return false;
    removed = std::move(it->second);
    users_.erase(it);
  }
  // The last reference may tear the user down, which joins its queues'
  // workers; their jobs look users up, so this happens outside the lock.
  return true;
}

std::shared_ptr<UserImp> IMCoreCtx::GetUserImp(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(usersMutex_);
  auto it = users_.find(identifier);
  if (it != users_.end()) return it->second;
  IMCORE_LOGE("GetUserImpl error: id=%s\n", identifier.c_str());
  return placeholder_;
}

std::shared_ptr<IMCoreUser> IMCoreCtx::GetUser(const std::string& identifier) {
  return GetUserImp(identifier);
}

bool IMCoreCtx::ReleaseLogQueue() {
  SwapLogQueue(nullptr);
  return true;
}

void IMCoreCtx::addUserForTesting(std::shared_ptr<UserImp> user) {
  std::shared_ptr<UserImp> previous;
  {
    std::lock_guard<std::mutex> lock(usersMutex_);
    previous = std::exchange(users_[user->identifier()], user);
  }
}

void IMCoreCtx::resetForTesting() {
  std::map<std::string, std::shared_ptr<UserImp>> users;
  {
    std::lock_guard<std::mutex> lock(usersMutex_);
    users.swap(users_);
  }
  users.clear();
  SwapLogQueue(nullptr);
  env_.store(nullptr, std::memory_order_relaxed);
  clientAddress_.clear();
  {
    std::lock_guard<std::mutex> lock(basePathMutex_);
    basePath_.clear();
  }
  SetConfig(IMCoreConfig());
  storageDisabled_ = false;
  recentContactsEnabled_ = true;
  autoReport_ = true;
  {
    std::lock_guard<std::mutex> lock(logCallbackMutex_);
    logCallback_.reset();
    hasLogCallback_ = false;
  }
  consolePrint_ = true;
  fileLogLevel_ = 2;
  callbackLogLevel_ = 2;
  logger_.ResetForTesting();
}

namespace {

// The server set whose keys the build uses.
std::string CurrentServerSet() {
  return plat::BuildSettings::shared().string("imServerSet", "local");
}

void LogSsoListLine(int level, const std::string& line) {
  IMCORE_LOG(level, "%s", line.c_str());
}

SsoListCodec MakeSsoListCodec() {
  return SsoListCodec(
      SsoListKeyFromSettings(CurrentServerSet()),
      [](const std::string& plain, const SsoListKey& key) {
        return SsoListCipher::Instance().Encrypt(plain.data(), plain.size(), key.data());
      },
      [](const std::string& sealed, const SsoListKey& key) {
        return SsoListCipher::Instance().Decrypt(sealed, key.data());
      },
      LogSsoListLine);
}

}  // namespace

std::vector<SsoServer> IMCoreCtx::ParseSsoList(const std::string& package) {
  return imcore::ParseSsoList(package, LogSsoListLine);
}

std::string IMCoreCtx::EncodeHttpSsoListReq(const std::string& first, const std::string& second,
                                            bool third, const std::string& fourth, int fifth) {
  const auto sequence = static_cast<uint32_t>(NextSeq(GetSeqCounter()) & 0xffffffffu);
  return MakeSsoListCodec().EncodeHttpSsoListReq(first, second, third, fourth,
                                                 static_cast<uint32_t>(fifth), sequence);
}

std::vector<SsoServer> IMCoreCtx::ParseHttpSsoListRsp(const std::string& reply) {
  return MakeSsoListCodec().ParseHttpSsoListRsp(reply);
}

std::shared_ptr<UserImp> UserOf(const std::string& identifier) {
  return IMCoreCtx::GetInstance().GetUserImp(identifier);
}

MsgManager* ManagerOf(const std::string& identifier) { return UserOf(identifier)->GetMsgManager(); }

}  // namespace imcore
