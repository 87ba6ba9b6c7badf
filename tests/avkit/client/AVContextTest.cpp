// The AV context's start and stop with a scripted IM channel and a loopback
// configuration server: refusals in their order, completions on the main
// thread and never inside the call, a failed channel initialisation,
// destruction with completions pending, the control configuration's
// download and cache at the start, the log configuration file, the encoding
// parameters, the accessors by state, the network types and the working
// directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVControls.h"
#include "avkit/client/AVDeviceInfo.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"
#include "platform/AppPaths.h"
#include "src/hd_video_putinfo.pb.h"
#include "platform/BuildSettings.h"
#include "platform/CrashReportKit.h"
#include "platform/LocalCrashReportKit.h"
#include "platform/MainLoop.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/client/ContextTestSupport.h"
#include "tests/avkit/client/Config/ConfigTestSupport.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/localcontent/LocalContent.h"

namespace avclienttest {
namespace {

using corvane::av::AVContext;
using corvane::av::AVContextImpl;

// An IM channel whose initialisation ends, on a later main-thread turn,
// with the scripted code; configuration requests are kept.
class ScriptedChannel : public CIMChannel {
 public:
  // Code and text are copied before the post, so a test that changes init_code afterwards alters
  // the next initialisation and not the one already pending.
  void Init(InitCallback* callback) override {
    ++init_calls;
    const int32_t code = init_code;
    const std::string text = init_text;
    // The closure holds only a raw pointer, so this reference keeps the callback object alive
    // until the later turn, where it is released right after the call.
    callback->AddRef();
    plat::MainLoop::main().post([callback, code, text] {
      callback->Callback(code, text);
      callback->Release();
    });
  }
  uint64_t GetTinyId() override { return tiny_id; }
  void MultiVideoConfigRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback) override {
    // The body is copied with its explicit size, so zero bytes inside the serialised request
    // survive and the test can parse it after the call has returned.
    config_requests.emplace_back(reinterpret_cast<const char*>(body.GetNativeBuf()), body.GetSize());
    // The callback is only held, and nothing in this fixture answers it. A later request replaces
    // the one kept here.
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
  // Writes the state directly, with no room behind it. StopContext refuses any of the entering,
  // entered and exiting states, so a test sets ROOM_STATE_NONE again before it expects a stop to
  // be accepted.
  void SetRoomState(int32_t state) { room_state_ = state; }
  // Changes the role only. The encoding parameters follow at the next PrepareEncParam.
  void SetControlRole(const std::string& role) { av_control_role_ = role; }
};

// Each test gets a fresh context for the user "anna", with a scripted channel and a local
// configuration server behind it. The shared state is reset both before and after, because the
// context, the identifier map, the device description and the platform settings are reached
// through process-wide instances that would otherwise carry values from one test into the next.
class ContextTest : public MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    ResetContextShared();
    plat::BuildSettings& settings = plat::BuildSettings::shared();
    // The device description keeps the values it has read, so the overrides and the reset below
    // must both be in place before a start asks for them. "iPad3,4" is what later becomes device
    // type 102 and "Apple iPAD3".
    settings.overrideForTesting("device.model", "iPad3,4");
    settings.overrideForTesting("device.systemVersion", "9.3.5");
    settings.overrideForTesting("bundle.CFBundleShortVersionString", "2.1.0");
    CAVDeviceInfo::GetInstance()->resetForTesting();
    channel_ = new ScriptedChannel();
    // The channel hands out this id for "anna"; the tests look for 10001 in the app info, in the
    // identifier map, in the environment values and in the configuration request.
    channel_->tiny_id = 10001;
    UseChannel(channel_);
    ServeControlConfig(server_);
    // A fatal failure inside the helper returns only from the helper, so it has to be tested here.
    // Leaving now keeps context_ null, which TearDown allows for.
    if (HasFatalFailure()) return;
    context_ = std::make_unique<TestContext>(ContextConfig("anna"));
  }
  void TearDown() override {
    // A test may end with a start still under way; it is run to its end before the context goes.
    // Tests that destroyed the context themselves have a null pointer here and skip the wait.
    if (context_ && context_->GetContextState() == corvane::av::CONTEXT_STATE_STARTING) {
      Pump([&] { return context_->GetContextState() != corvane::av::CONTEXT_STATE_STARTING; });
    }
    // The context goes first, while the server, the channel and done_, which it was given as
    // callback data, still exist.
    context_.reset();
    server_.stop();
    LeaveChannel(channel_);
    MainThreadTest::TearDown();
    ResetContextShared();
    plat::BuildSettings::shared().resetForTesting();
    CAVDeviceInfo::GetInstance()->resetForTesting();
  }
  // Starts and waits for the completion.
  void Start() {
    // The count is taken before the call, so the helper also works for later starts: after a
    // failed start has left one entry, it waits for the second and then checks that one with
    // back(). The ASSERT macros need a function that returns void, so the result is read from
    // done_ and not returned.
    const size_t before = done_.starts.size();
    ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
    ASSERT_TRUE(Pump([&] { return done_.starts.size() > before; }));
    ASSERT_EQ(done_.starts.back(), AV_OK);
  }
  void Stop() {
    // Counts from the present value, as Start does, so one test can stop the context several
    // times.
    const int before = done_.stops;
    ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
    ASSERT_TRUE(Pump([&] { return done_.stops > before; }));
  }

