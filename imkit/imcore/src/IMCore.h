// IMCore: the core's public context interface, through which the IM public
// layer reaches the one process-wide core context (IMCoreCtx).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imkit/imcore/src/FriendshipProxyConfig.h"
#include "imkit/imcore/src/GroupAssistantConfig.h"
#include "imkit/imcore/src/IEnv.h"
#include "imkit/imcore/src/IInit.h"
#include "imkit/imcore/src/IMCoreConfig.h"
#include "imkit/imcore/src/Logger.h"

namespace imcore {

class IMCoreUser;
class UserImp;

class IMCore {
 public:
  static IMCore& GetInstance();

  virtual std::string GetVersion(uint32_t build) = 0;
  virtual void DisableStorage() = 0;
  virtual bool IsStorageEnabled() = 0;
  virtual void SetRecentContactEnabled(bool enabled) = 0;
  virtual bool IsRecentContactEnabled() = 0;
  virtual void DisableAutoReport() = 0;
  virtual bool InitOpenIM(const std::string& clientAddress, const std::string& basePath,
                          IEnv* env) = 0;
  virtual void SetConfig(const IMCoreConfig& config) = 0;
  virtual IMCoreConfig GetConfig() = 0;
  virtual void ClearLog(const std::string& directory, uint64_t now, const std::string& prefix,
                        uint64_t age, int maxCount) = 0;
  virtual void LOGGER_INIT(const std::string& pathPrefix, const std::string& levelName,
                           bool consolePrint, ILogMsgCallback* callback) = 0;
  virtual void LOGGER_SETLOGCBLEVEL(const std::string& levelName) = 0;
  virtual void LOGGER_LOG(int level, const char* file, int line, const char* function,
                          const char* tag, const std::string& message) = 0;
  virtual bool UploadLogFile(const std::string& identifier, const std::string& file,
                             const std::string& tag) = 0;
  virtual bool InitUser(int sdkAppId, const std::string& accountType,
                        const std::string& appIdAt3rd, const std::string& identifier,
                        const std::string& tinyId, const std::string& a2,
                        const std::string& clientAddress, const std::string& cacheFolder,
                        std::shared_ptr<INotify> notify, const FriendshipProxyConfig& friendConfig,
                        const GroupAssistantConfig& groupConfig, std::shared_ptr<IInit> init) = 0;
  virtual bool RemoveUser(const std::string& identifier) = 0;
  virtual std::shared_ptr<IMCoreUser> GetUser(const std::string& identifier) = 0;
  virtual ~IMCore() = default;
  virtual bool ReleaseLogQueue() = 0;
  virtual std::shared_ptr<UserImp> GetUserImp(const std::string& identifier) = 0;
};

}  // namespace imcore
