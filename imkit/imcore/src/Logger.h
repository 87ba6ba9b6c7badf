// The IM core's logger: level scales, the log-line layout, the daily log
// file, log cleaning, and the call-site macros every core component uses.
//
// Call sites name one of four levels (1 error, 2 warning, 3 info, 4 debug);
// the writer works on the nine-step core scale (1 FATAL ... 9 METHOD).
// A call site formats its line only when the file gate or the callback gate
// is open, so disabled levels cost one comparison. Lines are written
// through the context's "LOG" queue when it exists, else on the caller's
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Clock.h"

namespace imcore {

// Call-site levels.
inline constexpr int kLogError = 1;
inline constexpr int kLogWarning = 2;
inline constexpr int kLogInfo = 3;
inline constexpr int kLogDebug = 4;

// Rotation interval that LOGGER_INIT stores (the writer keeps one file a day).
inline constexpr int32_t kDefaultLogRotation = 3600;

// The tag of every line the core writes itself.
inline constexpr const char* kCoreLogTag = "IMCore";

// Receives finished log lines for the platform's log listener; called on
// the "LOG" queue's worker.
class ILogMsgCallback {
 public:
  virtual ~ILogMsgCallback() = default;
  virtual void OnLogMsg(const std::string& line, int level, const std::string& tag) = 0;
};

// The writer's settings: path prefix, rotation interval (stored only) and
// the core log level.
class Logger {
 public:
  void Init(const std::string& pathPrefix, const std::string& levelName, int32_t interval);
  bool IsEnabled(int32_t coreLevel) const { return level_.load(std::memory_order_relaxed) >= coreLevel; }
  int32_t GetLevel() const { return level_.load(std::memory_order_relaxed); }
  int32_t GetInterval() const { return interval_.load(std::memory_order_relaxed); }
  std::string GetPathPrefix() const;
  // Back to the empty settings of a new context.
  void ResetForTesting();

 private:
  mutable std::mutex mutex_;
  std::string pathPrefix_;
  std::atomic<int32_t> interval_{0};
  std::atomic<int32_t> level_{0};
};

// Core level (1..9) of a call-site level: 1 -> 2, 2 -> 4, 3 -> 6, 4 -> 7,
// anything else -> 7.
int32_t CoreLevelOf(int callSiteLevel);
// "FATAL" ... "METHOD"; "UNKNOWN" outside 1..9.
const char* CoreLevelName(int32_t coreLevel);
// Core level of a level name; 0 for any other text.
int32_t CoreLevelFromName(const std::string& name);
// File log level (call-site scale) that a core log level opens.
int32_t FileLevelOfCoreLevel(int32_t coreLevel);
// Callback log level of a level name ("DEBUG" 4 ... "ERROR" 1, else 0).
int32_t CallbackLevelFromName(const std::string& name);

// One log line: "[time][LEVEL][file:line][function][tag]message\n". A null
// file (or line 0), function or tag leaves its bracket pair out; `when` is
// the time the header is built.
std::string BuildLogLine(plat::WallTime when, int32_t coreLevel, const char* file, int line,
                         const char* function, const char* tag, const std::string& message);
// Daily file of a line: prefix + "_" + "%04d%02d%02d" of the local date +
// ".log".
std::string LogFilePath(const std::string& prefix, plat::WallTime when);
// Appends the line to its daily file with one write; errors lose the line.
void AppendLogLine(const std::string& prefix, plat::WallTime when, const std::string& line);

// Removes, from `directory`, at most `maxCount` regular files whose name
// begins with `prefix` and whose modification and access times are both
// before now - age (seconds). Runs on the "LOG" queue.
void ClearLogFiles(const void* owner, const std::string& directory, uint64_t now,
                   const std::string& prefix, uint64_t age, int maxCount);

// The call-site gate: is a line of call-site level `level` wanted at all?
bool LogGateOpen(int level);

// Formats (1024-byte first attempt, 13312-byte second, else
// "(string_format error)") and logs with the tag "IMCore".
void LOGGER_FORMAT(int level, const char* file, const char* function, int line, const char* format,
                   ...) __attribute__((format(printf, 5, 6)));

}  // namespace imcore

// The core's call sites. Arguments are evaluated only when the gate is open.
#define IMCORE_LOG(level, ...)                                                       \
  do {                                                                               \
    if (::imcore::LogGateOpen(level))                                                \
      ::imcore::LOGGER_FORMAT((level), __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__); \
  } while (0)
#define IMCORE_LOGE(...) IMCORE_LOG(::imcore::kLogError, __VA_ARGS__)
#define IMCORE_LOGW(...) IMCORE_LOG(::imcore::kLogWarning, __VA_ARGS__)
#define IMCORE_LOGI(...) IMCORE_LOG(::imcore::kLogInfo, __VA_ARGS__)
#define IMCORE_LOGD(...) IMCORE_LOG(::imcore::kLogDebug, __VA_ARGS__)