  // Gives the first line that contains the text, or -1. Tests compare these positions to prove an
  // order of events. A missing line gives -1 and so sorts before every found one, which is why one
  // side of a comparison is checked to be at least 0 first.
  static int IndexOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  // Whatever was queued for the control configuration's task thread has run.
  static void SettleConfigTask() {
    // An empty closure is run on the same task thread, behind the work already queued there. Once
    // it is done, the cache file and its log line can be examined without racing the write.
    ASSERT_TRUE(xptasktest::runOn(CWorkTaskHelp(kWorkTaskDefault).GetTask(), [] {}));
  }

  // Declared first, so it is built before the server and the context and destroyed after them; the
  // files they read and write live below this home.
  plat::ScopedTestHome home_;
  testnet::AppServer server_;
  ScriptedChannel* channel_ = nullptr;
  std::unique_ptr<TestContext> context_;
  // Its address is the data pointer of the callbacks. It outlives the context, so even a
  // completion that should not have come would land in a valid object and be counted.
  Completions done_;
};

TEST_F(ContextTest, StartWithoutACallbackIs1004AndTouchesNothing) {
  EXPECT_EQ(context_->StartContext(nullptr, &done_), AV_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STOPPED);
  // Running the loop until it is idle gives a wrongly posted initialisation or completion the
  // chance to show itself before the checks for "nothing happened".
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(channel_->init_calls, 0);
  EXPECT_TRUE(done_.starts.empty());
}

