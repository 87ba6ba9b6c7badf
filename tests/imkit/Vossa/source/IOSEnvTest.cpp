// The core's environment: SSO requests framed on their way to the loopback
// access point and replies stripped on their way back, the sign-in and
// network checks, pending completions delivered at most once and dropped
// for a user that is gone, and HTTP requests against a loopback server.
#include <gtest/gtest.h>

#include "imkit/imcore/src/UserImp.h"
#include "imkit/Vossa/source/ZELInnerRequest.h"
#include "imkit/YORSDK/DrxDelegate.h"
#include "imkit/interface/source/IOSEnv.h"
#include "imkit/interface/source/ZELIMCoreImpl.h"
#include "platform/WorkQueue.h"
#include "platform/net/HttpRequest.h"
#include "testnet/appserver/AppServer.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace {

using vossatest::Framed;
using vossatest::RecordedClosure;

constexpr const char* kEcho = "vossa_test.echo";

// The environment on top of a live transport. The tests pass completions that are locals by plain
// pointer, so each test has to wait for the release before it returns.
class EnvWire : public yortest::WireTest {
 protected:
  // The order matters: the transport comes up first, the kit above it is reset, and alice is
  // marked as signed in once her binding has succeeded. A failed assertion here keeps the test
  // body from running.
  void SetUp() override {
    yortest::WireTest::SetUp();
    vossatest::ResetKitAboveTransport();
    auto bound = BindAlice();
    ASSERT_TRUE(PumpUntil([&] { return bound->Succ() == 1; }));
    vossatest::MarkSignedIn("alice");
    // Replies are handed over only while the core still knows the user, so without this one a
    // completion would be released with neither reply nor error.
    imcore::IMCoreCtx::GetInstance().addUserForTesting(std::make_shared<imcore::UserImp>("alice"));
  }
  void TearDown() override {
    // Lets work in flight finish while the objects it refers to are still in place; the resets
    // below come after.
    Settle();
    vossatest::ResetKitAboveTransport();
    yortest::WireTest::TearDown();
  }
  // Sends `data` back exactly as given, for every request with the command. Framing is left to the
  // caller, which is what lets a test send a malformed reply.
  void Answer(const std::string& command, const std::string& data) {
    server.setHandler(command, [data](const testnet::SsoRequestRecord&) {
      testnet::SsoReply reply;
      reply.data = data;
      return std::optional<testnet::SsoReply>(reply);
    });
  }
  static IOSEnv& env() { return IOSEnv::instance(); }
  // Lets the request leave (the transport passes it through the main
  // thread) until the access point has it.
  std::optional<testnet::SsoRequestRecord> Received(const std::string& command) {
    // Each match overwrites the one before, so the last matching request wins. The result stays
    // empty if none arrives before the pumping gives up, so callers assert on it first.
    std::optional<testnet::SsoRequestRecord> found;
    PumpUntil([&] {
      for (const auto& r : server.requests()) {
        if (r.command == command) found = r;
      }
      return found.has_value();
    });
    return found;
  }
  // Opens a gap of 300 ms between the arrival of a request and its reply, in which a test can
  // change the state.
  void DelayReplies(const std::string& command) {
    testnet::Fault fault;
    fault.kind = testnet::FaultKind::DelayReply;
    fault.command = command;
    fault.delay = std::chrono::milliseconds(300);
    server.addFault(fault);
  }
  static ZELManager& im() { return ZELManager::sharedInstance(); }
  // Finishes the work on the environment's own queue without turning the main loop, so a test can
  // look at the state between the two.
  static void DrainEnv() { IOSEnv::queue().drain(); }
};

