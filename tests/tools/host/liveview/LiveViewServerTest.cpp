// The live view's server on a free loopback port: every request needs the
// token (a new one each start) and the server's own name, the socket only
// a page of its own origin; a viewer's messages reach the handlers in
// order, pings are answered, a breach closes with its code; pictures go
// one unacknowledged at a time, the newest only; no burst of handshakes
// makes more viewers than the limit, and those refused hear why; the
// token is read from the request line; strangers holding connections keep
// nobody out; a server that stops as viewers come leaves none behind.
#include "tools/host/liveview/LiveViewServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "platform/Clock.h"
#include "tests/tools/host/liveview/LiveViewClient.h"

namespace liveviewservertest {

using host::LiveViewServer;
using host::WebSocketReader;
using liveviewclient::Client;
constexpr std::chrono::seconds kLimit{10};

// What the handlers heard, waited for within a bound.
struct Heard {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<uint64_t, std::string>> messages;
  std::set<uint64_t> joined;
  std::set<uint64_t> left;
  template <class Done>
  bool waitFor(Done done) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kLimit, [&] { return done(); });
  }
};

class LiveViewServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void start() {
    LiveViewServer::Handlers handlers;
    handlers.joined = [this](uint64_t v) {
      std::lock_guard<std::mutex> lock(heard.mutex);
      heard.joined.insert(v);
      heard.changed.notify_all();
    };
    handlers.message = [this](uint64_t v, WebSocketReader::Message&& m) {
      std::lock_guard<std::mutex> lock(heard.mutex);
      heard.messages.emplace_back(v, m.payload);
      heard.changed.notify_all();
    };
    handlers.left = [this](uint64_t v) {
      std::lock_guard<std::mutex> lock(heard.mutex);
      heard.left.insert(v);
      heard.changed.notify_all();
    };
    server = std::make_unique<LiveViewServer>("<html>the page</html>", std::move(handlers));
    std::string error;
    ASSERT_TRUE(server->start(0, &error)) << error;
    port = server->port();
  }
  void TearDown() override { server.reset(); }

  uint64_t onlyViewer() {
    EXPECT_TRUE(heard.waitFor([&] { return !heard.joined.empty(); }));
    std::lock_guard<std::mutex> lock(heard.mutex);
    return heard.joined.empty() ? 0 : *heard.joined.rbegin();
  }

  Heard heard;
  std::unique_ptr<LiveViewServer> server;
  uint16_t port = 0;
};

TEST_F(LiveViewServerTest, EveryRequestNeedsTheTokenAndTheServersOwnName) {
  const std::string t = server->token();
  ASSERT_EQ(t.size(), 32u);
  EXPECT_EQ(server->address(), "http://127.0.0.1:" + std::to_string(port) + "/?t=" + t);
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  const std::string upgrade =
      "Upgrade: websocket\r\nConnection: keep-alive, Upgrade\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  struct Case {
    const char* what;
    std::string target;
    std::string headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"the page with its token", "/?t=" + t, "", 200},
      {"the page by the other loopback name", "/?t=" + t, "Host: localhost:" + std::to_string(port) + "\r\n", 200},
      {"no token", "/", "", 403},
      {"an empty token", "/?t=", "", 403},
      {"another token", "/?t=" + std::string(32, 'a'), "", 403},
      {"the token cut short", "/?t=" + t.substr(0, 31), "", 403},
      {"the token with more after it", "/?t=" + t + "0", "", 403},
      {"another host's name (a page rebinding a name to this address)", "/?t=" + t,
       "Host: pages.example:" + std::to_string(port) + "\r\n", 403},
      {"no socket without the token", "/socket", upgrade + "Origin: " + origin + "\r\n", 403},
      {"the socket for a page of another origin", "/socket?t=" + t, upgrade + "Origin: http://pages.example\r\n", 403},
      {"the socket without an origin", "/socket?t=" + t, upgrade, 403},
      {"the socket without the upgrade", "/socket?t=" + t, "Origin: " + origin + "\r\n", 400},
      {"the socket of another version", "/socket?t=" + t,
       "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 8\r\nSec-WebSocket-Key: "
       "dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: " +
           origin + "\r\n",
       400},
      {"the socket with a key that is none", "/socket?t=" + t,
       "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: short\r\n"
       "Origin: " +
           origin + "\r\n",
       400},
      {"anything else", "/elsewhere?t=" + t, "", 404},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(liveviewclient::httpStatus(port, c.target, c.headers), c.status) << c.what;
  }
  // The socket itself, with the accept key of its key.
  Client client;
  EXPECT_EQ(client.open(port, t), 101);
  EXPECT_EQ(client.acceptKey(), host::webSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="));
  // A new start has a new token; the old one opens nothing.
  const std::string before = t;
  server->stop();
  std::string error;
  ASSERT_TRUE(server->start(0, &error)) << error;
  EXPECT_NE(server->token(), before);
  EXPECT_EQ(liveviewclient::httpStatus(server->port(), "/?t=" + before), 403);
  EXPECT_EQ(liveviewclient::httpStatus(server->port(), "/?t=" + server->token()), 200);
}

