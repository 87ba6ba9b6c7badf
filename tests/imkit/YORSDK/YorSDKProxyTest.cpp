// The access proxy's send path, binds, registration bodies and replies,
// the callback receiver's dispatch and the background disconnect, with an
// idle link in the connection manager's place: sent requests stay queued in
// the packet module, and results are handed to the receiver as the
// framework would report them.
#include <gtest/gtest.h>

#include "YORUserData.pb.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_SocketNetworkAdapter.h"
#include "imkit/YORSDK/YorStatusHBAdapter.h"
#include "platform/Device.h"
#include "platform/ui/Application.h"
#include "svccmd_im_status_stat_hello.pb.h"
#include "svccmd_im_status_stat_reg.pb.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"
#include "tests/imkit/YORSDK/YorTestSupport.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace {

using yortest::BindRecorder;
using yortest::PushRecorder;
using yortest::ReqRecorder;

using improto_test::bytesField;
using improto_test::varintField;
std::string BE32(uint32_t n) {
  return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}
std::string RegReply(uint32_t code, uint32_t interval = 0) {
  _n_::im::im_service::stat_reg::RspBody rsp;
  rsp.mutable_result()->set_code(code);
  if (interval) rsp.set_hello_interval(interval);
  return YorStatusAdapter::frame(rsp.SerializeAsString());
}

// The packet module adds this grace to time-outs of up to 30 s.
constexpr int32_t kGrace = 5;

class YorProxy : public yortest::ProxyTest {};

// Log lines with their type and tag.
class TypedLog : public YorLogListenerProtocol {
 public:
  void log(int32_t type, const std::string& tag, const std::string& msg) override {
    std::lock_guard<std::mutex> lock(m_);
    lines_.push_back({type, tag, msg});
  }
  std::optional<int32_t> Find(const std::string& tag, const std::string& msg) {
    std::lock_guard<std::mutex> lock(m_);
    for (const auto& [type, t, text] : lines_) {
      if (t == tag && text == msg) return type;
    }
    return std::nullopt;
  }

 private:
  std::mutex m_;
  std::vector<std::tuple<int32_t, std::string, std::string>> lines_;
};

TEST_F(YorProxy, VersionAndDefaultAppid) {
  EXPECT_EQ(YorSDKProxy::getSDKVer(), "1.4.1.98723");
  EXPECT_EQ(YorSDKProxy::getDrxAppid(), "537046242");
  ASSERT_NE(DrxGlobals::shared().appId, 0u);
  EXPECT_EQ(DrxGlobals::shared().appId, 537046242u);
  EXPECT_EQ(YorSDKProxy::getReqKey("yor.http", 17), "yor.http@17");
}

TEST_F(YorProxy, FrameworkLinesReachTheLogListener) {
  struct Case {
    int level;
    const char* tag;
    int32_t type;  // -1: dropped above the threshold
  };
  const std::vector<Case> cases = {{2, "@PK", 1}, {1, "@NN", 3}, {3, "@SL", 2}, {6, "@PK", 4},
                                   {2, "@XX", 4}, {7, "@PK", -1}};
  auto sink = std::make_shared<TypedLog>();
  proxy().setLogListener(sink);
  int n = 0;
  for (const Case& c : cases) {
    const std::string text = "line " + std::to_string(n++);
    DRX_LOG(c.level, c.tag, "%s", text.c_str());
    const auto found = sink->Find("drx", std::string(c.tag) + "|" + text);
    if (c.type < 0) {
      EXPECT_FALSE(found) << c.tag << c.level;
    } else {
      ASSERT_TRUE(found) << c.tag << c.level;
      EXPECT_EQ(*found, c.type) << c.tag << c.level;
    }
  }
}

TEST_F(YorProxy, SecondStartUpChangesNothing) {
  DrxSDK* first = proxy().drxsdk();
  auto delegate = proxy().delegate();
  proxy().initWithAppid(42, 7, 2);
  EXPECT_EQ(proxy().drxsdk(), first);
  EXPECT_EQ(proxy().delegate(), delegate);
  EXPECT_EQ(proxy().sdkAppid(), yortest::kSdkAppid);
  EXPECT_TRUE(SGNHelper::getInstance().isInitialised());
  EXPECT_EQ(SGNHelper::getInstance().appId(), yortest::kSdkAppid);
}

