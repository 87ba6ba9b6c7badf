#include "testnet/speedtest/SpeedTestEcho.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace testnet {

namespace {

// dwSeq sits behind the marker and the 2-byte wLen.
constexpr size_t kEchoSeqAt = 3;

}  // namespace

std::string speedTestEchoOf(const std::string& probe) {
  if (probe.size() < 1 + SpeedTestEcho::kHeadSize) return {};
  std::string echo(1, '\x02');
  echo += probe.substr(1, SpeedTestEcho::kHeadSize);
  echo.append(4, '\0');
  echo.push_back('\x03');
  return echo;
}

SpeedTestEcho::~SpeedTestEcho() { stopPeer(); }

bool SpeedTestEcho::start(uint16_t port, std::string* error, const std::string& bindAddress) {
  return startPeer(SOCK_DGRAM, port, error, bindAddress);
}

std::vector<std::string> SpeedTestEcho::probes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return probes_;
}

std::vector<uint32_t> SpeedTestEcho::probeTags() const {
  std::vector<uint32_t> tags;
  for (const std::string& probe : probes()) {
    uint32_t tag = 0;
    for (size_t i = 0; i < 4; ++i) tag = (tag << 8) | static_cast<uint8_t>(probe[kEchoSeqAt + i]);
    tags.push_back(tag);
  }
  return tags;
}

void SpeedTestEcho::resetCounters() {
  std::lock_guard<std::mutex> lock(mutex_);
  probes_.clear();
  received_.store(0);
  echoed_.store(0);
}

void SpeedTestEcho::run() {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (!(fds[1].revents & POLLIN)) continue;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) continue;
    received_.fetch_add(1);
    const std::string probe(buffer.data(), static_cast<size_t>(n));
    const std::string echo = speedTestEchoOf(probe);
    if (echo.empty()) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      probes_.push_back(probe);
    }
    if (!answering_.load()) continue;
    if (::sendto(fd_, echo.data(), echo.size(), 0, reinterpret_cast<sockaddr*>(&from),
                 fromLength) == static_cast<ssize_t>(echo.size())) {
      echoed_.fetch_add(1);
    }
  }
}

}  // namespace testnet
