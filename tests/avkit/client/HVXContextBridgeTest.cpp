// The public context end to end: "alice" signed in to the loopback IM
// access point, whose video-app relay reaches a loopback AV room server;
// the application starts the context, enters a room, hears the entry once,
// leaves and stops, and the servers saw what they should.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVDeviceMgr.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXRoom.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "platform/AppPaths.h"
#include "platform/AudioUnit.h"
#include "platform/Clock.h"
#include "platform/CrashReportKit.h"
#include "platform/LocalCrashReportKit.h"
#include "platform/WavFile.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/client/ContextBridgeTestSupport.h"

namespace avclienttest {
namespace {

class BridgeRoomDelegate : public HVXRoomDelegate {
 public:
  void OnEnterRoomComplete(int result) override { enters.push_back(result); }
  void OnExitRoomComplete(int result) override { exits.push_back(result); }
  void OnEndpointsUpdateInfo(int event, const std::vector<std::shared_ptr<HVXEndpointImpl>>& endpoints) override {
    for (const auto& endpoint : endpoints) events.emplace_back(event, endpoint->identifier());
  }
  std::vector<int> enters;
  std::vector<int> exits;
  std::vector<std::pair<int, std::string>> events;
};

class PublicContextThroughBridge : public ContextBridgeTest {
 protected:
  void SetUp() override {
    JoinRelay("av-public-bridge");
    if (HasFatalFailure()) return;
    HVXContextConfig config;
    config.sdk_app_id = std::to_string(bridgetest::kAppId);
    config.account_type = "884";
    config.app_id_at3rd = "1400";
    config.identifier = "alice";
    context_ = HVXContext::CreateContext(config);
  }
  void TearDown() override {
    context_.reset();
    Settle();
    LeaveRelay();
  }
  // Starts the context and enters room `relation`; the delegate heard the
  // entry.
  std::shared_ptr<BridgeRoomDelegate> StartAndEnter(uint32_t relation) {
    std::vector<int> starts;
    EXPECT_EQ(context_->startContext([&](int r) { starts.push_back(r); }), AV_OK);
    EXPECT_TRUE(PumpUntil([&] { return !starts.empty(); }));
    auto delegate = std::make_shared<BridgeRoomDelegate>();
    auto param = std::make_shared<HVXMultiParam>();
    param->roomID = relation;
    EXPECT_EQ(context_->enterRoom(param, delegate), AV_OK);
    EXPECT_TRUE(PumpUntil([&] { return !delegate->enters.empty(); }));
    EXPECT_EQ(delegate->enters, std::vector<int>{AV_OK});
    return delegate;
  }
  std::shared_ptr<HVXContext> context_;
};

TEST_F(PublicContextThroughBridge, StartEnterExitAndStop) {
  std::vector<int> starts;
  ASSERT_EQ(context_->startContext([&](int r) { starts.push_back(r); }), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return !starts.empty(); }));
  ASSERT_EQ(starts, std::vector<int>{AV_OK});
  ASSERT_NE(context_->videoCtrl(), nullptr);

  auto delegate = std::make_shared<BridgeRoomDelegate>();
  auto param = std::make_shared<HVXMultiParam>();
  param->roomID = 200001;
  param->authBuffer = std::string("AUTHORITY-BYTES-7f");
  ASSERT_EQ(context_->enterRoom(param, delegate), AV_OK);
  EXPECT_EQ(context_->enterRoom(param, delegate), AV_ERR_HAS_IN_THE_STATE) << "a bridge exists";
  ASSERT_TRUE(PumpUntil([&] { return !delegate->enters.empty(); }));
  EXPECT_EQ(delegate->enters, std::vector<int>{AV_OK});

  // The room server got the protobuf room request with alice's signature.
  const std::string signature = room_.signatureFor(bridgetest::kAliceTinyId, 200001);
  const auto request = room_.waitForFrame(
      [](const testnet::AvFrameRecord& f) {
        return f.direction == testnet::AvDirection::ToServer && f.subCmd == testnet::kAvPbRoomRequest;
      },
      std::chrono::seconds(5));
  ASSERT_TRUE(request.has_value());
  EXPECT_NE(request->bytes.find(signature), std::string::npos);

