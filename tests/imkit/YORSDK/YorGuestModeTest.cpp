// Guest mode and the login-kit bridge: the start-up by the age of the
// stored guest's tickets, the guest sign-in, the refresh, exchange and
// unbind results, with a login kit of the test's own.
#include <gtest/gtest.h>

#include "imkit/NalvoSDKForIOS/SGNRecords.h"
#include "imkit/YORSDK/SGNDelegates.h"
#include "platform/Clock.h"
#include "tests/imkit/YORSDK/YorTestSupport.h"

namespace {

// Seconds in a day, to match the clock's unixSeconds().
constexpr int64_t kGuestDay = 86400;
constexpr const char* kGuest = "guest1";
// The id inside the guest's ticket. Registrations are queued under it, while the login kit and
// yorID() use kGuest.
constexpr const char* kGuestTiny = "20001";

// What the proxy asked of the login kit.
struct GuestKitCalls : yortest::Waitable {
  // Only stores the listener. The test answers later through it, so it chooses which result
  // arrives, when, and how many times.
  void Refresh(const std::string& id, std::shared_ptr<SGNRefreshTicketListener> l) {
    Notify([&] { refreshes.emplace_back(id, std::move(l)); });
  }
  void Login(std::shared_ptr<SGNGuestLoginListener> l) { Notify([&] { logins.push_back(l); }); }
  void Exchange(const std::string& id, const std::string& sig,
                std::shared_ptr<SGNExchangeTicketListener> l) {
    // Joins both arguments so that one comparison checks them, as in "bob|sig-of-bob".
    Notify([&] { exchanges.emplace_back(id + "|" + sig, std::move(l)); });
  }
  size_t RefreshCount() {
    // A refresh can be asked for in the background, so the list's size is read under the lock.
    std::lock_guard<std::mutex> lock(m_);
    return refreshes.size();
  }
  std::vector<std::pair<std::string, std::shared_ptr<SGNRefreshTicketListener>>> refreshes;
  std::vector<std::shared_ptr<SGNGuestLoginListener>> logins;
  std::vector<std::pair<std::string, std::shared_ptr<SGNExchangeTicketListener>>> exchanges;
};

// Starts the proxy in guest mode against a kit whose answers come from this fixture's members.
// Each test calls StartWithGuest first, since nothing runs before that.
class YorGuestModeTest : public yortest::ProxyTest {
 protected:
  // Left empty on purpose: the base set-up starts the proxy, which has to wait until
  // StartWithGuest has installed the kit and the ticket.
  void SetUp() override {}
  // Starts the proxy in guest mode with a stored guest last refreshed
  // `ageDays` ago (none when negative).
  void StartWithGuest(double ageDays) {
    storedGuest_ = ageDays >= 0;
    // An age of 5 gives now - 432000. With a negative age the value lies in the future, but then
    // getSSOId returns no guest.
    lastRefresh_ = int64_t(plat::Clock::current().unixSeconds()) - int64_t(ageDays * kGuestDay);
    SGNSDKProxy::LoginKit kit;
    kit.getSSOId = [this]() -> std::shared_ptr<SGNUserInfo> {
      // Asked once the framework exists and before the guest's first
      // request: the idle link takes the connection manager's place now,
      // so that the request stays queued where the test reads it.
      OnDrxThread([this] { DrxGlobals::shared().networkMgr = &idleLink; });
      if (!storedGuest_) return nullptr;
      auto user = std::make_shared<SGNUserInfo>();
      user->identifier = kGuest;
      return user;
    };
    // The kit never demands a sign-in by itself, which leaves the stored guest and the age of its
    // tickets to decide the start-up.
    kit.needLogin = [](const std::string&) { return false; };
    kit.getLastRefreshTime = [this](const std::string&) { return lastRefresh_; };
    // This and the next two return 0 for a request accepted; the outcome comes only through the
    // stored listener.
    kit.refreshTicket = [this](const std::string& id, std::shared_ptr<SGNRefreshTicketListener> l) {
      calls.Refresh(id, std::move(l));
      return 0;
    };
    kit.ssoLogin = [this](std::shared_ptr<SGNGuestLoginListener> l) {
      calls.Login(std::move(l));
      return 0;
    };
    kit.exchangeTicket = [this](const std::string& id, const std::string& sig,
                                std::shared_ptr<SGNExchangeTicketListener> l) {
      calls.Exchange(id, sig, std::move(l));
      return 0;
    };
    // Kit and ticket have to be in place before the base set-up below, because the proxy asks for
    // both while it starts.
    SGNSDKProxy::setLoginKitForTesting(kit);
    SetTicket(kGuest, yortest::Ticket(kGuestTiny));
    yortest::ProxyTest::SetUp();
  }
  void StartProxy() override {
    proxy().setShortConn();
    // Switched on before initWithAppid, so that the start-up already takes the guest's path.
    proxy().setSupportGuestMode();
    proxy().initWithAppid(0, yortest::kSdkAppid, 0);
    OnDrxThread([this] { DrxGlobals::shared().networkMgr = &idleLink; });
  }
  void TearDown() override {
    // The proxy is taken down while the kit still answers. After that the kit is emptied, because
    // its lambdas hold `this` and must not outlive the fixture.
    yortest::ProxyTest::TearDown();
    SGNSDKProxy::setLoginKitForTesting({});
  }
  // Counts what is queued, not what was sent. The idle link leaves requests in the queue, so a
  // second bind raises the count to 2.
  size_t Registrations() { return QueuedFor("im_open_status.stat_reg").size(); }
  static SGNUserInfo User(const std::string& id) {
    SGNUserInfo user;
    user.identifier = id;
    return user;
  }

