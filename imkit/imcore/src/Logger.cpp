/*
 * Settings, formatting and disk work behind the core's log calls. A call site asks LogGateOpen,
 * LOGGER_FORMAT then renders the printf arguments and hands the finished text to IMCoreCtx. Logger
 * holds settings alone: level and interval are atomics that readers take without a lock, while the
 * path prefix is a string and needs the mutex. Line building, file naming and appending are free
 * functions without state of their own. ClearLogFiles walks the folder on a private libuv loop.
 */
#include "imkit/imcore/src/Logger.h"

#include <fcntl.h>
#include <unistd.h>
#include <uv.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/StringFormat.h"

namespace imcore {

namespace {

// The first buffer sits on the caller's stack, the second is allocated for longer texts. Both
// sizes count the terminating null, so 1023 and 13311 characters are the longest that fit.
constexpr size_t kFirstFormatBuffer = 1024;
constexpr size_t kSecondFormatBuffer = 13312;

// Indexed by core level minus one, so the order is the scale itself: level 3 reads entry 2,
// "ERROR". The bounds 1 and 9 in the two lookups below must follow the table's length.
const char* const kCoreLevelNames[] = {"FATAL", "EVENT", "ERROR", "WARN",  "NOTICE",
                                       "INFO",  "DEBUG", "TRACE", "METHOD"};

bool LocalTime(plat::WallTime when, std::tm* out) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  return localtime_r(&seconds, out) != nullptr;
}

const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') base = p + 1;
  }
  return base;
}

}  // namespace

