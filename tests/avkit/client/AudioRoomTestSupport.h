// Test support for the audio side of the context: a started context that
// enters a room on a loopback AV room server (through a test channel that
// answers the application commands from it), with the configuration
// download answered by a loopback application server. The real session,
// audio logic, audio engine and headless audio hardware run behind it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/MainLoop.h"
#include "tests/avkit/client/AppLogic/Multi/MultiAppTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/localcontent/LocalContent.h"

namespace audioroomtest {

// The IM channel of the context: ready at once, the test's tiny id, and
// the application commands answered by the room server.
class AudioRoomChannel : public multiapptest::TestIMChannel {
 public:
  void Init(InitCallback* callback) override {
    CScopePtr<InitCallback> held(callback);
    plat::MainLoop::main().post([held] { held->Callback(0, ""); });
  }
  uint64_t GetTinyId() override { return 10002; }
  void MultiVideoConfigRequest(const CBIBuffer&, MultiVideoCsCmdCallback*) override {}
  void QualityReportRequest(const CBIBuffer&, InitCallback*) override {}
};

class AudioRoomDelegate : public corvane::av::AVRoomMulti::Delegate {
 public:
  void OnEnterRoomComplete(int32_t result) override { enters.push_back(result); }
  void OnExitRoomComplete(int32_t result) override { exits.push_back(result); }
  void OnEndpointsUpdateInfo(corvane::av::AVRoom::EndpointEventId, const std::vector<std::string>&) override {}
  std::vector<int32_t> enters;
  std::vector<int32_t> exits;
};

class AudioRoomTest : public avclienttest::MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    LogWriter::resetForTesting();
    corvane::av::AVTimeRecord::DestroyInstance();
    CAVIdentifierMap::GetInstance()->Clear();
    ConfigPBProtocol::Instance()->resetForTesting();
    channel_ = new AudioRoomChannel();
    CIMChannel::SetInstanceForTesting(channel_);
    xpnet_setstacktypefortesting(XPNET_STACK_IPV4);
    std::string error;
    ASSERT_TRUE(room_server_.start({}, &error)) << error;
    channel_->answerFrom(&room_server_);
    ASSERT_TRUE(config_server_.start(testnet::AppServerOptions{}, &error)) << error;
    plat::BuildSettings::shared().overrideForTesting(corvane::av::kAVControlConfigHostSetting,
                                                     "127.0.0.1:" + std::to_string(config_server_.port()));
    testnet::LocalContent content;
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    for (const testnet::LocalAnswer& answer : content.answers()) {
      if (answer.path == "/index.php") config_server_.setRoute(answer.path, answer.route);
    }
    if (make_context_) {
      AVContext::Config config;
      config.sdk_app_id = 1400;
      config.account_type = "884";
      config.app_id_at3rd = "1400";
      config.identifier = "carla";
      context_ = std::make_unique<corvane::av::AVContextIOS>(config);
    }
  }
  void TearDown() override {
    if (context_ && context_->GetRoomState() == corvane::av::ROOM_STATE_ENTERED) {
      context_->ExitRoom();
      avclienttest::Pump([&] { return context_->GetRoomState() == corvane::av::ROOM_STATE_NONE; });
    }
    if (context_ && context_->GetContextState() == corvane::av::CONTEXT_STATE_STARTED) {
      if (context_->StopContext(&avclienttest::OnStopped, &done_) == AV_OK) {
        avclienttest::Pump([&] { return done_.stops > 0; });
      }
    }
    context_.reset();
    plat::MainLoop::main().runUntilIdle();
    room_server_.stop();
    config_server_.stop();
    xpnet_setstacktypefortesting(-1);
    CIMChannel::SetInstanceForTesting(nullptr);
    channel_->Release();
    CAVIdentifierMap::GetInstance()->Clear();
    MainThreadTest::TearDown();
    LogWriter::resetForTesting();
    ConfigPBProtocol::Instance()->resetForTesting();
    plat::BuildSettings::shared().resetForTesting();
  }
  void Start() {
    ASSERT_EQ(context_->StartContext(&avclienttest::OnStarted, &done_), AV_OK);
    ASSERT_TRUE(avclienttest::Pump([&] { return !done_.starts.empty(); }));
    ASSERT_EQ(done_.starts.back(), AV_OK);
  }
  // Enters a room of a started context.
  void EnterStarted() {
    AVContext::EnterRoomParam param;
    param.relation_id = 4321;
    param.auth_bits = 0xFFFFFFFFFFFFFFFFull;
    ASSERT_EQ(context_->EnterRoom(&delegate_, &param), AV_OK);
    ASSERT_TRUE(avclienttest::Pump([&] { return !delegate_.enters.empty(); }));
    ASSERT_EQ(delegate_.enters, std::vector<int32_t>{AV_OK});
  }

  using AVContext = corvane::av::AVContext;

  // Derived fixtures that make their context another way clear this.
  bool make_context_ = true;
  plat::ScopedTestHome home_;
  testnet::AvServer room_server_;
  testnet::AppServer config_server_;
  AudioRoomChannel* channel_ = nullptr;
  std::unique_ptr<corvane::av::AVContextIOS> context_;
  avclienttest::Completions done_;
  AudioRoomDelegate delegate_;
};

}  // namespace audioroomtest