TEST_F(EnvWire, ABodyTravelsBehindItsLengthAndTheReplyComesBackWithout) {
  Answer(kEcho, Framed("pong"));
  RecordedClosure closure;
  // The explicit length keeps the zero byte inside; built from the bare literal, the string would
  // end after "hel".
  const std::string body = std::string("hel\0lo", 6);
  EXPECT_EQ(env().SSORequest("alice", kEcho, body, &closure, 5), 0);
  const auto request = Received(kEcho);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->body, Framed(body));
  // The prefix counts itself and has its high byte first: 4 + 6 = 10, which is 0A in the last of
  // the four bytes.
  EXPECT_EQ(request->body.substr(0, 4), std::string("\0\0\0\x0a", 4));
  ASSERT_TRUE(PumpUntil([&] { return closure.releases() == 1; }));
  EXPECT_EQ(closure.replies(), std::vector<std::string>{"pong"});
  EXPECT_TRUE(closure.errors().empty());
  // By the time a completion is released, its pending entry is gone as well.
  EXPECT_EQ(env().pendingCount(), 0u);
}

// Three bytes cannot hold the four-byte length, so the completion gets an error in place of a
// reply, and is still released once.
TEST_F(EnvWire, AReplyShorterThanItsPrefixIsAParseFailure) {
  Answer(kEcho, std::string("\0\0\x03", 3));
  RecordedClosure closure;
  env().SSORequest("alice", kEcho, "x", &closure, 5);
  ASSERT_TRUE(PumpUntil([&] { return closure.releases() == 1; }));
  EXPECT_TRUE(closure.replies().empty());
  EXPECT_EQ(closure.errors(),
            (std::vector<std::pair<int, std::string>>{{6001, "parse response package fail"}}));
}

TEST_F(EnvWire, ASignedOutIdentifierNeedsASignInExceptForTheTransferKeys) {
  RecordedClosure refused;
  env().SSORequest("bob", kEcho, "x", &refused, 5);
  // The sign-in check has run once this returns, but its result is only posted, so nothing has
  // reached the completion yet.
  DrainEnv();
  EXPECT_EQ(refused.releases(), 0) << "the refusal comes on the main thread";
  ASSERT_TRUE(PumpUntil([&] { return refused.releases() == 1; }));
  EXPECT_EQ(refused.errors(),
            (std::vector<std::pair<int, std::string>>{{6013, "need login first"}}));

  // Now alice counts as signed out too, yet the key request still goes out, framed like the others
  // and without a completion.
  im().setLoginStatus(false);
  env().SSORequest("alice", "IMBDH.GetKeyAndIp", "keys", nullptr, 0);
  const auto keys = Received("IMBDH.GetKeyAndIp");
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->body, Framed("keys"));
  // Gives a stray request time to arrive before the record is searched for bob's.
  Settle();
  for (const auto& r : server.requests()) EXPECT_NE(r.command, kEcho);
}

// The completion's address identifies the pending request. While "a" waits, a second request with
// the same completion is dropped, so it cannot be answered or released twice.
TEST_F(EnvWire, APendingCompletionIsNotSentTwice) {
  Answer(kEcho, Framed("once"));
  RecordedClosure closure;
  env().SSORequest("alice", kEcho, "a", &closure, 5);
  env().SSORequest("alice", kEcho, "b", &closure, 5);
  DrainEnv();
  ASSERT_TRUE(PumpUntil([&] { return closure.releases() == 1; }));
  // A second request or release would come late, so the counts are checked after everything has
  // come to rest.
  Settle();
  EXPECT_EQ(ServerCount(kEcho), 1u);
  EXPECT_EQ(closure.replies(), std::vector<std::string>{"once"});
  EXPECT_EQ(closure.releases(), 1);
}

TEST_F(EnvWire, AReplyForAUserThatIsGoneOnlyReleasesItsCompletion) {
  Answer(kEcho, Framed("late"));
  // Without the delay the reply could be delivered before the sign-out, and the case under test
  // would not arise.
  DelayReplies(kEcho);
  RecordedClosure closure;
  env().SSORequest("alice", kEcho, "x", &closure, 5);
  ASSERT_TRUE(Received(kEcho));
  ASSERT_EQ(closure.releases(), 0) << "the reply is still on its way";
  // The core signs the user out before the reply reaches the main thread.
  im().imcoreWapper().logoutSdk();
  ASSERT_TRUE(PumpUntil([&] { return closure.releases() == 1; }));
  Settle();
  // The caller hears neither success nor failure for a user that is gone. The release still comes,
  // so whatever the completion holds can be let go.
  EXPECT_TRUE(closure.replies().empty());
  EXPECT_TRUE(closure.errors().empty());
  EXPECT_EQ(closure.releases(), 1);
}

