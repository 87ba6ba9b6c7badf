// The room's change of authority with a scripted app logic and session
// (the state machine, the redirect timer under a manual clock, the pushes
// and the redirect), the control role and the AV state, and the quality
// getters, statistics and local frame hand-over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppLogic.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXRoom.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatisticsRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGChangeAVAbilityHandler.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicTypes.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/net/WifiNetwork.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/IdleRoomLogic.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace avclienttest {
namespace {

using corvane::av::AVRoomMultiImpl;
using corvane::av::InfoForEnterRoom;
using corvane::av::RoomInfoInternal;

// Accepts requests without answering them. It keeps one reference to the latest callback of each
// sort, so that a test can answer later, from the thread and with the result it chooses.
class AuthorityRoomLogic : public roomtest::IdleRoomLogic {
 public:
  ~AuthorityRoomLogic() override {
    if (ability_callback) ability_callback->Release();
    if (state_callback) state_callback->Release();
  }
  // Read afresh on each call, so a test moves the room between states just by assigning the field.
  uint32_t GetRoomState() override { return state; }
  bool ChangeAVAbility(tagAVGAbilityOption*, IAVGChangeAVAbilityCallback* callback) override {
    ++ability_changes;
    if (!accept) return false;
    // The new callback gets its reference before the old one is released. In the other order,
    // passing the same object twice could destroy it in between.
    callback->AddRef();
    if (ability_callback) ability_callback->Release();
    ability_callback = callback;
    return true;
  }
  bool ChangeAVState(uint32_t av_state, IAVGChangeAVStateCallback* callback) override {
    // Recorded before the accept check, so a refused request appears in the list too.
    av_states.push_back(av_state);
    if (!accept) return false;
    callback->AddRef();
    if (state_callback) state_callback->Release();
    state_callback = callback;
    return true;
  }
  bool GetQualityParam(tagAVGRoomQualityParam* out) override {
    *out = quality;
    return true;
  }
  // Copies the structure but not the lists its pointers name. A test that fills pListA or pListB
  // has to keep those arrays alive while the room reads them.
  bool GetHelloStat(tagAVGRoomHelloStat* out) override {
    *out = hello;
    return true;
  }
  void SetApnType(int32_t type) override { apn_types.push_back(type); }
  uint32_t state = kRoomStateInRoom;
  // While false, the requests are refused and no callback is kept; an earlier callback stays where
  // it is.
  bool accept = true;
  int ability_changes = 0;
  std::vector<uint32_t> av_states;
  std::vector<int32_t> apn_types;
  IAVGChangeAVAbilityCallback* ability_callback = nullptr;
  IAVGChangeAVStateCallback* state_callback = nullptr;
  tagAVGRoomQualityParam quality;
  tagAVGRoomHelloStat hello;
};

// One recorded redirect call. The servers and the key are copied out of the pointer arguments, so
// they can be checked after the call has returned.
struct Redirect {
  uint32_t room_id;
  std::vector<tagAVGServerAddr> servers;
  std::string key;
};

class AuthoritySession : public CAVGSession {
 public:
  AuthoritySession() : room(new AuthorityRoomLogic()) {}
  // Gives up the session's own reference to the room logic; those handed out by GetRoomLogic
  // belong to their callers.
  ~AuthoritySession() override { room->Release(); }
  void InitMediaEngine() override {}
  // Reports success without keeping the callback, so entering a room starts but is never answered.
  // The fixtures therefore set the in-room state by hand.
  bool Request(uint32_t, const tagAVGServerAddr*, uint32_t, tagAVGAbilityOption*, const uint8_t*, uint32_t,
               IAVGRoomRequestCallback*, uint32_t) override {
    return true;
  }
  bool GetRoomLogic(ICoreRoomLogic** out) override {
    // The caller receives a reference of its own and has to release it.
    room->AddRef();
    *out = room;
    return true;
  }
  bool QueryCoreAudioLogic(CAVGAudioLogic** out) override { return GetCoreAudioLogic(out); }
  bool QueryCoreVideoLogic(CAVGVideoLogic** out) override { return GetCoreVideoLogic(out); }
  bool RoomRedirect(uint32_t room_id, const tagAVGServerAddr* servers, uint32_t count, tagAVGAbilityOption*,
                    const uint8_t* key, uint32_t key_length) override {
    // The key is built from its length, not as a C string, so it may hold zero bytes.
    redirects.push_back({room_id, std::vector<tagAVGServerAddr>(servers, servers + count),
                         std::string(reinterpret_cast<const char*>(key), key_length)});
    return true;
  }
  void FillEngineConnectStat() override {}
  void FillEngineAudioQualityRate() override {}
  AuthorityRoomLogic* room;
  std::vector<Redirect> redirects;
};

// An app logic whose commands the test answers.
class ScriptedAppLogic : public IAVMultiAppLogic {
 public:
  ~ScriptedAppLogic() override {
    if (authority) authority->Release();
    if (enter) enter->Release();
  }
  // Refuses, because the tests go through ReEnterRoom and ChangeAuthority only.
  bool EnterRoom(uint64_t, const tag_bi_buf&, const tag_bi_buf&, bool, AVMulti::App::IEnterRoomCallback*) override {
    return false;
  }
  bool ReEnterRoom(const tag_bi_buf& payload, AVMulti::App::IEnterRoomCallback* callback) override {
    // The push payload is recorded as it arrived, so a test can tell from this list whether a push
    // was forwarded or dropped.
    payloads.emplace_back(reinterpret_cast<const char*>(payload.GetBuf()), payload.GetSize());
    callback->AddRef();
    if (enter) enter->Release();
    enter = callback;
    return true;
  }
  bool ChangeAuthority(uint64_t bits, const tag_bi_buf& buffer, AVMulti::App::IChangeAuthorityCallback* callback)
      override {
    // Counted and stored before the accept check, so what a refused change carried can still be
    // read.
    ++changes;
    last_bits = bits;
    last_buffer.assign(reinterpret_cast<const char*>(buffer.GetBuf()), buffer.GetSize());
    if (!accept) return false;
    callback->AddRef();
    if (authority) authority->Release();
    authority = callback;
    return true;
  }
  // Needs an accepted ChangeAuthority before it, since there is no callback to answer otherwise.
  // The callback stays held after the answer, until the next accepted change replaces it.
  void Answer(uint32_t send_result, uint32_t server_code) { authority->OnCompelete(send_result, server_code); }
  // Answers the latest ReEnterRoom, so a push has to have been forwarded first. An empty list is
  // passed as a null pointer with count 0. The count is a single byte, which limits a list to 255
  // entries.
  void Servers(uint32_t result, std::vector<AVMulti::App::tagRoomServerEntry> servers, const std::string& key) {
    tag_bi_buf k;
    k.SetBuf(key.data(), static_cast<uint32_t>(key.size()));
    enter->OnCompelete(result, &k, static_cast<uint8_t>(servers.size()), servers.empty() ? nullptr : servers.data());
  }
  bool accept = true;
  int changes = 0;
  uint64_t last_bits = 0;
  std::string last_buffer;
  std::vector<std::string> payloads;
  AVMulti::App::IChangeAuthorityCallback* authority = nullptr;
  AVMulti::App::IEnterRoomCallback* enter = nullptr;
};

// Lines that hold `text` anywhere.
int Containing(const roomtest::WriterLines& lines, const std::string& text) {
  // Counts lines, not occurrences: a line with the text in two places adds one.
  int n = 0;
  for (const std::string& line : lines.all())
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

// Collects the completion codes in order. Done has the plain function form the room calls, and the
// object itself travels as the custom data, so it has to outlive every pending request.
struct Completions {
  std::vector<int32_t> codes;
  static void Done(int32_t code, void* data) { static_cast<Completions*>(data)->codes.push_back(code); }
};

class AuthorityTest : public MainThreadTest {
 protected:
  // The scoped clock is built from clock_, so clock_ has to be declared before it: members are
  // built in the order of their declaration.
  AuthorityTest() : clock_(std::make_shared<plat::ManualClock>()), scoped_(clock_) {}
  void SetUp() override {
    MainThreadTest::SetUp();
    CAVIdentifierMap::GetInstance()->Clear();
    CreateAVMultiAppInfo(&app_info_);
    session_ = new AuthoritySession();
    app_logic_ = new ScriptedAppLogic();
    corvane::av::AVContext::Config config;
    config.sdk_app_id = 1400;
    config.identifier = "me";
    context_ = std::make_unique<corvane::av::AVContextIOS>(config);
    // The scripted app logic and the started and entered states are put into the context directly,
    // so no login or network is needed.
    context_->SetAppLogicForTesting(app_logic_);
    context_->SetContextStateForTesting(corvane::av::CONTEXT_STATE_STARTED);
    context_->SetRoomState(corvane::av::ROOM_STATE_ENTERED);
    room_ = std::make_unique<AVRoomMultiImpl>(app_info_, context_.get());
    ASSERT_TRUE(room_->Init(InfoForEnterRoom(), session_));
    context_->SetRoomMultiForTesting(room_.get());
    RoomInfoInternal info;
    info.room_type = 2;
    // The room logic reports idle while EnterRoom runs and in-room afterwards. The session never
    // answers the request, so this assignment takes the place of the answer, and the changes under
    // test need that state.
    session_->room->state = kRoomStateIdle;
    ASSERT_EQ(room_->EnterRoom(&delegate_, &info), AV_OK);
    session_->room->state = kRoomStateInRoom;
  }
  void TearDown() override {
    // The context's pointer to the room is cleared before the room goes, and the room goes before
    // the context it was built with. Otherwise one of them would be left with a dangling pointer.
    context_->SetRoomMultiForTesting(nullptr);
    room_.reset();
    context_->SetAppLogicForTesting(nullptr);
    context_->SetContextStateForTesting(corvane::av::CONTEXT_STATE_STOPPED);
    context_->SetRoomState(corvane::av::ROOM_STATE_NONE);
    context_.reset();
    // Runs what is still posted to the main loop while the scripted objects exist; their
    // references are given up only after that.
    plat::MainLoop::main().runUntilIdle();
    app_logic_->Release();
    session_->Release();
    app_info_->Release();
    CAVIdentifierMap::GetInstance()->Clear();
    MainThreadTest::TearDown();
  }
  // Moves the clock, lets the timer thread run what came due and the main
  // loop what that posted.
  void Pass(int64_t ms) {
    // The order matters: the clock makes a timer due, settling lets the timer thread run it, and
    // only then does the main loop have the posted work to run. A failed assertion here leaves
    // only this helper, not the calling test.
    clock_->advance(plat::millis(ms));
    ASSERT_TRUE(xptasktest::settle(task_.GetTask()));
    plat::MainLoop::main().runUntilIdle();
  }
  // The usual request of these tests: bits 0x3 and a four-byte buffer. Results arrive in done_,
  // which is separate from the code returned here.
  int32_t Change() { return room_->ChangeAuthority(0x3, "AUTH", &Completions::Done, &done_); }
  // Calls the room's handler straight away on the calling thread, so a test picks the thread by
  // where it calls Push. The payload is four bytes without the terminating zero.
  void Push(uint32_t type) {
    tag_bi_buf payload;
    payload.SetBuf("PUSH", 4);
    room_->RoomLogic_OnIpRedirect(payload, type, 0);
  }

  std::shared_ptr<plat::ManualClock> clock_;
  plat::ScopedClock scoped_;
  CWorkTaskHelp task_{kWorkTaskDefault};
  CAVMultiAppInfo* app_info_ = nullptr;
  AuthoritySession* session_ = nullptr;
  ScriptedAppLogic* app_logic_ = nullptr;
  corvane::av::AVRoomMulti::Delegate delegate_;
  std::unique_ptr<corvane::av::AVContextIOS> context_;
  std::unique_ptr<AVRoomMultiImpl> room_;
  Completions done_;
};

// The server's code is negative but travels as an unsigned number, so -100 arrives as 4294967196.
constexpr uint32_t kNeedRedirect = static_cast<uint32_t>(-100);

TEST_F(AuthorityTest, ANeedForRedirectWithoutPushFailsAfter2000ms) {
  ASSERT_EQ(Change(), AV_OK);
  EXPECT_EQ(app_logic_->last_bits, 0x3u);
  EXPECT_EQ(app_logic_->last_buffer, "AUTH");
  EXPECT_EQ(Change(), AV_ERR_FAILED) << "one change at a time";
  // Sending succeeded (0), but the server wants a redirect first. The change stays open in state
  // 2, and the timer limits the wait for the push.
  app_logic_->Answer(0, kNeedRedirect);
  EXPECT_EQ(room_->GetChangeAuthorityState(), 2u);
  EXPECT_TRUE(room_->HasRedirectTimer());
  // One millisecond short of the limit, so nothing may complete yet; the single step that follows
  // reaches 2000 exactly.
  Pass(1999);
  EXPECT_TRUE(done_.codes.empty());
  Pass(1);
  // The completion code 1 is AV_ERR_FAILED. The state is back at 0 and the timer is gone, so a new
  // change could start.
  EXPECT_EQ(done_.codes, std::vector<int32_t>{1});
  EXPECT_EQ(room_->GetChangeAuthorityState(), 0u);
  EXPECT_FALSE(room_->HasRedirectTimer());
}

TEST_F(AuthorityTest, APushBeforeTheAnswerStillRedirectsAndCompletesWith0) {
  ASSERT_EQ(Change(), AV_OK);
  // The push overtakes the answer. The change goes straight to state 3, waiting for the new
  // servers, and the payload has already been sent on.
  Push(1);
  EXPECT_EQ(room_->GetChangeAuthorityState(), 3u);
  EXPECT_EQ(app_logic_->payloads, std::vector<std::string>{"PUSH"});
  app_logic_->Answer(0, kNeedRedirect);
  EXPECT_EQ(room_->GetChangeAuthorityState(), 3u) << "the late answer leaves it";
  // With no timer started by the late answer, the 2000 ms limit cannot fail a redirect that is
  // already under way.
  EXPECT_FALSE(room_->HasRedirectTimer());
  AVMulti::App::tagRoomServerEntry server;
  server.dwIp = 0x0100007F;
  server.wPort = 9000;
  server.cIsTcp = 5;
  app_logic_->Servers(0, {server}, "NEWKEY");
  // State 4: the session has been asked to redirect, but its outcome is still open. The completion
  // therefore has to wait for the status call.
  EXPECT_EQ(room_->GetChangeAuthorityState(), 4u);
  ASSERT_EQ(session_->redirects.size(), 1u);
  EXPECT_EQ(session_->redirects[0].key, "NEWKEY");
  ASSERT_EQ(session_->redirects[0].servers.size(), 1u);
  EXPECT_EQ(session_->redirects[0].servers[0].wPort, 9000);
  EXPECT_EQ(session_->redirects[0].servers[0].cTcp, 1) << "any non-zero byte is TCP";
  EXPECT_TRUE(done_.codes.empty());
  // A first argument of 0 means the redirect worked, and only now does the change complete. The 7
  // beside it does not alter the result.
  room_->RoomLogic_OnIpRedirectStatus(0, 7);
  EXPECT_EQ(done_.codes, std::vector<int32_t>{0});
  EXPECT_EQ(room_->GetChangeAuthorityState(), 0u);
}

TEST_F(AuthorityTest, AServerPushWhileWaitingFailsTheChangeAndIsStillForwarded) {
  ASSERT_EQ(Change(), AV_OK);
  // A type-0 push ends the waiting change at once with 1, while a type-1 push belongs to the
  // change and carries it on.
  Push(0);
  EXPECT_EQ(done_.codes, std::vector<int32_t>{1});
  EXPECT_EQ(app_logic_->payloads.size(), 1u) << "forwarded";
  AVMulti::App::tagRoomServerEntry server;
  server.dwIp = 0x0100007F;
  server.wPort = 9001;
  // The answer with the servers still leads to a redirect, although the change that was waiting is
  // already over.
  app_logic_->Servers(0, {server}, "K");
  EXPECT_EQ(session_->redirects.size(), 1u) << "a redirect the server made";
  room_->RoomLogic_OnIpRedirectStatus(0, 0);
  // The size stays at 1: a successful status must not complete the failed change a second time.
  EXPECT_EQ(done_.codes.size(), 1u) << "needs no completion";
}

TEST_F(AuthorityTest, PushesAndStatusesOutsideAChange) {
  Push(1);
  EXPECT_TRUE(app_logic_->payloads.empty()) << "a type-1 push in state 0 is dropped";
  EXPECT_EQ(room_->GetChangeAuthorityState(), 0u);
  // A failed status with no change open must not report anything, nor move the state away from 0.
  room_->RoomLogic_OnIpRedirectStatus(1, 0);
  EXPECT_TRUE(done_.codes.empty());
  EXPECT_EQ(room_->GetChangeAuthorityState(), 0u);
  Push(9);
  EXPECT_TRUE(app_logic_->payloads.empty()) << "an unknown type";
}

TEST_F(AuthorityTest, AnswersAndRefusals) {
  // From a worker thread the push hops to the main thread.
  ASSERT_EQ(Change(), AV_OK);
  // The join makes sure the hop is posted before the checks. The payload list stays empty until
  // the main loop runs, which shows that nothing was forwarded on the worker thread.
  std::thread worker([&] { Push(1); });
  worker.join();
  EXPECT_TRUE(app_logic_->payloads.empty());
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(app_logic_->payloads.size(), 1u);
  // Ends the change although the result is 0, because there is no server to go to. The next
  // Change() is accepted, so the state was cleared as well.
  app_logic_->Servers(0, {}, "K");
  EXPECT_EQ(done_.codes, std::vector<int32_t>{1}) << "an empty server list fails";

  // Both numbers have to be 0 for success: a failed send (7, 0) and a server refusal (0, 5) each
  // complete with 1, and the original codes are not passed on.
  const struct {
    uint32_t send;
    uint32_t code;
    int32_t completion;
  } answers[] = {{0, 0, 0}, {7, 0, 1}, {0, 5, 1}};
  for (const auto& a : answers) {
    done_.codes.clear();
    ASSERT_EQ(Change(), AV_OK);
    app_logic_->Answer(a.send, a.code);
    EXPECT_EQ(done_.codes, std::vector<int32_t>{a.completion}) << a.send << " " << a.code;
  }

  // The app logic refuses to send. The error is returned directly, and the state must not stay in
  // the middle of a change or every later one would be refused.
  app_logic_->accept = false;
  EXPECT_EQ(Change(), AV_ERR_FAILED);
  EXPECT_EQ(room_->GetChangeAuthorityState(), 0u) << "back to 0";
  // The room logic has left the in-room state, and this is checked before the app logic is asked,
  // whose refusal would give AV_ERR_FAILED instead.
  session_->room->state = kRoomStateRequesting;
  EXPECT_EQ(Change(), AV_ERR_ROOM_NOT_EXIST);
}

TEST_F(AuthorityTest, TheLogHoldsTheBuffersLengthNeverItsBytes) {
  // Has to exist before the call, since it collects the lines written from here on.
  roomtest::WriterLines lines;
  ASSERT_EQ(room_->ChangeAuthority(1, "SECRET-TICKET", &Completions::Done, &done_), AV_OK);
  // SECRET-TICKET has 13 characters. The length is enough to trace a call, while the buffer is a
  // credential that has no place in a log.
  EXPECT_EQ(lines.count("ChangeAuthority auth_buffer length = 13"), 1);
  EXPECT_EQ(Containing(lines, "SECRET-TICKET"), 0);
}

TEST_F(AuthorityTest, TheControlRole) {
  int32_t from_worker = 0;
  // Unlike a push, this call does not hop to the main thread; it refuses on the spot. The result
  // is read only after the join.
  std::thread worker([&] { from_worker = room_->ChangeAVControlRole("r", &Completions::Done, &done_); });
  worker.join();
  EXPECT_EQ(from_worker, AV_ERR_NOT_IN_MAIN_THREAD);

  ASSERT_EQ(room_->ChangeAVControlRole("teacher", &Completions::Done, &done_), AV_OK);
  // The role is stored as soon as the request is accepted, before any answer has come.
  EXPECT_EQ(context_->GetRoomInfoInternal().av_control_role, "teacher") << "the encoding parameters follow it";
  EXPECT_EQ(room_->ChangeAVControlRole("again", &Completions::Done, &done_), AV_ERR_FAILED);
  // A failure without a server code.
  auto* reply = new tagCsCmdDataReply(0);
  // The reply names no server code (0) while the callback itself reports -1. The completion has to
  // be the general server failure, not the success that 0 would suggest.
  reply->nResult = 0;
  session_->room->ability_callback->OnCallback(-1, reply);
  EXPECT_EQ(done_.codes, std::vector<int32_t>{AV_ERR_SERVER_FAILED});
  ASSERT_EQ(room_->ChangeAVControlRole("teacher", &Completions::Done, &done_), AV_OK);
  // A failure with no reply object at all counts as a timeout, since the server said nothing.
  session_->room->ability_callback->OnCallback(5, nullptr);
  EXPECT_EQ(done_.codes.back(), AV_ERR_TIMEOUT);
  ASSERT_EQ(room_->ChangeAVControlRole("teacher", &Completions::Done, &done_), AV_OK);
  // Answers from another thread. The list keeps its two entries until the main loop runs, so the
  // completion is never called on the answering thread.
  std::thread answer([&] { session_->room->ability_callback->OnCallback(0, nullptr); });
  answer.join();
  EXPECT_EQ(done_.codes.size(), 2u) << "answered on the main thread";
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(done_.codes.back(), AV_OK);
  // The test made the reply and gives up its own reference once no callback needs it any more.
  reply->Release();

  // A refused request must clear its pending mark. Otherwise the accepted call that follows would
  // fail as a second change.
  session_->room->accept = false;
  EXPECT_EQ(room_->ChangeAVControlRole("x", &Completions::Done, &done_), AV_ERR_FAILED);
  session_->room->accept = true;
  EXPECT_EQ(room_->ChangeAVControlRole("x", &Completions::Done, &done_), AV_OK) << "nothing left pending";
  // The room logic still reports in-room here; the exiting state of the context is enough to
  // refuse.
  context_->SetRoomState(corvane::av::ROOM_STATE_EXITING);
  EXPECT_EQ(room_->ChangeAVControlRole("y", &Completions::Done, &done_), AV_ERR_ROOM_NOT_EXIST);
}

TEST_F(AuthorityTest, TheAVState) {
  // Drops stamps left by earlier tests, as the record is shared by the whole process.
  corvane::av::AVTimeRecord::DestroyInstance();
  // Moves off the start value so that a real stamp can be told from the 0 of a missing one. The
  // manual clock then stands still, which lets the stamps be compared for equality.
  clock_->advance(plat::millis(25));
  const uint32_t now = static_cast<uint32_t>(xp_gettickcount());
  ASSERT_EQ(room_->ChangeAVState(3), AV_OK);
  EXPECT_EQ(session_->room->av_states, std::vector<uint32_t>{3});
  auto* reply = new Cs0x25_0x26::tagDataReply();
  reply->nResult = 0;
  // The successful answer arrives for state 3, and both stamps, 701 and 703, carry the current
  // tick.
  session_->room->state_callback->OnCallback(0, reply, 3, 3);
  EXPECT_EQ(corvane::av::AVTimeRecord::GetInstance()->GetTime(700, 701), now);
  EXPECT_EQ(corvane::av::AVTimeRecord::GetInstance()->GetTime(700, 703), now);
  reply->Release();
  session_->room->accept = false;
  EXPECT_EQ(room_->ChangeAVState(1), AV_ERR_FAILED);

  corvane::av::AVTimeRecord::DestroyInstance();
  session_->room->state = kRoomStateIdle;
  EXPECT_EQ(room_->ChangeAVState(3), AV_ERR_ROOM_NOT_EXIST);
  // The first stamp is written before the room state is checked, so even a refused call leaves it.
  // The second one stays 0 without a successful answer.
  EXPECT_EQ(corvane::av::AVTimeRecord::GetInstance()->GetTime(700, 701), now) << "stamped all the same";
  EXPECT_EQ(corvane::av::AVTimeRecord::GetInstance()->GetTime(700, 703), 0u);
  EXPECT_EQ(room_->GetAVState(), 0u);
}

// --- quality ---------------------------------------------------------------------

TEST_F(AuthorityTest, TheQualityText) {
  // A reference into the scripted room logic: each value set here shows in the next call of
  // GetQualityTips.
  tagAVGRoomQualityParam& q = session_->room->quality;
  q.dwSendRate = 300;
  q.dwSendPacketRate = 40;
  // The rates are hundredths of a percent: 1234 is printed as 12.34% and 5 as 0.05%. The same
  // holds for the processor figures below, where 1250 becomes 12.50%.
  q.wUplinkLoss = 1234;
  q.wReplyValue = 5;
  q.dwRtt = 77;
  q.server.dwIP = 0x0100007F;
  q.server.wPort = 8000;
  q.server.cTcp = 1;
  q.wHelloValue1 = 1250;
  q.wHelloValue2 = 4000;
  const std::string tips = room_->GetQualityTips();
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(tips.rfind("公共部分:\r\nSend[BR=300, Pkt=40, LossRate=12.34%, LossModel=0.05%]    ", 0), 0u) << tips;
  EXPECT_NE(tips.find("RTT=77\r\nIP[127.0.0.1:8000 IsTCP=1]    "), std::string::npos) << "no UDT pieces";
  const std::string version =
      "AppCPU=12.50%  SYSCPU=40.00%SDKVersion=" + corvane::av::GetSDKVersionString() + "(" +
      std::to_string(corvane::av::GetSDKVersionCode()) + ")\r\n";
  // Compares the tail only. The text in between is not fixed by this test.
  EXPECT_EQ(tips.substr(tips.size() - version.size()), version);

  // The UDT piece appears only when its present flag is set, between the round trip time and the
  // address.
  q.cUDTSendPresent = 1;
  q.wUDTSendLossRate = 101;
  EXPECT_NE(room_->GetQualityTips().find("RTT=77\r\nUDTSend[LossRate=1.01%, LossModel=0.00%]    IP["),
            std::string::npos);

  roomtest::WriterLines lines;
  // Starts as a non-empty text, so the empty result proves that the call did assign one.
  std::string from_worker = "x";
  std::thread worker([&] { from_worker = room_->GetQualityTips(); });
  worker.join();
  EXPECT_EQ(from_worker, "");
  EXPECT_EQ(Containing(lines, "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = "), 1);
}

TEST_F(AuthorityTest, TheQualityRecordAndTheNetworkType) {
  tagAVGRoomHelloStat& hello = session_->room->hello;
  hello.dwPeriodStartTick = 10;
  hello.dwSendTick = 20;
  hello.dwRtt = 33;
  // Entries of the encode list are plain number arrays: index 0 is the view type and index 1 the
  // width. In the decode list below, index 0 is the tiny id.
  tagAVGHelloReportA encode[2];
  encode[0].dwValue[0] = 0;
  encode[0].dwValue[1] = 640;
  encode[1].dwValue[0] = 2;
  // Only the pointer is stored, so both local arrays have to stay in scope until GetQualityParam
  // has copied them.
  hello.pListA = encode;
  hello.dwListACount = 2;
  tagAVGHelloReportB decode[1];
  decode[0].dwValue[0] = 880077;
  hello.pListB = decode;
  hello.dwListBCount = 1;
  corvane::av::RoomQualityParam param;
  ASSERT_TRUE(room_->GetQualityParam(&param));
  EXPECT_EQ(param.tick_count_begin, 10u);
  EXPECT_EQ(param.rtt, 33u);
  ASSERT_EQ(param.encode_count, 2u);
  EXPECT_EQ(param.encode_views[0].width, 640u);
  EXPECT_EQ(param.encode_views[1].view_type, 2u);
  ASSERT_EQ(param.decode_count, 1u);
  EXPECT_EQ(param.decode_views[0].tiny_id, 880077u);
  // A null output is refused with false and not written to.
  EXPECT_FALSE(room_->GetQualityParam(nullptr));

  // The number goes through to the room logic unchanged.
  room_->SetNetType(12);
  EXPECT_EQ(session_->room->apn_types, std::vector<int32_t>{12});
}

TEST_F(AuthorityTest, TheStatisticsWords) {
  AVGQualityStatistics* statistics = AVGQualityStatistics::GetInstance();
  // The statistics are one object for the whole process, so the test clears them before and after.
  statistics->Reset();
  tagAVGQualityStatisticsRecord* record = statistics->GetRecord();
  ASSERT_NE(record, nullptr);
  for (int i = 0; i < 7; ++i) record->audio.dwQualityRate[i] = 100 + static_cast<uint32_t>(i);
  // The connect values from index 27 hold 200 to 206, and the audio rates 100 to 106. Distinct
  // numbers show which field a word was taken from.
  for (int i = 0; i < 7; ++i) record->connect.dwValue[27 + i] = 200 + static_cast<uint32_t>(i);
  corvane::av::RoomStatisticsParam param;

  roomtest::WriterLines lines;
  // The last audio rate and connect value 33 are the two evaluations named in the log line. With
  // the video one at 0, an audio evaluation of 50 is refused, and 49 below is accepted.
  record->audio.dwQualityRate[6] = 50;
  record->connect.dwValue[33] = 0;
  EXPECT_FALSE(room_->GetStatisticsParam(&param));
  EXPECT_EQ(lines.count("illegal qualityeva audio:50,video:0"), 1);

  record->audio.dwQualityRate[6] = 49;
  statistics->m_dwExtraCounters[0] = 100000;
  statistics->m_dwExtraCounters[1] = 100001;
  ASSERT_TRUE(room_->GetStatisticsParam(&param));
  EXPECT_EQ(param.words[0], 100u);
  EXPECT_EQ(param.words[6], 49u);
  // These six words come out as 0 although the connect values 27 to 32 still hold 200 to 205.
  for (int i = 7; i <= 12; ++i) EXPECT_EQ(param.words[i], 0u) << i;
  // The extra counters have an upper limit: 100000 is reported as it is, while 100001 is replaced
  // by 0.
  EXPECT_EQ(param.words[14], 100000u);
  EXPECT_EQ(param.words[15], 0u);
  // Cleared by hand because the shared object outlives this test and the large values would reach
  // the next one.
  statistics->m_dwExtraCounters[0] = 0;
  statistics->m_dwExtraCounters[1] = 0;
  statistics->Reset();
}

TEST_F(AuthorityTest, LocalFramesAndTheirSummary) {
  // The summary is static and shared between rooms, so counts from earlier frames would spoil the
  // expected texts.
  AVRoomMultiImpl::ResetLocalVideoSummaryForTesting();
  CAVIdentifierMap::GetInstance()->Add({{321, "ext"}});
  // One and a half bytes per pixel, 384 for 16 by 16. The frame only points at them, so the vector
  // has to live as long as the frame is sent.
  std::vector<uint8_t> pixels(16 * 16 * 3 / 2, 0x80);
  corvane::av::VideoFrame frame;
  frame.data = pixels.data();
  frame.data_size = static_cast<uint32_t>(pixels.size());
  frame.desc.width = 16;
  frame.desc.height = 16;
  // A format the room does not take: the frame is refused before it is counted, which the empty
  // summary shows.
  frame.desc.color_format = 1;
  roomtest::WriterLines lines;
  EXPECT_FALSE(room_->SendFrameToEnc(frame));
  EXPECT_EQ(AVRoomMultiImpl::LocalVideoSummaryForTesting(), "") << "refused before any entry";

  // No encode stream runs: the video logic names the pixel kind it got.
  frame.desc.color_format = 3;
  // False, because no stream takes the frame, yet it passed the format check and is counted. The
  // log line shows the format translated from 3 to 9; format 0 below becomes 2.
  EXPECT_FALSE(room_->SendFrameToEnc(frame));
  EXPECT_EQ(lines.count("CAVGVideoLogic::SendFrameToEnc is no work nClrFmt= 9,srcType=1."), 1);
  frame.desc.color_format = 0;
  // The identifier is looked up in the map filled above and gives tiny id 321. The frames before
  // it had none and are counted under tiny id 0.
  frame.identifier = "ext";
  room_->SendFrameToEnc(frame);
  EXPECT_EQ(lines.count("CAVGVideoLogic::SendFrameToEnc is no work nClrFmt= 2,srcType=1."), 1);
  // Another source type gets an entry of its own, so the width of 32 does not mix into the average
  // of type 1.
  frame.desc.src_type = 2;
  frame.desc.width = 32;
  room_->SendFrameToEnc(frame);
  // An unknown source type is refused with a log line and leaves no entry, which is why the
  // summary below has three and not four.
  frame.desc.src_type = 3;
  EXPECT_FALSE(room_->SendFrameToEnc(frame));
  EXPECT_EQ(lines.count("SendFrameToEnc Failed. src_type = 3."), 1);
  EXPECT_EQ(AVRoomMultiImpl::LocalVideoSummaryForTesting(),
            "id = , tiny_id = 0, cnt = 1, average_width = 16, average_height = 16, src_type = 1. "
            "id = ext, tiny_id = 321, cnt = 1, average_width = 16, average_height = 16, src_type = 1. "
            "id = ext, tiny_id = 321, cnt = 1, average_width = 32, average_height = 16, src_type = 2. ")
      << "one entry per tiny id and source type";

  // Nothing is printed by the passing of time itself; the next frame sent after ten seconds sets
  // off the summary.
  clock_->advance(plat::millis(10000));
  frame.desc.src_type = 1;
  frame.desc.width = 16;
  room_->SendFrameToEnc(frame);
  EXPECT_EQ(Containing(lines, "AVENCODE in 10 secs. local video. id = , tiny_id = 0, cnt = 1, average_width = 16"),
            1);
  // The count is 2, so the frame that set off the summary was added before it was written, and
  // both frames were 16 wide.
  EXPECT_NE(Containing(lines, "id = ext, tiny_id = 321, cnt = 2, average_width = 16, average_height = 16, src_type = 1."),
            0);
  EXPECT_EQ(AVRoomMultiImpl::LocalVideoSummaryForTesting(), "") << "the counts start over";
  AVRoomMultiImpl::ResetLocalVideoSummaryForTesting();
}

// --- the public room ---------------------------------------------------------------

TEST(PublicRoomParamTest, DefaultsAndRoomTypes) {
  HVXMultiParam param;
  // Every permission is asked for unless the caller narrows it.
  EXPECT_EQ(param.authBitMap, ~0ull) << "all 64 bits";
  EXPECT_TRUE(param.autoCreateRoom);
  EXPECT_EQ(param.audioCategory, 0);
  EXPECT_EQ(param.roomID, 0u);
  // Not set is kept apart from an empty buffer, which a caller may also pass.
  EXPECT_FALSE(param.authBuffer.has_value());
  EXPECT_FALSE(param.controlRole.has_value());
  EXPECT_EQ(param.videoRecvMode, 0);
  EXPECT_EQ(param.roomtype, 0);
}

// Implements both delegates and keeps their results in separate lists, so a result delivered to
// the wrong one would show.
class RecordingChange : public HVXChangeDelegate, public HVXChangeRoleDelegate {
 public:
  void OnChangeAuthority(int result) override { authority.push_back(result); }
  void OnChangeRoleDelegate(int result) override { roles.push_back(result); }
  std::vector<int> authority;
  std::vector<int> roles;
};

// A public context whose native context has the test's room over a
// scripted session and app logic.
class PublicRoomTest : public MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    CAVIdentifierMap::GetInstance()->Clear();
    CreateAVMultiAppInfo(&app_info_);
    session_ = new AuthoritySession();
    app_logic_ = new ScriptedAppLogic();
    HVXContextConfig config;
    config.sdk_app_id = "1400";
    config.identifier = "me";
    // The factory returns the public type; the cast reaches the implementation, which alone gives
    // access to the native context.
    context_ = std::static_pointer_cast<HVXContextImpl>(HVXContext::CreateContext(config));
    // A plain pointer to an object that the public context owns. It must not be used after
    // DestroyContext.
    native_ = context_->nativeContext();
    ASSERT_NE(native_, nullptr);
    native_->SetAppLogicForTesting(app_logic_);
    native_->SetContextStateForTesting(corvane::av::CONTEXT_STATE_STARTED);
    native_->SetRoomState(corvane::av::ROOM_STATE_ENTERED);
    room_ = std::make_unique<AVRoomMultiImpl>(app_info_, native_);
    ASSERT_TRUE(room_->Init(InfoForEnterRoom(), session_));
    RoomInfoInternal info;
    info.room_type = 2;
    session_->room->state = kRoomStateIdle;
    ASSERT_EQ(room_->EnterRoom(&delegate_, &info), AV_OK);
    session_->room->state = kRoomStateInRoom;
    // The native context is the link between the two layers: the public room finds the native one
    // through it, so clearing this pointer is enough to test a public room without a native one.
    native_->SetRoomMultiForTesting(room_.get());
    public_room_ = std::make_shared<HVXMultiRoomimpl>(context_);
  }
  void TearDown() override {
    // The public room goes first, as it refers to the context. The native context has to be
    // restored before DestroyContext, while native_ still points to something.
    public_room_.reset();
    native_->SetRoomMultiForTesting(nullptr);
    room_.reset();
    native_->SetAppLogicForTesting(nullptr);
    native_->SetContextStateForTesting(corvane::av::CONTEXT_STATE_STOPPED);
    native_->SetRoomState(corvane::av::ROOM_STATE_NONE);
    HVXContext::DestroyContext(context_);
    context_.reset();
    plat::MainLoop::main().runUntilIdle();
    app_logic_->Release();
    session_->Release();
    app_info_->Release();
    // The network is shared state too, and a name left behind would appear in later quality texts.
    plat::net::WifiNetwork::shared().setCurrent(std::nullopt);
    MainThreadTest::TearDown();
  }
  CAVMultiAppInfo* app_info_ = nullptr;
  AuthoritySession* session_ = nullptr;
  ScriptedAppLogic* app_logic_ = nullptr;
  corvane::av::AVRoomMulti::Delegate delegate_;
  std::shared_ptr<HVXContextImpl> context_;
  corvane::av::AVContextIOS* native_ = nullptr;
  std::unique_ptr<AVRoomMultiImpl> room_;
  std::shared_ptr<HVXMultiRoomimpl> public_room_;
};