TEST_F(LiveViewServerTest, AViewersMessagesComeInOrderPingsAreAnsweredAndABreachCloses) {
  Client client;
  ASSERT_EQ(client.open(port, server->token()), 101);
  const uint64_t viewer = onlyViewer();
  ASSERT_NE(viewer, 0u);
  // Text and binary, one of them in fragments with a ping between them.
  ASSERT_TRUE(client.sendText("one"));
  ASSERT_TRUE(client.sendRaw(host::webSocketFragment(host::kWebSocketBinary, false, "tw", 7) +
                             host::webSocketFrame(host::kWebSocketPing, "are you there", 9) +
                             host::webSocketFragment(host::kWebSocketContinuation, true, "o", 11)));
  ASSERT_TRUE(client.sendText("three"));
  ASSERT_TRUE(heard.waitFor([&] { return heard.messages.size() >= 3; }));
  {
    std::lock_guard<std::mutex> lock(heard.mutex);
    ASSERT_EQ(heard.messages.size(), 3u) << "the ping is the server's own business";
    EXPECT_EQ(heard.messages[0], std::make_pair(viewer, std::string("one")));
    EXPECT_EQ(heard.messages[1], std::make_pair(viewer, std::string("two")));
    EXPECT_EQ(heard.messages[2], std::make_pair(viewer, std::string("three")));
  }
  const auto pong = client.next(kLimit);
  ASSERT_TRUE(pong.has_value());
  EXPECT_EQ(pong->opcode, host::kWebSocketPong);
  EXPECT_EQ(pong->payload, "are you there");
  // Notices to it and to all.
  server->noticeTo(viewer, "just you");
  server->notice("everyone");
  for (const char* want : {"just you", "everyone"}) {
    const auto m = client.next(kLimit);
    ASSERT_TRUE(m.has_value()) << want;
    EXPECT_EQ(m->opcode, host::kWebSocketText);
    EXPECT_EQ(m->payload, want);
  }
  // An unmasked frame breaks the protocol: the server closes with 1002
  // and the viewer goes.
  ASSERT_TRUE(client.sendRaw(host::webSocketFrame(host::kWebSocketText, "bare")));
  const auto close = client.next(kLimit);
  ASSERT_TRUE(close.has_value());
  EXPECT_EQ(close->opcode, host::kWebSocketClose);
  EXPECT_EQ(close->closeCode, host::kWebSocketProtocolError);
  EXPECT_TRUE(heard.waitFor([&] { return heard.left.count(viewer) == 1; }));
  EXPECT_EQ(server->viewers(), 0u);
}

TEST_F(LiveViewServerTest, AClosingPageHearsItsCloseBackAndAStoppingServerSaysItGoesAway) {
  Client leaving;
  ASSERT_EQ(leaving.open(port, server->token()), 101);
  const uint64_t first = onlyViewer();
  ASSERT_TRUE(leaving.sendRaw(host::webSocketCloseFrame(host::kWebSocketNormalClosure, "bye", 5)));
  const auto echo = leaving.next(kLimit);
  ASSERT_TRUE(echo.has_value());
  EXPECT_EQ(echo->opcode, host::kWebSocketClose);
  EXPECT_EQ(echo->closeCode, host::kWebSocketNormalClosure);
  EXPECT_TRUE(heard.waitFor([&] { return heard.left.count(first) == 1; }));

  Client staying;
  ASSERT_EQ(staying.open(port, server->token()), 101);
  ASSERT_TRUE(heard.waitFor([&] { return heard.joined.size() == 2; }));
  server->stop();
  const auto away = staying.next(kLimit);
  ASSERT_TRUE(away.has_value());
  EXPECT_EQ(away->closeCode, host::kWebSocketGoingAway);
}

