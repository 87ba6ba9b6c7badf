#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVGRoomLogicTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxy.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

namespace roomproxy_test {

using roomlogictest::loopbackServer;
using roomtest::rawHex;
using testnet::AvDirection;

// The session as the proxy asks it: its command set, its media engine and
// its audio and video logic (all of them, or none when `empty`).
class RedirectSession : public ICoreSession {
 public:
  explicit RedirectSession(bool empty) {
    if (empty) return;
    EXPECT_TRUE(CreateMultiMediaEngine(tag_bi_stru16(u"/data"), &engine, 0));
    audio = new CAVGAudioLogic();
    video = new CAVGVideoLogic();
  }
  ~RedirectSession() override {
    if (video) video->Release();
    if (audio) audio->Release();
    if (engine) engine->Release();
  }
  uint8_t IsUsePBProtocol() override { return 0; }
  bool GetAudioLogic(CAVGAudioLogic** out) override { return give(audio, out); }
  bool GetVideoLogic(CAVGVideoLogic** out) override { return give(video, out); }
  bool GetMediaEngine(IMultiMediaEngine** out) override { return give(engine, out); }

  IMultiMediaEngine* engine = nullptr;
  CAVGAudioLogic* audio = nullptr;
  CAVGVideoLogic* video = nullptr;

 private:
  template <class T>
  static bool give(T* object, T** out) {
    if (!object || !out) return false;
    object->AddRef();
    *out = object;
    return true;
  }
};

class ProxyTest : public csproctest::ProcessorTest {
 protected:
  void SetUp() override {
    ProcessorTest::SetUp();
    ASSERT_TRUE(avtest::AvServerTest::Start(second_, "processor-room-secret"));
    makeSession(false);
    sink_ = new roomlogictest::RecordingRoomSink(&signal_);
    proxy_ = new CAVGRoomLogicProxy();
    option_ = new tagAVGAbilityOption();
    signatureA_ = signatureOf(server_);
    signatureB_ = signatureOf(second_);
  }
  void TearDown() override {
    proxy_->Destroy();
    ASSERT_TRUE(xptasktest::settle(proxy_->GetWorkTask()));
    proxy_->Release();
    option_->Release();
    holder_->SetRefObject(nullptr);
    holder_->Release();
    session_->Release();
    sink_->Release();
    for (IAVGRoomRequestCallback* c : requests_) c->Release();
    for (IAVGRoomQuitCallback* c : quits_) c->Release();
    second_.stop();
    ProcessorTest::TearDown();
  }
  void makeSession(bool empty) {
    session_ = new RedirectSession(empty);
    holder_ = new CRefObjectProxy<ICoreSession>();
    holder_->SetRefObject(session_);
  }
  static std::string signatureOf(testnet::AvServer& server) {
    return avtest::readEnterAnswer(
               server.appCommand(avtest::enterRoomPacket(csproctest::kProcUin, csproctest::kRelation)))
        .signature;
  }
  static const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
  static uint32_t size(const std::string& s) { return static_cast<uint32_t>(s.size()); }

