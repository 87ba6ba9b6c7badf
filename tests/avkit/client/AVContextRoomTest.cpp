// The context's room chains with an IM channel of the tests that answers
// the application commands from a loopback AV room server, whose room
// channel the context's real session then enters: the refusals of entering
// and leaving, the enter replies without servers, the whole chain to
// OnEnterRoomComplete 0 (the room request at the server, the checks the
// room starts, the stand-ins' calls in order), leaving, a new entry after
// a failed one, the audio category and the camera from the control
// configuration, and the session events the context handles.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVCameraDeviceIOS.h"
#include "avkit/client/AVControls.h"
#include "avkit/client/AVRemoteVideoDeviceImpl.h"
#include "platform/CaptureSession.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVGSessionSinkMgr.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/Config/AVConfigValue.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/MainLoop.h"
#include "tests/avkit/client/AppLogic/Multi/MultiAppTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/client/ContextTestSupport.h"
#include "tests/avkit/client/Config/ConfigTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/localcontent/LocalContent.h"

namespace avclienttest {
namespace {

using corvane::av::AVContext;
using corvane::av::AVConfigValue;
using corvane::av::AVContextImpl;
using corvane::av::AVRoomMulti;

constexpr uint64_t kTinyId = 10001;
constexpr uint32_t kRelationId = 12345;

// The tests' room channel that keeps the quality reports it is given.
class RoomChannel : public ReadyRoomChannel {
 public:
  RoomChannel() : ReadyRoomChannel(kTinyId) {}
  void QualityReportRequest(const CBIBuffer& body, InitCallback*) override {
    reports.emplace_back(reinterpret_cast<const char*>(body.GetNativeBuf()), body.GetSize());
  }
  std::vector<std::string> reports;
};

class ContextRoomDelegate : public AVRoomMulti::Delegate {
 public:
  void OnEnterRoomComplete(int32_t result) override {
    enters.push_back(result);
    on_main = on_main && plat::isMainThread();
  }
  void OnExitRoomComplete(int32_t result) override { exits.push_back(result); }
  void OnEndpointsUpdateInfo(corvane::av::AVRoom::EndpointEventId event, const std::vector<std::string>& ids) override {
    updates.push_back(std::to_string(static_cast<int>(event)) + ":" + (ids.empty() ? "" : ids[0]));
  }
  std::vector<int32_t> enters;
  std::vector<int32_t> exits;
  std::vector<std::string> updates;
  bool on_main = true;
};

class ContextRoomTest : public MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    ResetContextShared();
    channel_ = new RoomChannel();
    ServeRoomAndConfig(channel_, room_server_, config_server_);
    if (HasFatalFailure()) return;
    context_ = std::make_unique<corvane::av::AVContextIOS>(ContextConfig(identifier_));
  }
  void TearDown() override {
    if (context_ && context_->GetRoomState() != corvane::av::ROOM_STATE_NONE) {
      Pump([&] { return context_->GetRoomState() == corvane::av::ROOM_STATE_ENTERED ||
                        context_->GetRoomState() == corvane::av::ROOM_STATE_NONE; });
      if (context_->GetRoomState() == corvane::av::ROOM_STATE_ENTERED) {
        context_->ExitRoom();
        Pump([&] { return context_->GetRoomState() == corvane::av::ROOM_STATE_NONE; });
      }
    }
    if (context_ && context_->GetContextState() == corvane::av::CONTEXT_STATE_STARTED) {
      if (context_->StopContext(&OnStopped, &done_) == AV_OK) Pump([&] { return done_.stops > 0; });
    }
    context_.reset();
    plat::MainLoop::main().runUntilIdle();
    room_server_.stop();
    config_server_.stop();
    LeaveChannel(channel_);
    MainThreadTest::TearDown();
    ResetContextShared();
    plat::BuildSettings::shared().resetForTesting();
  }
  void Start() {
    ASSERT_EQ(context_->StartContext(&OnStarted, &done_), AV_OK);
    ASSERT_TRUE(Pump([&] { return !done_.starts.empty(); }));
    ASSERT_EQ(done_.starts.back(), AV_OK);
  }
  AVContext::EnterRoomParam Param() const {
    AVContext::EnterRoomParam param;
    param.relation_id = kRelationId;
    param.auth_bits = 0xFFFFFFFFFFFFFFFFull;
    param.auth_buffer = "secret-authority";
    return param;
  }
  void Enter() {
    const AVContext::EnterRoomParam param = Param();
    ASSERT_EQ(context_->EnterRoom(&delegate_, &param), AV_OK);
    ASSERT_TRUE(Pump([&] { return !delegate_.enters.empty(); }));
    ASSERT_EQ(delegate_.enters, std::vector<int32_t>{AV_OK});
  }

