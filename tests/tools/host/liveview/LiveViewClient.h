// A live view's page as a test or a bench plays it, without a browser: a
// plain HTTP request's status, and a WebSocket client (its frames masked,
// the server's read by WebSocketReader) that waits for messages within a
// bound.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tools/host/liveview/WebSocketReader.h"

namespace liveviewclient {

inline int connectLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// The head of an answer, up to its blank line (what the connection gives
// of it until it ends); nothing after it is read.
inline std::string headOf(int fd) {
  std::string head;
  char c;
  while (head.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1) head += c;
  return head;
}

// The head of the answer to a request (its lines given whole, without
// the request line; a Host line of the server's own unless one is given),
// up to its blank line; "" when none came.
inline std::string answerHead(int fd, const std::string& target, const std::string& headers, uint16_t port) {
  const std::string request = "GET " + target + " HTTP/1.1\r\n" +
                              (headers.find("Host:") == std::string::npos
                                   ? "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"
                                   : std::string()) +
                              headers + "\r\n";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return {};
  return headOf(fd);
}

// What has come on the connection, read until nothing more comes within
// `limit` (0: only what is there).
inline std::string bytesWithin(int fd, std::chrono::milliseconds limit) {
  std::string out;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, static_cast<int>(limit.count())) > 0) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// Whether the peer ends the connection within `limit`, what it still
// sends read and passed over (0: whether it has ended already).
inline bool endsWithin(int fd, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) return false;
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return true;
  }
}

inline int statusOf(const std::string& head) {
  std::smatch m;
  if (!std::regex_search(head, m, std::regex("^HTTP/1[.][01] ([0-9]{3})"))) return -1;
  return std::stoi(m[1].str());
}

// The status of a plain request to 127.0.0.1:`port`, or -1 when none came.
inline int httpStatus(uint16_t port, const std::string& target, const std::string& headers = {}) {
  const int fd = connectLoopback(port);
  if (fd < 0) return -1;
  const int status = statusOf(answerHead(fd, target, headers + "Connection: close\r\n", port));
  close(fd);
  return status;
}

class Client {
 public:
  Client() = default;
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Opens the socket as the page does; the answer's status (101 when it
  // upgraded).
  int open(uint16_t port, const std::string& token, const std::string& origin = {}) {
    fd_ = connectLoopback(port);
    if (fd_ < 0) return -1;
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    const std::string head = answerHead(
        fd_, "/socket?t=" + token,
        "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " + key +
            "\r\nOrigin: " + (origin.empty() ? "http://127.0.0.1:" + std::to_string(port) : origin) + "\r\n",
        port);
    accept_.clear();
    std::smatch m;
    if (std::regex_search(head, m, std::regex("Sec-WebSocket-Accept: ([^\r]+)"))) accept_ = m[1].str();
    return statusOf(head);
  }
  const std::string& acceptKey() const { return accept_; }

  bool sendRaw(const std::string& bytes) {
    return fd_ >= 0 && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // A page may send from two threads (its acknowledgements from the one
  // that reads pictures): each frame goes whole, with a mask of its own.
  bool sendText(const std::string& text) { return sendFrame(host::kWebSocketText, text); }
  bool sendBinary(const std::string& bytes) { return sendFrame(host::kWebSocketBinary, bytes); }

  // The next message within `limit`; none when it did not come (or the
  // stream ended or broke).
  std::optional<host::WebSocketReader::Message> next(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (waiting_.empty()) {
      if (fd_ < 0) return std::nullopt;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      // A limit of 0 still takes what has come.
      if (poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) {
        if (left.count() <= 0) return std::nullopt;
        continue;
      }
      char buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed_ = true;
        return std::nullopt;
      }
      std::vector<host::WebSocketReader::Message> got;
      if (!reader_.feed(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(n), &got)) return std::nullopt;
      for (auto& m : got) waiting_.push_back(std::move(m));
    }
    auto m = std::move(waiting_.front());
    waiting_.pop_front();
    return m;
  }
  // The next message for which `wanted` holds, the others passed over.
  template <class Wanted>
  std::optional<host::WebSocketReader::Message> nextWhere(Wanted wanted, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      auto m = next(left);
      if (!m) return std::nullopt;
      if (wanted(*m)) return m;
    }
  }
  bool closed() const { return closed_; }

 private:
  bool sendFrame(uint8_t opcode, const std::string& payload) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    mask_ = mask_ * 1103515245u + 12345u;
    return sendRaw(host::webSocketFrame(opcode, payload, mask_));
  }
  std::mutex sendMutex_;
  int fd_ = -1;
  host::WebSocketReader reader_{host::WebSocketReader::Side::Client, 16 * 1024 * 1024};
  std::deque<host::WebSocketReader::Message> waiting_;
  std::string accept_;
  uint32_t mask_ = 0x2545f491;
  bool closed_ = false;
};

// Whether a message is a picture of the screen ("F" and its number), and
// that number.
inline std::optional<uint32_t> pictureNumber(const host::WebSocketReader::Message& m) {
  if (m.opcode != host::kWebSocketBinary || m.payload.size() < 5 || m.payload[0] != 'F') return std::nullopt;
  uint32_t n = 0;
  for (int i = 1; i <= 4; ++i) n = (n << 8) | static_cast<uint8_t>(m.payload[i]);
  return n;
}

}  // namespace liveviewclient
