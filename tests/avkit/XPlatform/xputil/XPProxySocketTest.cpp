// The SOCKS5 and HTTP CONNECT connect sockets against loopback proxies,
// with the bytes they send checked exactly.
#include <gtest/gtest.h>

#include "XPSocketTestSupport.h"
#include "XPSocks5TestProxy.h"
#include "avkit/XPlatform/xputil/xpfevent.h"
#include "avkit/XPlatform/xputil/xphttpproxy.h"
#include "avkit/XPlatform/xputil/xpproxy.h"
#include "avkit/XPlatform/xputil/xpsock5proxy.h"

namespace xpproxysockettest {

using xpsockettest::bytes;
using xpsockettest::Events;
using xpsockettest::RecordingCnnSink;

using xpsockettest::kTunnel;
using xpsockettest::Seen;
using xpsockettest::serveSocks5;
using xpsockettest::serveTunnel;
using xpsockettest::Socks5Plan;

class ProxySocketTest : public xpsockettest::SocketTaskTest {
 protected:
  CXPITCPCnnSocket* proxied(int type, uint16_t port, const char* user = nullptr,
                            const char* password = nullptr) {
    CXPITCPCnnSocket* c = make<CXPITCPCnnSocket>(
        [&] { return XPCreateTCPCnnSocketEx(type, "127.0.0.1", port, user, password); });
    EXPECT_NE(c, nullptr);
    onTask([&] { c->SetSink(&sink_); });
    return c;
  }
  bool connect(CXPITCPCnnSocket* c, const char* host, uint16_t port = 443) {
    bool started = false;
    onTask([&] { started = c->Connect(host, port, 5000); });
    return started;
  }
  // Detaches a connected socket and reads the proxy's greeting through it.
  void expectTunnel(CXPITCPCnnSocket* c) {
    int fd = -1;
    bool watched = true;
    onTask([&] {
      fd = c->Detach();
      watched = fd >= 0 && xpfe_exists(task_->IOContext(), fd) != 0;
    });
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(watched);
    EXPECT_TRUE(xpsockettest::isOpen(fd));
    ASSERT_TRUE(xpsockettest::sendAll(fd, kTunnel));
    ::close(fd);
  }

