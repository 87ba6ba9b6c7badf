#include "tools/host/HostStopSignals.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

// The pipe's writing end for the handler; -1 while no host listens.
std::atomic<int> stopPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");

// Only what is safe in a signal handler: an atomic load and a write(2).
void onStopSignal(int signal) {
  const int saved = errno;
  const int fd = stopPipe.load();
  if (fd >= 0) {
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a stop.
    (void)!::write(fd, &number, 1);
  }
  errno = saved;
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
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    if (error) *error = std::string("no pipe for the stop signals: ") + std::strerror(errno);
    return false;
  }
  readFd_ = fds[0];
  writeFd_ = fds[1];
  // The handler never blocks.
  ::fcntl(writeFd_, F_SETFL, ::fcntl(writeFd_, F_GETFL) | O_NONBLOCK);
  stop_ = std::move(stop);
  stopPipe.store(writeFd_);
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
  stopPipe.store(-1);
  const unsigned char end = kEndWatching;
  (void)!::write(writeFd_, &end, 1);
  if (watcher_.joinable()) watcher_.join();
  ::close(readFd_);
  ::close(writeFd_);
  readFd_ = writeFd_ = -1;
}

HostStopSignals::~HostStopSignals() {
  restoreHandlers(kSignals.size());
  installed_ = false;
  endWatching();
}

}  // namespace host
