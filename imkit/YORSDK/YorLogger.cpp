#include "imkit/YORSDK/YorLogger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
constexpr const char* kStampFormat = "%y-%m-%d_%H:%M:%S";
constexpr const char* kReleaseLine = "release yorlog";
constexpr const char* kLevelNames[] = {"FATAL", "EVENT", "ERROR",  "WARN",  "NOTICE",
                                       "INFO",  "DEBUG", "TRACE", "METHOD"};
constexpr const char* kUnknownLevel = "UNKNOWN";
// The log files are their owner's alone.
constexpr mode_t kFileMode = 0600;
}  // namespace

YorLogger& YorLogger::sharedInstance() {
  // Never destroyed: the "log" queue may still write while the process
  // ends. The exit line is printed by an exit handler instead.
  static YorLogger* instance = [] {
    auto* logger = new YorLogger();
    std::atexit([] { std::puts(kReleaseLine); });
    return logger;
  }();
  return *instance;
}

YorLogger::YorLogger() = default;

void YorLogger::configure(Channel channel, const std::string& basePath, int64_t periodSeconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  channels_[channel].basePath = basePath;
  channels_[channel].period = periodSeconds > 0 ? periodSeconds : kDefaultPeriod;
}

std::string YorLogger::basePath(Channel channel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return channels_[channel].basePath;
}

int64_t YorLogger::period(Channel channel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return channels_[channel].period;
}

int64_t YorLogger::periodStart(int64_t t, int64_t period) {
  if (period <= 0) period = kDefaultPeriod;
  int64_t rest = t % period;
  if (rest < 0) rest += period;
  return t - rest;
}

std::string YorLogger::stamp(int64_t unixTime) {
  const time_t t = time_t(unixTime);
  struct tm local {};
  if (!localtime_r(&t, &local)) return "";
  char out[32];
  const size_t n = std::strftime(out, sizeof out, kStampFormat, &local);
  return std::string(out, n);
}

const char* YorLogger::levelName(int32_t level) {
  return level >= 1 && level <= 9 ? kLevelNames[level - 1] : kUnknownLevel;
}

std::string YorLogger::buildLine(int32_t level, const std::string& tag, const std::string& text,
                                 int64_t unixTime) {
  std::string line = "[" + stamp(unixTime) + "][" + levelName(level) + "]";
  if (!tag.empty()) line += "[" + tag + "]";
  line += text;
  line += '\n';
  return line;
}

std::string YorLogger::fileFor(Channel channel, int64_t unixTime) const {
  std::string base;
  int64_t p = kDefaultPeriod;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    base = channels_[channel].basePath;
    p = channels_[channel].period;
  }
  if (base.empty()) return "";
  const std::string s = stamp(periodStart(unixTime, p));
  if (s.empty()) return "";
  return base + "." + s;
}

bool YorLogger::write(Channel channel, int64_t unixTime, const std::string& text) const {
  if (text.empty()) return false;
  const std::string path = fileFor(channel, unixTime);
  if (path.empty()) return false;
  // Never through a link left in the log's place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += size_t(n);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}