  corvane::av::AVContextIOS* native = context_->nativeContext();
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->GetSession()->IsUsePBProtocol(), 1) << "the protobuf flag keeps its initial 1";
  CAVGAudioLogic* audio = nullptr;
  ASSERT_TRUE(native->GetSession()->QueryCoreAudioLogic(&audio));
  EXPECT_EQ(audio->SpeakingLimit(), 3u);
  EXPECT_TRUE(audio->IsCheckTimerRunning());
  audio->Release();

  // The speaker goes on half a second later: the player is selected.
  corvane::av::AVDevice* player = native->GetAudioDeviceMgr()->GetDeviceById("\\audio\\player");
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->IsSelected());
  clock_->advance(std::chrono::milliseconds(500));
  EXPECT_TRUE(player->IsSelected());

  ASSERT_EQ(context_->exitRoom(), AV_OK);
  EXPECT_TRUE(delegate->exits.empty()) << "a later turn";
  ASSERT_TRUE(PumpUntil([&] { return !delegate->exits.empty(); }));
  EXPECT_EQ(delegate->exits, std::vector<int>{AV_OK});
  EXPECT_EQ(context_->room(), nullptr);
  EXPECT_FALSE(Sent("AVQualityReportSvc.C2S").empty());

  std::vector<int> stops;
  ASSERT_EQ(context_->stopContext([&](int r) { stops.push_back(r); }), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return !stops.empty(); }));
  EXPECT_EQ(stops, std::vector<int>{AV_OK});
  EXPECT_EQ(context_->videoCtrl(), nullptr);

  const std::vector<std::string> lines = AvLines();
  int server_counts = 0;
  for (const std::string& line : lines) {
    if (line.find("roomSvrCount=1") != std::string::npos) ++server_counts;
    EXPECT_EQ(line.find("AUTHORITY-BYTES-7f"), std::string::npos) << line;
    EXPECT_EQ(line.find(signature), std::string::npos) << line;
  }
  EXPECT_EQ(server_counts, 1);
}

TEST_F(PublicContextThroughBridge, AMemberWhoJoinsEntersWithTheIdentifierOfItsAccount) {
  constexpr uint64_t kBobTinyId = 880077;
  server.addAccount({"884", bridgetest::kAppId, "bob", kBobTinyId, kBobTinyId});
  std::vector<int> starts;
  ASSERT_EQ(context_->startContext([&](int r) { starts.push_back(r); }), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return !starts.empty(); }));
  auto delegate = std::make_shared<BridgeRoomDelegate>();
  auto param = std::make_shared<HVXMultiParam>();
  param->roomID = 200002;
  ASSERT_EQ(context_->enterRoom(param, delegate), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return !delegate->enters.empty(); }));
  ASSERT_EQ(delegate->enters, std::vector<int>{AV_OK});

  // Bob is not cached: his identifier comes from the access point.
  const avtest::Member bob = avtest::AvServerTest::Join(room_, kBobTinyId, 200002);
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& [event, identifier] : delegate->events) {
      if (event == 1 && identifier == "bob") return true;
    }
    return false;
  }));
  EXPECT_FALSE(Sent("openim.pbtinyidtouserid").empty());
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(kBobTinyId), "bob");
}

TEST_F(PublicContextThroughBridge, TheRoomServerDroppingTheConnectionEndsTheRoomWith1005) {
  auto delegate = StartAndEnter(200003);
  ASSERT_TRUE(room_.dropTcp(bridgetest::kAliceTinyId));
  ASSERT_TRUE(PumpUntil([&] { return !delegate->exits.empty(); }));
  EXPECT_EQ(delegate->exits, std::vector<int>{AV_ERR_TIMEOUT});
  EXPECT_EQ(context_->room(), nullptr);
  corvane::av::AVContextIOS* native = context_->nativeContext();
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->GetRoomState(), corvane::av::ROOM_STATE_NONE) << "a room may be entered again";
}

// Protobuf hellos the server has answered.
size_t HellosAnswered(const testnet::AvServer& server) {
  size_t n = 0;
  for (const testnet::AvFrameRecord& f : server.frames()) {
    if (f.direction == testnet::AvDirection::ToClient && f.subCmd == testnet::kAvPbHelloReply) ++n;
  }
  return n;
}

