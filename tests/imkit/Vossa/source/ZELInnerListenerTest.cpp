// The transport and login-kit adapters: the failure tables, the expired
// signature reported once per sign-in, the hop to the main thread and the
// fixed registration failure.
#include <gtest/gtest.h>

#include "imkit/Vossa/source/ZELInnerListener.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"

namespace {

using vossatest::KitTest;

// One line of a failure table: the reason the transport reports, then the code and text expected
// for the kit.
struct Row {
  int32_t reason;
  int32_t code;
  const char* text;
};

class Adapters : public KitTest {
 protected:
  // The shared manager signed in as `id`, with a listener that counts
  // expired signatures.
  std::shared_ptr<ZELUserStatusListener> SignedIn(const std::string& id, int* expired) {
    // Sets the signed-in state by hand, without a login: the configured user, the user record's
    // identifier and the status flag. The expiry tests depend on the identifier, which is compared
    // with the adapter's own.
    im().userConfig()->currentUser = id;
    im().user()->identifier = id;
    im().setLoginStatus(true);
    auto listener = std::make_shared<ZELUserStatusListener>();
    // The block writes through the caller's pointer, so the counter has to outlive the listener.
    listener->onUserSigExpired = [expired] { ++*expired; };
    im().setUserStatusListener(listener);
    return listener;
  }
};

TEST_F(Adapters, RequestFailuresBecomeTheKitsCodesAndTexts) {
  // Without an entry of its own, a reason up to 1000 is added to 6120: 12 gives 6132, -7 gives
  // 6113 and 1000 gives 7120. From 1001 on it is passed through as it is. A reason that already is
  // a kit code ends like its short form: 6121 is 6120 + 1, so it gives 6200 just as 1 does. Codes
  // without a text give an empty one.
  const Row rows[] = {
      {0, 6120, "packet failed: unknown"},
      {1, 6200, "packet failed: no net on request"},
      {2, 6201, "packet failed: no net on response"},
      {3, 6123, "packet failed: no auth on request"},
      {4, 6124, "packet failed: sso err"},
      {5, 6012, "operation timeout: please check your network"},
      {6, 6012, "operation timeout: please check your network"},
      {7, 6127, "packet failed: request on resend"},
      {8, 6128, "packet failed:  response on resend"},
      {9, 6129, "packet failed: flow save filtered"},
      {10, 6130, "packet failed: request over load"},
      {11, 6131, "packet failed: logic err"},
      {12, 6132, ""},
      {-7, 6113, ""},
      {1000, 7120, ""},
      {1001, 1001, ""},
      {2000, 2000, ""},
      {6121, 6200, "packet failed: no net on request"},
      {6125, 6012, "operation timeout: please check your network"},
      {86, 6206, "usersig expired, please login again"},
      {6206, 6206, "usersig expired, please login again"},
      {-10003, 6206, "usersig expired, please login again"},
  };
  ZELInnerYORProtocol adapter;
  // Nobody is signed in under this name, so the three expired-signature rows test just the code
  // and text.
  adapter.identifier = "nobody";
  for (const Row& row : rows) {
    const Json::Value v = adapter.YOR2IMCoreErrcode(row.reason);
    EXPECT_EQ(v["code"].asInt(), row.code) << row.reason;
    EXPECT_EQ(v["err"].asString(), row.text) << row.reason;
  }
}

TEST_F(Adapters, BindFailuresBecomeTheKitsCodesAndTexts) {
  // Here the base is 6100, so 3 gives 6103, and 8 gives 6108 with no text. The values 1002 and
  // 3000 keep their number. The text for an expired signature is shorter than the one the request
  // adapter gives for the same code 6206.
  const Row rows[] = {
      {0, 6100, "BIND failed: unknown"},
      {1, 6101, "BIND failed: no sso ticket"},
      {2, 6102, "unBIND failed: repeat unbind"},
      {3, 6103, "BIND failed: tinyid null"},
      {4, 6104, "BIND failed: guid null"},
      {5, 6105, "BIND failed: unpack reg pack failed"},
      {6, 6106, "BIND failed: reg timeout"},
      {7, 6107, "BIND failed: previous binding operation is being implemented"},
      {8, 6108, ""},
      {1002, 1002, "other device has login"},
      {-5098, 1002, "other device has login"},
      {-10003, 6206, "usersig expired"},
      {106, 6206, "usersig expired"},
      {3000, 3000, ""},
  };
  for (const Row& row : rows) {
    // Called on the class, without an object: unlike the request adapter, this translation needs
    // no identifier.
    const Json::Value v = ZELInnerYORBindProtocol::YOR2IMCoreErrcode(row.reason);
    EXPECT_EQ(v["code"].asInt(), row.code) << row.reason;
    EXPECT_EQ(v["err"].asString(), row.text) << row.reason;
  }
}

TEST_F(Adapters, AnExpiredSignatureIsToldOncePerSignIn) {
  int expired = 0;
  auto listener = SignedIn("alice", &expired);
  std::vector<std::pair<int32_t, std::string>> fails;
  auto adapter = std::make_shared<ZELInnerYORProtocol>();
  adapter->identifier = "alice";
  adapter->fail = [&](int32_t code, const std::string& err) { fails.emplace_back(code, err); };

  // Two failures in a row within one sign-in. Both must reach the fail block, but the listener
  // hears of the first alone, because the user's userSigExpired flag is set by then.
  adapter->onReqFail(-10003);
  adapter->onReqFail(-10003);
  EXPECT_TRUE(fails.empty()) << "blocks run on the main thread, later";
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(expired, 1);
  ASSERT_EQ(fails.size(), 2u);
  EXPECT_EQ(fails[1], (std::pair<int32_t, std::string>{6206, "usersig expired, please login again"}));

  im().user()->userSigExpired = false;  // what the next sign-in's bind does
  // The flag was cleared above, so the listener is told again. A different reason, 86, is used to
  // show that it counts as an expired signature too.
  adapter->onReqFail(86);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(expired, 2);
}

TEST_F(Adapters, AnExpiredSignatureOfAnUnknownIdentifierOnlyFails) {
  int expired = 0;
  auto listener = SignedIn("alice", &expired);
  ZELInnerYORProtocol adapter;
  adapter.identifier = "mallory";
  // The translation still answers 6206, so the caller learns of the failure. The name does not
  // match the signed-in user, so alice's listener and flag are left alone.
  EXPECT_EQ(adapter.YOR2IMCoreErrcode(-10003)["code"].asInt(), 6206);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(expired, 0);
  EXPECT_FALSE(im().user()->userSigExpired);

  // A listener without the method is never asked, and the flag stays.
  listener->onUserSigExpired = nullptr;
  adapter.identifier = "alice";
  adapter.YOR2IMCoreErrcode(-10003);
  // The flag stays clear when nobody could be told, so the single report of this sign-in is not
  // used up.
  EXPECT_FALSE(im().user()->userSigExpired);
}

TEST_F(Adapters, ARequestAdapterWithoutBlocksDropsWhatComes) {
  ZELInnerYORProtocol adapter;
  adapter.onReqSucc("x");
  adapter.onReqFail(-10003);
  // runUntilIdle returns 0 when it had nothing to run, which shows that the missing blocks were
  // noticed before posting and not on the main thread.
  EXPECT_EQ(plat::MainLoop::main().runUntilIdle(), 0u) << "nothing was posted";
}

TEST_F(Adapters, RepliesAndBindsArriveOnTheMainThread) {
  std::vector<std::string> replies;
  int binds = 0;
  std::vector<std::pair<int32_t, std::string>> bindFails;
  ZELInnerYORProtocol request;
  request.succ = [&](const std::string& body) {
    EXPECT_TRUE(plat::isMainThread());
    replies.push_back(body);
  };
  ZELInnerYORBindProtocol bind;
  bind.succ = [&] { ++binds; };
  bind.fail = [&](int32_t code, const std::string& err) { bindFails.emplace_back(code, err); };
  // The thread is joined before anything is read, so the vectors need no lock. That replies is
  // still empty afterwards proves the block was posted rather than run on the reporting thread.
  std::thread([&] {
    // The length 6 covers four prefix bytes and "ok". The hex escape ends before the "o", which is
    // not a hex digit.
    request.onReqSucc(std::string("\0\0\0\x06ok", 6));
    bind.onSucc();
    bind.onFail(-5098);
  }).join();
  EXPECT_TRUE(replies.empty());
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(replies, std::vector<std::string>{std::string("\0\0\0\x06ok", 6)})
      << "the reply keeps its prefix";
  EXPECT_EQ(binds, 1);
  EXPECT_EQ(bindFails,
            (std::vector<std::pair<int32_t, std::string>>{{1002, "other device has login"}}));
}

TEST_F(Adapters, TicketFailuresAndTimeouts) {
  std::vector<std::pair<int32_t, std::string>> fails;
  int succ = 0;
  ZELInnerTicketProtocol ticket;
  ticket.succ = [&] { ++succ; };
  ticket.fail = [&](int32_t code, const std::string& err) { fails.emplace_back(code, err); };
  SGNErrInfo error;
  error.dwErrorCode = -1204;
  error.sErrorMsg = "bad sig";
  ticket.OnExchangeTicketFail(error);
  // The same error object is passed to both calls. A failure forwards its code and text, while a
  // timeout ignores them and reports the fixed 6012 with its own text.
  ticket.OnExchangeTicketTimeout(error);
  ticket.OnExchangeTicketSuccess();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(fails, (std::vector<std::pair<int32_t, std::string>>{
                       {-1204, "bad sig"}, {6012, "operation timeout: please check your network"}}));
}

TEST_F(Adapters, ARegistrationFailureIsAlwaysOneWithoutText) {
  std::vector<std::string> got;
  ZELInnerUserStatusProtocol status;
  status.regFail = [&](const std::string& id, int32_t code, const std::string& err) {
    got.push_back(id + "|" + std::to_string(code) + "|" + err);
  };
  status.regSucc = [&](const std::string& id) { got.push_back("succ|" + id); };
  status.forceOffline = [&](const std::string& id) { got.push_back("off|" + id); };
  // The adapter receives code, text and identifier, but the block gets the identifier first. The
  // reported 1002 and "other device" are replaced by 1 and an empty text; just the identifier gets
  // through.
  status.onRegFail(1002, "other device", "alice");
  status.onRegFail(-3, "", "bob");
  status.onRegSucc("carol");
  status.onForceOffLine(std::string("dave"));
  plat::MainLoop::main().runUntilIdle();
  // One list takes the output of all three blocks, so this also checks that they run in the order
  // in which they were reported.
  EXPECT_EQ(got, (std::vector<std::string>{"alice|1|", "bob|1|", "succ|carol", "off|dave"}));
}

TEST_F(Adapters, ConnectionEventsRunOnTheReportingThread) {
  std::vector<std::string> got;
  ZELInnerConnProtocol conn;
  conn.onConn = [&] { got.push_back("conn"); };
  conn.onDisconn = [&](int32_t code, const std::string& err) {
    got.push_back("disc|" + std::to_string(code) + "|" + err);
  };
  conn.onConnectingCallback = [&] { got.push_back("connecting"); };
  // The main loop is not run in this test, so each entry has to be in the list as soon as its call
  // returns.
  conn.onConnSucc("127.0.0.1", "80");
  conn.onDisconnected();
  conn.onConnecting();
  // Adds no entry to the list. The disconnect above carries no reason of its own, so its block is
  // given code 1 and an empty text.
  conn.onNeedAuth();
  EXPECT_EQ(got, (std::vector<std::string>{"conn", "disc|1|", "connecting"}));
}

}  // namespace
