#include "testnet/speedtest/SpeedTestSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace testnet {

SpeedTestSink::~SpeedTestSink() { stop(); }

bool SpeedTestSink::start(uint16_t port, std::string* error, const std::string& bindAddress) {
  stop();
  auto failWith = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    return false;
  };
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return failWith("socket");
  const int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) {
    errno = EINVAL;
    return failWith("address " + bindAddress);
  }
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return failWith("bind");
  }
  if (::listen(listenFd_, 16) != 0) return failWith("listen");
  socklen_t length = sizeof address;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) return failWith("eventfd");
  thread_ = std::thread([this] { run(); });
  return true;
}

void SpeedTestSink::stop() {
  if (listenFd_ < 0) return;
  const uint64_t one = 1;
  if (::write(wakeFd_, &one, sizeof one) < 0) {
    // The thread also ends when the listener is closed under it.
  }
  if (thread_.joinable()) thread_.join();
  ::close(wakeFd_);
  ::close(listenFd_);
  wakeFd_ = -1;
  listenFd_ = -1;
  port_ = 0;
}

void SpeedTestSink::resetCounters() {
  bytes_.store(0);
  connections_.store(0);
  closed_.store(0);
}

void SpeedTestSink::run() {
  std::vector<int> clients;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (int fd : clients) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    std::vector<int> open;
    if (fds[1].revents & POLLIN) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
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
