// The live view's reader of a request's head: the request line on its own
// first (what the token check reads), then the fields; every malformed
// head fails with the status it is answered with; its bounds hold to the
// byte; it reads the same in any pieces, and what follows the head is
// kept apart.
#include "tools/host/liveview/LiveViewRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace liveviewrequesttest {

using host::LiveViewRequest;
using Stage = LiveViewRequest::Stage;

TEST(LiveViewRequestTest, TheRequestLineIsReadBeforeTheFieldsCome) {
  LiveViewRequest request;
  EXPECT_EQ(request.feed("GET /socket?t=ab%63d&x=1+2 HT"), Stage::Line);
  EXPECT_EQ(request.feed("TP/1.1\r\nHost: 127.0.0.1:9"), Stage::Fields);
  EXPECT_EQ(request.method(), "GET");
  EXPECT_EQ(request.path(), "/socket");
  EXPECT_EQ(request.version(), "HTTP/1.1");
  EXPECT_EQ(request.query("t"), "abcd");
  EXPECT_EQ(request.query("x"), "1 2");
  EXPECT_EQ(request.query("y"), std::nullopt);
  EXPECT_EQ(request.feed("\r\nconnection: keep-alive\r\nConnection:  Upgrade \r\n\r\n\x81\x85"), Stage::Done);
  EXPECT_EQ(request.field("host"), "127.0.0.1:9");
  // A field on two lines reads as one list.
  EXPECT_EQ(request.field("CONNECTION"), "keep-alive, Upgrade");
  EXPECT_EQ(request.field("Origin"), std::nullopt);
  // What came after the head is the connection's next bytes.
  EXPECT_EQ(request.feed("more"), Stage::Done);
  EXPECT_EQ(request.takeRest(), "\x81\x85more");
  EXPECT_EQ(request.takeRest(), "");
}

TEST(LiveViewRequestTest, HeadsAreReadTheSameWholeAndByteByByte) {
  struct Case {
    const char* what;
    std::string head;
    Stage stage;
    int status;  // when failed
  };
  const std::string line = "GET /?t=1 HTTP/1.1\r\n";
  const std::vector<Case> cases = {
      {"a plain request", line + "Host: localhost:80\r\n\r\n", Stage::Done, 0},
      {"HTTP/1.0 and no field", "GET / HTTP/1.0\r\n\r\n", Stage::Done, 0},
      {"a query's empty value and a lone name", "GET /?t=&v HTTP/1.1\r\n\r\n", Stage::Done, 0},
      {"a value with bytes past ASCII and a tab", line + "X-Name: caf\xc3\xa9\tbar\r\n\r\n", Stage::Done, 0},
      {"a bare line feed ending the request line", "GET / HTTP/1.1\n\r\n", Stage::Failed, 400},
      {"a bare line feed ending a field", line + "Host: a\n\r\n", Stage::Failed, 400},
      {"a carriage return inside a field", line + "Host: a\rb\r\n\r\n", Stage::Failed, 400},
      {"an empty request line", "\r\n", Stage::Failed, 400},
      {"two spaces in the request line", "GET  / HTTP/1.1\r\n", Stage::Failed, 400},
      {"a request line without a version", "GET /\r\n", Stage::Failed, 400},
      {"a request line with a fourth part", "GET / HTTP/1.1 x\r\n", Stage::Failed, 400},
      {"a target that is no path", "GET http://127.0.0.1/ HTTP/1.1\r\n", Stage::Failed, 400},
      {"an asterisk target", "OPTIONS * HTTP/1.1\r\n", Stage::Failed, 400},
      {"a control character in the target", "GET /\x01 HTTP/1.1\r\n", Stage::Failed, 400},
      {"a method that is no token", "G(T / HTTP/1.1\r\n", Stage::Failed, 400},
      {"a method too long", std::string(33, 'G') + " / HTTP/1.1\r\n", Stage::Failed, 400},
      {"a version to come", "GET / HTTP/2.0\r\n", Stage::Failed, 505},
      {"a version that is none", "GET / HTTQ/1.1\r\n", Stage::Failed, 400},
      {"a folded field", line + "Host: a\r\n b\r\n\r\n", Stage::Failed, 400},
      {"a space before the colon", line + "Host : a\r\n\r\n", Stage::Failed, 400},
      {"a field without a colon", line + "Host\r\n\r\n", Stage::Failed, 400},
      {"a field without a name", line + ": a\r\n\r\n", Stage::Failed, 400},
      {"a control character in a value", line + "Host: a\x7f\r\n\r\n", Stage::Failed, 400},
      {"two hosts", line + "Host: a\r\nHost: b\r\n\r\n", Stage::Failed, 400},
      // Past a bound, what the line would still have held is no matter.
      {"a request line too long that ends in a bare line feed", "GET /" + std::string(5000, 'a') + "\n",
       Stage::Failed, 414},
      {"a field past the head's bound that ends in a bare line feed", line + "X: " + std::string(17000, 'v') + "\n",
       Stage::Failed, 431},
  };
  for (const Case& c : cases) {
    for (const bool byByte : {false, true}) {
      LiveViewRequest request;
      Stage stage = Stage::Line;
      if (byByte) {
        for (const char b : c.head) stage = request.feed(std::string_view(&b, 1));
      } else {
        stage = request.feed(c.head);
      }
      EXPECT_EQ(stage, c.stage) << c.what << (byByte ? " (byte by byte)" : "");
      EXPECT_EQ(request.failStatus(), c.status) << c.what;
      if (stage == Stage::Failed) {
        // Nothing more is read once it failed.
        EXPECT_EQ(request.feed("GET / HTTP/1.1\r\n\r\n"), Stage::Failed) << c.what;
        EXPECT_TRUE(request.fields().empty()) << c.what;
      }
    }
  }
}

