// The AV context's start and stop with a scripted IM channel: refusals in
// their order, completions on the main thread and never inside the call, a
// failed channel initialisation, destruction with completions pending, the
// accessors by state, the network types and the working directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVControls.h"
#include "avkit/client/AVDeviceInfo.h"
#include "avkit/client/AVError.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"
#include "platform/AppPaths.h"
#include "src/hd_video_putinfo.pb.h"
#include "platform/BuildSettings.h"
#include "platform/CrashReportKit.h"
#include "platform/LocalCrashReportKit.h"
#include "platform/MainLoop.h"
#include "tests/avkit/client/ClientTestSupport.h"

namespace avclienttest {
namespace {

using corvane::av::AVContext;
using corvane::av::AVContextImpl;

// An IM channel whose initialisation ends, on a later main-thread turn,
// with the scripted code; configuration requests are kept.
class ScriptedChannel : public CIMChannel {
 public:
  void Init(InitCallback* callback) override {
    ++init_calls;
    const int32_t code = init_code;
    const std::string text = init_text;
    callback->AddRef();
    plat::MainLoop::main().post([callback, code, text] {
      callback->Callback(code, text);
      callback->Release();
    });
  }
  uint64_t GetTinyId() override { return tiny_id; }
  void MultiVideoConfigRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback) override {
    config_requests.emplace_back(reinterpret_cast<const char*>(body.GetNativeBuf()), body.GetSize());
    config_callback = callback;
  }

  int32_t init_code = 0;
  std::string init_text;
  uint64_t tiny_id = 0;
  int init_calls = 0;
  std::vector<std::string> config_requests;
  CScopePtr<MultiVideoCsCmdCallback> config_callback;
};

// The room state is driven by entering and leaving rooms, which come later.
class TestContext : public corvane::av::AVContextIOS {
 public:
  using AVContextIOS::AVContextIOS;
  void SetRoomState(int32_t state) { room_state_ = state; }
};

AVContext::Config MakeConfig() {
  AVContext::Config config;
  config.sdk_app_id = 1400;
  config.account_type = "884";
  config.app_id_at3rd = "1400";
  config.identifier = "anna";
  return config;
}

class ContextTest : public MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    LogWriter::resetForTesting();
    CAVIdentifierMap::GetInstance()->Clear();
    ConfigPBProtocol::Instance()->resetForTesting();
    plat::BuildSettings& settings = plat::BuildSettings::shared();
    settings.overrideForTesting("device.model", "iPad3,4");
    settings.overrideForTesting("device.systemVersion", "9.3.5");
    settings.overrideForTesting("bundle.CFBundleShortVersionString", "2.1.0");
    CAVDeviceInfo::GetInstance()->resetForTesting();
    channel_ = new ScriptedChannel();
    channel_->tiny_id = 10001;
    CIMChannel::SetInstanceForTesting(channel_);
    context_ = std::make_unique<TestContext>(MakeConfig());
  }
  void TearDown() override {
    if (context_ && context_->GetContextState() == corvane::av::CONTEXT_STATE_STARTING) {
      Pump([&] { return context_->GetContextState() != corvane::av::CONTEXT_STATE_STARTING; });
    }
    context_.reset();
    CIMChannel::SetInstanceForTesting(nullptr);
    channel_->Release();
    CAVIdentifierMap::GetInstance()->Clear();
    MainThreadTest::TearDown();
    LogWriter::resetForTesting();
    ConfigPBProtocol::Instance()->resetForTesting();
    plat::BuildSettings::shared().resetForTesting();
    CAVDeviceInfo::GetInstance()->resetForTesting();
  }
  // Starts and waits for the completion.
  void Start() {
    const size_t before = done_.starts.size();
    ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
    ASSERT_TRUE(Pump([&] { return done_.starts.size() > before; }));
    ASSERT_EQ(done_.starts.back(), AV_OK);
  }
  void Stop() {
    const int before = done_.stops;
    ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
    ASSERT_TRUE(Pump([&] { return done_.stops > before; }));
  }

  plat::ScopedTestHome home_;
  ScriptedChannel* channel_ = nullptr;
  std::unique_ptr<TestContext> context_;
  Completions done_;
};

TEST_F(ContextTest, StartWithoutACallbackIs1004AndTouchesNothing) {
  EXPECT_EQ(context_->StartContext(nullptr, &done_), AV_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STOPPED);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(channel_->init_calls, 0);
  EXPECT_TRUE(done_.starts.empty());
}

