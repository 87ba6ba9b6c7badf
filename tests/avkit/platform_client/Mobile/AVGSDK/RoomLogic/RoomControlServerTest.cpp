// The room controls, the view request and both ability changes through the
// room logic against the loopback AV room server: what goes out on the
// wire, what each caller callback hears (on the main thread), what the
// room logic remembers and what the other members are told.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AVGRoomLogicTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

namespace roomcontrolserver_test {

using roomlogictest::RoomLogicServerTest;
using testnet::AvDirection;

// What one caller callback heard.
struct Heard {
  // The code handed to the callback: the tests below see 0 for success, -1 for a refusal and -2
  // for a timeout, as the log lines print them.
  int32_t result = 0;
  // False when the callback got a null reply, as it does after a timeout.
  bool replied = false;
  bool onMainThread = false;
  std::vector<uint64_t> values;
};

// Shared recorder behind the callback classes below. A callback adds from whichever thread it runs
// on while the test thread polls count(), so the list is touched only under the mutex. The signal
// is borrowed and must outlive the log.
class HeardLog {
 public:
  explicit HeardLog(csproctest::Signal* signal) : m_signal(signal) {}
  void add(int32_t result, bool replied, std::vector<uint64_t> values) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_heard.push_back({result, replied, plat::isMainThread(), std::move(values)});
    }
    // Notified after the lock is released, because the waiting test's condition calls count(),
    // which takes the same mutex.
    m_signal->notify();
  }
  // Hands out a copy, so a test can look at the entries while further callbacks arrive.
  std::vector<Heard> heard() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heard;
  }
  size_t count() { return heard().size(); }

 private:
  csproctest::Signal* m_signal;
  std::mutex m_mutex;
  std::vector<Heard> m_heard;
};

// Like its siblings below, created with new and given up with Release() at the end of the test,
// not deleted. The values keep the order of the callback's own arguments.
class OptionHeard : public IAVGModifyOptionCallback, public HeardLog {
 public:
  using HeardLog::HeardLog;
  void OnCallback(int32_t result, Cs0x2B_0x2C::tagDataReply* reply, bool s, bool v, bool a) override {
    add(result, reply != nullptr, {s, v, a});
  }
};
class AdminHeard : public IAVGModifyGAdminCallback, public HeardLog {
 public:
  using HeardLog::HeardLog;
  void OnCallback(int32_t result, Cs0x71_0x72::tagDataReply* reply, uint32_t type) override {
    add(result, reply != nullptr, {type});
  }
};
class StateHeard : public IAVGChangeAVStateCallback, public HeardLog {
 public:
  using HeardLog::HeardLog;
  void OnCallback(int32_t result, Cs0x25_0x26::tagDataReply* reply, uint32_t type, uint32_t change) override {
    add(result, reply != nullptr, {type, change});
  }
};
class ViewHeard : public IAVGRequestViewCallback, public HeardLog {
 public:
  using HeardLog::HeardLog;
  void OnCallback(int32_t result, tagCsCmdDataReply* reply) override { add(result, reply != nullptr, {}); }
};
// The protobuf reply's negotiation result, when it has one, is the value.
class AbilityHeard : public IAVGChangeAVAbilityCallback, public HeardLog {
 public:
  using HeardLog::HeardLog;
  void OnCallback(int32_t result, tagCsCmdDataReply* reply) override {
    std::vector<uint64_t> values;
    // The cast yields null for a null reply as well as for a reply of another type, so a timeout
    // or a TLV answer is recorded with no values.
    if (auto* pb = dynamic_cast<Cs0x1B9_0x1BA::tagDataReply*>(reply))
      if (pb->pAbilityRes && pb->pAbilityRes->pValue) values.push_back(*pb->pAbilityRes->pValue);
    add(result, reply != nullptr, values);
  }
};

