// Test support: a small loopback TCP peer on 127.0.0.1 (ephemeral port)
// that accepts one connection at a time and lets the test write to, read
// from and reset it, or answer every "Heartbeat.Alive" ping on its own.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/DrxSDK/source/net/CRequestContent.h"
#include "imkit/DrxSDK/source/net/CResponseBase.h"
#include "imkit/DrxSDK/source/net/CResponseContent.h"
#include "imkit/DrxSDK/source/net/DRXFrameReader.h"
#include "platform/BuildSettings.h"

// Makes the loopback peer the only TCP server of the build's server set.
inline void UseOnlyTcpServer(int port) {
  Json::Value list(Json::arrayValue);
  Json::Value entry(Json::objectValue);
  entry["ip"] = "127.0.0.1";
  entry["port"] = port;
  list.append(entry);
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoTcpServers", list);
}

inline std::string frameOf(const std::string& body) {
  const uint32_t n = static_cast<uint32_t>(body.size() + 4);
  std::string out;
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  return out + body;
}

// Accepts connections on 127.0.0.1 (ephemeral port) and lets the test
// write to, read from and reset the last one.
class LoopbackListener {
 public:
  LoopbackListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~LoopbackListener() {
    StopAnswering();
    if (peer_ >= 0) ::close(peer_);
    ::close(fd_);
  }
  int port() const { return port_; }

  bool Accept() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return false;
    peer_ = ::accept(fd_, nullptr, nullptr);
    int one = 1;
    ::setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return peer_ >= 0;
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  // Reads exactly n bytes (bounded wait).
  std::string Receive(size_t n) {
    std::string out;
    while (out.size() < n) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 10000) != 1) break;
      char buf[4096];
      const ssize_t got = ::recv(peer_, buf, std::min(sizeof buf, n - out.size()), 0);
      if (got <= 0) break;
      out.append(buf, static_cast<size_t>(got));
    }
    return out;
  }
  // Closes with an RST instead of a FIN.
  void Reset() {
    linger l{1, 0};
    ::setsockopt(peer_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(peer_);
    peer_ = -1;
  }

  // Answers every ping of the accepted connection from a thread of its
  // own, with a plain response of the same sequence number.
  void AnswerPings() {
    stop_ = false;
    answerer_ = std::thread([this] {
      DRXFrameReader reader;
      while (!stop_) {
        pollfd p{peer_, POLLIN, 0};
        if (::poll(&p, 1, 10) != 1) continue;
        char buf[4096];
        const ssize_t got = ::recv(peer_, buf, sizeof buf, 0);
        if (got <= 0) return;
        std::vector<std::string> frames;
        if (!reader.Append(std::string_view(buf, static_cast<size_t>(got)), &frames)) return;
        for (const auto& frame : frames) {
          CRequestBase request;
          CRequestContent content(2000, 0);
          if (!request.Parse(frame) || !content.Parse(request.body())) continue;
          CResponseContent reply;
          reply.setSeq(content.seq());
          reply.setCmd(content.cmd());
          CResponseBase base;
          base.setVersion(2000);
          base.setUin(0, "0");
          base.setBody(reply.Serialize());
          const std::string bytes = base.Serialize();
          // Counted before it goes out: the client may read the answer
          // (and the test ask for the count) before send() returns here.
          ++answered_;
          ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
      }
    });
  }
  void StopAnswering() {
    stop_ = true;
    if (answerer_.joinable()) answerer_.join();
  }
  int answered() const { return answered_; }

 private:
  std::thread answerer_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
};
