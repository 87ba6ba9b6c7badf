// Fuzz target: what the AV sockets read from peers: a byte stream cut into
// packets by the framed socket, the replies of a SOCKS5 proxy and the
// answer of an HTTP CONNECT proxy. The first byte picks the reader (low two
// bits) and, for SOCKS5, whether a user name is offered (bit 2); the rest
// is what the peer sends before it ends its side.
//
// Every packet the framed socket hands over is as long as its own head
// says, within the largest packet, and the packets are the stream's bytes
// in order. A proxy connect succeeds only on replies that carry the right
// version, method, status and address type, or on a 200 status line.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "avkit/XPlatform/xputil/xpcombinesocket.h"
#include "avkit/XPlatform/xputil/xphttpproxy.h"
#include "avkit/XPlatform/xputil/xpproxy.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "tests/fuzz/FuzzCheck.h"

namespace av_stream_fuzz {

constexpr size_t kMaxInput = 64 * 1024;
constexpr int kBoundMs = 3000;
constexpr uint32_t kHead = 4;

// One outcome reported from the task thread.
class Done {
 public:
  void set() {
    std::lock_guard<std::mutex> lock(m_);
    done_ = true;
    cv_.notify_all();
  }
  bool wait() {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kBoundMs), [&] { return done_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
};

CXPTaskIO* task() {
  static CXPTaskIO* t = [] {
    auto* io = new CXPTaskIO("fuzz_sockets", 1, 1);
    io->Start();
    return io;
  }();
  return t;
}

class FnCall : public CRefCountSafe {
 public:
  explicit FnCall(std::function<void()> fn) : fn_(std::move(fn)) {}
  int32_t Run(CRefCount*) {
    fn_();
    done.set();
    return 0;
  }
  Done done;

 private:
  std::function<void()> fn_;
};

// Runs `fn` on the task thread and waits for it.
void onTask(std::function<void()> fn) {
  auto* call = new FnCall(std::move(fn));
  call->AddRef();
  tagXPTaskCall c(call, call, &FnCall::Run, static_cast<CRefCount*>(nullptr));
  FUZZ_CHECK(task()->PushTask(&c) != 0);
  FUZZ_CHECK(call->done.wait());
  call->Release();
  call->Release();
}

int packetLen(const uint8_t* data, uint32_t length, uint32_t* outTotal) {
  if (length < kHead) return 0;
  *outTotal = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) |
              data[3];
  return 1;
}

class FramedSink : public CXPICombineTCPSocketSink {
 public:
  explicit FramedSink(const std::string& stream) : stream_(stream) {}
  void OnRecvPacket(const uint8_t* data, uint32_t length, CXPICombineTCPSocket*) override {
    uint32_t total = 0;
    FUZZ_CHECK(packetLen(data, length, &total) && total == length);
    FUZZ_CHECK(length >= kHead && length < kXPMaxPacketLen);
    FUZZ_CHECK(offset_ + length <= stream_.size());
    FUZZ_CHECK(std::memcmp(stream_.data() + offset_, data, length) == 0);
    offset_ += length;
  }
  void OnSendable(CXPICombineTCPSocket*) override {}
  void OnClose(CXPICombineTCPSocket*) override { closed.set(); }
  Done closed;

 private:
  const std::string& stream_;
  size_t offset_ = 0;
};

void framed(const std::string& stream) {
  int fds[2];
  FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) == 0);
  FramedSink sink(stream);
  CXPCombineTCPSocket* s = nullptr;
  onTask([&] {
    s = new CXPCombineTCPSocket(false);
    s->SetSink(&sink);
    FUZZ_CHECK(s->SetPacketInfo(kHead, &packetLen, 256));
    s->Attach(fds[0]);
  });
  std::thread writer([&] {
    size_t done = 0;
    while (done < stream.size()) {
      pollfd p{fds[1], POLLOUT, 0};
      if (::poll(&p, 1, kBoundMs) <= 0) break;
      const ssize_t n = ::send(fds[1], stream.data() + done, stream.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::shutdown(fds[1], SHUT_WR);
  });
  // The end of the stream, or a head it refuses, closes it.
  FUZZ_CHECK(sink.closed.wait());
  writer.join();
  onTask([&] { delete s; });
  ::close(fds[1]);
}

// A one-connection loopback peer that reads the client's first words,
// answers with `reply`, ends its side and waits for the client's end.
class ReplyPeer {
 public:
  explicit ReplyPeer(const std::string& reply, bool httpHead) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, reply, httpHead] {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, kBoundMs) <= 0) return;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string seen;
      const size_t want = httpHead ? 0 : 3;
      while (httpHead ? seen.find("\r\n\r\n") == std::string::npos : seen.size() < want) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, kBoundMs) <= 0) break;
        char ch;
        if (::recv(c, &ch, 1, 0) != 1) break;
        seen.push_back(ch);
      }
      ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::shutdown(c, SHUT_WR);
      char buf[512];
      while (true) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, kBoundMs) <= 0 || ::recv(c, buf, sizeof buf, 0) <= 0) break;
      }
      ::close(c);
    });
  }
  ~ReplyPeer() {
    thread_.join();
    ::close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

class ConnectSink : public CXPITCPCnnSocketSink {
 public:
  void OnConnect(bool ok, CXPITCPCnnSocket*, bool) override {
    success = ok;
    done.set();
  }
  bool success = false;
  Done done;
};

void proxied(int type, bool withUser, const std::string& reply) {
  ReplyPeer peer(reply, type == XPPROXY_HTTP);
  ConnectSink sink;
  CXPITCPCnnSocket* s = nullptr;
  onTask([&] {
    s = XPCreateTCPCnnSocketEx(type, "127.0.0.1", peer.port(), withUser ? "user" : nullptr,
                               withUser ? "pass" : nullptr);
    FUZZ_CHECK(s != nullptr);
    s->SetSink(&sink);
    FUZZ_CHECK(s->Connect("10.1.2.3", 443, kBoundMs));
  });
  FUZZ_CHECK(sink.done.wait());
  const auto* r = reinterpret_cast<const uint8_t*>(reply.data());
  if (sink.success && type == XPPROXY_SOCKS5) {
    // Method reply, the check's status when a user is offered, and the
    // command reply's head.
    const size_t at = withUser ? 4 : 2;
    FUZZ_CHECK(reply.size() >= at + 10);
    FUZZ_CHECK(r[0] == 5 && r[1] == (withUser ? 2 : 0));
    if (withUser) FUZZ_CHECK(r[3] == 0);
    FUZZ_CHECK(r[at] == 5 && r[at + 1] == 0 && r[at + 2] == 0 && r[at + 3] == 1);
  }
  if (sink.success && type == XPPROXY_HTTP)
    FUZZ_CHECK(XPHttpProxyStatus(reply.data(), static_cast<uint32_t>(reply.size())) == 200);
  onTask([&] {
    const int fd = s->Detach();
    if (fd >= 0) ::close(fd);
    delete s;
  });
}

}  // namespace av_stream_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = av_stream_fuzz;
  if (size == 0 || size > f::kMaxInput) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] & 3) {
    case 0:
      f::framed(rest);
      break;
    case 1:
      f::proxied(XPPROXY_SOCKS5, (data[0] & 4) != 0, rest);
      break;
    case 2:
      f::proxied(XPPROXY_HTTP, false, rest);
      break;
    default:
      XPHttpProxyStatus(rest.data(), static_cast<uint32_t>(rest.size()));
      break;
  }
  return 0;
}