  IAVGRoomRequestCallback* requestCallback() {
    requests_.push_back(new roomlogictest::RequestRecorder(&steps_));
    return requests_.back();
  }
  IAVGRoomQuitCallback* quitCallback() {
    quits_.push_back(new roomlogictest::QuitRecorder(&steps_));
    return quits_.back();
  }
  bool create() {
    const tagAVGServerAddr a = loopbackServer(server_.tcpPort());
    return proxy_->Create(0, &a, 1, bytes(signatureA_), size(signatureA_), holder_, sink_);
  }
  bool onWork(const std::function<void()>& fn) { return xptasktest::runOn(proxy_->GetWorkTask(), fn); }
  // The session's road into the room on server A, the option saved for a
  // redirect.
  void enterOrigin() {
    ASSERT_TRUE(create());
    IAVGRoomRequestCallback* callback = requestCallback();
    ASSERT_TRUE(proxy_->SaveAVGAbilityOption(option_, callback));
    bool started = false;
    ASSERT_TRUE(onWork([&] {
      proxy_->SetRoomState(kRoomStateRequesting);
      started = proxy_->Request(false, option_, callback, 0);
    }));
    ASSERT_TRUE(started);
    ASSERT_TRUE(wait([&] { return proxy_->GetRoomState() == kRoomStateInRoom && steps_.outcomes().size() == 1; }));
    origin_ = proxy_->OriginRoom();
  }
  bool redirectToB() {
    const tagAVGServerAddr b = loopbackServer(second_.tcpPort());
    auto* request = new tagAVGAbilityOption();
    const bool ok = proxy_->RoomRedirect(0, &b, 1, request, bytes(signatureB_), size(signatureB_));
    request->Release();
    return ok;
  }
  // The redirect room is in on server B and the request's outcome taken.
  void redirectIn() {
    ASSERT_TRUE(redirectToB());
    redirect_ = proxy_->RedirectRoom();
    ASSERT_NE(redirect_, nullptr);
    ASSERT_TRUE(wait([&] {
      return redirect_->GetRoomState() == kRoomStateInRoom && lines_.count("room-redirect request success") == 1;
    }));
    ASSERT_TRUE(xptasktest::settle(proxy_->GetWorkTask()));
  }
  // The redirect room's members report their video (the event its video
  // state push raises).
  void videoStateFromRedirect() {
    ASSERT_TRUE(onWork([&] {
      auto* states = new Sc0x4F_0x50::tagDataRecv();
      proxy_->GetRoomSink()->OnUsertVideoStateChanged(redirect_, states);
      states->Release();
    }));
  }
  bool swapped() { return proxy_->OriginRoom() == redirect_ && proxy_->RedirectRoom() == nullptr; }
  void settleAfter(int64_t ms) {
    advanceMs(ms);
    ASSERT_TRUE(xptasktest::settle(proxy_->GetWorkTask()));
    plat::MainLoop::main().runUntilIdle();
  }
  size_t framesTo(testnet::AvServer& server, uint16_t sub) {
    size_t n = 0;
    for (const auto& f : server.frames())
      if (f.subCmd == sub && f.direction == AvDirection::ToServer) ++n;
    return n;
  }

  roomtest::WriterLines lines_;
  testnet::AvServer second_;
  RedirectSession* session_ = nullptr;
  CRefObjectProxy<ICoreSession>* holder_ = nullptr;
  roomlogictest::RecordingRoomSink* sink_ = nullptr;
  CAVGRoomLogicProxy* proxy_ = nullptr;
  tagAVGAbilityOption* option_ = nullptr;
  CAVGRoomLogic* origin_ = nullptr;
  CAVGRoomLogic* redirect_ = nullptr;
  std::string signatureA_;
  std::string signatureB_;
  roomlogictest::StepRecorder steps_{&signal_};
  std::vector<IAVGRoomRequestCallback*> requests_;
  std::vector<IAVGRoomQuitCallback*> quits_;
};

TEST_F(ProxyTest, WithoutSavedViewsTheRoomsSwapAHundredMillisecondsAfterSuccess) {
  enterOrigin();
  redirectIn();
  // The redirect request carries what the client is.
  const auto requests = framesOf(testnet::kAvRoomRequest, AvDirection::ToServer);
  EXPECT_EQ(framesTo(second_, testnet::kAvRoomRequest), 1u);
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(session_->audio->SpeakingLimit(), 3u);
  EXPECT_TRUE(session_->audio->IsCheckTimerRunning());
  EXPECT_EQ(lines_.count("Redirect Room Change AVState"), 1);
  EXPECT_EQ(proxy_->RedirectStatus() & 1, 1u);
  // While the redirect room is in, the origin room's fall is not news.
  sink_->clear();
  ASSERT_TRUE(onWork([&] { origin_->SetRoomState(kRoomStateIdle); }));
  EXPECT_EQ(sink_->countOf("StateChanged"), 0u);
  // The redirect room's own steps never reach the session either.
  EXPECT_EQ(proxy_->GetRoomState(), 0u);

  videoStateFromRedirect();
  EXPECT_EQ(lines_.count("Get Origin Request View Info Null"), 1);
  EXPECT_EQ(lines_.count("Room Redirect Success!, State[0], WaitTime[100]"), 1);
  const auto status = sink_->eventsOf("IpRedirectStatus");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].a, 0);
  EXPECT_EQ(status[0].b, 0);
  settleAfter(99);
  EXPECT_FALSE(swapped());
  settleAfter(1);
  ASSERT_TRUE(wait([&] { return swapped(); }));
  EXPECT_EQ(lines_.count("Swap Room Logic"), 1);
  EXPECT_EQ(proxy_->RedirectStatus(), 0u);
  ICoreRoomLogic* current = nullptr;
  ASSERT_TRUE(proxy_->GetRoomLogic(&current));
  EXPECT_EQ(current, static_cast<ICoreRoomLogic*>(redirect_));
  current->Release();
  // The new room is the room now: its state reaches the session.
  EXPECT_EQ(proxy_->GetRoomState(), kRoomStateInRoom);
}