TEST_F(PublicRoomTest, TheRoomTypesAndTheNativeRoom) {
  // Two accessors that differ only in case: roomtype() reports the type given to EnterRoom, 2,
  // while roomType() keeps its default.
  EXPECT_EQ(public_room_->roomtype(), 2);
  EXPECT_EQ(public_room_->roomType(), 0) << "the inherited variable";
  EXPECT_EQ(public_room_->getNativeObj(), room_.get());
  EXPECT_EQ(public_room_->GetEndpointByIndex(0), nullptr);
  // With a native room the list is present and empty. Without one there is no list at all, as the
  // last test shows.
  ASSERT_TRUE(public_room_->GetEndpointList().has_value());
  EXPECT_TRUE(public_room_->GetEndpointList()->empty());
}

TEST_F(PublicRoomTest, TheQualityRecordByKeys) {
  tagAVGRoomHelloStat& hello = session_->room->hello;
  tagAVGHelloReportA encode[3];
  encode[0].dwValue[0] = 0;
  encode[0].dwValue[1] = 640;
  encode[0].dwValue[2] = 480;
  encode[0].dwValue[3] = 15;
  encode[0].dwValue[4] = 500;
  encode[1].dwValue[0] = 1;
  // The view type picks the key: 0 is big_view and 1 is small_view, while 7 shows that another
  // value ends up under sub_view.
  encode[2].dwValue[0] = 7;
  hello.pListA = encode;
  hello.dwListACount = 3;
  tagAVGHelloReportB decode[2];
  decode[0].dwValue[0] = 880077;
  decode[1].dwValue[0] = 9;
  decode[1].dwValue[1] = 1;
  hello.pListB = decode;
  hello.dwListBCount = 2;
  hello.dwRtt = 42;
  auto param = public_room_->GetQualityParam();
  ASSERT_TRUE(param.has_value());
  EXPECT_EQ(param->at("rtt"), "42");
  EXPECT_EQ(param->at("encode_count"), "3");
  EXPECT_EQ(param->at("big_view"), "width=640,height=480,fps=15,bitrate=500");
  EXPECT_EQ(param->at("small_view"), "width=0,height=0,fps=0,bitrate=0");
  EXPECT_EQ(param->at("sub_view"), "width=0,height=0,fps=0,bitrate=0");
  EXPECT_EQ(param->at("uin0"), "tiny_id=880077,view_type=0,width=0,height=0,fps=0,bitrate=0");
  EXPECT_EQ(param->at("uin1"), "tiny_id=9,view_type=1,width=0,height=0,fps=0,bitrate=0");
  // The 29 fixed keys are joined by one for each view: three encoded and two decoded, 34 in all.
  EXPECT_EQ(param->size(), 29u + 5u);

  // A refused call (here from a worker thread) leaves 29 zeros.
  std::thread worker([&] { param = public_room_->GetQualityParam(); });
  worker.join();
  ASSERT_TRUE(param.has_value());
  EXPECT_EQ(param->size(), 29u);
  for (const auto& [key, value] : *param) EXPECT_EQ(value, "0") << key;
  EXPECT_EQ(param->count("big_view"), 0u);
}