TEST_F(YorProxy, ZeroKeyCommands) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"nalvo64.login", true},      {"nalvo64.trans_emp", true},
      {"nalvo", true},              {"imopen_passthrough.callback_emp", true},
      {"yor.userdata", true},       {"Heartbeat.Alive", true},
      {"yor.http", false},          {"im_open_status.stat_reg", false},
      {"xnalvo64.login", false},    {"Heartbeat.Alive2", false},
  };
  for (const auto& [cmd, zero] : cases) EXPECT_EQ(YorSDKProxy::isZeroKeyCmd(cmd), zero) << cmd;
}

TEST_F(YorProxy, IdentifierZeroIsRefusedForKeyedCommands) {
  auto cb = std::make_shared<ReqRecorder>();
  EXPECT_EQ(proxy().sendMsgWithID("0", "im_open_msg.msg_send", "x", 5, cb), yor::kRefused);
  EXPECT_EQ(cb->fails, std::vector<int32_t>{3});
  // An identifier without a tiny id is refused the same way.
  EXPECT_EQ(proxy().sendMsgWithID("alice", "im_open_msg.msg_send", "x", 5, cb), yor::kRefused);
  EXPECT_EQ(cb->fails, (std::vector<int32_t>{3, 3}));
  EXPECT_TRUE(QueuedRequests().empty());
  EXPECT_EQ(proxy().delegate()->reqDic().count(), 0u);
}

TEST_F(YorProxy, ZeroKeyCommandGoesOutWithUinZeroBeforeAnyBind) {
  auto cb = std::make_shared<ReqRecorder>();
  const int32_t seq = proxy().sendMsgWithID("", "nalvo64.login", "pkt", 7, cb);
  ASSERT_GT(seq, 0);
  const auto login = QueuedFor("nalvo64.login");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].uin, "0");
  EXPECT_EQ(login[0].timeout, 7 + kGrace);
  EXPECT_EQ(login[0].body, "pkt");
  EXPECT_TRUE(proxy().delegate()->reqDic().contains("nalvo64.login@" + std::to_string(seq)));
  EXPECT_EQ(proxy().seq2uin().objectForKey(std::to_string(seq)).value_or(""), "0");
}

TEST_F(YorProxy, FirstCommandIsPrecededByOneUserDataReport) {
  ASSERT_GT(proxy().sendMsgWithID("", "nalvo64.login", "a", 5, nullptr), 0);
  ASSERT_GT(proxy().sendMsgWithID("", "nalvo64.login", "b", 5, nullptr), 0);
  const auto queued = QueuedRequests();
  std::vector<std::string> cmds;
  for (const auto& q : queued) cmds.push_back(q.cmd);
  ASSERT_EQ(cmds, (std::vector<std::string>{"yor.userdata", "nalvo64.login", "nalvo64.login"}));
  const auto& report = queued[0];
  EXPECT_EQ(report.uin, "0");
  EXPECT_EQ(report.timeout, 5 + kGrace);
  ASSERT_GE(report.body.size(), 4u);
  EXPECT_EQ(report.body.substr(0, 4), BE32(uint32_t(report.body.size())));
  Corvane::YOR::UserData::YORUserData data;
  ASSERT_TRUE(data.ParseFromString(report.body.substr(4)));
  const plat::Device& device = plat::Device::current();
  EXPECT_EQ(data.sdk_version(), "1.4.1");
  EXPECT_EQ(data.app_channel(), "App Store");
  EXPECT_EQ(data.brand(), "Apple");
  EXPECT_EQ(data.os(), Corvane::YOR::UserData::iOS);
  EXPECT_EQ(data.os_version(), device.systemVersion());
  EXPECT_EQ(data.device(), device.machineIdentifier());
  EXPECT_EQ(data.screen_width(), uint32_t(device.screenBounds().width * device.screenScale()));
  EXPECT_EQ(data.screen_height(), uint32_t(device.screenBounds().height * device.screenScale()));
  EXPECT_EQ(data.imei(), proxy().guid());
  EXPECT_EQ(data.radio_access(), proxy().getNetType());
  EXPECT_EQ(data.has_apn(), proxy().getNetType() == 1);
}