TEST_F(ContextTest, AStartCompletesWith0OnTheMainThreadOnceTheChannelIsReady) {
  ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
  // The state has already changed when the call returns, although the channel's answer is still
  // waiting in the main loop.
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTING);
  EXPECT_TRUE(done_.starts.empty()) << "never inside the call";
  ASSERT_TRUE(Pump([&] { return !done_.starts.empty(); }));
  // Comparing the whole vector checks the code and also that there was just one completion.
  EXPECT_EQ(done_.starts, std::vector<int32_t>{AV_OK});
  EXPECT_TRUE(done_.all_on_main);
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTED);
  EXPECT_EQ(channel_->init_calls, 1);

  // What the channel's readiness left behind.
  EXPECT_EQ(context_->GetAppInfo()->GetTinyId(), 10001u);
  // The map is filled in both directions, and both are checked because a stop has to clear both
  // again.
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(10001), "anna");
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier("anna"), 10001u);
  EXPECT_EQ(AVGAPI_GetEnvUin(), 10001u);
  EXPECT_EQ(AVGAPI_GetEnvType(), 2u);
  EXPECT_EQ(AVGAPI_GetEnvVer(), context_->GetAppInfo()->GetSdkVersion());
  EXPECT_EQ(AVGAPI_GetEnvDataDir().GetLength(), 0u);
  // The request goes out as part of the start, before its completion was seen, so no further
  // waiting is needed here.
  ASSERT_EQ(channel_->config_requests.size(), 1u);
  EXPECT_FALSE(channel_->config_requests[0].empty());
  EXPECT_LE(channel_->config_requests[0].size(), 256u);
  ASSERT_NE(context_->GetSession(), nullptr);

  // The configuration request describes the user and the device.
  ConfigPBProtocol* protocol = ConfigPBProtocol::Instance();
  EXPECT_EQ(protocol->account(), 10001u) << "the identifier's tiny id from the cache";
  // This is the description held in memory; the parsed request further down checks what was really
  // put on the wire from it.
  const tagConfigClientInfo& client = protocol->clientInfo();
  EXPECT_EQ(client.strAccount, "1400");
  // Follows from the model set in SetUp: "iPad3,4" gives type 102, and type 102 gives the name
  // "Apple iPAD3".
  EXPECT_EQ(client.uDeviceCode, 102u);
  EXPECT_EQ(client.strDeviceName, "Apple iPAD3");
  EXPECT_EQ(client.strSysVersion, "9.3.5");
  EXPECT_EQ(client.strAppVersion, "2.1.0");
  EXPECT_EQ(client.uHardware1, 4u);
  EXPECT_EQ(client.uHardware2, 1u);
  EXPECT_EQ(client.uHardware3, 0u);
  corvane::im::cs::longconn::putinfo::ReqBody request;
  // The kept bytes are parsed with the generated message class, so the test fails on a malformed
  // request as well as on wrong values.
  ASSERT_TRUE(request.ParseFromString(channel_->config_requests[0]));
  EXPECT_EQ(request.head().uin(), 10001u);
  EXPECT_EQ(request.head().app_id_at3rd(), "1400");
  EXPECT_EQ(request.report_client_info().device_type(), 102u);
  // The version gains the prefix "ios_" only in the message: the client description above still
  // holds the bare "9.3.5".
  EXPECT_EQ(request.report_client_info().os_version(), "ios_9.3.5");
  EXPECT_EQ(request.report_client_info().device_name(), "Apple iPAD3");
  EXPECT_EQ(request.report_client_info().app_version(), "2.1.0");

  // The started context's parts.
  EXPECT_NE(context_->GetAudioCtrl(), nullptr);
  EXPECT_NE(context_->GetVideoCtrl(), nullptr);
  // Asked twice, the accessor gives the same object, so callers may compare the pointers.
  EXPECT_EQ(context_->GetAudioCtrl(), context_->GetAudioCtrl());
  EXPECT_EQ(context_->GetRoom(), nullptr) << "no room entered";
  // The public accessors also need an entered room, while the internal ones below answer as soon
  // as the context has started.
  EXPECT_EQ(context_->GetAudioDeviceMgr(), nullptr);
  EXPECT_EQ(context_->GetVideoDeviceMgr(), nullptr);
  EXPECT_NE(context_->GetAudioDeviceMgrInternal(), nullptr);
  EXPECT_NE(context_->GetVideoDeviceMgrInternal(), nullptr);
  // Only the room state changes here, and the public accessors now give the very objects that the
  // internal ones give. The casts bring both sides to the common base type so that the pointers
  // can be compared.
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
  // GetCustomInfo hands out a reference that the caller owns, hence the Release below. The cast is
  // needed because GetIdentifier belongs to the more specific interface.
  IAVAppCustomInfo* custom = nullptr;
  ASSERT_TRUE(info->GetCustomInfo(&custom));
  EXPECT_EQ(static_cast<OpenApp::ICustomInfo*>(custom)->GetIdentifier(), "anna");
  custom->Release();
  EXPECT_EQ(context_->GetConfig().account_type, "884");
  EXPECT_EQ(context_->GetConfig().app_id_at3rd, "1400");
}

