// The configuration request and reply over the IM bridge: the built request
// reaches the loopback access point under "RuzurERAre.rarizar" as a request
// that parses, and the access point's scripted reply passes the check.
#include <cstdlib>

#include "src/hd_video_putinfo.pb.h"
#include "tests/avkit/platform_client/Mobile/Common/ConfigSystem/ConfigSystemTestSupport.h"
#include "tests/imkit/Vossa/source/BridgeTestSupport.h"

namespace configsys_bridge_test {

namespace pb = corvane::im::cs::longconn::putinfo;

class ConfigBridgeTest : public bridgetest::Bridge {
 protected:
  void SetUp() override {
    bridgetest::Bridge::SetUp();
    ASSERT_TRUE(plat::AppPaths::ensureFolders());
    LogWriter::resetForTesting();
    ConfigPBProtocol::Instance()->resetForTesting();
  }
  void TearDown() override {
    ConfigPBProtocol::Instance()->resetForTesting();
    LogWriter::resetForTesting();
    bridgetest::Bridge::TearDown();
  }
};

TEST_F(ConfigBridgeTest, TheBuiltRequestReachesTheAccessPointAndItsScriptedReplyIsAccepted) {
  ConfigPBProtocol* config = ConfigPBProtocol::Instance();
  config->SetClientInfo(bridgetest::kAliceTinyId, configsys_test::SampleClientInfo());
  unsigned char buffer[256] = {};
  uint32_t size = sizeof buffer;
  ASSERT_EQ(config->BuildRequest(buffer, &size), 0);
  const std::string request(reinterpret_cast<const char*>(buffer), size);

  pb::RspBody scripted;
  scripted.mutable_head()->set_enum_body_type(pb::PutinfoHead::TO_CLIENT_CONFIG_INFO);
  scripted.mutable_head()->set_result(0);
  scripted.mutable_head()->set_cookie("from-the-server");
  scripted.mutable_config_info()->set_switch_flags(0x7F);
  server.setMultiVideoConfigReply(*imcore::frameSsoMessage(scripted));

  bridgetest::Outcome o;
  std::vector<std::string> replies;
  EXPECT_EQ(bridge().request(
                vossabridge::kCmdMultiVideoConfig, request,
                [&](const std::string& data) {
                  replies.push_back(data);
                  ++o.succ;
                },
                o.fail()),
            0);
  ASSERT_TRUE(Wait(o));
  ASSERT_EQ(replies.size(), 1u);

  const std::string arrived = Sent(vossabridge::kCmdMultiVideoConfig);
  const auto body = imcore::unframeSsoBody(arrived);
  ASSERT_TRUE(body);
  EXPECT_EQ(std::string(*body), request);
  pb::ReqBody sent;
  ASSERT_TRUE(sent.ParseFromString(std::string(*body)));
  EXPECT_EQ(sent.head().uin(), bridgetest::kAliceTinyId);
  EXPECT_EQ(sent.report_client_info().device_name(), "Apple iPhone5S");

  EXPECT_EQ(config->OnResponse(reinterpret_cast<const unsigned char*>(replies[0].data()),
                               static_cast<uint32_t>(replies[0].size())),
            0);
  EXPECT_TRUE(config->GetConfig().bUnpacked);
  EXPECT_TRUE(config->GetConfig().m_SwitchInfo.switches[5]);
  EXPECT_EQ(ConfigPBProtocol::cookie(), "from-the-server");
}

}  // namespace configsys_bridge_test
