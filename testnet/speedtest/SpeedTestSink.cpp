#include "testnet/speedtest/SpeedTestSink.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace testnet {

SpeedTestSink::~SpeedTestSink() { stopPeer(); }

bool SpeedTestSink::start(uint16_t port, std::string* error, const std::string& bindAddress) {
  return startPeer(SOCK_STREAM, port, error, bindAddress);
}

void SpeedTestSink::resetCounters() {
  bytes_.store(0);
  connections_.store(0);
  closed_.store(0);
}

void SpeedTestSink::setReply(const std::string& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply_ = reply;
}

std::string SpeedTestSink::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void SpeedTestSink::run() {
  std::vector<int> clients;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({fd_, POLLIN, 0});
    for (int fd : clients) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    std::vector<int> open;
    if (fds[1].revents & POLLIN) {
      const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        open.push_back(fd);
        connections_.fetch_add(1);
      }
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      const int fd = fds[i].fd;
      if (fds[i].revents == 0) {
        open.push_back(fd);
        continue;
      }
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n > 0) {
        bytes_.fetch_add(static_cast<uint64_t>(n));
        std::string reply;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          reply = reply_;
          if (!reply.empty()) received_.append(buffer.data(), static_cast<size_t>(n));
        }
        // A loopback client reads what it is sent; a short write ends the
        // exchange like a closed peer would.
        if (!reply.empty() &&
            ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) {
          ::close(fd);
          closed_.fetch_add(1);
          continue;
        }
        open.push_back(fd);
      } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        open.push_back(fd);
      } else {
        ::close(fd);
        closed_.fetch_add(1);
      }
    }
    clients.swap(open);
  }
  for (int fd : clients) ::close(fd);
}

}  // namespace testnet