TEST_F(ContextTest, AStartCompletesWith0OnTheMainThreadOnceTheChannelIsReady) {
  ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTING);
  EXPECT_TRUE(done_.starts.empty()) << "never inside the call";
  ASSERT_TRUE(Pump([&] { return !done_.starts.empty(); }));
  EXPECT_EQ(done_.starts, std::vector<int32_t>{AV_OK});
  EXPECT_TRUE(done_.all_on_main);
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTED);
  EXPECT_EQ(channel_->init_calls, 1);

  // What the channel's readiness left behind.
  EXPECT_EQ(context_->GetAppInfo()->GetTinyId(), 10001u);
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(10001), "anna");
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier("anna"), 10001u);
  EXPECT_EQ(AVGAPI_GetEnvUin(), 10001u);
  EXPECT_EQ(AVGAPI_GetEnvType(), 2u);
  EXPECT_EQ(AVGAPI_GetEnvVer(), context_->GetAppInfo()->GetSdkVersion());
  EXPECT_EQ(AVGAPI_GetEnvDataDir().GetLength(), 0u);
  ASSERT_EQ(channel_->config_requests.size(), 1u);
  EXPECT_FALSE(channel_->config_requests[0].empty());
  EXPECT_LE(channel_->config_requests[0].size(), 256u);
  ASSERT_NE(context_->GetSession(), nullptr);

  // The configuration request describes the user and the device.
  ConfigPBProtocol* protocol = ConfigPBProtocol::Instance();
  EXPECT_EQ(protocol->account(), 10001u) << "the identifier's tiny id from the cache";
  const tagConfigClientInfo& client = protocol->clientInfo();
  EXPECT_EQ(client.strAccount, "1400");
  EXPECT_EQ(client.uDeviceCode, 102u);
  EXPECT_EQ(client.strDeviceName, "Apple iPAD3");
  EXPECT_EQ(client.strSysVersion, "9.3.5");
  EXPECT_EQ(client.strAppVersion, "2.1.0");
  EXPECT_EQ(client.uHardware1, 4u);
  EXPECT_EQ(client.uHardware2, 1u);
  EXPECT_EQ(client.uHardware3, 0u);
  corvane::im::cs::longconn::putinfo::ReqBody request;
  ASSERT_TRUE(request.ParseFromString(channel_->config_requests[0]));
  EXPECT_EQ(request.head().uin(), 10001u);
  EXPECT_EQ(request.head().app_id_at3rd(), "1400");
  EXPECT_EQ(request.report_client_info().device_type(), 102u);
  EXPECT_EQ(request.report_client_info().os_version(), "ios_9.3.5");
  EXPECT_EQ(request.report_client_info().device_name(), "Apple iPAD3");
  EXPECT_EQ(request.report_client_info().app_version(), "2.1.0");

  // The started context's parts.
  EXPECT_NE(context_->GetAudioCtrl(), nullptr);
  EXPECT_NE(context_->GetVideoCtrl(), nullptr);
  EXPECT_EQ(context_->GetAudioCtrl(), context_->GetAudioCtrl());
  EXPECT_EQ(context_->GetRoom(), nullptr) << "no room entered";
  EXPECT_EQ(context_->GetAudioDeviceMgr(), nullptr);
  EXPECT_EQ(context_->GetVideoDeviceMgr(), nullptr);
  EXPECT_NE(context_->GetAudioDeviceMgrInternal(), nullptr);
  EXPECT_NE(context_->GetVideoDeviceMgrInternal(), nullptr);
  context_->SetRoomState(corvane::av::ROOM_STATE_ENTERED);
  EXPECT_EQ(context_->GetAudioDeviceMgr(),
            static_cast<corvane::av::AVDeviceMgr*>(context_->GetAudioDeviceMgrInternal()));
  EXPECT_EQ(context_->GetVideoDeviceMgr(),
            static_cast<corvane::av::AVDeviceMgr*>(context_->GetVideoDeviceMgrInternal()));
  context_->SetRoomState(corvane::av::ROOM_STATE_NONE);
}

