// The IM sign-in road from end to end against the loopback IM access
// point, with the transport's own connection manager on a manual clock:
// a user signature exchanged for tickets, the account bound with them and
// its status registered, heartbeats across half an hour, a forced sign-out
// by the status service, and a reset connection that the transport builds
// again and registers on by itself. On the same road: registration, a
// password reset and a string account through the account facade, and
// an open-account sign-in whose tickets the account binds with.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxSDK.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "SGNTestSupport.h"
#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "imkit/DrxSDK/source/net/DRXTcpEngine.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/SGNAccountHelper.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/YORSDK/SGNSDKProxy.h"
#include "platform/Clock.h"
#include "platform/net/Reachability.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/YORSDK/YorTestSupport.h"

namespace {

constexpr const char* kReg = "im_open_status.stat_reg";
constexpr const char* kHello = "im_open_status.stat_hello";

class Exchange : public SGNExchangeTicketListener {
 public:
  void OnExchangeTicketSuccess() override { ++succ; }
  void OnExchangeTicketFail(const SGNErrInfo&) override { ++fail; }
  void OnExchangeTicketTimeout(const SGNErrInfo&) override { ++fail; }
  std::atomic<int> succ{0};
  std::atomic<int> fail{0};
};

class ImSignInRoad : public yortest::ProxyTest {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<plat::ManualClock>();
    scope_ = std::make_unique<plat::ScopedClock>(clock_);
    plat::MainLoop::main().bindToCurrentThread();
    plat::net::Reachability::sharedInstance().setStatusForTesting(
        plat::net::NetworkStatus::ReachableViaWiFi);
    std::string error;
    ASSERT_TRUE(server.start(testnet::ImServerOptions{}, &error)) << error;
    Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit();
    Nalvo64_NalvoPlatformInfo::shared().setLang(1033);
    yortest::ProxyTest::SetUp();
    // The transport reads the login kit's real tickets.
    SGNSDKProxy::setTicketSourceForTesting({});
  }
  // The proxy on the transport's own connection manager, pointed at the
  // access point; pings wait long, as the manual clock outruns real time.
  void StartProxy() override {
    proxy().setShortConn();
    proxy().initWithAppid(0, yortest::kSdkAppid, 1);
    proxy().drxsdk()->assignSSOSvr("127.0.0.1", server.tcpPort(), 0);
    OnDrxThread([] {
      if (auto* params = DrxGlobals::shared().paramMgr) {
        params->pingTimeout = 300;
        params->pingBlockCheckTimeout = 30;
      }
    });
  }
  void TearDown() override {
    yortest::ProxyTest::TearDown();
    server.stop();
    plat::net::Reachability::sharedInstance().clearStatusForTesting();
    Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit();
    scope_.reset();
  }
  // Manual seconds, one at a time, until `done` holds or `limit` passed.
  // A connection attempt runs on real sockets: the clock waits while one is
  // under way, so a loaded machine cannot let its time-out run out first.
  void Advance(int limit, const std::function<bool()>& done = [] { return false; }) {
    for (int i = 0; i < limit && !done(); ++i) {
      WaitWhileConnecting();
      WaitForReplies();
      WaitWhilePinging();
      clock_->advanceSeconds(1);
      Settle();
    }
  }
  bool AdvanceUntil(int limit, const std::function<bool()>& done) {
    Advance(limit, done);
    return PumpUntil(done);
  }
  void WaitWhileConnecting() {
    DrxSDK* sdk = DrxSDK::sharedInstance();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sdk != nullptr && sdk->isConnecting() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Settle();
    }
  }
  // Requests on their way to the access point and back run on real time
  // too: the clock waits for their replies, or a loaded machine would let
  // a heartbeat time out and the connection be built again. Bounded, for a
  // request that gets no reply.
  void WaitForReplies() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < limit) {
      size_t waiting = 0;
      OnDrxThread([&] {
        if (auto* packets = DrxGlobals::shared().packetModule) {
          waiting = packets->sendQueueSize() + packets->waitRespQueueSize();
        }
      });
      if (waiting == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Settle();
    }
  }
  // The connection's own ping is not one of the packet module's requests:
  // the clock waits for its answer too, or its block-check time-out would
  // end the connection.
  void WaitWhilePinging() {
    auto pending = [] {
      bool waiting = false;
      OnDrxThread([&waiting] {
        IDRXNetworkMgrInterface* link = DrxGlobals::shared().networkMgr;
        DRXTcpEngine* engine = link != nullptr ? link->TcpEngine() : nullptr;
        waiting = engine != nullptr && engine->isPingPending();
      });
      return waiting;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pending() && std::chrono::steady_clock::now() < limit) Settle();
  }
  size_t ServerCount(const std::string& cmd, const std::string& account = "") {
    size_t n = 0;
    for (const auto& r : server.requests())
      n += r.command == cmd && (account.empty() || r.account == account) ? 1 : 0;
    return n;
  }
  size_t RegSucc() {
    size_t n = 0;
    status->WaitUntil([&] { return n = status->regSucc.size(), true; });
    return n;
  }
  bool StatusClean() {
    bool clean = false;
    status->WaitUntil([&] { return clean = status->regFail.empty() && status->forceOffline.empty(), true; });
    return clean;
  }

  testnet::ImServer server;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scope_;
};