TEST_F(YorProxy, HttpRequestWithoutTinyIdWaitsForTheNextBind) {
  auto cb = std::make_shared<ReqRecorder>();
  EXPECT_EQ(proxy().sendMsgWithID("alice", "yor.http", "h", 9, cb), yor::kQueued);
  EXPECT_TRUE(cb->fails.empty());
  EXPECT_TRUE(QueuedFor("yor.http").empty());
  EXPECT_EQ(proxy().sendque().count(), 1u);

  proxy().setYorID("alice");
  SetTicket("alice", yortest::Ticket("10001"));
  proxy().bindID("alice", std::make_shared<BindRecorder>());
  EXPECT_EQ(proxy().sendque().count(), 0u);
  const auto http = QueuedFor("yor.http");
  ASSERT_EQ(http.size(), 1u);
  EXPECT_EQ(http[0].uin, "10001");
  EXPECT_EQ(http[0].body, "h");
  EXPECT_EQ(http[0].timeout, 9 + kGrace);

  // Its callback hears every result under its key until clearCb.
  const int32_t seq = http[0].seq;
  Deliver(Success("yor.http", seq, "10001", "r1"));
  Deliver(Success("yor.http", seq, "10001", "r2"));
  EXPECT_EQ(cb->bodies, (std::vector<std::string>{"r1", "r2"}));
  proxy().clearCb(seq);
  Deliver(Success("yor.http", seq, "10001", "r3"));
  EXPECT_EQ(cb->bodies.size(), 2u);
}

TEST_F(YorProxy, BindFailures) {
  SetTicket("zero", yortest::Ticket("0"));
  SetTicket("bob", yortest::Ticket("20002"));
  Json::Value noTinyId = yortest::Ticket("");
  SetTicket("blank", noTinyId);
  noTinyId.removeMember("tinyID");
  SetTicket("untold", noTinyId);
  auto none = std::make_shared<BindRecorder>();
  proxy().bindID("nobody", none);
  EXPECT_EQ(none->fails, std::vector<int32_t>{1});
  EXPECT_TRUE(logs->Has("get SSO Ticket null"));
  // A ticket without a tiny id is no ticket at all.
  for (const char* id : {"blank", "untold"}) {
    auto blank = std::make_shared<BindRecorder>();
    proxy().bindID(id, blank);
    EXPECT_EQ(blank->fails, std::vector<int32_t>{1}) << id;
    EXPECT_TRUE(SGNSDKProxy::getSSOTicket(id).isNull()) << id;
  }
  auto zero = std::make_shared<BindRecorder>();
  proxy().bindID("zero", zero);
  EXPECT_EQ(zero->fails, std::vector<int32_t>{3});
  EXPECT_FALSE(proxy().tinyIdForIdentifier("zero"));

  auto first = std::make_shared<BindRecorder>();
  proxy().bindID("bob", first);
  EXPECT_TRUE(proxy().isBinding("20002"));
  auto second = std::make_shared<BindRecorder>();
  proxy().bindID("bob", second);
  EXPECT_EQ(second->fails, std::vector<int32_t>{7});
  EXPECT_TRUE(first->events.empty());
  // Without a callback a concurrent bind does nothing at all.
  const size_t regs = QueuedFor("im_open_status.stat_reg").size();
  proxy().bindID("bob", nullptr);
  EXPECT_EQ(QueuedFor("im_open_status.stat_reg").size(), regs);

  auto unbind = std::make_shared<BindRecorder>();
  proxy().unbindID("bob", unbind);
  EXPECT_EQ(unbind->fails, std::vector<int32_t>{2});
}