class RoomControlServerTest : public RoomLogicServerTest {
 protected:
  void SetUp() override {
    RoomLogicServerTest::SetUp();
    // The log level is set here because constructing lines_, which happens before SetUp, resets
    // the log writer. The Start and Callback lines are then counted through that capture.
    LogWriter::GetInstance()->SetLogLevel(5);
  }
  // The body of the only request of `sub` the server read: after the head
  // and the key, before the end byte.
  std::string onlyBody(uint16_t sub) {
    const auto frames = framesOf(sub, AvDirection::ToServer);
    // EXPECT rather than ASSERT, since a function that returns a value can't use ASSERT. With no
    // frame the empty string goes back, and the caller's comparison fails too. A test has to call
    // this before it sends a second request of the same kind.
    EXPECT_EQ(frames.size(), 1u) << sub;
    if (frames.empty()) return {};
    // With a 16-byte signature the body starts at 42. A 7-byte body then makes a 50-byte frame,
    // and 50 - 42 - 1 gives back the 7. The frame must hold at least the head and the end byte.
    const size_t head = 26 + signature_.size();
    return frames[0].bytes.substr(head, frames[0].bytes.size() - head - 1);
  }

  // Matches on the end of a line, so whatever the writer puts in front of the message doesn't
  // matter. Its storage is static, so only one capture should live at a time.
  roomtest::WriterLines lines_;
};

TEST_F(RoomControlServerTest, EachRoomControlIsAnsweredAndItsCallbackRunsOnTheMainThread) {
  enter();
  auto* option = new OptionHeard(&signal_);
  auto* admin = new AdminHeard(&signal_);
  auto* state = new StateHeard(&signal_);
  ASSERT_TRUE(room_->ModifyOption(2, 0, 1, option));
  ASSERT_TRUE(room_->ModifyGAdmin(0x2712, 1, admin));
  ASSERT_TRUE(room_->ChangeAVState(3, state));
  ASSERT_TRUE(wait([&] { return option->count() == 1 && admin->count() == 1 && state->count() == 1; }));

  // Copied out, because the vector that heard() returns is gone at the end of the statement.
  const Heard o = option->heard()[0];
  EXPECT_EQ(o.result, kCsCmdResultOk);
  EXPECT_TRUE(o.replied);
  EXPECT_TRUE(o.onMainThread);
  // The security flag was sent as 2, but the callback takes bools, so it arrives as 1. The wire
  // body and the log lines below still show the 2.
  EXPECT_EQ(o.values, (std::vector<uint64_t>{1, 0, 1}));
  const Heard g = admin->heard()[0];
  EXPECT_EQ(g.result, kCsCmdResultOk);
  EXPECT_TRUE(g.onMainThread);
  EXPECT_EQ(g.values, (std::vector<uint64_t>{1}));
  const Heard s = state->heard()[0];
  EXPECT_EQ(s.result, kCsCmdResultOk);
  EXPECT_TRUE(s.onMainThread);
  EXPECT_EQ(s.values, (std::vector<uint64_t>{3, 0}));

  EXPECT_EQ(onlyBody(testnet::kAvModifyOption), roomtest::rawHex("02 00 01 00000000"));
  // The member goes out as a big-endian u64 (0x2712 is 10002), then the type byte, then a zero
  // u32.
  EXPECT_EQ(onlyBody(testnet::kAvModifyGAdmin), roomtest::rawHex("0000000000002712 01 00000000"));
  EXPECT_EQ(onlyBody(testnet::kAvChangeState), roomtest::rawHex("03 00000000"));
  EXPECT_EQ(lines_.count("ModifyOption Start(eSecurityFlag=2, eVideoFlag=0, eAudioFlag=1)"), 1);
  EXPECT_EQ(lines_.count("ModifyGAdmin Start(eType=1)"), 1);
  EXPECT_EQ(lines_.count("ChangeAVState Start(eChangeType=3)"), 1);
  EXPECT_EQ(lines_.count("ModifyOption Callback(eResult=0, nRetCode=0, eSecurityFlag=2, eVideoFlag=0, eAudioFlag=1)"),
            1);
  EXPECT_EQ(lines_.count("ModifyGAdmin Callback(eResult=0, nRetCode=0, eType=1)"), 1);
  EXPECT_EQ(lines_.count("ChangeAVState Callback(eResult=0, nRetCode=0, eChangeType=3, eChangeResult=0)"), 1);
  option->Release();
  admin->Release();
  state->Release();
}

