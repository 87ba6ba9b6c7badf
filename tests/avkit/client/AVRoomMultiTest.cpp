// The session's fan-out sink and its hooked sinks, and the room object over
// a scripted session: initialisation, the refusals of entering and
// leaving, the request's outcomes (success, server codes, failure,
// time-out) through the delegate and the enter-failure quit, and the quit's
// outcomes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVGSessionSinkMgr.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxySinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"
#include "platform/MainLoop.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/IdleRoomLogic.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace avclienttest {
namespace {

using corvane::av::AVRoomMulti;
using corvane::av::AVRoomMultiImpl;
using corvane::av::CAVGSessionSinkMgr;
using corvane::av::InfoForEnterRoom;
using corvane::av::RoomInfoInternal;

// --- the sinks -------------------------------------------------------------------

// A sink that notes what it heard into a shared list, under its name.
class NamedSink : public IAVGSessionSink {
 public:
  // The list is borrowed, not owned: each test declares it before its sinks, so it outlives every
  // sink that writes to it.
  NamedSink(std::string name, std::vector<std::string>* heard) : name_(std::move(name)), heard_(heard) {}
  void RoomLogic_OnStateChanged(uint32_t, uint32_t new_state) override {
    heard_->push_back(name_ + ":state" + std::to_string(new_state));
    // The event is noted before the hook runs, so a hook that changes the registrations can't
    // change the order in which this sink's own line appears.
    if (on_state) on_state();
  }
  void AudioLogic_OnDeviceStart(const char* id, int32_t) override {
    // Kept just to compare addresses later. The text itself is copied into the list on the next
    // line, because the pointer may no longer be valid once the forwarding has ended.
    device_ids.push_back(id);
    heard_->push_back(name_ + ":start:" + id);
  }
  void RoomLogic_OnRecvStream6(uint64_t sender, uint32_t, const uint8_t*, uint32_t) override {
    heard_->push_back(name_ + ":stream6:" + std::to_string(sender));
  }
  std::function<void()> on_state;
  std::vector<const char*> device_ids;

 private:
  std::string name_;
  std::vector<std::string>* heard_;
};

TEST(SessionSinkMgrTest, FansOutInRegistrationOrderKeepingEachSinkOnce) {
  std::vector<std::string> heard;
  // The manager and the sinks are reference-counted heap objects. The reference that comes with
  // new belongs to the test and is given back through Release, whatever references the manager
  // holds for its registered sinks.
  auto* mgr = new CAVGSessionSinkMgr();
  auto* first = new NamedSink("first", &heard);
  auto* second = new NamedSink("second", &heard);
  mgr->AddSink(first);
  mgr->AddSink(second);
  mgr->AddSink(first);
  EXPECT_EQ(mgr->SinkCount(), 2u) << "a sink added twice is kept once";
  mgr->RemoveSink(nullptr);
  auto* stranger = new NamedSink("stranger", &heard);
  mgr->RemoveSink(stranger);
  EXPECT_EQ(mgr->SinkCount(), 2u) << "removing an absent sink changes nothing";

  mgr->RoomLogic_OnStateChanged(2, 3);
  // An event nobody in the context hooks is forwarded all the same.
  mgr->RoomLogic_OnRecvStream6(77, 1, nullptr, 0);
  // Forwarding goes event by event, not sink by sink: both sinks hear the state change before
  // either hears the stream. The single "first" line per event also shows that the second AddSink
  // of that sink had no effect.
  EXPECT_EQ(heard, (std::vector<std::string>{"first:state3", "second:state3", "first:stream6:77", "second:stream6:77"}));

  // Each sink gets its own copy of a by-reference argument.
  const std::string id = "\\audio\\mic";
  mgr->AudioLogic_OnDeviceStart(id.c_str(), 0);
  ASSERT_EQ(first->device_ids.size(), 1u);
  ASSERT_EQ(second->device_ids.size(), 1u);
  // Only the address is compared. The sink was given a pointer to a copy, so the stored value
  // differs from the caller's buffer and must not be read here.
  EXPECT_NE(first->device_ids[0], id.c_str());
  EXPECT_EQ(heard.back(), "second:start:\\audio\\mic");

  // This takes away the registration, not the object: the test still holds its own reference to
  // the first sink until the Release at the end.
  mgr->RemoveSink(first);
  heard.clear();
  mgr->RoomLogic_OnStateChanged(3, 4);
  EXPECT_EQ(heard, std::vector<std::string>{"second:state4"});
  mgr->Release();
  first->Release();
  second->Release();
  stranger->Release();
}

TEST(SessionSinkMgrTest, ASinkRemovedDuringAForwardingDoesNotDisturbIt) {
  std::vector<std::string> heard;
  auto* mgr = new CAVGSessionSinkMgr();
  auto* first = new NamedSink("first", &heard);
  auto* second = new NamedSink("second", &heard);
  mgr->AddSink(first);
  mgr->AddSink(second);
  // The first sink takes the second one off while the event is forwarded:
  // the forwarding holds its own reference and still reaches it.
  first->on_state = [&] { mgr->RemoveSink(second); };
  // Gives up the test's own reference, which leaves the manager's registration as what keeps the
  // second sink alive. When the hook removes it, the reference held by the running forwarding is
  // all that remains, which is the case under test.
  second->Release();
  mgr->RoomLogic_OnStateChanged(0, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"first:state1", "second:state1"}));
  EXPECT_EQ(mgr->SinkCount(), 1u);
  heard.clear();
  // The hook captured the second sink, which has been let go by now. Left in place, the next event
  // would pass RemoveSink a stale pointer.
  first->on_state = nullptr;
  mgr->RoomLogic_OnStateChanged(1, 2);
  EXPECT_EQ(heard, std::vector<std::string>{"first:state2"});
  mgr->Release();
  first->Release();
}