TEST_F(YorProxy, RegistrationBodyCarriesExactlyItsFields) {
  SetTicket("alice", yortest::Ticket("10001"));
  proxy().bindID("alice", std::make_shared<BindRecorder>());
  const auto regs = QueuedFor("im_open_status.stat_reg");
  ASSERT_EQ(regs.size(), 1u);
  EXPECT_EQ(regs[0].uin, "10001");
  EXPECT_EQ(regs[0].timeout, 5 + kGrace);
  const plat::Device& device = plat::Device::current();
  ASSERT_FALSE(proxy().guid().empty());
  const std::string message = varintField(1, 1) + varintField(3, 11) +
                              bytesField(7, proxy().guid()) + bytesField(10, device.name()) +
                              bytesField(11, device.machineIdentifier()) +
                              bytesField(12, device.systemVersion()) + varintField(20, 10001);
  EXPECT_EQ(regs[0].body, BE32(uint32_t(message.size() + 4)) + message);
  // No device report precedes a registration.
  EXPECT_TRUE(QueuedFor("yor.userdata").empty());
  // The unregistration body: operation 0, status 21.
  EXPECT_EQ(YorStatusAdapter::pack(10001, "g", 0, 21),
            varintField(1, 0) + varintField(3, 21) + bytesField(7, "g") +
                bytesField(10, device.name()) + bytesField(11, device.machineIdentifier()) +
                bytesField(12, device.systemVersion()) + varintField(20, 10001));
}

TEST_F(YorProxy, RegistrationReplies) {
  struct Case {
    std::string body;
    std::vector<int32_t> events;  // 0 = onSucc
    bool unregisters;
    bool bound;
  };
  const std::vector<Case> cases = {
      {RegReply(0), {0}, false, true},
      {std::string("\0\0\0", 3), {5}, false, false},
      {BE32(9) + std::string("\x0a\x00", 2), {5}, false, false},  // length differs from size
      {RegReply(1002), {1002}, true, false},
      {RegReply(77), {77}, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "user" + std::to_string(n);
    const std::string tiny = std::to_string(30000 + n++);
    SetTicket(id, yortest::Ticket(tiny));
    auto cb = std::make_shared<BindRecorder>();
    proxy().bindID(id, cb);
    const auto regs = QueuedFor("im_open_status.stat_reg");
    ASSERT_FALSE(regs.empty());
    const int32_t seq = regs.back().seq;
    const size_t before = regs.size();
    Deliver(Success("im_open_status.stat_reg", seq, tiny, c.body));
    EXPECT_EQ(cb->events, c.events) << id;
    EXPECT_FALSE(proxy().isBinding(tiny));
    EXPECT_EQ(proxy().bindedUin().contains(id), c.bound) << id;
    EXPECT_FALSE(proxy().resendqueue().contains(std::to_string(seq)));
    const auto after = QueuedFor("im_open_status.stat_reg");
    EXPECT_EQ(after.size(), before + (c.unregisters ? 1 : 0)) << id;
    if (c.unregisters) {
      EXPECT_EQ(after.back().body,
                YorStatusAdapter::frame(YorStatusAdapter::pack(std::stoull(tiny), proxy().guid(), 0, 21)));
    }
  }
  EXPECT_EQ(status->regSucc, std::vector<std::string>{"user0"});
  EXPECT_TRUE(proxy().adapter()->isHeartbeatRunning());
  EXPECT_EQ(proxy().adapter()->hellointerval(), 270);
}

TEST_F(YorProxy, RegistrationWithoutReplyIsResentTwiceThenFailsWith6) {
  SetTicket("alice", yortest::Ticket("10001"));
  auto cb = std::make_shared<BindRecorder>();
  proxy().bindID("alice", cb);
  std::vector<int32_t> timeouts;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto regs = QueuedFor("im_open_status.stat_reg");
    ASSERT_EQ(regs.size(), size_t(attempt + 1));
    timeouts.push_back(regs.back().timeout - kGrace);
    EXPECT_EQ(regs.back().body, regs.front().body);
    EXPECT_TRUE(cb->events.empty());
    Deliver(Failure("im_open_status.stat_reg", regs.back().seq, 6));
  }
  EXPECT_EQ(timeouts, (std::vector<int32_t>{5, 8, 8}));
  EXPECT_EQ(cb->events, std::vector<int32_t>{6});
  EXPECT_EQ(QueuedFor("im_open_status.stat_reg").size(), 3u);
  EXPECT_FALSE(proxy().isBinding("10001"));
  EXPECT_EQ(proxy().resendqueue().count(), 0u);
}