TEST_F(RoomControlServerTest, ACameraStateChangeIsToldToTheOtherMember) {
  enter();
  avtest::Member other = avtest::AvServerTest::Join(server_, 10002, csproctest::kRelation);
  ASSERT_TRUE(other.client);
  auto* state = new StateHeard(&signal_);
  ASSERT_TRUE(room_->ChangeAVState(3, state));
  ASSERT_TRUE(wait([&] { return state->count() == 1; }));
  EXPECT_EQ(state->heard()[0].result, kCsCmdResultOk);

  const auto video = other.client->recvSub(testnet::kAvVideoMembersPush);
  ASSERT_TRUE(video);
  // u16 1, the member with its state byte (low nibble 1: camera) and
  // client type, u32 0.
  const std::string list = avtest::kitPush(*video).body;
  // A u16 count, one entry of 10 bytes (u64 member, state byte, client type) and the closing u32,
  // 16 bytes in all. The exact size makes the fixed offsets below valid.
  ASSERT_EQ(list.size(), 2u + 10u + 4u);
  EXPECT_EQ(list.substr(0, 10), roomtest::rawHex("0001 0000000000002711"));
  // Offset 10 follows the count (2) and the member (8). Only the low nibble is compared, so the
  // upper bits of the state may vary.
  EXPECT_EQ(static_cast<uint8_t>(list[10]) & 0x0F, 1);
  const auto change = other.client->recvSub(testnet::kAvMemberPush);
  ASSERT_TRUE(change);
  const std::string body = avtest::kitPush(*change).body;
  ASSERT_GE(body.size(), 16u);
  EXPECT_EQ(body.substr(6, 10), roomtest::rawHex("0003 0000000000002711")) << "change type 3 of member 10001";
  // The server's records show both pushes addressed to the other member,
  // the video members one once (the server sends it again under its
  // sequence while the other member does not answer).
  const auto toOther = [&](uint16_t sub) {
    // A set of sequences, so a push sent again under the same sequence counts once.
    std::set<uint32_t> pushes;
    for (const auto& f : framesOf(sub, AvDirection::ToClient)) {
      if (f.uin == 10002) pushes.insert(f.seq);
    }
    return pushes.size();
  };
  EXPECT_EQ(toOther(testnet::kAvVideoMembersPush), 1u);
  EXPECT_GE(toOther(testnet::kAvMemberPush), 1u);
  state->Release();
}

TEST_F(RoomControlServerTest, ARefusedOrUnansweredStateChangeFailsWithItsOwnValues) {
  enter();
  auto* state = new StateHeard(&signal_);
  // The server still replies, but with result 7. The caller therefore hears a failure together
  // with a reply, and the 7 is passed on as the second value.
  server_.setChangeStateResult(7);
  ASSERT_TRUE(room_->ChangeAVState(3, state));
  ASSERT_TRUE(wait([&] { return state->count() == 1; }));
  EXPECT_EQ(state->heard()[0].result, kCsCmdResultFail);
  EXPECT_TRUE(state->heard()[0].replied);
  EXPECT_EQ(state->heard()[0].values, (std::vector<uint64_t>{3, 7}));
  EXPECT_EQ(lines_.count("ChangeAVState Callback(eResult=-1, nRetCode=7, eChangeType=3, eChangeResult=7)"), 1);

  // From here on no request is answered, so the second change can only end by its timeout. The
  // change type 1 then comes from the request itself, and the change result stays 0.
  roomlogictest::dropRequestsOn(server_);
  ASSERT_TRUE(room_->ChangeAVState(1, state));
  ASSERT_TRUE(tickUntil([&] { return state->count() == 2; }, 1000, 30));
  const Heard h = state->heard()[1];
  EXPECT_EQ(h.result, kCsCmdResultTimeout);
  EXPECT_FALSE(h.replied);
  EXPECT_TRUE(h.onMainThread);
  EXPECT_EQ(h.values, (std::vector<uint64_t>{1, 0}));
  EXPECT_EQ(lines_.count("ChangeAVState Callback(eResult=-2, nRetCode=1, eChangeType=1, eChangeResult=0)"), 1);
  state->Release();
}