TEST_F(ContextTest, TheAppInfoCarriesTheConfigAndTheVersion) {
  const CAVMultiAppInfo* info = context_->GetAppInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetSdkAppId(), 1400u);
  EXPECT_NE(info->GetSdkVersion(), 0u);
  EXPECT_EQ(info->GetTerminalType(), 2u);
  IAVAppCustomInfo* custom = nullptr;
  ASSERT_TRUE(info->GetCustomInfo(&custom));
  EXPECT_EQ(static_cast<OpenApp::ICustomInfo*>(custom)->GetIdentifier(), "anna");
  custom->Release();
  EXPECT_EQ(context_->GetConfig().account_type, "884");
  EXPECT_EQ(context_->GetConfig().app_id_at3rd, "1400");
}

TEST_F(ContextTest, StartIsRefusedWhileStartingStartedOrStopping) {
  Completions second;
  ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
  EXPECT_EQ(context_->StartContext(&OnStarted, &second), AV_ERR_REPEATED_OPERATION);
  ASSERT_TRUE(Pump([&] { return !done_.starts.empty(); }));
  EXPECT_EQ(done_.starts, std::vector<int32_t>{AV_OK});
  EXPECT_EQ(context_->StartContext(&OnStarted, &second), AV_ERR_HAS_IN_THE_STATE);
  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  EXPECT_EQ(context_->StartContext(&OnStarted, &second), AV_ERR_EXCLUSIVE_OPERATION);
  ASSERT_TRUE(Pump([&] { return done_.stops == 1; }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(second.starts.empty()) << "refused starts never complete";
  EXPECT_EQ(done_.starts.size(), 1u);
  EXPECT_EQ(channel_->init_calls, 1);
}

TEST_F(ContextTest, StopRefusalsComeInTheirOrder) {
  // Stopped: the missing callback is found before the state.
  EXPECT_EQ(context_->StopContext(nullptr, &done_), AV_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_HAS_IN_THE_STATE);
  ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
  EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_EXCLUSIVE_OPERATION) << "while starting";
  ASSERT_TRUE(Pump([&] { return !done_.starts.empty(); }));

  int off_main = 0;
  std::thread([&] { off_main = context_->StopContext(&OnStopped, &done_); }).join();
  EXPECT_EQ(off_main, AV_ERR_NOT_IN_MAIN_THREAD);
  std::thread([&] { off_main = context_->StopContext(nullptr, nullptr); }).join();
  EXPECT_EQ(off_main, AV_ERR_NOT_IN_MAIN_THREAD) << "the thread is tested first";

  for (int32_t room : {corvane::av::ROOM_STATE_ENTERING, corvane::av::ROOM_STATE_ENTERED,
                       corvane::av::ROOM_STATE_EXITING}) {
    context_->SetRoomState(room);
    EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_ROOM_NOT_EXITED) << "room state " << room;
    EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTED);
  }
  context_->SetRoomState(corvane::av::ROOM_STATE_NONE);

  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_REPEATED_OPERATION);
  ASSERT_TRUE(Pump([&] { return done_.stops == 1; }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(done_.stops, 1);
  EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_HAS_IN_THE_STATE);
}

TEST_F(ContextTest, StopReturns0AndItsCallbackComesOnALaterTurn) {
  Start();
  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  EXPECT_EQ(done_.stops, 0) << "never inside the call";
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STOPPING);
  EXPECT_EQ(context_->GetAudioCtrl(), nullptr) << "not started";
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(done_.stops, 1);
  EXPECT_TRUE(done_.all_on_main);
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STOPPED);
  EXPECT_EQ(context_->GetSession(), nullptr);
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(10001), "");
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier("anna"), 0u);
  EXPECT_EQ(context_->GetRoom(), nullptr);
  EXPECT_EQ(context_->GetVideoCtrl(), nullptr);
  EXPECT_EQ(context_->GetAudioDeviceMgrInternal(), nullptr);
}

TEST_F(ContextTest, AStoppedContextStartsAgain) {
  Start();
  Stop();
  Start();
  EXPECT_EQ(done_.starts, (std::vector<int32_t>{AV_OK, AV_OK}));
  EXPECT_EQ(channel_->init_calls, 2);
  EXPECT_EQ(channel_->config_requests.size(), 2u);
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(10001), "anna");
  EXPECT_NE(context_->GetSession(), nullptr);
}