// Waits until the room logic's task has run what was queued before (the
// hello tick that just sent has set its timer again).
void SettleRoomTask(corvane::av::AVContextIOS* native) {
  ICoreRoomLogic* core = nullptr;
  ASSERT_TRUE(native->GetSession()->GetRoomLogic(&core));
  CScopePtr<ICoreRoomLogic> held(core);
  core->Release();
  auto* room = dynamic_cast<CAVGRoomLogic*>(core);
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(xptasktest::runOn(room->GetWorkTask(), [] {}));
}

// When the room last heard from its server, on the room's clock.
uint32_t LastHeardTick(corvane::av::AVContextIOS* native) {
  ICoreRoomLogic* core = nullptr;
  if (!native->GetSession()->GetRoomLogic(&core)) return 0;
  CScopePtr<ICoreRoomLogic> held(core);
  core->Release();
  auto* room = dynamic_cast<CAVGRoomLogic*>(core);
  return room && room->GetRoomInfo() ? room->GetRoomInfo()->dwLastActiveTick.load() : 0;
}

TEST_F(PublicContextThroughBridge, AnsweredHellosKeepTheRoomPastTheBreakupTimeout) {
  auto delegate = StartAndEnter(200007);
  // 25 hello periods (50 s; the time-out is 30 s), each hello answered
  // before the clock moves on.
  for (int i = 0; i < 25; ++i) {
    const size_t answered = HellosAnswered(room_);
    clock_->advance(std::chrono::milliseconds(2000));
    ASSERT_TRUE(PumpUntil([&] { return HellosAnswered(room_) > answered; })) << i;
    SettleRoomTask(context_->nativeContext());
  }
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(delegate->exits.empty());
  ASSERT_NE(context_->room(), nullptr);
  EXPECT_EQ(context_->nativeContext()->GetRoomState(), corvane::av::ROOM_STATE_ENTERED);
}

TEST_F(PublicContextThroughBridge, HellosLeftUnansweredEndTheRoomWith1005AfterTheTimeout) {
  auto delegate = StartAndEnter(200008);
  // The first hello is answered; from then on the server stays silent.
  clock_->advance(std::chrono::milliseconds(2000));
  ASSERT_TRUE(PumpUntil([&] { return HellosAnswered(room_) == 1; }));
  // The silence counts from the client's reading of that answer, which
  // must happen before the clock moves on.
  ASSERT_TRUE(PumpUntil([&] { return LastHeardTick(context_->nativeContext()) == AVGRoomTickNow(); }));
  SettleRoomTask(context_->nativeContext());
  testnet::AvFaults silent;
  silent.unansweredFirst = 1000;
  room_.setFaults(bridgetest::kAliceTinyId, testnet::AvDirection::ToServer, silent);
  size_t periods = 0;
  while (delegate->exits.empty() && periods < 30) {
    const size_t seen = room_.frames().size();
    clock_->advance(std::chrono::milliseconds(2000));
    ++periods;
    // Each period's hello reaches the server (and is not answered).
    ASSERT_TRUE(PumpUntil([&] { return room_.frames().size() > seen || !delegate->exits.empty(); })) << periods;
    // A breakup found by this period's check reaches the delegate through
    // the room's task and the main loop more than once (the leave it
    // starts is answered on the room's task): let each hop run before
    // the clock moves on.
    for (int hop = 0; hop < 3 && delegate->exits.empty(); ++hop) {
      if (context_->room()) SettleRoomTask(context_->nativeContext());
      plat::MainLoop::main().runUntilIdle();
    }
  }
  ASSERT_EQ(delegate->exits, std::vector<int>{AV_ERR_TIMEOUT});
  // Not before 30 s of silence, and at the first check past it.
  EXPECT_EQ(periods, 16u);
  EXPECT_EQ(HellosAnswered(room_), 1u);
  EXPECT_EQ(context_->room(), nullptr);
}