TEST_F(RoomControlServerTest, ASecondStateChangeWhileTheFirstWaitsIsRefusedAndTheFirstIsRemembered) {
  enter();
  // Without answers the first change stays pending, which is the state the second call has to
  // meet.
  roomlogictest::dropRequestsOn(server_);
  auto* first = new StateHeard(&signal_);
  auto* second = new StateHeard(&signal_);
  ASSERT_TRUE(room_->ChangeAVState(3, first));
  EXPECT_FALSE(room_->ChangeAVState(1, second));
  IAVGChangeAVStateCallback* remembered = nullptr;
  EXPECT_EQ(room_->GetSavedAVState(&remembered), 3u);
  EXPECT_EQ(remembered, first);
  // GetSavedAVState hands out the callback with a reference of its own, which the caller must
  // release. The test's own reference to first is released separately at the end.
  if (remembered) remembered->Release();
  ASSERT_TRUE(wait([&] { return framesOf(testnet::kAvChangeState, AvDirection::ToServer).size() == 1; }));
  // Lets work already queued on the room's task finish, so that a wrongly sent second request
  // would show up in the count that follows.
  drainRoomTask();
  EXPECT_EQ(framesOf(testnet::kAvChangeState, AvDirection::ToServer).size(), 1u);
  EXPECT_EQ(first->count() + second->count(), 0u);
  first->Release();
  second->Release();
}

TEST_F(RoomControlServerTest, RequestViewKeepsOneListPerFlagsAndTheServerReadsTheEntries) {
  enter();
  auto* view = new ViewHeard(&signal_);
  // The second and third numbers of an entry swap places on the wire: 320, 240 goes out as 00F0
  // (240) and then 0140 (320). Each entry takes 17 bytes, and the flags follow once after the last
  // entry.
  const Cs0x13_0x14::tagViewEntry main[2] = {{7, 320, 240, 0}, {9, 192, 144, 0}};
  ASSERT_TRUE(room_->RequestView(main, 2, 1, view));
  ASSERT_TRUE(wait([&] { return view->count() == 1; }));
  EXPECT_EQ(view->heard()[0].result, kCsCmdResultOk);
  EXPECT_TRUE(view->heard()[0].onMainThread);
  EXPECT_EQ(onlyBody(testnet::kAvRequestView),
            roomtest::rawHex("0002 0000000000000007 00F0 0140 00 00000000 0000000000000009 0090 00C0 00 00000000 "
                             "00000001"));
  EXPECT_EQ(lines_.count("RequestView Start(dwCount=2, dwFlags = 1"), 1);
  EXPECT_EQ(lines_.count("RequestView Callback(eResult=0, nRetCode=0)"), 1);

  const Cs0x13_0x14::tagViewEntry sub[1] = {{11, 640, 480, 0}};
  ASSERT_TRUE(room_->RequestView(sub, 1, 2, view));
  ASSERT_TRUE(wait([&] { return view->count() == 2; }));
  auto saved = room_->GetRequestViewInfo();
  // The lists are looked up by the request's flags: two entries under 1 and one under 2.
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].views.size(), 2u);
  EXPECT_EQ(saved[2].views.size(), 1u);

  // A second main-view request replaces the first list.
  ASSERT_TRUE(room_->RequestView(sub, 1, 1, view));
  ASSERT_TRUE(wait([&] { return view->count() == 3; }));
  saved = room_->GetRequestViewInfo();
  // Still two lists, as flags 1 was used again. Its list went from two entries to the single entry
  // 11, so the lists are replaced and not merged.
  ASSERT_EQ(saved.size(), 2u);
  ASSERT_EQ(saved[1].views.size(), 1u);
  EXPECT_EQ(saved[1].views[0].u64TinyID, 11u);
  view->Release();
}

TEST_F(RoomControlServerTest, TheTLVAbilityChangeIsAnsweredOnTheMainThread) {
  enter();
  auto* ability = new AbilityHeard(&signal_);
  ASSERT_TRUE(room_->ChangeAVAbility(option_, ability));
  // Looked up before waiting, while the request is still pending. The job is found under the
  // command number, 0xB9 for this form and 0x1B9 for the protobuf one.
  ASSERT_TRUE(room_->HasCachedJob(0xB9));
  ASSERT_TRUE(wait([&] { return ability->count() == 1; }));
  EXPECT_EQ(ability->heard()[0].result, kCsCmdResultOk);
  EXPECT_TRUE(ability->heard()[0].replied);
  EXPECT_TRUE(ability->heard()[0].onMainThread);
  const std::string body = onlyBody(testnet::kAvChangeAbility);
  ASSERT_GE(body.size(), 6u);
  EXPECT_EQ(body.substr(body.size() - 4), std::string(4, '\0'));
  EXPECT_EQ(lines_.count("ChangeAVAbility Callback(eResult=0, nRetCode=0, dwFlags=" + std::to_string(option_->dwFlag) +
                         ")"),
            1);
  ability->Release();
}

