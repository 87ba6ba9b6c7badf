#include "tools/host/HostStopSignals.h"

#include <atomic>
#include <cerrno>
#include <cstring>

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
  if (::sigaction(SIGTERM, &action, &previousTerm_) != 0) {
    if (error) *error = std::string("SIGTERM not handled: ") + std::strerror(errno);
    endWatching();
    return false;
  }
  if (::sigaction(SIGINT, &action, &previousInt_) != 0) {
    if (error) *error = std::string("SIGINT not handled: ") + std::strerror(errno);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    endWatching();
    return false;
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
    if (stopping) continue;
    stopping = true;
    // A second signal ends the process as it would without the host.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGTERM, &fallback, nullptr);
    ::sigaction(SIGINT, &fallback, nullptr);
    if (stop_) stop_(number);
  }
}

void HostStopSignals::restoreHandlers() {
  if (!installed_) return;
  ::sigaction(SIGTERM, &previousTerm_, nullptr);
  ::sigaction(SIGINT, &previousInt_, nullptr);
  installed_ = false;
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
  restoreHandlers();
  endWatching();
}

}  // namespace host
