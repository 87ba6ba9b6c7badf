// Test support: an xp log sink that keeps every line for one scope.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xplog.h"

namespace xptest {

// Records xp log lines for the lifetime of a LogCapture, whose static sink appends each line to a
// shared list. The sink is a plain function without a user pointer, so the list and its mutex are
// static, and captures must not overlap. Readers get copies taken under the lock.
struct LoggedLine {
  int level;
  std::string module;
  int line;
  std::string text;
  int offset;
  // The offset marks where the prefix ends and the caller's own message begins.
  std::string message() const { return text.substr(static_cast<size_t>(offset)); }
};

class LogCapture {
 public:
  LogCapture() {
    std::lock_guard<std::mutex> lock(mutex());
    lines().clear();
    xplog_setsink(&LogCapture::sink);
  }
  ~LogCapture() {
    xplog_setsink(nullptr);
    xplog_setclock(nullptr);
    // The log's clock and threshold go back as well, so a test's changes do not reach the next
    // one.
    xplog_setthreshold(XPLOG_DEBUG);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LoggedLine> all() const {
    std::lock_guard<std::mutex> lock(mutex());
    return lines();
  }
  // Lines whose message is exactly `message`.
  std::vector<LoggedLine> withMessage(const std::string& message) const {
    std::vector<LoggedLine> found;
    for (const LoggedLine& l : all())
      if (l.message() == message) found.push_back(l);
    return found;
  }
  bool has(const std::string& message) const { return !withMessage(message).empty(); }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex());
    lines().clear();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<LoggedLine>& lines() {
    static std::vector<LoggedLine> l;
    return l;
  }
  static void sink(int level, const char* module, int line, const char* text, int offset) {
    std::lock_guard<std::mutex> lock(mutex());
    lines().push_back(LoggedLine{level, module ? module : "", line, text, offset});
  }
};

}  // namespace xptest
