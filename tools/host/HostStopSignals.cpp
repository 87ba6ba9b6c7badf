#include "tools/host/HostStopSignals.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

// The pipe the handler writes into: made once and never closed, so that a
// handler that read its writing end never writes into a descriptor that
// was closed meanwhile and given to another file. -1 until the first host
// listens.
std::atomic<int> stopPipeRead{-1};
std::atomic<int> stopPipeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");
// Whether a host listens: a signal that comes while none does is no stop.
std::atomic<bool> listening{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads it");

// Only what is safe in a signal handler: atomic loads and a write(2).
void onStopSignal(int signal) {
  const int saved = errno;
  const int fd = stopPipeWrite.load();
  if (fd >= 0 && listening.load()) {
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a stop.
    (void)!::write(fd, &number, 1);
  }
  errno = saved;
}

// The process's stop pipe, made the first time; false when it cannot be.
bool openStopPipe(std::string* error) {
  static std::mutex made;
  std::lock_guard<std::mutex> lock(made);
  if (stopPipeWrite.load() >= 0) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    if (error) *error = std::string("no pipe for the stop signals: ") + std::strerror(errno);
    return false;
  }
  // The handler never blocks.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  stopPipeRead.store(fds[0]);
  stopPipeWrite.store(fds[1]);
  return true;
}

// What an earlier host left in the pipe (a signal after its end, its
// watcher's end) is no stop of this one.
void drainStopPipe(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  unsigned char stale[64];
  while (::read(fd, stale, sizeof stale) > 0) {
  }
  ::fcntl(fd, F_SETFL, flags);
}

// The byte that tells the watcher to end: no signal has the number 0.
constexpr unsigned char kEndWatching = 0;

}  // namespace

std::string HostStopSignals::nameOf(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
  }
}

bool HostStopSignals::install(std::function<void(int)> stop, std::string* error) {
  if (installed_) return true;
  if (!openStopPipe(error)) return false;
  readFd_ = stopPipeRead.load();
  writeFd_ = stopPipeWrite.load();
  drainStopPipe(readFd_);
  stop_ = std::move(stop);
  listening.store(true);
  watcher_ = std::thread([this] { watch(); });
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Reads and waits that the signal interrupts go on.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kSignals.size(); ++i) {
    const int number = kSignals[i];
    handled_[i] = false;
    if (::sigaction(number, nullptr, &previous_[i]) != 0) continue;
    // A host started to outlive its terminal (nohup) keeps doing so.
    if (number == SIGHUP && previous_[i].sa_handler == SIG_IGN) continue;
    if (::sigaction(number, &action, nullptr) != 0) {
      if (error) *error = nameOf(number) + " not handled: " + std::strerror(errno);
      restoreHandlers(i);
      endWatching();
      return false;
    }
    handled_[i] = true;
  }
  installed_ = true;
  return true;
}

void HostStopSignals::watch() {
  bool stopping = false;
  for (;;) {
    unsigned char number = kEndWatching;
    const ssize_t n = ::read(readFd_, &number, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1 || number == kEndWatching) return;
    // The run ends once, however many signals asked for it.
    if (stopping) continue;
    stopping = true;
    if (stop_) stop_(number);
  }
}

void HostStopSignals::restoreHandlers(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (handled_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
    handled_[i] = false;
  }
}

void HostStopSignals::endWatching() {
  if (readFd_ < 0) return;
  listening.store(false);
  const unsigned char end = kEndWatching;
  (void)!::write(writeFd_, &end, 1);
  if (watcher_.joinable()) watcher_.join();
  // The pipe stays open: a handler may still hold its writing end.
  readFd_ = writeFd_ = -1;
}

int HostStopSignals::handlerDescriptor() { return stopPipeWrite.load(); }

HostStopSignals::~HostStopSignals() {
  restoreHandlers(kSignals.size());
  installed_ = false;
  endWatching();
}

}  // namespace host
