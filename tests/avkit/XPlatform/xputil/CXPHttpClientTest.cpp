// The HTTP client against loopback servers of its own: request heads byte
// for byte, response framing and statuses, redirects, retries, connection
// reuse and the reports its sink gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "HttpClientTestSupport.h"
#include "avkit/XPlatform/xputil/HttpUrl.h"

namespace http_client_test {

using httptest::answer;
using httptest::HttpClientTest;
using httptest::readRequest;
using xpsockettest::ScriptedPeer;

// Carries its own line end, so it can be set between other header lines of an expected head.
constexpr const char* kUserAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\r\n";

// A handler that reads one request, keeps it and answers `response`.
ScriptedPeer::Handler serve(const std::string& response, std::string* seenHead = nullptr,
                            std::string* seenBody = nullptr) {
  // Captures by value, because the handler runs after serve has returned. The two pointers are
  // copied as pointers, so the strings they name must outlive the peer's use of them.
  return [=](int fd) {
    std::string h, b;
    if (!readRequest(fd, &h, &b)) return;
    // Stored before the answer goes out: a test reads these strings once the client completes, and
    // it is the answer that lets the client complete.
    if (seenHead) *seenHead = h;
    if (seenBody) *seenBody = b;
    answer(fd, response);
  };
}

TEST_F(HttpClientTest, SendsTheDefaultHeadByteForByte) {
  std::string head80, headPort;
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", &head80),
                     serve("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nyes", &headPort)});
  // Sends connections for port 80 to the peer's own port, so a URL without a port can be tested.
  // The expected Host line then has no port, while the second request, made with the real port,
  // must show it.
  net_.map("127.0.0.1", 80, peer.port());
  ASSERT_TRUE(download("http://127.0.0.1/"));
  ASSERT_TRUE(completes(0));
  EXPECT_EQ(head80, std::string("GET / HTTP/1.1\r\nAccept: */*\r\nConnection:Keep-Alive\r\n") +
                        kUserAgentLine + "Host: 127.0.0.1\r\nPragma: no-cache\r\n\r\n");
  EXPECT_EQ(body(), "ok");

  // The name is trimmed and matched without regard to case, so this replaces the default Accept
  // line in its place, in the spelling given here. X-Token is new: it comes after the defaults and
  // is written without a space after the colon.
  ASSERT_TRUE(client_->AddHeader(" accept ", "text/plain"));
  ASSERT_TRUE(client_->AddHeader("X-Token", " 1 "));
  client_->AddRawHeader(xp::strutf16("X-Raw: 2"));
  // The value is empty once trimmed, so the header is refused and must not appear in the second
  // head.
  EXPECT_FALSE(client_->AddHeader("X-Empty", " "));
  ASSERT_TRUE(download(url(peer.port(), "/a/b?c=d")));
  // The second argument counts the completions with this code so far, the first request's
  // included. Without it the earlier completion would satisfy the wait at once.
  ASSERT_TRUE(completes(0, 2));
  EXPECT_EQ(headPort, std::string("GET /a/b?c=d HTTP/1.1\r\naccept: text/plain\r\n"
                                  "Connection:Keep-Alive\r\nX-Token:1\r\nX-Raw: 2\r\n") +
                          kUserAgentLine + "Host: 127.0.0.1:" + std::to_string(peer.port()) +
                          "\r\nPragma: no-cache\r\n\r\n");
  EXPECT_EQ(body(), "yes");
  EXPECT_TRUE(peer.waitDone());
}