TEST_F(ContextTest, StartIsRefusedWhileStartingStartedOrStopping) {
  // Refused starts get a record of their own, so a completion that came for one of them could not
  // be mistaken for that of the accepted start.
  Completions second;
  ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
  // The refusal depends on the state: a start under way gives the repeated operation, a started
  // context gives "has in the state" and a stop under way gives the exclusive operation. None of
  // them disturbs the operation that is running.
  EXPECT_EQ(context_->StartContext(&OnStarted, &second), AV_ERR_REPEATED_OPERATION);
  ASSERT_TRUE(Pump([&] { return !done_.starts.empty(); }));
  EXPECT_EQ(done_.starts, std::vector<int32_t>{AV_OK});
  EXPECT_EQ(context_->StartContext(&OnStarted, &second), AV_ERR_HAS_IN_THE_STATE);
  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  EXPECT_EQ(context_->StartContext(&OnStarted, &second), AV_ERR_EXCLUSIVE_OPERATION);
  ASSERT_TRUE(Pump([&] { return done_.stops == 1; }));
  // The pump above ends as soon as the stop is reported. Running on until idle lets any stray
  // completion of a refused start arrive before the check that there is none.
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
  // The counterpart of a start during a stop: the opposite operation is exclusive, while the same
  // operation again would be a repeated one.
  EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_EXCLUSIVE_OPERATION) << "while starting";
  ASSERT_TRUE(Pump([&] { return !done_.starts.empty(); }));

  int off_main = 0;
  // The main thread is blocked in join, so the call has to refuse by itself, without any turn of
  // the main loop. Joining also makes the result visible here before it is read.
  std::thread([&] { off_main = context_->StopContext(&OnStopped, &done_); }).join();
  EXPECT_EQ(off_main, AV_ERR_NOT_IN_MAIN_THREAD);
  // Two reasons to refuse apply at once, the wrong thread and the missing callback; the code tells
  // which one is tested first.
  std::thread([&] { off_main = context_->StopContext(nullptr, nullptr); }).join();
  EXPECT_EQ(off_main, AV_ERR_NOT_IN_MAIN_THREAD) << "the thread is tested first";

  for (int32_t room : {corvane::av::ROOM_STATE_ENTERING, corvane::av::ROOM_STATE_ENTERED,
                       corvane::av::ROOM_STATE_EXITING}) {
    context_->SetRoomState(room);
    EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_ROOM_NOT_EXITED) << "room state " << room;
    // A refusal leaves the context started, so the next round, and the real stop after the loop,
    // begin from the same state.
    EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTED);
  }
  context_->SetRoomState(corvane::av::ROOM_STATE_NONE);

  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  // The first stop is still pending because the main loop has not run since, so this one is
  // refused as a repetition.
  EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_REPEATED_OPERATION);
  ASSERT_TRUE(Pump([&] { return done_.stops == 1; }));
  // A second completion, had the refused stop caused one, would arrive during this run; the count
  // must stay at 1.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(done_.stops, 1);
  EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_HAS_IN_THE_STATE);
}

TEST_F(ContextTest, StopReturns0AndItsCallbackComesOnALaterTurn) {
  Start();
  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  EXPECT_EQ(done_.stops, 0) << "never inside the call";
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STOPPING);
  // The controls are already withheld while the stop is pending, not only after it has completed.
  EXPECT_EQ(context_->GetAudioCtrl(), nullptr) << "not started";
  // One run until idle is enough, without a timed wait, because the stop's completion is already
  // queued on the main loop.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(done_.stops, 1);
  EXPECT_TRUE(done_.all_on_main);
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STOPPED);
  EXPECT_EQ(context_->GetSession(), nullptr);
  // Both directions of the mapping are gone: an unknown tiny id gives an empty identifier, and an
  // unknown identifier gives 0.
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
  // Every start initialises the channel and sends a configuration request anew, unlike the control
  // configuration, which is downloaded only at the first start of a context.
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
  // The channel's code reaches the caller unchanged; it is not translated into one of the AV_ERR
  // codes.
  EXPECT_EQ(done_.starts, std::vector<int32_t>{6012});
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STOPPED);
  EXPECT_TRUE(channel_->config_requests.empty()) << "nothing is asked of a channel that failed";
  // A failed start leaves no mapping behind for the user.
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier("anna"), 0u);
  // The configuration's update still ends meanwhile; it completes nothing.
  plat::MainLoop::main().runFor(std::chrono::milliseconds(50));
  EXPECT_EQ(done_.starts.size(), 1u);

  // The channel reads its code when Init is called, so setting it between the two starts is enough
  // to make the second succeed.
  channel_->init_code = 0;
  Start();
  // The failed start brought the context back to the stopped state, so the same object accepts
  // another start and no new context is needed.
  EXPECT_EQ(done_.starts, (std::vector<int32_t>{6012, AV_OK}));
  EXPECT_EQ(context_->GetContextState(), corvane::av::CONTEXT_STATE_STARTED);
}

