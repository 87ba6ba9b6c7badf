/*
 * Carries log lines both ways between the kit and the core's logger. The first use of the shared
 * object sets up the core's log file; initLogger can later set it up again with other levels and,
 * if wanted, a callback through which the core's lines reach OMCustomLogger.
 */
#include "imkit/interface/source/ZELIMCoreLogger.h"

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/IMCoreCtx.h"

ZELIMCoreLogger& ZELIMCoreLogger::sharedInstance() {
  static ZELIMCoreLogger* logger = new ZELIMCoreLogger();
  return *logger;
}

ZELIMCoreLogger::ZELIMCoreLogger() {
  // Path and file name are joined with nothing between them, so one of the two must bring the
  // separator.
  imcore::IMCoreCtx::GetInstance().GetLogger().Init(
      ZELManager::sharedInstance().getLogPath() + zel::kLogFileName,
      ZELGlobalConfig::sharedInstance().logLevel(), imcore::kDefaultLogRotation);
}

void ZELIMCoreLogger::log(int level, const std::string& tag, const std::string& file,
                          const std::string& function, uint64_t line, const std::string& msg) {
  imcore::IMCoreCtx::GetInstance().LOGGER_LOG(level, file.c_str(), static_cast<int>(line),
                                              function.c_str(), tag.c_str(), msg);
}

void ZELIMCoreLogger::initLogger(const std::string& path, const std::string& level,
                                 const std::string& cbLevel, bool isPrint) {
  imcore::IMCoreCtx& core = imcore::IMCoreCtx::GetInstance();
  core.LOGGER_SETLOGCBLEVEL(cbLevel);
  imcore::ILogMsgCallback* callback = nullptr;
  // Tested once per call: with no log function installed at that moment, the core gets a null
  // callback.
  if (OMCustomLogger::sharedInstance().extLogger()) callback = new ZELInnerLogMsgCallback();
  core.LOGGER_INIT(path, level, isPrint, callback);
}

void ZELInnerLogMsgCallback::OnLogMsg(const std::string& line, int level, const std::string&) {
  OMCustomLogger::sharedInstance().callback(level, line);
}
