// The AV context against the loopback IM access point with "alice" signed
// in, its video-app relay joined to a loopback AV room server: the start's
// channel initialisation, identifier, environment and configuration
// request, the copy of its log lines to the crash report, a relay request
// and its answer, a configuration reply that does not parse, and the stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "platform/CrashReportKit.h"
#include "platform/LocalCrashReportKit.h"
#include "src/hd_video_putinfo.pb.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/client/ContextBridgeTestSupport.h"

namespace avclienttest {
namespace {

// Configurations the configuration system accepted.
int g_configurations_heard = 0;
void OnConfiguration(const tagConfigSysSt&) { ++g_configurations_heard; }

class RelaySink : public MultiVideoCsCmdCallback {
 public:
  void OnSuccess(int32_t id, const CBIBuffer& body) override {
    ids.push_back(id);
    bodies.emplace_back(reinterpret_cast<const char*>(body.GetNativeBuf()), body.GetSize());
    on_main = on_main && plat::isMainThread();
  }
  void OnError(int32_t id, int32_t code, const std::string& text) override {
    errors.push_back(std::to_string(id) + ":" + std::to_string(code) + ":" + text);
  }
  std::vector<int32_t> ids;
  std::vector<std::string> bodies;
  std::vector<std::string> errors;
  bool on_main = true;
};

class ContextThroughBridge : public ContextBridgeTest {
 protected:
  void SetUp() override {
    JoinRelay("av-context-bridge");
    if (HasFatalFailure()) return;
    context_ = std::make_unique<corvane::av::AVContextIOS>(ContextConfig("alice", bridgetest::kAppId));
  }
  void TearDown() override {
    if (context_ && context_->GetContextState() == corvane::av::CONTEXT_STATE_STARTED) {
      if (context_->StopContext(&OnStopped, &done_) == AV_OK) PumpUntil([&] { return done_.stops > 0; });
    }
    Settle();
    context_.reset();
    LeaveRelay();
  }
  void Start() {
    ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
    ASSERT_TRUE(PumpUntil([&] { return !done_.starts.empty(); }));
    ASSERT_EQ(done_.starts, std::vector<int32_t>{AV_OK});
  }
  // The crash-report lines of the kit's tag that contain `text`, with the
  // crash kit's level.
  std::vector<int> CrashLines(const std::string& text) const {
    std::vector<int> levels;
    for (const auto& call : kit_->recorder().callsOf("log")) {
      if (call.args["tag"].asString() == "avsdk" && call.args["text"].asString().find(text) != std::string::npos)
        levels.push_back(call.args["level"].asInt());
    }
    return levels;
  }

  std::unique_ptr<corvane::av::AVContextIOS> context_;
  Completions done_;
};

TEST_F(ContextThroughBridge, StartInitialisesTheChannelAndAsksForTheConfiguration) {
  Start();
  EXPECT_TRUE(done_.all_on_main);
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTED);

  // A trace line (level 1) goes to the crash report at its level 3, which
  // the crash kit takes as 4; a detail line at level 1, taken as 1.
  EXPECT_EQ(CrashLines("OnChannelInitComplete. errCode=0, desc="), std::vector<int>{4});
  EXPECT_EQ(CrashLines("GetConfigRequest iResult: 0, bufSize: "), std::vector<int>{1});

  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(bridgetest::kAliceTinyId), "alice");
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier("alice"), bridgetest::kAliceTinyId);
  EXPECT_EQ(context_->GetAppInfo()->GetTinyId(), bridgetest::kAliceTinyId);
  EXPECT_EQ(AVGAPI_GetEnvUin(), bridgetest::kAliceTinyId);
  EXPECT_EQ(AVGAPI_GetEnvType(), 2u);

  // The access point got the packed request behind its length prefix.
  const std::string sent = Sent("RuzurERAre.rarizar");
  ASSERT_GT(sent.size(), 4u);
  const uint32_t length = static_cast<uint32_t>(static_cast<uint8_t>(sent[0])) << 24 |
                          static_cast<uint32_t>(static_cast<uint8_t>(sent[1])) << 16 |
                          static_cast<uint32_t>(static_cast<uint8_t>(sent[2])) << 8 |
                          static_cast<uint8_t>(sent[3]);
  EXPECT_EQ(length, sent.size());
  corvane::im::cs::longconn::putinfo::ReqBody request;
  ASSERT_TRUE(request.ParseFromString(sent.substr(4)));
  EXPECT_EQ(request.head().uin(), bridgetest::kAliceTinyId);
  EXPECT_EQ(request.head().app_id_at3rd(), "1400");
  EXPECT_TRUE(request.has_report_client_info());
  EXPECT_EQ(ConfigPBProtocol::Instance()->account(), bridgetest::kAliceTinyId);
  EXPECT_EQ(ConfigPBProtocol::Instance()->clientInfo().strAccount, "1400");

  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return done_.stops == 1; }));
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(bridgetest::kAliceTinyId), "");
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier("alice"), 0u);
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STOPPED);
}

TEST_F(ContextThroughBridge, AVideoAppRequestReachesTheRoomServerAndItsAnswerComesBack) {
  Start();
  // A change-authority command (0xE0) of alice in room 200001, sequence 7.
  const std::string packet = bridgetest::Bytes(
      "0000 01CE 0007 00000000 00E0 0000000000002711 00 00030D41");
  // The room server's answer: command 0xE1, result 0, no message, then the
  // body "(" head length 0, body length 2, field 2 empty, ")".
  const std::string answer = bridgetest::Bytes(
      "0000 01CE 0007 00000000 00E1 00000000 0000 28 00000000 00000002 1200 29");
  ASSERT_EQ(room_.appCommand(packet), answer);

  auto* sink = new RelaySink();
  IMChannelHelp help;
  CBIBuffer body;
  body.SetData(packet.data(), static_cast<uint32_t>(packet.size()));
  int32_t id = 0;
  help->MultiVideoAppRequest(body, sink, &id);
  EXPECT_NE(id, 0);
  ASSERT_TRUE(PumpUntil([&] { return !sink->ids.empty() || !sink->errors.empty(); }));
  EXPECT_TRUE(sink->errors.empty()) << sink->errors[0];
  ASSERT_EQ(sink->ids, std::vector<int32_t>{id});
  EXPECT_EQ(sink->bodies[0], answer);
  EXPECT_TRUE(sink->on_main);
  EXPECT_FALSE(Sent("openim.pbvideoapp").empty());
  sink->Release();
}

TEST_F(ContextThroughBridge, AConfigurationReplyThatDoesNotParseIsIgnored) {
  // The length prefix, then seven bytes that are no configuration.
  server.setMultiVideoConfigReply(bridgetest::Bytes("00000007") + "garbage");
  g_configurations_heard = 0;
  ConfigPBProtocol::Instance()->AddCallback(&OnConfiguration);
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !CrashLines("OnConfigRequestSuccess. size = 7").empty(); }));
  Settle();
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTED);
  EXPECT_EQ(g_configurations_heard, 0) << "the configuration system refused the reply";
  EXPECT_EQ(done_.starts, std::vector<int32_t>{AV_OK});
}

}  // namespace
}  // namespace avclienttest
