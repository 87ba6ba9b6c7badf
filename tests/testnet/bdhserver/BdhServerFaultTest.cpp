// The server's fault switches, each seen as a client sees it, the download
// form's key, HTTP faults, and the bounds on connections, idle time and
// uploads.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/testnet/bdhserver/BdhServerTestSupport.h"

namespace {

using bdhtest::Upload;
using bdhtest::UploadAnswer;
using testnet::BdhFault;
using testnet::BdhFaultKind;

// The 10000 bytes go out below as segments of 4096, 4096 and 1808 bytes, at offsets 0, 4096 and
// 8192.
const Upload kFaultPicture{"IMBDH.PicUp", bdhtest::fileBytes(10000, 6), 9201};

// Short enough to keep the tests quick; nothing the server sends on time
// takes this long on the loopback.
constexpr int kSilenceMs = 150;

// Sets the kind and leaves every other field at its default. The table below counts on those
// defaults: a fault acts once, and on the first data frame.
BdhFault fault(BdhFaultKind kind) {
  BdhFault f;
  f.kind = kind;
  return f;
}

// How the first segment's exchange looks under the fault.
enum class Seen { Reply, NoReply, Closed, Malformed };

// The defaults describe the ordinary answer to a first segment of 4096 bytes, so a row spells out
// just what its fault changes, plus whatever fields come before that in order.
struct FaultCase {
  const char* name;
  BdhFault fault;
  Seen seen;
  bool held;  // the segment's bytes were taken in
  int32_t result = 0;
  bool noRetry = false;
  // Compared only when result is 0; a refusal's count is not looked at.
  uint64_t received = 4096;
  bool commHead = true;
  bool abstractDeciphers = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The refusal is due for a segment that starts at this offset; noRetry is the flag the client
// should then find in the answer.
BdhFault refuseAt(uint64_t offset, bool noRetry) {
  BdhFault f = fault(BdhFaultKind::RefuseSegment);
  f.offset = offset;
  f.noRetry = noRetry;
  return f;
}

// The bytes are taken off the count in the answer, not off what the server holds: with 1000, a
// segment of 4096 is answered as 3096, yet the next one is answered with 8192.
BdhFault fewer(uint64_t bytes) {
  BdhFault f = fault(BdhFaultKind::ReportFewerBytes);
  f.bytes = bytes;
  return f;
}

class BdhFaultTableTest : public bdhtest::ServerTest,
                          public ::testing::WithParamInterface<FaultCase> {};

// The fault is set before the first segment goes out, so that segment meets it. The second segment
// then shows two things: that the fault is used up, and whether the first segment's bytes were
// kept.
TEST_P(BdhFaultTableTest, ActsOnceAndThenTheServerServesAsUsual) {
  const FaultCase& c = GetParam();
  server_.addFault(c.fault);
  const auto [head, body] = bdhtest::segmentFrame(kFaultPicture, segment(0, 4096));
  ASSERT_TRUE(socket_->send(bdhtest::frame(head, body)));
  switch (c.seen) {
    case Seen::Reply: {
      const auto reply = bdhtest::readReply(*socket_);
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->head.has_comm_head(), c.commHead);
      const UploadAnswer a = bdhtest::uploadAnswer(*reply, kFaultPicture.command);
      EXPECT_EQ(a.result, c.result);
      EXPECT_EQ(a.noRetry, c.noRetry);
      if (c.result == 0) {
        EXPECT_EQ(a.receivedSize, c.received);
      }
      if (!c.abstractDeciphers) {
        // An abstract must be there at all, or the failed unseal below would prove nothing.
        ASSERT_FALSE(a.cipheredAbstract.empty());
        EXPECT_FALSE(ssotest::unseal(a.cipheredAbstract, bdhtest::kSessionKey));
      }
      break;
    }
    case Seen::NoReply: {
      std::string byte;
      // A failed read alone could also mean a closed connection, so the count of open connections
      // tells silence from a close.
      EXPECT_FALSE(socket_->read(1, &byte, kSilenceMs));
      EXPECT_EQ(server_.openConnections(), 1u);
      break;
    }
    case Seen::Closed:
      EXPECT_TRUE(socket_->endsWithin());
      break;
    case Seen::Malformed: {
      // The whole frame arrives, but it is not a frame.
      std::string bytes;
      // Nine bytes are the first bracket and the two big-endian lengths. Index 4 is the lowest
      // byte of H, which is the whole of H for heads under 256 bytes.
      ASSERT_TRUE(socket_->read(9, &bytes));
      const bool firstOk = bytes[0] == '(';
      const uint32_t h = static_cast<uint8_t>(bytes[4]);  // heads of these answers are short
      std::string rest;
      // Takes the head and the closing byte. B is not read, so this counts on an answer with an
      // empty body.
      ASSERT_TRUE(socket_->read(h + 1, &rest));
      // One wrong bracket is enough, which lets the same check serve BadFirstByte and BadLastByte.
      EXPECT_FALSE(firstOk && rest.back() == ')');
      break;
    }
  }
  // Used up: the next segment, on a connection of its own, is answered
  // from what the server holds.
  auto next = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(next);
  // A connection of its own is needed because the first may be closed, or may have been sent a
  // broken frame.
  const auto reply = send(kFaultPicture, segment(4096, 4096), next.get());
  ASSERT_TRUE(reply);
  const UploadAnswer a = bdhtest::uploadAnswer(*reply, kFaultPicture.command);
  EXPECT_EQ(a.result, 0);
  // The count runs from the start of the file without gaps. If the first segment was refused, the
  // server has bytes 4096 to 8191 but nothing at 0, so it reports 0; otherwise the two segments
  // join to 8192.
  EXPECT_EQ(a.receivedSize, c.held ? 8192u : 0u);
  EXPECT_TRUE(reply->head.has_comm_head());
}

// Rows with held set to true show that the fault touches the answer or the connection after the
// bytes were taken in; only the two refusals lose them. In OtherCommand the fault stays unused
// while both picture segments are answered as usual.
INSTANTIATE_TEST_SUITE_P(
    Cases, BdhFaultTableTest,
    ::testing::Values(
        FaultCase{"CloseAfterOneFrame", fault(BdhFaultKind::CloseAfterFrames), Seen::Closed, true},
        FaultCase{"RefuseSegmentRetry", refuseAt(0, false), Seen::Reply, false,
                  testnet::kBdhRefusedByFault, false},
        FaultCase{"RefuseSegmentNoRetry", refuseAt(0, true), Seen::Reply, false,
                  testnet::kBdhRefusedByFault, true},
        FaultCase{"DropAnswer", fault(BdhFaultKind::DropAnswer), Seen::NoReply, true},
        FaultCase{"ReportFewerBytes", fewer(1000), Seen::Reply, true, 0, false, 3096},
        FaultCase{"BadFirstByte", fault(BdhFaultKind::BadFirstByte), Seen::Malformed, true},
        FaultCase{"BadLastByte", fault(BdhFaultKind::BadLastByte), Seen::Malformed, true},
        FaultCase{"NoCommHead", fault(BdhFaultKind::NoCommHead), Seen::Reply, true, 0, false, 4096,
                  false},
        FaultCase{"UndecipherableAbstract", fault(BdhFaultKind::UndecipherableAbstract),
                  Seen::Reply, true, 0, false, 4096, true, false},
        // A fault for another command leaves this one alone.
        FaultCase{"OtherCommand", [] {
                    BdhFault f = fault(BdhFaultKind::DropAnswer);
                    f.command = "IMBDH.FileUp";
                    return f;
                  }(),
                  Seen::Reply, true}),
    [](const auto& info) { return std::string(info.param.name); });

class BdhFaultTest : public bdhtest::ServerTest {};

TEST_F(BdhFaultTest, ARefusalForSomeTriesThenTheSegmentIsTaken) {
  // Due twice at offset 4096: tries 0 and 1 are refused, and try 2 is taken.
  BdhFault f = refuseAt(4096, false);
  f.times = 2;
  server_.addFault(f);
  for (uint32_t retry = 0; retry < 3; ++retry) {
    bdhtest::SegmentRequest r = segment(4096, 4096);
    r.retry = retry;
    const auto reply = send(kFaultPicture, r);
    ASSERT_TRUE(reply);
    EXPECT_EQ(bdhtest::uploadAnswer(*reply, kFaultPicture.command).result,
              retry < 2 ? testnet::kBdhRefusedByFault : 0)
        << retry;
  }
  // A refusal at another offset was never due.
  const auto first = send(kFaultPicture, segment(0, 4096));
  ASSERT_TRUE(first);
  // The third try left bytes 4096 to 8191 waiting behind a gap; this segment fills it, so the
  // count jumps from 0 to 8192 at once.
  EXPECT_EQ(bdhtest::uploadAnswer(*first, kFaultPicture.command).receivedSize, 8192u);
  // Refused segments are recorded too, so index 2 is the third try, with the retry count the
  // client put in it.
  EXPECT_EQ(server_.requests()[2].retryCount, 2u);
}

TEST_F(BdhFaultTest, ACloseAfterTheThirdDataFrameKeepsWhatTheFramesBrought) {
  BdhFault f = fault(BdhFaultKind::CloseAfterFrames);
  // Counts data frames, so the close falls on the segment at 8192, the third one, although it is
  // the fourth frame on this connection.
  f.frames = 3;
  server_.addFault(f);
  // A heartbeat is no data frame.
  ASSERT_TRUE(socket_->send(bdhtest::reducedFrame("IMBDH.Echo", 50, bdhtest::kSig)));
  ASSERT_TRUE(bdhtest::readReply(*socket_));
  ASSERT_TRUE(send(kFaultPicture, segment(0, 4096)));
  ASSERT_TRUE(send(kFaultPicture, segment(4096, 4096)));
  // The connection ends in place of an answer, so the client cannot tell that its bytes arrived.
  EXPECT_FALSE(send(kFaultPicture, segment(8192, 1808)));
  EXPECT_TRUE(socket_->endsWithin());
  // The client sends the last segment again on a new connection: the
  // server already holds every byte.
  auto again = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(again);
  const auto reply = send(kFaultPicture, segment(8192, 1808), again.get());
  ASSERT_TRUE(reply);
  // State 1 marks the finished upload. Sending bytes the server already has is not an error; it
  // brings the answer that was lost.
  EXPECT_EQ(bdhtest::uploadAnswer(*reply, kFaultPicture.command).uploadState, 1u);
}

TEST_F(BdhFaultTest, ShortCountsHoldBackTheEndUntilTheyAreUsedUp) {
  BdhFault f = fewer(4096);
  f.times = 1;
  // Sent before the fault is added, or this segment would use it up and the last one would be
  // answered in full.
  ASSERT_TRUE(send(kFaultPicture, segment(0, 8192)));
  server_.addFault(f);
  const auto last = send(kFaultPicture, segment(8192, 1808));
  ASSERT_TRUE(last);
  const UploadAnswer held = bdhtest::uploadAnswer(*last, kFaultPicture.command);
  // All 10000 bytes are in, but the answer says 5904. While the count is short, the upload state
  // is left out and the file is not stored.
  EXPECT_EQ(held.receivedSize, 10000u - 4096u);
  EXPECT_FALSE(held.hasUploadState);
  EXPECT_TRUE(server_.storedFiles().empty());
  // The client resends from the offset it was told.
  const auto resent = send(kFaultPicture, segment(4096, 4096));
  ASSERT_TRUE(resent);
  // These bytes were held already, so the resend adds nothing. It finishes the upload because the
  // fault is used up and the true count can be reported.
  EXPECT_EQ(bdhtest::uploadAnswer(*resent, kFaultPicture.command).uploadState, 1u);
}

TEST_F(BdhFaultTest, ADelayedAnswerComesLate) {
  BdhFault f = fault(BdhFaultKind::DelayAnswer);
  f.delay = std::chrono::milliseconds(600);
  server_.addFault(f);
  const auto [head, body] = bdhtest::segmentFrame(kFaultPicture, segment(0, 4096));
  ASSERT_TRUE(socket_->send(bdhtest::frame(head, body)));
  // The answer is due 600 ms after the server read the request.
  ASSERT_TRUE(server_.waitForRequest("IMBDH.PicUp", 0, std::chrono::milliseconds(ssotest::kWaitMs)));
  std::string byte;
  // The delay runs on the test's clock, which moves only by advance. Moving it before the server
  // has read the request would start the 600 ms late, and the answer would not be due at the end.
  clock_->advance(std::chrono::milliseconds(599));
  // This wait is in real time: at 599 of 600 ms the answer must still be absent.
  EXPECT_FALSE(socket_->read(1, &byte, kSilenceMs));
  clock_->advance(std::chrono::milliseconds(1));
  const auto reply = bdhtest::readReply(*socket_);
  ASSERT_TRUE(reply);
  EXPECT_EQ(bdhtest::uploadAnswer(*reply, kFaultPicture.command).receivedSize, 4096u);
}

TEST_F(BdhFaultTest, APausedConnectionAnswersOnlyOnceItReadsAgain) {
  // The pause sets in after one frame, so the first heartbeat is still answered.
  server_.addFault(fault(BdhFaultKind::PauseReading));
  ASSERT_TRUE(socket_->send(bdhtest::reducedFrame("IMBDH.Echo", 61, bdhtest::kSig)));
  ASSERT_TRUE(bdhtest::readReply(*socket_));
  ASSERT_TRUE(socket_->send(bdhtest::reducedFrame("IMBDH.Echo", 62, bdhtest::kSig)));
  EXPECT_FALSE(bdhtest::readReply(*socket_, kSilenceMs));
  // The second heartbeat has not even been read; it is not a case of an answer held back.
  EXPECT_EQ(server_.requests().size(), 1u);
  server_.resumeReading();
  const auto reply = bdhtest::readReply(*socket_);
  ASSERT_TRUE(reply);
  // The sequence shows that this answers the heartbeat sent during the pause, which waited unread
  // and was not lost.
  EXPECT_EQ(reply->head.comm_head().seq(), 62u);
}

// --- downloads --------------------------------------------------------------

class BdhDownloadTest : public bdhtest::ServerTest {
 protected:
  void SetUp() override {
    // A failed ASSERT leaves only the function it stands in. Without this wrapper, SetUp would go
    // on to upload to a server that may not have started.
    ASSERT_NO_FATAL_FAILURE(ServerTest::SetUp());
    const UploadAnswer done = uploadWhole(file_);
    const auto abstract = abstractOf<corvane::im::FileUploadRspAbstract>(done);
    ASSERT_TRUE(abstract);
    // The server chooses both the uuid and the URL, so they are taken from the finished upload's
    // answer: the uuid serves the form downloads, the URL's target the plain ones.
    uuid_ = abstract->uuid();
    address_ = targetOf(abstract->url());
  }
  const Upload file_{"IMBDH.FileUp", bdhtest::fileBytes(30000, 12), 9301};
  std::string uuid_;
  std::string address_;
};

struct FormCase {
  const char* name;
  std::string key;     // empty: the right one
  bool knownFile;
  std::string drop;    // a parameter left out
  int status;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

// SetUp runs for each case, so each has a server and a stored file of its own.
class BdhDownloadFormTest : public BdhDownloadTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(BdhDownloadFormTest, AnswersByKeyAndFile) {
  const FormCase& c = GetParam();
  std::string target =
      formTarget(c.knownFile ? uuid_ : "00000000-0000-0000-0000-000000000000",
                 c.key.empty() ? bdhtest::kDownloadKeyHex : c.key);
  if (!c.drop.empty()) {
    // The name is sought with its equals sign, and must not also be the tail of an earlier
    // parameter's name.
    const size_t at = target.find(c.drop + "=");
    ASSERT_NE(at, std::string::npos);
    // Removes the parameter with the ampersand after it. For a last parameter, find gives npos and
    // the count becomes so large that erase simply runs to the end of the string.
    target.erase(at, target.find('&', at) - at + 1);
  }
  const auto got = get(target);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, c.status);
  if (c.status == 200) {
    EXPECT_EQ(got->contentLength, file_.bytes.size());
    EXPECT_TRUE(got->body == file_.bytes);
  } else {
    EXPECT_TRUE(got->body.empty());
  }
  // Refused requests are recorded as well, with the target as it was sent and the status given.
  const auto records = server_.httpRequests();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().status, c.status);
  EXPECT_EQ(records.back().target, target);
}