class HttpClientFileTest : public HttpClientTest {
 protected:
  // The directory name holds the process id and the test name, so tests running at the same time
  // do not touch each other's files. The member dir_ is declared before path_, which is built from
  // it.
  HttpClientFileTest()
      : dir_(std::filesystem::temp_directory_path() /
             ("xphttp_client_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "download.bin").string();
  }
  ~HttpClientFileTest() override { std::filesystem::remove_all(dir_); }
  void writeFile(const std::string& content) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  std::string readFile() {
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return "<none>";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(HttpClientFileTest, AResumedDownloadAsksForTheRestWithRange) {
  // The length of the file on disk becomes the start of the range: 5 bytes here give "bytes=5-",
  // and the 5 bytes of the 206 answer are added behind them.
  writeFile("hello");
  std::string seen;
  ScriptedPeer peer({serve(
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\nContent-Length: 5\r\n\r\nworld",
      &seen)});
  ASSERT_TRUE(client_->Download(url(peer.port(), "/f").c_str(), path_.c_str(), nullptr, true));
  ASSERT_TRUE(completes(0));
  EXPECT_EQ(seen, std::string("GET /f HTTP/1.1\r\nAccept: */*\r\nConnection:Keep-Alive\r\n") +
                      kUserAgentLine + "Host: 127.0.0.1:" + std::to_string(peer.port()) +
                      "\r\nPragma: no-cache\r\nRange: bytes=5-\r\n\r\n");
  EXPECT_EQ(readFile(), "helloworld");
}

TEST_F(HttpClientFileTest, WithoutResumeAnOldFileStartsAgainAndAWholeAnswerReplacesIt) {
  // Longer than the new body, 13 bytes against 5, so a file overwritten without being cut would
  // still show the old tail.
  writeFile("stale content");
  std::string seen;
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfresh", &seen)});
  ASSERT_TRUE(client_->Download(url(peer.port()).c_str(), path_.c_str(), nullptr, false));
  ASSERT_TRUE(completes(0));
  EXPECT_EQ(seen.find("Range:"), std::string::npos);
  EXPECT_EQ(readFile(), "fresh");
}

TEST_F(HttpClientFileTest, UploadsAFileFromAnOffsetAndAsksIfModifiedSince) {
  writeFile("0123456789");
  std::string seenHead, seenBody, imsHead;
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", &seenHead, &seenBody),
                     serve("HTTP/1.1 304 Not Modified\r\n\r\n", &imsHead)});
  // Starting at offset 4 of 10 bytes leaves 6: the head carries "bytes=4-" and a Content-Length of
  // 6, and the body is "456789".
  ASSERT_TRUE(client_->UploadFrom(xp::strutf16(url(peer.port(), "/up").c_str()),
                                  xp::strutf16(path_.c_str()), 4));
  ASSERT_TRUE(completes(0));
  EXPECT_EQ(seenHead, std::string("POST /up HTTP/1.1\r\nAccept: */*\r\nConnection:Keep-Alive\r\n") +
                          kUserAgentLine + "Host: 127.0.0.1:" + std::to_string(peer.port()) +
                          "\r\nPragma: no-cache\r\nRange: bytes=4-\r\nContent-Length: 6\r\n\r\n");
  EXPECT_EQ(seenBody, "456789");
  EXPECT_EQ(body(), "ok");

  // The client does not need to work out the weekday: dayOfWeek counts from Sunday as 0, so 2
  // gives "Tue". Months count from 1, so 3 gives "Mar".
  tagXPSystemTime t;
  t.year = 2024;
  t.month = 3;
  t.dayOfWeek = 2;
  t.day = 5;
  t.hour = 7;
  t.minute = 8;
  t.second = 9;
  ASSERT_TRUE(client_->DownloadToBuffer(xp::strutf16(url(peer.port(), "/cfg").c_str()), &t));
  // A 304 has its own completion code, 1, so this wait cannot be met by the upload's completion
  // with code 0.
  ASSERT_TRUE(completes(1));
  EXPECT_NE(imsHead.find("\r\nPragma: no-cache\r\nIf-Modified-Since: Tue, 05 Mar 2024 07:08:09 GMT\r\n\r\n"),
            std::string::npos);
}

TEST_F(HttpClientFileTest, AMissingOrEmptyUploadFileIsABadRequest) {
  writeFile("");
  // The call itself succeeds. The unusable file is found out later and reported as a completion
  // with code 10, so a caller has to handle both ways of failing.
  ASSERT_TRUE(client_->Upload(xp::strutf16("http://127.0.0.1:9/up"), xp::strutf16(path_.c_str())));
  ASSERT_TRUE(completes(10));
  EXPECT_EQ(loggedWith("] Error DataReader File Open fail"), 1);
  const std::string missing = (dir_ / "missing.bin").string();
  ASSERT_TRUE(client_->Upload(xp::strutf16("http://127.0.0.1:9/up"), xp::strutf16(missing.c_str())));
  ASSERT_TRUE(completes(10, 2));
  EXPECT_EQ(loggedWith("] Error DataReader File Open fail"), 2);
}

TEST_F(HttpClientTest, NamesTheResponseFileAndReadsHeaderNumbers) {
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=\"report.pdf\"\r\n"
                           "X-Count: 42\r\nContent-Length: 1\r\n\r\nr"),
                     serve("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\ns")});
  ASSERT_TRUE(download(url(peer.port(), "/files/get?id=3")));
  ASSERT_TRUE(completes(0));
  // The argument works in both directions: going in it names the header to search, coming out it
  // holds the file name.
  xp::strutf16 name("Content-Disposition");
  uint32_t count = 0;
  // The lambda fills local variables by reference, so it has to be finished before they are
  // checked below.
  onTask([&] {
    client_->GetResponseFileName(name);
    count = client_->QueryInfoNumber(xp::strutf16("x-count"));
  });
  EXPECT_STREQ(xp::strutf8(name).c_str(), "report.pdf");
  EXPECT_EQ(count, 42u);
  ASSERT_TRUE(download(url(peer.port(), "/files/plain?id=4")));
  ASSERT_TRUE(completes(0, 2));
  // Set again because the first call replaced the header name with "report.pdf".
  name = "Content-Disposition";
  onTask([&] {
    client_->GetResponseFileName(name);
    count = client_->QueryInfoNumber(xp::strutf16("x-count"));
  });
  // With no such header the result falls back to the request's URL without its query, not just the
  // last part of the path.
  EXPECT_STREQ(xp::strutf8(name).c_str(), url(peer.port(), "/files/plain").c_str());
  // The earlier 42 must not survive from the first response: a missing header reads as 0.
  EXPECT_EQ(count, 0u);
}

