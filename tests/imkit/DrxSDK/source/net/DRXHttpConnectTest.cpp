// The HTTP link's connection and pool against a raw loopback peer: the
// request bytes, the answer rules, the time-outs, the pool's numbering and
// limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/net/DRXHttpConnect.h"
#include "imkit/DrxSDK/source/net/DRXHttpEngine.h"
#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "platform/AppPaths.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"
#include "tests/imkit/DrxSDK/source/net/LoopbackListener.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace {

// Records what the pool tells its owner; read on "drxthread".
class PoolOwner : public IDRXHttpEngineEvent {
 public:
  struct Response {
    int32_t seq;
    int32_t errCode;
    std::string data;
    int32_t tag;
  };
  void onHttpEngineFirstConnFail(int32_t state) override { firstFails.push_back(state); }
  void onHttpEngineConnOk() override { ++connOk; }
  void onHttpEngineResponse(const CHttpResponseSO& r, int32_t, int32_t tag) override {
    responses.push_back({r.seq, r.errCode, r.data, tag});
  }
  std::vector<int32_t> firstFails;
  int connOk = 0;
  std::vector<Response> responses;
};

// size is the whole frame with its 4-byte length, so it must be at least 4; below that the
// subtraction wraps. Frame(8) has four fill bytes.
std::string Frame(size_t size, char fill = 'x') {
  return frameOf(std::string(size - 4, fill));
}

TEST(DRXHttpConnectRequest, HostLineNamesThePortUnless80) {
  const std::string frame = Frame(8);
  // Content-Length counts the whole frame, its length prefix included, so Frame(8) gives 8. Only
  // the Host line differs between the two ports.
  const std::string head =
      "User-Agent: IOSDrxClient\r\n"
      "Connection: keep-alive\r\n"
      "Accept: */*\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 8\r\n"
      "\r\n";
  EXPECT_EQ(DRXHttpConnect::BuildRequest("A", 80, frame),
            "POST / HTTP/1.1\r\nHost: A\r\n" + head + frame);
  EXPECT_EQ(DRXHttpConnect::BuildRequest("A", 8080, frame),
            "POST / HTTP/1.1\r\nHost: A:8080\r\n" + head + frame);
}

TEST(DRXHttpConnectRequest, BodyIsTheFrameUnchangedAfterItsLength) {
  // Zero bytes show that the body is handled by its size and not as a C string.
  const std::string frame = Frame(100, '\0');
  const std::string bytes = DRXHttpConnect::BuildRequest("127.0.0.1", 8080, frame);
  const size_t end = bytes.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos);
  // Content-Length is the last header line, so its own line end is the first half of the mark
  // found at end and lies outside the searched part. The line end in front ties the match to the
  // start of a line.
  EXPECT_NE(bytes.substr(0, end).find("\r\nContent-Length: 100"), std::string::npos);
  EXPECT_EQ(bytes.substr(end + 4), frame);
}

// The pool is given a plain pointer to owner_. It is created and destroyed on "drxthread", and
// TearDown ends it while owner_ and listener_ are still there.
class HttpPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OnDrxThread([&] { pool_ = std::make_unique<DRXHttpEngine>(&owner_); });
  }
  void TearDown() override {
    OnDrxThread([&] { pool_.reset(); });
  }

  // Opens the pool's first connection to the listener.
  void Open() {
    OnDrxThread([&] {
      pool_->PrepareConns("127.0.0.1", listener_.port(), 0);
      // The connect has only been started here, so there is no ready connection to hand out yet.
      EXPECT_EQ(pool_->PrepareConn(), nullptr);
    });
    ASSERT_TRUE(listener_.Accept());
    ASSERT_TRUE(WaitOnDrxThread([&] { return owner_.connOk == 1; }));
  }
  // Sends one request; answers its tag. The listener takes its bytes.
  int32_t Send(const std::string& frame, int32_t timeout = 30, int32_t seq = 7) {
    int32_t tag = 0;
    OnDrxThread([&] {
      CHttpRequestSO request;
      request.SetRequest(1, "", {}, frame);
      request.seq = seq;
      request.timeout = timeout;
      request.cmd = "test.cmd";
      tag = pool_->HttpRequest(request);
    });
    // Building the same request here tells Receive how many bytes to take. Taking them all keeps
    // them from being mixed up with the next request when the connection is used again.
    const std::string expected = DRXHttpConnect::BuildRequest("127.0.0.1", listener_.port(), frame);
    EXPECT_EQ(listener_.Receive(expected.size()), expected);
    return tag;
  }
  bool WaitForResponses(size_t n) {
    return WaitOnDrxThread([&] { return owner_.responses.size() >= n; });
  }
  PoolOwner::Response Last() {
    PoolOwner::Response r{};
    // Copies the entry on the thread that fills the list. back() needs an entry, so
    // WaitForResponses has to succeed first.
    OnDrxThread([&] { r = owner_.responses.back(); });
    return r;
  }

  plat::ScopedTestHome home_;
  LoopbackListener listener_;
  PoolOwner owner_;
  std::unique_ptr<DRXHttpEngine> pool_;
};