// A wrong key gives 403 even when the file is unknown, so the key is judged before the file and a
// 404 is seen only with the right key. The key is compared with its case: the same digits in lower
// case are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, BdhDownloadFormTest,
    ::testing::Values(FormCase{"RightKey", "", true, "", 200},
                      FormCase{"AnotherKey", "01AB7F00FE11", true, "", 403},
                      FormCase{"LowerCaseKey", "01ab7f00fe10", true, "", 403},
                      FormCase{"AnotherKeyUnknownFile", "01AB7F00FE11", false, "", 403},
                      FormCase{"UnknownFile", "", false, "", 404},
                      FormCase{"NoFileType", "", true, "filetype", 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BdhDownloadTest, UnknownPathsAndMethodsAreRefused) {
  EXPECT_EQ(statusOf("/stored/nobody"), 404);
  EXPECT_EQ(statusOf(address_ + "/1"), 404);  // a file has no picture variants
  EXPECT_EQ(statusOf("/elsewhere"), 404);
  // The plain address works, so the 404 above comes from the added variant and not from the
  // address.
  EXPECT_EQ(statusOf(address_), 200);
  auto http = ssotest::Socket::connect(server_.httpPort());
  ASSERT_TRUE(http);
  const auto posted = http->post(address_, "x", server_.httpPort());
  ASSERT_TRUE(posted);
  // A search that may start only at position 0 is a prefix test. GET on this very address gave
  // 200, so the method is what is refused.
  EXPECT_EQ(posted->head.rfind("HTTP/1.1 400", 0), 0u);
  EXPECT_TRUE(http->endsWithin());
}

TEST_F(BdhDownloadTest, BrokenRequestsAreAnsweredAndTheirConnectionClosed) {
  // In order: a header of 17 KiB, over what the server takes (431 means header fields too large);
  // a request line without its HTTP version; and a chunked request body.
  const std::pair<std::string, int> cases[] = {
      {"GET " + address_ + " HTTP/1.1\r\nX-Fill: " + std::string(17 * 1024, 'a') + "\r\n\r\n", 431},
      {"GET " + address_ + "\r\n\r\n", 400},
      {"GET " + address_ + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
  };
  for (const auto& [request, status] : cases) {
    // Each request needs a new connection, since the server closes the one it found broken.
    auto http = ssotest::Socket::connect(server_.httpPort());
    ASSERT_TRUE(http);
    ASSERT_TRUE(http->send(request));
    const auto got = bdhtest::httpRead(*http);
    ASSERT_TRUE(got) << status;
    EXPECT_EQ(got->status, status);
    EXPECT_TRUE(http->endsWithin()) << status;
  }
  // Broken HTTP requests go into the same counter as bad frames, once each.
  EXPECT_EQ(server_.badFrames(), 3u);
}

TEST_F(BdhDownloadTest, OneConnectionServesOneRequestAfterAnother) {
  auto http = ssotest::Socket::connect(server_.httpPort());
  ASSERT_TRUE(http);
  for (int i = 0; i < 2; ++i) {
    const auto got = bdhtest::httpGet(*http, address_);
    ASSERT_TRUE(got);
    // The body must be read to its full Content-Length, or the next answer on this connection
    // would be read from the wrong place.
    EXPECT_TRUE(got->whole);
    EXPECT_TRUE(got->body == file_.bytes);
  }
  // The close takes effect after this answer: the body still arrives whole, and then the
  // connection ends.
  const auto closing = bdhtest::httpGet(*http, address_, "Connection: close\r\n");
  ASSERT_TRUE(closing);
  EXPECT_TRUE(closing->whole);
  EXPECT_TRUE(http->endsWithin());
}

struct HttpFaultCase {
  const char* name;
  BdhFaultKind kind;
  int status;
  // Measured against the answer's own Content-Length, so the 500 answer counts as whole too.
  bool whole;  // the body has its Content-Length
  bool late;
};

void PrintTo(const HttpFaultCase& c, std::ostream* os) { *os << c.name; }

class BdhHttpFaultTest : public BdhDownloadTest, public ::testing::WithParamInterface<HttpFaultCase> {};

TEST_P(BdhHttpFaultTest, ActsOnTheNextDownloadOnly) {
  const HttpFaultCase& c = GetParam();
  BdhFault f = fault(c.kind);
  // Set for every kind, but it matters to HttpSlow alone; the other cases are answered without the
  // clock being moved.
  f.delay = std::chrono::milliseconds(600);
  server_.addFault(f);
  auto http = ssotest::Socket::connect(server_.httpPort());
  ASSERT_TRUE(http);
  ASSERT_TRUE(http->send("GET " + address_ + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  std::string byte;
  if (c.late) {
    // The answer is due 600 ms after the server read the request.
    ASSERT_TRUE(server_.waitForHttpRequest(0, std::chrono::milliseconds(ssotest::kWaitMs)));
    EXPECT_FALSE(http->read(1, &byte, kSilenceMs));
    clock_->advance(std::chrono::milliseconds(600));
  }
  const auto got = bdhtest::httpRead(*http);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, c.status);
  EXPECT_EQ(got->whole, c.whole);
  if (c.status == 200) {
    EXPECT_EQ(got->contentLength, file_.bytes.size());
    // A whole body must equal the file and a cut one must be a correct beginning of it; substr
    // with the received size covers both.
    EXPECT_TRUE(got->body == file_.bytes.substr(0, got->body.size()));
  }
  if (!c.whole) {
    // The header still promised all 30000 bytes, so the client can notice the cut only from the
    // missing bytes and the closed connection.
    EXPECT_LT(got->body.size(), file_.bytes.size());
    EXPECT_TRUE(http->endsWithin());
  }
  // The fault acts once: the next download of the same file is complete.
  const auto after = get(address_);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
  EXPECT_TRUE(after->body == file_.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BdhHttpFaultTest,
    ::testing::Values(HttpFaultCase{"Slow", BdhFaultKind::HttpSlow, 200, true, true},
                      HttpFaultCase{"Error500", BdhFaultKind::HttpError500, 500, true, false},
                      HttpFaultCase{"CloseMidBody", BdhFaultKind::HttpCloseMidBody, 200, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