TEST_F(HttpClientTest, AMultipartUploadCountsFormTextPartAndClosingLine) {
  std::string seenHead, seenBody;
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", &seenHead, &seenBody)});
  // Form fields are collected on the client first and sent by the upload call that follows.
  client_->AddFormData("user", "ann");
  ASSERT_TRUE(client_->UploadFormDataBuffer(xp::strutf16(url(peer.port(), "/up").c_str()),
                                            xp::strutf16("part"), "12345", 5, xp::strutf16()));
  ASSERT_TRUE(completes(0));
  const size_t b = seenHead.find("boundary=");
  ASSERT_NE(b, std::string::npos);
  // The boundary is the client's choice, so it is read from the head: 9 skips "boundary=", and 6
  // is the boundary's length.
  const std::string boundary = seenHead.substr(b + 9, 6);
  const std::string form = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nann\r\n--" +
                           boundary +
                           "\r\nContent-Disposition: form-data; name=\"part\"; Content-Type: "
                           "application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n";
  // The 5 data bytes, the form text, the 6 characters of the last boundary, and 10 for what
  // surrounds it: 4 for the line end and two dashes before it, 6 for two dashes and two line ends
  // after it.
  const size_t length = 5 + form.size() + 6 + 10;
  EXPECT_EQ(seenHead, std::string("POST /up HTTP/1.1\r\nAccept: */*\r\nConnection:Keep-Alive\r\n") +
                          kUserAgentLine + "Host: 127.0.0.1:" + std::to_string(peer.port()) +
                          "\r\nPragma: no-cache\r\nContent-Length: " + std::to_string(length) +
                          "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                          "\r\n\r\n");
  EXPECT_EQ(seenBody, form + "12345\r\n--" + boundary + "--\r\n\r\n");
}

TEST_F(HttpClientTest, PostsABodyToAHostListThatSkipsUnknownNames) {
  std::string seenHead, seenBody;
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone", &seenHead, &seenBody)});
  // The first name cannot be resolved, so the connection goes to the second. The Host line still
  // carries the first name of the list.
  const std::vector<xp::strutf8> hosts{xp::strutf8("unknown.test"), xp::strutf8("127.0.0.1")};
  const std::string port = std::to_string(peer.port());
  // An unknown method is refused in the call itself, so no completion follows and the next request
  // can start right away.
  EXPECT_FALSE(client_->HttpRequestToBufferFromHosts(xp::strutf16("/api"), xp::strutf16(port.c_str()),
                                                     hosts, 7, "x", 1));
  ASSERT_TRUE(client_->HttpRequestToBufferFromHosts(xp::strutf16("/api"), xp::strutf16(port.c_str()),
                                                    hosts, HTTPMETHOD_POST, "a=1&b=2", 7));
  ASSERT_TRUE(completes(0));
  EXPECT_EQ(seenHead, std::string("POST /api HTTP/1.1\r\nAccept: */*\r\nConnection:Keep-Alive\r\n") +
                          kUserAgentLine + "Host: unknown.test:" + port +
                          "\r\nPragma: no-cache\r\nContent-Length: 7\r\n\r\n");
  EXPECT_EQ(seenBody, "a=1&b=2");
  EXPECT_EQ(body(), "done");
  EXPECT_EQ(loggedWith("] gethostbyname fail for host [unknown.test]"), 1);
}

TEST_F(HttpClientTest, WithGbkFormFieldsGoOutAndHeadsComeInAsGbk) {
  std::string seenHead, seenBody;
  // The four bytes after X-Name are the GBK form of the two ideographs that the form field below
  // holds in UTF-8.
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nX-Name: \xc4\xe3\xba\xc3\r\nContent-Length: 0\r\n\r\n",
                           &seenHead, &seenBody)});
  client_->SetGBKEncoding(true);
  client_->AddFormData("name", "\xe4\xbd\xa0\xe5\xa5\xbd");  // two ideographs in UTF-8
  ASSERT_TRUE(client_->UploadFormData(xp::strutf16(url(peer.port(), "/form").c_str()),
                                      xp::strutf16("file"), xp::strutf16()));
  ASSERT_TRUE(completes(0));
  // The field was given in UTF-8 and has to be in the body as GBK, right after the blank line that
  // ends the head of its part.
  EXPECT_NE(seenBody.find("name=\"name\"\r\n\r\n\xc4\xe3\xba\xc3\r\n"), std::string::npos);
  xp::strutf8 value;
  // The header came in as GBK, and the query returns it in UTF-8, so the caller sees one encoding
  // whatever the server uses.
  onTask([&] { client_->QueryInfo("X-Name", value, true); });
  EXPECT_STREQ(value.c_str(), "\xe4\xbd\xa0\xe5\xa5\xbd");
}

