// The live view's server on a free loopback port: every request needs the
// token (a new one each start) and the server's own name, the socket only
// a page of its own origin; a viewer's messages reach the handlers in
// order, pings are answered, a breach closes with its code; pictures go
// one unacknowledged at a time, the newest only; a viewer past the limit
// is refused; a server that stops as viewers come leaves none behind.
#include "tools/host/liveview/LiveViewServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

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

TEST_F(LiveViewServerTest, AViewerPastTheLimitIsRefused) {
  std::vector<std::unique_ptr<Client>> viewers;
  for (size_t i = 0; i < LiveViewServer::kMaxViewers; ++i) {
    viewers.push_back(std::make_unique<Client>());
    ASSERT_EQ(viewers.back()->open(port, server->token()), 101) << i;
  }
  ASSERT_TRUE(heard.waitFor([&] { return heard.joined.size() == LiveViewServer::kMaxViewers; }));
  Client onceTooMany;
  EXPECT_EQ(onceTooMany.open(port, server->token()), 503);
  // One goes, and another may come.
  ASSERT_TRUE(viewers.front()->sendRaw(host::webSocketCloseFrame(host::kWebSocketGoingAway, "", 1)));
  ASSERT_TRUE(heard.waitFor([&] { return heard.left.size() == 1; }));
  Client next;
  EXPECT_EQ(next.open(port, server->token()), 101);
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
