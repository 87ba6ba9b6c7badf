// A blocking loopback TCP client for the loopback servers' tests: raw
// bytes out, exact reads and the peer's end in, every wait bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace loopbacktest {

inline constexpr int kWaitMs = 5000;

// Waits, at most `kWaitMs` of real time, for state that a server's own
// threads change and announce to no one (its open connections).
inline bool eventually(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Socket {
 public:
  // Connects to 127.0.0.1:port; nothing (with errno kept in `error`) when
  // the connection is refused.
  static std::unique_ptr<Socket> connect(uint16_t port, int* error = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      if (error) *error = errno;
      ::close(fd);
      return nullptr;
    }
    return std::unique_ptr<Socket>(new Socket(fd));
  }
  ~Socket() { ::close(fd_); }

  // All of `data`; false once the peer ends the connection or takes
  // nothing for `ms`.
  bool send(std::string_view data, int ms = kWaitMs) {
    while (!data.empty()) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, ms) <= 0) return false;
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Exactly `n` bytes, or false on end, error or `ms` without data.
  bool read(size_t n, std::string* out, int ms = kWaitMs) {
    out->clear();
    while (out->size() < n) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) return false;
      char buf[65536];
      const ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out->size()), 0);
      if (got <= 0) {
        lastError_ = got == 0 ? 0 : errno;
        ended_ = true;
        return false;
      }
      out->append(buf, static_cast<size_t>(got));
    }
    return true;
  }

  // One length-framed record (the length counts itself).
  std::optional<std::string> readFrame(int ms = kWaitMs) {
    std::string head, rest;
    if (!read(4, &head, ms)) return std::nullopt;
    const uint32_t length = (static_cast<uint32_t>(static_cast<uint8_t>(head[0])) << 24) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(head[1])) << 16) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(head[2])) << 8) |
                            static_cast<uint8_t>(head[3]);
    if (length < 4) return head;
    if (!read(length - 4, &rest, ms)) return std::nullopt;
    return head + rest;
  }

  // True when the peer ends the connection within `ms` (its own end or a
  // reset) before sending anything.
  bool endsWithin(int ms = kWaitMs) {
    std::string byte;
    return !read(1, &byte, ms) && ended_;
  }
  // Everything until the peer ends the connection; false when it does not
  // end it within `ms`.
  bool readToEnd(std::string* out, int ms = kWaitMs) {
    out->clear();
    std::string byte;
    while (read(1, &byte, ms)) *out += byte;
    return ended_;
  }
  int lastError() const { return lastError_; }

  struct HttpAnswer {
    std::string head;
    std::string body;
  };
  // Sends one POST (with `headers`, each line ending in CR LF, after the
  // usual ones) and reads its answer (by its Content-Length).
  std::optional<HttpAnswer> post(const std::string& path, const std::string& body,
                                 uint16_t port, const std::string& headers = "") {
    const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(port) +
                                "\r\nUser-Agent: IOSDrxClient\r\nConnection: keep-alive\r\n" +
                                headers + "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    if (!send(request)) return std::nullopt;
    return readHttpAnswer();
  }

  // One HTTP answer: its head up to the empty line, then as many bytes of
  // body as its Content-Length says (none without one).
  std::optional<HttpAnswer> readHttpAnswer(int ms = kWaitMs) {
    HttpAnswer answer;
    std::string byte;
    while (answer.head.size() < 4 || answer.head.compare(answer.head.size() - 4, 4, "\r\n\r\n")) {
      if (!read(1, &byte, ms)) return std::nullopt;
      answer.head += byte;
    }
    std::string lowered = answer.head;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t at = lowered.find("content-length: ");
    if (at == std::string::npos) return answer;
    const size_t length = std::stoul(answer.head.substr(at + 16));
    if (length && !read(length, &answer.body, ms)) return std::nullopt;
    return answer;
  }

 private:
  explicit Socket(int fd) : fd_(fd) {}
  int fd_;
  int lastError_ = 0;
  bool ended_ = false;
};

}  // namespace loopbacktest