TEST_F(YorProxy, RegistrationFailureForAnotherReasonIsZeroAtOnce) {
  SetTicket("alice", yortest::Ticket("10001"));
  auto cb = std::make_shared<BindRecorder>();
  proxy().bindID("alice", cb);
  Deliver(Failure("im_open_status.stat_reg", QueuedFor("im_open_status.stat_reg")[0].seq, 2));
  EXPECT_EQ(cb->events, std::vector<int32_t>{0});
  EXPECT_EQ(cb->succ, 0);
  EXPECT_EQ(QueuedFor("im_open_status.stat_reg").size(), 1u);
}

TEST_F(YorProxy, RegistrationOfATinyIdWithoutIdentifierFailsWith3) {
  auto cb = std::make_shared<BindRecorder>();
  proxy().regStatus("55555", cb);
  EXPECT_EQ(cb->events, std::vector<int32_t>{3});
  EXPECT_TRUE(QueuedFor("im_open_status.stat_reg").empty());
  auto zero = std::make_shared<BindRecorder>();
  proxy().regStatus("0", zero);
  EXPECT_EQ(zero->events, std::vector<int32_t>{3});
}

TEST_F(YorProxy, UnregistrationReportsSuccessBeforeSending) {
  auto cb = std::make_shared<BindRecorder>();
  proxy().unregStatus("10001", cb);
  EXPECT_EQ(cb->succ, 1);
  EXPECT_TRUE(QueuedFor("im_open_status.stat_reg").empty());
  auto zero = std::make_shared<BindRecorder>();
  proxy().unregStatus("0", zero);
  EXPECT_EQ(zero->fails, std::vector<int32_t>{3});
}

TEST_F(YorProxy, ReceiverResultsAndFailures) {
  SetTicket("alice", yortest::Ticket("10001"));
  proxy().bindID("alice", nullptr);
  auto cb = std::make_shared<ReqRecorder>();
  const int32_t a = proxy().sendMsgWithID("alice", "im_open_msg.msg_send", "x", 5, cb);
  ASSERT_GT(a, 0);
  // An empty body reaches nobody but removes the callback.
  Deliver(Success("im_open_msg.msg_send", a, "10001", ""));
  EXPECT_TRUE(cb->bodies.empty());
  EXPECT_FALSE(proxy().delegate()->reqDic().contains(YorSDKProxy::getReqKey("im_open_msg.msg_send", a)));
  // Reason 4 is never passed on.
  const int32_t b = proxy().sendMsgWithID("alice", "im_open_msg.msg_send", "x", 5, cb);
  Deliver(Failure("im_open_msg.msg_send", b, 4));
  EXPECT_TRUE(cb->fails.empty());
  EXPECT_FALSE(proxy().delegate()->reqDic().contains(YorSDKProxy::getReqKey("im_open_msg.msg_send", b)));
  // Other reasons are.
  const int32_t c = proxy().sendMsgWithID("alice", "im_open_msg.msg_send", "x", 5, cb);
  Deliver(Failure("im_open_msg.msg_send", c, 6));
  EXPECT_EQ(cb->fails, std::vector<int32_t>{6});
  // A success for an account that is not signed in is dropped unless its
  // receive time is "0".
  const int32_t d = proxy().sendMsgWithID("alice", "im_open_msg.msg_send", "x", 5, cb);
  Deliver(Success("im_open_msg.msg_send", d, "99999", "late"));
  EXPECT_TRUE(cb->bodies.empty());
  Deliver(Success("im_open_msg.msg_send", d, "99999", "zero", "0"));
  EXPECT_EQ(cb->bodies, std::vector<std::string>{"zero"});
}