TEST_F(PublicRoomTest, TheQualityTextAndStatistics) {
  plat::net::WifiNetwork::shared().setCurrent(plat::net::WifiNetworkInfo{"lesson-wifi", "aa:bb"});
  auto tips = public_room_->getQualityTips();
  ASSERT_TRUE(tips.has_value());
  EXPECT_EQ(tips->rfind("公共部分:\r\n", 0), 0u);
  // The name has 11 characters and is appended to the native text without a separator.
  EXPECT_EQ(tips->substr(tips->size() - 11), "lesson-wifi") << "the name follows directly";
  EXPECT_EQ(HVXMultiRoomimpl::getWifiName(), std::optional<std::string>("lesson-wifi"));
  plat::net::WifiNetwork::shared().setCurrent(std::nullopt);
  EXPECT_EQ(HVXMultiRoomimpl::getWifiName(), std::nullopt);

  AVGQualityStatistics::GetInstance()->Reset();
  EXPECT_FALSE(public_room_->getStatisticsParam().has_value()) << "both evaluations 0: refused";
  // An audio evaluation of 20 lies in the accepted range, while the video one may stay 0.
  AVGQualityStatistics::GetInstance()->GetRecord()->audio.dwQualityRate[6] = 20;
  auto words = public_room_->getStatisticsParam();
  ASSERT_TRUE(words.has_value());
  ASSERT_EQ(words->size(), 16u);
  // The words keep their native positions, so index 6 is still the audio evaluation, now as text.
  EXPECT_EQ((*words)[6], "20");
  AVGQualityStatistics::GetInstance()->Reset();
}