TEST_F(ImSignInRoad, FromTheUserSignatureToAReconnectedRegistration) {
  // 1. The user signature is exchanged for the account's tickets.
  server.addUserSig(uint32_t(yortest::kSdkAppid), "alice", "alice-sig", 10001);
  auto exchange = std::make_shared<Exchange>();
  ASSERT_EQ(SGNHelper::getInstance().SGNExchangeTicket("alice", "alice-sig", exchange), 0);
  ASSERT_TRUE(PumpUntil([&] { return exchange->succ + exchange->fail > 0; }));
  ASSERT_EQ(exchange->succ, 1);
  const auto issued = server.issuedExchange(10001);
  ASSERT_TRUE(issued);
  const Json::Value ticket = SGNSDKProxy::getSSOTicket("alice");
  EXPECT_EQ(ticket["tinyID"].asString(), "10001");
  EXPECT_EQ(ticket["D2"].asString(), issued->d2);

  // 2. The access proxy binds the account with them; the registration,
  // sealed under the D2 key, is read and answered by the access point.
  auto bind = std::make_shared<yortest::BindRecorder>();
  proxy().bindID("alice", bind);
  ASSERT_TRUE(PumpUntil([&] { return bind->Succ() + bind->Fails().size() > 0; }));
  ASSERT_EQ(bind->Succ(), 1) << (bind->Fails().empty() ? 0 : bind->Fails()[0]);
  EXPECT_TRUE(proxy().bindedUin().contains("alice"));
  EXPECT_EQ(ServerCount(kReg, "10001"), 1u);
  ASSERT_TRUE(PumpUntil([&] { return RegSucc() == 1; }));

  // 3. Heartbeats keep it online across 30 minutes.
  const size_t connections = server.connectionsAccepted();
  Advance(1800);
  EXPECT_GE(ServerCount(kHello, "10001"), 5u);
  EXPECT_TRUE(proxy().bindedUin().contains("alice"));
  EXPECT_TRUE(StatusClean());
  EXPECT_EQ(server.connectionsAccepted(), connections) << "one connection all along";

  // 4. The status service signs it out.
  ASSERT_EQ(server.pushForceOffline("10001"), 1u);
  ASSERT_TRUE(status->WaitUntil([&] { return !status->forceOffline.empty(); }));
  EXPECT_EQ(status->forceOffline, std::vector<std::string>{"alice"});
  ASSERT_TRUE(PumpUntil([&] { return !proxy().bindedUin().contains("alice"); }));

  // 5. Signed in again with the same tickets, a reset connection is built
  // again and the account registered again, with nothing asked of it.
  auto again = std::make_shared<yortest::BindRecorder>();
  proxy().bindID("alice", again);
  ASSERT_TRUE(PumpUntil([&] { return again->Succ() == 1; }));
  // Its registration answered before the reset, which would otherwise take
  // the answer with it.
  ASSERT_TRUE(PumpUntil([&] { return RegSucc() == 2; }));
  // The registration may be sent once more on the old connection while the
  // reset is under way: what counts is one on a connection built again.
  uint64_t oldConnection = 0;
  for (const auto& r : server.requests()) {
    if (r.command == kReg) oldConnection = r.connectionId;
  }
  const auto regsOnANewConnection = [&] {
    size_t n = 0;
    for (const auto& r : server.requests()) {
      n += r.command == kReg && r.account == "10001" && r.connectionId != oldConnection ? 1 : 0;
    }
    return n;
  };
  server.resetConnections();
  ASSERT_TRUE(AdvanceUntil(120, [&] { return regsOnANewConnection() > 0; }));
  EXPECT_GT(server.connectionsAccepted(), connections);
  EXPECT_TRUE(proxy().bindedUin().contains("alice"));
  ASSERT_TRUE(PumpUntil([&] { return RegSucc() >= 3; }));
}

}  // namespace