TEST_F(YorProxy, SsoReturnReachesOnlyALiveLatestCallback) {
  SetTicket("alice", yortest::Ticket("10001"));
  proxy().bindID("alice", nullptr);
  auto cb = std::make_shared<ReqRecorder>();
  const int32_t seq = proxy().sendMsgWithID("alice", "im_open_msg.msg_send", "x", 5, cb);
  Deliver(Success("im_open_msg.msg_send", seq, "10001", "ok"));
  Json::Value ret(Json::objectValue);
  ret["uin"] = "10001";
  ret["errCode"] = "-10001";
  proxy().delegate()->onDRXSSOReturn(ret);
  EXPECT_EQ(cb->fails, std::vector<int32_t>{-10001});
  // Not the guest identity: the account keeps its ticket.
  EXPECT_TRUE(proxy().tinyIdForIdentifier("alice"));
  // Released: the slot holds it weakly and calls nothing.
  std::weak_ptr<ReqRecorder> weak = cb;
  cb.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(proxy().delegate()->reqcb(), nullptr);
  proxy().delegate()->onDRXSSOReturn(ret);
}

TEST_F(YorProxy, PushesReachListenersInOrderWithTheirIdentifier) {
  SetTicket("alice", yortest::Ticket("10001"));
  proxy().bindID("alice", nullptr);
  auto first = std::make_shared<PushRecorder>();
  auto second = std::make_shared<PushRecorder>();
  proxy().addPushListener("im_open_push.msg_push", first);
  proxy().addPushListener("im_open_push.msg_push", second);
  Deliver(Success("im_open_push.msg_push", 900001, "10001", "p1"));
  Deliver(Success("im_open_push.msg_push", 900002, "0", "p2"));
  Deliver(Success("im_open_push.msg_push", 900003, "10001", ""));
  Deliver(Failure("im_open_push.msg_push", 900004, 4));
  Deliver(Failure("im_open_push.msg_push", 900005, 2));
  const std::vector<std::string> expected = {"im_open_push.msg_push|p1|alice",
                                             "im_open_push.msg_push|p2|<none>"};
  EXPECT_EQ(first->pushes, expected);
  EXPECT_EQ(second->pushes, expected);
  EXPECT_EQ(first->fails, std::vector<int32_t>{2});
  EXPECT_TRUE(logs->Has("identifier nil,can not handle push"));
}

TEST_F(YorProxy, ForceOfflineUnregistersAndSkipsTheCommandsListeners) {
  SetTicket("alice", yortest::Ticket("10001"));
  proxy().bindID("alice", nullptr);
  Deliver(Success("im_open_status.stat_reg", QueuedFor("im_open_status.stat_reg")[0].seq, "10001",
                  RegReply(0)));
  ASSERT_TRUE(proxy().bindedUin().contains("alice"));
  auto listener = std::make_shared<PushRecorder>();
  proxy().addPushListener("im_open_status.stat_forceoffline", listener);
  Deliver(Success("im_open_status.stat_forceoffline", 900001, "10001", "bye"));
  EXPECT_EQ(status->forceOffline, std::vector<std::string>{"alice"});
  EXPECT_TRUE(listener->pushes.empty());
  EXPECT_FALSE(proxy().bindedUin().contains("alice"));
  const auto regs = QueuedFor("im_open_status.stat_reg");
  ASSERT_EQ(regs.size(), 2u);
  EXPECT_EQ(regs[1].body,
            YorStatusAdapter::frame(YorStatusAdapter::pack(10001, proxy().guid(), 0, 21)));
}

TEST_F(YorProxy, QueryHbRegistersUnlessABindRuns) {
  SetTicket("alice", yortest::Ticket("10001"));
  proxy().bindID("alice", std::make_shared<BindRecorder>());
  ASSERT_TRUE(proxy().isBinding("10001"));
  const size_t pending = proxy().delegate()->reqDic().count();
  Deliver(Success("im_open_status.stat_queryhb", 900001, "10001", "q"));
  EXPECT_EQ(QueuedFor("im_open_status.stat_reg").size(), 1u);
  EXPECT_EQ(proxy().delegate()->reqDic().count(), pending);
  EXPECT_TRUE(logs->Has("no need to bind,is binding"));

  Deliver(Success("im_open_status.stat_reg", QueuedFor("im_open_status.stat_reg")[0].seq, "10001",
                  RegReply(0)));
  Deliver(Success("im_open_status.stat_queryhb", 900002, "10001", "q"));
  EXPECT_EQ(QueuedFor("im_open_status.stat_reg").size(), 2u);
}