TEST_F(PublicRoomTest, TheChangesAndTheirDelegates) {
  auto change = std::make_shared<RecordingChange>();
  ASSERT_EQ(public_room_->ChangeAuthoritybyBit(0x5, std::string(), change), AV_OK);
  EXPECT_EQ(app_logic_->last_buffer, "") << "an empty buffer sends an empty authority buffer";
  EXPECT_EQ(app_logic_->last_bits, 0x5u);
  // The room object and the delegate are held while the change is pending.
  std::weak_ptr<HVXMultiRoomimpl> weak_room = public_room_;
  std::weak_ptr<RecordingChange> weak_change = change;
  // The test lets go of its own references, so whatever keeps the two objects alive now is the
  // pending change.
  public_room_.reset();
  change.reset();
  ASSERT_FALSE(weak_room.expired());
  ASSERT_FALSE(weak_change.expired());
  // The answer completes the change within this call, and the references held for it are dropped
  // with it. Without that, both objects would leak.
  app_logic_->Answer(0, 0);
  EXPECT_TRUE(weak_room.expired()) << "let go once it completed";
  EXPECT_TRUE(weak_change.expired());

  public_room_ = std::make_shared<HVXMultiRoomimpl>(context_);
  change = std::make_shared<RecordingChange>();
  ASSERT_EQ(public_room_->ChangeAuthoritybyBit(0x5, std::string("T"), change), AV_OK);
  app_logic_->Answer(0, 0);
  EXPECT_EQ(change->authority, std::vector<int>{0});

  ASSERT_EQ(public_room_->ChangeAVControlRole(std::string("student"), change), AV_OK);
  auto other = std::make_shared<RecordingChange>();
  // The native room refuses a second role change while one is pending. The new delegate must then
  // not replace the stored one, or the first caller would never hear its result.
  EXPECT_EQ(public_room_->ChangeAVControlRole(std::nullopt, other), AV_ERR_FAILED);
  session_->room->ability_callback->OnCallback(0, nullptr);
  EXPECT_EQ(change->roles, std::vector<int>{0}) << "the stored role delegate was not touched";
  EXPECT_TRUE(other->roles.empty());

  auto fresh = std::make_shared<HVXMultiRoomimpl>(context_);
  // Returns 1 when there is nobody to tell and 0 when a delegate was called, as the next test
  // shows.
  EXPECT_EQ(fresh->ChangeAuthoritycallback(3), 1) << "no delegate stored";
  EXPECT_EQ(fresh->ChangeRolecallback(3), 1);
}

