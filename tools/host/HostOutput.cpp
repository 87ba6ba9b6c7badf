#include "tools/host/HostOutput.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string_view>

#include "platform/ConsoleLog.h"

namespace host {

namespace {

// A stream buffer that writes what it holds to a file descriptor at every
// flush, in as few writes as the descriptor takes: a line of the host's
// output leaves whole. It takes a lock of its own, as the standard input's
// reader flushes std::cout (its tie) from its thread.
class DescriptorBuffer final : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.append(text, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    std::lock_guard<std::mutex> lock(mutex_);
    const char* at = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
      const ssize_t n = ::write(fd_, at, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += n;
      left -= static_cast<size_t>(n);
    }
    const bool whole = left == 0;
    pending_.clear();
    return whole ? 0 : -1;
  }

 private:
  int fd_;
  std::mutex mutex_;
  std::string pending_;
};

}  // namespace

bool separateOutput(bool verbose, std::string* error) {
  std::fflush(stdout);
  std::cout.flush();
  const int own = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  const int elsewhere = verbose ? ::dup(STDERR_FILENO) : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (own < 0 || elsewhere < 0 || ::dup2(elsewhere, STDOUT_FILENO) < 0) {
    if (error) *error = std::string("cannot separate the standard output: ") + std::strerror(errno);
    if (own >= 0) ::close(own);
    if (elsewhere >= 0) ::close(elsewhere);
    return false;
  }
  ::close(elsewhere);
  // Never destroyed: std::cout is flushed into it as the process ends.
  std::cout.rdbuf(new DescriptorBuffer(own));
  // The commands' reader need not flush the answers from its thread.
  std::cin.tie(nullptr);
  if (!verbose) plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});
  return true;
}

}  // namespace host