TEST_F(LiveViewServerTest, PicturesGoOneUnacknowledgedAtATimeAndTheNewestOnly) {
  Client client;
  ASSERT_EQ(client.open(port, server->token()), 101);
  const uint64_t viewer = onlyViewer();
  auto picture = [](uint32_t n) {
    std::string payload = "F";
    for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(static_cast<char>((n >> shift) & 0xFF));
    return std::make_shared<const std::string>(host::webSocketFrame(host::kWebSocketBinary, payload + "jpeg"));
  };
  server->offerPicture(1, picture(1));
  auto got = client.next(kLimit);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(liveviewclient::pictureNumber(*got), 1u);
  // Until the page says it drew picture 1, the others wait, the newest of
  // them only; a notice still goes meanwhile.
  for (uint32_t n = 2; n <= 9; ++n) server->offerPicture(n, picture(n));
  server->noticeTo(viewer, "meanwhile");
  got = client.next(kLimit);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->payload, "meanwhile");
  EXPECT_EQ(server->picturesDropped(viewer), 7u);
  server->acknowledged(viewer, 1);
  got = client.next(kLimit);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(liveviewclient::pictureNumber(*got), 9u);
  // Nothing was queued behind it.
  server->acknowledged(viewer, 9);
  server->noticeTo(viewer, "after");
  got = client.next(kLimit);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->payload, "after");
}

// Twenty handshakes at once, round after round: eight viewers, never
// nine; the others hear at once why (1013, the reason in words), and a
// page is still served meanwhile, for the limit counts viewers only. One
// goes, and another may come.
TEST_F(LiveViewServerTest, EightViewersAtMostHoweverManyHandshakesComeAtOnce) {
  constexpr int kRounds = 10;
  constexpr size_t kAtOnce = 20;
  const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  const std::string handshake = "GET /socket?t=" + server->token() + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(port) +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Key: " + key + "\r\nOrigin: http://127.0.0.1:" + std::to_string(port) +
                                "\r\n\r\n";
  for (int round = 0; round < kRounds; ++round) {
    // Every connection made first, then every handshake sent in one go.
    std::vector<int> sockets;
    for (size_t i = 0; i < kAtOnce; ++i) {
      sockets.push_back(liveviewclient::connectLoopback(port));
      ASSERT_GE(sockets.back(), 0);
    }
    for (const int fd : sockets) {
      ASSERT_EQ(send(fd, handshake.data(), handshake.size(), MSG_NOSIGNAL), static_cast<ssize_t>(handshake.size()));
    }
    size_t admitted = 0;
    size_t refused = 0;
    for (const int fd : sockets) {
      // The answer's head, then a close frame at once for those refused,
      // or the wait of an open socket for the others.
      const std::string head = liveviewclient::headOf(fd);
      ASSERT_EQ(liveviewclient::statusOf(head), 101) << head;
      host::WebSocketReader reader(WebSocketReader::Side::Client, 1024);
      std::vector<WebSocketReader::Message> got;
      const std::string after = liveviewclient::bytesWithin(fd, std::chrono::milliseconds(0));
      ASSERT_TRUE(reader.feed(after, &got));
      if (got.empty()) {
        ++admitted;
        continue;
      }
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].opcode, host::kWebSocketClose);
      EXPECT_EQ(got[0].closeCode, host::kWebSocketTryAgainLater);
      EXPECT_EQ(got[0].payload, "8 tabs are watching already: close one to watch here");
      ++refused;
    }
    // The admitted ones are the server's viewers; once every refusal was
    // read, the count stands.
    EXPECT_EQ(admitted, LiveViewServer::kMaxViewers) << "round " << round;
    EXPECT_EQ(refused, kAtOnce - LiveViewServer::kMaxViewers) << "round " << round;
    EXPECT_EQ(server->viewers(), LiveViewServer::kMaxViewers) << "round " << round;
    EXPECT_EQ(liveviewclient::httpStatus(port, "/?t=" + server->token()), 200);
    for (const int fd : sockets) close(fd);
    ASSERT_TRUE(heard.waitFor([&] { return heard.left.size() == heard.joined.size(); })) << "round " << round;
  }
  // Eight open, one goes, the next comes.
  std::vector<std::unique_ptr<Client>> viewers;
  for (size_t i = 0; i < LiveViewServer::kMaxViewers; ++i) {
    viewers.push_back(std::make_unique<Client>());
    ASSERT_EQ(viewers.back()->open(port, server->token()), 101) << i;
  }
  ASSERT_TRUE(heard.waitFor([&] { return heard.joined.size() - heard.left.size() == LiveViewServer::kMaxViewers; }));
  Client onceTooMany;
  ASSERT_EQ(onceTooMany.open(port, server->token()), 101);
  const auto refusal = onceTooMany.next(kLimit);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->closeCode, host::kWebSocketTryAgainLater);
  ASSERT_TRUE(viewers.front()->sendRaw(host::webSocketCloseFrame(host::kWebSocketGoingAway, "", 1)));
  ASSERT_TRUE(heard.waitFor([&] { return heard.joined.size() - heard.left.size() == LiveViewServer::kMaxViewers - 1; }));
  Client next;
  ASSERT_EQ(next.open(port, server->token()), 101);
  ASSERT_TRUE(heard.waitFor([&] { return heard.joined.size() - heard.left.size() == LiveViewServer::kMaxViewers; }));
  next.sendText("here");
  EXPECT_TRUE(heard.waitFor([&] { return !heard.messages.empty() && heard.messages.back().second == "here"; }));
}