  plat::ScopedTestHome home_;
  std::string identifier_ = "anna";
  testnet::AvServer room_server_;
  testnet::AppServer config_server_;
  RoomChannel* channel_ = nullptr;
  std::unique_ptr<corvane::av::AVContextIOS> context_;
  Completions done_;
  ContextRoomDelegate delegate_;
};

TEST_F(ContextRoomTest, EnterRefusalsInTheirOrder) {
  AVContext::EnterRoomParam param = Param();
  EXPECT_EQ(context_->EnterRoom(&delegate_, &param), AV_ERR_CONTEXT_NOT_EXIST) << "stopped";
  Start();
  EXPECT_EQ(context_->EnterRoom(nullptr, &param), AV_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(context_->EnterRoom(&delegate_, nullptr), AV_ERR_INVALID_ARGUMENT);
  param.room_type = 1;
  EXPECT_EQ(context_->EnterRoom(&delegate_, &param), AV_ERR_INVALID_ARGUMENT) << "room type 1";
  param.room_type = 2;

  std::thread other([&] {
    EXPECT_EQ(context_->EnterRoom(&delegate_, &param), AV_ERR_NOT_IN_MAIN_THREAD);
    EXPECT_EQ(context_->ExitRoom(), AV_ERR_NOT_IN_MAIN_THREAD);
  });
  other.join();

  EXPECT_EQ(context_->ExitRoom(), AV_ERR_HAS_IN_THE_STATE) << "no room";
  ASSERT_EQ(context_->EnterRoom(&delegate_, &param), AV_OK);
  EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_ENTERING);
  EXPECT_EQ(context_->EnterRoom(&delegate_, &param), AV_ERR_REPEATED_OPERATION) << "entering";
  EXPECT_EQ(context_->ExitRoom(), AV_ERR_EXCLUSIVE_OPERATION) << "exit while entering";
  EXPECT_EQ(context_->StopContext(&OnStopped, &done_), AV_ERR_ROOM_NOT_EXITED);
  ASSERT_TRUE(Pump([&] { return !delegate_.enters.empty(); }));
  EXPECT_EQ(delegate_.enters, std::vector<int32_t>{AV_OK}) << "the enter went on";
  EXPECT_EQ(context_->EnterRoom(&delegate_, &param), AV_ERR_HAS_IN_THE_STATE) << "entered";

  ASSERT_EQ(context_->ExitRoom(), AV_OK);
  EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_EXITING);
  EXPECT_EQ(context_->EnterRoom(&delegate_, &param), AV_ERR_EXCLUSIVE_OPERATION) << "exiting";
  EXPECT_EQ(context_->ExitRoom(), AV_ERR_REPEATED_OPERATION);
  EXPECT_TRUE(delegate_.exits.empty());
  ASSERT_TRUE(Pump([&] { return !delegate_.exits.empty(); }));
  EXPECT_EQ(delegate_.exits, std::vector<int32_t>{AV_OK});
}

