#include "tools/host/LocalServerSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "open_bdh.pb.h"
#include "platform/BuildSettings.h"
#include "tests/testnet/imserver/SsoTestClient.h"
#include "tools/host/Host.h"

namespace host {
namespace {

class LocalServerSetTest : public ::testing::Test {
 protected:
  // A server list of one loopback server.
  static Json::Value list(unsigned port) {
    Json::Value entry(Json::objectValue);
    entry["ip"] = "127.0.0.1";
    entry["port"] = port;
    Json::Value servers(Json::arrayValue);
    servers.append(entry);
    return servers;
  }
  void SetUp() override {
    std::random_device device;
    folder_ = std::filesystem::temp_directory_path() /
              ("tavolen-local-set-" + std::to_string(device()) + std::to_string(device()));
    // Ephemeral ports, so that the test runs beside anything else.
    auto& settings = plat::BuildSettings::shared();
    settings.overrideForTesting("appServer.sets.inside.apiHost", "127.0.0.1:0");
    settings.overrideForTesting("imServerSets.local.ssoTcpServers", list(0));
    settings.overrideForTesting("imServerSets.local.ssoHttpServers", list(0));
    settings.overrideForTesting("imServerSets.local.bdhTcpPort", 0);
    settings.overrideForTesting("imServerSets.local.bdhHttpPort", 0);
    settings.overrideForTesting("imServerSets.local.bdhFormPort", 0);
  }
  void TearDown() override {
    plat::BuildSettings::shared().resetForTesting();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::filesystem::path folder_;
};

TEST_F(LocalServerSetTest, StartsTheApplicationServerAndTheImAccessPoint) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  EXPECT_TRUE(set.isRunning());
  EXPECT_TRUE(std::filesystem::exists(folder_ / "LocalServers" / "appserver.sqlite"));
  EXPECT_GT(set.appServer().port(), 0);
  const std::string description = set.description();
  EXPECT_NE(description.find(set.appServer().baseAddress()), std::string::npos);
  EXPECT_NE(description.find(":" + std::to_string(set.imServer().tcpPort()) + " (TCP)"),
            std::string::npos);

  // The access point answers with the server set's default key.
  auto socket = ssotest::Socket::connect(set.imServer().tcpPort());
  ASSERT_TRUE(socket);
  ssotest::Request r;
  r.command = testnet::kCmdHeartbeatAlive;
  r.sequence = 5;
  r.encryptionType = kSsoEncryptDefaultKey;
  const auto key = plat::BuildSettings::shared().hexBytes("imServerSets.local.drxDefaultKey", 16);
  ASSERT_TRUE(key);
  r.key.assign(key->begin(), key->end());
  r.data = ssotest::be32(4);
  ASSERT_TRUE(socket->send(ssotest::buildFrame(r)));
  auto frame = socket->readFrame();
  ASSERT_TRUE(frame);
  auto reply = ssotest::decodeFrame(*frame, r.key);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->content.seq(), 5);

  set.stop();
  EXPECT_FALSE(set.isRunning());
}

TEST_F(LocalServerSetTest, TheAccessPointHandsOutTheBigDataServer) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  const testnet::BdhServer& bdh = set.bdhServer();
  ASSERT_TRUE(bdh.isRunning());
  EXPECT_NE(set.description().find("big-data server 127.0.0.1:" + std::to_string(bdh.tcpPort()) +
                                   " (TCP), 127.0.0.1:" + std::to_string(bdh.httpPort()) +
                                   " (HTTP)"),
            std::string::npos)
      << set.description();

  auto socket = ssotest::Socket::connect(set.imServer().tcpPort());
  ASSERT_TRUE(socket);
  ssotest::Request r;
  r.command = "IMBDH.GetKeyAndIp";
  corvane::im::GetPicAddrAndKeyReqBody request;
  request.set_tinyid("10001");
  r.data = *imcore::frameSsoMessage(request);
  ASSERT_TRUE(socket->send(ssotest::buildFrame(r)));
  auto frame = socket->readFrame();
  ASSERT_TRUE(frame);
  auto reply = ssotest::decodeFrame(*frame, r.key);
  ASSERT_TRUE(reply);
  corvane::im::GetPicAddrAndKeyRspBody keys;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(reply->content.data(), keys));
  EXPECT_EQ(keys.session_key(), bdh.sessionKey());
  ASSERT_EQ(keys.srv_addrs_size(), 2);
  ASSERT_EQ(keys.srv_addrs(0).addrs_size(), 1);
  EXPECT_EQ(keys.srv_addrs(0).addrs(0).port(), htons(bdh.tcpPort()));
  ASSERT_EQ(keys.srv_addrs(1).addrs_size(), 1);
  EXPECT_EQ(keys.srv_addrs(1).addrs(0).port(), htons(bdh.httpPort()));
}

TEST_F(LocalServerSetTest, ABusyPortIsReportedAndTheOtherServerStillRuns) {
  LocalServerSet first;
  std::string error;
  ASSERT_TRUE(first.start(folder_.string(), &error)) << error;
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoTcpServers",
                                                   list(first.imServer().tcpPort()));
  LocalServerSet second;
  EXPECT_FALSE(second.start((folder_ / "second").string(), &error));
  EXPECT_EQ(error.rfind("IM access point: cannot listen on 127.0.0.1:", 0), 0u) << error;
  EXPECT_TRUE(second.appServer().isRunning());
  EXPECT_FALSE(second.imServer().isRunning());
  EXPECT_EQ(second.description().rfind("local server set: application server " +
                                           second.appServer().baseAddress() + ", big-data server ",
                                       0),
            0u)
      << second.description();
}

TEST_F(LocalServerSetTest, TheApplicationServerTakesThePortOfTheApplicationsLocalSet) {
  LocalServerSet probe;
  std::string error;
  ASSERT_TRUE(probe.start(folder_.string(), &error)) << error;
  const uint16_t port = probe.appServer().port();
  probe.stop();
  plat::BuildSettings::shared().overrideForTesting("appServer.sets.inside.apiHost",
                                                   "127.0.0.1:" + std::to_string(port));
  LocalServerSet set;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  EXPECT_EQ(set.appServer().port(), port);
}

TEST(HostServerSetTest, TheBuildsServerSetUnlessOneIsAsked) {
  HostOptions options;
  EXPECT_EQ(Host(options).serverSet(), "local");
  options.serverSet = "outside";
  EXPECT_EQ(Host(options).serverSet(), "outside");
}

}  // namespace
}  // namespace host