TEST_F(HttpClientTest, ASecondRequestWhileOneRunsIsRefused) {
  // Holds back the first answer, so the first request is certainly running when the second is
  // tried. Declared before the peer, it is destroyed after it and stays valid for the handler.
  xptasktest::Counter release;
  ScriptedPeer peer({[&](int fd) {
    std::string h, b;
    readRequest(fd, &h, &b);
    release.waitFor(1);
    answer(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst");
  }});
  const std::string first = url(peer.port(), "/one");
  ASSERT_TRUE(download(first));
  const std::string second = url(peer.port(), "/two");
  // Refused in the call: it returns false and logs a line, and no completion is reported for it.
  EXPECT_FALSE(client_->Download(second.c_str(), "/tmp/unused", nullptr, false));
  EXPECT_TRUE(client_->IsRunning());
  EXPECT_EQ(loggedWith("] Error Download,m_bRunning[1] [" + second + "]"), 1);
  release.bump();
  ASSERT_TRUE(completes(0));
  // The refused request must not have disturbed the running one or its buffer.
  EXPECT_EQ(body(), "first");
  EXPECT_FALSE(client_->IsRunning());
}

// One response and what must come of it. The code is what the sink receives at completion, while
// the status is the number from the status line, or 0 where none was accepted.
struct ResponseCase {
  const char* name;
  std::string response;
  bool closeAfter;  // the peer ends the connection after answering
  uint32_t code;
  uint32_t status;
  std::string body;
};

class HttpClientResponseTest : public HttpClientTest,
                               public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(HttpClientResponseTest, CompletesWithTheCodeOfTheResponse) {
  const ResponseCase& c = GetParam();
  xptasktest::Counter release;
  ScriptedPeer peer({[&](int fd) {
    std::string h, b;
    if (!readRequest(fd, &h, &b)) return;
    answer(fd, c.response);
    // An open connection shows that the completion did not wait for the
    // close.
    if (!c.closeAfter) release.waitFor(1);
  }});
  ASSERT_TRUE(download(url(peer.port())));
  EXPECT_TRUE(completes(c.code)) << c.name;
  // Reached even when the wait above fails, because that check is an EXPECT. An early return there
  // would leave the handler waiting for its release.
  release.bump();
  EXPECT_EQ(client_->GetStatusCode(), c.status);
  EXPECT_EQ(body(), c.body);
  passes();
  // The completion must be the only event: a second one, or a stray report, would raise the count.
  EXPECT_EQ(events_.all().size(), 1u);
}

// Completion code and HTTP status are separate: 500 completes with 0 just as 200 does, so a caller
// must look at the status too. Code 2 stands for a head that is too large or whose status is
// missing or unknown, 3 for 401, 402 and a close before the head ends. In the "length" row the
// bytes after the announced 4 are dropped.
INSTANTIATE_TEST_SUITE_P(
    Statuses, HttpClientResponseTest,
    ::testing::Values(
        ResponseCase{"empty by length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, 0,
                     200, ""},
        ResponseCase{"length", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbodyEXTRA", false, 0,
                     200, "body"},
        ResponseCase{"head too large",
                     "HTTP/1.1 200 OK\r\nX-Big: " + std::string(10300, 'a') + "\r\n\r\n", false, 2,
                     0, ""},
        ResponseCase{"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
                     false, 0, 200, "hello"},
        ResponseCase{"not modified", "HTTP/1.1 304 Not Modified\r\n\r\n", false, 1, 304, ""},
        ResponseCase{"unauthorized", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n",
                     false, 3, 401, ""},
        ResponseCase{"payment", "HTTP/1.1 402 Payment Required\r\nContent-Length: 0\r\n\r\n",
                     false, 3, 402, ""},
        ResponseCase{"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, 7,
                     404, ""},
        ResponseCase{"range refused", "HTTP/1.1 416 Range Not Satisfiable\r\n\r\n", false, 5, 416,
                     ""},
        ResponseCase{"server error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops",
                     false, 0, 500, "oops"},
        ResponseCase{"unavailable", "HTTP/1.1 503 Service Unavailable\r\n\r\n", false, 8, 503, ""},
        ResponseCase{"unknown status", "HTTP/1.1 418 Teapot\r\n\r\n", false, 2, 418, ""},
        ResponseCase{"no status line", "hello there\r\n\r\n", false, 2, 0, ""},
        ResponseCase{"ended by close", "HTTP/1.1 200 OK\r\n\r\nuntil the close", true, 0, 200,
                     "until the close"},
        ResponseCase{"closed before the head", "HTTP/1.1 200 OK\r\nContent-", true, 3, 0, ""}),
    [](const ::testing::TestParamInfo<ResponseCase>& info) {
      // Test names may hold only letters, digits and underscores, so the spaces are taken out:
      // "empty by length" becomes "emptybylength". The names have to stay distinct after that.
      std::string n;
      for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) n.push_back(*p);
      return n;
    });

