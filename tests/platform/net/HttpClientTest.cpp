/*
 * Drives requests, form posts and queues against a local test server and checks both ends: what
 * the server recorded and what the request's blocks received. A typical test sets an answer for a
 * path, attaches an Outcome to a request, starts it, and runs the main loop through runUntil until
 * a block has been called. Blocks are delivered on that loop, so nothing arrives while a test does
 * not run it. Timeout tests swap in a manual clock, while the server's delays still pass in real
 * time. Outcomes are captured by address and must therefore outlive their requests' callbacks.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <memory>

#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/TextMessages.h"
#include "platform/net/HttpFormRequest.h"
#include "platform/net/HttpQueue.h"
#include "platform/net/HttpRequest.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using nettest::bytesOf;
using plat::net::HttpFormRequest;
using plat::net::HttpQueue;
using plat::net::HttpRequest;
using testnet::Answer;
using testnet::Fields;

// The target may be a full address or a path on the same server; the tests use both. The
// assignment replaces the whole header list of the answer.
Answer redirectTo(const std::string& to) {
  Answer a = Answer::text(302, "");
  a.headers = {{"Location", to}};
  return a;
}

std::string gzipOf(const std::string& text) {
  z_stream z{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own, which is what the gzip content encoding needs.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // deflateBound needs the initialised stream, and its upper bound leaves room for the whole
  // result, so one deflate call with Z_FINISH is enough and no output loop is needed.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // The bound is larger than the real output. Without the cut, unused zero bytes would follow the
  // gzip trailer.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// What the blocks of one request saw.
struct Outcome {
  // Counters rather than flags, so tests can tell a block called twice from one called once, and
  // can check that neither ran.
  int completed = 0;
  int failed = 0;
  int status = 0;
  std::string body;
  std::string encoding;
  std::string errorText;
  int errorCode = 0;
  plat::net::HttpFailure cause = plat::net::HttpFailure::Other;
  Json::Value userInfo;

  // Both blocks capture this object's address. It must stay where it is and stay alive until the
  // request has finished or been cancelled, so it may not be copied or moved to a new place after
  // attaching.
  void attach(HttpRequest& request) {
    request.setCompletionBlock([this](HttpRequest& r) {
      ++completed;
      status = r.responseStatusCode();
      body = r.responseString();
      encoding = r.responseEncoding();
      userInfo = r.userInfo();
    });
    // The error is tested for null before each read; a failure without one is still counted, with
    // an empty text, code 0 and the cause Other.
    request.setFailedBlock([this](HttpRequest& r) {
      ++failed;
      errorText = r.error() ? r.error()->description : "";
      errorCode = r.error() ? r.error()->code : 0;
      cause = r.error() ? r.error()->cause : plat::net::HttpFailure::Other;
    });
  }
  // True after either block, so a wait ends on an unexpected failure too, and the checks that
  // follow show which one ran.
  bool done() const { return completed + failed > 0; }
};

class HttpClientTest : public nettest::LoopbackTest {};

TEST_F(HttpClientTest, GetCarriesQueryInOrderHeadersAndUserInfo) {
  server_.setAnswer("/liveapi/echo", Answer::envelope(0, "ok", Json::Value("hi")), false);
  auto request = HttpRequest::requestWithURL(
      url("/liveapi/echo?b=2&a=1&b=3&text=a%20b%2Bc%26d&name=%E4%B8%AD"));
  request->addRequestHeader("Accpet-Language", "en");
  request->addRequestHeader("accpet-language", "zh-Hans");  // replaces, names without case
  // This value is not sent as part of the checked query; it travels with the request object and is
  // read back in the completion block.
  Json::Value info;
  info["screen"] = "home";
  request->setUserInfo(info);
  request->setTimeOutSeconds(15);
  Outcome outcome;
  outcome.attach(*request);
  request->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));

  EXPECT_EQ(outcome.completed, 1);
  EXPECT_EQ(outcome.failed, 0);
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(outcome.body, R"({"code":0,"content":"hi","msg":"ok"})");
  EXPECT_EQ(outcome.encoding, "utf-8");
  EXPECT_EQ(outcome.userInfo["screen"].asString(), "home");
  EXPECT_TRUE(request->isFinished());
  EXPECT_FALSE(request->isExecuting());

  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].method, "GET");
  EXPECT_EQ(records[0].path, "/liveapi/echo");
  // The server's decoded view: %20 becomes a space, %2B a plus and %26 an ampersand inside the
  // value. The two "b" fields stay separate and keep their places around "a".
  const Fields expected = {{"b", "2"}, {"a", "1"}, {"b", "3"}, {"text", "a b+c&d"},
                           {"name", "\xE4\xB8\xAD"}};
  EXPECT_EQ(records[0].queryFields, expected);
  EXPECT_EQ(records[0].header("Accpet-Language").value_or(""), "zh-Hans");
  // Counts both spellings, because a client that compared names by case would send two headers and
  // a single lookup might not reveal it.
  int languageHeaders = 0;
  for (const auto& header : records[0].headers) {
    if (header.first == "Accpet-Language" || header.first == "accpet-language") ++languageHeaders;
  }
  EXPECT_EQ(languageHeaders, 1);
}

TEST_F(HttpClientTest, FormPostSendsFieldsInOrderWithRepeatsAndReplacements) {
  server_.setAnswer("/liveapi/form", Answer::envelope(0, "", Json::Value()), false);
  auto request = HttpFormRequest::requestWithURL(url("/liveapi/form?"));
  request->setPostValue("uid", "7");
  request->addPostValue("tag", "a");
  request->addPostValue("tag", "b");
  request->setPostValue("text", "1 & 2 = 3 + x");
  request->setPostValue("uid", "8");  // replaces the first "uid"
  request->addPostValue("name", "\xE4\xB8\xAD\xE6\x96\x87");
  request->addPostValue("empty", "");
  Outcome outcome;
  outcome.attach(*request);
  request->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  ASSERT_EQ(outcome.completed, 1);

  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].method, "POST");
  EXPECT_EQ(records[0].header("Content-Type").value_or(""),
            "application/x-www-form-urlencoded; charset=utf-8");
  // setPostValue removes the old field and appends the new one, it does not edit in place. "uid"
  // was set first, but after the second call it stands behind "text"; the later "name" and "empty"
  // follow it. addPostValue only appends, so both tags remain.
  const Fields expected = {{"tag", "a"},  {"tag", "b"},   {"text", "1 & 2 = 3 + x"},
                           {"uid", "8"},  {"name", "\xE4\xB8\xAD\xE6\x96\x87"}, {"empty", ""}};
  EXPECT_EQ(records[0].bodyFields, expected);
  // Byte-exact body: every reserved character escaped, unreserved kept.
  EXPECT_EQ(records[0].body,
            "tag=a&tag=b&text=1%20%26%202%20%3D%203%20%2B%20x&uid=8&name=%E4%B8%AD%E6%96%87&empty=");
  EXPECT_TRUE(records[0].files.empty());
}

class CountingProgress : public plat::net::HttpUploadProgressDelegate {
 public:
  // The byte count is the amount since the last call, not a running total, so the calls are summed
  // and compared with the full body length.
  void requestDidSendBytes(HttpRequest& request, int64_t bytes) override {
    (void)request;
    EXPECT_TRUE(plat::isMainThread());
    EXPECT_GT(bytes, 0);
    total += bytes;
    ++calls;
  }
  // Receives the fraction sent so far. It may repeat a value but must not go back, and the test
  // expects it to end at 1.0.
  void setProgress(double value) override {
    EXPECT_GE(value, last);
    last = value;
  }
  int64_t total = 0;
  int calls = 0;
  double last = 0;
};

TEST_F(HttpClientTest, MultipartPostWithThreeFilesKeepsOrderAndReportsEveryByte) {
  server_.setAnswer("/liveapi/upload", Answer::envelope(0, "", Json::Value()), false);
  auto request = HttpFormRequest::requestWithURL(url("/liveapi/upload?"));
  request->setPostValue("uid", "9");
  // The line break inside the value must survive, although multipart bodies use the same two bytes
  // to separate their own lines.
  request->setPostValue("note", "two\r\nlines");
  std::string big(300 * 1024, '\0');
  // Because 31 is odd, the values run through all 256 byte values in every 256 bytes: 7, 38, 69
  // and so on. The 307200 bytes therefore contain zeros and line breaks, and a shifted or lost
  // piece changes the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
  const std::vector<std::string> names = {"a.jpg", "b \"q\".png", "c.aac"};
  // The explicit length of 9 is required, since the fourth byte is zero and would end a plain C
  // string. The data also holds a line break followed by two dashes, the way a multipart boundary
  // line starts.
  const std::vector<std::string> datas = {std::string("\xFF\xD8\xFF\x00\r\n--x", 9), big, "voice"};
  for (size_t i = 0; i < 3; ++i) {
    // Fields and files are added in turn, but the server lists them separately, so the order is
    // checked within each list.
    request->addPostValue("type", std::to_string(i + 1));
    request->addPostValue("filename", names[i]);
    request->addData(bytesOf(datas[i]), names[i], "application/octet-stream", "file");
  }
  auto progress = std::make_shared<CountingProgress>();
  request->setUploadProgressDelegate(progress);
  Outcome outcome;
  outcome.attach(*request);
  request->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  ASSERT_EQ(outcome.completed, 1);

  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 1u);
  const Fields expected = {{"uid", "9"},      {"note", "two\r\nlines"}, {"type", "1"},
                           {"filename", "a.jpg"}, {"type", "2"}, {"filename", "b \"q\".png"},
                           {"type", "3"},     {"filename", "c.aac"}};
  EXPECT_EQ(records[0].bodyFields, expected);
  ASSERT_EQ(records[0].files.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(records[0].files[i].fieldName, "file");
    EXPECT_EQ(records[0].files[i].contentType, "application/octet-stream");
    EXPECT_EQ(records[0].files[i].data, datas[i]) << "file " << i;
  }
  EXPECT_EQ(records[0].files[0].fileName, "a.jpg");
  // A quote cannot end the header parameter early.
  EXPECT_EQ(records[0].files[1].fileName, "b %22q%22.png");
  EXPECT_EQ(records[0].files[2].fileName, "c.aac");
  // The announced length covers the whole multipart body, boundaries and part headers included,
  // not just the file data.
  EXPECT_EQ(static_cast<int64_t>(records[0].body.size()), request->postLength());

  EXPECT_EQ(progress->total, request->postLength());
  EXPECT_GE(progress->calls, 1);
  EXPECT_DOUBLE_EQ(progress->last, 1.0);
}

struct TimeOutCase {
  const char* name;
  double advanceSeconds;  // manual time moved while the server holds the answer
  int delayMillis;        // real time the server holds the answer
  bool timesOut;
};

// Runs the same request once for each TimeOutCase, on top of the ordinary client fixture.
class HttpTimeOutTest : public HttpClientTest,
                        public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(HttpTimeOutTest, TimeOutIsMeasuredOnThePlatformClock) {
  const TimeOutCase& c = GetParam();
  // From here on the request's time stands still until the test moves it, while the server's delay
  // goes on in real time.
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  Answer slow = Answer::envelope(0, "late", Json::Value());
  slow.delay = std::chrono::milliseconds(c.delayMillis);
  server_.setAnswer("/liveapi/slow", slow, false);
  auto request = HttpRequest::requestWithURL(url("/liveapi/slow"));
  request->setTimeOutSeconds(15);
  Outcome outcome;
  outcome.attach(*request);
  request->startAsynchronous();
  // The clock may move only once the server holds the request. Moved earlier, the jump could fall
  // before the request's start and would not count against its limit.
  ASSERT_TRUE(runUntil([&] { return server_.pendingCount() == 1; }));
  clock->advanceSeconds(c.advanceSeconds);
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }, 20));
  if (c.timesOut) {
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.completed, 0);
    EXPECT_EQ(outcome.errorText, "The request timed out");
    EXPECT_EQ(outcome.errorCode, plat::net::kHttpRequestTimedOutError);
  } else {
    EXPECT_EQ(outcome.completed, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(outcome.body, R"({"code":0,"content":null,"msg":"late"})");
  }
}

// With a limit of 15 s, moving 16 s fails the request although the server would need only 5 s of
// real time. Moving 14 s leaves it running, and it completes after the real 300 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpTimeOutTest,
    ::testing::Values(TimeOutCase{"OutlivesItsTimeOut", 16, 5000, true},
                      TimeOutCase{"AnsweredWithinItsTimeOut", 14, 300, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, CancelledRequestCallsNeitherBlock) {
  Answer slow = Answer::envelope(0, "", Json::Value());
  slow.delay = std::chrono::milliseconds(300);
  server_.setAnswer("/liveapi/slow", slow, false);

  // Cancelled while its transfer runs.
  auto running = HttpRequest::requestWithURL(url("/liveapi/slow"));
  Outcome runningOutcome;
  runningOutcome.attach(*running);
  running->startAsynchronous();
  // Makes sure the transfer is really under way, so the cancel below hits a running request and
  // not one about to start.
  ASSERT_TRUE(runUntil([&] { return server_.pendingCount() == 1; }));
  running->cancel();
  EXPECT_TRUE(running->isCancelled());

  // Cancelled while it waits in a suspended queue: it never leaves.
  HttpQueue queue(2);
  // Suspended before the request is added; with a width of two it would otherwise start at once.
  queue.setSuspended(true);
  auto waiting = HttpRequest::requestWithURL(url("/liveapi/slow"));
  Outcome waitingOutcome;
  waitingOutcome.attach(*waiting);
  queue.addOperation(waiting);
  waiting->cancel();
  // Cancelling takes the waiting request out of the queue straight away, without the main loop
  // having to run.
  EXPECT_EQ(queue.operationCount(), 0u);
  // Resuming after the cancel is the real check: a request still held by the queue would now be
  // sent.
  queue.setSuspended(false);

  // A later request on the same path runs to its end; by then nothing of the
  // cancelled ones may have been called.
  auto after = HttpRequest::requestWithURL(url("/liveapi/slow"));
  Outcome afterOutcome;
  afterOutcome.attach(*after);
  after->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return afterOutcome.done(); }));
  // Runs whatever is still posted, so a late block of a cancelled request would be counted before
  // the checks.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(afterOutcome.completed, 1);
  EXPECT_EQ(runningOutcome.completed + runningOutcome.failed, 0);
  EXPECT_EQ(waitingOutcome.completed + waitingOutcome.failed, 0);
  // The two are the cancelled running request and the later one. The request cancelled in the
  // queue did not reach the server.
  EXPECT_EQ(server_.recordedCount(), 2u);
}

// The process's unanswered requests: counted from the queue until their
// answer is delivered, or until they are cancelled, running or waiting.
TEST_F(HttpClientTest, UnansweredRequestsAreCountedUntilAnsweredOrCancelled) {
  Answer slow = Answer::envelope(0, "", Json::Value());
  slow.delay = std::chrono::milliseconds(200);
  server_.setAnswer("/liveapi/slow", slow, false);
  // The count belongs to the whole process, so the checks are relative to what was there before.
  const size_t before = HttpRequest::unansweredCount();
  auto answered = HttpRequest::requestWithURL(url("/liveapi/slow"));
  Outcome outcome;
  outcome.attach(*answered);
  answered->startAsynchronous();
  auto running = HttpRequest::requestWithURL(url("/liveapi/slow"));
  running->startAsynchronous();
  HttpQueue queue(1);
  queue.setSuspended(true);
  auto waiting = HttpRequest::requestWithURL(url("/liveapi/slow"));
  queue.addOperation(waiting);
  // Counting begins when a request is started or queued: the one held by the suspended queue is
  // included although it has not been sent.
  EXPECT_EQ(HttpRequest::unansweredCount(), before + 3);
  // Only the two started requests can be pending at the server, since the third is still in the
  // suspended queue.
  ASSERT_TRUE(runUntil([&] { return server_.pendingCount() == 2; }));
  running->cancel();
  waiting->cancel();
  // The second cancel of the same request must not lower the count again: three less two cancelled
  // leaves one.
  running->cancel();
  EXPECT_EQ(HttpRequest::unansweredCount(), before + 1);
  // Counted until its answer reaches the main loop, not when the server
  // has sent it.
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  EXPECT_EQ(outcome.completed, 1);
  EXPECT_EQ(HttpRequest::unansweredCount(), before);
}

TEST_F(HttpClientTest, QueueOfWidthTwoRunsTwoAndHoldsTheThird) {
  Answer slow = Answer::envelope(0, "", Json::Value());
  slow.delay = std::chrono::milliseconds(400);
  server_.setAnswer("/liveapi/slow", slow, false);
  HttpQueue queue(2);
  std::vector<std::shared_ptr<HttpRequest>> requests;
  // Sized before anything is attached. Growing the vector later would move its elements and leave
  // the blocks with addresses of outcomes that are gone.
  std::vector<Outcome> outcomes(3);
  for (int i = 0; i < 3; ++i) {
    auto request = HttpRequest::requestWithURL(url("/liveapi/slow?n=" + std::to_string(i)));
    outcomes[i].attach(*request);
    requests.push_back(request);
    queue.addOperation(request);
  }
  // No main loop has run yet, so this shows that addOperation starts a request itself while there
  // is a free place.
  EXPECT_TRUE(requests[0]->isExecuting());
  EXPECT_TRUE(requests[1]->isExecuting());
  EXPECT_FALSE(requests[2]->isExecuting());
  // The count includes running requests as well as waiting ones, and it drops to zero only after
  // all three have finished.
  EXPECT_EQ(queue.operationCount(), 3u);
  ASSERT_TRUE(runUntil([&] { return server_.recordedCount() >= 2; }));
  ASSERT_TRUE(runUntil([&] {
    return outcomes[0].done() && outcomes[1].done() && outcomes[2].done();
  }));
  for (const auto& outcome : outcomes) EXPECT_EQ(outcome.completed, 1);
  EXPECT_EQ(queue.operationCount(), 0u);

  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 3u);
  // The first two arrived together, before either was answered; the third
  // only after one of them had been answered.
  const uint64_t firstAnswer = std::min(records[0].answeredSequence, records[1].answeredSequence);
  // The server's sequence numbers give the order of arrivals and answers without comparing times,
  // so the check does not depend on how long the 400 ms really took.
  EXPECT_LT(records[0].sequence, firstAnswer);
  EXPECT_LT(records[1].sequence, firstAnswer);
  EXPECT_GT(records[2].sequence, firstAnswer);
  EXPECT_EQ(records[2].field("n").value_or(""), "2");
}

TEST_F(HttpClientTest, SuspendedQueueStartsNothingUntilResumed) {
  server_.setAnswer("/liveapi/a", Answer::envelope(0, "", Json::Value()), false);
  HttpQueue queue(2);
  queue.setSuspended(true);
  EXPECT_TRUE(queue.isSuspended());
  auto held = HttpRequest::requestWithURL(url("/liveapi/a?held=1"));
  Outcome heldOutcome;
  heldOutcome.attach(*held);
  queue.addOperation(held);
  // Checked before the other request is run, so the queue is shown to hold this one from the
  // start.
  EXPECT_FALSE(held->isExecuting());

  // Another request goes the whole way meanwhile.
  auto other = HttpRequest::requestWithURL(url("/liveapi/a?other=1"));
  Outcome otherOutcome;
  otherOutcome.attach(*other);
  // Started directly and not through the suspended queue, so it is not held up by it.
  other->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return otherOutcome.done(); }));
  EXPECT_FALSE(heldOutcome.done());
  EXPECT_FALSE(held->isExecuting());
  EXPECT_EQ(server_.recordedCount(), 1u);
  // Being held does not drop the request: it still counts as an operation of the queue and starts
  // when the queue is resumed.
  EXPECT_EQ(queue.operationCount(), 1u);

  queue.setSuspended(false);
  ASSERT_TRUE(runUntil([&] { return heldOutcome.done(); }));
  EXPECT_EQ(heldOutcome.completed, 1);
  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].field("held").value_or(""), "1");
}

TEST_F(HttpClientTest, DownloadLandsAtItsPathWhole) {
  // 204800 bytes, large enough that the body need not arrive in one piece, with a first byte
  // outside ASCII to show that the file is written as raw bytes.
  std::string picture(200 * 1024, 'p');
  picture[0] = '\x89';
  nettest::writeFile(folder_ / "res" / "user" / "image" / "pic.png", picture);
  const auto destination = folder_ / "download.png";
  auto request = HttpRequest::requestWithURL(url("/live-res/user/image/pic.png"));
  request->setDownloadDestinationPath(destination.string());
  int64_t lastReceived = 0;
  // The received count is a running total here, unlike the upload delegate's. The expected size
  // may be 0, so a caller must not divide by it unchecked.
  request->setBytesReceivedBlock([&](HttpRequest&, int64_t received, int64_t expected) {
    EXPECT_GE(received, lastReceived);
    EXPECT_TRUE(expected == 0 || expected == static_cast<int64_t>(picture.size()));
    lastReceived = received;
  });
  Outcome outcome;
  outcome.attach(*request);
  request->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  EXPECT_EQ(outcome.completed, 1);
  EXPECT_EQ(outcome.status, 200);
  // With a destination path set, the body goes to the file and the response data in memory stays
  // empty.
  EXPECT_TRUE(request->responseData().empty());
  EXPECT_EQ(nettest::readFile(destination), picture);
  EXPECT_EQ(lastReceived, static_cast<int64_t>(picture.size()));
  // The bytes are not left under the ".download" name; once the request has completed only the
  // destination itself remains.
  EXPECT_FALSE(std::filesystem::exists(destination.string() + ".download"));
}

// An HTTP error status is not a failed request: the completion block runs and the server's error
// text is stored at the destination. Callers must look at the status before they use the file.
TEST_F(HttpClientTest, DownloadOfAMissingFileStillCompletesWithItsStatus) {
  const auto destination = folder_ / "missing.bin";
  auto request = HttpRequest::requestWithURL(url("/live-res/nothing.bin"));
  request->setDownloadDestinationPath(destination.string());
  Outcome outcome;
  outcome.attach(*request);
  request->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  EXPECT_EQ(outcome.completed, 1);
  EXPECT_EQ(outcome.status, 404);
  EXPECT_EQ(nettest::readFile(destination), "Not Found");
}

TEST_F(HttpClientTest, DownloadIntoAMissingFolderFails) {
  // The source exists on the server, so the missing destination folder is the only reason left for
  // the failure.
  nettest::writeFile(folder_ / "res" / "a.txt", "abc");
  auto request = HttpRequest::requestWithURL(url("/live-res/a.txt"));
  request->setDownloadDestinationPath((folder_ / "no" / "such" / "a.txt").string());
  Outcome outcome;
  outcome.attach(*request);
  request->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  EXPECT_EQ(outcome.failed, 1);
  EXPECT_EQ(outcome.errorCode, plat::net::kHttpFileManagementError);
}

TEST_F(HttpClientTest, AnswersOfAnyStatusAndTheirEncoding) {
  server_.setAnswer("/liveapi/err", Answer::text(500, "<html>oops</html>", "text/html"), false);
  // The last byte, E9, is the letter é in ISO-8859-1. The response string is converted to UTF-8,
  // where it becomes C3 A9, while the raw response data keeps its four bytes.
  server_.setAnswer("/liveapi/latin",
                    Answer::text(200, "caf\xE9", "text/plain; charset=ISO-8859-1"), false);
  auto err = HttpRequest::requestWithURL(url("/liveapi/err"));
  auto latin = HttpRequest::requestWithURL(url("/liveapi/latin"));
  Outcome errOutcome, latinOutcome;
  errOutcome.attach(*err);
  latinOutcome.attach(*latin);
  err->startAsynchronous();
  latin->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return errOutcome.done() && latinOutcome.done(); }));
  // A status of 500 completes as well; the failed block is for requests that got no usable answer.
  EXPECT_EQ(errOutcome.completed, 1);
  EXPECT_EQ(errOutcome.status, 500);
  EXPECT_EQ(errOutcome.body, "<html>oops</html>");
  EXPECT_EQ(latinOutcome.encoding, "iso-8859-1");
  EXPECT_EQ(latinOutcome.body, "caf\xC3\xA9");
  EXPECT_EQ(latin->responseData().size(), 4u);
}

// A server of this machine hands the phone a text in an answer's field:
// the phone receives it before the answer completes; a field that holds
// no text is passed over, and the answer is the same either way.
TEST_F(HttpClientTest, ATextInAnAnswerOfThisMachinesServerReachesThePhone) {
  std::vector<std::string> heard;
  // The listener is shared by the process and refers to a local vector, so it has to be taken away
  // again before this test returns.
  plat::TextMessages::setListener([&heard](const std::string& text) { heard.push_back(text); });
  struct Case {
    const char* path;
    const char* field;
    std::vector<std::string> heard;
  };
  // One character over the largest text that is passed on. The string must outlive the case list,
  // which holds only a pointer to its characters.
  const std::string tooLong(plat::TextMessages::kLargestText + 1, 'a');
  const std::vector<Case> cases = {
      {"/liveapi/text", "your code is 123456", {"your code is 123456"}},
      {"/liveapi/long", tooLong.c_str(), {}},
      {"/liveapi/none", nullptr, {}},
  };
  for (const Case& c : cases) {
    heard.clear();
    Answer answer = Answer::envelope(0, "", Json::Value("sent"));
    // A null field means the header is left out altogether, which is different from a header whose
    // text is refused.
    if (c.field) answer.headers = {{plat::TextMessages::kLocalTextField, c.field}};
    server_.setAnswer(c.path, answer, false);
    auto request = HttpRequest::requestWithURL(url(c.path));
    Outcome outcome;
    std::vector<std::string> heardBeforeTheAnswer;
    request->setCompletionBlock([&](HttpRequest& r) {
      // Copies what has been heard by the time the answer completes. Comparing only the final list
      // would not show whether the text came first.
      heardBeforeTheAnswer = heard;
      outcome.completed++;
      outcome.body = r.responseString();
    });
    request->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return outcome.completed > 0; })) << c.path;
    // Gives a repeated or late text the chance to arrive before the final list is compared.
    plat::MainLoop::main().runUntilIdle();
    EXPECT_EQ(heard, c.heard) << c.path;
    EXPECT_EQ(heardBeforeTheAnswer, c.heard) << c.path;
    EXPECT_NE(outcome.body.find("sent"), std::string::npos) << c.path;
  }
  plat::TextMessages::setListener({});
}

TEST_F(HttpClientTest, RequestsWithoutAnAnswerFail) {
  server_.setAnswer("/liveapi/closed", Answer::closed(), false);
  // Started only to obtain an address that was just in use, then stopped, so a connection to it
  // meets no listener.
  testnet::AppServer gone;
  std::string error;
  ASSERT_TRUE(gone.start({}, &error)) << error;
  const std::string goneUrl = gone.baseAddress() + "/x";
  gone.stop();

  server_.setAnswer("/liveapi/to-file", redirectTo("file:///etc/hostname"), false);
  // The path redirects to itself, so the request ends only through the limit on redirections.
  server_.setAnswer("/liveapi/loop", redirectTo("/liveapi/loop"), false);
  using plat::net::HttpFailure;
  // The codes callers have always seen; beside them, the finer cause.
  struct Case {
    std::string url;
    int code;
    HttpFailure cause;
  };
  // Three different causes share the connection failure code, so code that needs to tell a lost
  // connection from an unknown host must read the cause. Names under "invalid" are reserved and do
  // not resolve. An address of another scheme fails the same way when given directly or reached by
  // a redirect, but only the redirect has a cause of its own.
  const std::vector<Case> cases = {
      {url("/liveapi/closed"), plat::net::kHttpConnectionFailureError, HttpFailure::ConnectionLost},
      {goneUrl, plat::net::kHttpConnectionFailureError, HttpFailure::CannotConnect},
      {"http://page.invalid/x", plat::net::kHttpConnectionFailureError, HttpFailure::HostNotFound},
      // Only web addresses: nothing else is read, local files included.
      {"file:///etc/hostname", plat::net::kHttpUnableToCreateRequestError, HttpFailure::Other},
      {url("/liveapi/to-file"), plat::net::kHttpUnableToCreateRequestError, HttpFailure::RedirectToOtherScheme},
      {url("/liveapi/loop"), plat::net::kHttpTooMuchRedirectionError, HttpFailure::TooManyRedirects},
      {"", plat::net::kHttpUnableToCreateRequestError, HttpFailure::Other},
  };
  for (const auto& c : cases) {
    auto request = HttpRequest::requestWithURL(c.url);
    Outcome outcome;
    outcome.attach(*request);
    request->startAsynchronous();
    // Even an address that cannot be used at all, such as the empty one, reports through the
    // failed block, so callers need only one path for errors.
    ASSERT_TRUE(runUntil([&] { return outcome.done(); })) << c.url;
    EXPECT_EQ(outcome.failed, 1) << c.url;
    EXPECT_EQ(outcome.completed, 0) << c.url;
    EXPECT_EQ(outcome.errorCode, c.code) << c.url;
    EXPECT_EQ(outcome.cause, c.cause) << c.url;
  }
}

// A largest answer, counted as the body is decoded: an answer within it
// completes (its final address after a redirect, its named charset told);
// one past it fails as soon as it passes, a compressed one too. A deadline
// for the whole transfer holds though bytes keep coming.
TEST_F(HttpClientTest, ALargestAnswerAndAWholeDeadlineBoundATransfer) {
  server_.setAnswer("/liveapi/small", Answer::text(200, std::string(1000, 'a'), "text/plain; charset=GBK"), false);
  server_.setAnswer("/liveapi/to-small", redirectTo("/liveapi/small"), false);
  server_.setAnswer("/liveapi/large", Answer::text(200, std::string(3000, 'a'), "text/plain"), false);
  // A megabyte of one letter packs into roughly a thousand bytes, below the limit of 2000. Only a
  // count of the decoded bytes can stop this answer.
  Answer grows = Answer::text(200, gzipOf(std::string(1u << 20, 'a')), "text/plain");
  grows.headers = {{"Content-Encoding", "gzip"}};
  server_.setAnswer("/liveapi/grows", grows, false);
  struct Case {
    const char* path;
    bool completes;
  } cases[] = {{"/liveapi/to-small", true}, {"/liveapi/large", false}, {"/liveapi/grows", false}};
  for (const Case& c : cases) {
    auto request = HttpRequest::requestWithURL(url(c.path));
    // The limit lies between the plain answers of 1000 and 3000 bytes, so one must pass and the
    // other must fail.
    request->setMaximumResponseBytes(2000);
    Outcome outcome;
    outcome.attach(*request);
    request->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return outcome.done(); })) << c.path;
    EXPECT_EQ(outcome.completed, c.completes ? 1 : 0) << c.path;
    if (c.completes) {
      EXPECT_EQ(outcome.body.size(), 1000u);
      // After a redirect this is the address that gave the answer, not the one first asked for.
      EXPECT_EQ(request->responseURL(), url("/liveapi/small"));
      // The server wrote the charset in capitals; it is told in lower case.
      EXPECT_EQ(request->responseCharset(), "gbk");
    } else {
      EXPECT_EQ(outcome.errorCode, plat::net::kHttpResponseTooLargeError) << c.path;
      EXPECT_EQ(outcome.cause, plat::net::HttpFailure::TooLarge) << c.path;
    }
  }
  // The same large path without a limit set, used for an answer whose type names no charset.
  auto named = HttpRequest::requestWithURL(url("/liveapi/large"));
  Outcome plain;
  plain.attach(*named);
  named->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return plain.done(); }));
  // The charset is empty when the answer names none, while the encoding falls back to utf-8.
  // Reading only the encoding would hide that difference.
  EXPECT_EQ(named->responseCharset(), "") << "none named";
  EXPECT_EQ(named->responseEncoding(), "utf-8");
}

TEST_F(HttpClientTest, AWholeDeadlineEndsATransferThatKeepsTrickling) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  // An answer held for good: only the deadline ends the wait.
  server_.setAnswer("/liveapi/held", [] {
    Answer a = Answer::text(200, "late");
    a.delay = std::chrono::hours(1);
    return a;
  }(), false);
  auto request = HttpRequest::requestWithURL(url("/liveapi/held"));
  // Given 0 for the ordinary timeout, the total limit of 5 s is what ends this request.
  request->setTimeOutSeconds(0);
  request->setTotalTimeOutSeconds(5);
  Outcome outcome;
  outcome.attach(*request);
  request->startAsynchronous();
  // As in the timeout test, the request must be under way before the clock is moved.
  ASSERT_TRUE(runUntil([&] { return server_.pendingCount() == 1; }));
  clock->advanceSeconds(4);
  // Runs the loop for a moment so that a deadline firing too early would show; a check straight
  // after moving the clock would prove nothing.
  plat::MainLoop::main().runFor(plat::millis(100));
  EXPECT_FALSE(outcome.done()) << "within its deadline";
  // Four and two make at least six seconds, past the limit of five, while the server's answer is
  // still far off.
  clock->advanceSeconds(2);
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  EXPECT_EQ(outcome.errorCode, plat::net::kHttpRequestTimedOutError);
  EXPECT_EQ(outcome.cause, plat::net::HttpFailure::TimedOut);
}

TEST_F(HttpClientTest, BlocksRunOnTheMainLoopAndOnlyOnce) {
  server_.setAnswer("/liveapi/a", Answer::envelope(0, "", Json::Value()), false);
  auto request = HttpRequest::requestWithURL(url("/liveapi/a"));
  int calls = 0;
  bool onMain = false;
  request->setCompletionBlock([&](HttpRequest&) {
    ++calls;
    onMain = plat::isMainThread();
  });
  request->startAsynchronous();
  request->startAsynchronous();  // a request starts once
  ASSERT_TRUE(runUntil([&] { return calls > 0; }));
  // The wait above ends at the first call, so the loop is emptied to let a second one appear. The
  // server's count then shows that the second start sent nothing.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(server_.recordedCount(), 1u);
}

}  // namespace

namespace {

TEST_F(HttpClientTest, PostWithoutAnyFieldSendsAnEmptyBody) {
  server_.setAnswer("/liveapi/empty", Answer::envelope(0, "", Json::Value()), false);
  auto request = HttpRequest::requestWithURL(url("/liveapi/empty"));
  // The plain request class is used here, so no form encoding is involved: the method is changed
  // and no body is given.
  request->setRequestMethod("POST");
  Outcome outcome;
  outcome.attach(*request);
  request->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  EXPECT_EQ(outcome.completed, 1);
  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].method, "POST");
  EXPECT_EQ(records[0].body, "");
  // The length must be stated as 0, not left out, so that the server knows at once that no body
  // follows.
  EXPECT_EQ(records[0].header("Content-Length").value_or(""), "0");
}

}  // namespace