// A plain class with no sink base: events get here through member function pointers given to the
// hook calls, so a host implements just what it wants to hear.
struct SinkHost {
  // Packs both states into one number, so a change from 1 to 2 is stored as 12. This stays
  // unambiguous as long as the new state is below 10.
  void OnState(uint32_t old_state, uint32_t new_state) { states.push_back(old_state * 10 + new_state); }
  // Copies by length instead of up to a terminator, so a report that contains zero bytes arrives
  // whole.
  void OnReport(const unsigned char* data, uint32_t length) { reports.emplace_back(reinterpret_cast<const char*>(data), length); }
  std::vector<uint32_t> states;
  std::vector<std::string> reports;
};

TEST(SessionSinkTest, OnlyHookedEventsReachTheHostAndNoneAfterItCleared) {
  SinkHost host;
  auto* sink = new CAVGSessionSink<SinkHost>(&host);
  sink->RoomLogic_OnStateChanged(0, 1);
  EXPECT_TRUE(host.states.empty()) << "no hook: nothing";
  sink->Hook_RoomLogic_OnStateChanged(&SinkHost::OnState);
  sink->RoomLogic_OnStateChanged(1, 2);
  sink->RoomLogic_OnConnectBreakup();  // not hooked
  EXPECT_EQ(host.states, std::vector<uint32_t>{12});
  // The hook is still set after this, but the host is detached. The change from 2 to 3 would have
  // added 23 to the list, which stays at the single 12.
  sink->ClearHost();
  sink->RoomLogic_OnStateChanged(2, 3);
  EXPECT_EQ(host.states, std::vector<uint32_t>{12});
  sink->Release();

  auto* reporter = new CAVGQualityStatisticsReporter<SinkHost>(&host);
  reporter->Hook_OnReport(&SinkHost::OnReport);
  const unsigned char bytes[] = {0x08, 0x01, 0x00};
  reporter->OnReport(bytes, sizeof bytes);
  // The explicit length 3 matters: built from the literal alone, the string would stop at the zero
  // byte and hold two characters, while the report carries three.
  EXPECT_EQ(host.reports, std::vector<std::string>{std::string("\x08\x01\x00", 3)});
  reporter->Release();
}

// --- the room ----------------------------------------------------------------------

// A room logic whose state the test sets; it notes the member fetch.
class StateRoomLogic : public roomtest::IdleRoomLogic {
 public:
  uint32_t GetRoomState() override { return state; }
  // Records the period and limit and starts no timer, so a test can tell both whether the member
  // fetch was asked for and with which values.
  bool SetFetchAllTimer(uint32_t period, uint32_t limit) override {
    fetch_timers.emplace_back(period, limit);
    return true;
  }
  uint32_t state = kRoomStateIdle;
  std::vector<std::pair<uint32_t, uint32_t>> fetch_timers;
};