// The token is read from the request line, before anything else of the
// request came: a request line without it is answered 403 at once and
// its connection closed; with it, the server waits for the rest.
TEST_F(LiveViewServerTest, ARequestLineWithoutTheTokenIsRefusedBeforeItsFieldsCome) {
  struct Case {
    const char* what;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"no token", "GET / HTTP/1.1\r\n"},
      {"another token", "GET /socket?t=" + std::string(32, '0') + " HTTP/1.1\r\n"},
      {"the token in a field's place", "GET /?token=" + server->token() + " HTTP/1.1\r\n"},
  };
  for (const Case& c : cases) {
    const int fd = liveviewclient::connectLoopback(port);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, c.line.data(), c.line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.line.size()));
    const std::string head = liveviewclient::headOf(fd);
    EXPECT_EQ(liveviewclient::statusOf(head), 403) << c.what;
    EXPECT_TRUE(liveviewclient::endsWithin(fd, kLimit)) << c.what << ": the connection stays open";
    close(fd);
  }
  // With the token the request goes on being read: its end answers it.
  const int fd = liveviewclient::connectLoopback(port);
  const std::string line = "GET /?t=" + server->token() + " HTTP/1.1\r\n";
  ASSERT_EQ(send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
  const std::string rest = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  ASSERT_EQ(send(fd, rest.data(), rest.size(), MSG_NOSIGNAL), static_cast<ssize_t>(rest.size()));
  EXPECT_EQ(liveviewclient::statusOf(liveviewclient::headOf(fd)), 200);
  close(fd);
}

// Strangers that hold connections open, without a byte or a header line a
// while, keep nobody out: the one with the token is served the page and
// opens a viewer meanwhile. A connection's request that is not whole in
// time is closed, the token's holder's too; past the strangers' bound the
// oldest go; past the holders' own bound, 503.
class LiveViewServerDeadlineTest : public LiveViewServerTest {
 protected:
  void SetUp() override {
    scope = std::make_unique<plat::ScopedClock>(clock);
    LiveViewServerTest::SetUp();
  }
  void TearDown() override {
    LiveViewServerTest::TearDown();
    scope.reset();
  }
  // The requests' thread has read everything sent before: a request sent
  // after it is answered.
  void settle() { ASSERT_EQ(liveviewclient::httpStatus(port, "/?t=" + server->token()), 200); }
  std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
  std::unique_ptr<plat::ScopedClock> scope;
};

