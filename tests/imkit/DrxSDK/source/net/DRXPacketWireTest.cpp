// The packet module behind a real TCP engine, against the loopback IM
// access point, which decrypts and records every request.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/net/CPacketStat.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace {

using pathtest::kAccount;
using pathtest::kCmd;
using pathtest::Seq;

// Connects in SetUp but leaves the account signed out, so each test decides whether to call
// SignIn. Unlike the tests on the manual clock, these wait in real time for the socket.
class PacketWireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().bindToCurrentThread();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::ImServerOptions{}, &error)) << error;
    // The server issues both values itself, so it can find the key for a ticket and open what the
    // module seals with it.
    std::tie(ticket_, key_) = server_.issueTicket(kAccount);
    server_.setReply(kCmd, testnet::SsoReply{0, "", "answer", "", false});
    server_.setReply("nalvo64.login", testnet::SsoReply{0, "", "login answer", "", false});
    path_.Install(&callback_, &link_, &config_);
    packets_ = path_.packets.get();
    auth_ = path_.auth.get();
    OnDrxThread([&] {
      // The address has to be set before ConnectEngine, and the port is known only once the server
      // runs.
      config_.SetSsoServer("127.0.0.1", server_.tcpPort(), 0);
      link_.UseEngine();
      link_.ConnectEngine();
    });
    // Connecting finishes later on the thread, so the tests may start only after this wait.
    ASSERT_TRUE(WaitOnDrxThread([&] { return link_.TcpEngine()->isConnected(); }));
  }
  void TearDown() override {
    // The engine goes first, so nothing more arrives for the modules that Remove takes down. The
    // server stops last.
    OnDrxThread([&] { link_.DropEngine(); });
    path_.Remove();
    DrxSafeRunloop::instance().thread()->perform([] {}, true);
    plat::MainLoop::main().runUntilIdle();
    server_.stop();
  }

  // The ticket and key must be stored before OnAccountReady, which may send requests of its own.
  void SignIn() {
    OnDrxThread([&] {
      auth_->NotifyLoginSuccess(kAccount, "a2-ticket", ticket_, key_, "ksid-1");
      packets_->OnAccountReady();
    });
  }
  void Send(int32_t seq, const std::string& cmd) {
    CNetworkRequestSO r;
    r.event = CNetworkEvent(cmd, CAccountUin(20, kAccount), "body");
    r.seq = seq;
    OnDrxThread([&] { packets_->DrxSendPacket(r, false); });
  }
  // Filtered by command, because the server also records what the transport sends for itself, such
  // as heartbeats.
  std::vector<testnet::SsoRequestRecord> Requests(const std::string& cmd) {
    std::vector<testnet::SsoRequestRecord> out;
    for (const auto& r : server_.requests()) {
      if (r.command == cmd) out.push_back(r);
    }
    return out;
  }

  plat::ScopedTestHome home_;
  testnet::ImServer server_;
  std::string ticket_, key_;
  pathtest::RecordingCallback callback_;
  pathtest::TestLink link_;
  CConfigModule config_;
  pathtest::PathModules path_;
  DRXPacketModule* packets_ = nullptr;
  AuthModule* auth_ = nullptr;
};

TEST_F(PacketWireTest, SignedCommandTravelsUnderTheSessionKey) {
  SignIn();
  Send(Seq(1), kCmd);
  ASSERT_TRUE(callback_.WaitFor("packetState", 1));
  const auto states = callback_.packetStates(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["state"], "3");
  EXPECT_EQ(states[0]["recvData"], "answer");
  EXPECT_EQ(states[0]["recvUin"], kAccount);

  const auto sent = Requests(kCmd);
  ASSERT_EQ(sent.size(), 1u);
  const auto& r = sent[0];
  EXPECT_EQ(r.version, 2000u);
  // Type 1 goes with a ticket, which tells the server which key to use. That the body reads back
  // as "body" shows that both sides used the same one.
  EXPECT_EQ(r.encryptionType, 1);
  EXPECT_EQ(r.ticket, ticket_);
  EXPECT_EQ(r.accountType, 20);
  EXPECT_EQ(r.account, kAccount);
  EXPECT_EQ(r.sequence, uint32_t(Seq(1)));
  EXPECT_EQ(r.appId, 1400012345u);
  EXPECT_EQ(r.a2, "a2-ticket");
  EXPECT_EQ(r.ksid, "ksid-1");
  EXPECT_EQ(r.deviceId, DRXDeviceInfo::getIMEI());
  EXPECT_EQ(r.extra, "|" + DRXDeviceInfo::GetCarrierCode() + "|I" + DRXDeviceInfo::GetBundleVersion());
  EXPECT_EQ(r.body, "body");
}

