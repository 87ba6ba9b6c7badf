// Test support for the AV sockets: a task thread with an event loop on a
// manual clock, a recorder of sink calls that other threads wait on
// (bounded), and loopback peers on 127.0.0.1 made of plain POSIX sockets
// whose every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "XPTaskTestSupport.h"
#include "avkit/XPlatform/xputil/xpcnnsocket.h"
#include "avkit/XPlatform/xputil/xptask.h"

namespace xpsockettest {

inline constexpr int kPeerWaitMs = 5000;

// What sinks report, in order, waited for by the test thread.
class Events {
 public:
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    list_.push_back(e);
    cv_.notify_all();
  }
  std::vector<std::string> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_;
  }
  int count(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const std::string& s : list_) n += s == e ? 1 : 0;
    return n;
  }
  // Whether `e` has been reported `n` times within the bound.
  bool waitFor(const std::string& e, int n = 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, xptasktest::kBound, [&] {
      int k = 0;
      for (const std::string& s : list_) k += s == e ? 1 : 0;
      return k >= n;
    });
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    list_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> list_;
};

// Reports of a connect socket as "up" or "down", then "/closed" or "/open".
class RecordingCnnSink : public CXPITCPCnnSocketSink {
 public:
  explicit RecordingCnnSink(Events* events) : events_(events) {}
  void OnConnect(bool success, CXPITCPCnnSocket* socket, bool closed) override {
    last = socket;
    events_->add(std::string(success ? "up" : "down") + (closed ? "/closed" : "/open"));
  }
  // Written before the event is added, read after it was waited for.
  std::atomic<CXPITCPCnnSocket*> last{nullptr};

 private:
  Events* events_;
};

// A started CXPTaskIO on a manual clock; objects made with make() are
// created and destroyed on its thread.
class SocketTaskTest : public xptasktest::ManualClockTest {
 protected:
  SocketTaskTest() : task_(new CXPTaskIO("socket_test", 1, 1)) { task_->Start(); }
  // Before the fixtures' sinks go: the objects are destroyed on their
  // thread and the loop ends.
  void TearDown() override {
    for (auto it = cleanups_.rbegin(); it != cleanups_.rend(); ++it) xptasktest::runOn(task_, *it);
    cleanups_.clear();
    task_->Stop();
  }
  ~SocketTaskTest() override { task_->Release(); }
  // Runs `fn` on the task thread; fails the test when it does not come back.
  void onTask(const std::function<void()>& fn) { ASSERT_TRUE(xptasktest::runOn(task_, fn)); }
  // Lets the loop make a few passes (each call is one pass at least).
  void passes(int n = 3) {
    for (int i = 0; i < n; ++i) onTask([] {});
  }
  template <class T, class F>
  T* make(F factory) {
    T* made = nullptr;
    onTask([&] { made = factory(); });
    cleanups_.push_back([made] { delete made; });
    return made;
  }
  // Forgets an object destroyed by the test itself.
  void forgetLast() { cleanups_.pop_back(); }

  CXPTaskIO* task_;
  std::vector<std::function<void()>> cleanups_;
};

inline bool waitReadable(int fd, int ms = kPeerWaitMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

// Exactly `n` bytes or false on end, error or silence.
inline bool readExact(int fd, size_t n, std::string* out, int ms = kPeerWaitMs) {
  out->clear();
  while (out->size() < n) {
    if (!waitReadable(fd, ms)) return false;
    char buf[65536];
    const ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out->size()), 0);
    if (got <= 0) return false;
    out->append(buf, static_cast<size_t>(got));
  }
  return true;
}

// Everything up to and including the first blank line (an HTTP head).
inline bool readHead(int fd, std::string* out, int ms = kPeerWaitMs) {
  out->clear();
  while (out->find("\r\n\r\n") == std::string::npos) {
    if (!waitReadable(fd, ms)) return false;
    char c;
    if (::recv(fd, &c, 1, 0) != 1) return false;
    out->push_back(c);
  }
  return true;
}

inline bool sendAll(int fd, const std::string& data, int ms = kPeerWaitMs) {
  size_t done = 0;
  while (done < data.size()) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// True when the peer ends the connection within the bound, with nothing
// more to read.
inline bool endsWithin(int fd, int ms = kPeerWaitMs) {
  if (!waitReadable(fd, ms)) return false;
  char c;
  return ::recv(fd, &c, 1, 0) <= 0;
}

inline bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A TCP listener on 127.0.0.1 at an ephemeral port.
class Listener {
 public:
  explicit Listener(int backlog = 8) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  uint16_t port() const { return port_; }
  // Connections accepted from now on inherit the small receive buffer.
  void setRecvBuf(int bytes) { ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }
  // The next connection, -1 after the bound.
  int accept(int ms = kPeerWaitMs) {
    if (!waitReadable(fd_, ms)) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A port where nothing listens (bound and released again).
inline uint16_t closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A connected pair over loopback: `ours` non-blocking for the socket under
// test, `peer` for the test.
struct ConnectedPair {
  int ours = -1;
  int peer = -1;
};

inline ConnectedPair connectedPair(Listener& listener) {
  ConnectedPair p;
  p.ours = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(listener.port());
  ::connect(p.ours, reinterpret_cast<sockaddr*>(&a), sizeof a);
  fcntl(p.ours, F_SETFL, fcntl(p.ours, F_GETFL) | O_NONBLOCK);
  p.peer = listener.accept();
  return p;
}

// A peer that serves the connections of a listener one after another on its
// own thread, each with the next handler of its script; the handler gets
// the accepted descriptor, which is closed after it returns.
class ScriptedPeer {
 public:
  using Handler = std::function<void(int fd)>;
  explicit ScriptedPeer(std::vector<Handler> script) : script_(std::move(script)) {
    thread_ = std::thread([this] {
      for (Handler& h : script_) {
        const int fd = listener_.accept();
        if (fd < 0) return;
        h(fd);
        ::close(fd);
        served_.fetch_add(1);
      }
    });
  }
  ~ScriptedPeer() { thread_.join(); }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  uint16_t port() const { return listener_.port(); }
  // Every handler has run.
  bool waitDone() {
    const auto limit = std::chrono::steady_clock::now() + xptasktest::kBound;
    while (served_.load() < static_cast<int>(script_.size())) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::yield();
    }
    return true;
  }

 private:
  Listener listener_;
  std::vector<Handler> script_;
  std::atomic<int> served_{0};
  std::thread thread_;
};

inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace xpsockettest