// Registration and open accounts on the same road, through the kit's
// account facade and the transport's own connection.
namespace {

// What a password or SMS sign-in answered its listener.
class SignInHeard : public SGNPwdLoginListener, public SGNSmsLoginListener {
 public:
  void OnPwdLoginSuccess(const SGNUserInfo& u) override { Succeeded(u); }
  void OnPwdLoginFail(const SGNErrInfo& e) override { Failed(e); }
  void OnPwdLoginTimeout(const SGNErrInfo&) override { heard = "timeout"; }
  void OnSmsLoginSuccess(const SGNUserInfo& u) override { Succeeded(u); }
  void OnSmsLoginFail(const SGNErrInfo& e) override { Failed(e); }
  void OnSmsLoginTimeout(const SGNErrInfo&) override { heard = "timeout"; }
  std::string heard;  // main thread only

 private:
  void Succeeded(const SGNUserInfo& u) { heard = "success " + u.identifier; }
  void Failed(const SGNErrInfo& e) { heard = "fail " + std::to_string(e.dwErrorCode); }
};

std::string DigestOf(const std::string& bytes) {
  uint8_t digest[16];
  Nalvo64_MD5(digest, bytes.data(), bytes.size());
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// MD5(digest ‖ number as 8 big-endian bytes): the key a commit carries.
std::string KeyOf(const std::string& digest, uint64_t number) {
  std::string material = digest;
  for (int shift = 56; shift >= 0; shift -= 8) material.push_back(char((number >> shift) & 0xff));
  return DigestOf(material);
}

class RegistrationRoad : public ImSignInRoad {
 protected:
  bool Heard(size_t n) {
    return PumpUntil([&] {
      return recorder->calls().size() >= n && !SGNHelper::getInstance().inProgress();
    });
  }
  std::string LastCode() { return server.sentSmsCodes().back().second; }
  SGNAccountHelper& account() { return SGNAccountHelper::getInstance(); }
  // A password sign-in through the kit, to its listener's answer.
  std::string SignInByPassword(const std::string& name, const std::string& password) {
    auto listener = std::make_shared<SignInHeard>();
    if (SGNHelper::getInstance().SGNPwdLogin(name, password, listener) != 0) return "not started";
    if (!PumpUntil([&] { return !listener->heard.empty() && !SGNHelper::getInstance().inProgress(); }))
      return "no answer";
    return listener->heard;
  }
  // The tickets the kit holds for the identifier are the ones the access
  // point issued to the uin last.
  void ExpectIssuedTickets(const std::string& identifier, uint64_t uin) {
    const Json::Value ticket = SGNSDKProxy::getSSOTicket(identifier);
    EXPECT_EQ(ticket["tinyID"].asString(), std::to_string(uin));
    const auto issued = server.issuedLogin(uin);
    ASSERT_TRUE(issued);
    EXPECT_EQ(ticket["D2"].asString(), issued->d2);
    EXPECT_EQ(ticket["D2Key"].asString(), issued->d2Key);
  }

  std::shared_ptr<sgntest::Recorder> recorder = std::make_shared<sgntest::Recorder>();
};

TEST_F(RegistrationRoad, AnSmsRegistrationLeavesTheKitReadyForTheVerifiedSignIn) {
  ASSERT_EQ(account().SGNSmsRegAskCode("13900000001", recorder), 0);
  ASSERT_TRUE(Heard(1));
  EXPECT_EQ(recorder->calls().back(), "OnSmsRegAskCodeSuccess 60 300");
  ASSERT_EQ(server.sentSmsCodes().back().first, "13900000001");
  ASSERT_EQ(account().SGNSmsRegVerifyCode(LastCode(), nullptr), 0);
  ASSERT_TRUE(Heard(2));
  ASSERT_EQ(account().SGNSmsRegCommit(nullptr), 0);
  ASSERT_TRUE(Heard(3));
  EXPECT_EQ(recorder->calls().back(), "OnSmsRegCommitSuccess 13900000001");

  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  EXPECT_EQ(info.SmsVerifyLoginPhone(), "13900000001");
  EXPECT_EQ(info.cSmsVerifyLoginFlag(), 1);
  const auto registered = server.registeredAccount("13900000001");
  ASSERT_TRUE(registered);
  EXPECT_EQ(info.ddwSmsVerifyLoginMUin(), registered->uin);
  // The service holds the key of the password whose digest the kit kept.
  EXPECT_EQ(registered->passwordKey, KeyOf(info.mVerifyLoginPassWordMd5(), registered->uin));

  // The SMS-verified sign-in of the new phone, with that digest.
  auto sms = std::make_shared<SignInHeard>();
  ASSERT_EQ(SGNHelper::getInstance().SGNSmsLogin("13900000001", sms), 0);
  ASSERT_TRUE(PumpUntil([&] { return !sms->heard.empty(); }));
  EXPECT_EQ(sms->heard, "success 13900000001");
  ExpectIssuedTickets("13900000001", registered->uin);
  // The kit knew the number: the sign-in was one request, bound to it.
  const auto signIns = server.loginRequests();
  ASSERT_EQ(signIns.size(), 1u);
  EXPECT_EQ(signIns[0].flags, 32u);
  EXPECT_EQ(signIns[0].uin, registered->uin);
}

TEST_F(RegistrationRoad, APasswordResetReplacesThePassword) {
  testnet::LoginAccount existing;
  existing.account = "ivy";
  existing.password = "old-password";
  existing.phone = "13900000002";
  existing.uin = 10077;
  server.addLoginAccount(existing);

  ASSERT_EQ(account().SGNPwdResetAskCode("13900000002", recorder), 0);
  ASSERT_TRUE(Heard(1));
  ASSERT_EQ(account().SGNPwdResetReaskCode(nullptr), 0);
  ASSERT_TRUE(Heard(2));
  ASSERT_EQ(account().SGNPwdResetVerifyCode(LastCode(), nullptr), 0);
  ASSERT_TRUE(Heard(3));
  ASSERT_EQ(account().SGNPwdResetCommit("new-password", nullptr), 0);
  ASSERT_TRUE(Heard(4));
  EXPECT_EQ(recorder->calls(),
            (std::vector<std::string>{"OnPwdResetAskCodeSuccess 60 300",
                                      "OnPwdResetReaskCodeSuccess 60 300",
                                      "OnPwdResetVerifyCodeSuccess",
                                      "OnPwdResetCommitSuccess 13900000002"}));
  const auto registered = server.registeredAccount("ivy");
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->uin, 10077u);
  EXPECT_EQ(registered->passwordKey, KeyOf(DigestOf("new-password"), 10077));

  // The old password no longer signs in; the new one does, by name or by phone.
  EXPECT_EQ(SignInByPassword("ivy", "old-password"), "fail 1");
  EXPECT_EQ(SignInByPassword("13900000002", "new-password"), "success 13900000002");
  ExpectIssuedTickets("13900000002", 10077);
  EXPECT_EQ(SignInByPassword("ivy", "new-password"), "success ivy");
}

TEST_F(RegistrationRoad, AStringAccountRegistersAndSignsInByPassword) {
  ASSERT_EQ(account().SGNStrAccountReg("Jack", "password-9", recorder), 0);
  ASSERT_TRUE(Heard(1));
  EXPECT_EQ(recorder->calls(), std::vector<std::string>{"OnStrAccountRegSuccess"});
  const auto registered = server.registeredAccount("jack");
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->passwordKey, KeyOf(DigestOf("password-9"), registered->uin));
  // Registered once: a second registration of the name is refused.
  auto again = std::make_shared<sgntest::Recorder>();
  ASSERT_EQ(account().SGNStrAccountReg("jack", "password-9", again), 0);
  ASSERT_TRUE(PumpUntil([&] { return !again->calls().empty(); }));
  EXPECT_EQ(again->calls().back(), "OnStrAccountRegFail 3 the account already exists");

