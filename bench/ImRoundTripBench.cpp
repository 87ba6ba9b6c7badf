// The IM request round trip against its floor: N sequential requests of a
// table-answered command through the transport's facade and its connection
// manager to the loopback access point, then N exchanges of the same frame
// sizes over a raw TCP pair on loopback in the same process. Prints the
// median and 99th percentile of each and their ratio, and writes them to a
// file.
//
// The frame sizes are measured first: a few requests go through a relay
// that counts the bytes of each direction, then the facade reconnects to
// the access point directly for the timed requests.
//
//   im_roundtrip_bench [requests (2000)] [data folder parent (.)] [figures file (im_roundtrip.txt)]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "imkit/DrxSDK/source/DrxSDK.h"
#include "imkit/DrxSDK/source/DrxSDKCallbackProtocol.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/net/Reachability.h"
#include "testnet/imserver/ImServer.h"

namespace imroundtrip {

using Clock = std::chrono::steady_clock;

constexpr const char* kCommand = "nalvo64.login";
constexpr int kCalibrationRequests = 20;
constexpr auto kWait = std::chrono::seconds(10);

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "error: im_roundtrip_bench: %s\n", what);
  std::exit(1);
}

// Counts the packet results the transport reports.
class Results : public DrxSDKCallbackProtocol {
 public:
  void onDRXPacketState(const Json::Value& info) override {
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = info;
    ++count_;
    cv_.notify_all();
  }
  // Waits (bounded) for the result after `seen`; answers its state text.
  std::string WaitAfter(uint64_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!cv_.wait_for(lock, kWait, [&] { return count_ > seen; })) return "";
    return last_["state"].asString();
  }
  uint64_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  Json::Value last_;
  uint64_t count_ = 0;
};

int Listen(uint16_t* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    Fail("cannot listen on 127.0.0.1");
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

int Connect(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Fail("cannot connect");
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Forwards one connection at a time to the access point and counts the
// bytes of each direction.
class CountingRelay {
 public:
  explicit CountingRelay(uint16_t target) : target_(target) { listener_ = Listen(&port_); }
  ~CountingRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  void Start() {
    thread_ = std::thread([this] { Run(); });
  }
  uint16_t port() const { return port_; }
  uint64_t up() const { return up_; }
  uint64_t down() const { return down_; }

 private:
  void Run() {
    int client = -1;
    int server = -1;
    char buffer[65536];
    while (!stop_) {
      pollfd fds[3] = {{listener_, POLLIN, 0}, {client, POLLIN, 0}, {server, POLLIN, 0}};
      if (::poll(fds, 3, 50) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
        client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        server = Connect(target_);
        continue;
      }
      for (int i : {1, 2}) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          ::close(client);
          ::close(server);
          client = server = -1;
          break;
        }
        WriteAll(i == 1 ? server : client, buffer, static_cast<size_t>(n));
        (i == 1 ? up_ : down_) += static_cast<uint64_t>(n);
      }
    }
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }

  uint16_t target_;
  uint16_t port_ = 0;
  int listener_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> up_{0};
  std::atomic<uint64_t> down_{0};
};

struct Stats {
  double median = 0;
  double p99 = 0;
};

Stats Summarise(std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  Stats stats;
  stats.median = micros[micros.size() / 2];
  stats.p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  return stats;
}

void Connected(DrxSDK& sdk) {
  sdk.connect();
  const auto limit = Clock::now() + kWait;
  while (!sdk.isConnected() && Clock::now() < limit) {
    plat::MainLoop::main().runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!sdk.isConnected()) Fail("the transport did not connect");
}

std::vector<double> SendRequests(DrxSDK& sdk, Results& results, int count) {
  Json::Value packet;
  packet["type"] = "1";
  packet["uin"] = "10001";
  packet["cmd"] = kCommand;
  packet["data"] = "round trip request body";
  packet["answerFlag"] = "1";
  packet["timeout"] = "15";
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const uint64_t seen = results.count();
    const auto start = Clock::now();
    sdk.sendPacket(packet);
    const std::string state = results.WaitAfter(seen);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (state != "3") Fail("a request was not answered");
    plat::MainLoop::main().runUntilIdle();
  }
  return micros;
}

