// Test support: the loopback SOCKS5 proxy (CONNECT, and UDP ASSOCIATE with
// a UDP relay), and a plain datagram peer on 127.0.0.1. Every wait is
// bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "XPSocketTestSupport.h"

namespace xpsockettest {

// One datagram and where it came from (port in host order).
struct Datagram {
  std::string bytes;
  uint16_t fromPort = 0;
};

// A UDP socket on 127.0.0.1 at an ephemeral port.
class UdpPeer {
 public:
  UdpPeer() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~UdpPeer() { ::close(fd_); }
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  uint16_t port() const { return port_; }
  int fd() const { return fd_; }
  bool sendTo(uint16_t port, const std::string& data) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
           static_cast<ssize_t>(data.size());
  }
  // The next datagram within `ms`; false on silence.
  bool recv(Datagram* out, int ms = kPeerWaitMs) {
    if (!waitReadable(fd_, ms)) return false;
    char buf[65536];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return false;
    out->bytes.assign(buf, static_cast<size_t>(n));
    out->fromPort = ntohs(from.sin_port);
    return true;
  }
  // Whether nothing is waiting now.
  bool quiet() { return !waitReadable(fd_, 0); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// The relay of a UDP association: strips the header of what the client
// sends and passes the payload on to the named IPv4 destination; wraps
// what anyone else sends to the relay and passes it to the client. Every
// datagram the client sent is kept as it came.
class Socks5UdpRelay {
 public:
  Socks5UdpRelay() {
    thread_ = std::thread([this] { run(); });
  }
  ~Socks5UdpRelay() {
    stop_.store(true);
    thread_.join();
  }
  Socks5UdpRelay(const Socks5UdpRelay&) = delete;
  Socks5UdpRelay& operator=(const Socks5UdpRelay&) = delete;

  uint16_t port() const { return socket_.port(); }
  // Where the client's datagrams come from (announced in the request).
  void setClientPort(uint16_t port) { clientPort_.store(port); }
  uint16_t clientPort() const { return clientPort_.load(); }
  // Sends raw bytes from the relay's own port to the client.
  bool sendRawToClient(const std::string& data) { return socket_.sendTo(clientPort_.load(), data); }
  // Whether the client has sent `n` datagrams within the bound.
  bool waitFromClient(size_t n) {
    const auto limit = std::chrono::steady_clock::now() + xptasktest::kBound;
    while (std::chrono::steady_clock::now() < limit) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (fromClient_.size() >= n) return true;
      }
      std::this_thread::yield();
    }
    return false;
  }
  std::vector<std::string> fromClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fromClient_;
  }

 private:
  void run() {
    while (!stop_.load()) {
      Datagram d;
      if (!socket_.recv(&d, 20)) continue;
      if (d.fromPort == clientPort_.load()) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          fromClient_.push_back(d.bytes);
        }
        if (d.bytes.size() >= 10 && d.bytes[3] == 1) {
          const uint16_t port = static_cast<uint16_t>((static_cast<uint8_t>(d.bytes[8]) << 8) |
                                                      static_cast<uint8_t>(d.bytes[9]));
          socket_.sendTo(port, d.bytes.substr(10));
        }
      } else {
        std::string wrapped = bytes({0, 0, 0, 1, 127, 0, 0, 1, d.fromPort >> 8, d.fromPort & 0xFF});
        socket_.sendTo(clientPort_.load(), wrapped + d.bytes);
      }
    }
  }

  UdpPeer socket_;
  std::atomic<uint16_t> clientPort_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> fromClient_;
  std::thread thread_;
};

// What a loopback proxy saw on one connection.
struct Seen {
  std::string greeting;
  std::string auth;
  std::string request;
  bool endedByClient = false;
  bool tunnelRead = false;
};

// How the loopback SOCKS5 proxy answers.
struct Socks5Plan {
  std::string user;
  std::string password;
  int method = -1;  // -1: accept the offered method
  int authStatus = -1;  // -1: 0 when the credentials match, else 1
  int replyCode = 0;
  int replyAtyp = 1;
  // The relay that a UDP ASSOCIATE gets (none: answered like a CONNECT).
  Socks5UdpRelay* relay = nullptr;
};

inline constexpr const char* kTunnel = "tunnel";

// The tunnel is proved by bytes the test sends through the handed-over
// descriptor. (Bytes a proxy sent behind its answer could have gone with
// the answer's read.)
inline void serveTunnel(int fd, Seen* seen) {
  std::string got;
  seen->tunnelRead = readExact(fd, 6, &got) && got == kTunnel;
  seen->endedByClient = endsWithin(fd);
}

inline void serveSocks5(int fd, const Socks5Plan& plan, Seen* seen) {
  if (!readExact(fd, 3, &seen->greeting)) return;
  const uint8_t offered = static_cast<uint8_t>(seen->greeting[2]);
  const int method = plan.method >= 0 ? plan.method : offered;
  sendAll(fd, bytes({5, method}));
  if (method == 0xFF) {
    seen->endedByClient = endsWithin(fd);
    return;
  }
  if (method == 2) {
    std::string head, user, passLen, pass;
    if (!readExact(fd, 2, &head)) return;
    readExact(fd, static_cast<uint8_t>(head[1]), &user);
    readExact(fd, 1, &passLen);
    readExact(fd, static_cast<uint8_t>(passLen[0]), &pass);
    seen->auth = head + user + passLen + pass;
    const bool match = user == plan.user && pass == plan.password;
    const int status = plan.authStatus >= 0 ? plan.authStatus : (match ? 0 : 1);
    sendAll(fd, bytes({1, status}));
    if (status != 0) {
      seen->endedByClient = endsWithin(fd);
      return;
    }
  }
  std::string head, rest;
  if (!readExact(fd, 4, &head)) {
    seen->endedByClient = endsWithin(fd, 0);
    return;
  }
  if (head[3] == 1) {
    readExact(fd, 6, &rest);
  } else if (head[3] == 3) {
    std::string len, name;
    readExact(fd, 1, &len);
    readExact(fd, static_cast<uint8_t>(len[0]) + 2u, &name);
    rest = len + name;
  }
  seen->request = head + rest;
  if (head[1] == 3 && plan.relay && rest.size() == 6) {
    // UDP ASSOCIATE: the client's datagrams come from the announced port;
    // the association lives as long as the control connection.
    plan.relay->setClientPort(static_cast<uint16_t>((static_cast<uint8_t>(rest[4]) << 8) |
                                                    static_cast<uint8_t>(rest[5])));
    const uint16_t relayPort = plan.relay->port();
    sendAll(fd, bytes({5, plan.replyCode, 0, 1, 127, 0, 0, 1, relayPort >> 8, relayPort & 0xFF}));
    seen->endedByClient = endsWithin(fd);
    return;
  }
  std::string reply = bytes({5, plan.replyCode, 0, plan.replyAtyp, 127, 0, 0, 1, 0x1F, 0x90});
  if (plan.replyAtyp == 4) reply += std::string(12, '\0');
  sendAll(fd, reply);
  if (plan.replyCode == 0 && plan.replyAtyp == 1) return serveTunnel(fd, seen);
  seen->endedByClient = endsWithin(fd);
}

}  // namespace xpsockettest
