// Test support for the room logic: a room sink and step callbacks that
// record what reached them (and on which thread), an owner session whose
// protobuf flag tests switch, and a fixture that runs a CAVGRoomLogic
// against the loopback AV room server on a manual clock.
#pragma once

#include <functional>
#include <arpa/inet.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "CsProcessorTestSupport.h"
#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/ICoreSession.h"
#include "platform/MainLoop.h"

namespace roomlogictest {

struct RoomEvent {
  std::string kind;
  int64_t a = 0;
  int64_t b = 0;
  bool onMainThread = false;
};

// Every event, in order; the ability option's version text and the hello
// records' client clocks as the sink saw them.
class RecordingRoomSink : public IAVGRoomSink {
 public:
  explicit RecordingRoomSink(csproctest::Signal* signal) : m_signal(signal) {}

  void OnStateChanged(ICoreRoomLogic*, uint32_t oldState, uint32_t newState) override {
    record("StateChanged", oldState, newState);
  }
  void OnUserDelete(ICoreRoomLogic*, bi_array* users) override { record("UserDelete", count(users)); }
  void OnUserInfoUpdate(ICoreRoomLogic*, bi_array* users) override { record("UserInfoUpdate", count(users)); }
  void OnUserJoin(ICoreRoomLogic*, bi_array* users) override { record("UserJoin", count(users)); }
  void OnUserPosChanged(ICoreRoomLogic*, bi_array* users) override { record("UserPosChanged", count(users)); }
  void OnUsertVideoStateChanged(ICoreRoomLogic*, Sc0x4F_0x50::tagDataRecv*) override { record("VideoState"); }
  bool OnChangeAbilityOption(ICoreRoomLogic*, tagAVGAbilityOption* option) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      versions.push_back(option ? option->general.strClientVersion.GetStr() : "");
    }
    record("ChangeAbilityOption");
    return true;
  }
  void OnHelloBegin(ICoreRoomLogic*, tagHelloSend* hello) override {
    // The owner's part: the client clock.
    if (hello) hello->dwClientClock = clientClock;
    record("HelloBegin", hello ? hello->wSubCmdSend : 0);
    if (duringHello) duringHello();
  }
  void OnHelloEnd(ICoreRoomLogic*, uint32_t rtt, uint32_t loss) override { record("HelloEnd", rtt, loss); }
  void OnRecv0x1BScPush(ICoreRoomLogic*, tagAVGAbilityOption*) override { record("QosPush"); }
  // Which controls the push carried: audio, video.
  void OnRecvQosPush(ICoreRoomLogic*, const Sc0x11B_0x11C::tagAudioControl* audio,
                     const Sc0x11B_0x11C::tagVideoControl* video) override {
    record("PBQosPush", audio != nullptr, video != nullptr);
  }
  void OnUserNetStateNotify(ICoreRoomLogic*, bi_array* states) override { record("NetState", count(states)); }
  void OnSelfAudioBeSelected(ICoreRoomLogic*, bool selected) override { record("SelfAudio", selected); }
  void OnRecvOtherScPush(ICoreRoomLogic*, tagScPushPacketRecv*) override { record("OtherPush"); }
  void OnRecvStream(ICoreRoomLogic*, tagStreamPacket* packet) override {
    record("Stream", packet ? static_cast<int64_t>(packet->u64Uin) : 0, packet ? packet->dwSeq : 0);
  }
  void OnServerRefused(ICoreRoomLogic*, uint16_t subCmd, int32_t code) override {
    record("ServerRefused", subCmd, code);
  }
  void OnConnectBreakup(ICoreRoomLogic*) override { record("Breakup"); }
  void OnServerKickOut(ICoreRoomLogic*, uint8_t clientType) override { record("KickOut", clientType); }
  void OnReservedEvent(ICoreRoomLogic*, uint32_t value) override { record("Reserved", value); }
  void OnBanNotify(ICoreRoomLogic*, Sc0x29_0x2A::tagBanRecord* notice) override {
    record("BanNotify", notice ? notice->bBan : -1, notice ? static_cast<int64_t>(notice->u64Uin) : 0);
  }
  void OnRecvHwCodecFlag(uint32_t flag) override { record("HwCodecFlag", flag); }
  void OnGroupVideoSecuritySet(ICoreRoomLogic*, uint8_t value) override { record("Security", value); }
  void OnRecvIpRedirectScPush(ICoreRoomLogic*, const tag_bi_buf*, uint32_t value, uint32_t) override {
    record("IpRedirect", value);
  }
  void OnIpRedirectStatus(uint32_t error, uint32_t status) override { record("IpRedirectStatus", error, status); }

  std::vector<RoomEvent> events() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
  }
  std::vector<RoomEvent> eventsOf(const std::string& kind) {
    std::vector<RoomEvent> out;
    for (const RoomEvent& e : events())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  size_t countOf(const std::string& kind) { return eventsOf(kind).size(); }
  std::vector<std::string> abilityVersions() {
    std::lock_guard<std::mutex> lock(m_lock);
    return versions;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.clear();
  }

  std::atomic<uint32_t> clientClock{0};
  // Runs inside the hello tick (on the room's task), after its start.
  std::function<void()> duringHello;

 private:
  static int64_t count(bi_array* list) { return list ? list->GetCount() : -1; }
  void record(const char* kind, int64_t a = 0, int64_t b = 0) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_events.push_back({kind, a, b, plat::isMainThread()});
    }
    m_signal->notify();
  }

  csproctest::Signal* m_signal;
  std::mutex m_lock;
  std::vector<RoomEvent> m_events;
  std::vector<std::string> versions;
};

