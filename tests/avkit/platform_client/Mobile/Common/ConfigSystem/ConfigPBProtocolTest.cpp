#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"

#include <gtest/gtest.h>

namespace configpb_test {

void listenerOne(const tagConfigSysSt&) {}
void listenerTwo(const tagConfigSysSt&) {}

TEST(ConfigPBProtocolTest, KeepsClientInfoAndOneEntryPerListenerAndRefusesAnswers) {
  ConfigPBProtocol* config = ConfigPBProtocol::Instance();
  tagConfigClientInfo info;
  info.strAccount = "acc";
  info.uDeviceCode = 500;
  config->SetClientInfo(42, info);
  info.strAccount = "changed";
  EXPECT_EQ(config->account(), 42u);
  EXPECT_EQ(config->clientInfo().strAccount, "acc");
  EXPECT_EQ(config->clientInfo().uDeviceCode, 500u);

  config->AddCallback(&listenerOne);
  config->AddCallback(&listenerOne);
  config->AddCallback(&listenerTwo);
  EXPECT_EQ(config->callbackCount(), 2u);
  config->RemoveCallback(&listenerOne);
  EXPECT_EQ(config->callbackCount(), 1u);
  config->RemoveCallback(&listenerTwo);

  unsigned char buffer[256] = {};
  uint32_t size = sizeof buffer;
  EXPECT_EQ(config->BuildRequest(buffer, &size), -1);
  EXPECT_EQ(size, 0u);
  const unsigned char answer[] = {0x08, 0x01};
  EXPECT_LT(config->OnResponse(answer, sizeof answer), 0);
  EXPECT_FALSE(config->GetConfig().bUnpacked);
}

}  // namespace configpb_test
