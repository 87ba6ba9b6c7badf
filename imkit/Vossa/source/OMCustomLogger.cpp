/*
 * Filters, formats and routes the kit's log lines. A line enters through log, which drops it or
 * formats it, then goes to logText, which picks the core log or the console. In the other
 * direction, callback hands core lines to the installed function. The level and that function are
 * shared state, read and written under one mutex.
 */
#include "imkit/Vossa/source/OMCustomLogger.h"

#include <cstdarg>

#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/interface/source/ZELIMCoreLogger.h"
#include "platform/ConsoleLog.h"
#include "platform/Text.h"

OMCustomLogger& OMCustomLogger::sharedInstance() {
  // Allocated once and never deleted, so code that logs while the process exits still finds a live
  // object.
  static OMCustomLogger* instance = new OMCustomLogger();
  // The core logger takes the log path and level from the manager when it
  // is first made, so it exists before the first line is written.
  if (ZELGlobalConfig::sharedInstance().enableIM()) ZELIMCoreLogger::sharedInstance();
  return *instance;
}

void OMCustomLogger::log(int level, const std::string& tag, const char* file,
                         const char* function, uint64_t line, const char* format, ...) {
  // With an application function installed, the manager's level is not consulted. Otherwise level
  // 0 drops every line, and level 3 keeps info (3) but drops debug (4).
  if (!extLogger()) {
    const int64_t managerLevel = ZELManager::sharedInstance().getLogLevel();
    if (managerLevel == 0 || managerLevel < level) return;
  }
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string message = plat::text::vformat(format, args);
  va_end(args);
  logText(level, tag, file, function, line, message);
}

void OMCustomLogger::logText(int level, const std::string& tag, const char* file,
                             const char* function, uint64_t line, const std::string& message) {
  if (ZELGlobalConfig::sharedInstance().enableIM()) {
    ZELIMCoreLogger::sharedInstance().log(level, tag, file ? file : "", function ? function : "",
                                          line, message);
    return;
  }
  plat::ConsoleLog::log("[" + tag + "]" + message);
}

void OMCustomLogger::callback(int level, const std::string& text) {
  // Works on a copy taken under the lock and calls it after release, so the function may itself
  // call setExtLogger without a deadlock.
  const ExtLogger logger = extLogger();
  if (logger) logger(level, text);
}

void OMCustomLogger::initLogger(const std::string& path, const std::string& level,
                                const std::string& cbLevel, bool isPrint) {
  if (!ZELGlobalConfig::sharedInstance().enableIM()) return;
  ZELIMCoreLogger::sharedInstance().initLogger(path, level, cbLevel, isPrint);
}

int32_t OMCustomLogger::logLevel() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logLevel_;
}

void OMCustomLogger::setLogLevel(int32_t level) {
  std::lock_guard<std::mutex> lock(mutex_);
  logLevel_ = level;
}

OMCustomLogger::ExtLogger OMCustomLogger::extLogger() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return extLogger_;
}

void OMCustomLogger::setExtLogger(ExtLogger logger) {
  std::lock_guard<std::mutex> lock(mutex_);
  extLogger_ = std::move(logger);
}

void OMCustomLogger::resetForTesting() {
  std::lock_guard<std::mutex> lock(mutex_);
  logLevel_ = 5;
  extLogger_ = nullptr;
}