// The owning session as the room asks it: its protobuf flag.
class FakeSession : public ICoreSession {
 public:
  uint8_t IsUsePBProtocol() override { return pb.load(); }
  std::atomic<uint8_t> pb{0};
};

struct StepOutcome {
  char step = 0;  // 'R', 'A' or 'Q'
  int32_t result = 99;
  int32_t retCode = -99;
  uint32_t roomId = 0;
  bool newRoom = false;
  bool onMainThread = false;
};

// The three step callbacks in one recorder.
class StepRecorder {
 public:
  explicit StepRecorder(csproctest::Signal* signal) : m_signal(signal) {}
  void add(const StepOutcome& o) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_outcomes.push_back(o);
    }
    m_signal->notify();
  }
  std::vector<StepOutcome> outcomes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_outcomes;
  }

 private:
  csproctest::Signal* m_signal;
  std::mutex m_lock;
  std::vector<StepOutcome> m_outcomes;
};

inline int32_t retCodeOf(tagCsCmdDataReply* reply) { return reply ? static_cast<int32_t>(reply->nResult) : 1; }

class RequestRecorder : public IAVGRoomRequestCallback {
 public:
  explicit RequestRecorder(StepRecorder* steps) : m_steps(steps) {}
  void OnCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t roomId, bool newRoom, uint32_t,
                  const std::vector<Cs0x109_0x10A::tagUserEntry>&) override {
    m_steps->add({'R', result, retCodeOf(reply), roomId, newRoom, plat::isMainThread()});
  }

 private:
  StepRecorder* m_steps;
};

class QuitRecorder : public IAVGRoomQuitCallback {
 public:
  explicit QuitRecorder(StepRecorder* steps) : m_steps(steps) {}
  void OnCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t roomId) override {
    m_steps->add({'Q', result, retCodeOf(reply), roomId, false, plat::isMainThread()});
  }

 private:
  StepRecorder* m_steps;
};

inline tagAVGServerAddr loopbackServer(uint16_t port, bool tcp = true) {
  tagAVGServerAddr server;
  server.dwIP = htonl(INADDR_LOOPBACK);
  server.wPort = port;
  server.cTcp = tcp ? 1 : 0;
  return server;
}

// A port nothing listens on.
inline uint16_t closedPort() {
  testnet::AvServer gone;
  EXPECT_TRUE(avtest::AvServerTest::Start(gone, "processor-room-secret"));
  const uint16_t port = gone.tcpPort();
  gone.stop();
  return port;
}

// The server takes the user's requests and answers none of them.
inline void dropRequestsOn(testnet::AvServer& server) {
  testnet::AvFaults faults;
  faults.unansweredFirst = 1000;
  server.setFaults(csproctest::kProcUin, testnet::AvDirection::ToServer, faults);
}

// The key a room request frame's head carries (byte 25 is its length).
inline std::string frameKey(const std::string& frame) {
  if (frame.size() < 26) return {};
  const size_t length = static_cast<uint8_t>(frame[25]);
  return frame.size() < 26 + length ? std::string() : frame.substr(26, length);
}
// The u32 at `word` (from 0) of a request frame's body.
inline uint32_t frameBodyWord(const std::string& frame, size_t word) {
  const size_t at = 26 + static_cast<uint8_t>(frame.size() > 25 ? frame[25] : 0) + 4 * word;
  if (frame.size() < at + 4) return 0;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(frame[at + i]);
  return v;
}