TEST_F(ContextRoomTest, TheWholeChainEntersTheServersRoomAndLeavesIt) {
  roomtest::WriterLines lines;
  Start();
  Enter();
  EXPECT_TRUE(delegate_.on_main);
  EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_ENTERED);
  EXPECT_EQ(lines.count("roomSvrCount=1"), 1);

  // The room server got the protobuf room request with the signature.
  const std::string signature = room_server_.signatureFor(kTinyId, kRelationId);
  const auto request = room_server_.waitForFrame(
      [](const testnet::AvFrameRecord& f) {
        return f.direction == testnet::AvDirection::ToServer && f.subCmd == testnet::kAvPbRoomRequest;
      },
      std::chrono::seconds(5));
  ASSERT_TRUE(request.has_value());
  EXPECT_NE(request->bytes.find(signature), std::string::npos);
  const auto reply = room_server_.waitForFrame(
      [](const testnet::AvFrameRecord& f) {
        return f.direction == testnet::AvDirection::ToClient && f.subCmd == testnet::kAvPbRoomReply;
      },
      std::chrono::seconds(5));
  ASSERT_TRUE(reply.has_value());
  EXPECT_NE(reply->roomId, 0u);
  EXPECT_EQ(context_->GetAppInfo()->GetRoomId(), reply->roomId);

  // The room's checks run.
  CAVGSession* session = context_->GetSession();
  CAVGAudioLogic* audio = nullptr;
  ASSERT_TRUE(session->QueryCoreAudioLogic(&audio));
  EXPECT_EQ(audio->SpeakingLimit(), 3u);
  EXPECT_TRUE(audio->IsCheckTimerRunning());
  audio->Release();

  // The audio control heard the entry: the microphone's pending switch
  // (off) and the loudspeaker mode.
  auto* audio_ctrl = static_cast<corvane::av::AVAudioCtrlImpl*>(context_->GetAudioCtrl());
  EXPECT_EQ(lines.count("******EnableMic. isEnable = 0"), 1);
  EXPECT_EQ(lines.count("******EnableMicing..."), 1);
  EXPECT_EQ(audio_ctrl->OutputMode(), 1);
  EXPECT_TRUE(context_->ExistingAudioDeviceMgr()->IsInited());
  EXPECT_TRUE(context_->ExistingVideoDeviceMgr()->IsInited());
  ASSERT_NE(context_->ExistingVideoDeviceMgr()->GetRemoteVideo(), nullptr);
  EXPECT_EQ(context_->ExistingVideoDeviceMgr()->GetRemoteVideo()->SlotCount(), 0u) << "nobody is rendered yet";
  ASSERT_NE(context_->GetRoomMulti(), nullptr);
  EXPECT_EQ(context_->GetSessionSinkMgr()->SinkCount(), 2u) << "the context's and the room's sink";

  // The authority buffer never reaches the log.
  for (const std::string& line : lines.all()) {
    EXPECT_EQ(line.find("secret-authority"), std::string::npos) << line;
  }

  ASSERT_EQ(context_->ExitRoom(), AV_OK);
  EXPECT_TRUE(delegate_.exits.empty()) << "a later turn";
  ASSERT_TRUE(Pump([&] { return !delegate_.exits.empty(); }));
  EXPECT_EQ(delegate_.exits, std::vector<int32_t>{AV_OK});
  EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_NONE);
  EXPECT_EQ(context_->GetRoomMulti(), nullptr);
  EXPECT_EQ(context_->ExistingAudioDeviceMgr(), nullptr);
  EXPECT_EQ(context_->ExistingVideoDeviceMgr(), nullptr);
  EXPECT_EQ(context_->GetSessionSinkMgr()->SinkCount(), 1u);
  EXPECT_FALSE(channel_->reports.empty()) << "the exit's quality report went over the channel";
  EXPECT_TRUE(room_server_
                  .waitForFrame(
                      [](const testnet::AvFrameRecord& f) {
                        return f.direction == testnet::AvDirection::ToServer && f.subCmd == testnet::kAvQuit;
                      },
                      std::chrono::seconds(5))
                  .has_value());

  ASSERT_EQ(context_->StopContext(&OnStopped, &done_), AV_OK);
  ASSERT_TRUE(Pump([&] { return done_.stops > 0; }));
}