TEST_F(RoomControlServerTest, TheProtobufAbilityChangeReadsItsReplyWithOrWithoutANegotiationResult) {
  enter();
  // Selects the protobuf form for the ability changes that follow. It is set after entering, so
  // the entry itself is not affected.
  session_->pb = 1;
  auto* ability = new AbilityHeard(&signal_);
  // Three kinds of reply in turn: one with negotiation result 7, one without a negotiation result,
  // and one without the change-ability part. Each answer is awaited before the server's setting
  // changes, so no request can meet the setting meant for the next.
  server_.setAbilityResult(7);
  ASSERT_TRUE(room_->ChangeAVAbility(option_, ability));
  ASSERT_TRUE(room_->HasCachedJob(0x1B9));
  ASSERT_TRUE(wait([&] { return ability->count() == 1; }));
  server_.setAbilityResult(std::nullopt);
  ASSERT_TRUE(room_->ChangeAVAbility(option_, ability));
  ASSERT_TRUE(wait([&] { return ability->count() == 2; }));
  server_.setAbilityResult(std::nullopt, false);
  ASSERT_TRUE(room_->ChangeAVAbility(option_, ability));
  ASSERT_TRUE(wait([&] { return ability->count() == 3; }));

  const std::vector<Heard> heard = ability->heard();
  EXPECT_EQ(heard[0].result, kCsCmdResultOk);
  // A negotiation result of 7 still counts as success; the number is only passed on. Of the three
  // replies, only the one lacking the change-ability part fails.
  EXPECT_EQ(heard[0].values, (std::vector<uint64_t>{7}));
  EXPECT_EQ(heard[1].result, kCsCmdResultOk);
  EXPECT_TRUE(heard[1].replied);
  EXPECT_TRUE(heard[1].values.empty()) << "no negotiation result";
  EXPECT_EQ(heard[2].result, kCsCmdResultFail) << "no change-ability reply";
  for (const Heard& h : heard) EXPECT_TRUE(h.onMainThread);
  EXPECT_EQ(framesOf(testnet::kAvPbChangeAbility, AvDirection::ToServer).size(), 3u);
  EXPECT_TRUE(framesOf(testnet::kAvChangeAbility, AvDirection::ToServer).empty());
  ability->Release();
}

// A network-type change between two hello ticks asks for one ability
// change, in the form the owner's protocol flag picks.
class NetworkAbilityTest : public RoomControlServerTest {
 protected:
  // Runs one hello first, changes the network type, then advances one hello period so that the
  // next tick notices the change. The request must go out in the wanted form, and the sink must
  // hear of it once.
  void networkChangeSends(uint8_t pb) {
    enter();
    startHello();
    ASSERT_TRUE(nextHello());
    // The flag also picks the hello's form; only the ability change is
    // looked at here.
    session_->pb = pb;
    // The type in force decides the new one: 4 is set when 10 is reported, otherwise 3. The tick
    // has to see a difference, because an unchanged type sends nothing.
    const int32_t present = CNetTrafficStatistics::Instance()->GetApType();
    room_->SetApnType(present == 10 ? 4 : 3);
    const uint16_t wanted = pb ? testnet::kAvPbChangeAbility : testnet::kAvChangeAbility;
    const uint16_t other = pb ? testnet::kAvChangeAbility : testnet::kAvPbChangeAbility;
    const auto sent = [&](uint16_t sub) { return framesOf(sub, AvDirection::ToServer).size(); };
    advanceMs(kRoomHelloPeriodMs);
    ASSERT_TRUE(wait([&] { return sent(wanted) == 1; }));
    ASSERT_TRUE(wait([&] { return sink_->countOf("ChangeAbilityOption") == 1; }));
    // The next tick finds the network type unchanged: nothing more.
    advanceMs(kRoomHelloPeriodMs);
    // Checking that nothing more happened means something only after the room's task has worked
    // off what the second tick queued.
    drainRoomTask();
    EXPECT_EQ(sink_->countOf("ChangeAbilityOption"), 1u);
    EXPECT_EQ(sent(other), 0u);
  }
};

TEST_F(NetworkAbilityTest, WithoutTheProtobufFlagItGoesOutAs0xB9) { networkChangeSends(0); }
TEST_F(NetworkAbilityTest, WithTheProtobufFlagItGoesOutAs0x1B9) { networkChangeSends(1); }

}  // namespace roomcontrolserver_test