TEST(LiveViewRequestTest, TheLineAndTheHeadAreBoundedToTheByte) {
  // A request line of kLineBytes passes, one byte more does not, whether
  // its end came or not.
  const auto lineOf = [](size_t bytes) { return "GET /" + std::string(bytes - 14, 'a') + " HTTP/1.1"; };
  ASSERT_EQ(lineOf(LiveViewRequest::kLineBytes).size(), LiveViewRequest::kLineBytes);
  {
    LiveViewRequest request;
    EXPECT_EQ(request.feed(lineOf(LiveViewRequest::kLineBytes) + "\r\n"), Stage::Fields);
  }
  {
    LiveViewRequest request;
    EXPECT_EQ(request.feed(lineOf(LiveViewRequest::kLineBytes + 1) + "\r\n"), Stage::Failed);
    EXPECT_EQ(request.failStatus(), 414);
  }
  {
    // Without its end, refused as soon as it cannot be one.
    LiveViewRequest request;
    EXPECT_EQ(request.feed(lineOf(LiveViewRequest::kLineBytes) + "\r"), Stage::Line);
    LiveViewRequest longer;
    EXPECT_EQ(longer.feed(lineOf(LiveViewRequest::kLineBytes) + "aa"), Stage::Failed);
    EXPECT_EQ(longer.failStatus(), 414);
  }
  // The head: kHeadBytes with its blank line pass, a byte more does not.
  const std::string line = "GET / HTTP/1.1\r\n";
  const auto headOf = [&](size_t bytes) {
    // "X: " + value + CRLF, then the blank line.
    return line + "X: " + std::string(bytes - line.size() - 7, 'v') + "\r\n\r\n";
  };
  ASSERT_EQ(headOf(LiveViewRequest::kHeadBytes).size(), LiveViewRequest::kHeadBytes);
  {
    LiveViewRequest request;
    EXPECT_EQ(request.feed(headOf(LiveViewRequest::kHeadBytes)), Stage::Done);
  }
  {
    LiveViewRequest request;
    EXPECT_EQ(request.feed(headOf(LiveViewRequest::kHeadBytes + 1)), Stage::Failed);
    EXPECT_EQ(request.failStatus(), 431);
  }
  // kFields fields pass, one more does not.
  std::string fields;
  for (size_t i = 0; i < LiveViewRequest::kFields; ++i) fields += "F" + std::to_string(i) + ": x\r\n";
  {
    LiveViewRequest request;
    EXPECT_EQ(request.feed(line + fields + "\r\n"), Stage::Done);
    EXPECT_EQ(request.fields().size(), LiveViewRequest::kFields);
  }
  {
    LiveViewRequest request;
    EXPECT_EQ(request.feed(line + fields + "G: x\r\n\r\n"), Stage::Failed);
    EXPECT_EQ(request.failStatus(), 431);
  }
}

}  // namespace liveviewrequesttest
