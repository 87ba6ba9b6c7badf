// The access layer against the loopback IM access point: the device report
// on the wire, registration resends and the heartbeat on a manual clock,
// and the status service's pushes. The connection manager's place is taken
// by the test's link, which drives a real TCP engine.
#include <gtest/gtest.h>

#include "YORUserData.pb.h"
#include "imkit/DrxSDK/source/DrxSDK.h"
#include "svccmd_im_status_stat_reg.pb.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace {

constexpr const char* kReg = "im_open_status.stat_reg";
constexpr const char* kHello = "im_open_status.stat_hello";

testnet::Fault DropRegReplies() {
  testnet::Fault fault;
  fault.kind = testnet::FaultKind::DropReply;
  fault.command = kReg;
  fault.times = 0;
  return fault;
}

class YorWire : public yortest::WireTest {};

TEST_F(YorWire, BindRegistersAndTheFirstCommandFollowsOneUserDataReport) {
  auto cb = BindAlice();
  ASSERT_TRUE(PumpUntil([&] { return cb->Succ() == 1; }));
  EXPECT_TRUE(proxy().bindedUin().contains("alice"));
  proxy().sendMsgWithID("alice", "im_open_msg.msg_send", "one", 5, nullptr);
  proxy().sendMsgWithID("alice", "im_open_msg.msg_send", "two", 5, nullptr);
  plat::MainLoop::main().runUntilIdle();
  ASSERT_TRUE(server.waitForRequest("im_open_msg.msg_send", 0, std::chrono::seconds(5)));
  const auto second = server.waitForRequest("im_open_msg.msg_send",
                                            server.waitForRequest("im_open_msg.msg_send", 0,
                                                                  std::chrono::seconds(5))->index + 1,
                                            std::chrono::seconds(5));
  ASSERT_TRUE(second);

  std::vector<testnet::SsoRequestRecord> mine;
  for (const auto& r : server.requests()) {
    if (r.command == kReg || r.command == "yor.userdata" || r.command == "im_open_msg.msg_send") {
      mine.push_back(r);
    }
  }
  ASSERT_EQ(mine.size(), 4u);
  EXPECT_EQ(mine[0].command, kReg);
  EXPECT_EQ(mine[0].account, "10001");
  EXPECT_EQ(mine[1].command, "yor.userdata");
  EXPECT_EQ(mine[2].command, "im_open_msg.msg_send");
  EXPECT_EQ(mine[3].command, "im_open_msg.msg_send");

  const auto reports = server.userDataReports();
  ASSERT_EQ(reports.size(), 1u);
  const std::string& body = reports[0];
  ASSERT_GT(body.size(), 4u);
  const uint32_t n = (uint32_t(uint8_t(body[0])) << 24) | (uint32_t(uint8_t(body[1])) << 16) |
                     (uint32_t(uint8_t(body[2])) << 8) | uint32_t(uint8_t(body[3]));
  EXPECT_EQ(n, body.size());
  Corvane::YOR::UserData::YORUserData data;
  ASSERT_TRUE(data.ParseFromString(body.substr(4)));
  EXPECT_EQ(data.sdk_version(), "1.4.1");
  EXPECT_EQ(data.os(), Corvane::YOR::UserData::iOS);
}

TEST_F(YorWire, RegistrationWithoutReplyIsSentThreeTimesThenFailsWith6) {
  server.addFault(DropRegReplies());
  auto cb = BindAlice();
  ASSERT_TRUE(server.waitForRequest(kReg, 0, std::chrono::seconds(5)));
  // The times (manual seconds) at which each resend was filed.
  std::vector<int> sends = {0};
  std::string key = proxy().resendqueue().allKeys().at(0);
  int failedAt = -1;
  for (int step = 0; step < 60 && failedAt < 0; ++step) {
    Advance(1);
    const auto keys = proxy().resendqueue().allKeys();
    if (!keys.empty() && keys[0] != key) {
      key = keys[0];
      sends.push_back(now_);
      // The resend reaches the access point before time moves on.
      ASSERT_TRUE(PumpUntil([&] { return ServerCount(kReg) == sends.size(); }));
    }
    if (!cb->Fails().empty()) failedAt = now_;
  }
  ASSERT_EQ(sends.size(), 3u);
  ASSERT_GE(failedAt, 0);
  EXPECT_EQ(cb->Fails(), std::vector<int32_t>{6});
  // No try gives up before its own time-out (5 s, then 8 s twice), and none
  // waits longer than the time-out with the framework's grace and check
  // period.
  EXPECT_GE(sends[1] - sends[0], 5);
  EXPECT_LE(sends[1] - sends[0], 15);
  EXPECT_GE(sends[2] - sends[1], 8);
  EXPECT_LE(sends[2] - sends[1], 18);
  EXPECT_GE(failedAt - sends[2], 8);
  EXPECT_LE(failedAt - sends[2], 18);
  ASSERT_TRUE(PumpUntil([&] { return ServerCount(kReg) == 3; }));
  const auto all = server.requests();
  std::vector<std::string> bodies;
  for (const auto& r : all) {
    if (r.command == kReg) bodies.push_back(r.body);
  }
  EXPECT_EQ(bodies[1], bodies[0]);
  EXPECT_EQ(bodies[2], bodies[0]);
  EXPECT_FALSE(proxy().isBinding("10001"));
}