TEST_F(YorProxy, SecondConnectedEventRegistersBoundAccountsAgain) {
  auto conn = std::make_shared<yortest::Waitable>();
  SetTicket("alice", yortest::Ticket("10001"));
  proxy().bindID("alice", nullptr);
  Deliver(Success("im_open_status.stat_reg", QueuedFor("im_open_status.stat_reg")[0].seq, "10001",
                  RegReply(0)));
  EXPECT_EQ(status->regSucc, std::vector<std::string>{"alice"});
  Json::Value connected(Json::objectValue);
  connected["state"] = "3";
  connected["ssoip"] = "127.0.0.1";
  connected["ssoport"] = "14000";
  proxy().delegate()->onDRXNetworkState(connected);
  EXPECT_EQ(QueuedFor("im_open_status.stat_reg").size(), 1u);
  EXPECT_TRUE(logs->Has("conn cb nil,return"));
  proxy().delegate()->onDRXNetworkState(connected);
  const auto regs = QueuedFor("im_open_status.stat_reg");
  ASSERT_EQ(regs.size(), 2u);
  EXPECT_EQ(regs[1].body, regs[0].body);
  // The re-registration succeeds silently for the bind side.
  Deliver(Success("im_open_status.stat_reg", regs[1].seq, "10001", RegReply(0)));
  EXPECT_TRUE(logs->Has("auto reg success"));
  EXPECT_EQ(status->regSucc, (std::vector<std::string>{"alice", "alice"}));
}

TEST_F(YorProxy, HelloReplies) {
  auto adapter = proxy().adapter();
  YorStatusHBAdapter hb(proxy());
  auto hello = [](uint32_t code, uint32_t interval, bool withInterval = true) {
    _n_::im::im_service::stat_hello::RspBody rsp;
    rsp.mutable_result()->set_code(code);
    if (withInterval) rsp.set_hello_interval(interval);
    return YorStatusAdapter::frame(rsp.SerializeAsString());
  };
  hb.onReqSucc(hello(0, 0));
  EXPECT_EQ(adapter->hellointerval(), 270);
  hb.onReqSucc(hello(0, 270));
  EXPECT_FALSE(adapter->isHeartbeatRunning());
  hb.onReqSucc(hello(1, 600));
  EXPECT_EQ(adapter->hellointerval(), 270);
  EXPECT_TRUE(logs->Has("hb resp not succes,fail code:1"));
  // The code is written as the signed 32-bit value it is.
  hb.onReqSucc(hello(0xfffffff6u, 600));
  EXPECT_TRUE(logs->Has("hb resp not succes,fail code:-10"));
  hb.onReqSucc(std::string("\0\0\0", 3));
  EXPECT_EQ(adapter->hellointerval(), 270);
  EXPECT_TRUE(logs->Has("length not match,len:0,busibuflen:3"));
  hb.onReqSucc(std::string("\xff\xff\xff\xfe", 4));
  EXPECT_TRUE(logs->Has("length not match,len:-2,busibuflen:4"));
  hb.onReqSucc(hello(0, 600));
  EXPECT_EQ(adapter->hellointerval(), 600);
  EXPECT_TRUE(logs->Has("update status hb interval:600"));
  EXPECT_TRUE(adapter->isHeartbeatRunning());
  // An absent interval reads as its default, 300.
  hb.onReqSucc(hello(0, 0, false));
  EXPECT_EQ(adapter->hellointerval(), 300);
  hb.onReqFail(6);
  EXPECT_EQ(adapter->hellointerval(), 300);
}