TEST_F(PublicRoomTest, WithoutNativeRoom) {
  // The native room still exists in the fixture; only the context no longer leads to it.
  native_->SetRoomMultiForTesting(nullptr);
  auto change = std::make_shared<RecordingChange>();
  EXPECT_EQ(public_room_->ChangeAuthoritybyBit(1, std::nullopt, change), AV_ERR_ROOM_NOT_EXIST);
  EXPECT_EQ(public_room_->ChangeAVControlRole(std::string("r"), change), AV_ERR_ROOM_NOT_EXIST);
  // The refused call returned an error yet left its delegate in place, so a later callback still
  // reaches it and returns 0.
  EXPECT_EQ(public_room_->ChangeAuthoritycallback(4), 0) << "the delegate is stored even so";
  EXPECT_EQ(change->authority, std::vector<int>{4});
  EXPECT_EQ(public_room_->roomId(), 0u);
  EXPECT_EQ(public_room_->getEndpointCount(), 0);
  // Without a native room the optional results are absent, while the plain numbers fall back to 0
  // and the single endpoint to null.
  EXPECT_FALSE(public_room_->GetEndpointList().has_value());
  EXPECT_EQ(public_room_->GetEndpointById("amy"), nullptr);
  EXPECT_FALSE(public_room_->getQualityTips().has_value());
  EXPECT_FALSE(public_room_->GetQualityParam().has_value());
  EXPECT_FALSE(public_room_->getStatisticsParam().has_value());
  // A public room without any context has to give null instead of following the missing pointer.
  auto orphan = std::make_shared<HVXMultiRoomimpl>(nullptr);
  EXPECT_EQ(orphan->getNativeObj(), nullptr);
}

}  // namespace
}  // namespace avclienttest
