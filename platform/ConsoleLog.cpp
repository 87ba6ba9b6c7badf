/*
 * Turns each message into one stamped line and hands it to a replaceable sink, or to standard
 * error when no sink is set. The prefix is built from the current Clock, the default time zone and
 * cached process and thread numbers before the log's lock is taken. The sink then runs under that
 * lock, so sinks run one at a time across threads and a replacement from another thread waits for
 * a running one. Capture builds on this by swapping in a recording sink and putting the former one
 * back when it ends.
 */
#include "platform/ConsoleLog.h"

#include <errno.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"
#include "platform/ProcessExit.h"
#include "platform/Text.h"

namespace plat {
namespace {

struct LogState {
  std::recursive_mutex mutex;  // a sink may replace the sink
  ConsoleLog::Sink sink;
};

LogState& logState() {
  static LogState* s = new LogState();  // outlives every static that logs at exit
  return *s;
}

// Per thread, so a message logged from within a sink goes to standard error instead of recursing,
// while other threads still wait for their turn.
thread_local bool tInsideSink = false;

// The numbers every line carries, asked of the system once per thread
// rather than twice a line; a child made by fork asks again.
struct ProcessAndThread {
  long pid = 0;
  long tid = 0;
};
ProcessAndThread processAndThread() {
  thread_local ProcessAndThread ids;
  thread_local unsigned generation = 0;
  // A generation of 0 could match the initial value, so the first call needs its own mark.
  thread_local bool known = false;
  const unsigned now = forkGeneration();
  if (!known || generation != now) {
    ids.pid = static_cast<long>(::getpid());
    ids.tid = static_cast<long>(::syscall(SYS_gettid));
    generation = now;
    known = true;
  }
  return ids;
}

void writeToStandardError(std::string_view line) {
  std::string whole(line);
  whole.push_back('\n');
  // One write per line, so that lines of several processes do not mix.
  const char* at = whole.data();
  size_t left = whole.size();
  // A short write resumes where it stopped and an interrupted one is retried; on any other failure
  // the rest of the line is dropped.
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

std::string ConsoleLog::formatLine(std::string_view message) {
  const auto now = Clock::current().wallNow().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  time_t secs = static_cast<time_t>(micros / 1000000);
  long fraction = static_cast<long>(micros % 1000000);
  // Division truncates toward zero, so times before 1970 need a borrow: -1 microsecond becomes
  // second -1 with fraction 999999.
  if (fraction < 0) {
    fraction += 1000000;
    secs -= 1;
  }
  // The local time of the device's zone, with its offset.
  const int offset = TimeZone::defaultTimeZone().secondsFromGmt(static_cast<int64_t>(secs));
  // The date, time and offset change at most once a second: each thread
  // keeps the last it wrote out.
  thread_local time_t stampSecs = 0;
  thread_local int stampOffset = 0;
  thread_local char stamp[32] = "";
  thread_local char zone[16] = "";
  // The empty stamp marks a thread's first line, since second 0 at offset 0 would match the
  // initial values.
  if (stamp[0] == '\0' || secs != stampSecs || offset != stampOffset) {
    const time_t shifted = secs + offset;
    struct tm local;
    gmtime_r(&shifted, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // Whole minutes, with hours kept to two digits: an offset of -12600 seconds gives 210 minutes
    // and prints as -0330.
    const int offsetMinutes = ((offset < 0 ? -offset : offset) / 60) % (100 * 60);
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', offsetMinutes / 60,
                  offsetMinutes % 60);
    stampSecs = secs;
    stampOffset = offset;
  }
  const ProcessAndThread ids = processAndThread();
  char head[128];
  std::snprintf(head, sizeof head, "%s.%06ld%s %s[%ld:%ld] ", stamp, fraction, zone,
                program_invocation_short_name, ids.pid, ids.tid);
  // Appended outside the fixed buffer, so a long message is never cut.
  std::string line(head);
  line.append(message);
  return line;
}

void ConsoleLog::log(std::string_view message) {
  const std::string line = formatLine(message);
  if (tInsideSink) {
    writeToStandardError(line);
    return;
  }
  LogState& s = logState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.sink) {
    writeToStandardError(line);
    return;
  }
  struct InsideSink {
    InsideSink() { tInsideSink = true; }
    ~InsideSink() { tInsideSink = false; }
  } inside;
  Sink sink = s.sink;  // the sink may replace itself while it runs
  // Both views point into the local line, whose tail is the message; a sink must copy what it
  // keeps.
  sink(line, std::string_view(line).substr(line.size() - message.size()));
}

void ConsoleLog::logf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = text::vformat(format, args);
  va_end(args);
  log(message);
}

ConsoleLog::Sink ConsoleLog::setSink(Sink sink) {
  LogState& s = logState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Sink previous = std::move(s.sink);
  s.sink = std::move(sink);
  return previous;
}

// Shared with the recording sink, so a copy of that sink stays valid after the Capture is gone.
// Equal indexes in both lists belong to the same call.
struct ConsoleLog::Capture::State {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<std::string> messages;
};

ConsoleLog::Capture::Capture() : state_(std::make_shared<State>()) {
  std::shared_ptr<State> state = state_;
  previous_ = ConsoleLog::setSink([state](std::string_view line, std::string_view message) {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->lines.emplace_back(line);
    state->messages.emplace_back(message);
  });
}

// Captures that overlap must end in reverse order, or an older sink replaces the one still in use.
ConsoleLog::Capture::~Capture() { ConsoleLog::setSink(std::move(previous_)); }

std::vector<std::string> ConsoleLog::Capture::lines() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lines;
}

std::vector<std::string> ConsoleLog::Capture::messages() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->messages;
}

// Matches a whole message exactly, not a part of one.
bool ConsoleLog::Capture::contains(std::string_view message) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  for (const auto& m : state_->messages) {
    if (m == message) return true;
  }
  return false;
}

void ConsoleLog::Capture::clear() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->lines.clear();
  state_->messages.clear();
}

}  // namespace plat