TEST_F(LiveViewServerDeadlineTest, StrangersHoldingConnectionsKeepNobodyOutAndEveryRequestHasItsTime) {
  // Together within the strangers' bound (a slow one counts until its
  // request line is read), so that each keeps its connection until its
  // time is up; past the bound, below, the oldest go.
  constexpr size_t kIdle = 120;
  constexpr size_t kSlow = 120;
  static_assert(kIdle + kSlow <= LiveViewServer::kStrangerLimit);
  std::vector<int> idle;
  for (size_t i = 0; i < kIdle; ++i) idle.push_back(liveviewclient::connectLoopback(port));
  // The slow ones: a request line of their own and a field at a time.
  std::vector<int> slow;
  for (size_t i = 0; i < kSlow; ++i) {
    slow.push_back(liveviewclient::connectLoopback(port));
    const std::string line = "GET /socket HTTP/1.1\r\n";
    send(slow.back(), line.data(), line.size(), MSG_NOSIGNAL);
  }
  for (size_t i = 0; i < kSlow; ++i) send(slow[i], "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
  // The page and a viewer for the one with the token, meanwhile.
  EXPECT_EQ(liveviewclient::httpStatus(port, "/?t=" + server->token()), 200);
  Client page;
  ASSERT_EQ(page.open(port, server->token()), 101);
  ASSERT_TRUE(heard.waitFor([&] { return heard.joined.size() == 1; }));
  // The slow ones were refused from their request line; the idle ones are
  // still open, the token's holders not counted among them.
  for (const int fd : slow) EXPECT_TRUE(liveviewclient::endsWithin(fd, kLimit));
  settle();
  for (const int fd : idle) EXPECT_FALSE(liveviewclient::endsWithin(fd, std::chrono::milliseconds(0)));

  // A stranger who sent nothing and a holder of the token who sent only
  // part of a request: both hold a connection until their time is up.
  const int holder = liveviewclient::connectLoopback(port);
  const std::string line = "GET /?t=" + server->token() + " HTTP/1.1\r\n";
  send(holder, line.data(), line.size(), MSG_NOSIGNAL);
  settle();
  clock->advanceSeconds(LiveViewServer::kRequestSeconds - 0.5);
  settle();
  EXPECT_FALSE(liveviewclient::endsWithin(holder, std::chrono::milliseconds(0)));
  EXPECT_FALSE(liveviewclient::endsWithin(idle.front(), std::chrono::milliseconds(0)));
  clock->advanceSeconds(1);
  EXPECT_TRUE(liveviewclient::endsWithin(holder, kLimit));
  for (const int fd : idle) EXPECT_TRUE(liveviewclient::endsWithin(fd, kLimit));
  // The viewer is no request: it stays.
  page.sendText("still here");
  EXPECT_TRUE(heard.waitFor([&] { return !heard.messages.empty(); }));
  for (const int fd : idle) close(fd);
  for (const int fd : slow) close(fd);
  close(holder);

  // Past kStrangerLimit connections without the token, the oldest go.
  std::vector<int> many;
  for (size_t i = 0; i < LiveViewServer::kStrangerLimit + 10; ++i) many.push_back(liveviewclient::connectLoopback(port));
  // (The tenth goes as the last comes: nothing comes after it.)
  for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(liveviewclient::endsWithin(many[i], kLimit)) << i;
  for (size_t i = 10; i < many.size(); ++i) {
    EXPECT_FALSE(liveviewclient::endsWithin(many[i], std::chrono::milliseconds(0))) << i;
  }
  for (const int fd : many) close(fd);

  // Past kConnectionLimit unfinished requests with the token, the next is
  // answered 503 (strangers are not counted with them).
  std::vector<int> holders;
  for (size_t i = 0; i < LiveViewServer::kConnectionLimit; ++i) {
    holders.push_back(liveviewclient::connectLoopback(port));
    send(holders.back(), line.data(), line.size(), MSG_NOSIGNAL);
  }
  const int oneMore = liveviewclient::connectLoopback(port);
  send(oneMore, line.data(), line.size(), MSG_NOSIGNAL);
  EXPECT_EQ(liveviewclient::statusOf(liveviewclient::headOf(oneMore)), 503);
  close(oneMore);
  for (const int fd : holders) close(fd);
}

// The upgrade of a socket is handed over on the server's connection thread
// after its answer has gone: the page may already have it, and the server
// may be stopping, as the viewer is made. Every viewer that came has gone
// once stop() returns, and none comes after it.
TEST_F(LiveViewServerTest, AServerStoppedAsAViewerComesLeavesNoneBehind) {
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    if (round > 0) {
      // (A new server numbers its viewers from 1 again.)
      {
        std::lock_guard<std::mutex> lock(heard.mutex);
        heard.joined.clear();
        heard.left.clear();
      }
      ASSERT_NO_FATAL_FAILURE(start());
    }
    Client page;
    ASSERT_EQ(page.open(port, server->token()), 101) << round;
    server->stop();
    std::lock_guard<std::mutex> lock(heard.mutex);
    EXPECT_EQ(heard.left, heard.joined) << "round " << round << ": a viewer outlives its server";
  }
  server.reset();
  std::lock_guard<std::mutex> lock(heard.mutex);
  EXPECT_EQ(heard.left, heard.joined) << "a viewer came after its server stopped";
}

}  // namespace liveviewservertest