// A session that keeps what the room asks of it; a close is answered as
// an idle room answers it (with the given value) on a later turn.
class ScriptedSession : public CAVGSession {
 public:
  // The session owns one reference to its room logic from construction to destruction.
  // GetRoomLogic adds another for each caller, which the caller has to release.
  ScriptedSession() : room(new StateRoomLogic()) {}
  ~ScriptedSession() override { room->Release(); }
  void SetAudioCategory(int32_t category, int32_t flag) override {
    categories.emplace_back(category, flag);
    CAVGSession::SetAudioCategory(category, flag);
  }
  // Counts the call and leaves out the base class, so no media engine is started in these tests.
  // SetAudioCategory, by contrast, does pass its call on.
  void InitMediaEngine() override { ++media_starts; }
  // Stands in for sending the request: it copies what the room passed and keeps the callback for
  // Answer. A session that already has a room refuses, as does one with refuse_request set. The
  // counter goes up before that check, so refused requests count too.
  bool Request(uint32_t room_id, const tagAVGServerAddr* servers, uint32_t count, tagAVGAbilityOption* ability,
               const uint8_t* key, uint32_t key_length, IAVGRoomRequestCallback* callback, uint32_t last) override {
    ++requests;
    if (has_room || refuse_request) return false;
    request_room_id = room_id;
    // The servers, text and key are copied out because the pointers belong to the caller and the
    // tests read the values after EnterRoom has returned.
    this->servers.assign(servers, servers + count);
    ability_flags = ability->dwFlag;
    ability_peer = ability->general.cPeer;
    tag_bi_str text;
    text = ability->strText12;
    // GetStr may give null for an absent string, and assigning null to a std::string is not
    // allowed, so that case is stored as empty text.
    ability_text = text.GetStr() ? text.GetStr() : "";
    this->key.assign(reinterpret_cast<const char*>(key), key_length);
    video_recv_mode = last;
    request_callback = callback;
    has_room = true;
    // Acceptance moves the room logic to requesting. Answer does not move it any further, so a
    // test that needs the room to be entered sets kRoomStateInRoom itself.
    room->state = kRoomStateRequesting;
    return true;
  }
  // Notes the reason first, so the close is visible even when no answer follows. Without a
  // callback, or with answer_closes off, the note is all that happens.
  void Close(uint32_t reason, IAVGRoomQuitCallback* callback) override {
    closes.push_back(reason);
    if (!callback || !answer_closes) return;
    CScopePtr<IAVGRoomQuitCallback> held(callback);
    // Answering through the main loop means the callback can't run inside the room's own Close
    // call. The captured pointer holds a reference until the posted task has run, and the reason
    // comes back as the result.
    plat::MainLoop::main().post([held, reason] { held->OnCallback(static_cast<int32_t>(reason), nullptr, 0); });
  }
  // Before a request is accepted there is no room logic: the answer is false and the out pointer
  // is left untouched, so callers must check the result before using it.
  bool GetRoomLogic(ICoreRoomLogic** out) override {
    if (!has_room) return false;
    room->AddRef();
    *out = room;
    return true;
  }
  bool QueryCoreAudioLogic(CAVGAudioLogic** out) override { return GetCoreAudioLogic(out); }
  bool QueryCoreVideoLogic(CAVGVideoLogic** out) override { return GetCoreVideoLogic(out); }

  // Answers the kept request.
  void Answer(int32_t result, tagCsCmdDataReply* reply, uint32_t room_id,
              const std::vector<Cs0x109_0x10A::tagUserEntry>& entries = {}) {
    // A failed ASSERT returns from this helper, not from the test that called it. It prevents a
    // call through a null callback when no request was accepted.
    ASSERT_TRUE(request_callback);
    request_callback->OnCallback(result, reply, room_id, false, 0, entries);
  }

  StateRoomLogic* room;
  bool has_room = false;
  bool refuse_request = false;
  bool answer_closes = true;
  int requests = 0;
  int media_starts = 0;
  // Starts at a value other than 0, so the test that expects room id 0 proves that Request really
  // wrote it.
  uint32_t request_room_id = 99;
  std::vector<tagAVGServerAddr> servers;
  uint32_t ability_flags = 0;
  uint32_t ability_peer = 0;
  std::string ability_text;
  std::string key;
  uint32_t video_recv_mode = 0;
  std::vector<std::pair<int32_t, int32_t>> categories;
  std::vector<uint32_t> closes;
  CScopePtr<IAVGRoomRequestCallback> request_callback;
};