// The tag comes from the pool, 1 for the first request and 2 for the next, while seq is the
// caller's own number and comes back unchanged. The second Send works without another Accept, so
// it went over the same connection.
TEST_F(HttpPoolTest, AnswerFrameIsHandedOnWithItsLength) {
  Open();
  const int32_t tag = Send(Frame(16));
  EXPECT_EQ(tag, 1);
  const std::string reply = Frame(12, 'r');
  listener_.Send("HTTP/1.1 200 OK\r\nServer: SSO\r\nContent-Length: 12\r\n\r\n" + reply);
  ASSERT_TRUE(WaitForResponses(1));
  const auto r = Last();
  EXPECT_EQ(r.errCode, 0);
  EXPECT_EQ(r.seq, 7);
  EXPECT_EQ(r.tag, 1);
  EXPECT_EQ(r.data, reply);
  // The connection stays for the next request.
  OnDrxThread([&] { EXPECT_EQ(pool_->connCount(), 1u); });
  EXPECT_EQ(Send(Frame(8)), 2);
}

// A null logLine leaves the log unchecked. An errCode other than 0 also means that the connection
// must be gone from the pool.
struct AnswerCase {
  const char* name;
  std::string answer;
  int32_t errCode;  // 0: the frame is accepted
  const char* logLine;
};

class HttpAnswerTest : public HttpPoolTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HttpAnswerTest, AnswerRules) {
  DrxLogCapture log;
  Open();
  Send(Frame(8));
  listener_.Send(GetParam().answer);
  ASSERT_TRUE(WaitForResponses(1));
  EXPECT_EQ(Last().errCode, GetParam().errCode);
  if (GetParam().logLine) {
    EXPECT_TRUE(log.contains(GetParam().logLine)) << GetParam().logLine;
  }
  if (GetParam().errCode != 0) {
    OnDrxThread([&] { EXPECT_EQ(pool_->connCount(), 0u); });
  }
}

const std::string kReply = frameOf("abcd");

