/*
 * Takes a room logic through its whole life against loopback test servers: server list, request,
 * hello, break-up, quit and release, with media and the protobuf hello besides. Tests create the
 * room, request entry, start the hello and then move a test clock on by hand, so that periods and
 * timeouts are exact. Results are read from the recorded callback outcomes, the room sink's events
 * and the frames the server saw. Room, sink, processor and server work on different threads, so
 * tests wait for a condition and settle or drain the room's task before they assert that something
 * did not happen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AVGRoomLogicTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x115_0x116.h"
#include "GroupVideoAccess.pb.h"

namespace roomlogic_test {

using roomlogictest::closedPort;
using roomlogictest::dropRequestsOn;
using roomlogictest::loopbackServer;
using roomlogictest::RoomEvent;
using roomlogictest::RoomLogicServerTest;
namespace gva = corvane::im::groupvideo::access;

// State changes as (old, new) pairs.
std::vector<std::pair<int64_t, int64_t>> stateChanges(roomlogictest::RecordingRoomSink& sink) {
  // Keeps the order in which the sink heard them, so a test can compare the room's whole path,
  // such as 0 to 1 to 3 for a successful entry.
  std::vector<std::pair<int64_t, int64_t>> out;
  for (const RoomEvent& e : sink.eventsOf("StateChanged")) out.emplace_back(e.a, e.b);
  return out;
}

using StatePairs = std::vector<std::pair<int64_t, int64_t>>;

// --- servers -----------------------------------------------------------------------

TEST_F(RoomLogicServerTest, ASecondCreateAppendsItsServersAndStartsTheListAgain) {
  // Nothing has to listen on these ports: taking the next server does not connect yet, that is
  // AsynConnect's step.
  ASSERT_TRUE(create({loopbackServer(1001)}));
  ASSERT_TRUE(room_->ConnectNextServer(nullptr));
  tagAVGServerAddr current;
  ASSERT_TRUE(room_->GetCurServer(&current));
  EXPECT_EQ(current.wPort, 1001);

  ASSERT_TRUE(create({loopbackServer(1002), loopbackServer(1003, false)}));
  // The second Create also clears the current server; there is none until the next
  // ConnectNextServer.
  EXPECT_FALSE(room_->GetCurServer(&current));
  std::vector<uint16_t> walked;
  ICoreCsProcessor* processor = nullptr;
  while (room_->ConnectNextServer(&processor)) {
    ASSERT_NE(processor, nullptr);
    // Each successful call hands the caller a reference to the new processor.
    processor->Release();
    ASSERT_TRUE(room_->GetCurServer(&current));
    walked.push_back(current.wPort);
  }
  // 1001 comes round again although it was taken before: the old entry stays in the list and the
  // walk restarts at the front.
  EXPECT_EQ(walked, (std::vector<uint16_t>{1001, 1002, 1003}));
  EXPECT_EQ(current.cTcp, 0);
  // The list is used up: nothing changes.
  EXPECT_FALSE(room_->ConnectNextServer(nullptr));
  // The failed call leaves the last server as the current one.
  ASSERT_TRUE(room_->GetCurServer(&current));
  EXPECT_EQ(current.wPort, 1003);
}

TEST_F(RoomLogicServerTest, CreateRefusesAnEmptyServerListOrKeyAndKeepsWhatItHad) {
  const tagAVGServerAddr server = loopbackServer(1001);
  const uint8_t key[] = {1, 2};
  // Each call spoils one argument and keeps the others valid, so each check is met on its own.
  EXPECT_FALSE(room_->Create(5, nullptr, 1, key, 2, owner_, sink_));
  EXPECT_FALSE(room_->Create(5, &server, 0, key, 2, owner_, sink_));
  EXPECT_FALSE(room_->Create(5, &server, 1, nullptr, 2, owner_, sink_));
  EXPECT_FALSE(room_->Create(5, &server, 1, key, 0, owner_, sink_));
  // The 5 was not stored, nor the key: a refused Create leaves no half-filled room.
  EXPECT_EQ(room_->GetRoomID(), 0u);
  EXPECT_EQ(room_->GetRoomInfo()->bufKey.GetSize(), 0u);
  EXPECT_FALSE(room_->ConnectNextServer(nullptr));
  // Without a sink nothing can be requested.
  room_->SetRoomState(kRoomStateRequesting);
  // The room is in the state a request needs, so it is not the state check that refuses. The
  // Create calls above did name a sink, but being refused they stored none.
  EXPECT_FALSE(room_->Request(false, option_, requestCallback(), 0));
}

// --- the request ---------------------------------------------------------------------

TEST_F(RoomLogicServerTest, RequestConnectsSendsAndEntersTheRoom) {
  // Set up ahead of enter(), which writes the lines checked below.
  roomtest::WriterLines lines;
  enter();
  // Idle is 0, requesting 1 and in the room 3; state 2, accepting, is not passed through.
  EXPECT_EQ(stateChanges(*sink_), (StatePairs{{0, 1}, {1, 3}}));
  const auto outcomes = steps_.outcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].step, 'R');
  EXPECT_EQ(outcomes[0].result, kCsCmdResultOk);
  EXPECT_EQ(outcomes[0].retCode, 0);
  EXPECT_EQ(outcomes[0].roomId, csproctest::kRelation);
  EXPECT_TRUE(outcomes[0].onMainThread);
  EXPECT_EQ(room_->GetRoomID(), csproctest::kRelation);
  EXPECT_EQ(framesOf(testnet::kAvRoomRequest, testnet::AvDirection::ToServer).size(), 1u);
  EXPECT_EQ(lines.count("Request Start"), 1);
  EXPECT_EQ(lines.count("Room State Changed - OldState = 1, NewState = 3"), 1);
  EXPECT_EQ(AVGQualityStatistics::GetInstance()->GetRecord()->connect.u64Value[36], 10200u);
}

TEST_F(RoomLogicServerTest, TheEnterAnswersListAloneTakesTheRoomOverUdpFirst) {
  // The list as a local set answers it: UDP first, TCP after it.
  server_.setServerList({testnet::AvEntry::Udp, testnet::AvEntry::Tcp});
  // Asks the server as an application would and builds the room from this answer alone, with no
  // address supplied by the test.
  const avtest::EnterAnswer enter =
      avtest::readEnterAnswer(server_.appCommand(avtest::enterRoomPacket(csproctest::kProcUin, csproctest::kRelation)));
  ASSERT_EQ(enter.result, 0u);
  ASSERT_EQ(enter.servers.size(), 2u);
  std::vector<tagAVGServerAddr> servers;
  for (const avtest::EnterAnswer::Entry& e : enter.servers) {
    tagAVGServerAddr a;
    // The address is stored in network byte order, the port in host order.
    a.dwIP = htonl(e.ip);
    a.wPort = e.port;
    a.cTcp = e.tcp;
    servers.push_back(a);
  }
  // Has to be set before create(), as the signature becomes the room's key.
  signature_ = enter.signature;
  ASSERT_TRUE(create(servers));
  ASSERT_TRUE(startRequest());
  ASSERT_TRUE(wait([&] { return room_->GetRoomState() == kRoomStateInRoom && !steps_.outcomes().empty(); }));
  const auto outcomes = steps_.outcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, kCsCmdResultOk);
  EXPECT_EQ(outcomes[0].roomId, csproctest::kRelation);
  tagAVGServerAddr current;
  ASSERT_TRUE(room_->GetCurServer(&current));
  // Still the first entry: the TCP server behind it was not needed.
  EXPECT_EQ(current.cTcp, 0);
  EXPECT_EQ(current.wPort, server_.udpPort());
  const auto requests = framesOf(testnet::kAvRoomRequest, testnet::AvDirection::ToServer);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].link, testnet::AvLink::Udp);
  const auto replies = framesOf(testnet::kAvRoomReply, testnet::AvDirection::ToClient);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].link, testnet::AvLink::Udp);
  // The server's own view: a positive answer alone would not show that the member was entered.
  ASSERT_EQ(server_.members(csproctest::kRelation).size(), 1u);
  EXPECT_EQ(server_.members(csproctest::kRelation)[0].uin, csproctest::kProcUin);
}

TEST_F(RoomLogicServerTest, RequestRefusesOutsideTheRequestingState) {
  ASSERT_TRUE(create({loopbackServer(server_.tcpPort())}));
  // Still idle here. Accepting is refused as well, so having left idle is not enough for a
  // request.
  EXPECT_FALSE(room_->Request(false, option_, requestCallback(), 0));
  room_->SetRoomState(kRoomStateAccepting);
  EXPECT_FALSE(room_->Request(false, option_, requestCallback(), 0));
  // No server was taken from the list.
  tagAVGServerAddr current;
  // The state is checked before a server is taken, so a refused request uses up no entry of the
  // list.
  EXPECT_FALSE(room_->GetCurServer(&current));
  EXPECT_TRUE(framesOf(testnet::kAvRoomRequest, testnet::AvDirection::ToServer).empty());
}

TEST_F(RoomLogicServerTest, ARefusedConnectionEndsTheRequestWithMinusTwo) {
  ASSERT_TRUE(create({loopbackServer(closedPort())}));
  ASSERT_TRUE(startRequest());
  ASSERT_TRUE(tickUntil([&] { return !steps_.outcomes().empty(); }, 1000, 20));
  const auto outcomes = steps_.outcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  // A refused connection gets the same result as a silent server; the room id is 0 because no
  // reply named a room.
  EXPECT_EQ(outcomes[0].result, kCsCmdResultTimeout);
  EXPECT_EQ(outcomes[0].retCode, 1);
  EXPECT_EQ(outcomes[0].roomId, 0u);
  EXPECT_EQ(room_->GetRoomState(), kRoomStateIdle);
  EXPECT_EQ(stateChanges(*sink_), (StatePairs{{0, 1}, {1, 0}}));
  // Leaving state 1 for 0 is no break-up.
  EXPECT_EQ(sink_->countOf("Breakup"), 0u);
}

TEST_F(RoomLogicServerTest, ThreeSilentServersAreEachTriedBeforeTheRequestGivesUp) {
  testnet::AvServer second;
  testnet::AvServer third;
  ASSERT_TRUE(avtest::AvServerTest::Start(second, "processor-room-secret"));
  ASSERT_TRUE(avtest::AvServerTest::Start(third, "processor-room-secret"));
  testnet::AvServer* servers[] = {&server_, &second, &third};
  // The servers still take connections and record the requests, they just do not answer, so it is
  // the request's timeout that moves the room on to the next entry.
  for (testnet::AvServer* s : servers) dropRequestsOn(*s);
  ASSERT_TRUE(create({loopbackServer(server_.tcpPort()), loopbackServer(second.tcpPort()),
                      loopbackServer(third.tcpPort())}));
  ASSERT_TRUE(startRequest());
  ASSERT_TRUE(tickUntil([&] { return !steps_.outcomes().empty(); }, 1000, 60));
  for (testnet::AvServer* s : servers) {
    size_t requests = 0;
    for (const auto& f : s->frames())
      if (f.subCmd == testnet::kAvRoomRequest && f.direction == testnet::AvDirection::ToServer) ++requests;
    // At least one, since a request may be repeated on the same server before the room moves on.
    EXPECT_GE(requests, 1u);
  }
  const auto outcomes = steps_.outcomes();
  // Three servers failed but the caller hears a single outcome, after the last of them.
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, kCsCmdResultTimeout);
  EXPECT_EQ(room_->GetRoomState(), kRoomStateIdle);
  EXPECT_FALSE(room_->ConnectNextServer(nullptr));
  // The second and third server are locals of this test, so the room lets go of its connections
  // before they stop.
  room_->Close();
  second.stop();
  third.stop();
}

// --- the hello ---------------------------------------------------------------------

TEST_F(RoomLogicServerTest, HelloGoesEveryTwoSecondsAndCarriesTheRoomsFigures) {
  enter();
  // Held still for the whole test, so the previous client clock is not below the present one and
  // the correction described further down applies to each hello.
  sink_->clientClock = 777000;
  startHello();
  // The first period starts with the hello timer, not with the entry into the room.
  const uint32_t started = nowMs();
  // One millisecond short of the period; settling the task gives a timer that fired too early the
  // chance to show itself.
  advanceMs(kRoomHelloPeriodMs - 1);
  ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
  EXPECT_TRUE(hellosSeen().empty());
  advanceMs(1);
  ASSERT_TRUE(wait([&] { return hellosSeen().size() == 1; }));
  ASSERT_TRUE(wait([&] { return sink_->countOf("HelloEnd") == 1; }));
  ASSERT_TRUE(nextHello());
  ASSERT_TRUE(nextHello());
  const auto hellos = hellosSeen();
  ASSERT_EQ(hellos.size(), 3u);
  EXPECT_EQ(sink_->countOf("HelloBegin"), 3u);
  // Word 2 is the period start (the previous hello's send tick), word 4
  // this hello's send tick, word 3 the owner's client clock, word 1 the
  // previous client clock, corrected by the period's seconds when it is
  // not below this one.
  for (size_t i = 0; i < hellos.size(); ++i) {
    const std::string& frame = hellos[i].bytes;
    // Word 1 is 776998: 777000 less the two seconds of the period, counted in seconds and not in
    // milliseconds.
    EXPECT_EQ(roomlogictest::frameBodyWord(frame, 0), 777000u - 2) << i;
    EXPECT_EQ(roomlogictest::frameBodyWord(frame, 1), started + 2000 * i) << i;
    EXPECT_EQ(roomlogictest::frameBodyWord(frame, 2), 777000u) << i;
    // Each hello's send tick is the next one's period start, so the periods join without gap or
    // overlap.
    EXPECT_EQ(roomlogictest::frameBodyWord(frame, 3), started + 2000 * (i + 1)) << i;
  }
  tagAVGRoomHelloStat stat;
  ASSERT_TRUE(room_->GetHelloStat(&stat));
  // After three hellos: sent at 6000, for the period that began at 4000.
  EXPECT_EQ(stat.dwSendTick, started + 6000);
  EXPECT_EQ(stat.dwPeriodStartTick, started + 4000);
  EXPECT_EQ(stat.pListA, nullptr);
  tagAVGRoomQualityParam quality;
  ASSERT_TRUE(room_->GetQualityParam(&quality));
  EXPECT_EQ(quality.server.wPort, server_.tcpPort());
  EXPECT_EQ(quality.dwRtt, 0u);  // answered before the clock moved
  EXPECT_FALSE(room_->GetQualityParam(nullptr));
  EXPECT_FALSE(room_->GetHelloStat(nullptr));
}

TEST_F(RoomLogicServerTest, TheTrafficLineComesEveryTenSecondsWithWhatWasSent) {
  roomtest::WriterLines lines;
  enter();
  startHello();
  const uint8_t packet[8] = {0, 0, 0, 1, 1, 0, 0, 0};
  // One packet of type 1, which the traffic line counts as audio.
  EXPECT_EQ(room_->SendStream(packet, sizeof packet, 1), 1u);
  const auto trafficLines = [&] {
    size_t n = 0;
    for (const std::string& line : lines.all())
      if (line.find("AVDATA in 10 secs.") != std::string::npos) ++n;
    return n;
  };
  // Four hellos make eight seconds, still inside the window; the fifth completes the ten.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(nextHello());
  ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
  EXPECT_EQ(trafficLines(), 0u);
  ASSERT_TRUE(nextHello());
  ASSERT_TRUE(wait([&] { return lines.count("AVDATA in 10 secs.  sendAudPkgCnt = 1.") == 1; }));
  // A window with nothing to say writes no line.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(nextHello());
  // Settled and drained first, so that a second line on its way would be counted.
  ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
  drainRoomTask();
  EXPECT_EQ(trafficLines(), 1u);
}

// One result code of a hello reply, and whether the room must pass it to its sink as a refusal.
struct RefusalCase {
  const char* name;
  int32_t code;
  bool refused;
};

class HelloRefusalTest : public RoomLogicServerTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HelloRefusalTest, OnlyTheRefusingCodesRaiseServerRefused) {
  const RefusalCase& c = GetParam();
  enter();
  startHello();
  // The script answers the hello in place of the server's own reply. The body holds four words, 77
  // (0x4D), 0, 5 and 6, and its length of 8 is given because the literal contains zero bytes and
  // would otherwise end at the first.
  testnet::AvScript script;
  script.replySubCmd = testnet::kAvHelloReply;
  script.result = static_cast<uint32_t>(c.code);
  // Up-link loss 77, no key, words 4 and 5.
  script.body = std::string("\x00\x4D\x00\x00\x00\x05\x00\x06", 8);
  server_.setScript(testnet::kAvHello, script);
  // False, as no hello end will follow that could be waited for.
  ASSERT_TRUE(nextHello(false));
  tagAVGRoomQualityParam quality;
  // The loss of 77 reaches the quality block whatever the result code is: the body of a refused
  // reply is still taken over. That makes it the sign that the reply was handled, for codes that
  // raise nothing too.
  ASSERT_TRUE(wait([&] { return room_->GetQualityParam(&quality) && quality.wUplinkLoss == 77; }));
  drainRoomTask();
  EXPECT_EQ(quality.wReplyValue, 5);
  const auto refused = sink_->eventsOf("ServerRefused");
  if (c.refused) {
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].a, testnet::kAvHelloReply);
    EXPECT_EQ(refused[0].b, c.code);
  } else {
    EXPECT_TRUE(refused.empty());
  }
  // A refused hello is no hello end; the room stays in.
  EXPECT_EQ(sink_->countOf("HelloEnd"), 0u);
  EXPECT_EQ(room_->GetRoomState(), kRoomStateInRoom);
}

// The codes -9 and -13 lie next to refusing ones, so a range check would fail here, and 8 shows
// that the sign counts. The case names spell out the minus because a test name may not contain
// one.
INSTANTIATE_TEST_SUITE_P(Codes, HelloRefusalTest,
                         ::testing::Values(RefusalCase{"Minus8", -8, true}, RefusalCase{"Minus9", -9, false},
                                           RefusalCase{"Minus10", -10, true}, RefusalCase{"Minus11", -11, true},
                                           RefusalCase{"Minus12", -12, true}, RefusalCase{"Minus13", -13, false},
                                           RefusalCase{"Plus8", 8, false}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(RoomLogicServerTest, AHelloKeyReplacesTheRoomKeyAndAnEmptyOneLeavesIt) {
  enter();
  startHello();
  // Sets the loss and the key that the server's hello replies carry from now on.
  server_.setHelloAnswer(12, "NEWKEY");
  ASSERT_TRUE(nextHello());
  const auto ends = sink_->eventsOf("HelloEnd");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].b, 12);  // no reliable-UDP sender: the reply's loss
  ASSERT_TRUE(nextHello());
  // Replies to the third hello onwards carry no key; the fourth is the one that shows whether the
  // room kept its own.
  server_.setHelloAnswer(12, "");
  ASSERT_TRUE(nextHello());
  ASSERT_TRUE(nextHello());
  const auto hellos = hellosSeen();
  ASSERT_EQ(hellos.size(), 4u);
  // The first hello left before a reply could bring the new key.
  EXPECT_EQ(roomlogictest::frameKey(hellos[0].bytes), signature_);
  for (size_t i = 1; i < hellos.size(); ++i) EXPECT_EQ(roomlogictest::frameKey(hellos[i].bytes), "NEWKEY") << i;
}

// --- break-up ----------------------------------------------------------------------------

TEST_F(RoomLogicServerTest, SilenceRaisesBreakupFromTheNextTickOnEveryTick) {
  enter();
  startHello();
  // One answered hello first, so the silence is measured from a known moment.
  ASSERT_TRUE(nextHello());
  dropRequestsOn(server_);
  const uint32_t lastHeard = room_->GetRoomInfo()->dwLastActiveTick;
  std::vector<uint32_t> breakupTicks;
  // Twenty ticks are 40 s. With the last packet heard at 0, the tick at 30000 is not yet past the
  // limit, the one at 32000 is the first that is, and the ticks up to 40000 follow.
  for (int i = 0; i < 20; ++i) {
    // Counted anew for each tick, so that a tick without a break-up would leave a gap in the list.
    const size_t before = sink_->countOf("Breakup");
    ASSERT_TRUE(nextHello(false));
    ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
    drainRoomTask();
    if (sink_->countOf("Breakup") > before) breakupTicks.push_back(nowMs() - lastHeard);
  }
  ASSERT_FALSE(breakupTicks.empty());
  // The first tick past 30 s of silence, then every tick after it.
  EXPECT_GT(breakupTicks.front(), kRoomBreakupTimeoutMs);
  // The check runs on the hello tick, so the break-up can come up to one period after the limit.
  EXPECT_LE(breakupTicks.front(), kRoomBreakupTimeoutMs + kRoomHelloPeriodMs);
  for (size_t i = 1; i < breakupTicks.size(); ++i)
    EXPECT_EQ(breakupTicks[i], breakupTicks[i - 1] + kRoomHelloPeriodMs);
  // The break-up is a report to the owner; the room does not leave by itself.
  EXPECT_EQ(room_->GetRoomState(), kRoomStateInRoom);
}

TEST_F(RoomLogicServerTest, AnsweredHellosKeepTheRoomPastTheTimeoutEvenWhenAPacketLandsDuringTheTick) {
  enter();
  startHello();
  // On every tick, after the tick has read its clock, the clock moves on a
  // millisecond and a push from the server is decoded: a packet stamped
  // later than the tick's start, as a fast answer or any packet may be.
  std::atomic<int> landed{0};
  // Runs inside the hello tick, on the thread that handles it. The stamp then lies one millisecond
  // ahead of the tick's start, and a plain unsigned difference would wrap: 5000 - 5001 gives
  // 4294967295, far past the 30000 limit.
  sink_->duringHello = [&] {
    advanceMs(1);
    const uint32_t stamp = nowMs();
    if (!server_.push(csproctest::kProcUin, 0x5F, std::string(4, '\0'))) return;
    // The push is decoded on the processor's thread; its stamp is the event.
    for (int spins = 0; spins < 2000000 && room_->GetRoomInfo()->dwLastActiveTick.load() != stamp; ++spins)
      std::this_thread::yield();
    // The wait above is bounded, so a push that does not arrive ends it without hanging the tick;
    // it is then missing from this count.
    if (room_->GetRoomInfo()->dwLastActiveTick.load() == stamp) ++landed;
  };
  const uint32_t entered = nowMs();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(nextHello()) << i;
  // The lambda refers to locals of this test and must not be called once they are gone.
  sink_->duringHello = nullptr;
  ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
  drainRoomTask();
  EXPECT_GT(nowMs() - entered, kRoomBreakupTimeoutMs);
  // Proves that the awkward case did occur on each of the twenty ticks; otherwise the missing
  // break-up would say little.
  EXPECT_EQ(landed.load(), 20);
  EXPECT_EQ(sink_->countOf("Breakup"), 0u);
  EXPECT_EQ(room_->GetRoomState(), kRoomStateInRoom);
}

TEST_F(RoomLogicServerTest, ABreakupTimeoutOfZeroSwitchesTheCheckOff) {
  enter();
  room_->SetBreakupTimeout(0);
  EXPECT_EQ(room_->GetBreakupTimeout(), 0u);
  startHello();
  dropRequestsOn(server_);
  // Forty seconds without an answer, well past the default limit.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(nextHello(false));
  ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
  EXPECT_EQ(sink_->countOf("Breakup"), 0u);
  // The setter takes seconds, the getter returns milliseconds.
  room_->SetBreakupTimeout(3);
  EXPECT_EQ(room_->GetBreakupTimeout(), 3000u);
}

TEST_F(RoomLogicServerTest, TheServerDroppingTheConnectionEndsTheRoomWithABreakupFirst) {
  enter();
  // Removes the events of the entry, so that what is left belongs to the drop.
  sink_->clear();
  ASSERT_TRUE(server_.dropTcp(csproctest::kProcUin));
  // The state change is the later of the two events, so waiting for it covers the break-up as
  // well.
  ASSERT_TRUE(wait([&] { return sink_->countOf("StateChanged") == 1; }));
  EXPECT_EQ(room_->GetRoomState(), kRoomStateIdle);
  const auto events = sink_->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, "Breakup");
  EXPECT_EQ(events[1].kind, "StateChanged");
  EXPECT_EQ(events[1].a, kRoomStateInRoom);
  EXPECT_EQ(events[1].b, kRoomStateIdle);
}

TEST_F(RoomLogicServerTest, SetRoomStateToTheCurrentStateRaisesNothing) {
  ASSERT_TRUE(create({loopbackServer(server_.tcpPort())}));
  // The return value is the state before the call, also when nothing changes.
  EXPECT_EQ(room_->SetRoomState(kRoomStateIdle), kRoomStateIdle);
  EXPECT_TRUE(sink_->events().empty());
  EXPECT_EQ(room_->SetRoomState(kRoomStateRequesting), kRoomStateIdle);
  EXPECT_EQ(room_->SetRoomState(kRoomStateRequesting), kRoomStateRequesting);
  // Three calls but one event: setting the same state again is not announced.
  EXPECT_EQ(stateChanges(*sink_), (StatePairs{{0, 1}}));
}

// --- quit ----------------------------------------------------------------------------

TEST_F(RoomLogicServerTest, QuitIsRefusedWhileRequestingAndWhileQuitting) {
  ASSERT_TRUE(create({loopbackServer(server_.tcpPort())}));
  room_->SetRoomState(kRoomStateRequesting);
  EXPECT_FALSE(room_->Quit(0, quitCallback()));
  // Back to idle, from where startRequest() begins a real request.
  room_->SetRoomState(kRoomStateIdle);
  ASSERT_TRUE(startRequest());
  ASSERT_TRUE(wait([&] { return room_->GetRoomState() == kRoomStateInRoom; }));
  EXPECT_TRUE(room_->Quit(0, quitCallback()));
  // Quit changes the state before it returns, which is what makes the second call fail.
  ASSERT_EQ(room_->GetRoomState(), kRoomStateQuitting);
  EXPECT_FALSE(room_->Quit(0, quitCallback()));
  ASSERT_TRUE(wait([&] { return room_->GetRoomState() == kRoomStateIdle; }));
  // The refused calls sent nothing.
  EXPECT_EQ(framesOf(testnet::kAvQuit, testnet::AvDirection::ToServer).size(), 1u);
}

TEST_F(RoomLogicServerTest, QuitWithoutWaitingReportsAtOnceAndAgainWithTheOutcome) {
  enter();
  const uint8_t packet[8] = {0, 0, 0, 1, 1, 0, 0, 0};
  room_->SendStream(packet, sizeof packet, 1);
  // Makes the counter non-zero, so that its clearing by the quit can be seen.
  EXPECT_EQ(room_->MediaStat().SendCount(1), 1u);
  IAVGRoomQuitCallback* callback = quitCallback();
  ASSERT_TRUE(room_->Quit(kRoomQuitModeNoWait, callback));
  // The quit clears the send counters.
  EXPECT_EQ(room_->MediaStat().SendCount(1), 0u);
  auto outcomes = steps_.outcomes();
  // The entry's outcome and the first quit report, already there when Quit returns. That report
  // carries the timeout result, since no answer is in yet.
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[1].step, 'Q');
  EXPECT_EQ(outcomes[1].result, kCsCmdResultTimeout);
  EXPECT_EQ(outcomes[1].roomId, csproctest::kRelation);
  // The callback is used twice in this mode, so a caller must not take the first report as the end
  // of it.
  ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 3; }));
  outcomes = steps_.outcomes();
  EXPECT_EQ(outcomes[2].step, 'Q');
  EXPECT_EQ(outcomes[2].result, kCsCmdResultOk);
  EXPECT_TRUE(outcomes[2].onMainThread);
  const auto quits = framesOf(testnet::kAvQuit, testnet::AvDirection::ToServer);
  ASSERT_EQ(quits.size(), 1u);
  // Mode 2 does not ask the server to end the room: the first word is 0.
  EXPECT_EQ(roomlogictest::frameBodyWord(quits[0].bytes, 0), 0u);
  EXPECT_EQ(stateChanges(*sink_).back(), (std::pair<int64_t, int64_t>{kRoomStateQuitting, kRoomStateIdle}));
}

// --- a room logic whose last holder let go -----------------------------------------------

// A room logic that hears its commands' answers and its processor's
// events once its last holder let go, as it may while its destructor drops
// the processor (whose threads still report until it is gone).
class AnsweredInItsEnd : public CAVGRoomLogic {
 public:
  // Keeps plain pointers without taking references; their owner must hold the objects until the
  // destructor has run.
  AnsweredInItsEnd(int* ended, IAVGRoomRequestCallback* request, IAVGRoomAcceptCallback* accept,
                   IAVGRoomQuitCallback* quit, tagStreamPacket* packet)
      : ended_(ended), request_(request), accept_(accept), quit_(quit), packet_(packet) {}
  // Runs when the reference count has already reached zero but the base class is still whole, so
  // its methods can be called. A reference taken here could not keep the object alive, and
  // releasing it later would destroy it again.
  ~AnsweredInItsEnd() override {
    // Counts rather than sets a flag, so that a second destruction would be noticed.
    ++*ended_;
    Request_AsynCallback(request_, 0, nullptr, 1, false, 0, nullptr, {});
    Accept_AsynCallback(accept_, 0, nullptr, 1, nullptr, 0, nullptr);
    Quit_AsynCallback(quit_, 0, nullptr, 1);
    CsSink_OnCsStateChanged(kCsStateConnected, kCsStateIdle);
    CsSink_OnRecvStream(packet_, 0);
    CsSink_OnOcStateChange(0, 0, 0, 0, 0);
  }

 private:
  int* ended_;
  IAVGRoomRequestCallback* request_;
  IAVGRoomAcceptCallback* accept_;
  IAVGRoomQuitCallback* quit_;
  tagStreamPacket* packet_;
};

// Its answers and events post nothing then: no call holds the dying room
// logic (it would be released a second time once the call is dropped) nor
// what the call carried.
TEST_F(RoomLogicServerTest, ARoomLogicWhoseLastHolderLetGoPostsNoAnswerAndNoEvent) {
  xptasktest::Counter gone;
  int ended = 0;
  // Each tracked object starts with the test's own reference; whoever else holds one keeps it from
  // being counted as gone.
  auto* request = new xptasktest::TrackedAs<IAVGRoomRequestCallback>(&gone);
  auto* accept = new xptasktest::TrackedAs<IAVGRoomAcceptCallback>(&gone);
  auto* quit = new xptasktest::TrackedAs<IAVGRoomQuitCallback>(&gone);
  auto* packet = new xptasktest::TrackedAs<tagStreamPacket>(&gone);
  auto* room = new AnsweredInItsEnd(&ended, request, accept, quit, packet);
  // Fetched now, as the room can no longer be asked for it after its release.
  CXPTaskBase* task = room->GetWorkTask();
  ASSERT_NE(task, nullptr);
  room->Close();
  room->Release();
  // The destructor has run inside Release, with all six calls in it, so whatever they posted would
  // be queued by now.
  ASSERT_EQ(ended, 1) << "destroyed once, by its last holder's release";
  // With the test's references dropped, the four objects go at once unless a queued call still
  // holds one.
  request->Release();
  accept->Release();
  quit->Release();
  packet->Release();
  EXPECT_EQ(gone.value(), 4) << "a posted call holds what it carried";
  // Nothing was queued to run on the room's task or the main thread.
  ASSERT_TRUE(xptasktest::runOn(task, [] {}));
  // The return value is the number of calls run; zero means that none was waiting.
  EXPECT_EQ(plat::MainLoop::main().runUntilIdle(), 0u);
  EXPECT_TRUE(steps_.outcomes().empty());
}

// --- media -----------------------------------------------------------------------------

TEST_F(RoomLogicServerTest, ReceivedStreamsAreCountedAndPassedOnOnlyInTheRoom) {
  ASSERT_TRUE(create({loopbackServer(server_.tcpPort())}));
  // One packet serves both deliveries; the test keeps its reference until the last line.
  auto* packet = new tagStreamPacket();
  packet->u64Uin = 4242;
  packet->dwSeq = 9;
  const uint8_t body[8] = {0, 0, 0, 1, 1, 0, 0, 0};
  packet->bufBody.SetBuf(body, sizeof body);
  room_->CsSink_OnRecvStream(packet, 0);
  drainRoomTask();
  EXPECT_EQ(sink_->countOf("Stream"), 0u);
  // A packet dropped for the state is not counted either.
  EXPECT_TRUE(room_->MediaStat().RecvCounts().empty());

  ASSERT_TRUE(startRequest());
  ASSERT_TRUE(wait([&] { return room_->GetRoomState() == kRoomStateInRoom; }));
  // The second argument names the path: with 1 the packet ends up in the OC count below and not in
  // the channel's.
  room_->CsSink_OnRecvStream(packet, 1);
  drainRoomTask();
  const auto streams = sink_->eventsOf("Stream");
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].a, 4242);
  // Media does not pass through the main thread, so a sink must expect it on another one.
  EXPECT_FALSE(streams[0].onMainThread);
  const auto counts = room_->MediaStat().RecvCounts();
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].u64TinyID, 4242u);
  EXPECT_EQ(counts[0].nAudio, 1);
  // The next hello takes the OC path's count into the quality block.
  startHello();
  // The quality block takes the path counts over on a hello tick, not as packets arrive.
  ASSERT_TRUE(nextHello());
  tagAVGRoomQualityParam quality;
  ASSERT_TRUE(room_->GetQualityParam(&quality));
  EXPECT_EQ(quality.dwOCPackets, 1u);
  EXPECT_EQ(quality.dwChannelPackets, 0u);
  packet->Release();
}

TEST_F(RoomLogicServerTest, SendStreamCountsOutsideTheRoomButSendsNothing) {
  ASSERT_TRUE(create({loopbackServer(server_.tcpPort())}));
  const uint8_t packet[8] = {0, 0, 0, 1, 3, 0, 0, 0};
  EXPECT_EQ(room_->SendStream(packet, sizeof packet, 3), 0u);
  // The same bytes under another type: the count follows the argument and not what the packet
  // contains. The result 0 says that nothing went out, yet the attempt is counted.
  EXPECT_EQ(room_->SendStream(packet, sizeof packet, 7), 0u);
  EXPECT_EQ(room_->MediaStat().SendCount(3), 1u);
  EXPECT_EQ(room_->MediaStat().SendCount(7), 1u);
  EXPECT_EQ(room_->MediaStat().SendCount(1), 0u);
}

// --- the newer hello ---------------------------------------------------------------------

// A protobuf frame's head and body as the server recorded it.
struct PbFrame {
  // Both parts stay empty when the frame could not be split.
  gva::GroupVideoHead head;
  std::string body;
};
// Takes a frame apart by its layout: byte 0x28, head length and body length of four bytes each,
// head, body, one closing byte. With a head of 20 and a body of 2 the frame has 32 bytes, the head
// at 9 and the body at 29. Anything else comes back as an empty PbFrame, which the tests then see
// as missing fields.
PbFrame pbFrame(const std::string& frame) {
  PbFrame out;
  // Reads four bytes, highest first, without a bounds check; the size test below has to come
  // before its first use.
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(frame[at + i]);
    return v;
  };
  if (frame.size() < 10 || static_cast<uint8_t>(frame[0]) != 0x28) return out;
  const uint32_t headLength = be32(1);
  const uint32_t bodyLength = be32(5);
  // The ull makes this a 64-bit sum, so that two huge lengths cannot wrap round to the real size.
  if (frame.size() != 10ull + headLength + bodyLength) return out;
  out.head.ParseFromString(frame.substr(9, headLength));
  out.body = frame.substr(9 + headLength, bodyLength);
  return out;
}

// A room already entered whose hello is the protobuf one, with the timer running and its start
// tick noted.
class NewerHelloRoomTest : public RoomLogicServerTest {
 protected:
  void SetUp() override {
    RoomLogicServerTest::SetUp();
    enter();
    // Set after the entry, which goes the usual way, and before startHello(), so that the first
    // hello is already the newer kind.
    session_->pb = 1;
    sink_->clientClock = 777000;
    startHello();
    started_ = nowMs();
  }
  std::vector<testnet::AvFrameRecord> pbHellos() {
    return framesOf(testnet::kAvPbHello, testnet::AvDirection::ToServer);
  }
  // Moves the clock on by one period and waits for both the frame and its hello end. It therefore
  // fails when the server does not answer; the timeout test moves the clock itself.
  bool nextPbHello() {
    const size_t hellos = pbHellos().size();
    const size_t ends = sink_->countOf("HelloEnd");
    advanceMs(kRoomHelloPeriodMs);
    if (!wait([&] { return pbHellos().size() > hellos && sink_->countOf("HelloEnd") > ends; })) return false;
    drainRoomTask();
    return true;
  }
  uint32_t started_ = 0;
};

TEST_F(NewerHelloRoomTest, ARoomInTheRoomStateSendsOneUploadEveryTwoSeconds) {
  // The room has one hello job; its class tells which kind of hello is in use.
  ASSERT_NE(dynamic_cast<Cs0x115_0x116::CCsCmdJob*>(room_->GetHelloJob()), nullptr);
  advanceMs(kRoomHelloPeriodMs - 1);
  ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
  EXPECT_TRUE(pbHellos().empty());
  advanceMs(1);
  ASSERT_TRUE(wait([&] { return pbHellos().size() == 1 && sink_->countOf("HelloEnd") == 1; }));
  ASSERT_TRUE(nextPbHello());
  ASSERT_TRUE(nextPbHello());
  EXPECT_EQ(pbHellos().size(), 3u);
  // The newer hello replaces the older one and does not run beside it.
  EXPECT_TRUE(framesOf(testnet::kAvHello, testnet::AvDirection::ToServer).empty());
  const std::vector<std::string> uploads = server_.helloUploads();
  ASSERT_EQ(uploads.size(), 3u);
  for (size_t i = 0; i < uploads.size(); ++i) {
    gva::LostDataUploadReq up;
    ASSERT_TRUE(up.ParseFromString(uploads[i])) << i;
    // The previous wall clock is not below this one: the interval before.
    EXPECT_EQ(up.uint32_1(), 777000u - 2000) << i;
    // The same unbroken chain of periods as in the older hello, but the clock correction above is
    // in milliseconds here: 777000 less 2000, not less 2.
    EXPECT_EQ(up.dwutimebegin(), started_ + 2000 * i) << i;
    EXPECT_EQ(up.uint32_3(), 777000u) << i;
    EXPECT_EQ(up.dwutimeend(), started_ + 2000 * (i + 1)) << i;
    EXPECT_TRUE(up.has_msg_audio_report_state()) << i;
    EXPECT_FALSE(up.has_uint32_28()) << i;
    // The head's extension: all three values.
    const PbFrame frame = pbFrame(pbHellos()[i].bytes);
    ASSERT_TRUE(frame.head.msg_access_head().has_msg_simple_body_ext()) << i;
    const gva::SimpleBodyExt& ext = frame.head.msg_access_head().msg_simple_body_ext();
    EXPECT_TRUE(ext.has_uint32_value1() && ext.has_uint32_value2() && ext.has_uint32_value3()) << i;
  }
}

TEST_F(NewerHelloRoomTest, TheReplyFeedsTheRoomsUplinkAndTheServerValues) {
  testnet::AvPbHelloAnswer answer;
  answer.uplink = 70000;
  answer.second = 0x10009;
  answer.serverValue = 31337;
  server_.setPbHelloAnswer(answer);
  ASSERT_TRUE(nextPbHello());
  const auto ends = sink_->eventsOf("HelloEnd");
  ASSERT_EQ(ends.size(), 1u);
  // The reply's value is cut to 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(ends[0].b, 4464);
  tagAVGRoomQualityParam quality;
  ASSERT_TRUE(room_->GetQualityParam(&quality));
  EXPECT_EQ(quality.wUplinkLoss, 4464);
  // Cut in the same way: 0x10009 leaves 9.
  EXPECT_EQ(quality.wReplyValue, 9);
  // The value lands in the statistics singleton, not in the room.
  EXPECT_EQ(AVGQualityStatistics::GetInstance()->ServerValues().count(31337), 1u);
}

TEST_F(NewerHelloRoomTest, WithTwoHellosPendingBothAreSentAndBothRepliesReachTheRoom) {
  // Two ticks at one instant: the second hello leaves before the first
  // one's reply is in.
  ASSERT_TRUE(xptasktest::runOn(room_->GetWorkTask(), [&] {
    // Both calls run in one go on the room's task, so a reply cannot be handled there between
    // them.
    room_->OnTimer(kRoomTimerHello);
    room_->OnTimer(kRoomTimerHello);
  }));
  ASSERT_TRUE(wait([&] { return sink_->countOf("HelloEnd") == 2; }));
  drainRoomTask();
  const auto hellos = pbHellos();
  ASSERT_EQ(hellos.size(), 2u);
  // Two hellos of the same instant still need sequences of their own, by which their replies are
  // told apart.
  EXPECT_NE(hellos[0].seq, hellos[1].seq);
  EXPECT_EQ(framesOf(testnet::kAvPbHelloReply, testnet::AvDirection::ToClient).size(), 2u);
  auto* job = dynamic_cast<Cs0x115_0x116::CCsCmdJob*>(room_->GetHelloJob());
  ASSERT_NE(job, nullptr);
  // Each reply has cleared its own entry; one left over would mean that a reply was matched
  // wrongly.
  EXPECT_EQ(job->PendingHellos(), 0u);
}

TEST_F(NewerHelloRoomTest, AReplysNewTicketIsInTheHeadsOfTheFramesThatFollow) {
  ASSERT_TRUE(nextPbHello());
  // The ticket travels in the head of each frame and starts out as the signature the room was
  // entered with.
  const std::string before = pbFrame(pbHellos().back().bytes).head.msg_access_head().bytes_room_ticket();
  EXPECT_EQ(before, signature_);
  server_.setHelloAnswer(0, "NEW-TICKET");
  ASSERT_TRUE(nextPbHello());
  server_.setHelloAnswer(0, "");
  // This hello's reply is the first without a ticket; the one after it shows what the room then
  // uses.
  ASSERT_TRUE(nextPbHello());
  ASSERT_TRUE(nextPbHello());
  const auto hellos = pbHellos();
  ASSERT_EQ(hellos.size(), 4u);
  // The second hello still carried the old ticket; its reply replaced it.
  EXPECT_EQ(pbFrame(hellos[1].bytes).head.msg_access_head().bytes_room_ticket(), signature_);
  EXPECT_EQ(pbFrame(hellos[2].bytes).head.msg_access_head().bytes_room_ticket(), "NEW-TICKET");
  // A reply without a ticket leaves it.
  EXPECT_EQ(pbFrame(hellos[3].bytes).head.msg_access_head().bytes_room_ticket(), "NEW-TICKET");
}

TEST_F(NewerHelloRoomTest, ATimedOutHelloLeavesTheNextOneItsOwnInterval) {
  roomlogictest::dropRequestsOn(server_);
  // The clock is moved by hand, since nextPbHello() would wait for a hello end that does not come.
  advanceMs(kRoomHelloPeriodMs);
  ASSERT_TRUE(wait([&] { return pbHellos().size() == 1; }));
  advanceMs(kRoomHelloPeriodMs);
  ASSERT_TRUE(wait([&] { return pbHellos().size() == 2; }));
  advanceMs(kRoomHelloPeriodMs);
  ASSERT_TRUE(wait([&] { return pbHellos().size() == 3; }));
  drainRoomTask();
  EXPECT_EQ(sink_->countOf("HelloEnd"), 0u);
  const auto hellos = pbHellos();
  for (size_t i = 0; i < hellos.size(); ++i) {
    gva::GroupVideoBodyReq body;
    ASSERT_TRUE(body.ParseFromString(pbFrame(hellos[i].bytes).body)) << i;
    const gva::LostDataUploadReq& up = body.msg_lost_data_upload_req();
    // A hello's interval starts at the previous send, answered or not: the second covers 2000 to
    // 4000 and does not reach back to 0 for the lost one.
    EXPECT_EQ(up.dwutimebegin(), started_ + 2000 * i) << i;
    EXPECT_EQ(up.dwutimeend() - up.dwutimebegin(), 2000u) << i;
  }
}

// --- the ability-selection push -------------------------------------------------------------

TEST_F(RoomLogicServerTest, TheAbilitySelectionPushIsAnsweredWithAnEmptySelectionResponse) {
  enter();
  // {4: {2: {1: {1: 7}}}}: a first view.
  ASSERT_TRUE(server_.pushPb(csproctest::kProcUin, testnet::kAvSelectAbilityPush,
                             roomtest::rawHex("22 06 12 04 0A 02 08 07")));
  ASSERT_TRUE(wait([&] {
    return !framesOf(testnet::kAvSelectAbilityReply, testnet::AvDirection::ToServer).empty();
  }));
  // The server's record of its own push supplies the sequence that the reply has to repeat.
  const auto pushes = framesOf(testnet::kAvSelectAbilityPush, testnet::AvDirection::ToClient);
  const auto replies = framesOf(testnet::kAvSelectAbilityReply, testnet::AvDirection::ToServer);
  ASSERT_EQ(pushes.size(), 1u);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].seq, pushes[0].seq);
  const PbFrame reply = pbFrame(replies[0].bytes);
  // Field 4 with length zero: the selection response is there but has nothing in it.
  EXPECT_EQ(reply.body, roomtest::rawHex("22 00"));
  EXPECT_TRUE(reply.head.msg_access_head().has_int32_result());
  // The owner heard the push's video controls; it carried no audio ones.
  ASSERT_TRUE(wait([&] { return sink_->countOf("PBQosPush") == 1; }));
  // The first value stands for audio controls, the second for video ones.
  EXPECT_EQ(sink_->eventsOf("PBQosPush")[0].a, 0);
  EXPECT_EQ(sink_->eventsOf("PBQosPush")[0].b, 1);

  // A push that does not decode (net controls without parameters) is not
  // answered.
  ASSERT_TRUE(server_.pushPb(csproctest::kProcUin, testnet::kAvSelectAbilityPush, roomtest::rawHex("22 02 1A 00")));
  // A valid push sent after the one that cannot be decoded: its answer shows that the room is past
  // the bad one, with no need to wait for an answer that does not come.
  ASSERT_TRUE(server_.pushPb(csproctest::kProcUin, testnet::kAvSelectAbilityPush, roomtest::rawHex("22 00")));
  ASSERT_TRUE(wait([&] {
    return framesOf(testnet::kAvSelectAbilityReply, testnet::AvDirection::ToServer).size() == 2;
  }));
  const auto later = framesOf(testnet::kAvSelectAbilityPush, testnet::AvDirection::ToClient);
  ASSERT_EQ(later.size(), 3u);
  // The second answer carries the third push's sequence, so the one in the middle was passed over.
  EXPECT_EQ(framesOf(testnet::kAvSelectAbilityReply, testnet::AvDirection::ToServer)[1].seq, later[2].seq);
  // Only the empty selection reached the owner, with neither control.
  drainRoomTask();
  ASSERT_EQ(sink_->countOf("PBQosPush"), 2u);
  EXPECT_EQ(sink_->eventsOf("PBQosPush")[1].a, 0);
  EXPECT_EQ(sink_->eventsOf("PBQosPush")[1].b, 0);
}

}  // namespace roomlogic_test