TEST_F(PublicContextThroughBridge, TheRoomServersKickOutEndsTheRoomWith10003) {
  auto delegate = StartAndEnter(200004);
  ASSERT_TRUE(room_.pushKickOut(bridgetest::kAliceTinyId, 2));
  ASSERT_TRUE(PumpUntil([&] { return !delegate->exits.empty(); }));
  EXPECT_EQ(delegate->exits, std::vector<int>{AV_ERR_SERVER_NO_PERMISSION});
  EXPECT_EQ(context_->room(), nullptr);
  // The kick-out was answered, and the room was left on the server: an
  // exit reported at once still sends the quit.
  EXPECT_TRUE(room_.waitForFrame(
      [](const testnet::AvFrameRecord& f) {
        return f.direction == testnet::AvDirection::ToServer && f.subCmd == testnet::kAvKickOutPushReply;
      },
      std::chrono::seconds(5)));
  const auto quit = room_.waitForFrame(
      [](const testnet::AvFrameRecord& f) {
        return f.direction == testnet::AvDirection::ToServer && f.subCmd == testnet::kAvQuit;
      },
      std::chrono::seconds(5));
  ASSERT_TRUE(quit.has_value()) << "the quit never reached the room server";
  EXPECT_EQ(quit->uin, bridgetest::kAliceTinyId);
}

class RecordingAuthority : public HVXChangeDelegate {
 public:
  void OnChangeAuthority(int result) override { results.push_back(result); }
  std::vector<int> results;
};

// The change-authority reply packet with `code` as the service's
// sub-result: the reply head (u16 0, u16 462, the request's sequence, u32
// 0, u16 0xE1, u32 0, u16 0) and "(" u32 0 u32 4, RspBody {2: {1: code}},
// ")".
std::string AuthorityReply(const std::string& request, uint8_t code) {
  std::string reply("\x00\x00\x01\xCE", 4);
  reply += request.substr(4, 2);
  reply += std::string("\x00\x00\x00\x00\x00\xE1\x00\x00\x00\x00\x00\x00", 12);
  reply += std::string("(\x00\x00\x00\x00\x00\x00\x00\x04\x12\x02\x08", 12);
  reply += static_cast<char>(code);
  reply += ")";
  return reply;
}

TEST_F(PublicContextThroughBridge, AChangeOfAuthorityGoesToTheRoomServerAndIsAnswered) {
  auto delegate = StartAndEnter(200005);
  std::shared_ptr<HVXMultiRoomimpl> room = context_->room();
  ASSERT_NE(room, nullptr);
  const auto relayed = [this] {
    size_t n = 0;
    for (const auto& r : server.requests()) n += r.command == "openim.pbvideoapp" ? 1 : 0;
    return n;
  };
  const size_t before = relayed();
  auto change = std::make_shared<RecordingAuthority>();
  ASSERT_EQ(room->ChangeAuthoritybyBit(0xFF, std::string("TICKET-BYTES-99"), change), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return !change->results.empty(); }));
  EXPECT_EQ(change->results, std::vector<int>{0});
  EXPECT_EQ(relayed(), before + 1) << "command 0xE0 over the video-app relay";

  // Another answer of the service fails the change.
  int authority_requests = 0;
  server.setVideoAppRelay([this, &authority_requests](const std::string& request) {
    if (request.size() > 11 && static_cast<uint8_t>(request[10]) == 0x00 && static_cast<uint8_t>(request[11]) == 0xE0) {
      ++authority_requests;
      return AuthorityReply(request, 77);
    }
    return room_.appCommand(request);
  });
  ASSERT_EQ(room->ChangeAuthoritybyBit(0xFF, std::string("TICKET-BYTES-99"), change), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return change->results.size() == 2; }));
  EXPECT_EQ(change->results.back(), 1);
  EXPECT_EQ(authority_requests, 1);
  size_t length_lines = 0;
  for (const std::string& line : AvLines()) {
    EXPECT_EQ(line.find("TICKET-BYTES-99"), std::string::npos) << line;
    if (line.find("auth_buffer length = 15") != std::string::npos) ++length_lines;
  }
  EXPECT_EQ(length_lines, 2u) << "each change logs the buffer's length";
}

// What the public control's delegate read from the microphone's tap.
class MicReader : public HVXAudioDataDelegate {
 public:
  std::optional<int64_t> audioDataComes(const std::shared_ptr<HVXAudioFrame>& frame, int64_t type) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (type == 0) frames_.push_back({frame->buffer ? frame->buffer->length() : 0, frame->desc});
    return 0;
  }
  struct Frame {
    size_t length;
    HVXAudioFrameDesc desc;
  };
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
  }
  Frame Last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.back();
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<Frame> frames_;
};