TEST_F(ProxyTest, AnOriginRoomStillAcceptingIsQuitAndTheSwapFollowsItsQuit) {
  enterOrigin();
  redirectIn();
  ASSERT_TRUE(onWork([&] { origin_->SetRoomState(kRoomStateAccepting); }));
  videoStateFromRedirect();
  EXPECT_EQ(lines_.count("Accepting: Quit Origin Room"), 1);
  ASSERT_TRUE(wait([&] { return lines_.count("Origin room quit room callback") == 1; }));
  EXPECT_EQ(framesTo(server_, testnet::kAvQuit), 1u);
  ASSERT_TRUE(xptasktest::settle(proxy_->GetWorkTask()));
  settleAfter(99);
  EXPECT_FALSE(swapped());
  settleAfter(1);
  ASSERT_TRUE(wait([&] { return swapped(); }));
}

TEST_F(ProxyTest, OneRedirectAtATime) {
  enterOrigin();
  ASSERT_TRUE(redirectToB());
  CAVGRoomLogic* running = proxy_->RedirectRoom();
  EXPECT_FALSE(redirectToB());
  EXPECT_EQ(lines_.count("room redirect is processing"), 1);
  EXPECT_EQ(proxy_->RedirectRoom(), running);
  EXPECT_EQ(proxy_->OriginRoom(), origin_);
}

TEST_F(ProxyTest, WithoutASavedOptionTheRedirectRoomIsMadeButAsksForNothing) {
  ASSERT_TRUE(create());
  ASSERT_TRUE(redirectToB());
  CAVGRoomLogic* made = proxy_->RedirectRoom();
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(xptasktest::settle(proxy_->GetWorkTask()));
  EXPECT_EQ(made->GetRoomState(), kRoomStateIdle);
  EXPECT_EQ(lines_.count("room_redirect request"), 0);
  EXPECT_EQ(framesTo(second_, testnet::kAvRoomRequest), 0u);
  // While it is there, the session sees no room state.
  ASSERT_TRUE(onWork([&] { proxy_->OriginRoom()->SetRoomState(kRoomStateRequesting); }));
  EXPECT_EQ(proxy_->GetRoomState(), 0u);
  EXPECT_EQ(proxy_->SetRoomState(kRoomStateIdle), 0u);
  EXPECT_EQ(proxy_->OriginRoom()->GetRoomState(), kRoomStateRequesting);
}

TEST_F(ProxyTest, TheRedirectRoomsHelloStartsWhenItIsInAndStaysInTheProxy) {
  enterOrigin();
  redirectIn();
  sink_->clear();
  advanceMs(kRoomHelloPeriodMs);
  ASSERT_TRUE(wait([&] { return framesTo(second_, testnet::kAvHello) == 1; }));
  ASSERT_TRUE(wait([&] { return lines_.count("Room Redirect Hello End") == 1; }));
  // The origin room's hello was never started: nothing of B's hello went up.
  EXPECT_EQ(framesTo(server_, testnet::kAvHello), 0u);
  EXPECT_EQ(sink_->countOf("HelloEnd"), 0u);
  advanceMs(kRoomHelloPeriodMs);
  ASSERT_TRUE(wait([&] { return framesTo(second_, testnet::kAvHello) == 2; }));
  ASSERT_TRUE(xptasktest::settle(redirect_->GetWorkTask()));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(lines_.count("Room Redirect Hello End"), 1);
  EXPECT_EQ(sink_->countOf("HelloEnd"), 0u);
}

TEST_F(ProxyTest, ARedirectRequestThatTimesOutDropsTheRedirectRoomAndKeepsTheOrigin) {
  enterOrigin();
  testnet::AvFaults faults;
  faults.unansweredFirst = 1000;
  second_.setFaults(csproctest::kProcUin, AvDirection::ToServer, faults);
  ASSERT_TRUE(redirectToB());
  ASSERT_TRUE(tickUntil([&] { return sink_->countOf("IpRedirectStatus") == 1; }, 500, 60));
  EXPECT_EQ(lines_.count("room-redirect request time out"), 1);
  const auto status = sink_->eventsOf("IpRedirectStatus");
  EXPECT_EQ(status[0].a, static_cast<int64_t>(kRedirectErrorRequestTimeout));
  EXPECT_EQ(status[0].b, 1);
  EXPECT_EQ(proxy_->RedirectRoom(), nullptr);
  EXPECT_EQ(proxy_->OriginRoom(), origin_);
  EXPECT_EQ(origin_->GetRoomState(), kRoomStateInRoom);
  EXPECT_GE(framesTo(second_, testnet::kAvRoomRequest), 2u);
  // A later redirect may run again.
  second_.clearFaults();
  EXPECT_TRUE(redirectToB());
}