TEST_F(ContextRoomTest, TerminalRoomAsksBeforeItReturns) {
  Start();
  Enter();
  ASSERT_EQ(context_->TerminalRoom(), AV_OK);
  EXPECT_EQ(context_->GetRoomMulti()->GetSession()->IsUsePBProtocol(), 1);
  ASSERT_TRUE(Pump([&] { return !delegate_.exits.empty(); }));
  EXPECT_EQ(delegate_.exits, std::vector<int32_t>{AV_OK});
}

TEST_F(ContextRoomTest, EnterRepliesWithoutServersEndTheEnterALaterTurn) {
  const struct {
    std::vector<std::pair<int32_t, std::string>> errors;
    int32_t expected;
    const char* line;
  } cases[] = {
      {{{6012, "timeout"}, {6012, "timeout"}, {6012, "timeout"}}, AV_ERR_TIMEOUT, nullptr},
      {{{19, "refused"}}, AV_ERR_SERVER_10007,
       "ERROR. SERVER_ERROR. server ret_code = 19, sdk ret_code = 10007."},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    roomtest::WriterLines lines;
    ContextRoomDelegate delegate;
    for (const auto& e : c.errors) channel_->scriptError(e.first, e.second);
    const AVContext::EnterRoomParam param = Param();
    ASSERT_EQ(context_->EnterRoom(&delegate, &param), AV_OK);
    ASSERT_TRUE(Pump([&] { return !delegate.enters.empty(); }));
    EXPECT_EQ(delegate.enters, std::vector<int32_t>{c.expected});
    EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_NONE);
    if (c.line) {
      EXPECT_EQ(lines.count(c.line), 1);
    }
  }
  // After failed enters a new one is accepted and succeeds.
  Enter();
}

TEST_F(ContextRoomTest, AnAnswerWithAnEmptyServerListFails) {
  Start();
  room_server_.setServerList({});
  const AVContext::EnterRoomParam param = Param();
  ASSERT_EQ(context_->EnterRoom(&delegate_, &param), AV_OK);
  ASSERT_TRUE(Pump([&] { return !delegate_.enters.empty(); }));
  // The reply's code (0) maps to success; without a server that is no
  // entry: the enter fails as with an empty list.
  EXPECT_EQ(delegate_.enters, std::vector<int32_t>{AV_ERR_SERVER_FAILED});
  EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_NONE);
}

TEST_F(ContextRoomTest, TheAudioCategoryAndTheCameraComeFromTheControlConfiguration) {
  const AVConfigValue tree = configtest::FromJson(R"({"data": {"conf": [
      {"role": "teacher", "audio": {"au_scheme": 2}},
      {"is_default": 1, "audio": {"au_scheme": 1}},
      {"role": "odd", "audio": {"au_scheme": -1}}]}})");
  EXPECT_EQ(AVContextImpl::AudioCategoryOf(tree, "teacher"), 2u);
  EXPECT_EQ(AVContextImpl::AudioCategoryOf(tree, "nobody"), 1u) << "a role without an entry: the default";
  EXPECT_EQ(AVContextImpl::AudioCategoryOf(tree, ""), 1u) << "no role: the default";
  EXPECT_EQ(AVContextImpl::AudioCategoryOf(tree, "odd"), 0u) << "-1 gives 0";
  EXPECT_EQ(AVContextImpl::AudioCategoryOf(AVConfigValue(), "teacher"), 0u);
  for (int32_t w : {192, 320, 480, 640, 960, 1280, 500, 0}) {
    const int32_t expected = w == 192 ? 0 : w == 320 ? 1 : w == 480 ? 2 : w == 640 ? 3 : w == 960 ? 4 : w == 1280 ? 5 : -1;
    EXPECT_EQ(AVContextImpl::PresetOfWidth(w), expected) << w;
  }

  // An empty control role leaves the camera alone.
  Start();
  Enter();
  ASSERT_NE(corvane::av::AVCameraDeviceIOS::GetInstance(), nullptr);
  EXPECT_EQ(corvane::av::AVCameraDeviceIOS::GetInstance()->preset_width_before_open(), 0) << "empty control role";
}

