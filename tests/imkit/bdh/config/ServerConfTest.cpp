// Server configuration and session keys: the built-in servers by the
// current second, rotation, the setters' keep-or-replace rules, readiness,
// and the settings they start from.
#include "imkit/bdh/config/ServerConf.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

#include "imkit/bdh/config/SessionKeys.h"
#include "platform/BuildSettings.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace serverconf_test {

constexpr const char* kBuiltInPath = "imServerSets.local.bdhBuiltInServers";

sockaddr_in addrOf(const char* dotted, uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  inet_pton(AF_INET, dotted, &addr.sin_addr);
  return addr;
}

std::string dotted(const sockaddr_in& addr) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
  return text;
}

class ServerConfTest : public imcore::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
  }
  void TearDown() override {
    plat::BuildSettings::shared().resetForTesting();
    CoreTest::TearDown();
  }
  // Twelve distinct built-in servers 10.0.0.1 to 10.0.0.12.
  void distinctBuiltIns() {
    Json::Value list(Json::arrayValue);
    for (int i = 1; i <= 12; ++i) list.append("10.0.0." + std::to_string(i));
    plat::BuildSettings::shared().overrideForTesting(kBuiltInPath, list);
  }
  size_t hardcodeLines(const std::string& text) {
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }
};

TEST_F(ServerConfTest, LocalSetNamesTwelveLoopbackServersOnPort8080) {
  openbdh::ServerConf conf;
  const std::vector<sockaddr_in> builtIn = conf.getBuiltInAddrs();
  ASSERT_EQ(builtIn.size(), 12u);
  for (const sockaddr_in& addr : builtIn) {
    EXPECT_EQ(addr.sin_family, AF_INET);
    EXPECT_EQ(ntohs(addr.sin_port), 8080);
    EXPECT_EQ(dotted(addr), "127.0.0.1");
  }
  openbdh::SessionKeys keys;
  const std::string code = keys.getClientCode();
  ASSERT_EQ(code.size(), 16u);
  EXPECT_EQ(code.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos) << code;
}

TEST_F(ServerConfTest, WithoutUploadServersTheCurrentSecondPicksABuiltInOne) {
  distinctBuiltIns();
  openbdh::ServerConf conf;
  // The manual clock starts on a multiple of 12 seconds.
  const auto start = std::chrono::duration_cast<std::chrono::seconds>(
                         clock_->wallNow().time_since_epoch()).count();
  ASSERT_EQ(start % 12, 0);

  struct Case {
    int advance;  // seconds after the previous case
    const char* server;
  };
  for (const Case& c : {Case{0, "10.0.0.1"}, Case{5, "10.0.0.6"}, Case{6, "10.0.0.12"},
                        Case{1, "10.0.0.1"}, Case{25, "10.0.0.2"}}) {
    clock_->advanceSeconds(c.advance);
    const sockaddr_in addr = conf.getAddr();
    EXPECT_EQ(dotted(addr), c.server);
    EXPECT_EQ(ntohs(addr.sin_port), 8080);
  }
  const sockaddr_in last = addrOf("10.0.0.2", 8080);
  const std::string line = "no server addr, get hardcode one,ip:" +
                           std::to_string(last.sin_addr.s_addr) + ", port:8080\n";
  EXPECT_EQ(hardcodeLines(line), 1u);
  EXPECT_EQ(hardcodeLines("[serverConf:"), 5u);
}

TEST_F(ServerConfTest, EmptyBuiltInListFallsBack) {
  plat::BuildSettings::shared().overrideForTesting(kBuiltInPath, Json::Value(Json::arrayValue));
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.bdhFallbackServer",
                                                   "10.9.8.7");
  openbdh::ServerConf conf;
  const sockaddr_in addr = conf.getAddr();
  EXPECT_EQ(dotted(addr), "10.9.8.7");
  EXPECT_EQ(ntohs(addr.sin_port), 8080);
  EXPECT_EQ(hardcodeLines("no server addr, get hardcode one"), 1u);
}

TEST_F(ServerConfTest, UploadServersComeFirstAndRotate) {
  openbdh::ServerConf conf;
  conf.rotate();  // nothing to rotate
  conf.setUploadAddrs({addrOf("10.1.0.1", 80), addrOf("10.1.0.2", 443)}, "service-a");
  EXPECT_EQ(dotted(conf.getAddr()), "10.1.0.1");
  conf.rotate();
  const sockaddr_in next = conf.getAddr();
  EXPECT_EQ(dotted(next), "10.1.0.2");
  EXPECT_EQ(ntohs(next.sin_port), 443);
  conf.rotate();
  EXPECT_EQ(dotted(conf.getAddr()), "10.1.0.1");

  // An empty list keeps list and text.
  conf.setUploadAddrs({}, "service-b");
  EXPECT_EQ(conf.getUploadAddrs().size(), 2u);
  EXPECT_EQ(conf.getUploadServiceText(), "service-a");
  conf.setUploadAddrs({addrOf("10.1.0.3", 80)}, "service-c");
  EXPECT_EQ(dotted(conf.getAddr()), "10.1.0.3");
  EXPECT_EQ(conf.getUploadServiceText(), "service-c");
  EXPECT_EQ(hardcodeLines("no server addr"), 0u);
}

TEST_F(ServerConfTest, DownloadSettersKeepOrReplace) {
  openbdh::ServerConf conf;
  conf.setDownloadAddrs({addrOf("10.2.0.1", 80)});
  conf.setDownloadAuth("key-1", 7, 3);
  conf.setDownloadAddrs({});
  ASSERT_EQ(conf.getDownloadAddrs().size(), 1u);

  struct Case {
    std::string key;
    uint32_t param;
    uint32_t version;
    std::string keyAfter;
    uint32_t paramAfter;
    uint32_t versionAfter;
  };
  const Case cases[] = {
      {"", 9, 4, "key-1", 9, 4},        // empty key kept
      {"key-2", 0, 5, "key-2", 9, 5},   // parameter 0 kept
      {"", 0, 0, "key-2", 9, 0},        // version always taken
  };
  for (const Case& c : cases) {
    conf.setDownloadAuth(c.key, c.param, c.version);
    EXPECT_EQ(conf.getDownloadAuthKey(), c.keyAfter);
    EXPECT_EQ(conf.getDownloadAuthParam(), c.paramAfter);
    EXPECT_EQ(conf.getDownloadAuthVersion(), c.versionAfter);
  }
}

TEST_F(ServerConfTest, SessionKeysStoreNonEmptyValuesAndNeedAFullKey) {
  struct Case {
    std::string sig;
    std::string key;
    bool ready;
  };
  const Case steps[] = {
      {"", "0123456789abcdef", false},  // a key but no signature
      {"sig", "", true},                // the key stays
      {"", "", true},                   // nothing replaced
  };
  openbdh::SessionKeys keys;
  EXPECT_FALSE(keys.isReady());
  for (const Case& c : steps) {
    keys.setSigAndKey(c.sig, c.key);
    EXPECT_EQ(keys.isReady(), c.ready) << c.sig << "/" << c.key;
  }
  EXPECT_EQ(keys.getSessionKey(), "0123456789abcdef");
  EXPECT_EQ(keys.getTransferSig(), "sig");

  openbdh::SessionKeys shortKey;
  shortKey.setSigAndKey("sig", "0123456789abcde");
  EXPECT_FALSE(shortKey.isReady());
  EXPECT_EQ(shortKey.getSessionKey(), "0123456789abcde");
}

}  // namespace serverconf_test