// Without a connection, the one fetch that needs the network fails at once;
// everything else is handed to the transport, which connects on demand.
class EnvOffline : public yortest::ProxyTest {
 protected:
  void SetUp() override {
    yortest::ProxyTest::SetUp();
    vossatest::ResetKitAboveTransport();
    vossatest::MarkSignedIn("alice");
    // Gives the transport an account for alice without opening a connection. A request for an
    // identifier without an account fails at once instead of being queued.
    proxy().handOverTicket("alice", "10001", yortest::Ticket("10001"));
  }
  void TearDown() override {
    plat::MainLoop::main().runUntilIdle();
    vossatest::ResetKitAboveTransport();
    yortest::ProxyTest::TearDown();
  }
};

TEST_F(EnvOffline, TheHistoryFetchFailsWithoutNetworkAndOthersAreQueued) {
  ASSERT_FALSE(proxy().isConnected());
  RecordedClosure ramble;
  IOSEnv::instance().SSORequest("alice", "im_open_msg.c2cramble", "r", &ramble, 5);
  // Goes out without a completion, so the queue of the transport is the only place where its fate
  // shows.
  IOSEnv::instance().SSORequest("alice", "im_open_msg.msg_send", "s", nullptr, 5);
  IOSEnv::queue().drain();
  ASSERT_TRUE(vossatest::PumpUntil([&] { return ramble.releases() == 1; }));
  EXPECT_EQ(ramble.errors(),
            (std::vector<std::pair<int, std::string>>{{6012, "no network when send pkg"}}));
  // The fetch is turned down before it reaches the transport, so no copy is left behind to go out
  // on a later connection.
  EXPECT_TRUE(QueuedFor("im_open_msg.c2cramble").empty());
  const auto sent = QueuedFor("im_open_msg.msg_send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, Framed("s"));
}

// Needs no sign-in on the transport, as HTTP requests go straight to a loopback server that each
// test starts and stops.
class EnvHttp : public vossatest::KitTest {
 protected:
  void SetUp() override {
    vossatest::KitTest::SetUp();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::AppServerOptions{}, &error)) << error;
  }
  void TearDown() override {
    server_.stop();
    vossatest::KitTest::TearDown();
  }
  testnet::AppServer server_;
};

// The second argument picks the method: 1 posts the body, 0 makes a GET. For a status other than
// 200 the caller gets code 6010 with the status in the text, and the body "nope" is not passed on.
TEST_F(EnvHttp, StatusTwoHundredIsSuccessAndAnyOtherAFailure) {
  server_.setAnswer("/ok", testnet::Answer::text(200, "body bytes"), false);
  server_.setAnswer("/missing", testnet::Answer::text(404, "nope"), false);
  RecordedClosure ok;
  RecordedClosure missing;
  IOSEnv::instance().HttpRequest("alice", 1, server_.baseAddress() + "/ok", "posted", &ok);
  IOSEnv::instance().HttpRequest("alice", 0, server_.baseAddress() + "/missing", "", &missing);
  ASSERT_TRUE(vossatest::PumpUntil([&] { return ok.releases() == 1 && missing.releases() == 1; }));
  EXPECT_EQ(ok.replies(), std::vector<std::string>{"body bytes"});
  EXPECT_EQ(missing.errors(), (std::vector<std::pair<int, std::string>>{{6010, "HTTP FAIL 404"}}));
  const auto requests = server_.recordedRequests();
  ASSERT_EQ(requests.size(), 2u);
  // The two requests run independently and may arrive in either order, so they are told apart by
  // path and not by position.
  for (const auto& r : requests) {
    if (r.path == "/ok") {
      EXPECT_EQ(r.method, "POST");
      EXPECT_EQ(r.body, "posted");
    } else {
      EXPECT_EQ(r.method, "GET");
    }
  }
}