TEST_F(HttpClientTest, AChunkedTrailerIsAppendedToTheHead) {
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Check\r\n\r\n"
                           "3\r\nabc\r\n4\r\ndefg\r\n0\r\nX-Check: ok\r\n\r\n")});
  ASSERT_TRUE(download(url(peer.port())));
  ASSERT_TRUE(completes(0));
  // The chunks of 3 and 4 bytes are joined without their size lines.
  EXPECT_EQ(body(), "abcdefg");
  // The trailer line is put behind the blank line that ended the head. That is how QueryInfo can
  // find X-Check below, although it came after the body.
  EXPECT_EQ(head(),
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Check\r\n\r\nX-Check: ok\r\n");
  xp::strutf8 check;
  onTask([&] { client_->QueryInfo("x-check", check, true); });
  EXPECT_STREQ(check.c_str(), "ok");
}

TEST(HttpUrlTest, ResolvesLocationsAgainstTheURL) {
  struct Case {
    const char* base;
    const char* location;
    const char* expected;
  };
  // The base loses its query and the part after its last slash before a relative path is added.
  // For "../x" on /a/b/c that leaves /a/b/, the two dots take away b, and the result is /a/x.
  // Surplus dots stop at the root, and a location of only a query keeps the whole base path.
  const Case cases[] = {
      {"http://h/a/b/c", "../x", "http://h/a/x"},
      {"http://h/a/b?x", "?q=1", "http://h/a/b?q=1"},
      {"http://h:81/a?b", "/z", "http://h:81/z"},
      {"http://h/a/b", "./c", "http://h/a/c"},
      {"http://h/a/b?q", "c", "http://h/a/c"},
      {"http://h/a", "../../../x", "http://h/x"},
      {"http://h", "x", "http://h/x"},
      {"http://h/a", "ftp://other/y", "ftp://other/y"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(XPHttpResolveLocation(c.base, c.location, &out)) << c.location;
    EXPECT_EQ(out, c.expected) << c.base << " + " << c.location;
  }
  std::string out;
  EXPECT_FALSE(XPHttpResolveLocation("http://h/", "", &out));
  // The "://" must come right after a scheme, and here a slash stands before it. Such text can
  // turn up inside a relative path.
  EXPECT_FALSE(XPHttpIsAbsoluteUrl("a/b://c"));
  // The scheme has 16 letters, one more than is accepted. The next line has 15 and passes.
  EXPECT_FALSE(XPHttpIsAbsoluteUrl("abcdefghijklmnop://c"));
  EXPECT_TRUE(XPHttpIsAbsoluteUrl("abcdefghijklmno://c"));
}

TEST(HttpUrlTest, CutsURLsAndReadsHeaders) {
  tagHttpUrlParts parts;
  ASSERT_TRUE(XPHttpCrackUrl("http://host:8080/p?q", &parts));
  EXPECT_EQ(parts.host, "host");
  EXPECT_EQ(parts.port, 8080);
  // The target keeps path and query together, in the form the request line needs. Without a path
  // it is "/", and without a port the port is 80.
  EXPECT_EQ(parts.target, "/p?q");
  ASSERT_TRUE(XPHttpCrackUrl("http://host", &parts));
  EXPECT_EQ(parts.port, 80);
  EXPECT_EQ(parts.target, "/");
  // Refused for three different reasons: no scheme, an empty host, and a port beyond the 65535
  // that 16 bits can hold.
  EXPECT_FALSE(XPHttpCrackUrl("host/p", &parts));
  EXPECT_FALSE(XPHttpCrackUrl("http:///p", &parts));
  EXPECT_FALSE(XPHttpCrackUrl("http://host:99999/", &parts));
  EXPECT_TRUE(XPHttpIsEncryptedScheme(" HTTPS://h/"));
  EXPECT_FALSE(XPHttpIsEncryptedScheme("http://h/https://"));

  const std::string head =
      "HTTP/1.1 200 OK\r\ncontent-length:  12 \r\nX-Spaced : v\r\nX-Empty:\r\nX-Empty: a; b\r\n\r\n";
  std::string v;
  // With true the value is trimmed and cut at a semicolon; with false it comes back as it stands
  // after the colon, blanks included.
  ASSERT_TRUE(XPHttpQueryHeader(head, "Content-Length", &v, true));
  EXPECT_EQ(v, "12");
  ASSERT_TRUE(XPHttpQueryHeader(head, "Content-Length", &v, false));
  EXPECT_EQ(v, "  12 ");
  ASSERT_TRUE(XPHttpQueryHeader(head, "x-spaced", &v, true));
  EXPECT_EQ(v, "v");
  // The first X-Empty line has no value, so the search goes on to the second, whose "a; b" is cut
  // to "a".
  ASSERT_TRUE(XPHttpQueryHeader(head, "X-Empty", &v, true));
  EXPECT_EQ(v, "a");
  EXPECT_FALSE(XPHttpQueryHeader(head, "Location", &v, true));
  uint32_t code = 0;
  bool noHttp = false;
  EXPECT_TRUE(XPHttpParseStatus(head, &code, &noHttp));
  EXPECT_EQ(code, 200u);
  EXPECT_FALSE(XPHttpParseStatus("ICY 200 OK\r\n", &code, &noHttp));
  EXPECT_TRUE(noHttp);
  // Both this and the ICY line fail, and noHttp tells them apart: true when the line is not HTTP,
  // false when it is but has no code. The flag was still true from the call before, so it must be
  // written afresh.
  EXPECT_FALSE(XPHttpParseStatus("HTTP/1.1\r\n", &code, &noHttp));
  EXPECT_FALSE(noHttp);
}

class HttpClientRedirectTest : public HttpClientTest,
                               public ::testing::WithParamInterface<int> {};

TEST_P(HttpClientRedirectTest, FollowsAbsoluteAndRelativeLocations) {
  const int status = GetParam();
  std::string finalHead;
  xpsockettest::Listener* dummy = nullptr;
  (void)dummy;
  uint16_t port = 0;
  // The first handler needs the peer's port, but the peer can only be built from the finished
  // script. The handlers therefore capture this pointer by reference and read it when they run.
  ScriptedPeer* peerRef = nullptr;
  std::vector<ScriptedPeer::Handler> script;
  script.push_back([&](int fd) {
    std::string h, b;
    readRequest(fd, &h, &b);
    answer(fd, "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: http://127.0.0.1:" +
                   std::to_string(peerRef->port()) + "/a/b\r\nContent-Length: 0\r\n\r\n");
  });
  script.push_back([&](int fd) {
    std::string h, b;
    readRequest(fd, &h, &b);
    // Resolved against /a/b, the URL of the previous hop and not the one first asked for: b is
    // cut, the two dots remove a, and /c?x=1 remains. The answer gives no Content-Length, so the
    // client must follow it without waiting for a body.
    answer(fd, "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: ../c?x=1\r\n\r\n");
  });
  script.push_back(serve("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone", &finalHead));
  ScriptedPeer peer(std::move(script));
  // Has to be set before the download starts, since a handler uses it as soon as a request
  // arrives.
  peerRef = &peer;
  port = peer.port();
  ASSERT_TRUE(download(url(port, "/start")));
  ASSERT_TRUE(completes(0));
  EXPECT_EQ(body(), "done");
  EXPECT_EQ(finalHead.substr(0, finalHead.find("\r\n")), "GET /c?x=1 HTTP/1.1");
  // Redirects are reported in order with the resolved, absolute URL, even where the server sent a
  // relative one, and there is a single completion at the end.
  EXPECT_EQ(events_.all(), (std::vector<std::string>{"redirected:" + url(port, "/a/b"),
                                                     "redirected:" + url(port, "/c?x=1"),
                                                     "complete:0"}));
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpClientRedirectTest, ::testing::Values(301, 302, 303, 307));

TEST_F(HttpClientTest, ARedirectToTheSameURLCompletesAsNotFound) {
  ScriptedPeer* peerRef = nullptr;
  ScriptedPeer peer({[&](int fd) {
    std::string h, b;
    readRequest(fd, &h, &b);
    // Resolves to the very URL that was asked for, so following it would go round in a circle. The
    // client gives up with the code of a 404 and reports no redirect.
    answer(fd, "HTTP/1.1 302 Found\r\nLocation: /same\r\n\r\n");
  }});
  peerRef = &peer;
  ASSERT_TRUE(download(url(peer.port(), "/same")));
  ASSERT_TRUE(completes(7));
  EXPECT_EQ(events_.count("redirected:" + url(peerRef->port(), "/same")), 0);
}

TEST_F(HttpClientTest, TheSixthRedirectOfOneRequestFails) {
  std::vector<ScriptedPeer::Handler> script;
  // Each answer leads to a new URL, /r1 to /r6, so the check for a redirect to the same URL does
  // not end the run early.
  for (int i = 1; i <= 6; ++i)
    script.push_back(serve("HTTP/1.1 302 Found\r\nLocation: /r" + std::to_string(i) + "\r\n\r\n"));
  ScriptedPeer peer(std::move(script));
  ASSERT_TRUE(download(url(peer.port(), "/r0")));
  ASSERT_TRUE(completes(2));
  EXPECT_EQ(loggedWith("m_oRequestInfo.m_nRedirTimes[6] > [5],FAIL"), 1);
  int redirects = 0;
  // Searching backwards from position 0 can match only at the start of the text, so this adds 1
  // for each event that begins with "redirected:".
  for (const std::string& e : events_.all()) redirects += e.rfind("redirected:", 0) == 0;
  // The sixth redirect is still reported to the sink, and only then does the limit of 5 end the
  // request. The URL /r6 is never asked for.
  EXPECT_EQ(redirects, 6);
  EXPECT_TRUE(peer.waitDone());
}

TEST_F(HttpClientTest, ASinkThatHandlesRedirectsChoosesTheNextURL) {
  std::string seen;
  ScriptedPeer* peerRef = nullptr;
  ScriptedPeer peer({serve("HTTP/1.1 301 Moved\r\nLocation: /moved\r\n\r\n"),
                     [&](int fd) {
                       std::string h, b;
                       readRequest(fd, &h, &b);
                       seen = h;
                       answer(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz");
                     }});
  peerRef = &peer;
  // The URL the sink puts in place of the server's location. It depends on the peer's port, so it
  // is set once the peer exists and before the download.
  sink_.rewriteTo = url(peer.port(), "/chosen");
  client_->SetSinkHandleRedirect(true);
  ASSERT_TRUE(download(url(peer.port(), "/start")));
  ASSERT_TRUE(completes(0));
  EXPECT_EQ(seen.substr(0, seen.find("\r\n")), "GET /chosen HTTP/1.1");
  // The sink is told the server's own location, /moved, although the request then goes to /chosen.
  EXPECT_EQ(events_.count("redirected:" + url(peerRef->port(), "/moved")), 1);
}

TEST_F(HttpClientTest, FailedConnectsRetryUpToTheMaximumTries) {
  const uint16_t closed = xpsockettest::closedPort();
  ASSERT_TRUE(download(url(closed)));
  ASSERT_TRUE(completes(5));
  // Three connects in all, the first one included: the maximum counts tries, not repeats after the
  // first.
  EXPECT_EQ(loggedWith("] Start Connect To [127.0.0.1:" + std::to_string(closed) + "]"), 3);
  EXPECT_EQ(loggedWith("m_oRequestInfo.m_nRetryTimes[3] <= [3],FAIL"), 1);
  EXPECT_EQ(loggedWith("RetryConnect had used proxy"), 0);
}

TEST_F(HttpClientTest, AFailedConnectThroughTheProxyFirstRetriesWithoutItUncounted) {
  const uint16_t closed = xpsockettest::closedPort();
  client_->SetUseProxy(true);
  ASSERT_TRUE(download(url(closed)));
  ASSERT_TRUE(completes(5));
  EXPECT_EQ(loggedWith("RetryConnect had used proxy, try no proxy"), 1);
  // One more than the three counted tries, because the failed try with the proxy is repeated
  // without it and does not use up a try.
  EXPECT_EQ(loggedWith("] Start Connect To [127.0.0.1:" + std::to_string(closed) + "]"), 4);
}

TEST_F(HttpClientTest, ASecondRequestReusesTheConnectionUntilTheStopTaskTimer) {
  client_->SetNotifyFlags(HTTP_NOTIFY_CONNECTING | HTTP_NOTIFY_CONNECTED);
  xptasktest::Counter closedByClient;
  // One handler answers both requests on the same descriptor, so the test can pass only if the
  // client keeps the connection. It then waits for the client to close it.
  ScriptedPeer peer({[&](int fd) {
    std::string h, b;
    readRequest(fd, &h, &b);
    answer(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none");
    readRequest(fd, &h, &b);
    answer(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo");
    if (xpsockettest::endsWithin(fd)) closedByClient.bump();
  }});
  ASSERT_TRUE(download(url(peer.port(), "/1")));
  ASSERT_TRUE(completes(0));
  EXPECT_EQ(body(), "one");
  // Half of the 120 seconds for which an idle connection is kept, so the second request still
  // finds it open.
  advanceMs(60000);
  ASSERT_TRUE(download(url(peer.port(), "/2")));
  ASSERT_TRUE(completes(0, 2));
  EXPECT_EQ(body(), "two");
  // A reused connection is reported as connecting and connected just like a new one, so these
  // events do not tell a sink whether a connect took place. The log line below does: it appears
  // once.
  EXPECT_EQ(events_.all(), (std::vector<std::string>{"connecting:127.0.0.1", "connected",
                                                     "complete:0", "connecting:127.0.0.1",
                                                     "connected", "complete:0"}));
  EXPECT_EQ(loggedWith("] Start Connect To ["), 1);

  // The connection stays open for 120 s after the success, then goes.
  advanceMs(119999);
  // Nearly 180 seconds have passed since the first success, so the second request must have
  // started the 120 seconds anew. The next millisecond completes them.
  EXPECT_EQ(closedByClient.value(), 0);
  advanceMs(1);
  EXPECT_TRUE(closedByClient.waitFor(1));
  EXPECT_TRUE(log_.has("Id[0] Timer of stop task timeout[200]") ||
              loggedWith("Timer of stop task timeout[200]") == 1);
}

TEST_F(HttpClientTest, AStalledBodyWithoutLengthRetriesAtTheDataTimeOut) {
  // Progress is switched on so that the test can wait until the partial body has arrived before it
  // moves the clock. Moved sooner, the clock could run ahead of the data.
  client_->SetNotifyFlags(HTTP_NOTIFY_PROGRESS);
  xptasktest::Counter dropped;
  ScriptedPeer peer({[&](int fd) {
                       std::string h, b;
                       readRequest(fd, &h, &b);
                       answer(fd, "HTTP/1.1 200 OK\r\n\r\npart");
                       // The retry gives up this connection.
                       if (xpsockettest::endsWithin(fd)) dropped.bump();
                     },
                     serve("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nfull")});
  ASSERT_TRUE(download(url(peer.port())));
  ASSERT_TRUE(events_.waitFor("progress"));
  advanceMs(59999);
  passes();
  // One millisecond short of the 60 seconds: nothing may have timed out yet.
  EXPECT_EQ(loggedWith("Data Receive Time Out"), 0);
  advanceMs(1);
  ASSERT_TRUE(completes(0));
  EXPECT_EQ(dropped.value(), 1);
  EXPECT_EQ(loggedWith("] Data Receive Time Out [60]s!"), 1);
  // The bytes of the first try are thrown away; otherwise the body would be "partfull".
  EXPECT_EQ(body(), "full");
}

TEST_F(HttpClientTest, TheDefaultFlagsReportOnlyRedirectsAndTheCompletion) {
  ScriptedPeer peer({serve("HTTP/1.1 307 Again\r\nLocation: /x\r\n\r\n"),
                     serve("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi")});
  ASSERT_TRUE(download(url(peer.port())));
  ASSERT_TRUE(completes(0));
  passes();
  // No flags were set, so connecting, connected and progress events must be missing although all
  // of these steps took place.
  EXPECT_EQ(events_.all(),
            (std::vector<std::string>{"redirected:" + url(peer.port(), "/x"), "complete:0"}));
}

TEST_F(HttpClientTest, ProgressOfAFastDownloadComesOncePerSecondAndAtTheEnd) {
  client_->SetNotifyFlags(HTTP_NOTIFY_PROGRESS | HTTP_NOTIFY_DOWNLOAD_START);
  const std::string big(1 << 20, 'b');
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big.size()) +
                           "\r\n\r\n" + big)});
  ASSERT_TRUE(download(url(peer.port())));
  ASSERT_TRUE(completes(0));
  // The start report gives the offset, 0 for a fresh download, and the total from Content-Length.
  EXPECT_EQ(events_.count("start:0/" + std::to_string(big.size())), 1);
  EXPECT_EQ(events_.count("progress"), 2);  // the manual clock stands still
  // The last report must show the full size, so a sink that draws a progress bar sees it reach the
  // end however fast the data came.
  EXPECT_EQ(sink_.lastProgress.load(), big.size());
  EXPECT_EQ(sink_.progressTotal.load(), big.size());
  EXPECT_EQ(body().size(), big.size());
}