class RoomRecordingDelegate : public AVRoomMulti::Delegate {
 public:
  void OnEnterRoomComplete(int32_t result) override { enters.push_back(result); }
  void OnExitRoomComplete(int32_t result) override { exits.push_back(result); }
  std::vector<int32_t> enters;
  std::vector<int32_t> exits;
};

// A reply record with the server's code, or none.
tagCsCmdDataReply* ReplyWith(bool with_reply, int32_t server_code, uint16_t sub_cmd) {
  if (!with_reply) return nullptr;
  auto* reply = new tagCsCmdDataReply(sub_cmd);
  // The cast keeps the bit pattern: -11 is stored as 0xFFFFFFF5 and reads as -11 again once
  // converted back to a signed value. The caller must release the returned record.
  reply->nResult = static_cast<uint32_t>(server_code);
  return reply;
}

class RoomTest : public MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    CreateAVMultiAppInfo(&app_info_);
    app_info_->SetServiceType(7);
    session_ = new ScriptedSession();
    info_.key = "room-key";
    info_.int_server_list = {{0x0100007F, 4000, true}, {0x0200007F, 4001, false}};
    info_.audio_category = 2;
    room_info_.relation_id = 12345;
    room_info_.video_recv_mode = 0;
    room_ = std::make_unique<AVRoomMultiImpl>(app_info_, nullptr);
  }
  // The order matters. The room goes first, then the loop is drained so that answers already
  // posted run while the session still exists, and then the session and app info are released. The
  // network type lives in a shared instance, so it is reset to keep one test's value out of the
  // next.
  void TearDown() override {
    room_.reset();
    plat::MainLoop::main().runUntilIdle();
    session_->Release();
    app_info_->Release();
    CNetTrafficStatistics::Instance()->SetApnType(0);
    MainThreadTest::TearDown();
  }
  // Initialised and requested, the room logic in the room.
  void Enter() {
    ASSERT_TRUE(room_->Init(info_, session_));
    ASSERT_EQ(room_->EnterRoom(&delegate_, &room_info_), AV_OK);
    // Result 0 without a reply record is the plain success case. The delegate hears of it inside
    // this call, so no loop turn is needed before the check below.
    session_->Answer(0, nullptr, 321);
    session_->room->state = kRoomStateInRoom;
    ASSERT_EQ(delegate_.enters, std::vector<int32_t>{AV_OK});
  }

  CAVMultiAppInfo* app_info_ = nullptr;
  ScriptedSession* session_ = nullptr;
  InfoForEnterRoom info_;
  RoomInfoInternal room_info_;
  RoomRecordingDelegate delegate_;
  std::unique_ptr<AVRoomMultiImpl> room_;
};

TEST_F(RoomTest, InitAdoptsTheSessionOnceAndGivesItTheAudioCategory) {
  EXPECT_FALSE(room_->Init(info_, nullptr)) << "no session";
  EXPECT_FALSE(room_->IsInited());
  ASSERT_TRUE(room_->Init(info_, session_));
  // The 2 comes from the info's audio category; the flag that goes with it is 0.
  EXPECT_EQ(session_->categories, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}}));
  EXPECT_EQ(session_->media_starts, 1);

  auto* other = new ScriptedSession();
  InfoForEnterRoom other_info;
  other_info.key = "other";
  EXPECT_TRUE(room_->Init(other_info, other)) << "a second Init answers true";
  EXPECT_EQ(room_->GetSession(), session_) << "and keeps the first session";
  EXPECT_EQ(room_->GetInfoForEnterRoom().key, "room-key");
  EXPECT_EQ(other->media_starts, 0);
  other->Release();

  room_->Uninit();
  EXPECT_FALSE(room_->IsInited());
  // Lines are captured from here on, after the first Uninit, so the single count belongs to the
  // Uninit of a room that is no longer initialised.
  roomtest::WriterLines lines;
  room_->Uninit();
  EXPECT_EQ(lines.count("AV_ERR_ROOM_NOT_INITED."), 1);
}