// A room logic owned by a fake session, with a recording sink, against
// the fixture's AV server (user csproctest::kProcUin, room kRelation).
class RoomLogicServerTest : public csproctest::ProcessorTest {
 protected:
  void SetUp() override {
    ProcessorTest::SetUp();
    session_ = new FakeSession();
    owner_ = new CRefObjectProxy<ICoreSession>();
    owner_->SetRefObject(session_);
    sink_ = new RecordingRoomSink(&signal_);
    room_ = new CAVGRoomLogic();
    option_ = new tagAVGAbilityOption();
    const avtest::EnterAnswer enter = avtest::readEnterAnswer(
        server_.appCommand(avtest::enterRoomPacket(csproctest::kProcUin, csproctest::kRelation)));
    signature_ = enter.signature;
  }
  void TearDown() override {
    room_->Close();
    room_->Release();
    option_->Release();
    owner_->SetRefObject(nullptr);
    owner_->Release();
    session_->Release();
    sink_->Release();
    for (IAVGRoomRequestCallback* c : requests_) c->Release();
    for (IAVGRoomQuitCallback* c : quits_) c->Release();
    ProcessorTest::TearDown();
  }

  bool create(const std::vector<tagAVGServerAddr>& servers) {
    return room_->Create(0, servers.data(), static_cast<uint32_t>(servers.size()),
                         reinterpret_cast<const uint8_t*>(signature_.data()),
                         static_cast<uint32_t>(signature_.size()), owner_, sink_);
  }
  IAVGRoomRequestCallback* requestCallback() {
    requests_.push_back(new RequestRecorder(&steps_));
    return requests_.back();
  }
  IAVGRoomQuitCallback* quitCallback() {
    quits_.push_back(new QuitRecorder(&steps_));
    return quits_.back();
  }
  // The owner's road into the room, on the room's task as the owner takes
  // it: state 1, then the binary request.
  bool startRequest() {
    IAVGRoomRequestCallback* callback = requestCallback();
    bool started = false;
    EXPECT_TRUE(xptasktest::runOn(room_->GetWorkTask(), [&] {
      room_->SetRoomState(kRoomStateRequesting);
      started = room_->Request(false, option_, callback, 0);
    }));
    return started;
  }
  // Into the room over the fixture's server.
  void enter() {
    ASSERT_TRUE(create({loopbackServer(server_.tcpPort())}));
    ASSERT_TRUE(startRequest());
    ASSERT_TRUE(wait([&] { return room_->GetRoomState() == kRoomStateInRoom && !steps_.outcomes().empty(); }));
  }
  // Waits until the room's task has run what was queued before.
  void drainRoomTask() { ASSERT_TRUE(xptasktest::runOn(room_->GetWorkTask(), [] {})); }
  // The hello cycle started, its timers set at the current time.
  void startHello() {
    room_->AsynStartHello();
    drainRoomTask();
  }
  std::vector<testnet::AvFrameRecord> hellosSeen() { return framesOf(testnet::kAvHello, testnet::AvDirection::ToServer); }
  // One hello period on: the next hello reaches the server (and its
  // answer, when one comes, has been taken by the room).
  bool nextHello(bool answered = true) {
    const size_t hellos = hellosSeen().size();
    const size_t ends = sink_->countOf("HelloEnd");
    advanceMs(kRoomHelloPeriodMs);
    if (!wait([&] { return hellosSeen().size() > hellos; })) return false;
    if (answered && !wait([&] { return sink_->countOf("HelloEnd") > ends; })) return false;
    drainRoomTask();
    return true;
  }
  uint32_t nowMs() const { return static_cast<uint32_t>(xp_gettickcount()); }

  FakeSession* session_ = nullptr;
  CRefObjectProxy<ICoreSession>* owner_ = nullptr;
  RecordingRoomSink* sink_ = nullptr;
  CAVGRoomLogic* room_ = nullptr;
  tagAVGAbilityOption* option_ = nullptr;
  std::string signature_;
  StepRecorder steps_{&signal_};
  std::vector<IAVGRoomRequestCallback*> requests_;
  std::vector<IAVGRoomQuitCallback*> quits_;
};

}  // namespace roomlogictest
