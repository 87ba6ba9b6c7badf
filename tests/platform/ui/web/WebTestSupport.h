// Helpers of the web view's tests and of the tests of the screens that
// show web pages: a loopback server of pages (the application server of
// the test network, its routes answering HTML), a server that answers a
// byte and then nothing, a port where nothing listens, and waits for a web
// view's load to end.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/web/WebView.h"
#include "testnet/appserver/AppServer.h"
#include "tests/platform/net/NetTestSupport.h"

namespace webtest {

// Pages served over loopback HTTP: each path answers what it is given,
// unsigned; files of `resources` below "/live-res/".
class PageServer {
 public:
  explicit PageServer(const std::string& resources = std::string()) {
    testnet::AppServerOptions options;
    options.resourcesFolder = resources;
    std::string why;
    started_ = server_.start(options, &why);
    EXPECT_TRUE(started_) << why;
  }
  ~PageServer() { server_.stop(); }

  void serve(const std::string& path, std::string body, std::string contentType = "text/html; charset=utf-8",
             int status = 200, std::vector<std::pair<std::string, std::string>> headers = {}) {
    testnet::Answer answer = testnet::Answer::text(status, std::move(body), std::move(contentType));
    answer.headers = std::move(headers);
    server_.setAnswer(path, std::move(answer), false);
  }
  // A redirect of `path` to `to` (status 302).
  void redirect(const std::string& path, const std::string& to) {
    serve(path, "", "text/html", 302, {{"Location", to}});
  }
  std::string url(const std::string& path) const { return server_.baseAddress() + path; }
  testnet::AppServer& server() { return server_; }

 private:
  testnet::AppServer server_;
  bool started_ = false;
};

// A server that answers every request with its head and the first byte of
// a body it never ends, and holds the connection until it is stopped: a
// page that comes a byte at a time, never whole.
class TricklingServer {
 public:
  TricklingServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_, 4), 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TricklingServer() {
    ::shutdown(listener_, SHUT_RDWR);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    ::close(listener_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Whether a request has had its first byte.
  bool trickled() const { return trickled_.load(); }

 private:
  void serve() {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    char request[4096];
    (void)!::recv(connection, request, sizeof request, 0);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<";
    (void)!::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
    trickled_.store(true);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopping_; });
    ::close(connection);
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> trickled_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
};

// A loopback port bound and never listened on, held for the test: a
// connection to it is refused, and no other program can take it meanwhile.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Runs the main loop until the web view's load is over (finished, failed or
// stopped); false when it is still loading after `limitSeconds` of real time.
inline bool waitForLoad(const plat::ui::WebView& web, double limitSeconds = 30) {
  return nettest::runUntil([&] { return !web.isLoading() && web.loadState() != "loading"; }, limitSeconds);
}

}  // namespace webtest