// A broken head gives -1011 and its reason in the log, while a frame length outside 4 to 2048000
// gives -1017. The 404 is refused although a whole frame follows it. The Server value "nginx"
// passes and "S" does not, whatever the log text says, and LowerCaseStatus also shows that bare
// "\n" line ends are taken.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpAnswerTest,
    ::testing::Values(
        AnswerCase{"NotFound", "HTTP/1.1 404 Not Found\r\nContent-Length: 8\r\n\r\n" + kReply,
                   -1011, "## Http resp error(1001): parse head - resp is not 200"},
        AnswerCase{"ShortServer", "HTTP/1.1 200 OK\r\nServer: S\r\n\r\n" + kReply, -1011,
                   "## Http resp error(1001): parse head - Server is not SSO"},
        AnswerCase{"Nginx", "HTTP/1.1 200 OK\r\nServer: nginx\r\n\r\n" + kReply, 0, nullptr},
        AnswerCase{"NoServerLine", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n" + kReply, 0,
                   nullptr},
        AnswerCase{"LowerCaseStatus", "http/1.1 200 ok\n\n" + kReply, 0, nullptr},
        AnswerCase{"NotHttp", "HTTX/1.1 200 OK\r\n\r\n" + kReply, -1011,
                   "## Http resp error(1001): first 4 bytes is not HTTP"},
        AnswerCase{"ZeroContentLength", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n" + kReply,
                   -1011, "## Http resp error(1001): parse head - Content-Length is not valid"},
        AnswerCase{"LineTooLong",
                   "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(2100, 'p') + "\r\n\r\n" + kReply,
                   -1011, "## Http resp error(1001): read buf is too large"},
        AnswerCase{"FrameLength3", "HTTP/1.1 200 OK\r\n\r\n" + std::string("\x00\x00\x00\x03", 4),
                   -1017, nullptr},
        AnswerCase{"FrameLengthAboveMax",
                   "HTTP/1.1 200 OK\r\n\r\n" + std::string("\x00\x1f\x40\x01", 4), -1017, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpPoolTest, LargestFrameIsRead) {
  Open();
  Send(Frame(8));
  // The largest length counts the prefix too, so the body is 2047996 bytes. One byte more is the
  // FrameLengthAboveMax case in the table above.
  const std::string reply = Frame(DRXHttpConnect::kMaxFrameLength, 'z');
  listener_.Send("HTTP/1.1 200 OK\r\n\r\n" + reply);
  ASSERT_TRUE(WaitForResponses(1));
  const auto r = Last();
  EXPECT_EQ(r.errCode, 0);
  EXPECT_EQ(r.data.size(), size_t(2048000));
}

TEST_F(HttpPoolTest, AnswerInPiecesIsReadWhole) {
  Open();
  Send(Frame(8));
  const std::string answer = "HTTP/1.1 200 OK\r\nServer: SSO\r\n\r\n" + kReply;
  // One send per byte, but TCP may still join some of them, so the test relies on the final frame
  // and not on where the cuts fall.
  for (char c : answer) listener_.Send(std::string(1, c));
  ASSERT_TRUE(WaitForResponses(1));
  EXPECT_EQ(Last().data, kReply);
}

// With no request in flight there is no tag or seq to report the answer under, so the connection
// is dropped and the owner hears nothing.
TEST_F(HttpPoolTest, AnswerWithoutRequestEndsTheConnection) {
  Open();
  listener_.Send("HTTP/1.1 200 OK\r\n\r\n" + kReply);
  ASSERT_TRUE(WaitOnDrxThread([&] { return pool_->connCount() == 0; }));
  EXPECT_TRUE(owner_.responses.empty());
}

// A reset gives the waiting request its own code, -1009, apart from the codes for a bad answer.
TEST_F(HttpPoolTest, PeerResetFailsTheRequestInFlight) {
  Open();
  Send(Frame(8));
  listener_.Reset();
  ASSERT_TRUE(WaitForResponses(1));
  EXPECT_EQ(Last().errCode, -1009);
}

TEST_F(HttpPoolTest, ConnectionsAreNumberedFrom1001AndLimitedTo20) {
  // One connection made whole first: the socket layer's resolver is then
  // running before twenty connects are left under way at the test's end.
  std::shared_ptr<DRXHttpConnect> warm;
  OnDrxThread([&] {
    warm = DRXHttpConnect::initWithId(1);
    warm->connect("127.0.0.1", listener_.port(), 0, true, "");
  });
  ASSERT_TRUE(listener_.Accept());
  ASSERT_TRUE(WaitOnDrxThread([&] { return warm->state() == kHttpStateConnected; }));
  OnDrxThread([&] {
    warm->disConnect();
    warm.reset();
  });
  DrxLogCapture log;
  OnDrxThread([&] {
    pool_->PrepareConns("127.0.0.1", listener_.port(), 0);
    // The calls run in one task on "drxthread", so no other work on that thread comes between
    // them. Each finds nothing connected and starts another connection until 20 exist. The 21st
    // starts none but answers nullptr as well, so only the count and the log tell it apart.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(pool_->PrepareConn(), nullptr);
    EXPECT_EQ(pool_->connCount(), 20u);
    CHttpRequestSO request;
    // With no connection ready and no room for another, the request gets -1 in place of a tag.
    EXPECT_EQ(pool_->HttpRequest(request), -1);
  });
  const std::string port = std::to_string(listener_.port());
  // cn is the number of connections with the new one included: 1001 goes with 1 and 1020 with 20.
  EXPECT_TRUE(log.contains("create conn(1001),127.0.0.1:" + port + ":0,cn:1"));
  EXPECT_TRUE(log.contains("create conn(1020),127.0.0.1:" + port + ":0,cn:20"));
  EXPECT_FALSE(log.contains("create conn(1021),127.0.0.1:" + port + ":0,cn:21"));
  EXPECT_TRUE(log.contains("already max conn num:20"));
}

TEST_F(HttpPoolTest, RefusedFirstConnectionTellsTheOwner) {
  int closedPort = 0;
  {
    // The listener closes at the end of this block, which leaves a port number that was just in
    // use and now refuses connects.
    LoopbackListener gone;
    closedPort = gone.port();
  }
  OnDrxThread([&] {
    pool_->PrepareConns("127.0.0.1", closedPort, 0);
    pool_->PrepareConn();
  });
  ASSERT_TRUE(WaitOnDrxThread([&] { return !owner_.firstFails.empty(); }));
  OnDrxThread([&] {
    EXPECT_EQ(owner_.firstFails, (std::vector<int32_t>{kHttpStateConnectError}));
    EXPECT_EQ(pool_->connCount(), 0u);
  });
}

TEST(DRXHttpConnect, PacketIsRefusedWhileConnectingOrWhileARequestIsInFlight) {
  plat::ScopedTestHome home;
  LoopbackListener listener;
  std::shared_ptr<DRXHttpConnect> conn;
  const std::string frame = Frame(8);
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
  OnDrxThread([&] {
    conn = DRXHttpConnect::initWithId(1001);
    conn->connect("127.0.0.1", listener.port(), 0, true, "");
    EXPECT_EQ(conn->state(), kHttpStateConnecting);
    EXPECT_FALSE(conn->setPacketData(bytes, 8, 30, "c", 1));
  });
  ASSERT_TRUE(listener.Accept());
  ASSERT_TRUE(WaitOnDrxThread([&] { return conn->state() == kHttpStateConnected; }));
  OnDrxThread([&] {
    // Once connected the packet is taken, and its time-out of 5 is raised to the floor of 20. The
    // packet after it is refused because this one still has no answer, and disConnect clears that
    // state.
    EXPECT_TRUE(conn->setPacketData(bytes, 8, 5, "c", 1));
    EXPECT_EQ(conn->answerTimeout(), 20);
    EXPECT_FALSE(conn->setPacketData(bytes, 8, 30, "c", 2));
    conn->disConnect();
    EXPECT_EQ(conn->getProtoState(), DRXHttpConnect::kProtoNone);
    conn.reset();
  });
}

// The answer time-out is the request's, but at least 20 s; the pool's
// connections connect with the parameters' connTimeout.
class HttpTimeoutTest : public HttpPoolTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  pathtest::ManualTime time_;
};