TEST_F(HttpClientTest, ReportsReachTheSinkOnTheOwnersThread) {
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
  ASSERT_TRUE(download(url(peer.port())));
  ASSERT_TRUE(completes(0));
  // The client has a thread of its own, so the report had to be passed to the owner's task before
  // the sink was called.
  EXPECT_EQ(sink_.lastThread.load(), task_->LoopThreadId());
  // Made on the owner's thread, a report calls the sink before it returns.
  int seen = -1;
  onTask([&] {
    client_->NotifyOnConnected();
    // Counted inside the same lambda: a report that was only queued would not have reached the
    // sink yet, and the count would be 0.
    seen = events_.count("connected");
  });
  EXPECT_EQ(seen, 1);
}

TEST_F(HttpClientTest, WithoutAnOwnerTaskReportsComeOnTheClientsThread) {
  CXPHttpClient* orphan = newClient(nullptr);
  ScriptedPeer peer({serve("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
  ASSERT_TRUE(orphan->DownloadToBuffer(xp::strutf16(url(peer.port()).c_str()), nullptr));
  ASSERT_TRUE(completes(0));
  // Neither the fixture's task nor the test's own thread makes the call. A sink used without an
  // owner task must therefore expect calls from a thread it does not know.
  EXPECT_NE(sink_.lastThread.load(), task_->LoopThreadId());
  EXPECT_NE(sink_.lastThread.load(), xpthread_selfid());
}

TEST_F(HttpClientTest, RefusesBadURLsAndAnswersNothingBeforeARequest) {
  const char* data = nullptr;
  uint32_t length = 0;
  // Before the first request there is nothing that holds a body, so the call fails and logs
  // instead of handing out an empty buffer.
  EXPECT_FALSE(client_->GetDownloadedBuffer(&data, &length));
  EXPECT_EQ(logged("GetDownloadedBuffer m_pRpDataWriter is NULL"), 1);
  // An https URL is accepted by the call and then completes with code 10, the same code as for a
  // URL that cannot be cut into its parts.
  ASSERT_TRUE(download("https://127.0.0.1/secret"));
  ASSERT_TRUE(completes(10));
  ASSERT_TRUE(download("no-slashes"));
  ASSERT_TRUE(completes(10, 2));
  EXPECT_EQ(loggedWith("] Error CrackUrl [no-slashes] Fail"), 1);
  EXPECT_FALSE(client_->HttpRequestToBuffer(xp::strutf16("http://h/"), 2, nullptr, 0));
  // An empty URL is refused by the call itself, unlike the bad URLs above, which are reported
  // through a completion.
  EXPECT_FALSE(client_->Download("", "/tmp/x", nullptr, false));
}

}  // namespace http_client_test