TEST_F(YorWire, ReplyWith1002FailsTheBindAndUnregisters) {
  server.setStatusResultCode(1002);
  auto cb = BindAlice();
  ASSERT_TRUE(PumpUntil([&] { return !cb->Fails().empty(); }));
  EXPECT_EQ(cb->Fails(), std::vector<int32_t>{1002});
  ASSERT_TRUE(PumpUntil([&] { return ServerCount(kReg) == 2; }));
  std::vector<testnet::SsoRequestRecord> regs;
  for (const auto& r : server.requests()) {
    if (r.command == kReg) regs.push_back(r);
  }
  _n_::im::im_service::stat_reg::ReqBody unreg;
  ASSERT_GT(regs[1].body.size(), 4u);
  ASSERT_TRUE(unreg.ParseFromString(regs[1].body.substr(4)));
  EXPECT_EQ(unreg.cmd(), 0u);
  EXPECT_EQ(unreg.status(), 21u);
  EXPECT_EQ(unreg.tinyid(), 10001u);
}

TEST_F(YorWire, HeartbeatStartsAt270AndFollowsTheHelloReply) {
  server.setHelloInterval(600);
  auto cb = BindAlice();
  ASSERT_TRUE(PumpUntil([&] { return cb->Succ() == 1; }));
  // The registration reply's interval (600) leaves the first period at 270.
  Advance(269);
  EXPECT_EQ(ServerCount(kHello), 0u);
  EXPECT_EQ(FiledCount(kHello), 0u);
  // The clock stands still while the hello of 270 goes out and its reply
  // (interval 600) comes back; the next period starts with that reply.
  Advance(1);
  ASSERT_TRUE(PumpUntil([&] { return proxy().adapter()->hellointerval() == 600; }));
  EXPECT_EQ(ServerCount(kHello), 1u);
  Advance(599);
  EXPECT_EQ(ServerCount(kHello), 1u);
  EXPECT_EQ(FiledCount(kHello), 0u);
  // At 270 + 600 the second hello goes; its reply may already have
  // unfiled it, so the server's record is what shows it.
  Advance(1);
  ASSERT_TRUE(PumpUntil([&] { return ServerCount(kHello) == 2; }));
}

TEST_F(YorWire, QueryHbDuringABindSendsNothing) {
  server.addFault(DropRegReplies());
  auto cb = BindAlice();
  ASSERT_TRUE(server.waitForRequest(kReg, 0, std::chrono::seconds(5)));
  ASSERT_EQ(server.pushQueryHb("10001"), 1u);
  ASSERT_TRUE(PumpUntil([&] { return logs->Has("no need to bind,is binding"); }));
  Settle();
  EXPECT_EQ(ServerCount(kReg), 1u);
  EXPECT_EQ(proxy().resendqueue().count(), 1u);
}

TEST_F(YorWire, ForceOfflineUnregistersAndReportsTheIdentifier) {
  auto listener = std::make_shared<yortest::PushRecorder>();
  proxy().addPushListener("im_open_status.stat_forceoffline", listener);
  auto cb = BindAlice();
  ASSERT_TRUE(PumpUntil([&] { return cb->Succ() == 1; }));
  ASSERT_EQ(server.pushForceOffline("10001"), 1u);
  ASSERT_TRUE(status->WaitUntil([&] { return !status->forceOffline.empty(); }));
  EXPECT_EQ(status->forceOffline, std::vector<std::string>{"alice"});
  EXPECT_FALSE(proxy().bindedUin().contains("alice"));
  ASSERT_TRUE(PumpUntil([&] { return ServerCount(kReg) == 2; }));
  EXPECT_TRUE(listener->pushes.empty());
}

}  // namespace