TEST_P(HttpTimeoutTest, AnswerTimeOutIsAtLeast20Seconds) {
  // 5 becomes 20 and 30 stays 30. The clock is stepped to one second before that time and then
  // onto it, so a time-out that comes early fails the test just as a missing one does.
  const int32_t expected = GetParam() < 20 ? 20 : GetParam();
  Open();
  Send(Frame(8), GetParam());
  // The answer timer starts once the write completed; then the clock runs.
  ASSERT_TRUE(WaitOnDrxThread([&] { return pool_->connection(1001)->isAwaitingAnswer(); }));
  time_.AdvanceSeconds(expected - 1);
  OnDrxThread([&] { EXPECT_TRUE(owner_.responses.empty()); });
  time_.AdvanceSeconds(1);
  ASSERT_TRUE(WaitForResponses(1));
  EXPECT_EQ(Last().errCode, -1019);
}

INSTANTIATE_TEST_SUITE_P(Timeouts, HttpTimeoutTest, ::testing::Values(5, 30));

TEST_F(HttpPoolTest, ConnectionUsesTheGeneralConnectTimeout) {
  DRXParamMgr params;
  params.connTimeout = 7;
  params.wifiConnTimeout = 3;
  std::shared_ptr<DRXHttpConnect> conn;
  OnDrxThread([&] {
    // The global points at a local here, so it is set back to null on the same thread before
    // params goes out of scope.
    DrxGlobals::shared().paramMgr = &params;
    conn = DRXHttpConnect::initWithId(1001);
    // A time-out of 0 leaves the choice to the parameters: id 1001 gets connTimeout, 7, while id 1
    // with the same arguments gets wifiConnTimeout, 3. The 12 passed for id 1002 wins over both.
    conn->connect("127.0.0.1", listener_.port(), 0, true, "");
    EXPECT_EQ(conn->connectTimeout(), 7);
    auto first = DRXHttpConnect::initWithId(1);
    first->connect("127.0.0.1", listener_.port(), 0, true, "");
    EXPECT_EQ(first->connectTimeout(), 3);
    auto own = DRXHttpConnect::initWithId(1002);
    own->connect("127.0.0.1", listener_.port(), 12, true, "");
    EXPECT_EQ(own->connectTimeout(), 12);
    first->disConnect();
    own->disConnect();
    conn->disConnect();
    conn.reset();
    DrxGlobals::shared().paramMgr = nullptr;
  });
}

}  // namespace