TEST_F(PacketWireTest, CommandWithoutSignaturesUsesTheDefaultKey) {
  // Sent without SignIn: this command needs no signatures, so it leaves at once, with type 2 and
  // with neither ticket nor A2.
  Send(Seq(1), "nalvo64.login");
  ASSERT_TRUE(callback_.WaitFor("packetState", 1));
  EXPECT_EQ(callback_.packetStates(Seq(1))[0]["recvData"], "login answer");
  const auto sent = Requests("nalvo64.login");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].encryptionType, 2);
  EXPECT_TRUE(sent[0].ticket.empty());
  EXPECT_TRUE(sent[0].a2.empty());
  EXPECT_EQ(sent[0].body, "body");
}

TEST_F(PacketWireTest, HeartbeatProbeGoesPlainAndIsAnsweredInside) {
  int32_t probe = 0;
  OnDrxThread([&] {
    packets_->StartBlockCheck();
    // Read in the same task that starts the check. The reply is handled on this thread too and
    // sets the number back to 0, so a later read could miss it.
    probe = packets_->blockChecker().checkSeq();
  });
  ASSERT_GT(probe, 0);
  ASSERT_TRUE(WaitOnDrxThread([&] { return packets_->blockChecker().checkSeq() == 0; }));
  bool found = false;
  for (const auto& r : Requests("Heartbeat.Alive")) {
    // Heartbeats with other sequence numbers may be on record too; only the probe counts.
    if (r.sequence != uint32_t(probe)) continue;
    found = true;
    EXPECT_EQ(r.encryptionType, 0);
    EXPECT_EQ(r.version, 2000u);
  }
  EXPECT_TRUE(found);
  // Lets pending reports arrive, so that the empty result below means the reply was kept inside.
  DrxSafeRunloop::instance().thread()->perform([] {}, true);
  EXPECT_TRUE(callback_.packetStates(probe).empty());
}

TEST_F(PacketWireTest, CompleteHeaderRequiredResendsWithTheSameSequence) {
  SignIn();
  testnet::Fault fault;
  fault.kind = testnet::FaultKind::ReturnCode;
  fault.command = kCmd;
  fault.returnCode = -10008;
  server_.addFault(fault);
  Send(Seq(1), kCmd);
  ASSERT_TRUE(callback_.WaitFor("packetState", 1));
  const auto sent = Requests(kCmd);
  // The fault hits only the first request. The module then sends the same sequence again, gets the
  // normal answer, and the caller sees one successful result.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].sequence, uint32_t(Seq(1)));
  EXPECT_EQ(sent[1].sequence, uint32_t(Seq(1)));
  const auto states = callback_.packetStates(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["state"], "3");
}

TEST_F(PacketWireTest, ForcedQuitFailsEverythingAndDisconnectsButTheProcessLives) {
  SignIn();
  testnet::Fault fault;
  fault.kind = testnet::FaultKind::ReturnCode;
  fault.command = kCmd;
  fault.returnCode = -10104;
  fault.message = "kicked";
  // Must be in place before the command is sent, or the server would give its normal answer.
  server_.addFault(fault);
  Send(Seq(1), kCmd);
  ASSERT_TRUE(callback_.WaitFor("packetState", 1));
  const auto states = callback_.packetStates(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["failReason"], "4");
  // The report is delivered on the main loop, which is this thread, so the test has to run the
  // loop while it waits.
  ASSERT_TRUE(plat::MainLoop::main().runUntil(
      [&] { return !callback_.entries("ssoReturn").empty(); }, plat::seconds(5)));
  EXPECT_EQ(callback_.entries("ssoReturn")[0].info["errCode"], "-10104");
  bool connected = true;
  OnDrxThread([&] { connected = link_.TcpEngine()->isConnected(); });
  EXPECT_FALSE(connected);
  EXPECT_EQ(link_.disconnects, 1);
}

}  // namespace