TEST_F(ProxyTest, ARedirectTheSessionCannotCompleteEndsAsATimeOut) {
  holder_->SetRefObject(nullptr);
  holder_->Release();
  session_->Release();
  makeSession(true);
  enterOrigin();
  ASSERT_TRUE(redirectToB());
  ASSERT_TRUE(tickUntil([&] { return sink_->countOf("IpRedirectStatus") == 1; }, 50, 20));
  EXPECT_EQ(sink_->eventsOf("IpRedirectStatus")[0].a, static_cast<int64_t>(kRedirectErrorRequestTimeout));
  EXPECT_EQ(framesTo(second_, testnet::kAvRoomRequest), 0u);
  EXPECT_EQ(proxy_->RedirectRoom(), nullptr);
}

TEST_F(ProxyTest, CloseDuringARedirectQuitsBothRoomsAndAnswersForTheOriginOnly) {
  enterOrigin();
  redirectIn();
  EXPECT_TRUE(proxy_->Close(0, quitCallback()));
  EXPECT_EQ(lines_.count("Close Redirect Room"), 1);
  ASSERT_TRUE(wait([&] { return framesTo(server_, testnet::kAvQuit) == 1 && framesTo(second_, testnet::kAvQuit) == 1; }));
  ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 2; }));
  ASSERT_TRUE(wait([&] { return redirect_->GetRoomState() == kRoomStateIdle; }));
  plat::MainLoop::main().runUntilIdle();
  const auto outcomes = steps_.outcomes();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[1].step, 'Q');
  EXPECT_EQ(outcomes[1].result, kCsCmdResultOk);
  EXPECT_EQ(outcomes[1].roomId, origin_->GetRoomID());
}

TEST_F(ProxyTest, CloseOfARoomNotYetInCallsTheQuitCallbackAtOnce) {
  for (uint32_t state : {kRoomStateIdle, kRoomStateRequesting}) {
    ASSERT_TRUE(create());
    CAVGRoomLogic* origin = proxy_->OriginRoom();
    ASSERT_TRUE(onWork([&] { origin->SetRoomState(state); }));
    const size_t before = steps_.outcomes().size();
    EXPECT_TRUE(proxy_->Close(7, quitCallback()));
    ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == before + 1; })) << state;
    const roomlogictest::StepOutcome last = steps_.outcomes().back();
    EXPECT_EQ(last.step, 'Q');
    EXPECT_EQ(last.result, 7) << state;
    EXPECT_EQ(last.retCode, 1) << "no reply";
    EXPECT_EQ(origin->GetRoomState(), kRoomStateIdle);
  }
}

TEST_F(ProxyTest, ARoomOnServerAMovesToServerBAndItsMediaGoThroughB) {
  enterOrigin();
  avtest::Member other = avtest::AvServerTest::Join(second_, csproctest::kOtherUin, csproctest::kRelation);
  ASSERT_TRUE(other.client);
  // Server A tells the client to move.
  ASSERT_TRUE(server_.pushPb(csproctest::kProcUin, 0x31F, rawHex("82 01 06 0A 02 61 62 10 07")));
  ASSERT_TRUE(wait([&] { return sink_->countOf("IpRedirect") == 1; }));
  EXPECT_EQ(sink_->eventsOf("IpRedirect")[0].a, 7);
  ASSERT_TRUE(wait([&] { return framesTo(server_, 0x320) == 1; }));
  // The session re-enters and hands the new servers over.
  redirectIn();
  videoStateFromRedirect();
  // In the room on A: quit 100 ms later, the swap 100 ms after its answer.
  settleAfter(100);
  ASSERT_TRUE(wait([&] { return lines_.count("Origin room quit room callback") == 1; }));
  ASSERT_TRUE(xptasktest::settle(proxy_->GetWorkTask()));
  settleAfter(100);
  ASSERT_TRUE(wait([&] { return swapped(); }));
  EXPECT_EQ(framesTo(server_, testnet::kAvQuit), 1u);

  const size_t sentToA = framesTo(server_, testnet::kAvStreamUp);
  const uint8_t packet[8] = {0, 0, 0, 1, 1, 0, 0, 0};
  EXPECT_TRUE(proxy_->SendStreamData(packet, sizeof packet, 1));
  const auto relayed = other.client->recvSub(testnet::kAvStreamDown);
  ASSERT_TRUE(relayed);
  EXPECT_EQ(framesTo(second_, testnet::kAvStreamUp), 1u);
  EXPECT_EQ(framesTo(server_, testnet::kAvStreamUp), sentToA);
}

}  // namespace roomproxy_test
