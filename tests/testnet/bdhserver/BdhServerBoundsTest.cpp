// The server's bounds: open connections, idle time, open uploads, file and
// store sizes; and the hand-over of its keys and addresses to the IM
// access point.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "testnet/imserver/ImServer.h"
#include "tests/testnet/bdhserver/BdhServerTestSupport.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

using bdhtest::Upload;

constexpr int kIdleSilenceMs = 150;

class BdhBoundsTest : public bdhtest::ServerTest {
 protected:
  BdhBoundsTest() {
    options_.maxConnections = 2;
    options_.maxUploads = 2;
    options_.maxFileSize = 20000;
    options_.maxStoredBytes = 30000;
  }
};

TEST_F(BdhBoundsTest, ConnectionsOverTheBoundAreClosedAtOnce) {
  auto second = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->send(bdhtest::reducedFrame("IMBDH.Echo", 1, bdhtest::kSig)));
  ASSERT_TRUE(bdhtest::readReply(*second));
  auto third = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->endsWithin());
  // The one refused was never counted.
  EXPECT_EQ(server_.connectionsAccepted(), 2u);
}

TEST_F(BdhBoundsTest, UploadsOverTheBoundsAreRefused) {
  Upload a{"IMBDH.FileUp", bdhtest::fileBytes(15000), 1};
  Upload b{"IMBDH.FileUp", bdhtest::fileBytes(10000), 2};
  Upload c{"IMBDH.FileUp", bdhtest::fileBytes(1000), 3};
  Upload big{"IMBDH.FileUp", bdhtest::fileBytes(20001), 4};
  auto resultOf = [&](const Upload& up) {
    const auto reply = send(up, segment(0, 1000));
    return reply ? bdhtest::uploadAnswer(*reply, up.command).result : -1;
  };
  EXPECT_EQ(resultOf(big), testnet::kBdhRefusedTooLarge);
  EXPECT_EQ(resultOf(a), 0);
  // 15000 open and 10000 more: within the 30000 of the store.
  EXPECT_EQ(resultOf(b), 0);
  // A third open upload.
  EXPECT_EQ(resultOf(c), testnet::kBdhRefusedFull);
  ASSERT_EQ(uploadWhole(a).uploadState, 1u);
  // 15000 stored, 10000 open: 6000 more would pass the store's bound.
  Upload d{"IMBDH.FileUp", bdhtest::fileBytes(6000), 5};
  EXPECT_EQ(resultOf(d), testnet::kBdhRefusedFull);
  EXPECT_EQ(resultOf(c), 0);
}

class BdhIdleTest : public bdhtest::ServerTest {
 protected:
  BdhIdleTest() { options_.idleTimeout = std::chrono::milliseconds(100); }
};

TEST_F(BdhIdleTest, ASilentConnectionIsClosed) {
  // Both connections speak at 0 ms, which the server has read once they
  // are answered.
  auto quiet = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(quiet);
  for (ssotest::Socket* s : {quiet.get(), socket_.get()}) {
    ASSERT_TRUE(s->send(bdhtest::reducedFrame("IMBDH.Echo", 1, bdhtest::kSig)));
    ASSERT_TRUE(bdhtest::readReply(*s));
  }
  clock_->advance(std::chrono::milliseconds(60));
  // The fixture's connection speaks again 60 ms in; the other stays silent.
  ASSERT_TRUE(socket_->send(bdhtest::reducedFrame("IMBDH.Echo", 1, bdhtest::kSig)));
  ASSERT_TRUE(bdhtest::readReply(*socket_));
  clock_->advance(std::chrono::milliseconds(40));
  EXPECT_TRUE(quiet->endsWithin());
  EXPECT_FALSE(socket_->endsWithin(kIdleSilenceMs));
  clock_->advance(std::chrono::milliseconds(60));
  EXPECT_TRUE(socket_->endsWithin());
  const auto lines = server_.logLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("idle for 100 ms") != std::string::npos;
  }));
}

// The access point hands out the server's keys and addresses.
class BdhHandOverTest : public ssotest::ServerTest {};

TEST_F(BdhHandOverTest, TheAccessPointNamesTheServersPortsAndKeys) {
  testnet::BdhServer bdh;
  std::string error;
  ASSERT_TRUE(bdh.start(testnet::BdhServerOptions(), &error)) << error;
  server_.setTransferKeys(bdh.transferKeys());
  corvane::im::GetPicAddrAndKeyReqBody request;
  request.set_tinyid("10001");
  request.add_service_types(1);
  request.add_service_types(2);
  request.add_service_types(4);
  corvane::im::GetPicAddrAndKeyRspBody reply;
  ASSERT_TRUE(Ask("IMBDH.GetKeyAndIp", request, &reply));
  EXPECT_EQ(reply.transfer_sig(), bdh.transferSig());
  EXPECT_EQ(reply.session_key(), bdh.sessionKey());
  ASSERT_EQ(reply.srv_addrs_size(), 2);
  // The port travels with its two bytes swapped.
  auto swapped = [](uint16_t port) { return static_cast<uint32_t>(htons(port)); };
  const auto& upload = reply.srv_addrs(0);
  EXPECT_EQ(upload.service_type(), 1u);
  ASSERT_EQ(upload.addrs_size(), 1);
  EXPECT_EQ(upload.addrs(0).ip(), inet_addr("127.0.0.1"));
  EXPECT_EQ(upload.addrs(0).port(), swapped(bdh.tcpPort()));
  const auto& download = reply.srv_addrs(1);
  EXPECT_EQ(download.service_type(), 4u);
  ASSERT_EQ(download.addrs_size(), 1);
  EXPECT_EQ(download.addrs(0).ip(), inet_addr("127.0.0.1"));
  EXPECT_EQ(download.addrs(0).port(), swapped(bdh.httpPort()));
  EXPECT_EQ(download.auth_key().auth_key(), bdh.downloadKey());
  EXPECT_EQ(download.auth_key().auth_key_version(), bdh.downloadKeyVersion());
}

}  // namespace
