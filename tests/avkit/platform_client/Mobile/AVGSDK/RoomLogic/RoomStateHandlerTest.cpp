/*
 * Drives the room request, accept and quit handlers through a small room logic, first over real
 * channels to loopback room servers and then with reply records handed to them directly. A
 * networked test lists its servers, sets the room state, connects a processor, makes a handler
 * current and starts it; the state has to be right before the start, since handlers refuse to run
 * in another one. The result comes back through one of the three relays, which store it and wake
 * the waiting test. Channel state changes travel the other way, from the processor's sink to the
 * current handler, which may then connect the next server.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "CsProcessorTestSupport.h"
#include "IdleRoomLogic.h"
#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomStateHandler.h"

namespace roomstate_test {

using csproctest::ProcessorTest;

// One outcome a relay was handed.
struct RelayOutcome {
  char step = 0;  // 'R', 'A' or 'Q'
  // The starting values match no outcome the tests expect. Zero would not do, because it stands
  // for success in both fields.
  int32_t result = 99;
  int32_t retCode = -99;
  uint32_t roomId = 0;
  bool newRoom = false;
  uint32_t extra = 0;
  uint32_t memberCount = 0;
  bool onMainThread = false;
};

// A room logic that gives exactly what the handlers use: its state, its
// current handler, a list of real room servers with a real processor for
// each and the three relays, which record what they are handed.
class TestRoomLogic : public roomtest::IdleRoomLogic {
 public:
  // The two proxies are what handlers get in place of direct pointers. The one for the logic is
  // filled here, while the one for the processor is filled by ConnectNextServer and emptied by
  // DropProcessor, so a handler can keep the same holder across a change of server.
  TestRoomLogic(tagRoomInfo* info, csproctest::Signal* signal)
      : m_signal(signal), m_self(new CRefObjectProxy<ICoreRoomLogic>()),
        m_procProxy(new CRefObjectProxy<IAVGCsProcessor>()) {
    m_self->SetRefObject(this);
    m_coder = new CCmdCoder();
    m_coder->SetRoomInfo(info);
    m_pbCoder = new CPBCmdCoder(info);
    m_sink = new StateSink(this);
  }
  // Must run before the last Release. The logic proxy is emptied first, so that a handler which is
  // still alive no longer finds this object; then the handler and the processor go, and only after
  // that the coders and the sink that the processor was given.
  void Close() override {
    m_self->SetRefObject(nullptr);
    SetStateHandler(nullptr);
    DropProcessor();
    m_self->Release();
    m_procProxy->Release();
    m_coder->Release();
    m_pbCoder->Release();
    m_sink->Release();
  }

  // Adds to the list without connecting. The address is stored in network byte order, the port as
  // it is passed, and the flag decides between TCP and UDP when the channel is created.
  void AddServer(uint16_t port, bool tcp = true) {
    tagAVGServerAddr address;
    address.dwIP = htonl(INADDR_LOOPBACK);
    address.wPort = port;
    address.cTcp = tcp ? 1 : 0;
    m_servers.push_back(address);
  }

  // --- ICoreRoomLogic ---
  uint32_t GetRoomState() override { return m_state.load(); }
  // The exchange sets the new state and reads the old one in a single atomic step, so two threads
  // can't both be told the same transition. The notification wakes tests that wait on the state.
  uint32_t SetRoomState(uint32_t state) override {
    const uint32_t old = m_state.exchange(state);
    m_signal->notify();
    return old;
  }
  // Before the first ConnectNextServer the index is -1 and there is no current server, so the call
  // fails and leaves the output untouched.
  bool GetCurServer(tagAVGServerAddr* out) override {
    if (m_index < 0 || m_index >= static_cast<int>(m_servers.size()) || !out) return false;
    *out = m_servers[m_index];
    return true;
  }
  // Changes the pointer under the same lock that OnCsStateChanged takes to read it. Null clears
  // the current handler, which is how a finished step shows in the tests.
  void SetStateHandler(CRoomStateHandler* handler) override {
    std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
    AVGRefAssign(m_handler, handler);
  }
  // Moves on by one server and replaces the processor. With two servers the calls use index 0,
  // then 1, and the third returns false because 1 + 1 reaches the size; that refusal comes before
  // DropProcessor, so the last processor stays in place. If the channel can't be created the index
  // has already moved, and the next call tries the server after it.
  bool ConnectNextServer(ICoreCsProcessor** out) override {
    if (m_index + 1 >= static_cast<int>(m_servers.size())) return false;
    DropProcessor();
    ++m_index;
    auto* proc = new CAVGCsProcessor();
    if (!proc->CreateChannel(&m_servers[m_index], m_sink)) {
      proc->Release();
      return false;
    }
    // Both coders are set before the proxy publishes the processor, so a handler can't get hold of
    // one that is unable to encode or decode commands.
    proc->SetCmdCoder(m_coder);
    proc->SetPBCmdCoder(m_pbCoder);
    m_proc = proc;
    m_procProxy->SetRefObject(proc);
    ++m_connects;
    // The caller gets a reference of its own and has to release it. Passing null, as the tests do,
    // leaves m_proc as the holder here.
    if (out) {
      proc->AddRef();
      *out = proc;
    }
    return true;
  }
  bool ResetUserList(const std::vector<Cs0x0B_0x0C::tagUserItem>& members) override {
    m_members = members;
    return true;
  }
  // The array is handed out without entries; what matters is the size remembered in m_listed. The
  // accept relay reports that number, so a member count of 2 shows that the handler stored the
  // members and then asked for the list before it reported.
  bool GetUserList(bi_array** out) override {
    if (!out || !bi_create_array(out)) return false;
    m_listed = static_cast<uint32_t>(m_members.size());
    return true;
  }
  // Without a reply the return code is recorded as 1, which is the value the time-out test
  // expects. With one, the code is read from the reply itself, whatever the handler made of the
  // outcome.
  void Request_AsynCallback(IAVGRoomRequestCallback*, int32_t result, tagCsCmdDataReply* reply,
                            uint32_t roomId, bool newRoom, uint32_t extra, tagAbilityOptionRes*,
                            const std::vector<Cs0x109_0x10A::tagUserEntry>&) override {
    record({'R', result, reply ? static_cast<int32_t>(reply->nResult) : 1, roomId, newRoom, extra, 0,
            plat::isMainThread()});
  }
  // The second word lands in extra, and the member count is taken from m_listed only if the
  // handler passed an array.
  void Accept_AsynCallback(IAVGRoomAcceptCallback*, int32_t result, tagCsCmdDataReply* reply, uint32_t roomId,
                           bi_array* members, uint32_t secondWord, tagAbilityOptionRes*) override {
    record({'A', result, reply ? static_cast<int32_t>(reply->nResult) : 1, roomId, false, secondWord,
            members ? m_listed : 0, plat::isMainThread()});
  }
  // A quit has no extra word and no members, so those fields are stored as zero and the room id is
  // what identifies it.
  void Quit_AsynCallback(IAVGRoomQuitCallback*, int32_t result, tagCsCmdDataReply* reply,
                         uint32_t roomId) override {
    record({'Q', result, reply ? static_cast<int32_t>(reply->nResult) : 1, roomId, false, 0, 0,
            plat::isMainThread()});
  }

  // The channel's state goes to the current handler.
  void OnCsStateChanged(uint32_t oldState, uint32_t newState) {
    // The handler is picked up and referenced under the lock but called outside it. The reference
    // keeps it alive if the step ends during the call and clears m_handler, and other threads
    // aren't held up while it runs.
    CRoomStateHandler* handler = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
      handler = m_handler;
      if (handler) handler->AddRef();
    }
    if (handler) {
      handler->OnCsStateChanged(oldState, newState);
      handler->Release();
    }
    m_signal->notify();
  }

  // Returns a copy, so a test can go through the outcomes while a relay adds another.
  std::vector<RelayOutcome> outcomes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_outcomes;
  }
  // The pointer comes without a reference of its own and is meant for comparison, such as a check
  // that a finished step left no current handler.
  CRoomStateHandler* handler() {
    std::lock_guard<std::recursive_mutex> lock(m_handlerLock);
    return m_handler;
  }
  CRefObjectProxy<ICoreRoomLogic>* self() { return m_self; }
  CRefObjectProxy<IAVGCsProcessor>* procProxy() { return m_procProxy; }
  CAVGCsProcessor* proc() { return m_proc; }
  int connects() const { return m_connects; }
  const std::vector<Cs0x0B_0x0C::tagUserItem>& members() const { return m_members; }
  // Public so that tests can put the logic into a state directly. Such an assignment, unlike
  // SetRoomState, notifies nobody.
  std::atomic<uint32_t> m_state{kRoomStateIdle};

 private:
  // The lock is given up before the notification, so a test that wakes up and calls outcomes()
  // doesn't run straight into it.
  void record(const RelayOutcome& o) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_outcomes.push_back(o);
    }
    m_signal->notify();
  }
  // Empties the proxy first, so that no handler can fetch the processor while it is being
  // destroyed. The early return makes the call harmless before the first connection and when it is
  // repeated.
  void DropProcessor() {
    if (!m_proc) return;
    m_procProxy->SetRefObject(nullptr);
    m_proc->Destroy();
    m_proc->Release();
    m_proc = nullptr;
  }

  // Forwards channel state changes and drops everything else the processor reports. It holds a
  // plain pointer to its host, which works because Close destroys the processor before the host
  // goes away.
  class StateSink : public IAVGCsSink {
   public:
    explicit StateSink(TestRoomLogic* host) : m_host(host) {}
    void OnCsStateChanged(uint32_t oldState, uint32_t newState) override {
      m_host->OnCsStateChanged(oldState, newState);
    }
    void OnRecvScPush(tagScPushPacketRecv*) override {}
    void OnRecvScPBPush(tagPBCmdPacket*) override {}
    void OnRecvStream(tagStreamPacket*, int) override {}
    void OnOcStateChange(uint32_t, uint32_t, uint16_t, uint32_t, uint16_t) override {}

   private:
    TestRoomLogic* m_host;
  };

  csproctest::Signal* m_signal;
  StateSink* m_sink = nullptr;
  CRefObjectProxy<ICoreRoomLogic>* m_self;
  CRefObjectProxy<IAVGCsProcessor>* m_procProxy;
  CCmdCoder* m_coder = nullptr;
  CPBCmdCoder* m_pbCoder = nullptr;
  CAVGCsProcessor* m_proc = nullptr;
  std::vector<tagAVGServerAddr> m_servers;
  // Index of the current server in m_servers; -1 until the first connection attempt.
  int m_index = -1;
  // Counts the processors that got a channel, not the channels that reached a server: a refused
  // port still adds one.
  int m_connects = 0;
  std::recursive_mutex m_handlerLock;
  CRoomStateHandler* m_handler = nullptr;
  std::vector<Cs0x0B_0x0C::tagUserItem> m_members;
  // Size of the member list at the last GetUserList call, kept for the accept relay.
  uint32_t m_listed = 0;
  std::mutex m_lock;
  std::vector<RelayOutcome> m_outcomes;
};

// Adds a second room server, a signed room info and the room logic to the processor fixture. Each
// test makes its own handler and releases it, while the parts set up here are released in
// TearDown.
class RoomStateHandlerTest : public ProcessorTest {
 protected:
  void SetUp() override {
    ProcessorTest::SetUp();
    // The signature stored below is issued by server_, yet some tests enter the room through
    // second_. The second server therefore needs a secret under which that signature is accepted.
    ASSERT_TRUE(avtest::AvServerTest::Start(second_, "processor-room-secret"));
    const avtest::EnterAnswer enter = avtest::readEnterAnswer(
        server_.appCommand(avtest::enterRoomPacket(csproctest::kProcUin, csproctest::kRelation)));
    info_ = new tagRoomInfo();
    info_->bufKey.SetData(enter.signature.data(), static_cast<uint32_t>(enter.signature.size()));
    logic_ = new TestRoomLogic(info_, &signal_);
    option_ = new tagAVGAbilityOption();
    callback_ = new IAVGRoomRequestCallback();
  }
  void TearDown() override {
    callback_->Release();
    option_->Release();
    // Close comes before Release because it takes apart the proxies, the processor and the handler
    // that refer back to the logic. The room info goes after the logic whose coders were built on
    // it.
    logic_->Close();
    logic_->Release();
    info_->Release();
    second_.stop();
    ProcessorTest::TearDown();
  }
  // A handler made current and given both holders, as the room logic does.
  template <class THandler>
  THandler* adopt(THandler* handler) {
    // Both holders are in place before the handler becomes current, since from then on a channel
    // state change can reach it and make it look for them.
    handler->SetRoomLogicProxy(logic_->self());
    handler->SetProcessorHolder(logic_->procProxy());
    logic_->SetStateHandler(handler);
    return handler;
  }
  uint16_t closedPort() {
    // The second server's port once it has stopped refuses connections.
    testnet::AvServer gone;
    EXPECT_TRUE(avtest::AvServerTest::Start(gone, "processor-room-secret"));
    const uint16_t port = gone.tcpPort();
    gone.stop();
    return port;
  }
  // The fault applies to one user and to frames going to the server. The limit is far above what a
  // test sends, so that user's requests stay unanswered until the test ends.
  void dropRequestsOn(testnet::AvServer& server) {
    testnet::AvFaults faults;
    faults.unansweredFirst = 1000;
    server.setFaults(csproctest::kProcUin, testnet::AvDirection::ToServer, faults);
  }
  // Waits without moving the test clock, so it suits outcomes that an answer brings about. Those
  // that depend on a time-out need tickOutcomes.
  bool waitOutcomes(size_t n) {
    return wait([&] { return logic_->outcomes().size() >= n; });
  }
  // Moves the clock a second at a time until `n` outcomes arrived.
  bool tickOutcomes(size_t n) {
    return tickUntil([&] { return logic_->outcomes().size() >= n; }, 1000, 40);
  }

  testnet::AvServer second_;
  tagRoomInfo* info_ = nullptr;
  TestRoomLogic* logic_ = nullptr;
  tagAVGAbilityOption* option_ = nullptr;
  IAVGRoomRequestCallback* callback_ = nullptr;
};

TEST_F(RoomStateHandlerTest, RequestOnAnIdleChannelConnectsSendsAndEntersTheRoom) {
  logic_->AddServer(server_.tcpPort());
  // Set by hand in place of the room logic's own step; Request returns false in any other state.
  logic_->m_state = kRoomStateRequesting;
  ASSERT_TRUE(logic_->ConnectNextServer(nullptr));
  auto* handler = adopt(new CRoomRequestHandler());
  EXPECT_EQ(handler->GetKind(), kRoomHandlerRequest);
  // ConnectNextServer has created the channel but not connected it, so Request has to start the
  // connection and hold the send back until the channel is up.
  EXPECT_TRUE(handler->Request(info_, option_, callback_));
  ASSERT_TRUE(waitOutcomes(1));
  const RelayOutcome o = logic_->outcomes()[0];
  EXPECT_EQ(o.step, 'R');
  EXPECT_EQ(o.result, kCsCmdResultOk);
  EXPECT_EQ(o.retCode, 0);
  EXPECT_EQ(o.roomId, csproctest::kRelation);
  // The server's fourth value is 0 for a room this request created.
  EXPECT_TRUE(o.newRoom);
  EXPECT_TRUE(o.onMainThread);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateInRoom);
  // The finished step has removed itself as current handler. The test's own reference is still
  // valid and is released at the end.
  EXPECT_EQ(logic_->handler(), nullptr);
  EXPECT_EQ(info_->dwRoomID, csproctest::kRelation);
  EXPECT_NE(info_->dwRoomWord, 0u);
  EXPECT_EQ(AVGQualityStatistics::GetInstance()->m_dwRoomID.load(), csproctest::kRelation);
  EXPECT_EQ(framesOf(testnet::kAvRoomRequest, testnet::AvDirection::ToServer).size(), 1u);
  handler->Release();
}

TEST_F(RoomStateHandlerTest, AFailedConnectionMovesToTheNextServer) {
  // The first server refuses the connection, so the request can succeed only if the handler moves
  // to the second one by itself. The count of 2 connects further down shows that it did, and the
  // single outcome is the success.
  logic_->AddServer(closedPort());
  logic_->AddServer(second_.tcpPort());
  logic_->m_state = kRoomStateRequesting;
  ASSERT_TRUE(logic_->ConnectNextServer(nullptr));
  auto* handler = adopt(new CRoomRequestHandler());
  EXPECT_TRUE(handler->Request(info_, option_, callback_));
  ASSERT_TRUE(tickOutcomes(1));
  const RelayOutcome o = logic_->outcomes()[0];
  EXPECT_EQ(o.result, kCsCmdResultOk);
  EXPECT_EQ(o.roomId, csproctest::kRelation);
  EXPECT_EQ(logic_->connects(), 2);
  EXPECT_TRUE(handler->IsReusable());
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateInRoom);
  handler->Release();
}

TEST_F(RoomStateHandlerTest, TimeOutsOnBothServersGiveOneReport) {
  roomtest::WriterLines lines;
  // The test counts a line in the log, so the level is set before anything is reported.
  LogWriter::GetInstance()->SetLogLevel(5);
  dropRequestsOn(server_);
  dropRequestsOn(second_);
  logic_->AddServer(server_.tcpPort());
  logic_->AddServer(second_.tcpPort());
  logic_->m_state = kRoomStateRequesting;
  ASSERT_TRUE(logic_->ConnectNextServer(nullptr));
  auto* handler = adopt(new CRoomRequestHandler());
  EXPECT_TRUE(handler->Request(info_, option_, callback_));
  ASSERT_TRUE(tickOutcomes(1));
  // Sent on the first server, then again on the second, with one report.
  EXPECT_GE(framesOf(testnet::kAvRoomRequest, testnet::AvDirection::ToServer).size(), 1u);
  // framesOf takes no server argument, so the frames of the second server are counted here
  // directly.
  size_t onSecond = 0;
  for (const auto& f : second_.frames())
    if (f.subCmd == testnet::kAvRoomRequest && f.direction == testnet::AvDirection::ToServer) ++onSecond;
  EXPECT_GE(onSecond, 1u);
  EXPECT_EQ(logic_->connects(), 2);
  // Gives a late second report the chance to appear: five more seconds on the test clock, then a
  // wait whose condition never holds, which amounts to a 50 ms pause.
  advanceMs(5000);
  wait([] { return false; }, std::chrono::milliseconds(50));
  const std::vector<RelayOutcome> all = logic_->outcomes();
  ASSERT_EQ(all.size(), 1u);
  // No reply ever arrived, so the relay records return code 1. The log line agrees, with -2 as the
  // number of the time-out result.
  EXPECT_EQ(all[0].result, kCsCmdResultTimeout);
  EXPECT_EQ(all[0].retCode, 1);
  EXPECT_EQ(all[0].roomId, 0u);
  EXPECT_EQ(lines.count("Request Callback(eResult=-2, nRetCode=1, dwRoomID=0, bNewRoom=0)"), 1);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateIdle);
  EXPECT_EQ(logic_->handler(), nullptr);
  handler->Release();
}

TEST_F(RoomStateHandlerTest, StartRefusesWithoutItsStateOrItsParts) {
  logic_->AddServer(server_.tcpPort());
  ASSERT_TRUE(logic_->ConnectNextServer(nullptr));
  auto* handler = adopt(new CRoomRequestHandler());
  // The first refusal is due to the state alone, as all the arguments are there. The state is then
  // put right, so the next two refusals are due to the missing room info and the missing option.
  logic_->m_state = kRoomStateIdle;
  EXPECT_FALSE(handler->Request(info_, option_, callback_));
  logic_->m_state = kRoomStateRequesting;
  EXPECT_FALSE(handler->Request(nullptr, option_, callback_));
  EXPECT_FALSE(handler->Request(info_, nullptr, callback_));
  // A refused request must have no side effect: the channel hasn't even begun to connect.
  EXPECT_EQ(logic_->proc()->GetCsState(), kCsStateIdle);
  handler->Release();
}

// Protobuf steps the server refuses are answered with a body the reader
// takes, so each ends at once with the server's code and no time-out; an
// accept sent first (over UDP, room word 0, the user's signature) enters.
TEST_F(RoomStateHandlerTest, ProtobufStepsOutsideTheRoomAreAnsweredAndAFirstAcceptEnters) {
  // Another user is in the room before the cases run. That gives the room a word to get wrong in
  // one case and to receive in the last, and makes one member the count to expect after a refusal.
  avtest::Member first = avtest::AvServerTest::Join(server_, csproctest::kOtherUin, csproctest::kRelation);
  ASSERT_NE(first.roomWord, 0u);
  const std::string own = server_.signatureFor(csproctest::kProcUin, csproctest::kRelation);
  const std::string others = server_.signatureFor(csproctest::kOtherUin, csproctest::kRelation);
  struct Case {
    const char* what;
    char step;
    bool tcp;
    std::string key;
    // Copied into the room info before the step. The wrong word is made with first.roomWord ^ 1,
    // which flips the lowest bit and so is certain to differ from the real one.
    uint32_t roomWord;
    int32_t result;
    int32_t retCode;
    uint32_t state;
  };
  // The refusals first: none of them lets the user in.
  const Case cases[] = {
      {"room request under another user's signature", 'R', true, others, 0, kCsCmdResultFail,
       testnet::kAvRefusedSignature, kRoomStateIdle},
      {"accept under another user's signature", 'A', false, others, 0, kCsCmdResultFail,
       testnet::kAvRefusedSignature, kRoomStateIdle},
      {"accept under another room word", 'A', true, own, first.roomWord ^ 1, kCsCmdResultFail,
       testnet::kAvRefusedNotMember, kRoomStateIdle},
      {"accept sent first over UDP", 'A', false, own, 0, kCsCmdResultOk, 0, kRoomStateInRoom},
  };
  // Each case has its own room info and room logic, so a refusal leaves nothing behind on the
  // client side. The server is shared, which is why its member count matters from one case to the
  // next.
  for (const Case& c : cases) {
    tagRoomInfo* info = new tagRoomInfo();
    info->bufKey.SetData(c.key.data(), static_cast<uint32_t>(c.key.size()));
    // An accept names a room that is already known, so the id is filled in beforehand. A request
    // learns it from the reply and starts with 0.
    info->dwRoomID = c.step == 'A' ? csproctest::kRelation : 0;
    info->dwRoomWord = c.roomWord;
    TestRoomLogic* logic = new TestRoomLogic(info, &signal_);
    logic->AddServer(c.tcp ? server_.tcpPort() : server_.udpPort(), c.tcp);
    ASSERT_TRUE(logic->ConnectNextServer(nullptr)) << c.what;
    logic->m_state = c.step == 'R' ? kRoomStateRequesting : kRoomStateAccepting;
    // The fixture's adopt works on logic_, while each case here has a logic of its own. The
    // processor holder is set afterwards, and has to be there before the step starts.
    auto adoptHere = [&](CRoomStateHandler* handler) {
      handler->SetRoomLogicProxy(logic->self());
      logic->SetStateHandler(handler);
    };
    auto* requestCallback = new IAVGRoomRequestCallback();
    auto* acceptCallback = new IAVGRoomAcceptCallback();
    // Keeps whichever handler was started as its base type, so both branches share the release at
    // the end.
    CRoomStateHandler* started = nullptr;
    if (c.step == 'R') {
      auto* request = new CRoomPBRequestHandler();
      adoptHere(request);
      request->SetProcessorHolder(logic->procProxy());
      EXPECT_TRUE(request->Request(info, option_, requestCallback, 0)) << c.what;
      started = request;
    } else {
      auto* accept = new CRoomPBAcceptHandler();
      adoptHere(accept);
      accept->SetProcessorHolder(logic->procProxy());
      EXPECT_TRUE(accept->Accept(info, option_, acceptCallback)) << c.what;
      started = accept;
    }
    // The clock stands still: an answer, not a time-out, ends the step.
    ASSERT_TRUE(wait([&] { return !logic->outcomes().empty(); })) << c.what;
    const RelayOutcome o = logic->outcomes()[0];
    EXPECT_EQ(o.step, c.step) << c.what;
    EXPECT_EQ(o.result, c.result) << c.what;
    EXPECT_EQ(o.retCode, c.retCode) << c.what << ": the server's code reached the reader";
    EXPECT_EQ(logic->GetRoomState(), c.state) << c.what;
    // Another server is tried when a connection fails or times out. A refusal is an answer, so it
    // ends the step on the first server.
    EXPECT_EQ(logic->connects(), 1) << c.what << ": no move to another server";
    if (c.result == kCsCmdResultOk) {
      EXPECT_EQ(o.roomId, csproctest::kRelation) << c.what;
      EXPECT_EQ(o.memberCount, 2u) << c.what;
      // The info started with word 0, so the value can have come only from the accept reply.
      EXPECT_EQ(info->dwRoomWord, first.roomWord) << c.what << ": the accept gave the room word";
      // The server's frames add up over the cases, and earlier accepts are among them. The last
      // one belongs to this case.
      const auto accepts = framesOf(testnet::kAvPbAccept, testnet::AvDirection::ToServer);
      ASSERT_FALSE(accepts.empty()) << c.what;
      EXPECT_EQ(accepts.back().link, testnet::AvLink::Udp) << c.what;
      ASSERT_EQ(server_.members(csproctest::kRelation).size(), 2u) << c.what;
    } else {
      EXPECT_EQ(o.roomId, 0u) << c.what;
      EXPECT_EQ(server_.members(csproctest::kRelation).size(), 1u) << c.what << ": nobody entered";
    }
    started->Release();
    requestCallback->Release();
    acceptCallback->Release();
    logic->Close();
    logic->Release();
    info->Release();
  }
}

// The outcomes reach the handlers' checks and reports directly, with reply
// records their family codecs decode from bytes.
class RoomHandlerReplyTest : public ::testing::Test {
 protected:
  // Makes the test's thread the main loop's thread after clearing what an earlier test left. The
  // tests below read the outcomes right after CsCmd_OnCallback, with no wait in between.
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    info_ = roomtest::newRoomInfo();
    logic_ = new TestRoomLogic(info_, &signal_);
  }
  void TearDown() override {
    logic_->Close();
    logic_->Release();
    info_->Release();
  }
  template <class THandler>
  THandler* adopt(THandler* handler) {
    // No processor holder is given, because nothing is sent. The room info is set here since no
    // Request or Accept call brings it along.
    handler->SetRoomLogicProxy(logic_->self());
    handler->SetRoomInfo(info_);
    logic_->SetStateHandler(handler);
    return handler;
  }
  csproctest::Signal signal_;
  tagRoomInfo* info_ = nullptr;
  TestRoomLogic* logic_ = nullptr;
};

struct RequestReplyCase {
  const char* name;
  // Written into the decoded reply's nResult, as the body bytes don't carry it.
  uint32_t serverResult;
  // Five u32 values in hex. The test checks the second as room id, the third as room word, the
  // fourth as the new-room indicator, where 0 means new, and the fifth as the extra value.
  const char* body;
  int32_t result;
  bool newRoom;
  uint32_t state;
};

// The first row differs from the second only in its room id, so a server result of 0 isn't enough
// for success: an id of 0 still fails. The last row has a good body and fails through the server
// result alone.
const RequestReplyCase kRequestReplies[] = {
    {"RoomIdZeroFails", 0, "00000001 00000000 00000002 00000000 00000005", kCsCmdResultFail, false,
     kRoomStateIdle},
    {"NewRoomIndicatorZeroIsNew", 0, "00000001 0000abcd 00000002 00000000 00000005", kCsCmdResultOk, true,
     kRoomStateInRoom},
    {"ExistingRoom", 0, "00000001 0000abcd 00000002 00000001 00000005", kCsCmdResultOk, false,
     kRoomStateInRoom},
    {"ServerRefusal", 1001, "00000001 0000abcd 00000002 00000001 00000005", kCsCmdResultFail, false,
     kRoomStateIdle},
};

class RequestReplyTest : public RoomHandlerReplyTest,
                         public ::testing::WithParamInterface<RequestReplyCase> {};

TEST_P(RequestReplyTest, ReplyDecidesTheOutcomeTheStateAndTheRoomContext) {
  const RequestReplyCase& c = GetParam();
  roomtest::WriterLines lines;
  LogWriter::GetInstance()->SetLogLevel(5);
  auto* handler = adopt(new CRoomRequestHandler());
  auto* callback = new IAVGRoomRequestCallback();
  handler->SetCallback(callback);
  logic_->m_state = kRoomStateRequesting;
  // Cleared so that an id found later must come from the reply. The old room word is kept to show
  // that a failed reply doesn't overwrite it.
  info_->dwRoomID = 0;
  const uint32_t wordBefore = info_->dwRoomWord;
  const roomtest::Bytes body = roomtest::hex(c.body);
  Cs0x09_0x0A::CCmdCodec codec;
  tag_st_obj* decoded = nullptr;
  ASSERT_TRUE(codec.DecodeRecord(body.data(), static_cast<uint32_t>(body.size()), &decoded, nullptr));
  auto* reply = dynamic_cast<Cs0x09_0x0A::tagDataReply*>(decoded);
  ASSERT_NE(reply, nullptr);
  reply->nResult = c.serverResult;
  auto* send = new Cs0x09_0x0A::tagDataSend();
  // The command itself succeeds in each case. Whether the request fails is decided by what the
  // handler reads in the reply.
  handler->CsCmd_OnCallback(kCsCmdResultOk, send, reply);
  const std::vector<RelayOutcome> all = logic_->outcomes();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].result, c.result);
  EXPECT_EQ(all[0].newRoom, c.newRoom);
  EXPECT_EQ(logic_->GetRoomState(), c.state);
  EXPECT_EQ(logic_->handler(), nullptr);
  if (c.result == kCsCmdResultOk) {
    EXPECT_EQ(all[0].roomId, 0xABCDu);
    EXPECT_EQ(all[0].extra, 5u);
    EXPECT_EQ(info_->dwRoomID, 0xABCDu);
    EXPECT_EQ(info_->dwRoomWord, 2u);
    EXPECT_EQ(AVGQualityStatistics::GetInstance()->m_dwRoomID.load(), 0xABCDu);
    // 43981 is 0xABCD in decimal. The last digit is 1 for a new room, the reverse of the indicator
    // in the body.
    EXPECT_EQ(lines.count(std::string("Request Callback(eResult=0, nRetCode=0, dwRoomID=43981, bNewRoom=") +
                          (c.newRoom ? "1)" : "0)")),
              1);
  } else {
    EXPECT_EQ(all[0].roomId, 0u);
    // The line is the same for both failing rows: it shows return code 1 whether the server result
    // was 0 or 1001.
    EXPECT_EQ(lines.count("Request Callback(eResult=-1, nRetCode=1, dwRoomID=0, bNewRoom=0)"), 1);
    EXPECT_EQ(info_->dwRoomID, 0u);
    EXPECT_EQ(info_->dwRoomWord, wordBefore);
  }
  EXPECT_EQ(handler->GetCallback(), nullptr);
  send->Release();
  // This is the object DecodeRecord returned, seen through the cast, so one release covers both
  // pointers.
  reply->Release();
  callback->Release();
  handler->Release();
}

// gtest allows only letters, digits and underscores in these names and wants each one unique, so a
// new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Replies, RequestReplyTest, ::testing::ValuesIn(kRequestReplies),
                         [](const ::testing::TestParamInfo<RequestReplyCase>& info) { return info.param.name; });

TEST_F(RoomHandlerReplyTest, RequestOutsideTheRequestingStateReportsAndKeepsTheState) {
  auto* handler = adopt(new CRoomPBRequestHandler());
  auto* callback = new IAVGRoomRequestCallback();
  handler->SetCallback(callback);
  // The reply is a good one for room 9, but the room is already being left. The callback still
  // gets its outcome, with room id 0 and no new room, and the quitting state isn't overwritten by
  // the late answer.
  logic_->m_state = kRoomStateQuitting;
  auto* reply = new Cs0x109_0x10A::tagDataReply();
  reply->nResult = 0;
  reply->dwRoomID = 9;
  handler->CsCmd_OnCallback(kCsCmdResultOk, nullptr, reply);
  const std::vector<RelayOutcome> all = logic_->outcomes();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].retCode, 0);  // the relay reads the reply itself
  EXPECT_EQ(all[0].roomId, 0u);
  EXPECT_FALSE(all[0].newRoom);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateQuitting);
  reply->Release();
  callback->Release();
  handler->Release();
}

TEST_F(RoomHandlerReplyTest, AcceptTakesTheThirdValueAsRoomWordAndRefusesAnotherRoom) {
  auto* handler = adopt(new CRoomPBAcceptHandler());
  EXPECT_EQ(handler->GetKind(), kRoomHandlerAccept);
  auto* callback = new IAVGRoomAcceptCallback();

  // Another room's reply.
  handler->SetCallback(callback);
  logic_->m_state = kRoomStateAccepting;
  auto* other = new Cs0x10D_0x10E::tagDataReply();
  other->nResult = 0;
  // One off from the id in the room info. The server result is 0, so the mismatch alone turns the
  // accept into a failure, sends the state back to idle and leaves the room word as it was.
  other->dwRoomID = roomtest::kRoomID + 1;
  handler->CsCmd_OnCallback(kCsCmdResultOk, nullptr, other);
  ASSERT_EQ(logic_->outcomes().size(), 1u);
  EXPECT_EQ(logic_->outcomes()[0].result, kCsCmdResultFail);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateIdle);
  EXPECT_EQ(info_->dwRoomWord, roomtest::kRoomWord);
  other->Release();

  // (1, the room id, 7, 0, 5) with two members.
  logic_->SetStateHandler(handler);
  handler->SetCallback(callback);
  logic_->m_state = kRoomStateAccepting;
  auto* reply = new Cs0x10D_0x10E::tagDataReply();
  reply->nResult = 0;
  reply->dwWord1 = 1;
  reply->dwRoomID = roomtest::kRoomID;
  // This is the value that becomes the room word, and it also reaches the relay as the extra word.
  reply->dwRoomTag = 7;
  reply->dwExistingRoom = 0;
  reply->dwWord5 = 5;
  reply->members = {{21, 2, 0}, {22, 3, 1}};
  handler->CsCmd_OnCallback(kCsCmdResultOk, nullptr, reply);
  ASSERT_EQ(logic_->outcomes().size(), 2u);
  const RelayOutcome o = logic_->outcomes()[1];
  EXPECT_EQ(o.step, 'A');
  EXPECT_EQ(o.result, kCsCmdResultOk);
  EXPECT_EQ(o.roomId, roomtest::kRoomID);
  EXPECT_EQ(o.extra, 7u);  // reported as the second word
  EXPECT_EQ(o.memberCount, 2u);
  EXPECT_EQ(info_->dwRoomWord, 7u);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateInRoom);
  ASSERT_EQ(logic_->members().size(), 2u);
  EXPECT_EQ(logic_->members()[1].u64Uin, 22u);
  reply->Release();
  callback->Release();
  handler->Release();
}

TEST_F(RoomHandlerReplyTest, FillFromRoomStateCopiesTheServersTransport) {
  CRoomPBRequestHandler* handler = adopt(new CRoomPBRequestHandler());
  auto* option = new tagAVGAbilityOption();
  EXPECT_FALSE(handler->FillFromRoomState(logic_, option));  // no current server
  EXPECT_FALSE(handler->FillFromRoomState(nullptr, option));
  EXPECT_FALSE(handler->FillFromRoomState(logic_, nullptr));
  // Nothing has to listen on this port, as ConnectNextServer creates a channel without connecting
  // it. AddServer defaults to TCP, which is where the bTCP value of 1 comes from.
  logic_->AddServer(1);
  ASSERT_TRUE(logic_->ConnectNextServer(nullptr));
  EXPECT_TRUE(handler->FillFromRoomState(logic_, option));
  EXPECT_EQ(option->general.bTCP, 1);
  option->Release();
  handler->Release();
}

// --- quit ----------------------------------------------------------------------------

class RoomQuitHandlerTest : public RoomStateHandlerTest {
 protected:
  // A request that entered the room over the first server.
  void enter() {
    // Leaves the request's outcome at index 0, so the tests that call this wait for two outcomes
    // and find the quit at index 1.
    logic_->AddServer(server_.tcpPort());
    logic_->m_state = kRoomStateRequesting;
    ASSERT_TRUE(logic_->ConnectNextServer(nullptr));
    auto* request = adopt(new CRoomRequestHandler());
    ASSERT_TRUE(request->Request(info_, option_, callback_));
    ASSERT_TRUE(waitOutcomes(1));
    ASSERT_EQ(logic_->GetRoomState(), kRoomStateInRoom);
    request->Release();
  }
};

TEST_F(RoomQuitHandlerTest, QuitGoesOutSetsQuittingAndItsOutcomeEndsTheRoom) {
  roomtest::WriterLines lines;
  LogWriter::GetInstance()->SetLogLevel(5);
  enter();
  auto* quit = adopt(new CRoomQuitHandler());
  EXPECT_EQ(quit->GetKind(), kRoomHandlerQuit);
  auto* callback = new IAVGRoomQuitCallback();
  EXPECT_TRUE(quit->Quit(info_, 1, callback));
  // The state changes within the Quit call itself. It becomes idle once the outcome has been
  // reported.
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateQuitting);
  EXPECT_EQ(quit->GetSendRecord()->dwQuitMode, 1u);
  ASSERT_TRUE(waitOutcomes(2));
  const RelayOutcome o = logic_->outcomes()[1];
  EXPECT_EQ(o.step, 'Q');
  EXPECT_EQ(o.result, kCsCmdResultOk);
  EXPECT_EQ(o.roomId, csproctest::kRelation);
  EXPECT_TRUE(o.onMainThread);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateIdle);
  EXPECT_EQ(logic_->handler(), nullptr);
  // 777 is kRelation in decimal, the room that enter() went into.
  EXPECT_EQ(lines.count("Quit Callback(eResult=0, nRetCode=0, dwRoomID=777)"), 1);
  EXPECT_EQ(framesOf(testnet::kAvQuit, testnet::AvDirection::ToServer).size(), 1u);
  callback->Release();
  quit->Release();
}

TEST_F(RoomQuitHandlerTest, QuitOutsideTheRoomOrWithoutAChannelIsRefused) {
  auto* quit = adopt(new CRoomQuitHandler());
  auto* callback = new IAVGRoomQuitCallback();
  // Three refusals, each getting one step further: the wrong state, then the right state with no
  // processor, then a processor whose channel has not connected. The state and the send record
  // stay as they were, and no quit frame reaches the server.
  logic_->m_state = kRoomStateRequesting;
  EXPECT_FALSE(quit->Quit(info_, 0, callback));
  logic_->m_state = kRoomStateInRoom;
  EXPECT_FALSE(quit->Quit(info_, 0, callback));  // no processor
  logic_->AddServer(server_.tcpPort());
  ASSERT_TRUE(logic_->ConnectNextServer(nullptr));
  EXPECT_FALSE(quit->Quit(info_, 0, callback));  // not connected
  EXPECT_EQ(quit->GetSendRecord()->dwQuitMode, 0u);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateInRoom);
  EXPECT_TRUE(framesOf(testnet::kAvQuit, testnet::AvDirection::ToServer).empty());
  callback->Release();
  quit->Release();
}

TEST_F(RoomQuitHandlerTest, AQuitThatCannotBeSentReportsWithoutALogLine) {
  roomtest::WriterLines lines;
  LogWriter::GetInstance()->SetLogLevel(5);
  enter();
  auto* quit = adopt(new CRoomQuitHandler());
  auto* callback = new IAVGRoomQuitCallback();
  // Comes after enter(), whose request needs an answer. From here on the quit gets none and stays
  // pending.
  dropRequestsOn(server_);
  ASSERT_TRUE(quit->Quit(info_, 0, callback));
  // The channel drops: the quit ends here.
  quit->OnCsStateChanged(kCsStateConnected, kCsStateIdle);
  const std::vector<RelayOutcome> all = logic_->outcomes();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].step, 'Q');
  // A lost channel is reported as a time-out, and the user still ends up out of the room: the
  // state is idle and the callback is gone. Unlike an answered quit, this path writes no "Quit
  // Callback" line.
  EXPECT_EQ(all[1].result, kCsCmdResultTimeout);
  EXPECT_EQ(all[1].roomId, csproctest::kRelation);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateIdle);
  EXPECT_EQ(quit->GetCallback(), nullptr);
  for (const std::string& line : lines.all()) EXPECT_EQ(line.find("Quit Callback"), std::string::npos);
  callback->Release();
  quit->Release();
}

TEST_F(RoomQuitHandlerTest, RemoveCallbackWithAForeignCallbackKeepsTheRequestPending) {
  // Without an answer the request can't finish by itself, so its pending state stays put while the
  // callbacks are tried.
  dropRequestsOn(server_);
  logic_->AddServer(server_.tcpPort());
  logic_->m_state = kRoomStateRequesting;
  ASSERT_TRUE(logic_->ConnectNextServer(nullptr));
  auto* request = adopt(new CRoomRequestHandler());
  ASSERT_TRUE(request->Request(info_, option_, callback_));
  // The request becomes pending once it is on its way, which takes a connection first, so the test
  // waits for that.
  ASSERT_TRUE(wait([&] { return request->IsPending(); }));
  auto* foreign = new IAVGRoomRequestCallback();
  EXPECT_FALSE(request->RemoveCallback(foreign));
  EXPECT_TRUE(request->IsPending());
  EXPECT_EQ(request->GetCallback(), callback_);
  // Taking away the callback that the request was started with also ends the request. The foreign
  // one above changed neither the callback nor the pending state.
  EXPECT_TRUE(request->RemoveCallback(callback_));
  EXPECT_FALSE(request->IsPending());
  EXPECT_EQ(request->GetCallback(), nullptr);
  foreign->Release();
  request->Release();
}

// --- a room entered and left against the loopback room server -----------------

class RoomEntryLoopbackTest : public RoomStateHandlerTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The request of the kind under test (protobuf when the parameter is
  // set), then the accept; both outcomes recorded.
  void requestAndAccept() {
    logic_->AddServer(server_.tcpPort());
    logic_->m_state = kRoomStateRequesting;
    ASSERT_TRUE(logic_->ConnectNextServer(nullptr));
    // The two branches have different handler types, and the cast gives the conditional a common
    // one. Both kinds then run through the same four-argument Request.
    CBaseRequestHandler* request = GetParam() ? static_cast<CBaseRequestHandler*>(adopt(new CRoomPBRequestHandler()))
                                              : adopt(new CRoomRequestHandler());
    ASSERT_TRUE(request->Request(info_, option_, callback_, 0));
    ASSERT_TRUE(waitOutcomes(1));
    request->Release();
    ASSERT_EQ(logic_->outcomes()[0].result, kCsCmdResultOk);
    // The request has already put the logic in the room. The state is set back by hand because the
    // accept needs its own.
    logic_->m_state = kRoomStateAccepting;
    auto* accept = adopt(new CRoomPBAcceptHandler());
    auto* callback = new IAVGRoomAcceptCallback();
    ASSERT_TRUE(accept->Accept(info_, option_, callback));
    ASSERT_TRUE(waitOutcomes(2));
    callback->Release();
    accept->Release();
  }
  // The room tag of the server's accept reply.
  uint32_t acceptedRoomTag() {
    const auto replies = framesOf(testnet::kAvPbAcceptReply, testnet::AvDirection::ToClient);
    EXPECT_EQ(replies.size(), 1u);
    if (replies.empty()) return 0;
    const std::string& frame = replies[0].bytes;
    // Two layers are taken off in turn: the packet codec yields the frame's body, and the command
    // codec reads the reply from it. The tag is copied out before both records are released.
    CPBCmdPacketCodec frameCodec;
    tagPBCmdPacket* packet = nullptr;
    EXPECT_TRUE(frameCodec.Decode(reinterpret_cast<const unsigned char*>(frame.data()),
                                  static_cast<uint32_t>(frame.size()), &packet, nullptr));
    Cs0x10D_0x10E::CCmdCodec codec;
    Cs0x10D_0x10E::tagDataReply* reply = nullptr;
    EXPECT_TRUE(codec.Decode(packet->bufBody.GetBuf(), packet->bufBody.GetSize(), &reply, nullptr));
    const uint32_t tag = reply->dwRoomTag;
    reply->Release();
    packet->Release();
    return tag;
  }
  // Quits with `option`; the quit frame as the server read it.
  testnet::AvFrameRecord quit(uint32_t option) {
    auto* handler = adopt(new CRoomQuitHandler());
    auto* callback = new IAVGRoomQuitCallback();
    EXPECT_TRUE(handler->Quit(info_, option, callback));
    EXPECT_EQ(logic_->GetRoomState(), kRoomStateQuitting);
    // The third outcome is the quit's, after those of the request and the accept, so this helper
    // has to follow requestAndAccept.
    EXPECT_TRUE(waitOutcomes(3));
    callback->Release();
    handler->Release();
    const auto quits = framesOf(testnet::kAvQuit, testnet::AvDirection::ToServer);
    EXPECT_EQ(quits.size(), 1u);
    return quits.empty() ? testnet::AvFrameRecord{} : quits[0];
  }
  // Where a request frame's body starts: after its u8 key length (byte 25)
  // and key.
  static size_t quitOptionAt(const std::string& frame) {
    // With a key of 16 bytes the body starts at 26 + 16 = 42. The cast to an unsigned byte keeps
    // key lengths of 128 and more from turning negative. A frame too short to have a length byte
    // gives its own end.
    return frame.size() > 25 ? 26 + static_cast<uint8_t>(frame[25]) : frame.size();
  }
  static uint32_t be32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    // Builds the value from the highest byte down: 00 00 03 09 gives 3 * 256 + 9 = 777. Reading
    // stops at the end of the bytes.
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
  }
};

TEST_P(RoomEntryLoopbackTest, ANewRoomIsRequestedAcceptedWithItsOwnMemberAndQuit) {
  requestAndAccept();
  const std::vector<RelayOutcome> entered = logic_->outcomes();
  ASSERT_EQ(entered.size(), 2u);
  // Nobody joined the room beforehand, so this request creates it, and the accept that follows
  // lists the user as its one member.
  EXPECT_TRUE(entered[0].newRoom);
  EXPECT_EQ(entered[0].roomId, csproctest::kRelation);
  // The request went out in its own framing.
  const uint16_t requestSub = GetParam() ? testnet::kAvPbRoomRequest : testnet::kAvRoomRequest;
  const auto requests = framesOf(requestSub, testnet::AvDirection::ToServer);
  ASSERT_EQ(requests.size(), 1u);
  // The parameter changes the framing of the request alone: the accept goes out as a protobuf
  // frame in both runs.
  EXPECT_EQ(requests[0].kind, GetParam() ? kPBFrameStart : kCmdFrameStart);
  const auto accepts = framesOf(testnet::kAvPbAccept, testnet::AvDirection::ToServer);
  ASSERT_EQ(accepts.size(), 1u);
  EXPECT_EQ(accepts[0].kind, kPBFrameStart);

  const RelayOutcome accepted = entered[1];
  EXPECT_EQ(accepted.step, 'A');
  EXPECT_EQ(accepted.result, kCsCmdResultOk);
  EXPECT_EQ(accepted.roomId, csproctest::kRelation);
  EXPECT_EQ(accepted.memberCount, 1u);
  ASSERT_EQ(logic_->members().size(), 1u);
  EXPECT_EQ(logic_->members()[0].u64Uin, csproctest::kProcUin);
  EXPECT_EQ(logic_->members()[0].cFlag, testnet::kAvJoinFlag);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateInRoom);
  const uint32_t tag = acceptedRoomTag();
  EXPECT_NE(tag, 0u);
  // Compares the word the client stored with the tag decoded afresh from the server's own frame,
  // so a value that was merely nonzero wouldn't pass.
  EXPECT_EQ(info_->dwRoomWord, tag);

  // Later frames carry the room id and the accepted tag: u32 room id at
  // byte 17, room tag at 21; the quit option leads the body after the key.
  const testnet::AvFrameRecord frame = quit(0);
  EXPECT_EQ(be32At(frame.bytes, 17), csproctest::kRelation);
  EXPECT_EQ(be32At(frame.bytes, 21), tag);
  EXPECT_EQ(be32At(frame.bytes, quitOptionAt(frame.bytes)), 0u);
  const RelayOutcome left = logic_->outcomes()[2];
  EXPECT_EQ(left.step, 'Q');
  EXPECT_EQ(left.result, kCsCmdResultOk);
  const auto answers = framesOf(testnet::kAvQuitReply, testnet::AvDirection::ToClient);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].result, 0u);
  EXPECT_EQ(logic_->GetRoomState(), kRoomStateIdle);
  EXPECT_TRUE(server_.members(csproctest::kRelation).empty());
}

TEST_P(RoomEntryLoopbackTest, ASecondClientOfTheRoomFindsItExistingAndGetsBothMembers) {
  // The other user enters first and thereby creates the room, which is what makes the request
  // below report an existing one.
  avtest::Member first = avtest::AvServerTest::Join(server_, csproctest::kOtherUin, csproctest::kRelation);
  ASSERT_NE(first.roomWord, 0u);
  requestAndAccept();
  const std::vector<RelayOutcome> entered = logic_->outcomes();
  ASSERT_EQ(entered.size(), 2u);
  EXPECT_FALSE(entered[0].newRoom);
  EXPECT_EQ(entered[1].result, kCsCmdResultOk);
  EXPECT_EQ(entered[1].memberCount, 2u);
  ASSERT_EQ(logic_->members().size(), 2u);
  EXPECT_EQ(logic_->members()[0].u64Uin, csproctest::kProcUin);
  EXPECT_EQ(logic_->members()[1].u64Uin, csproctest::kOtherUin);
  // Both clients hold the same word: it belongs to the room and isn't handed out per member.
  EXPECT_EQ(info_->dwRoomWord, first.roomWord);
  // Quit option 1 goes out as 1; the other member stays.
  const testnet::AvFrameRecord frame = quit(1);
  EXPECT_EQ(be32At(frame.bytes, quitOptionAt(frame.bytes)), 1u);
  EXPECT_EQ(logic_->outcomes()[2].result, kCsCmdResultOk);
  ASSERT_EQ(server_.members(csproctest::kRelation).size(), 1u);
  EXPECT_EQ(server_.members(csproctest::kRelation)[0].uin, csproctest::kOtherUin);
}

// Runs each test twice, with false for the binary request and true for the protobuf one; the
// suffix tells which of the two failed.
INSTANTIATE_TEST_SUITE_P(RequestKinds, RoomEntryLoopbackTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Protobuf0x109" : "Binary0x09");
                         });

}  // namespace roomstate_test