// Runs the main loop with the clock moving in 10 ms steps (the audio unit
// and the engine's observer run on the clock) until `done` holds.
template <class Done>
bool TickUntil(plat::ManualClock& clock, Done done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    clock.advance(std::chrono::milliseconds(10));
    plat::MainLoop::main().runUntilIdle();
    std::this_thread::yield();
  }
  return done();
}

TEST_F(PublicContextThroughBridge, TheMicrophoneReachesTheTapInTheFormatAskedFor) {
  // A tone in the stand-in microphone; the unit cycles as the clock moves.
  plat::AudioHardware::sharedInstance().resetForTesting();
  const std::string path = plat::AppPaths::documents() + "/tone.wav";
  std::vector<int16_t> tone(5 * 16000);
  for (size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<int16_t>(8000.0 * std::sin(2 * 3.14159265358979 * 440.0 * static_cast<double>(i) / 16000));
  }
  ASSERT_TRUE(plat::writeWavFile(path, plat::WavData{16000, 1, tone}));
  ASSERT_TRUE(plat::AudioHardware::sharedInstance().setInputWavFile(path));

  std::vector<int> starts;
  ASSERT_EQ(context_->startContext([&](int r) { starts.push_back(r); }), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return !starts.empty(); }));
  ASSERT_EQ(starts, std::vector<int>{AV_OK});
  auto delegate = std::make_shared<BridgeRoomDelegate>();
  auto param = std::make_shared<HVXMultiParam>();
  param->roomID = 200003;
  ASSERT_EQ(context_->enterRoom(param, delegate), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return !delegate->enters.empty(); }));
  ASSERT_EQ(delegate->enters, std::vector<int>{AV_OK});

  std::shared_ptr<HVXAudioCtrl> audio = context_->audioCtrl();
  ASSERT_NE(audio, nullptr);
  auto reader = std::make_shared<MicReader>();
  audio->setAudioDataEventDelegate(reader);
  ASSERT_EQ(audio->registerAudioDataCallback(0), AV_OK);
  // The entry switches the microphone to its pending state (off): that
  // selection ends first, or the manager refuses another.
  corvane::av::AVAudioDeviceMgrImpl* mgr = context_->nativeContext()->ExistingAudioDeviceMgr();
  ASSERT_NE(mgr, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !mgr->IsMicOperating(); }));
  ASSERT_TRUE(audio->enableMic(true));
  ASSERT_TRUE(TickUntil(*clock_, [&] { return reader->Count() >= 5; }));
  MicReader::Frame frame = reader->Last();
  EXPECT_EQ(frame.length, 3840u) << "20 ms at the default format";
  EXPECT_EQ(frame.desc.SampleRate, 48000);
  EXPECT_EQ(frame.desc.ChannelNum, 2);
  EXPECT_EQ(frame.desc.Bits, 16);

  ASSERT_EQ(audio->setAudioDataFormat(0, HVXAudioFrameDesc{16000, 1, 16}), AV_OK);
  EXPECT_EQ(audio->setAudioDataFormat(0, HVXAudioFrameDesc{16000, 3, 16}), AV_ERR_FAILED);
  reader->Clear();
  ASSERT_TRUE(TickUntil(*clock_, [&] { return reader->Count() >= 5; }));
  frame = reader->Last();
  EXPECT_EQ(frame.length, 640u);
  EXPECT_EQ(frame.desc.SampleRate, 16000);
  EXPECT_EQ(frame.desc.ChannelNum, 1);

  // Paused: the engine and its unit are down, no frame comes.
  audio->pauseAudio();
  plat::AudioHardware& hw = plat::AudioHardware::sharedInstance();
  ASSERT_TRUE(TickUntil(*clock_, [&] { return hw.lastUnit() == nullptr; }));
  reader->Clear();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(reader->Count(), 0u);
  // Resumed: the frames come back, registered and in the format set.
  audio->resumeAudio();
  ASSERT_TRUE(TickUntil(*clock_, [&] { return reader->Count() >= 5; }));
  frame = reader->Last();
  EXPECT_EQ(frame.length, 640u);
  EXPECT_EQ(frame.desc.SampleRate, 16000);

  audio->setAudioDataEventDelegate(nullptr);
  ASSERT_EQ(context_->exitRoom(), AV_OK);
  ASSERT_TRUE(PumpUntil([&] { return !delegate->exits.empty(); }));
  plat::AudioHardware::sharedInstance().resetForTesting();
}

}  // namespace
}  // namespace avclienttest
