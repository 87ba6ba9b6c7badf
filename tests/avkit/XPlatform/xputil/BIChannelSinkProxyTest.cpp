// The hooked channel sink: reports reach the host's hooked operations, an
// unhooked report and every report after the host cleared itself out are
// dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/BIChannel.h"

namespace bichannelsinkproxytest {

class Host {
 public:
  void Connected(bool success) { heard.push_back(std::string("connect:") + (success ? "1" : "0")); }
  void Received(const uint8_t* data, uint32_t length) {
    heard.push_back("recv:" + std::string(reinterpret_cast<const char*>(data), length));
  }
  void TimedOut(uint32_t cookie, uint32_t reason) {
    heard.push_back("timeout:" + std::to_string(cookie) + ":" + std::to_string(reason));
  }
  std::vector<std::string> heard;
};

TEST(BIChannelSinkProxyTest, ReportsReachTheHookedOperationsWhileTheHostIsThere) {
  Host host;
  auto* proxy = CBIIChannelSinkProxy<Host>::Create(&host);
  // Nothing hooked yet: every report is dropped.
  proxy->OnConnect(true);
  EXPECT_TRUE(host.heard.empty());
  proxy->Hook_OnConnect(&Host::Connected);
  proxy->Hook_OnRecv(&Host::Received);
  proxy->Hook_OnTimeOut(&Host::TimedOut);
  CBIIChannelSink* sink = proxy;
  sink->OnConnect(false);
  sink->OnRecv(reinterpret_cast<const uint8_t*>("abc"), 3);
  sink->OnTimeOut(7, 255);
  // OnClose was never hooked.
  sink->OnClose();
  EXPECT_EQ(host.heard,
            (std::vector<std::string>{"connect:0", "recv:abc", "timeout:7:255"}));
  proxy->ClearHost();
  EXPECT_EQ(proxy->GetHost(), nullptr);
  sink->OnConnect(true);
  sink->OnTimeOut(8, 0);
  EXPECT_EQ(host.heard.size(), 3u);
  EXPECT_EQ(proxy->Release(), 1);
}

TEST(BIChannelSinkProxyDeathTest, ANullHostIsAProgrammingError) {
  EXPECT_DEATH(CBIIChannelSinkProxy<Host>::Create(nullptr), "pHost != NULL");
}

}  // namespace bichannelsinkproxytest