namespace {
void OnCameraEnabled(bool, int32_t result, void* data) { static_cast<std::vector<int32_t>*>(data)->push_back(result); }
}  // namespace

// Opens camera 0 through the video control; the driver's capture exists
// afterwards.
corvane::av::AVCameraDeviceIOS* OpenCamera(AVContextImpl* context) {
  std::vector<int32_t> results;
  auto* control = static_cast<corvane::av::AVVideoCtrlImpl*>(context->GetVideoCtrl());
  if (!control || control->EnableCamera(0, true, &OnCameraEnabled, &results) != AV_OK) return nullptr;
  if (!Pump([&] { return !results.empty(); }) || results.front() != AV_OK) return nullptr;
  return corvane::av::AVCameraDeviceIOS::GetInstance();
}

std::string SessionPreset() {
  std::shared_ptr<corvane::av::AVCameraDeviceIOSImp> shared = corvane::av::AVCameraDeviceIOSImp::existing();
  return shared && shared->videoCapture() ? shared->videoCapture()->captureSession()->sessionPreset() : "";
}

TEST_F(ContextRoomTest, QosPushesSetTheCameraPreset) {
  Start();
  Enter();
  corvane::av::AVCameraDeviceIOS* camera = OpenCamera(context_.get());
  ASSERT_NE(camera, nullptr);
  // The machine's defaults at the open: 640 x 480 (index 3) at 15 fps.
  ASSERT_EQ(camera->preset_index(), 3);
  ASSERT_EQ(camera->fps(), 15);
  const struct {
    uint32_t width;
    uint32_t fps;
    int32_t preset;
    int32_t rate;
    const char* session_preset;
  } cases[] = {
      {640, 0, 3, 15, plat::kCaptureSessionPreset640x480},
      {500, 0, 3, 15, plat::kCaptureSessionPreset640x480},
      {1280, 20, 5, 20, plat::kCaptureSessionPreset1280x720},
      {320, 12, 5, 20, plat::kCaptureSessionPreset1280x720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const int32_t before = camera->preset_index();
    Sc0x11B_0x11C::tagVideoControl video;
    video.pView[0] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>();
    video.pView[0]->dwValue[Sc0x11B_0x11C::kViewWidth] = c.width;
    video.pView[0]->dwValue[Sc0x11B_0x11C::kViewFps] = c.fps;
    // The push comes on the room's thread.
    std::thread room_thread([&] { context_->GetSessionSinkMgr()->RoomLogic_OnRecvQosPush(nullptr, nullptr, &video); });
    room_thread.join();
    EXPECT_EQ(camera->preset_index(), before) << "handled on the main thread";
    plat::MainLoop::main().runUntilIdle();
    EXPECT_EQ(camera->preset_index(), c.preset);
    EXPECT_EQ(camera->fps(), c.rate);
    EXPECT_EQ(SessionPreset(), c.session_preset);
  }
}

class TestIdentifierRoomTest : public ContextRoomTest {
 protected:
  void SetUp() override {
    identifier_ = GetParamIdentifier();
    ContextRoomTest::SetUp();
  }
  virtual std::string GetParamIdentifier() const = 0;
};

class Test960Identifier : public TestIdentifierRoomTest {
  std::string GetParamIdentifier() const override { return "TEST960_1"; }
};
class XTest960Identifier : public TestIdentifierRoomTest {
  std::string GetParamIdentifier() const override { return "XTEST960_1"; }
};

void PushWidth(AVContextImpl* context, uint32_t width) {
  Sc0x11B_0x11C::tagVideoControl video;
  video.pView[0] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>();
  video.pView[0]->dwValue[Sc0x11B_0x11C::kViewWidth] = width;
  context->GetSessionSinkMgr()->RoomLogic_OnRecvQosPush(nullptr, nullptr, &video);
  plat::MainLoop::main().runUntilIdle();
}

TEST_F(Test960Identifier, ATestIdentifierChoosesThePresetOf960) {
  Start();
  Enter();
  ASSERT_NE(OpenCamera(context_.get()), nullptr);
  PushWidth(context_.get(), 320);
  EXPECT_EQ(corvane::av::AVCameraDeviceIOS::GetInstance()->preset_index(), 4);
  EXPECT_EQ(SessionPreset(), plat::kCaptureSessionPreset960x540);
}

TEST_F(XTest960Identifier, AnIdentifierNotStartingWithTestKeepsThePushedWidth) {
  Start();
  Enter();
  ASSERT_NE(OpenCamera(context_.get()), nullptr);
  PushWidth(context_.get(), 320);
  EXPECT_EQ(corvane::av::AVCameraDeviceIOS::GetInstance()->preset_index(), 3) << "320 is refused after 640";
  EXPECT_EQ(SessionPreset(), plat::kCaptureSessionPreset640x480);
}

TEST_F(ContextRoomTest, EventsAreRelayedOnlyWhenTheyApply) {
  Start();
  // Device events reach the audio device manager on the main thread; out
  // of a room its report stops at the room check.
  std::thread room_thread([&] { context_->GetSessionSinkMgr()->AudioLogic_OnDeviceStart("\\audio\\mic", 0); });
  room_thread.join();
  int reports = 0;
  plat::MainLoop::main().runUntilIdle();
  ASSERT_NE(context_->ExistingAudioDeviceMgr(), nullptr);
  context_->ExistingAudioDeviceMgr()->SetDeviceOperationCallback(
      [](corvane::av::AVDeviceMgr*, corvane::av::AVDevice::DeviceOperation, const std::string&, int32_t,
         void* data) { ++*static_cast<int*>(data); },
      &reports);
  context_->GetSessionSinkMgr()->AudioLogic_OnDeviceStart("\\audio\\mic", 0);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(reports, 0);

  const AVContext::EnterRoomParam param = Param();
  ASSERT_EQ(context_->EnterRoom(&delegate_, &param), AV_OK);
  context_->OnEndpointsUpdateInfo(static_cast<corvane::av::AVRoom::EndpointEventId>(1), {"bob"});
  EXPECT_TRUE(delegate_.updates.empty()) << "not while entering";
  ASSERT_TRUE(Pump([&] { return !delegate_.enters.empty(); }));
  context_->OnEndpointsUpdateInfo(static_cast<corvane::av::AVRoom::EndpointEventId>(1), {"bob"});
  // The room's own member reports (the local member entering) may come
  // too; bob's relayed event comes once, the one sent while entering never.
  EXPECT_EQ(std::count(delegate_.updates.begin(), delegate_.updates.end(), "1:bob"), 1);
}

TEST_F(ContextRoomTest, AKickOutFromTheSessionThreadEndsTheRoomWith10003) {
  Start();
  Enter();
  corvane::av::AVRoomMultiImpl* room = context_->GetRoomMulti();
  ASSERT_NE(room, nullptr);
  std::thread worker([room] { room->RoomLogic_OnServerKickOut(1); });
  worker.join();
  EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_ENTERED) << "handled on the main thread";
  ASSERT_TRUE(Pump([&] { return !delegate_.exits.empty(); }));
  EXPECT_EQ(delegate_.exits, std::vector<int32_t>{AV_ERR_SERVER_NO_PERMISSION});
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(delegate_.exits.size(), 1u) << "handled once";
  EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_NONE);
  EXPECT_EQ(context_->GetRoomMulti(), nullptr);
}

}  // namespace
}  // namespace avclienttest