TEST_F(RoomTest, EnterRefusals) {
  roomtest::WriterLines lines;
  EXPECT_EQ(room_->EnterRoom(&delegate_, &room_info_), AV_ERR_FAILED) << "before Init";
  ASSERT_TRUE(room_->Init(info_, session_));
  // Taken after the refusal before Init, so that the loop below looks only at lines written for
  // the two calls with a null argument.
  const size_t before = lines.all().size();
  EXPECT_EQ(room_->EnterRoom(nullptr, &room_info_), AV_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(room_->EnterRoom(&delegate_, nullptr), AV_ERR_INVALID_ARGUMENT);
  // The entry line is written, no refusal line.
  for (size_t i = before; i < lines.all().size(); ++i) {
    EXPECT_EQ(lines.all()[i].find("ERROR"), std::string::npos) << lines.all()[i];
  }

  // Setting the flag by hand makes the room logic available without a request, and also makes
  // Request refuse. The first three cases stop at the state check; the fourth gets past it and
  // meets that refusal.
  session_->has_room = true;
  const struct {
    uint32_t state;
    int32_t code;
  } cases[] = {{kRoomStateRequesting, AV_ERR_REPEATED_OPERATION},
               {kRoomStateInRoom, AV_ERR_HAS_IN_THE_STATE},
               {kRoomStateQuitting, AV_ERR_EXCLUSIVE_OPERATION},
               // State 2 passes the room's checks; the session refuses.
               {kRoomStateAccepting, AV_ERR_FAILED}};
  for (const auto& c : cases) {
    session_->room->state = c.state;
    EXPECT_EQ(room_->EnterRoom(&delegate_, &room_info_), c.code) << "room logic state " << c.state;
  }
  // One line for four attempts: only the accepting case got as far as the session. The refusals
  // are reported through the return code, and the delegate hears nothing.
  EXPECT_EQ(lines.count("ERROR. request to enter room failed."), 1);
  EXPECT_TRUE(delegate_.enters.empty());
}

TEST_F(RoomTest, TheRequestCarriesTheServersKeyAndAbility) {
  // Must be set before EnterRoom, which derives the peer class in the ability from the current
  // network type.
  CNetTrafficStatistics::Instance()->SetApnType(11);
  room_info_.video_recv_mode = 1;
  ASSERT_TRUE(room_->Init(info_, session_));
  ASSERT_EQ(room_->EnterRoom(&delegate_, &room_info_), AV_OK);
  // The request goes out with room id 0; the actual id arrives with the answer, as the 321 in
  // Enter does.
  EXPECT_EQ(session_->request_room_id, 0u);
  ASSERT_EQ(session_->servers.size(), 2u);
  EXPECT_EQ(session_->servers[0].dwIP, 0x0100007Fu);
  EXPECT_EQ(session_->servers[0].wPort, 4000);
  EXPECT_EQ(session_->servers[0].cTcp, 1);
  EXPECT_EQ(session_->servers[1].cTcp, 0);
  EXPECT_EQ(session_->key, "room-key");
  EXPECT_EQ(session_->video_recv_mode, 1u);
  EXPECT_TRUE(session_->ability_flags & 0x1000u);
  EXPECT_EQ(session_->ability_peer, 4u) << "network type 11 is class 4";
  EXPECT_EQ(session_->ability_text, corvane::av::GetSDKVersionString()) << "service type 7 adds the version";
  EXPECT_EQ(room_->GetDelegate(), &delegate_);
}

TEST(RoomPeerClassTest, NetworkTypesMapToTheirClass) {
  // The index is the network type: 0 gives 0, 1 gives 1, 2 to 7 give 3, 8 to 10 give 2, and 11 to
  // 13 give 4. Values outside the table, on either side, fall back to 0.
  const uint32_t expected[] = {0, 1, 3, 3, 3, 3, 3, 3, 2, 2, 2, 4, 4, 4};
  for (int32_t t = 0; t < 14; ++t) EXPECT_EQ(AVRoomMultiImpl::PeerClassOf(t), expected[t]) << t;
  EXPECT_EQ(AVRoomMultiImpl::PeerClassOf(14), 0u);
  EXPECT_EQ(AVRoomMultiImpl::PeerClassOf(-1), 0u);
}

TEST_F(RoomTest, ASuccessfulRequestStoresTheRoomAndStartsTheChecks) {
  Enter();
  EXPECT_EQ(app_info_->GetRoomId(), 321u);
  EXPECT_EQ(room_->GetRoomId(), 321u);
  // Exactly one fetch was asked for, with period 20000 and limit 3. A second start would show up
  // as another pair.
  EXPECT_EQ(session_->room->fetch_timers, (std::vector<std::pair<uint32_t, uint32_t>>{{20000, 3}}));
  CAVGAudioLogic* audio = nullptr;
  ASSERT_TRUE(session_->QueryCoreAudioLogic(&audio));
  EXPECT_EQ(audio->SpeakingLimit(), 3u);
  EXPECT_TRUE(audio->IsCheckTimerRunning());
  audio->SetSpeakingCheck(0, 0);
  audio->Release();
  EXPECT_TRUE(session_->closes.empty());
}

TEST_F(RoomTest, AServerCodeMappedToSuccessEntersWithoutTheChecks) {
  ASSERT_TRUE(room_->Init(info_, session_));
  ASSERT_EQ(room_->EnterRoom(&delegate_, &room_info_), AV_OK);
  tagCsCmdDataReply* reply = ReplyWith(true, -1, 0x10A);
  // The result is 0 but the reply carries code -1. The delegate still gets AV_OK, yet the steps
  // that follow a success without a reply are left out: no stored room id and no member fetch.
  session_->Answer(0, reply, 321);
  reply->Release();
  EXPECT_EQ(delegate_.enters, std::vector<int32_t>{AV_OK});
  EXPECT_EQ(app_info_->GetRoomId(), 0u) << "the room id is not stored";
  EXPECT_TRUE(session_->room->fetch_timers.empty());
}

TEST_F(RoomTest, AFailedRequestClosesTheSessionAndReportsThroughTheQuit) {
  // A server code in the reply takes precedence over the result: -11 gives the same error with
  // result 0 and with -1. Without a reply, -1 means failure, while -2 and 7 both end as a
  // time-out.
  const struct {
    int32_t result;
    bool with_reply;
    int32_t server_code;
    int32_t expected;
  } cases[] = {
      {0, true, -11, AV_ERR_SERVER_10010},
      {0, true, 5, AV_ERR_SERVER_FAILED},
      {-1, false, 0, AV_ERR_FAILED},
      {-1, true, -11, AV_ERR_SERVER_10010},
      {-2, false, 0, AV_ERR_TIMEOUT},
      {7, false, 0, AV_ERR_TIMEOUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "result " << c.result << ", code " << c.server_code);
    // Each case needs a fresh session, because one that has accepted a request refuses the next.
    // The inner block destroys the room before its delegate and before the session is released.
    auto* session = new ScriptedSession();
    RoomRecordingDelegate delegate;
    {
      AVRoomMultiImpl room(app_info_, nullptr);
      ASSERT_TRUE(room.Init(info_, session));
      ASSERT_EQ(room.EnterRoom(&delegate, &room_info_), AV_OK);
      tagCsCmdDataReply* reply = ReplyWith(c.with_reply, c.server_code, 0x10A);
      session->Answer(c.result, reply, 0);
      if (reply) reply->Release();
      EXPECT_TRUE(delegate.enters.empty()) << "not directly: through the quit";
      EXPECT_EQ(session->closes, std::vector<uint32_t>{static_cast<uint32_t>(c.expected)});
      // The scripted close posts its answer, so the loop has to run before the delegate hears the
      // code that was passed to Close.
      ASSERT_TRUE(Pump([&] { return !delegate.enters.empty(); }));
      EXPECT_EQ(delegate.enters, std::vector<int32_t>{c.expected});
      EXPECT_EQ(room.GetDelegate(), &delegate) << "the delegate is not cleared";
      EXPECT_TRUE(session->room->fetch_timers.empty());
    }
    session->Release();
  }
}

TEST_F(RoomTest, ExitOutsideTheRoomIs1201) {
  ASSERT_TRUE(room_->Init(info_, session_));
  EXPECT_EQ(room_->ExitRoom(0), AV_ERR_ROOM_NOT_EXIST) << "no room logic";
  // The accepted request makes the room logic available, so the refusals below come from its state
  // and not from its absence as above.
  ASSERT_EQ(room_->EnterRoom(&delegate_, &room_info_), AV_OK);
  for (uint32_t state : {kRoomStateIdle, kRoomStateRequesting, kRoomStateAccepting, kRoomStateQuitting}) {
    session_->room->state = state;
    EXPECT_EQ(room_->ExitRoom(0), AV_ERR_ROOM_NOT_EXIST) << "state " << state;
  }
  EXPECT_TRUE(session_->closes.empty());
}

TEST_F(RoomTest, ExitReasons1005And10003CloseAtOnce) {
  // The two listed error reasons close with mode 2. Reason 0 and a reason without special
  // treatment, such as 7, close with mode 0.
  const struct {
    int32_t reason;
    uint32_t mode;
  } cases[] = {{0, 0}, {AV_ERR_TIMEOUT, 2}, {AV_ERR_SERVER_NO_PERMISSION, 2}, {7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    auto* session = new ScriptedSession();
    RoomRecordingDelegate delegate;
    {
      AVRoomMultiImpl room(app_info_, nullptr);
      ASSERT_TRUE(room.Init(info_, session));
      ASSERT_EQ(room.EnterRoom(&delegate, &room_info_), AV_OK);
      session->Answer(0, nullptr, 5);
      session->room->state = kRoomStateInRoom;
      // Keeps the close unanswered, so the test sees just the mode and the return code. ExitRoom
      // answers AV_OK once the close is asked for, before any outcome is known.
      session->answer_closes = false;
      ASSERT_EQ(room.ExitRoom(c.reason), AV_OK);
      EXPECT_EQ(session->closes, std::vector<uint32_t>{c.mode});
      EXPECT_TRUE(delegate.exits.empty()) << "the quit's answer reports";
    }
    session->Release();
  }
}

// The quit's own outcomes, through the callback the session was handed.
class QuitCapture : public ScriptedSession {
 public:
  // Keeps the callback and posts nothing, so the test decides when the quit is answered, with
  // which result, and how many times.
  void Close(uint32_t reason, IAVGRoomQuitCallback* callback) override {
    closes.push_back(reason);
    quit = callback;
  }
  CScopePtr<IAVGRoomQuitCallback> quit;
};

TEST_F(RoomTest, TheQuitOutcomeReachesTheDelegateOnce) {
  // With reason 0 the outcome comes from the reply's code or the result: -1 becomes
  // AV_ERR_SERVER_FAILED, where a failed enter without a reply gives AV_ERR_FAILED. The last row
  // shows that a reason passed to ExitRoom is reported even though the result is 0.
  const struct {
    int32_t reason;
    int32_t result;
    bool with_reply;
    int32_t server_code;
    int32_t expected;
  } cases[] = {
      {0, 0, false, 0, AV_OK},
      {0, 0, true, -11, AV_ERR_SERVER_10010},
      {0, -1, false, 0, AV_ERR_SERVER_FAILED},
      {0, -2, false, 0, AV_ERR_TIMEOUT},
      {AV_ERR_TIMEOUT, -2, false, 0, AV_ERR_TIMEOUT},
      {AV_ERR_SERVER_NO_PERMISSION, 0, false, 0, AV_ERR_SERVER_NO_PERMISSION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "reason " << c.reason << ", result " << c.result);
    auto* session = new QuitCapture();
    RoomRecordingDelegate delegate;
    {
      AVRoomMultiImpl room(app_info_, nullptr);
      ASSERT_TRUE(room.Init(info_, session));
      ASSERT_EQ(room.EnterRoom(&delegate, &room_info_), AV_OK);
      session->Answer(0, nullptr, 5);
      session->room->state = kRoomStateInRoom;
      ASSERT_EQ(room.ExitRoom(c.reason), AV_OK);
      ASSERT_TRUE(session->quit);
      tagCsCmdDataReply* reply = ReplyWith(c.with_reply, c.server_code, 0x12);
      session->quit->OnCallback(c.result, reply, 5);
      EXPECT_EQ(delegate.exits, std::vector<int32_t>{c.expected});
      // The exit clears the delegate as it reports, unlike a failed enter, which keeps it.
      EXPECT_EQ(room.GetDelegate(), nullptr);
      // A late answer (the server's, after a close at once) finds no
      // delegate.
      session->quit->OnCallback(0, reply, 5);
      EXPECT_EQ(delegate.exits.size(), 1u);
      if (reply) reply->Release();
    }
    // After the room is gone its adapters do nothing.
    session->quit->OnCallback(0, nullptr, 5);
    // The session still holds the callback after the room's destruction, so calling it is valid.
    // The unchanged count shows that it no longer reaches the delegate.
    EXPECT_EQ(delegate.exits.size(), 1u);
    session->Release();
  }
}

}  // namespace
}  // namespace avclienttest
