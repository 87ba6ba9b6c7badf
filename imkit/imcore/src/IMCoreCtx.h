// IMCoreCtx: the IM core's one process-wide context. It holds the platform
// environment, the switches set at start, the configuration record, the log
// settings with the "LOG" queue, and the registry of users (one UserImp per
// identifier). Every core component reaches it through GetInstance().
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "commands/SsoListPackage.h"
#include "imkit/imcore/src/IMCore.h"

namespace imcore {

class MsgManager;
class TaskQueue;
class UserImpGuaid;

// The core's version text.
inline constexpr const char* kCoreVersion = "1.9.2";
// The core's build date, shown in the initialisation line.
inline constexpr const char* kCoreBuildDate = "May 26 2016";
// Most waiting jobs of the "LOG" queue.
inline constexpr int32_t kLogQueueLimit = 3000;

class IMCoreCtx final : public IMCore {
 public:
  static IMCoreCtx& GetInstance();

  std::string GetVersion(uint32_t build) override;
  void DisableStorage() override;
  bool IsStorageEnabled() override;
  void SetRecentContactEnabled(bool enabled) override;
  bool IsRecentContactEnabled() override;
  void DisableAutoReport() override;
  bool InitOpenIM(const std::string& clientAddress, const std::string& basePath,
                  IEnv* env) override;
  void SetConfig(const IMCoreConfig& config) override;
  // A copy: the public layer sets it at each sign-in while the queues read it.
  IMCoreConfig GetConfig() override;
  void ClearLog(const std::string& directory, uint64_t now, const std::string& prefix,
                uint64_t age, int maxCount) override;
  void LOGGER_INIT(const std::string& pathPrefix, const std::string& levelName, bool consolePrint,
                   ILogMsgCallback* callback) override;
  void LOGGER_SETLOGCBLEVEL(const std::string& levelName) override;
  void LOGGER_LOG(int level, const char* file, int line, const char* function, const char* tag,
                  const std::string& message) override;
  bool UploadLogFile(const std::string& identifier, const std::string& file,
                     const std::string& tag) override;
  bool InitUser(int sdkAppId, const std::string& accountType, const std::string& appIdAt3rd,
                const std::string& identifier, const std::string& tinyId, const std::string& a2,
                const std::string& clientAddress, const std::string& cacheFolder,
                std::shared_ptr<INotify> notify, const FriendshipProxyConfig& friendConfig,
                const GroupAssistantConfig& groupConfig, std::shared_ptr<IInit> init) override;
  bool RemoveUser(const std::string& identifier) override;
  std::shared_ptr<IMCoreUser> GetUser(const std::string& identifier) override;
  ~IMCoreCtx() override;
  bool ReleaseLogQueue() override;
  std::shared_ptr<UserImp> GetUserImp(const std::string& identifier) override;

  // The environment, or the GuardEnv while none is set.
  IEnv* GetEnv();
  // Local time (seconds since 1970) plus the configured server difference.
  uint64_t GetServerTime();
  bool GetAutoReport();
  const std::string& GetClientAddress() const { return clientAddress_; }
  std::string GetBasePath() const;

  // Runs `fn` on a new thread of the environment.
  bool CreateThread(std::function<void()> fn);
  // Runs `fn` later on the main thread through the environment.
  bool RunOnMainThread(std::function<void()> fn);

  // The writer settings of the core logger.
  Logger& GetLogger() { return logger_; }
  // The call-site gate (see Logger.h).
  bool LogGateOpen(int level) const;

  // Server-list packages of the routing service. A list read from a
  // package: its TCP servers in order; empty on any failure (one error line
  // says which).
  std::vector<SsoServer> ParseSsoList(const std::string& package);
  // The encrypted request package: field 6 `first`, 3 `second`, 4 1 when
  // `third` else 2, 2 `fourth`, 5 `fifth`, 1 20; sequence the low 32 bits of
  // the core's sequence counter. Empty when the body does not serialise or
  // the build has no server-list key.
  std::string EncodeHttpSsoListReq(const std::string& first, const std::string& second,
                                   bool third, const std::string& fourth, int fifth);
  // Decrypts a reply and reads its list; empty on any failure.
  std::vector<SsoServer> ParseHttpSsoListRsp(const std::string& reply);

  // Puts the context back to its state at first use: drops the users, the
  // LOG queue, the environment, the log settings and every switch.
  void resetForTesting();
  // Registers a user object under its identifier, replacing any earlier
  // one, so that tests can stand in their own managers.
  void addUserForTesting(std::shared_ptr<UserImp> user);

  IMCoreCtx(const IMCoreCtx&) = delete;
  IMCoreCtx& operator=(const IMCoreCtx&) = delete;

 private:
  IMCoreCtx();
  std::shared_ptr<ILogMsgCallback> logCallback() const;
  void SwapLogQueue(std::unique_ptr<TaskQueue> next);

  std::atomic<IEnv*> env_{nullptr};
  std::string clientAddress_;
  mutable std::mutex basePathMutex_;
  std::string basePath_;
  mutable std::mutex configMutex_;
  IMCoreConfig config_;  // guarded by configMutex_
  std::atomic<bool> storageDisabled_{false};
  std::atomic<bool> recentContactsEnabled_{true};
  std::mutex usersMutex_;
  std::map<std::string, std::shared_ptr<UserImp>> users_;
  std::shared_ptr<UserImpGuaid> placeholder_;

  // The LOG queue is swapped under the exclusive lock and posted to under
  // the shared one; the old queue is destroyed outside the lock, since its
  // worker may itself be logging.
  mutable std::shared_mutex logQueueMutex_;
  std::unique_ptr<TaskQueue> logQueue_;
  mutable std::mutex logCallbackMutex_;
  std::shared_ptr<ILogMsgCallback> logCallback_;
  std::atomic<bool> hasLogCallback_{false};
  std::atomic<bool> consolePrint_{true};
  std::atomic<int32_t> fileLogLevel_{2};
  std::atomic<int32_t> callbackLogLevel_{2};
  std::atomic<bool> autoReport_{true};
  Logger logger_;
};

// The user object of an identifier (null when none is registered), and the
// message manager of a registered one: the lookups every task makes first.
std::shared_ptr<UserImp> UserOf(const std::string& identifier);
MsgManager* ManagerOf(const std::string& identifier);

}  // namespace imcore
