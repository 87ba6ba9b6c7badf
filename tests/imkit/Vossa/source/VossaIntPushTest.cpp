// A pushed video message from the loopback access point, with the IM part
// off, reaches the bridge's push listener with the message body's bytes.
#include <gtest/gtest.h>

#include <mutex>

#include "imkit/Vossa/source/VossaInt.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/imkit/Vossa/source/VossaWireSupport.h"

namespace {

class BridgePush : public vossatest::PublicWire {
 protected:
  void SetUp() override {
    vossatest::PublicWire::SetUp();
    StartKit(false);
    VossaInt::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    VossaInt::sharedInstance().resetForTesting();
    vossatest::PublicWire::TearDown();
  }
};

TEST_F(BridgePush, AVideoPushReachesThePushListener) {
  std::mutex m;
  std::vector<std::string> pushed;
  VossaInt::sharedInstance().setSharpSvrPushListener(
      [&](const OMCommandResp& r) {
        std::lock_guard<std::mutex> lock(m);
        pushed.push_back(r.rspbody);
      },
      nullptr);
  testnet::ServerMessageFields fields;
  fields.type = testnet::kMsgTypeVideo;
  fields.content = std::string("sharp\0push", 10);
  ASSERT_EQ(server.pushMessage(testnet::buildServerMessage(fields), "ck", vossatest::kAliceTinyId),
            1u);
  ASSERT_TRUE(PumpUntil([&] {
    std::lock_guard<std::mutex> lock(m);
    return !pushed.empty();
  }));
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(pushed, std::vector<std::string>{std::string("sharp\0push", 10)});
}

}  // namespace