TEST_F(YorProxy, SocketAdapterSendsLoginPacketsThroughTheProxy) {
  auto adapter = std::make_shared<Nalvo64_SocketNetworkAdapter>();
  Json::Value params(Json::objectValue);
  params["cmd"] = "nalvo64.trans_emp";
  const int32_t seq = adapter->writeData("login", 4.7, params, 3);
  ASSERT_GT(seq, 0);
  const auto sent = QueuedFor("nalvo64.trans_emp");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].uin, "0");
  EXPECT_EQ(sent[0].timeout, 4 + kGrace);
  params["host"] = "example.invalid";
  params["port"] = 443;
  EXPECT_LT(adapter->writeData("login", 5, params, 4), 0);
}

class YorBackground : public yortest::ProxyTest {
 protected:
  void SetUp() override {
    time_ = std::make_unique<pathtest::ManualTime>();
    yortest::ProxyTest::SetUp();
    InstallLink();
  }
  void TearDown() override {
    OnDrxThread([] { DrxGlobals::shared().networkMgr = nullptr; });
    yortest::ProxyTest::TearDown();
    time_.reset();
  }
  // Connects and disconnects of the facade reach the test's link.
  void InstallLink() {
    OnDrxThread([this] { DrxGlobals::shared().networkMgr = &link_; });
  }
  void Advance(double s) {
    time_->clock().advanceSeconds(s);
    plat::MainLoop::main().runUntilIdle();
  }
  int Disconnects() {
    int n = 0;
    OnDrxThread([&] { n = link_.disconnects; });
    return n;
  }
  int Connects() {
    int n = 0;
    OnDrxThread([&] { n = link_.connects; });
    return n;
  }
  std::unique_ptr<pathtest::ManualTime> time_;
  pathtest::TestLink link_;
};

TEST_F(YorBackground, With180SecondsLeftTheLinkDropsAfter170) {
  plat::ui::Application& app = plat::ui::Application::sharedApplication();
  app.enterBackground();
  Advance(169);
  EXPECT_FALSE(proxy().didBgDisconnect());
  EXPECT_EQ(Disconnects(), 0);
  Advance(1);
  EXPECT_TRUE(proxy().didBgDisconnect());
  EXPECT_EQ(Disconnects(), 1);
  // Back in the foreground after the drop: it connects again.
  app.enterForeground();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_FALSE(proxy().didBgDisconnect());
  EXPECT_EQ(Connects(), 1);
}

TEST_F(YorBackground, With8SecondsLeftTheLinkDropsAfter8) {
  plat::ui::Application& app = plat::ui::Application::sharedApplication();
  // The proxy starts late in the background, with 8 s left.
  proxy().resetForTesting();
  app.enterBackground();
  Advance(172);
  StartProxy();
  InstallLink();
  proxy().applicationWillEnterBackground();
  Advance(7);
  EXPECT_EQ(Disconnects(), 0);
  Advance(1);
  EXPECT_TRUE(proxy().didBgDisconnect());
  EXPECT_EQ(Disconnects(), 1);
}

TEST_F(YorBackground, ABackgroundNoticeWhileStillActiveSetsNoDrop) {
  plat::ui::Application& app = plat::ui::Application::sharedApplication();
  app.enterForeground();
  plat::MainLoop::main().runUntilIdle();
  const int before = Disconnects();
  // Still active: the system reports no limit on the time left.
  ASSERT_GT(app.backgroundTimeRemaining(), 1e300);
  proxy().applicationWillEnterBackground();
  plat::MainLoop::main().runUntilIdle();
  Advance(3600);
  EXPECT_FALSE(proxy().didBgDisconnect());
  EXPECT_EQ(Disconnects(), before);
}

TEST_F(YorBackground, ComingBackFirstCancelsWithoutReconnecting) {
  plat::ui::Application& app = plat::ui::Application::sharedApplication();
  app.enterBackground();
  Advance(100);
  app.enterForeground();
  Advance(200);
  EXPECT_FALSE(proxy().didBgDisconnect());
  EXPECT_EQ(Disconnects(), 0);
  EXPECT_EQ(Connects(), 0);
}

}  // namespace