TEST_F(ContextTest, AContextDestroyedWithItsStopPendingCallsNothing) {
  Start();
  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  // The stop was accepted but its completion is still queued. Destroying the context must cancel
  // it, since the caller may have given up its callback data along with the context.
  context_.reset();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(done_.stops, 0);
}

TEST_F(ContextTest, AContextDestroyedWithItsStartPendingCallsNothing) {
  ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
  // Two things are still outstanding here: the channel's posted callback, which holds its own
  // reference and still runs, and the configuration update. Neither may reach the destroyed
  // context or the caller.
  context_.reset();
  // A fixed time is used instead of a run until idle, because the configuration update ends
  // outside the main loop, and an idle loop does not show that it is over.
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
  // Each row is a public type and the room layer's value for it: 2 gives 1, 3 gives 10, 4 gives 5
  // and 5 gives 12. Everything else, including the values just outside the range such as 6 and -1,
  // gives 0.
  const struct {
    int32_t public_type;
    int32_t room_type;
  } cases[] = {{2, 1}, {3, 10}, {4, 5}, {5, 12}, {0, 0}, {1, 0}, {6, 0}, {-1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(AVContextImpl::RoomNetTypeOf(c.public_type), c.room_type) << c.public_type;
    // The context has not been started here; InitNetType passes the converted value on to the
    // statistics all the same.
    context_->InitNetType(c.public_type);
    EXPECT_EQ(CNetTrafficStatistics::Instance()->GetApType(), c.room_type) << c.public_type;
  }
}

TEST_F(ContextTest, AContextMadeAfterAnEarlierOneWentLogsAgain) {
  auto kit = std::make_shared<plat::LocalCrashReportKit>();
  // The kit is linked before the new context is built, so that the context's first log lines are
  // recorded too. It is process-wide and has to be unlinked again before the test ends.
  plat::CrashReportKit::setLinked(kit);
  context_.reset();
  context_ = std::make_unique<TestContext>(ContextConfig("anna"));
  Start();
  bool logged = false;
  // Both the tag and the text must match, since the kit records the log calls of every part of the
  // program.
  for (const auto& call : kit->recorder().callsOf("log")) {
    if (call.args["tag"].asString() == "avsdk" &&
        call.args["text"].asString().find("******StartContext OK.") != std::string::npos) {
      logged = true;
    }
  }
  plat::CrashReportKit::setLinked(nullptr);
  EXPECT_TRUE(logged);
}

TEST_F(ContextTest, ASecondStartAndStopReportTheFirstRunsOfTheTimedPaths) {
  Start();
  Stop();
  corvane::av::AVTimeSet first;
  // The first run's times are read before the kit is linked, so the recorded lines below come from
  // the second round alone while the expected numbers come from the first.
  corvane::av::AVTimeRecord::GetInstance()->GetTimes(&first, corvane::av::kAVTimePathStartContext);
  ASSERT_NE(first.times[0], 0u);
  ASSERT_GE(first.times[1], first.times[0]);
  auto kit = std::make_shared<plat::LocalCrashReportKit>();
  plat::CrashReportKit::setLinked(kit);
  Start();
  Stop();
  const std::vector<std::string> lines = AvKitLines(*kit);
  plat::CrashReportKit::setLinked(nullptr);
  // With a single run archived, the run, the sum and the average share one total. If it began at
  // 1000 and ended at 1012, all three lines would show 12.
  const uint32_t total = first.times[1] - first.times[0];
  char run[256];
  // The expected text uses the same padding as the log line, at least four places per number; a
  // different width would not be found by the search.
  std::snprintf(run, sizeof run,
                "AVTIME PathStartContext. Time:  start = %4u, end = %4u. TimeConsuming: total = %4u.",
                first.times[0], first.times[1], total);
  char sum[128];
  std::snprintf(sum, sizeof sum, "AVTIME PathStartContext. TimeConsumingSum    : total = %4u.", total);
  char average[128];
  std::snprintf(average, sizeof average, "AVTIME PathStartContext. TimeConsumingAverage: total = %4u.", total);
  int runs = 0;
  // Each match adds 1, as true converts to 1. The colon after "Time" matters: without it the sum
  // and average lines, which begin with "TimeConsuming", would be counted too.
  for (const std::string& line : lines) runs += line.find("AVTIME PathStartContext. Time:") != std::string::npos;
  EXPECT_EQ(runs, 1) << "the second start's own run stays in the record";
  // The run, its sum and its average follow one another among the start
  // path's lines (the kit's other threads log between them as they go).
  std::vector<std::string> startPath;
  for (const std::string& line : lines) {
    if (line.find("AVTIME PathStartContext.") != std::string::npos) startPath.push_back(line);
  }
  const int at = IndexOf(startPath, run);
  ASSERT_GE(at, 0) << run;
  EXPECT_EQ(IndexOf(startPath, sum), at + 1);
  EXPECT_EQ(IndexOf(startPath, average), at + 2);
  EXPECT_GE(IndexOf(lines, "AVTIME PathStopContext. Time:"), 0) << "the first stop, archived at the second";
  // The archived run is reported before the second stop announces its success. Should the success
  // line be missing, its index of -1 would make this fail as well.
  EXPECT_LT(IndexOf(lines, "AVTIME PathStopContext. Time:"), IndexOf(lines, "******StopContext OK."));
}

TEST_F(ContextTest, AStartDownloadsTheControlConfigurationAndWritesItsCache) {
  auto kit = std::make_shared<plat::LocalCrashReportKit>();
  plat::CrashReportKit::setLinked(kit);
  Start();
  // The completion of the start does not wait for the cache, so the task thread must be drained
  // before the lines and the file are examined.
  SettleConfigTask();
  const std::vector<std::string> lines = AvKitLines(*kit);
  plat::CrashReportKit::setLinked(nullptr);
  EXPECT_GE(IndexOf(lines, "control_config_ OnReadError"), 0) << "no cache yet";
  const int updated = IndexOf(lines, "control_config_ OnUpdateComplete");
  const int started = IndexOf(lines, "******StartContext OK.");
  const int written = IndexOf(lines, "control_config_ OnWriteComplete");
  ASSERT_GE(updated, 0);
  EXPECT_GT(started, updated) << "the start waits for the update";
  EXPECT_GT(written, updated);

  const std::vector<testnet::RecordedRequest> requests = server_.recordedRequests();
  // One request covers the whole start; the count is checked again after a restart at the end of
  // the test.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/index.php");
  EXPECT_EQ(requests[0].query,
            "sdk_appid=1400&sdk_version=115&interface=Voice_Conf_Download&identifier=anna&platform=1");
  // The cache holds the local set's document: one default entry.
  std::string cache = configtest::ReadDocumentsFile("av_control_config_1400.config").value_or("");
  // Works in place: it turns the stored bytes back into the document that ReadDocument accepts.
  corvane::av::AVControlConfig::Scramble(&cache);
  corvane::av::AVConfigValue tree;
  ASSERT_EQ(corvane::av::AVControlConfig::ReadDocument(cache, &tree),
            corvane::av::AVControlConfig::DocumentRead::kValid);
  EXPECT_EQ(corvane::av::GetDefaultConfig(tree).Get("role").GetString(), "");
  EXPECT_EQ(corvane::av::GetDefaultNetConfig(tree).Get("rc_anti_dropout").GetInt(), 0);

  // Started again, the context neither rereads the cache nor downloads.
  Stop();
  Start();
  // The count still includes the request of the first start, so 1 means that the second start sent
  // none.
  EXPECT_EQ(server_.recordedCount(), 1u);
}

TEST_F(ContextTest, WithTheConfigurationServerStoppedAStartStillCompletesWith0) {
  auto kit = std::make_shared<plat::LocalCrashReportKit>();
  plat::CrashReportKit::setLinked(kit);
  // Stopped before the start, so the only download attempt meets a closed server.
  server_.stop();
  Start();
  SettleConfigTask();
  const std::vector<std::string> lines = AvKitLines(*kit);
  plat::CrashReportKit::setLinked(nullptr);
  const int failed = IndexOf(lines, "control_config_ OnUpdateError");
  ASSERT_GE(failed, 0);
  // The start waits for the update to end, not for it to succeed; a failed update releases it just
  // as a finished one does.
  EXPECT_GT(IndexOf(lines, "******StartContext OK."), failed);
  // A failed update must not write the cache, which the missing file on the next line confirms.
  EXPECT_EQ(IndexOf(lines, "control_config_ OnWriteComplete"), -1);
  EXPECT_FALSE(configtest::ReadDocumentsFile("av_control_config_1400.config").has_value());
}

TEST_F(ContextTest, ConstructionWritesTheDefaultLogConfigurationAndTakesItsLevel) {
  // The file exists without any start, because the constructor called in SetUp wrote it. The level
  // "debug" then shows up as 5 in the log writer, and "error" below as 4.
  EXPECT_EQ(configtest::ReadDocumentsFile("av_log_config.xml").value_or(""),
            "<config><log><Level>debug</Level></log></config>");
  EXPECT_EQ(LogWriter::GetInstance()->GetLogLevel(), 5);
  // The level is taken during construction, so the old context goes first, then the file changes,
  // and then a new context reads it.
  context_.reset();
  configtest::WriteDocumentsFile("av_log_config.xml", "<config><log><Level>error</Level></log></config>");
  context_ = std::make_unique<TestContext>(ContextConfig("anna"));
  EXPECT_EQ(LogWriter::GetInstance()->GetLogLevel(), 4);
  // A file that is already there is used and left as it is; the default is written only when there
  // is none.
  EXPECT_EQ(configtest::ReadDocumentsFile("av_log_config.xml").value_or(""),
            "<config><log><Level>error</Level></log></config>");
}

TEST_F(ContextTest, EncodingParametersForTheControlRoleReachTheSessionsLogics) {
  // The answer must be in place before Start, because the document is fetched once, at the
  // context's first start. It holds a default entry and one for the role "teacher", with different
  // fields left out of each so that the test can see whether entries are mixed.
  server_.setAnswer("/index.php", testnet::Answer::text(200, R"({"data": {"conf": [
      {"is_default": 1, "audio": {"kbps": 24, "aec": 1}, "video": {"fps": 15, "codec_prof": 6}},
      {"role": "teacher", "audio": {"kbps": 48, "sample_rate": 48000}, "video": {"fps": 30, "maxkbps": 900,
       "minkbps": 900}, "net": {"rc_anti_dropout": 1}}]}})"),
                    false);
  Start();
  CAVGSession* session = context_->GetSession();
  // The engine is brought up before the two logics are asked for. Each successful query hands out
  // a reference, released at the end of the test.
  session->InitMediaEngine();
  CAVGAudioLogic* audio = nullptr;
  CAVGVideoLogic* video = nullptr;
  ASSERT_TRUE(session->QueryCoreAudioLogic(&audio));
  ASSERT_TRUE(session->QueryCoreVideoLogic(&video));
  // Asks the audio logic afresh at each call, so it shows the parameters of the latest
  // PrepareEncParam.
  auto audioLimit = [audio] {
    tagMediaDeviceAbility ability;
    ability.audioCaps = {0x87, 0x65, 0x43, 0x21, 0x00, 0x01, 0x12, 0x34, 0x56, 0x78};
    auto* option = new tagAVGAbilityOption();
    EXPECT_TRUE(audio->FillAudioLimit(&ability, option));
    // The parameters belong to the option, so they are copied before it is released. An option
    // without any gives a default-constructed set instead of a null access.
    const tagAVGSpeciAudParam param = option->pAudParam ? *option->pAudParam : tagAVGSpeciAudParam();
    option->Release();
    return param;
  };

  context_->SetControlRole("teacher");
  context_->PrepareEncParam();
  // The audio rate is configured in thousands and arrives multiplied: 48 becomes 48000.
  EXPECT_EQ(audioLimit().dwBitrate, 48000u);
  EXPECT_EQ(audioLimit().dwFs, 48000u);
  // The teacher's entry has no "aec", and the default entry's 1 does not fill the gap: the chosen
  // entry is used alone.
  EXPECT_EQ(audioLimit().dwAecFlag, 0u);
  tagCustomVideoCodecParam param;
  ASSERT_TRUE(video->GetCustomVideoCodecParam(&param));
  EXPECT_EQ(param.dwFps, 30);
  // Unlike the audio rate, the video rate is passed on as written: 900 stays 900.
  EXPECT_EQ(param.dwBitrate, 900);
  // No "codec_prof" in the teacher's entry, so the protocol stays at -1, which marks an unset
  // value.
  EXPECT_EQ(param.dwProto, -1);

  // The empty role takes the default entry.
  context_->SetControlRole("");
  // Setting the role does not change the parameters by itself; they have to be prepared again.
  context_->PrepareEncParam();
  EXPECT_EQ(audioLimit().dwBitrate, 24000u);
  EXPECT_EQ(audioLimit().dwAecFlag, 1u);
  // The same object is filled again, so the -1 for the bit rate below also proves that the
  // teacher's 900 was overwritten and not just left standing.
  ASSERT_TRUE(video->GetCustomVideoCodecParam(&param));
  EXPECT_EQ(param.dwFps, 15);
  // The configured 6 arrives as 5, so this value is mapped and not copied.
  EXPECT_EQ(param.dwProto, 5);
  EXPECT_EQ(param.dwBitrate, -1);
  audio->Release();
  video->Release();
}