  Events events_;
  RecordingCnnSink sink_{&events_};
};

TEST_F(ProxySocketTest, Socks5ConnectSendsTheExactGreetingAuthenticationAndRequest) {
  struct Case {
    const char* user;
    const char* password;
    const char* host;
    std::string greeting;
    std::string auth;
    std::string request;
  } cases[] = {
      {nullptr, nullptr, "10.1.2.3", bytes({5, 1, 0}), "",
       bytes({5, 1, 0, 1, 0x0A, 0x01, 0x02, 0x03, 0x01, 0xBB})},
      {"alice", "s3cret", "example.lan", bytes({5, 1, 2}),
       bytes({1, 5}) + "alice" + bytes({6}) + "s3cret",
       bytes({5, 1, 0, 3, 11}) + "example.lan" + bytes({0x01, 0xBB})},
  };
  for (const Case& c : cases) {
    events_.clear();
    Seen seen;
    Socks5Plan plan;
    plan.user = c.user ? c.user : "";
    plan.password = c.password ? c.password : "";
    xpsockettest::ScriptedPeer proxy({[&](int fd) { serveSocks5(fd, plan, &seen); }});
    CXPITCPCnnSocket* s = proxied(XPPROXY_SOCKS5, proxy.port(), c.user, c.password);
    ASSERT_TRUE(connect(s, c.host));
    ASSERT_TRUE(events_.waitFor("up/open")) << c.host;
    EXPECT_EQ(sink_.last, s);
    expectTunnel(s);
    ASSERT_TRUE(proxy.waitDone());
    EXPECT_TRUE(seen.tunnelRead);
    EXPECT_EQ(seen.greeting, c.greeting);
    EXPECT_EQ(seen.auth, c.auth);
    EXPECT_EQ(seen.request, c.request);
    EXPECT_EQ(seen.request.size(), std::string(c.host) == "example.lan" ? 18u : 10u);
  }
}

TEST_F(ProxySocketTest, Socks5RefusalsFailTheConnectAndCloseTheDescriptor) {
  struct Case {
    const char* why;
    std::function<void(Socks5Plan&)> change;
    const char* user;
  } cases[] = {
      {"domain-name reply", [](Socks5Plan& p) { p.replyAtyp = 3; }, nullptr},
      {"IPv6 reply", [](Socks5Plan& p) { p.replyAtyp = 4; }, nullptr},
      {"connection refused by rule", [](Socks5Plan& p) { p.replyCode = 2; }, nullptr},
      {"host unreachable", [](Socks5Plan& p) { p.replyCode = 4; }, nullptr},
      {"no acceptable method", [](Socks5Plan& p) { p.method = 0xFF; }, nullptr},
      {"another method than offered", [](Socks5Plan& p) { p.method = 0; }, "alice"},
      {"wrong password",
       [](Socks5Plan& p) {
         p.user = "alice";
         p.password = "other";
       },
       "alice"},
      {"status of the check",
       [](Socks5Plan& p) {
         p.user = "alice";
         p.password = "s3cret";
         p.authStatus = 1;
       },
       "alice"},
  };
  for (const Case& c : cases) {
    events_.clear();
    Seen seen;
    Socks5Plan plan;
    c.change(plan);
    xpsockettest::ScriptedPeer proxy({[&](int fd) { serveSocks5(fd, plan, &seen); }});
    CXPITCPCnnSocket* s = proxied(XPPROXY_SOCKS5, proxy.port(), c.user, "s3cret");
    ASSERT_TRUE(connect(s, "10.1.2.3"));
    ASSERT_TRUE(events_.waitFor("down/open")) << c.why;
    ASSERT_TRUE(proxy.waitDone()) << c.why;
    EXPECT_TRUE(seen.endedByClient) << c.why;
    passes();
    EXPECT_EQ(events_.all(), std::vector<std::string>{"down/open"}) << c.why;
    int fd = 0;
    onTask([&] { fd = s->Detach(); });
    EXPECT_EQ(fd, -1) << c.why;
  }
}

TEST_F(ProxySocketTest, Socks5StepThatGetsNoAnswerFailsAtItsTimeOut) {
  Seen seen;
  Events peer;
  xpsockettest::ScriptedPeer proxy({[&](int fd) {
    if (!xpsockettest::readExact(fd, 3, &seen.greeting)) return;
    peer.add("greeting");
    seen.endedByClient = xpsockettest::endsWithin(fd);
  }});
  CXPITCPCnnSocket* s = proxied(XPPROXY_SOCKS5, proxy.port());
  ASSERT_TRUE(connect(s, "10.1.2.3"));
  ASSERT_TRUE(peer.waitFor("greeting"));
  // The callback that sent it, and armed the wait for the reply, has ended.
  passes(1);
  advanceMs(4999);
  passes();
  EXPECT_TRUE(events_.all().empty());
  advanceMs(1);
  ASSERT_TRUE(events_.waitFor("down/open"));
  ASSERT_TRUE(proxy.waitDone());
  EXPECT_EQ(seen.greeting, bytes({5, 1, 0}));
  EXPECT_TRUE(seen.endedByClient);
}

TEST_F(ProxySocketTest, Socks5FieldsTooLongForTheirLengthByteAreRefused) {
  const std::string longText(256, 'x');
  const std::string longest(255, 'x');
  struct Case {
    const char* user;
    const char* host;
    bool started;
  } cases[] = {
      {nullptr, longText.c_str(), false},
      {longText.c_str(), "10.1.2.3", false},
      {nullptr, "", false},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    CXPITCPCnnSocket* s = proxied(XPPROXY_SOCKS5, 1080, c.user, "pw");
    bool started = true;
    onTask([&] { started = s->Connect(c.host, 443, 5000); });
    EXPECT_EQ(started, c.started);
  }
  // The longest name goes out whole.
  Seen seen;
  xpsockettest::ScriptedPeer proxy({[&](int fd) { serveSocks5(fd, Socks5Plan{}, &seen); }});
  CXPITCPCnnSocket* s = proxied(XPPROXY_SOCKS5, proxy.port());
  ASSERT_TRUE(connect(s, longest.c_str(), 80));
  ASSERT_TRUE(events_.waitFor("up/open"));
  expectTunnel(s);
  ASSERT_TRUE(proxy.waitDone());
  EXPECT_EQ(seen.request, bytes({5, 1, 0, 3, 255}) + longest + bytes({0, 80}));
  EXPECT_TRUE(seen.tunnelRead);
}

// How the loopback HTTP proxy answers each connection: a status, or 0 to
// answer 200 only to the right Basic credentials and 407 otherwise.
void serveHttp(int fd, int status, Seen* seen) {
  if (!xpsockettest::readHead(fd, &seen->request)) return;
  if (status == 0) {
    const bool right = seen->request.find("Proxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n") !=
                       std::string::npos;
    status = right ? 200 : 407;
  }
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " Answer\r\n";
  if (status == 407) answer += "Proxy-Authenticate: Basic realm=\"loop\"\r\n";
  answer += "Content-Length: 0\r\n\r\n";
  xpsockettest::sendAll(fd, answer);
  if (status == 200) return serveTunnel(fd, seen);
  seen->endedByClient = xpsockettest::endsWithin(fd);
}

const std::string kPlainConnect =
    "CONNECT 10.1.2.3:443 HTTP/1.1\r\nHost: 10.1.2.3:443\r\nAccept: */*\r\n"
    "Content-Type: text/html\r\nProxy-Connection: Keep-Alive\r\nContent-length: 0\r\n\r\n";
const std::string kAuthConnect =
    "CONNECT 10.1.2.3:443 HTTP/1.1\r\nHost: 10.1.2.3:443\r\n"
    "Proxy-Authorization: Basic YWxpY2U6czNjcmV0\r\nAccept: */*\r\n"
    "Content-Type: text/html\r\nProxy-Connection: Keep-Alive\r\nContent-length: 0\r\n\r\n";

TEST_F(ProxySocketTest, HttpConnectAnswered200LeavesTheTunnelOpenAndUnwatched) {
  Seen seen;
  xpsockettest::ScriptedPeer proxy({[&](int fd) { serveHttp(fd, 200, &seen); }});
  CXPITCPCnnSocket* s = proxied(XPPROXY_HTTP, proxy.port());
  ASSERT_TRUE(connect(s, "10.1.2.3"));
  ASSERT_TRUE(events_.waitFor("up/open"));
  expectTunnel(s);
  ASSERT_TRUE(proxy.waitDone());
  EXPECT_TRUE(seen.tunnelRead);
  EXPECT_EQ(seen.request, kPlainConnect);
  EXPECT_TRUE(seen.endedByClient);
}

TEST_F(ProxySocketTest, HttpConnectAnswers407WithCredentialsOnASecondConnection) {
  Seen first;
  Seen second;
  xpsockettest::ScriptedPeer proxy({[&](int fd) { serveHttp(fd, 407, &first); },
                                    [&](int fd) { serveHttp(fd, 0, &second); }});
  CXPITCPCnnSocket* s = proxied(XPPROXY_HTTP, proxy.port(), "alice", "s3cret");
  ASSERT_TRUE(connect(s, "10.1.2.3"));
  ASSERT_TRUE(events_.waitFor("up/open"));
  expectTunnel(s);
  ASSERT_TRUE(proxy.waitDone());
  EXPECT_EQ(first.request, kPlainConnect);
  EXPECT_TRUE(first.endedByClient);
  EXPECT_EQ(second.request, kAuthConnect);
  EXPECT_TRUE(second.tunnelRead);
  EXPECT_EQ(events_.all(), std::vector<std::string>{"up/open"});
}

TEST_F(ProxySocketTest, HttpConnectFailsOnASecond407AndOnAnyOtherStatus) {
  struct Case {
    const char* why;
    const char* user;
    const char* password;
    std::vector<int> statuses;
  } cases[] = {
      {"wrong password", "alice", "other", {407, 0}},
      {"407 without a user name", nullptr, nullptr, {407}},
      {"401 then wrong password", "alice", "other", {401, 0}},
      {"server error", "alice", "s3cret", {503}},
      {"forbidden", nullptr, nullptr, {403}},
  };
  for (const Case& c : cases) {
    events_.clear();
    std::vector<Seen> seen(c.statuses.size());
    std::vector<xpsockettest::ScriptedPeer::Handler> script;
    for (size_t i = 0; i < c.statuses.size(); ++i)
      script.push_back([&, i](int fd) { serveHttp(fd, c.statuses[i], &seen[i]); });
    xpsockettest::ScriptedPeer proxy(script);
    CXPITCPCnnSocket* s = proxied(XPPROXY_HTTP, proxy.port(), c.user, c.password);
    ASSERT_TRUE(connect(s, "10.1.2.3"));
    ASSERT_TRUE(events_.waitFor("down/open")) << c.why;
    ASSERT_TRUE(proxy.waitDone()) << c.why;
    EXPECT_TRUE(seen.back().endedByClient) << c.why;
    passes();
    EXPECT_EQ(events_.all(), std::vector<std::string>{"down/open"}) << c.why;
    int fd = 0;
    onTask([&] { fd = s->Detach(); });
    EXPECT_EQ(fd, -1) << c.why;
  }
}

TEST_F(ProxySocketTest, HttpConnectThatCannotReachItsProxyFailsClosed) {
  CXPITCPCnnSocket* s = proxied(XPPROXY_HTTP, xpsockettest::closedPort());
  ASSERT_TRUE(connect(s, "10.1.2.3"));
  ASSERT_TRUE(events_.waitFor("down/open"));
  passes();
  EXPECT_EQ(events_.count("down/open"), 1);
}

TEST(HttpProxyStatusTest, TheCodeIsTheNumberAfterTheFirstBlank) {
  struct Case {
    std::string answer;
    int status;
  } cases[] = {
      {"HTTP/1.1 200 Connection established\r\n\r\n", 200},
      {"HTTP/1.0 407\r\n", 407},
      {"HTTP/1.1 401", 401},
      {"HTTP/1.1 503\nServer: x", 503},
      {"HTTP/1.1", 0},
      {"", 0},
      {"HTTP/1.1 abc", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XPHttpProxyStatus(c.answer.data(), static_cast<uint32_t>(c.answer.size())), c.status)
        << c.answer;
}

}  // namespace xpproxysockettest

namespace xpproxysockettest {

class RecordingEngineOwner : public CXPSock5ProxyTCPSink {
 public:
  explicit RecordingEngineOwner(Events* events) : events_(events) {}
  void OnProxyUdpAssociate(bool result, uint32_t ip, uint16_t port) override {
    relayIp = ip;
    relayPort = port;
    events_->add(result ? "associated" : "refused");
  }
  void OnProxyConnect(bool) override { events_->add("connect"); }
  std::atomic<uint32_t> relayIp{0};
  std::atomic<uint16_t> relayPort{0};

