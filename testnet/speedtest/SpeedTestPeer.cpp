#include "testnet/speedtest/SpeedTestPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testnet {

bool SpeedTestPeer::startPeer(int type, uint16_t port, std::string* error,
                              const std::string& bindAddress) {
  stopPeer();
  auto failWith = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  };
  fd_ = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return failWith("socket");
  if (type == SOCK_STREAM) {
    const int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) {
    errno = EINVAL;
    return failWith("address " + bindAddress);
  }
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return failWith("bind");
  }
  if (type == SOCK_STREAM && ::listen(fd_, 16) != 0) return failWith("listen");
  socklen_t length = sizeof address;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) return failWith("eventfd");
  thread_ = std::thread([this] { run(); });
  return true;
}

void SpeedTestPeer::stopPeer() {
  if (fd_ < 0) return;
  const uint64_t one = 1;
  if (::write(wakeFd_, &one, sizeof one) < 0) {
    // The thread also ends when the socket is closed under it.
  }
  if (thread_.joinable()) thread_.join();
  ::close(wakeFd_);
  ::close(fd_);
  wakeFd_ = -1;
  fd_ = -1;
  port_ = 0;
}

}  // namespace testnet