TEST(ContextWorkingDirectoryTest, TheDocumentsFolderWithASlashWithoutATerminatingZero) {
  const std::string expected = plat::AppPaths::documents() + "/";
  char buffer[512];
  // The filler makes every byte that the call did not write recognisable, including the one right
  // after the path.
  std::memset(buffer, 'z', sizeof buffer);
  // The length works both ways: it goes in as the room in the buffer and comes back as the number
  // of bytes written, which is the only way to know where the path ends.
  uint32_t length = sizeof buffer;
  AVContextImpl::GetWorkingDirectory(buffer, &length);
  ASSERT_EQ(length, expected.size());
  EXPECT_EQ(std::string(buffer, length), expected);
  EXPECT_EQ(buffer[length], 'z') << "no terminating zero";

  char small[4];
  std::memset(small, 'z', sizeof small);
  // Four bytes are too few for the path. Nothing is written then, not even a shortened path.
  uint32_t short_length = sizeof small;
  AVContextImpl::GetWorkingDirectory(small, &short_length);
  EXPECT_EQ(short_length, 4u) << "left as it was";
  EXPECT_EQ(std::string(small, 4), "zzzz");

  // The limit case: room for just the path and its slash is enough, because no byte is needed for
  // a terminator.
  uint32_t exact = static_cast<uint32_t>(expected.size());
  std::memset(buffer, 'z', sizeof buffer);
  AVContextImpl::GetWorkingDirectory(buffer, &exact);
  EXPECT_EQ(std::string(buffer, exact), expected);
}

}  // namespace
}  // namespace avclienttest