  // The name signs in, written as it was registered, with its password only.
  EXPECT_EQ(SignInByPassword("Jack", "password-8"), "fail 1");
  EXPECT_EQ(SignInByPassword("Jack", "password-9"), "success jack");
  ExpectIssuedTickets("jack", registered->uin);
}

TEST_F(RegistrationRoad, AnOpenSignInGivesTicketsTheAccountBindsWith) {
  testnet::OpenAccount open;
  open.accountType = 7;
  open.openAppid = "wx-app";
  open.openId = "open-kate";
  open.accessToken = "kate-token";
  open.identifier = "kate";
  open.uin = 10088;
  server.addOpenAccount(open);
  ASSERT_EQ(SGNHelper::getInstance().SGNOpenLogin(7, "open-kate", "wx-app", "kate-token", recorder),
            0);
  ASSERT_TRUE(Heard(1));
  EXPECT_EQ(recorder->calls().back(), "OnOpenLoginSuccess kate");
  const Json::Value ticket = SGNSDKProxy::getSSOTicket("kate");
  EXPECT_EQ(ticket["tinyID"].asString(), "10088");

  // The registration of the account, sealed under the D2 key, is read and
  // answered by the access point.
  auto bind = std::make_shared<yortest::BindRecorder>();
  proxy().bindID("kate", bind);
  ASSERT_TRUE(PumpUntil([&] { return bind->Succ() + bind->Fails().size() > 0; }));
  ASSERT_EQ(bind->Succ(), 1) << (bind->Fails().empty() ? 0 : bind->Fails()[0]);
  EXPECT_EQ(ServerCount(kReg, "10088"), 1u);
}

}  // namespace
