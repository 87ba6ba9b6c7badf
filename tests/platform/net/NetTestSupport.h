// Shared fixture pieces of the network tests: a main loop bound to the
// test's thread, a loopback app server, a free loopback port and a
// temporary folder.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/MainLoop.h"
#include "testnet/appserver/AppServer.h"

namespace nettest {

inline std::filesystem::path makeTempFolder(const std::string& stem) {
  std::random_device device;
  const auto dir = std::filesystem::temp_directory_path() /
                   (stem + "-" + std::to_string(device()) + std::to_string(device()));
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::vector<uint8_t> bytesOf(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, const std::string& data) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// A TCP socket bound to a free loopback port, held for the test: listening,
// a server that takes connections and says nothing; not listening, a port
// whose connections are refused, which no other program takes meanwhile.
class LoopbackPort {
 public:
  explicit LoopbackPort(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (listening) EXPECT_EQ(::listen(fd_, 4), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;
  int fd() const { return fd_; }
  uint16_t port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

inline bool runUntil(const std::function<bool()>& done, double limitSeconds = 10) {
  const int rounds = static_cast<int>(limitSeconds * 200);
  for (int i = 0; i < rounds; ++i) {
    if (plat::MainLoop::main().runUntil(done, plat::millis(5))) return true;
  }
  return done();
}

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    folder_ = makeTempFolder("tavolen-net");
    testnet::AppServerOptions options;
    options.resourcesFolder = (folder_ / "res").string();
    std::filesystem::create_directories(options.resourcesFolder);
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
  }
  void TearDown() override {
    server_.stop();
    plat::MainLoop::main().runUntilIdle();
    plat::MainLoop::main().resetForTesting();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string url(const std::string& path) const { return server_.baseAddress() + path; }
  // Runs the main loop until `done` holds, at most `limitSeconds` of real
  // time. The loop wakes every few milliseconds, so that `done` may also
  // watch state of other threads (the server's records) that posts nothing.
  bool runUntil(const std::function<bool()>& done, double limitSeconds = 10) {
    return nettest::runUntil(done, limitSeconds);
  }

  testnet::AppServer server_;
  std::filesystem::path folder_;
};

}  // namespace nettest