std::vector<double> Echo(int count, size_t up, size_t down) {
  uint16_t port = 0;
  const int listener = Listen(&port);
  std::thread server([&] {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string in(up, '\0');
    std::string out(down, 'r');
    const uint32_t length = htonl(static_cast<uint32_t>(down));
    out.replace(0, 4, reinterpret_cast<const char*>(&length), 4);
    for (int i = 0; i < count; ++i) {
      if (!ReadAll(fd, in.data(), 4)) break;
      uint32_t frame = 0;
      std::copy_n(in.data(), 4, reinterpret_cast<char*>(&frame));
      if (!ReadAll(fd, in.data() + 4, ntohl(frame) - 4) || !WriteAll(fd, out.data(), out.size())) break;
    }
    ::close(fd);
  });
  const int fd = Connect(port);
  std::string request(up, 'q');
  const uint32_t length = htonl(static_cast<uint32_t>(up));
  request.replace(0, 4, reinterpret_cast<const char*>(&length), 4);
  std::string reply(down, '\0');
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    if (!WriteAll(fd, request.data(), request.size()) || !ReadAll(fd, reply.data(), reply.size())) {
      Fail("the echo pair broke");
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ::close(fd);
  server.join();
  ::close(listener);
  return micros;
}

int Run(int count, const std::string& parent, const std::string& figuresPath) {
  const std::string home = plat::FileManager::createUniqueFolder(parent, "im_roundtrip_bench_");
  if (home.empty()) Fail("cannot make the data folder");
  plat::AppPaths::setHome(home);
  plat::MainLoop::main().bindToCurrentThread();
  plat::net::Reachability::sharedInstance().setStatusForTesting(plat::net::NetworkStatus::ReachableViaWiFi);
  plat::MainLoop::main().runUntilIdle();

  testnet::ImServer server;
  std::string error;
  if (!server.start(testnet::ImServerOptions{}, &error)) Fail(error.c_str());
  server.setReply(kCommand, testnet::SsoReply{0, "", "round trip answer of the access point", "", false});

  Results results;
  auto sdk = std::make_unique<DrxSDK>(1400012345, &results);

  // The frame sizes, through the counting relay.
  CountingRelay relay(server.tcpPort());
  relay.Start();
  sdk->assignSSOSvr("127.0.0.1", relay.port(), 0);
  Connected(*sdk);
  SendRequests(*sdk, results, 1);
  const uint64_t up0 = relay.up();
  const uint64_t down0 = relay.down();
  SendRequests(*sdk, results, kCalibrationRequests);
  const size_t up = static_cast<size_t>((relay.up() - up0) / kCalibrationRequests);
  const size_t down = static_cast<size_t>((relay.down() - down0) / kCalibrationRequests);
  sdk->disconnect();
  if (up < 4 || down < 4) Fail("no frames went through the relay");

  // The timed requests, straight to the access point.
  sdk->assignSSOSvr("127.0.0.1", server.tcpPort(), 0);
  Connected(*sdk);
  SendRequests(*sdk, results, std::min(count, 50));  // warm-up
  const Stats im = Summarise(SendRequests(*sdk, results, count));
  sdk->disconnect();
  sdk.reset();
  plat::MainLoop::main().runUntilIdle();
  server.stop();

  Echo(std::min(count, 50), up, down);  // warm-up
  const Stats raw = Summarise(Echo(count, up, down));
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);

  char text[1024];
  std::snprintf(text, sizeof text,
                "im_roundtrip_bench: %d sequential requests of %s, frames of %zu bytes up and %zu down, data "
                "folder under %s\n"
                "  %-22s median %9.1f us   p99 %9.1f us\n"
                "  %-22s median %9.1f us   p99 %9.1f us\n"
                "  ratio to the echo      median %9.2f      p99 %9.2f\n",
                count, kCommand, up, down, parent.c_str(), "IM round trip", im.median, im.p99,
                "raw TCP echo", raw.median, raw.p99, im.median / raw.median, im.p99 / raw.p99);
  std::fputs(text, stdout);
  if (!plat::FileManager::writeAtomically(figuresPath, text)) {
    std::fprintf(stderr, "error: cannot write %s\n", figuresPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace imroundtrip

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "a raw TCP echo pair on loopback in this process, exchanging frames of the same sizes");
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  const std::string parent = argc > 2 ? argv[2] : ".";
  const std::string figures = argc > 3 ? argv[3] : "im_roundtrip.txt";
  if (count <= 0) {
    std::fprintf(stderr, "usage: %s [requests] [data folder parent] [figures file]\n", argv[0]);
    return 2;
  }
  return imroundtrip::Run(count, std::filesystem::absolute(parent).string(), figures);
}
