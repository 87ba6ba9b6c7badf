// The fixture of the access point's TCP tests: a server started on its own
// ephemeral ports and one client connection to it, with the request and
// reply round trip every test of a command makes.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "testnet/imserver/ImServer.h"
#include "tests/testnet/imserver/SsoTestClient.h"

namespace ssotest {

// Tiny ids of the accounts the access point tests talk between.
inline constexpr uint64_t kAlice = 10001;
inline constexpr uint64_t kBob = 20001;
inline constexpr uint64_t kCarol = 30001;

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.start(testnet::ImServerOptions(), &error)) << error;
    socket_ = Socket::connect(server_.tcpPort());
    ASSERT_TRUE(socket_);
  }
  void TearDown() override { server_.stop(); }

  // Sends `data` as `command` of `account` over `socket` (the fixture's own
  // when null) and decodes the reply frame; nothing when none comes or it
  // does not decode.
  std::optional<Response> Exchange(const std::string& command, const std::string& data,
                                   const std::string& account = "0", Socket* socket = nullptr) {
    if (socket == nullptr) socket = socket_.get();
    Request r;
    r.command = command;
    r.account = account;
    r.sequence = ++sequence_;
    r.data = data;
    if (!socket->send(buildFrame(r))) return std::nullopt;
    auto frame = socket->readFrame();
    if (!frame) return std::nullopt;
    return decodeFrame(*frame, r.key);
  }

  // The same with a length-framed protocol message both ways.
  template <class Reply>
  bool Ask(const std::string& command, const google::protobuf::MessageLite& body, Reply* out,
           const std::string& account = "0", Socket* socket = nullptr) {
    const auto reply = Exchange(command, *imcore::frameSsoMessage(body), account, socket);
    return reply && imcore::parseFramedSsoMessage(reply->content.data(), *out);
  }

  testnet::ImServer server_;
  std::unique_ptr<Socket> socket_;
  uint32_t sequence_ = 0;
};

}  // namespace ssotest
