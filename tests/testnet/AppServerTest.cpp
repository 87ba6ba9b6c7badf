/*
 * Drives the local test server over real loopback requests and checks what it answers, what it
 * records and what it stores. The fixture's helpers start a request, pump the run loop until it
 * ends and hand back its outcome; the tests then compare that outcome with the server's own record
 * of the request. Signature checks come first, then the answer table, resource folders, shutdown
 * and the store on disk. Tests that need other options stop the running server before they start
 * it again, so everything set on it afterwards belongs to the new run. The storage tests also take
 * over the process-wide trouble reporting and give it back before they check their results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/Json.h"
#include "platform/StorageTrouble.h"
#include "platform/net/HttpFormRequest.h"
#include "platform/net/HttpRequest.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/imkit/imcore/src/sqlite_store/FillingVfs.h"
#include "tests/testnet/LoopbackSocket.h"

namespace {

using plat::net::HttpRequest;
using testnet::Answer;
using testnet::Fields;

// sha1sum of "tavolen" "platform1" "qrzt_ct100" "version1.0.0" "Fw8#kQ2m": the
// build's own application key and secret.
constexpr const char* kSettingsDigest = "1C13A9E693F50FF882FFBC66505FEFE5806D751B";
// sha1sum of "abcdefg" "namea b+c&d=e" "platform1" "qrzt_ct1767225600"
// "version1.0.0" "S3cr3t!x".
constexpr const char* kUserTextDigest = "6EEE355C8E5A9A94DBE5D5FE758308DCB820DA6F";

// What one request came to. A request that gets no HTTP answer sets only done and failed, so
// status stays 0 and body stays empty; an error status such as 404 or 500 is still an answer and
// fills both.
struct Reply {
  bool done = false;
  bool failed = false;
  int status = 0;
  std::string body;
};

// Adds synchronous helpers to the loopback fixture, whose running server, url(), runUntil() and
// temporary folder the tests share.
class AppServerTest : public nettest::LoopbackTest {
 protected:
  // Turns the asynchronous request into a plain call: it starts the request and waits until one of
  // the two blocks has set done. The blocks write into this frame's reply through a reference,
  // which is why the wait has to come before the return.
  Reply fetch(const std::shared_ptr<HttpRequest>& request) {
    Reply reply;
    request->setCompletionBlock([&](HttpRequest& r) {
      reply.done = true;
      reply.status = r.responseStatusCode();
      reply.body = r.responseString();
    });
    request->setFailedBlock([&](HttpRequest&) {
      reply.done = true;
      reply.failed = true;
    });
    request->startAsynchronous();
    EXPECT_TRUE(runUntil([&] { return reply.done; }));
    return reply;
  }
  // Enough for requests that need no extra header or form body; a test that must read the request
  // object afterwards builds it itself and calls fetch.
  Reply get(const std::string& path) { return fetch(HttpRequest::requestWithURL(url(path))); }

  // Restarts the server with another key and secret and default values for every other option. The
  // ASSERT leaves only this helper when the start fails, so the calling test goes on with its next
  // statement.
  void restartWithKey(const std::string& appKey, const std::string& secret) {
    server_.stop();
    testnet::AppServerOptions options;
    options.appKey = appKey;
    options.signSecret = secret;
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
  }
};

// Follows one signed request through the server: the answer that comes back, then the record of
// the raw query, the decoded fields, the signature result and the headers.
TEST_F(AppServerTest, SignedGetWithTheBuildKeyIsAcceptedAndRecorded) {
  // With the third argument left out the route checks signatures; tests that send unsigned
  // requests pass false there.
  server_.setAnswer("/liveapi/base/getServerConfig",
                    Answer::envelope(0, "", Json::Value(Json::objectValue)));
  // The digest takes the application key's bare value first, then each other field as its name
  // joined to its value, and the secret last. The sign field itself is not part of it.
  auto request = HttpRequest::requestWithURL(
      url(std::string("/liveapi/base/getServerConfig?appkey=tavolen&platform=1&qrzt_ct=100&"
                      "version=1.0.0&sign=") +
          kSettingsDigest));
  // The name is sent exactly as spelled here and looked up below in lower case, so the header
  // lookup must not depend on letter case.
  request->addRequestHeader("Accpet-Language", "en");
  Reply reply = fetch(request);
  EXPECT_EQ(reply.status, 200);
  // Compared as text, not as parsed JSON, so the order of the members and the absence of spaces
  // are part of the expectation.
  EXPECT_EQ(reply.body, R"({"code":0,"content":{},"msg":""})");

  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records[0];
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.path, "/liveapi/base/getServerConfig");
  EXPECT_EQ(r.query, std::string("appkey=tavolen&platform=1&qrzt_ct=100&version=1.0.0&sign=") +
                         kSettingsDigest);
  // Fields keep the order in which they arrived, and sign is listed with the others although the
  // digest leaves it out.
  const Fields fields = {{"appkey", "tavolen"}, {"platform", "1"}, {"qrzt_ct", "100"},
                         {"version", "1.0.0"},  {"sign", kSettingsDigest}};
  EXPECT_EQ(r.queryFields, fields);
  EXPECT_TRUE(r.signatureChecked);
  EXPECT_TRUE(r.signatureValid);
  EXPECT_EQ(r.header("accpet-language").value_or(""), "en");
  EXPECT_EQ(r.header("Host").value_or(""), "127.0.0.1:" + std::to_string(server_.port()));
  // The answer gets a later sequence number than the arrival of its request, which lets a test
  // order the two events.
  EXPECT_GT(r.answeredSequence, r.sequence);
}

// The signature covers the text the user typed, not its escaped form in the URL. The name field
// travels as "a%20b%2Bc%26d%3De" and is signed as "a b+c&d=e"; a digest over the escaped text
// would not match.
TEST_F(AppServerTest, VerifiesDecodedValuesOfEscapedUserText) {
  restartWithKey("abcdefg", "S3cr3t!x");
  server_.setAnswer("/liveapi/user/search", Answer::envelope(0, "", Json::Value()));
  Reply reply = get(std::string("/liveapi/user/search?appkey=abcdefg&name=a%20b%2Bc%26d%3De&"
                                "platform=1&qrzt_ct=1767225600&version=1.0.0&sign=") +
                    kUserTextDigest);
  EXPECT_EQ(reply.status, 200);
  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 1u);
  // The escaped "+", "&" and "=" must come out as data. Decoding before splitting the query would
  // cut this value at "&" and make "d" a field of its own.
  EXPECT_EQ(records[0].field("name").value_or(""), "a b+c&d=e");
  EXPECT_TRUE(records[0].signatureValid);
}

// Three ways to miss the signature: platform changed from 1 to 2 under the old digest, no sign
// field, and a key that differs in one letter. Each gets the same refusal, so the answer does not
// tell which check failed.
TEST_F(AppServerTest, RefusesARequestWhoseSignatureDoesNotMatch) {
  server_.setAnswer("/liveapi/base/getServerConfig", Answer::envelope(0, "", Json::Value()));
  const std::vector<std::string> queries = {
      // one value changed after signing
      std::string("appkey=tavolen&platform=2&qrzt_ct=100&version=1.0.0&sign=") + kSettingsDigest,
      // no signature at all
      "appkey=tavolen&platform=1&qrzt_ct=100&version=1.0.0",
      // another application's key
      std::string("appkey=tavolem&platform=1&qrzt_ct=100&version=1.0.0&sign=") + kSettingsDigest,
  };
  for (const auto& query : queries) {
    Reply reply = get("/liveapi/base/getServerConfig?" + query);
    // The query is added to the message because the loop sends several, and the status alone would
    // not show which one got through.
    EXPECT_EQ(reply.status, testnet::kSignatureRefusedStatus) << query;
    EXPECT_EQ(reply.body, R"({"code":403,"content":null,"msg":"sign error"})") << query;
  }
  auto records = server_.recordedRequests();
  // Refused requests are recorded like accepted ones. The one without a sign field counts as
  // checked and not valid, which sets it apart from a route that checks nothing.
  ASSERT_EQ(records.size(), queries.size());
  for (const auto& r : records) {
    EXPECT_TRUE(r.signatureChecked);
    EXPECT_FALSE(r.signatureValid);
  }
}

// Shows that a form post is verified over its fields whatever their order: sign and version are
// set first here, yet the digest is the one used for the GET above. The file part is no field and
// does not enter it.
TEST_F(AppServerTest, SignedFormPostLeavesOutTheUnsignedFileFields) {
  restartWithKey("abcdefg", "S3cr3t!x");
  testnet::Route route;
  route.answer = Answer::envelope(0, "", Json::Value());
  // These two go with the file and are not in the digest. If the route did not name them, "type1"
  // and the filename would be hashed as well and the valid request refused.
  route.unsignedFields = {"type", "filename"};
  server_.setRoute("/liveapi/dynamic/add", route);
  auto request = plat::net::HttpFormRequest::requestWithURL(url("/liveapi/dynamic/add?"));
  request->setPostValue("sign", kUserTextDigest);
  request->setPostValue("version", "1.0.0");
  request->setPostValue("name", "a b+c&d=e");
  request->setPostValue("appkey", "abcdefg");
  request->setPostValue("qrzt_ct", "1767225600");
  request->setPostValue("platform", "1");
  request->addPostValue("type", "1");
  request->addPostValue("filename", "a.jpg");
  // The part's bytes are read back from the record's files, apart from its fields.
  request->addData(nettest::bytesOf("jpeg"), "a.jpg", "application/octet-stream", "file");
  Reply reply = fetch(request);
  EXPECT_EQ(reply.status, 200);
  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].signatureValid);
  // An ASSERT, because the next line indexes the first file.
  ASSERT_EQ(records[0].files.size(), 1u);
  EXPECT_EQ(records[0].files[0].data, "jpeg");
}

// Checks the three kinds of table entry: a fixed text, a fixed envelope and a handler that builds
// its answer from the request. Paths without an entry answer 404.
TEST_F(AppServerTest, AnswersFromItsTable) {
  Answer html = Answer::text(500, "<html>busy</html>", "text/html");
  server_.setAnswer("/liveapi/html", html, false);
  // 208 is the code inside the envelope's body, the place where the application's own results are
  // told.
  server_.setAnswer("/liveapi/env", Answer::envelope(208, "signed in elsewhere", Json::Value()),
                    false);
  server_.setHandler(
      "/liveapi/echo",
      [](const testnet::RecordedRequest& r) {
        // The handler sees decoded fields. A request without "q" would be answered with "none".
        return Answer::envelope(0, "", Json::Value(r.field("q").value_or("none")));
      },
      false);

  Reply a = get("/liveapi/html");
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.body, "<html>busy</html>");
  Reply b = get("/liveapi/env");
  EXPECT_EQ(b.body, R"({"code":208,"content":null,"msg":"signed in elsewhere"})");
  Reply c = get("/liveapi/echo?q=%E4%B8%AD");
  EXPECT_EQ(c.body, "{\"code\":0,\"content\":\"\xE4\xB8\xAD\",\"msg\":\"\"}");
  Reply d = get("/liveapi/unknown");
  EXPECT_EQ(d.status, 404);
  server_.removeRoute("/liveapi/html");
  // Removing the route takes effect for the next request, on the same server run.
  EXPECT_EQ(get("/liveapi/html").status, 404);
  // Five requests were sent: html, env, echo, unknown and html again. The two that ended in 404
  // are recorded too.
  EXPECT_EQ(server_.recordedCount(), 5u);
  // With signature checking off the record says that nothing was checked, so signatureValid has no
  // meaning there.
  EXPECT_FALSE(server_.recordedRequests()[0].signatureChecked);
  server_.clearRecordedRequests();
  EXPECT_EQ(server_.recordedCount(), 0u);
}

// Files under the folder "res" are served below /live-res/, and a path that leads out of it, or
// names a folder instead of a file, answers 404.
TEST_F(AppServerTest, ServesResourcesOnlyFromItsFolder) {
  // The bytes are no valid UTF-8, so they show that files travel unchanged. A hex escape in C++
  // runs on through every following hex digit: "\xD8" ends here because "j" is none, while text
  // starting with "a" to "f" would be swallowed.
  nettest::writeFile(folder_ / "res" / "user" / "image" / "2026" / "a.jpg", "\xFF\xD8jpeg");
  nettest::writeFile(folder_ / "res" / "page.html", "<p>hi</p>");
  // Lies right beside "res", so that "../secret.txt" names a file that exists. A 404 below
  // therefore comes from the refusal and not from a missing file.
  nettest::writeFile(folder_ / "secret.txt", "outside");

  auto jpg = HttpRequest::requestWithURL(url("/live-res/user/image/2026/a.jpg"));
  std::string contentTypeSeen;
  Reply a = fetch(jpg);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(std::string(jpg->responseData().begin(), jpg->responseData().end()), "\xFF\xD8jpeg");
  EXPECT_EQ(get("/live-res/page.html").body, "<p>hi</p>");
  // The screens join a base that ends with "/" and a path that starts with
  // one: the doubled slash names the same file.
  EXPECT_EQ(get("/live-res//page.html").body, "<p>hi</p>");
  EXPECT_EQ(get("/live-res///user/image/2026/a.jpg").status, 200);

  // A doubled slash reads the path below the folder, never from the root.
  const std::vector<std::string> outside = {
      "/live-res/../secret.txt", "/live-res/%2e%2e/secret.txt", "/live-res/user/../../secret.txt",
      "/live-res/", "/live-res/user", "/live-res//etc/hostname"};
  // The list climbs out plainly, with escaped dots ("%2e%2e" decodes to "..") and from within a
  // subfolder, names the folder itself and a folder below it, and tries an absolute path after a
  // doubled slash.
  for (const auto& path : outside) EXPECT_EQ(get(path).status, 404) << path;
}

// Resource folders are searched in turn: the server's own first, then the added ones in the order
// of their adding. The first folder that has the file answers.
TEST_F(AppServerTest, AddedFoldersServeAfterItsOwnAndOnlyBelowThemselves) {
  nettest::writeFile(folder_ / "res" / "user" / "both.txt", "own");
  nettest::writeFile(folder_ / "more" / "user" / "both.txt", "added");
  nettest::writeFile(folder_ / "more" / "user" / "image" / "b.jpg", "\xFF\xD8more");
  nettest::writeFile(folder_ / "later" / "c.txt", "later");
  nettest::writeFile(folder_ / "secret.txt", "outside");
  EXPECT_EQ(get("/live-res/user/image/b.jpg").status, 404) << "not before it is added";
  server_.addResourceFolder((folder_ / "more").string());
  // The same folder in another spelling; adding it again must do no harm.
  server_.addResourceFolder((folder_ / "more" / "." ).string());
  server_.addResourceFolder((folder_ / "later").string());
  // This folder does not exist. Adding it is allowed, and lookups pass over it.
  server_.addResourceFolder((folder_ / "none").string());
  EXPECT_EQ(get("/live-res/user/image/b.jpg").body, "\xFF\xD8more");
  EXPECT_EQ(get("/live-res/user/both.txt").body, "own") << "the own folder wins";
  EXPECT_EQ(get("/live-res/c.txt").body, "later") << "the folders in turn";
  // The escapes from the own folder are tried again with added folders present, now also with
  // "%2f" for the slash. The last path is harmless and found nowhere, so the search has to end in
  // 404.
  for (const char* path : {"/live-res/../secret.txt", "/live-res/%2e%2e/secret.txt", "/live-res/user/..%2f..%2fsecret.txt",
                           "/live-res/user/missing.txt"}) {
    EXPECT_EQ(get(path).status, 404) << path;
  }
  // Kept across a restart.
  restartWithKey("tavolen", "Fw8#kQ2m");
  // The options of the new start name no resource folders, so the list must live in the server
  // object and survive stop().
  EXPECT_EQ(get("/live-res/c.txt").body, "later");
}

// Stopping must not wait for answers that are still held back. The answer is due after 60 seconds,
// and stop() has to return within 5.
TEST_F(AppServerTest, StopCutsHeldAnswersShort) {
  Answer slow = Answer::envelope(0, "", Json::Value());
  slow.delay = std::chrono::milliseconds(60000);
  server_.setAnswer("/liveapi/slow", slow, false);
  // Built by hand, because fetch would wait for the end of a request that has to stay open here.
  auto request = HttpRequest::requestWithURL(url("/liveapi/slow"));
  bool failed = false;
  request->setFailedBlock([&](HttpRequest&) { failed = true; });
  request->startAsynchronous();
  // Waits until the server holds the answer. Stopping earlier could come before the request had
  // arrived, and no held answer would be cut.
  ASSERT_TRUE(runUntil([&] { return server_.pendingCount() == 1; }));
  const auto before = std::chrono::steady_clock::now();
  server_.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  // The client sees the cut connection as a failed request. The block writes to a local variable,
  // so the test waits for it before it ends.
  EXPECT_TRUE(runUntil([&] { return failed; }));
}

// Writes a row, stops the server and starts it with the same options: the row must still be there.
// The second start creates no table, so the table has to come from the file as well.
TEST_F(AppServerTest, KeepsItsDataInTheGivenFile) {
  // The fixture's SetUp has already started the server; it must be stopped before it can start
  // with a data file.
  server_.stop();
  const std::string dataFile = (folder_ / "appserver.sqlite").string();
  testnet::AppServerOptions options;
  options.dataFile = dataFile;
  std::string error;
  ASSERT_TRUE(server_.start(options, &error)) << error;
  ASSERT_TRUE(server_.store().ensureSchema(
      "users", 1, {"CREATE TABLE users (uid INTEGER PRIMARY KEY, nickname TEXT)"}, &error));
  ASSERT_TRUE(server_.store().execute("INSERT INTO users VALUES (1, 'amy')"));
  server_.stop();
  ASSERT_TRUE(server_.start(options, &error)) << error;
  auto rows = server_.store().query("SELECT nickname FROM users");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["nickname"].asString(), "amy");
}

// An answer's own headers go out after the content type, in their order
// (a redirect's "Location").
TEST_F(AppServerTest, SendsAnAnswersOwnHeadersInOrder) {
  Answer moved = Answer::text(302, "moved", "text/plain");
  moved.headers = {{"Location", "http://127.0.0.1:1/elsewhere"}, {"X-Trace", "a b"}};
  server_.setAnswer("/moved", moved, false);
  // A bare socket shows the head exactly as it was sent, with the headers in order, and nothing
  // acts on the redirect.
  auto socket = loopbacktest::Socket::connect(server_.port());
  ASSERT_TRUE(socket);
  ASSERT_TRUE(socket->send("GET /moved HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  auto answer = socket->readHttpAnswer();
  ASSERT_TRUE(answer);
  // rfind with position 0 can match only at the start, so this asks whether the head begins with
  // the status line.
  EXPECT_EQ(answer->head.rfind("HTTP/1.1 302", 0), 0u) << answer->head;
  // The line breaks on both sides make each search match a whole header line, not a part of a
  // longer name or value.
  const size_t type = answer->head.find("\r\nContent-Type: text/plain\r\n");
  const size_t location = answer->head.find("\r\nLocation: http://127.0.0.1:1/elsewhere\r\n");
  const size_t trace = answer->head.find("\r\nX-Trace: a b\r\n");
  ASSERT_NE(type, std::string::npos) << answer->head;
  ASSERT_NE(location, std::string::npos) << answer->head;
  ASSERT_NE(trace, std::string::npos) << answer->head;
  EXPECT_LT(type, location);
  EXPECT_LT(location, trace);
  EXPECT_EQ(answer->body, "moved");
}

}  // namespace

// A change the server's store could not write (a full disk) is answered as
// a failure, whatever the handler answered, and told once; once the disk
// has room the same request is done.
TEST_F(AppServerTest, AChangeTheDiskRefusedIsAnsweredAsAFailure) {
  server_.stop();
  testnet::AppServerOptions options;
  options.dataFile = (folder_ / "appserver.sqlite").string();
  std::string error;
  // In place before start() opens the store, and given the name of the store's file, so that the
  // later writes go through it.
  sqlitetest::FillingVfs disk("appserver.sqlite", -1);
  ASSERT_TRUE(server_.start(options, &error)) << error;
  ASSERT_TRUE(server_.store().ensureSchema("notes", 1, {"CREATE TABLE notes (text TEXT)"}, &error)) << error;
  testnet::Route route;
  route.requireSignature = false;
  // The handler ignores the result of its write and answers code 0 each time. The failure the
  // client sees must therefore come from the server noticing the refused write itself.
  route.handler = [this](const testnet::RecordedRequest& request) {
    // As the server's services do: the change, then its answer.
    server_.store().execute("INSERT INTO notes VALUES (?)", {request.field("text").value_or("")});
    return Answer::envelope(0, "", Json::Value("noted"));
  };
  server_.setRoute("/liveapi/notes/add", route);
  // What has already been told is remembered beyond a single server. Without the reset, an earlier
  // report could keep this one from being told.
  plat::StorageTrouble::resetForTesting();
  std::vector<std::string> lines;
  plat::StorageTrouble::setReportSink([&lines](const std::string& line) { lines.push_back(line); });
  disk.fill();
  const Reply refused = get("/liveapi/notes/add?text=lost");
  // The second refusal must fail as well but add no further line, as the count of one below
  // checks.
  const Reply again = get("/liveapi/notes/add?text=lost");
  disk.room();
  const Reply done = get("/liveapi/notes/add?text=kept");
  // The sink writes to the local vector, so it is taken out before the first ASSERT that could
  // leave the test.
  plat::StorageTrouble::setReportSink({});
  plat::StorageTrouble::resetForTesting();
  EXPECT_EQ(refused.status, testnet::kWriteRefusedStatus);
  EXPECT_EQ(plat::json::parse(refused.body).value_or(Json::Value())["code"].asInt(), testnet::kWriteRefusedStatus);
  EXPECT_EQ(again.status, testnet::kWriteRefusedStatus);
  EXPECT_EQ(done.status, 200);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "storage full: cannot write " + options.dataFile + ": database or disk is full");
  const auto rows = server_.store().query("SELECT text FROM notes");
  // Neither refused insert may turn up later: one row, from the request made after the disk had
  // room again.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["text"].asString(), "kept");
  // Stops the server while disk still exists. Locals are destroyed before the fixture's server,
  // whose store was opened through this one.
  server_.stop();
}

// A store file that does not read whole is set aside beside itself (with
// its log and index), told in one line, and the server starts on a new
// store; a store that reads whole is opened as it is.
TEST_F(AppServerTest, ADamagedStoreIsSetAsideAndANewOneStarts) {
  // One kind of damage: what is done to the closed file, and the start of the reason that the
  // report must give.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
    const char* why;
  };
  const Case cases[] = {
      {"empty", [](const std::string& path) { std::filesystem::resize_file(path, 0); }, "the store file is empty"},
      {"not a database", [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(8192, 'x'); },
       "the store file is not an SQLite database"},
      {"a page zeroed",
       [](const std::string& path) {
         // Opened for both reading and writing, because a plain output stream would truncate the
         // file and leave nothing of the store.
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         // Clears bytes 8192 to 12287, which is the third page at 4096 bytes a page. The file's
         // header stays intact, so the damage does not show before the pages themselves are
         // checked.
         file.seekp(4096 * 2);
         const std::string zeros(4096, '\0');
         file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
       },
       "PRAGMA quick_check"},
  };
  for (const Case& c : cases) {
    server_.stop();
    // A fresh folder for each case keeps the file set aside in an earlier round out of the count
    // below.
    const auto folder = folder_ / "damaged";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    testnet::AppServerOptions options;
    options.dataFile = (folder / "appserver.sqlite").string();
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    ASSERT_TRUE(server_.store().ensureSchema("users", 1, {"CREATE TABLE users (uid INTEGER PRIMARY KEY, about TEXT)"},
                                             &error));
    // 300 rows of 200 characters are about 60000 bytes, so the page cleared in the last case lies
    // well inside the file.
    for (int uid = 1; uid <= 300; ++uid) {
      server_.store().execute("INSERT INTO users VALUES (?, ?)", {Json::Int64(uid), std::string(200, 'a')});
    }
    // The store must be closed before it is damaged; an open one could still write to the file or
    // hold its content in memory.
    server_.stop();
    c.damage(options.dataFile);
    std::vector<std::string> lines;
    plat::StorageTrouble::setReportSink([&lines](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(server_.start(options, &error)) << c.name << ": " << error;
    plat::StorageTrouble::setReportSink({});
    ASSERT_EQ(lines.size(), 1u) << c.name;
    // Only the beginning is compared: the path and the reason's opening words are fixed, while the
    // rest of the line is left open.
    EXPECT_EQ(lines[0].rfind("damaged file " + options.dataFile + " (" + c.why, 0), 0u) << lines[0];
    // Version 0 means that the schema was never set up here. The old store had version 1, so this
    // shows that it was not opened again.
    EXPECT_EQ(server_.store().schemaVersion("users"), 0) << c.name << ": a new store";
    // Counts the store file's own copy by its prefix; other files in the folder do not have it.
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      aside += entry.path().filename().string().rfind("appserver.sqlite.damaged-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(aside, 1u) << c.name;
  }
  server_.stop();
}