 private:
  Events* events_;
};

TEST_F(ProxySocketTest, Socks5UdpAssociateAnnouncesTheLocalPortAndKeepsTheRelay) {
  Seen seen;
  xpsockettest::ScriptedPeer proxy({[&](int fd) { serveSocks5(fd, Socks5Plan{}, &seen); }});
  RecordingEngineOwner owner(&events_);
  CXPSock5ProxyTCP* engine = nullptr;
  onTask([&] {
    engine = new CXPSock5ProxyTCP();
    engine->SetSink(&owner);
    tagXPSock5ProxyInfo info;
    info.proxyHost = "127.0.0.1";
    info.proxyPort = proxy.port();
    info.targetPort = 0x1234;
    engine->SetProxyInfo(info);
    engine->StartUdpAssociate(5000);
  });
  ASSERT_TRUE(events_.waitFor("associated"));
  EXPECT_EQ(owner.relayIp.load(), htonl(INADDR_LOOPBACK));
  EXPECT_EQ(owner.relayPort.load(), 8080);
  int state = 0;
  bool open = false;
  onTask([&] {
    state = engine->State();
    open = engine->GetSocket() >= 0 && xpsockettest::isOpen(engine->GetSocket());
    // The control connection ends with the engine.
    delete engine;
  });
  EXPECT_EQ(state, XPSOCK5_ESTABLISHED);
  EXPECT_TRUE(open);
  ASSERT_TRUE(proxy.waitDone());
  EXPECT_EQ(seen.request, bytes({5, 3, 0, 1, 0, 0, 0, 0, 0x12, 0x34}));
  EXPECT_TRUE(seen.endedByClient);
  EXPECT_EQ(events_.all(), std::vector<std::string>{"associated"});
}

}  // namespace xpproxysockettest