void Logger::Init(const std::string& pathPrefix, const std::string& levelName, int32_t interval) {
  // An unknown level name becomes 0, and IsEnabled is then false for the whole scale 1..9.
  level_.store(CoreLevelFromName(levelName), std::memory_order_relaxed);
  interval_.store(interval <= 0 ? kDefaultLogRotation : interval, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(mutex_);
  pathPrefix_ = pathPrefix;
}

void Logger::ResetForTesting() {
  level_.store(0, std::memory_order_relaxed);
  interval_.store(0, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(mutex_);
  pathPrefix_.clear();
}

std::string Logger::GetPathPrefix() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pathPrefix_;
}

int32_t CoreLevelOf(int callSiteLevel) {
  switch (callSiteLevel) {
    case kLogError: return 2;
    case kLogWarning: return 4;
    case kLogInfo: return 6;
    default: return 7;
  }
}

const char* CoreLevelName(int32_t coreLevel) {
  if (coreLevel < 1 || coreLevel > 9) return "UNKNOWN";
  return kCoreLevelNames[coreLevel - 1];
}

int32_t CoreLevelFromName(const std::string& name) {
  for (int32_t level = 1; level <= 9; ++level) {
    if (name == kCoreLevelNames[level - 1]) return level;
  }
  return 0;
}

// Steps 3, 4, 6 and 7 have a counterpart on the call-site scale; the others, such as 5 NOTICE,
// give 0.
int32_t FileLevelOfCoreLevel(int32_t coreLevel) {
  switch (coreLevel) {
    case 3: return kLogError;
    case 4: return kLogWarning;
    case 6: return kLogInfo;
    case 7: return kLogDebug;
    default: return 0;
  }
}

int32_t CallbackLevelFromName(const std::string& name) {
  if (name == "DEBUG") return kLogDebug;
  if (name == "INFO") return kLogInfo;
  if (name == "WARN") return kLogWarning;
  if (name == "ERROR") return kLogError;
  return 0;
}

std::string BuildLogLine(plat::WallTime when, int32_t coreLevel, const char* file, int line,
                         const char* function, const char* tag, const std::string& message) {
  std::string text;
  text.reserve(message.size() + 96);
  text += '[';
  std::tm local{};
  // If the local time cannot be had, the first bracket pair stays empty and the later fields keep
  // their places.
  if (LocalTime(when, &local)) {
    char stamp[32];
    const size_t n = std::strftime(stamp, sizeof(stamp), "%y-%m-%d %H:%M:%S", &local);
    text.append(stamp, n);
  }
  text += "][";
  text += CoreLevelName(coreLevel);
  text += ']';
  if (file != nullptr && line != 0) {
    text += '[';
    text += BaseName(file);
    text += ':';
    text += std::to_string(line);
    text += ']';
  }
  if (function != nullptr) {
    text += '[';
    text += function;
    text += ']';
  }
  if (tag != nullptr) {
    text += '[';
    text += tag;
    text += ']';
  }
  text += message;
  text += '\n';
  return text;
}

std::string LogFilePath(const std::string& prefix, plat::WallTime when) {
  std::tm local{};
  if (!LocalTime(when, &local)) return std::string();
  char date[40];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  snprintf(date, sizeof(date), "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
           local.tm_mday);
  return prefix + "_" + date + ".log";
}

void AppendLogLine(const std::string& prefix, plat::WallTime when, const std::string& line) {
  // Without a prefix no log file was configured: the name would land in
  // whatever folder the process happens to run in.
  if (line.empty() || prefix.empty()) return;
  const std::string path = LogFilePath(prefix, when);
  if (path.empty()) return;
  // Never through a link left in the log's place: nothing lands outside the
  // data folder. The file is its owner's alone.
  const int fd = ::open(path.c_str(), O_CREAT | O_APPEND | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A symbolic link in the log's place makes open fail too (O_NOFOLLOW), and the line is then
  // dropped in silence.
  if (fd < 0) return;
  // With O_APPEND the system moves to the file's end as part of the write, so lines from several
  // writers do not overwrite one another.
  const ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;
  ::close(fd);
}

void ClearLogFiles(const void* owner, const std::string& directory, uint64_t now,
                   const std::string& prefix, uint64_t age, int maxCount) {
  IMCORE_LOGI("ClearLog begin! this:%p", owner);
  // The subtraction is unsigned and wraps when age exceeds now; the cast turns that into a
  // negative number. now 100 and age 300 give -200, which is refused below.
  const long long deadline = static_cast<long long>(now - age);
  if (deadline < 0) {
    IMCORE_LOGE("invalid param|now: %llu|time_before: %llu|deadline: %lld",
                static_cast<unsigned long long>(now), static_cast<unsigned long long>(age),
                deadline);
    return;
  }
  uv_loop_t loop;
  if (uv_loop_init(&loop) != 0) return;
  uv_fs_t scan;
  // A null callback makes the libuv file calls synchronous, so the loop is never run and serves as
  // a handle only.
  const int found = uv_fs_scandir(&loop, &scan, directory.c_str(), 0, nullptr);
  if (found < 0) {
    IMCORE_LOGE("uv_fs_scandir failed: %d", found);
    uv_fs_req_cleanup(&scan);
    uv_loop_close(&loop);
    return;
  }
  int removed = 0;
  uv_dirent_t entry;
  while (removed < maxCount && uv_fs_scandir_next(&scan, &entry) != UV_EOF) {
    if (entry.type != UV_DIRENT_FILE || entry.name == nullptr) continue;
    const std::string name = entry.name;
    // A name shorter than the prefix fails the comparison as well; an empty prefix matches every
    // name.
    if (name.empty() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = directory + "/" + name;
    uv_fs_t stat;
    const int statResult = uv_fs_stat(&loop, &stat, path.c_str(), nullptr);
    if (statResult < 0) {
      IMCORE_LOGE("uv_fs_stat failed: %d", statResult);
      uv_fs_req_cleanup(&stat);
      continue;
    }
    const long long modified = stat.statbuf.st_mtim.tv_sec;
    const long long accessed = stat.statbuf.st_atim.tv_sec;
    uv_fs_req_cleanup(&stat);
    // Both comparisons are strict: with now 1000 and age 300 the deadline is 700, so a file last
    // touched at 700 stays and one at 699 goes.
    if (modified < deadline && accessed < deadline) {
      IMCORE_LOGD("ClearLog: %s", path.c_str());
      uv_fs_t unlink;
      uv_fs_unlink(&loop, &unlink, path.c_str(), nullptr);
      uv_fs_req_cleanup(&unlink);
      ++removed;
    }
  }
  uv_fs_req_cleanup(&scan);
  uv_loop_close(&loop);
  IMCORE_LOGI("ClearLog end!");
}

bool LogGateOpen(int level) { return IMCoreCtx::GetInstance().LogGateOpen(level); }

void LOGGER_FORMAT(int level, const char* file, const char* function, int line, const char* format,
                   ...) {
  char first[kFirstFormatBuffer];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second attempt needs its own copy, taken beforehand.
  va_copy(again, args);
  const int length = vsnprintf(first, sizeof(first), format, args);
  va_end(args);
  std::string message;
  if (length < 0) {
    message = kStringFormatError;
  } else if (static_cast<size_t>(length) < sizeof(first)) {
    message.assign(first, static_cast<size_t>(length));
  } else {
    std::unique_ptr<char[]> second(new char[kSecondFormatBuffer]);
    const int secondLength = vsnprintf(second.get(), kSecondFormatBuffer, format, again);
    if (secondLength >= 0 && static_cast<size_t>(secondLength) < kSecondFormatBuffer) {
      message.assign(second.get(), static_cast<size_t>(secondLength));
    } else {
      message = kStringFormatError;
    }
  }
  va_end(again);
  IMCoreCtx::GetInstance().LOGGER_LOG(level, file, line, function, kCoreLogTag, message);
}

}  // namespace imcore