  // Declared before scope_, which takes it on construction. Both exist before any set-up code
  // runs, so the ages are reckoned on the manual clock.
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scope_{clock_};
  GuestKitCalls calls;
  bool storedGuest_ = false;
  int64_t lastRefresh_ = 0;
};

TEST_F(YorGuestModeTest, GuestRefreshedFiveDaysAgoIsBoundWithoutRefresh) {
  StartWithGuest(5);
  EXPECT_TRUE(logs->Has("get guest identify success,identifier:guest1"));
  EXPECT_EQ(proxy().yorID(), kGuest);
  const auto regs = QueuedFor("im_open_status.stat_reg");
  ASSERT_EQ(regs.size(), 1u);
  EXPECT_EQ(regs.front().uin, kGuestTiny);
  EXPECT_EQ(proxy().tinyIdForIdentifier(kGuest).value_or(""), kGuestTiny);
  // Gives a refresh in the background time to show up before the count is taken to be zero.
  Settle();
  EXPECT_EQ(calls.RefreshCount(), 0u);
  EXPECT_FALSE(proxy().needReBind());
}

TEST_F(YorGuestModeTest, GuestRefreshedTenDaysAgoIsBoundAndRefreshedInTheBackground) {
  StartWithGuest(10);
  EXPECT_EQ(Registrations(), 1u) << "bound at once";
  // This refresh is asked for off the test's thread, hence the wait; the registration above is
  // there already.
  ASSERT_TRUE(calls.WaitUntil([&] { return calls.refreshes.size() == 1; }));
  EXPECT_EQ(calls.refreshes.front().first, kGuest);
  EXPECT_EQ(calls.refreshes.front().second,
            std::static_pointer_cast<SGNRefreshTicketListener>(proxy().refreshdelegate()));
  // Without the four-week flag the refresh's success binds nothing more.
  calls.refreshes.front().second->OnRefreshTicketSuccess(User(kGuest));
  EXPECT_EQ(Registrations(), 1u);
}

// Thirty days is past four weeks (28 days), so the start-up holds the bind back: no tiny id is
// mapped and needReBind() is set until a refresh succeeds.
TEST_F(YorGuestModeTest, GuestRefreshedThirtyDaysAgoIsBoundOnlyAfterTheRefresh) {
  StartWithGuest(30);
  EXPECT_EQ(Registrations(), 0u);
  EXPECT_FALSE(proxy().tinyIdForIdentifier(kGuest));
  EXPECT_TRUE(proxy().needReBind());
  ASSERT_EQ(calls.RefreshCount(), 1u) << "asked before the start-up ends";
  auto listener = calls.refreshes.front().second;
  SGNErrInfo error;
  error.dwErrorCode = -1200;
  error.sErrorMsg = "expired";
  // Failure and timeout are only logged and bind nothing. The same listener can still take the
  // success that follows, which queues the one registration.
  listener->OnRefreshTicketFail(error);
  EXPECT_TRUE(logs->Has("sgn refresh ticket fail,errCode:-1200,errMsg:expired"));
  listener->OnRefreshTicketTimeout(error);
  EXPECT_TRUE(logs->Has("sgn refresh ticket timeout,errCode:-1200,errMsg:expired"));
  EXPECT_EQ(Registrations(), 0u);
  listener->OnRefreshTicketSuccess(User(kGuest));
  EXPECT_TRUE(logs->Has("sgn refresh ticket succ,identifier:guest1"));
  const auto regs = QueuedFor("im_open_status.stat_reg");
  ASSERT_EQ(regs.size(), 1u);
  EXPECT_EQ(regs.front().uin, kGuestTiny);
}

TEST_F(YorGuestModeTest, TicketWithEmptyTinyIdFailsTheBindWithOne) {
  StartWithGuest(1);
  // Replaced only after the start-up has bound with the good ticket. A ticket without a tiny id
  // reads back as null, so bindID reports reason 1 and queues nothing.
  SetTicket(kGuest, yortest::Ticket(""));
  EXPECT_TRUE(SGNSDKProxy::getSSOTicket(kGuest).isNull());
  proxy().bindID(kGuest, std::make_shared<YorBindDelegate>());
  EXPECT_TRUE(logs->Has("fail on bind,reason:1"));
  EXPECT_EQ(Registrations(), 1u) << "only the start-up's bind, made with the good ticket";
}

TEST_F(YorGuestModeTest, WithoutStoredGuestTheGuestSignsIn) {
  // A negative age makes getSSOId return null, which sends the start-up to ssoLogin.
  StartWithGuest(-1);
  ASSERT_EQ(calls.logins.size(), 1u);
  EXPECT_TRUE(logs->Has("guest login ret:0"));
  EXPECT_EQ(Registrations(), 0u);
  auto listener = calls.logins.front();
  SGNErrInfo error;
  error.dwErrorCode = 7;
  error.sErrorTitle = "t";
  error.sErrorMsg = "m";
  error.sExtraMsg = "x";
  listener->OnGuestLoginFail(error);
  EXPECT_TRUE(logs->Has("guest login fail,7,t,m,x"));
  listener->OnGuestLoginTimeout(error);
  EXPECT_TRUE(logs->Has("guest login timeout"));
  // Success after a failure and a timeout still counts: it stores the identity in both yorID and
  // identyTemp and binds it.
  listener->OnGuestLoginSuccess(User(kGuest));
  EXPECT_TRUE(logs->Has("get identity:guest1"));
  EXPECT_EQ(proxy().yorID(), kGuest);
  EXPECT_EQ(proxy().identyTemp(), kGuest);
  EXPECT_EQ(Registrations(), 1u);
}

TEST_F(YorGuestModeTest, UnbindSuccessBindsTheKeptIdentityAgain) {
  StartWithGuest(-1);
  ASSERT_EQ(calls.logins.size(), 1u);
  calls.logins.front()->OnGuestLoginSuccess(User(kGuest));
  ASSERT_EQ(Registrations(), 1u);
  proxy().bindingUin().removeAllObjects();  // the first registration has ended
  YorUnBindDelegate unbind;
  unbind.onFail(9);
  EXPECT_TRUE(logs->Has("on unbind fail,failreason:9"));
  EXPECT_EQ(Registrations(), 1u);
  // onSucc gets no identity, so the bind can only use the one the proxy kept from the sign-in. The
  // first registration is still queued, which makes the total 2.
  unbind.onSucc();
  EXPECT_TRUE(logs->Has("on unbind success"));
  EXPECT_EQ(Registrations(), 2u);
}

TEST_F(YorGuestModeTest, LoginExchangesThenBindsWithTheCallerCallback) {
  StartWithGuest(5);
  SetTicket("bob", yortest::Ticket("30003"));
  auto cb = std::make_shared<yortest::BindRecorder>();
  // login() itself only asks for the exchange. The caller's callback hears each error code in the
  // order it came, and on success it is handed on to the bind.
  proxy().login("bob", "sig-of-bob", "3rd", 99, cb);
  ASSERT_EQ(calls.exchanges.size(), 1u);
  EXPECT_EQ(calls.exchanges.front().first, "bob|sig-of-bob");
  SGNErrInfo error;
  error.dwErrorCode = -2200;
  calls.exchanges.front().second->OnExchangeTicketTimeout(error);
  error.dwErrorCode = 12;
  calls.exchanges.front().second->OnExchangeTicketFail(error);
  EXPECT_EQ(cb->Fails(), (std::vector<int32_t>{-2200, 12}));
  calls.exchanges.front().second->OnExchangeTicketSuccess();
  EXPECT_TRUE(proxy().isBinding("30003")) << "bound with the caller's callback";
  // bindingUin maps the tiny id of a bind under way to its callback, here bob's 30003 to `cb`.
  EXPECT_EQ(proxy().bindingUin().objectForKey("30003").value_or(nullptr), cb);
}

TEST_F(YorGuestModeTest, RefusedGuestTicketsSignTheGuestInAgain) {
  StartWithGuest(5);
  ASSERT_EQ(proxy().tinyIdForIdentifier(kGuest).value_or(""), kGuestTiny);
  auto d = proxy().delegate();
  Json::Value expired(Json::objectValue);
  expired["uin"] = kGuestTiny;
  expired["errCode"] = "-10001";
  // The return is handled on the safe thread, and its effects are checked straight after. Code
  // -10001 drops the guest's tiny id and asks for a refresh, not for a new sign-in.
  OnSafeThread([&] { d->onDRXSSOReturn(expired); });
  EXPECT_FALSE(proxy().tinyIdForIdentifier(kGuest));
  ASSERT_EQ(calls.RefreshCount(), 1u);
  EXPECT_EQ(calls.refreshes.front().first, kGuest);
  EXPECT_TRUE(calls.logins.empty());

  SetTicket(kGuest, yortest::Ticket(kGuestTiny));
  // The bind under way is forgotten and the guest bound anew, which maps the tiny id again; the
  // loop needs it mapped before each refusal.
  proxy().bindingUin().removeAllObjects();
  proxy().bindID(kGuest, nullptr);
  for (const char* code : {"-10003", "-10004"}) {
    ASSERT_TRUE(proxy().tinyIdForIdentifier(kGuest)) << code;
    Json::Value refused(Json::objectValue);
    refused["uin"] = kGuestTiny;
    refused["errCode"] = code;
    OnSafeThread([&] { d->onDRXSSOReturn(refused); });
    EXPECT_FALSE(proxy().tinyIdForIdentifier(kGuest)) << code;
    proxy().bindingUin().removeAllObjects();
    proxy().bindID(kGuest, nullptr);
  }
  // One for -10003 and one for -10004; the earlier -10001 added none.
  EXPECT_EQ(calls.logins.size(), 2u) << "one new guest sign-in each";
}

TEST_F(YorGuestModeTest, BindCallbacksOnlyLog) {
  StartWithGuest(5);
  // Built directly, without a bind behind it: both results end in a log line.
  YorBindDelegate bind;
  bind.onSucc();
  bind.onFail(4);
  EXPECT_TRUE(logs->Has("success on bind"));
  EXPECT_TRUE(logs->Has("fail on bind,reason:4"));
}

}  // namespace