TEST_F(ContextTest, AFailedChannelStartCompletesWithItsCodeAndANewStartIsAccepted) {
  channel_->init_code = 6012;
  channel_->init_text = "operation timeout";
  ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
  ASSERT_TRUE(Pump([&] { return !done_.starts.empty(); }));
  EXPECT_EQ(done_.starts, std::vector<int32_t>{6012});
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STOPPED);
  EXPECT_TRUE(channel_->config_requests.empty()) << "nothing is asked of a channel that failed";
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier("anna"), 0u);
  // The configuration's update still ends meanwhile; it completes nothing.
  plat::MainLoop::main().runFor(std::chrono::milliseconds(50));
  EXPECT_EQ(done_.starts.size(), 1u);

  channel_->init_code = 0;
  Start();
  EXPECT_EQ(done_.starts, (std::vector<int32_t>{6012, AV_OK}));
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTED);
}

TEST_F(ContextTest, AContextDestroyedWithItsStopPendingCallsNothing) {
  Start();
  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  context_.reset();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(done_.stops, 0);
}

TEST_F(ContextTest, AContextDestroyedWithItsStartPendingCallsNothing) {
  ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
  context_.reset();
  plat::MainLoop::main().runFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(done_.starts.empty());
}

TEST_F(ContextTest, AccessorsGiveNothingBeforeTheStart) {
  EXPECT_EQ(context_->GetRoom(), nullptr);
  EXPECT_EQ(context_->GetAudioCtrl(), nullptr);
  EXPECT_EQ(context_->GetVideoCtrl(), nullptr);
  EXPECT_EQ(context_->GetAudioDeviceMgr(), nullptr);
  EXPECT_EQ(context_->GetVideoDeviceMgr(), nullptr);
  EXPECT_EQ(context_->GetAudioDeviceMgrInternal(), nullptr);
  EXPECT_EQ(context_->GetVideoDeviceMgrInternal(), nullptr);
  EXPECT_EQ(context_->GetSession(), nullptr);
}

TEST_F(ContextTest, PublicNetworkTypesBecomeTheRoomLayersAndReachTheTrafficStatistics) {
  const struct {
    int32_t public_type;
    int32_t room_type;
  } cases[] = {{2, 1}, {3, 10}, {4, 5}, {5, 12}, {0, 0}, {1, 0}, {6, 0}, {-1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(AVContextImpl::RoomNetTypeOf(c.public_type), c.room_type) << c.public_type;
    context_->InitNetType(c.public_type);
    EXPECT_EQ(CNetTrafficStatistics::Instance()->GetApType(), c.room_type) << c.public_type;
  }
}

TEST_F(ContextTest, AContextMadeAfterAnEarlierOneWentLogsAgain) {
  auto kit = std::make_shared<plat::LocalCrashReportKit>();
  plat::CrashReportKit::setLinked(kit);
  context_.reset();
  context_ = std::make_unique<TestContext>(MakeConfig());
  Start();
  bool logged = false;
  for (const auto& call : kit->recorder().callsOf("log")) {
    if (call.args["tag"].asString() == "avsdk" &&
        call.args["text"].asString().find("******StartContext OK.") != std::string::npos) {
      logged = true;
    }
  }
  plat::CrashReportKit::setLinked(nullptr);
  EXPECT_TRUE(logged);
}

TEST(ContextWorkingDirectoryTest, TheDocumentsFolderWithASlashWithoutATerminatingZero) {
  const std::string expected = plat::AppPaths::documents() + "/";
  char buffer[512];
  std::memset(buffer, 'z', sizeof buffer);
  uint32_t length = sizeof buffer;
  AVContextImpl::GetWorkingDirectory(buffer, &length);
  ASSERT_EQ(length, expected.size());
  EXPECT_EQ(std::string(buffer, length), expected);
  EXPECT_EQ(buffer[length], 'z') << "no terminating zero";

  char small[4];
  std::memset(small, 'z', sizeof small);
  uint32_t short_length = sizeof small;
  AVContextImpl::GetWorkingDirectory(small, &short_length);
  EXPECT_EQ(short_length, 4u) << "left as it was";
  EXPECT_EQ(std::string(small, 4), "zzzz");

  uint32_t exact = static_cast<uint32_t>(expected.size());
  std::memset(buffer, 'z', sizeof buffer);
  AVContextImpl::GetWorkingDirectory(buffer, &exact);
  EXPECT_EQ(std::string(buffer, exact), expected);
}

}  // namespace
}  // namespace avclienttest