TEST_F(EnvHttp, ATransportErrorIsAnHttpFailureWithItsDescription) {
  // Taken while the server is running; stopping it afterwards leaves an address where nobody
  // listens.
  const std::string address = server_.baseAddress() + "/gone";
  server_.stop();
  RecordedClosure closure;
  IOSEnv::instance().HttpRequest("alice", 0, address, "", &closure);
  ASSERT_TRUE(vossatest::PumpUntil([&] { return closure.releases() == 1; }));
  ASSERT_EQ(closure.errors().size(), 1u);
  // The same code as for a bad status, so only the text tells a failed connection from an answer
  // such as 404.
  EXPECT_EQ(closure.errors()[0].first, 6010);
  EXPECT_EQ(closure.errors()[0].second, plat::net::kHttpConnectionFailureText);
  EXPECT_TRUE(closure.replies().empty());
}

}  // namespace

namespace {

using RequestPath = EnvOffline;

// Counts the requests that wait for a reply. Their keys start with the command and an "@";
// including the "@" keeps a command from matching a longer one that begins with it.
size_t Filed(YorSDKProxy& proxy, const std::string& cmd) {
  size_t n = 0;
  for (const std::string& key : proxy.delegate()->reqDic().allKeys()) {
    n += key.rfind(cmd + "@", 0) == 0 ? 1 : 0;
  }
  return n;
}

// One block is enough to make a request wait. The form with a time-out is filed even when both
// blocks are null.
TEST_F(RequestPath, WithoutBlocksNothingWaitsForTheReply) {
  ZELInnerRequest::request("alice", "vossa_test.none", "a", nullptr, nullptr);
  ZELInnerRequest::request("alice", "vossa_test.one", "b", [](const std::string&) {}, nullptr);
  ZELInnerRequest::request("alice", "vossa_test.timed", "c", 7, nullptr, nullptr);
  // Not waiting does not mean not sending: the request is queued for the transport all the same.
  EXPECT_EQ(QueuedFor("vossa_test.none").size(), 1u);
  EXPECT_EQ(Filed(proxy(), "vossa_test.none"), 0u);
  EXPECT_EQ(Filed(proxy(), "vossa_test.one"), 1u);
  EXPECT_EQ(Filed(proxy(), "vossa_test.timed"), 1u) << "the timed form always waits";
  // Unlike IOSEnv::SSORequest, this path adds no length prefix, so callers have to frame the body
  // themselves.
  EXPECT_EQ(QueuedFor("vossa_test.one")[0].body, "b") << "bodies go out as given";
}

TEST_F(RequestPath, TheSharedManagersUserIsTheDefaultIdentifier) {
  std::vector<std::pair<int32_t, std::string>> fails;
  // With no current user, the form without an identifier falls back to an empty one, which the
  // transport refuses through the fail block.
  ZELManager::sharedInstance().userConfig()->currentUser.reset();
  ZELInnerRequest::request("vossa_test.anon", "d", 3, nullptr,
                           [&](int32_t code, const std::string& err) { fails.emplace_back(code, err); });
  plat::MainLoop::main().runUntilIdle();
  // The empty identifier has no account on the transport.
  EXPECT_EQ(fails, (std::vector<std::pair<int32_t, std::string>>{
                       {6123, "packet failed: no auth on request"}}));
  ZELManager::sharedInstance().userConfig()->currentUser = "alice";
  ZELInnerRequest::request("vossa_test.named", "e", 3, nullptr, nullptr);
  // Serves as the measure: naming alice outright must lead to the same account as leaving the
  // identifier out.
  ZELInnerRequest::request("alice", "vossa_test.explicit", "f", 3, nullptr, nullptr);
  const auto named = QueuedFor("vossa_test.named");
  const auto explicitly = QueuedFor("vossa_test.explicit");
  ASSERT_EQ(named.size(), 1u);
  ASSERT_EQ(explicitly.size(), 1u);
  EXPECT_EQ(named[0].uin, explicitly[0].uin) << "sent under alice's account";
}

}  // namespace
