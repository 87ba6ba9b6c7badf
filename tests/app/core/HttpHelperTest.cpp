/*
 * Runs HttpHelper against a loopback server and checks the callbacks, cached files, bug reports
 * and alerts that result. A test sets the answer for a path, starts a request with blocks from an
 * HttpOutcome, turns the main loop until the outcome is done, then reads what the server recorded.
 * Reports reach the same server as requests of their own, so they are waited for separately, and
 * several tests call settle() before asserting that no more came. GET answers pass through
 * CacheHelper, which is why some tests read or plant files there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AppClientTestSupport.h"
#include "app/core/CacheHelper.h"
#include "app/core/HttpHelper.h"
#include "app/core/LangUtil.h"
#include "platform/FileManager.h"
#include "platform/ui/Application.h"

namespace {

using testnet::Answer;

std::string failureText() { return LangUtil::langForKey("live_playback_playerr", "demvo"); }

// Both block makers capture this, so an outcome must stay at its address and outlive its request;
// after a copy or move, the blocks still write to the old object. Calls are counted rather than
// flagged, so a block that runs twice shows up.
struct HttpOutcome {
  int completions = 0;
  int failures = 0;
  Json::Value result;
  std::string error;
  HttpHelper::CompleteBlock complete() {
    return [this](const Json::Value& value) {
      ++completions;
      result = value;
    };
  }
  HttpHelper::FailedBlock failed() {
    return [this](const std::string& text) {
      ++failures;
      error = text;
    };
  }
  bool done() const { return completions + failures > 0; }
};

class HttpHelperTest : public apptest::LoopbackClientTest {
 protected:
  Answer envelope(int code, const std::string& content = "c") {
    return Answer::envelope(code, "m", Json::Value(content));
  }
  std::vector<std::string> reports() const {
    std::vector<std::string> texts;
    for (const auto& request : requestsTo("/liveapi/base/bug/gather")) {
      texts.push_back(request.field("text").value_or(""));
    }
    return texts;
  }
};

TEST_F(HttpHelperTest, GetAnswersAreCachedAndServedWithinTheirTime) {
  server_.setAnswer("/liveapi/user/info", envelope(0, "first"), false);
  auto& http = HttpHelper::sharedInstance();
  // The cache has to ignore qrzt_ct and sign: this address ends in qrzt_ct=1&sign=S1, the later
  // one in qrzt_ct=2&sign=S2, and both must find the same stored copy.
  const std::string url = api("user/info?appkey=k&a=1&qrzt_ct=1&sign=S1");
  Json::Value info(Json::objectValue);
  info["screen"] = "home";

  HttpOutcome first;
  ASSERT_NE(http.startRequest(url, info, 60, first.complete(), first.failed()), nullptr);
  ASSERT_TRUE(runUntil([&] { return first.done(); }));
  ASSERT_EQ(first.completions, 1);
  EXPECT_EQ(first.result["Data"]["content"].asString(), "first");
  // The fields of the info object are merged into the result beside Data, and the cached answer
  // further down must carry them too.
  EXPECT_EQ(first.result["screen"].asString(), "home");
  EXPECT_TRUE(plat::FileManager::fileExists(CacheHelper::sharedInstance().getCacheDataFilePath(url)));

  // The same request in another second, with another signature.
  server_.setAnswer("/liveapi/user/info", envelope(0, "second"), false);
  HttpOutcome cached;
  const auto handle = http.startRequest(api("user/info?appkey=k&a=1&qrzt_ct=2&sign=S2"), info, 60,
                                        cached.complete(), cached.failed());
  // A null handle means that no request was started: the complete block has already run inside the
  // call, so the outcome is read without turning the loop.
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(cached.completions, 1);  // before the call returned
  EXPECT_EQ(cached.result["Data"]["content"].asString(), "first");
  EXPECT_EQ(cached.result["screen"].asString(), "home");
  settle();
  EXPECT_EQ(requestsTo("/liveapi/user/info").size(), 1u);

  // Cache time 0 always asks, and still stores the answer.
  HttpOutcome fresh;
  ASSERT_NE(http.startRequest(url, info, 0, fresh.complete(), fresh.failed()), nullptr);
  ASSERT_TRUE(runUntil([&] { return fresh.done(); }));
  EXPECT_EQ(fresh.result["Data"]["content"].asString(), "second");
  EXPECT_EQ(requestsTo("/liveapi/user/info").size(), 2u);
  EXPECT_NE(CacheHelper::sharedInstance().readCacheFileWithUrl(url)->find("second"),
            std::string::npos);
}

// An answer that must not be kept: asked every time, never stored, and a
// copy stored before (by an earlier run) is removed rather than served.
TEST_F(HttpHelperTest, AnswersNotKeptNeverReachTheCache) {
  server_.setAnswer("/liveapi/card", envelope(0, "6222020200001234"), false);
  auto& http = HttpHelper::sharedInstance();
  auto& cache = CacheHelper::sharedInstance();
  const std::string url = api("card?a=1&sign=S1");
  const std::string stored = cache.getCacheDataFilePath(url);
  HttpOutcome kept;
  ASSERT_NE(http.startRequest(url, Json::Value(), 60, kept.complete(), kept.failed()), nullptr);
  ASSERT_TRUE(runUntil([&] { return kept.done(); }));
  ASSERT_TRUE(plat::FileManager::fileExists(stored)) << "an ordinary GET keeps its answer";

  // Round 0 has an earlier copy to remove; round 1 has none, and shows that the answer of round 0
  // was not stored either. With the first GET that makes three requests.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HttpOutcome secret;
    ASSERT_NE(http.startRequest(url, Json::Value(), HttpHelper::kNotKept, secret.complete(), secret.failed()),
              nullptr);
    // The loop has not been run since the call, so the file must be removed inside startRequest
    // and not when the answer comes.
    EXPECT_FALSE(plat::FileManager::fileExists(stored)) << "the earlier copy is gone before the answer";
    ASSERT_TRUE(runUntil([&] { return secret.done(); }));
    ASSERT_EQ(secret.completions, 1);
    EXPECT_EQ(secret.result["Data"]["content"].asString(), "6222020200001234");
    EXPECT_FALSE(plat::FileManager::fileExists(stored));
  }
  EXPECT_EQ(requestsTo("/liveapi/card").size(), 3u);
}

// A failure code inside a well-formed envelope still counts as an answer: it completes, is stored,
// and within its cache time is served again before startRequest returns, which is why the second
// outcome is read without waiting.
TEST_F(HttpHelperTest, AnEnvelopeWithAFailureCodeIsStoredAndServed) {
  server_.setAnswer("/liveapi/list", envelope(3), false);
  auto& http = HttpHelper::sharedInstance();
  HttpOutcome first;
  http.startRequest(api("list?a=1"), Json::Value(), 60, first.complete(), first.failed());
  ASSERT_TRUE(runUntil([&] { return first.done(); }));
  HttpOutcome second;
  EXPECT_EQ(http.startRequest(api("list?a=1"), Json::Value(), 60, second.complete(), second.failed()),
            nullptr);
  EXPECT_EQ(second.result["Data"]["code"].asInt(), 3);
}

// A fresh stored copy that is no answer (not a text, not JSON) is damaged:
// it is set aside beside itself and the request goes to the server, whose
// answer is kept in its place; no busy alert.
TEST_F(HttpHelperTest, UnreadableStoredCopiesAreSetAsideAndTheServerAsked) {
  server_.setAnswer("/liveapi/bad", envelope(0), false);
  auto& http = HttpHelper::sharedInstance();
  auto& cache = CacheHelper::sharedInstance();
  ASSERT_TRUE(plat::FileManager::createDirectory(plat::AppPaths::documents() + "/mirandel/Data", true));
  const std::string notText = api("bad?x=1");
  const std::string notJson = api("bad?x=2");
  // The bytes FF FE are not valid UTF-8, so this copy fails as text; "<html>" below is readable
  // text and fails only as JSON.
  ASSERT_TRUE(plat::FileManager::writeAtomically(cache.getCacheDataFilePath(notText),
                                                 std::string("\xff\xfe", 2)));
  ASSERT_TRUE(cache.writeCacheWithData("<html>", notJson));
  for (const std::string& address : {notText, notJson}) {
    HttpOutcome outcome;
    EXPECT_NE(http.startRequest(address, Json::Value(), 60, outcome.complete(), outcome.failed()), nullptr);
    ASSERT_TRUE(runUntil([&] { return outcome.done(); })) << address;
    EXPECT_EQ(outcome.result["Data"]["code"].asInt(), 0) << address;
    EXPECT_EQ(cache.readCacheFileWithUrl(address), envelope(0).body) << "the server's answer in its place";
    const std::string file = cache.getCacheDataFilePath(address);
    size_t aside = 0;
    const auto names = plat::FileManager::contentsOfDirectory(file.substr(0, file.find_last_of('/')));
    ASSERT_TRUE(names);
    for (const std::string& name : *names) {
      // rfind with position 0 tests for a prefix: for a stored file named f, only names starting
      // with f.damaged- count, so the new copy f and the files of the other address are passed
      // over.
      aside += name.rfind(file.substr(file.find_last_of('/') + 1) + ".damaged-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(aside, 1u) << address;
  }
  EXPECT_EQ(requestsTo("/liveapi/bad").size(), 2u);
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());
  settle();
  EXPECT_TRUE(reports().empty());
}

// Three failures are told apart. Status 500 gives the general text and a report; a 200 that is not
// JSON gives its body as the error and a report; a closed connection gives the general text and no
// report.
TEST_F(HttpHelperTest, GetFailuresAreReportedWithSecretsMasked) {
  apptest::signIn("42", "tok");
  server_.setAnswer("/liveapi/e500", Answer::text(500, "down"), false);
  server_.setAnswer("/liveapi/text", Answer::text(200, "hello"), false);
  server_.setAnswer("/liveapi/closed", Answer::closed(), false);
  auto& http = HttpHelper::sharedInstance();

  HttpOutcome status;
  // This address checks the masking: the values of login_token and sign must appear in the report
  // as ***, while login_uid=42 stays readable.
  const std::string statusUrl = api("e500?login_token=tok&login_uid=42&sign=ABC");
  http.startRequest(statusUrl, Json::Value(), 0, status.complete(), status.failed());
  ASSERT_TRUE(runUntil([&] { return status.done(); }));
  EXPECT_EQ(status.failures, 1);
  EXPECT_EQ(status.error, failureText());
  // The report is a request of its own, so a finished outcome does not mean that it has arrived
  // yet.
  ASSERT_TRUE(runUntil([&] { return reports().size() == 1; }));
  EXPECT_EQ(reports()[0], "【iOS】用户：42-页面：httpHelper-错误信息：网络异常 HttpStatus:500 , down \n " +
                              api("e500?login_token=***&login_uid=42&sign=***"));

  HttpOutcome text;
  http.startRequest(api("text?a=1"), Json::Value(), 0, text.complete(), text.failed());
  ASSERT_TRUE(runUntil([&] { return text.done(); }));
  EXPECT_EQ(text.failures, 1);
  EXPECT_EQ(text.error, "hello");
  ASSERT_TRUE(runUntil([&] { return reports().size() == 2; }));
  EXPECT_EQ(reports()[1], "【iOS】用户：42-页面：httpHelper-错误信息：数据异常 【status code:200】hello \n " +
                              api("text?a=1"));

  HttpOutcome closed;
  http.startRequest(api("closed?a=1"), Json::Value(), 0, closed.complete(), closed.failed());
  ASSERT_TRUE(runUntil([&] { return closed.done(); }));
  EXPECT_EQ(closed.failures, 1);
  EXPECT_EQ(closed.error, failureText());
  settle();
  EXPECT_EQ(reports().size(), 2u);
  // Cache time 0 still stores a valid answer, so it is the failed parse, not the cache time, that
  // keeps this file from existing.
  EXPECT_FALSE(plat::FileManager::fileExists(
      CacheHelper::sharedInstance().getCacheDataFilePath(api("text?a=1"))));
}

// The 300 ms delay keeps requests pending long enough to be counted. Five GETs, two at a time,
// take three rounds (2+2+1), about 900 ms; six POSTs take two (4+2). The GETs finish before the
// POSTs start, so each limit is measured alone.
TEST_F(HttpHelperTest, GetsRunTwoAtATimeAndPostsFour) {
  Answer slow = envelope(0);
  slow.delay = std::chrono::milliseconds(300);
  server_.setAnswer("/liveapi/slow", slow, false);
  auto& http = HttpHelper::sharedInstance();

  // Sized up front and not grown afterwards, since the blocks hold pointers to the elements and a
  // reallocation would leave them dangling.
  std::vector<HttpOutcome> gets(5);
  for (size_t i = 0; i < gets.size(); ++i) {
    const auto handle = http.startRequest(api("slow?i=" + std::to_string(i)), Json::Value(), 0,
                                          gets[i].complete(), gets[i].failed());
    EXPECT_EQ(handle->timeOutSeconds(), 15);
  }
  size_t most = 0;
  // The peak is sampled whenever the condition runs. Comparing it with exactly 2 fails both when
  // more requests overlap and when they run one by one.
  ASSERT_TRUE(runUntil([&] {
    most = std::max(most, server_.pendingCount());
    return std::all_of(gets.begin(), gets.end(), [](const HttpOutcome& o) { return o.done(); });
  }));
  EXPECT_EQ(most, 2u);

  std::vector<HttpOutcome> posts(6);
  for (auto& outcome : posts) {
    const auto handle = http.postDataUrl(api("slow?"), Json::Value(Json::objectValue),
                                         outcome.complete(), outcome.failed());
    EXPECT_EQ(handle->timeOutSeconds(), 100);
  }
  most = 0;
  ASSERT_TRUE(runUntil([&] {
    most = std::max(most, server_.pendingCount());
    return std::all_of(posts.begin(), posts.end(), [](const HttpOutcome& o) { return o.done(); });
  }));
  EXPECT_EQ(most, 4u);
}

TEST_F(HttpHelperTest, LanguageHeaderFollowsTheLanguageOfTheNextRequest) {
  server_.setAnswer("/liveapi/lang", envelope(0), false);
  auto& http = HttpHelper::sharedInstance();
  EXPECT_EQ(http.lang(), "cn");
  // Suspending holds both GETs back, so the language changes between queuing and sending. The
  // header must be fixed at queuing: n=1 was queued under "cn" and carries "en", n=2 under
  // "zh-Hans" and carries "zh_cn".
  http.suspend(true);
  EXPECT_TRUE(plat::ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());
  HttpOutcome before;
  http.startRequest(api("lang?n=1"), Json::Value(), 0, before.complete(), before.failed());
  http.setLang("zh-Hans");
  HttpOutcome after;
  http.startRequest(api("lang?n=2"), Json::Value(), 0, after.complete(), after.failed());
  settle();
  EXPECT_EQ(server_.recordedCount(), 0u);
  http.suspend(false);
  HttpOutcome post;
  http.postDataUrl(api("lang?"), Json::Value(Json::objectValue), post.complete(), post.failed());
  ASSERT_TRUE(runUntil([&] { return before.done() && after.done() && post.done(); }));
  EXPECT_FALSE(plat::ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());
  for (const auto& request : requestsTo("/liveapi/lang")) {
    const auto value = request.header("Accpet-Language");
    if (request.method == "POST") {
      EXPECT_EQ(value, "zh_cn");
    } else {
      EXPECT_EQ(value, request.query == "n=1" ? "en" : "zh_cn") << request.query;
    }
  }
  EXPECT_EQ(requestsTo("/liveapi/lang").size(), 3u);
}

// A POST answered with a page instead of JSON completes rather than fails: the helper hands over a
// dictionary of its own, reports the page and shows one busy alert. The wait includes the report
// because it arrives separately.
TEST_F(HttpHelperTest, PostAnsweredWithAnErrorPage) {
  server_.setAnswer("/liveapi/order/pay", Answer::text(500, "<html>oops</html>", "text/html"),
                    false);
  auto& http = HttpHelper::sharedInstance();
  Json::Value fields(Json::objectValue);
  fields["amount"] = 5;
  HttpOutcome outcome;
  http.postDataUrl(api("order/pay?"), fields, HttpHelper::DataParts(), outcome.complete(),
                   outcome.failed());
  ASSERT_TRUE(runUntil([&] { return outcome.done() && reports().size() == 1; }));
  EXPECT_EQ(outcome.completions, 1);
  Json::Value local(Json::objectValue);
  // The code is the text "-10000", not a number, and the dictionaries are compared whole, so an
  // extra key in the result would fail the test too.
  local["code"] = "-10000";
  local["msg"] = "http 请求错误";
  EXPECT_EQ(outcome.result, local);
  EXPECT_EQ(reports()[0], "【iOS】用户：-页面：HttpHelper-错误信息：【POST】数据异常 "
                          "【status code:500】<html>oops</html> \n " +
                              api("order/pay?"));
  settle();
  EXPECT_EQ(reports().size(), 1u);
  ASSERT_EQ(plat::ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(plat::ui::AlertView::visibleAlerts()[0]->title(), "系统繁忙");
  EXPECT_EQ(requestsTo("/liveapi/order/pay")[0].field("amount"), "5");
}

TEST_F(HttpHelperTest, PostReportsFollowTheReportFlag) {
  // A 404 with a JSON body: the POST completes with that body parsed, so the status alone does not
  // turn it into a failure.
  server_.setRoute("/liveapi/e404", {Answer{404, "application/json", "{\"code\":1}"}, nullptr, false, {}});
  server_.setAnswer("/liveapi/gone", Answer::closed(), false);
  auto& http = HttpHelper::sharedInstance();

  HttpOutcome quiet;
  // The argument before the blocks is the report flag. With false no report is sent, and on a
  // closed connection the failed block hears the general text.
  http.postDataUrl(api("e404?"), Json::Value(Json::objectValue), HttpHelper::DataParts(), false,
                   quiet.complete(), quiet.failed());
  HttpOutcome quietFailure;
  http.postDataUrl(api("gone?"), Json::Value(Json::objectValue), HttpHelper::DataParts(), false,
                   quietFailure.complete(), quietFailure.failed());
  ASSERT_TRUE(runUntil([&] { return quiet.done() && quietFailure.done(); }));
  EXPECT_EQ(quiet.result["code"].asInt(), 1);
  EXPECT_EQ(quietFailure.error, failureText());
  settle();
  EXPECT_TRUE(reports().empty());

  // The same closed connection through the form without the flag does send a report. No answer was
  // received, so the report gives status code 0.
  HttpOutcome loud;
  http.postDataUrl(api("gone?"), Json::Value(Json::objectValue), loud.complete(), loud.failed());
  ASSERT_TRUE(runUntil([&] { return loud.done() && reports().size() == 1; }));
  // The simple form hears the client's own description of the failure.
  EXPECT_NE(loud.error, failureText());
  EXPECT_FALSE(loud.error.empty());
  EXPECT_EQ(reports()[0], "【iOS】用户：-页面：HttpHelper-错误信息：【POST】数据异常  Http Failed"
                          "【status code:0】 \n " +
                              api("gone?"));
}

// The number of names must equal the number of files. Three files with two names send no file,
// type or name at all, only the caller's own fields. Two files with two names are both sent even
// though there are three types; the surplus type "3" is dropped.
TEST_F(HttpHelperTest, SeveralFilesNeedOneNamePerFile) {
  testnet::Route route;
  route.answer = envelope(0);
  route.requireSignature = false;
  server_.setRoute("/liveapi/upload", route);
  auto& http = HttpHelper::sharedInstance();
  Json::Value fields(Json::objectValue);
  fields["uid"] = "7";
  const std::vector<std::vector<uint8_t>> three = {{'a'}, {'b'}, {'c'}};
  HttpOutcome mismatched;
  http.postDataUrl(api("upload?"), fields, {"1", "1", "1"}, {"a.jpg", "b.jpg"}, three, "types",
                   "filenames", "files", mismatched.complete(), mismatched.failed());
  ASSERT_TRUE(runUntil([&] { return mismatched.done(); }));
  auto recorded = requestsTo("/liveapi/upload");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_TRUE(recorded[0].files.empty());
  EXPECT_EQ(recorded[0].bodyFields, (testnet::Fields{{"uid", "7"}}));

  HttpOutcome matched;
  http.postDataUrl(api("upload?"), fields, {"1", "2", "3"}, {"a.jpg", "b.jpg"},
                   {{'a'}, {'b'}}, "types", "filenames", "files", matched.complete(),
                   matched.failed());
  ASSERT_TRUE(runUntil([&] { return matched.done(); }));
  recorded = requestsTo("/liveapi/upload");
  ASSERT_EQ(recorded.size(), 2u);
  // The order is part of the check: the caller's fields come first, then the type and name of one
  // file, then those of the next.
  EXPECT_EQ(recorded[1].bodyFields,
            (testnet::Fields{{"uid", "7"}, {"types", "1"}, {"filenames", "a.jpg"},
                             {"types", "2"}, {"filenames", "b.jpg"}}));
  ASSERT_EQ(recorded[1].files.size(), 2u);
  EXPECT_EQ(recorded[1].files[1].fieldName, "files");
  EXPECT_EQ(recorded[1].files[1].fileName, "b.jpg");
  EXPECT_EQ(recorded[1].files[1].contentType, "application/octet-stream");
  EXPECT_EQ(recorded[1].files[1].data, "b");

  HttpOutcome one;
  http.uploadOneWithUrl(api("upload"), {'x', 'y'}, "2", "v.mp4", one.complete(), one.failed());
  ASSERT_TRUE(runUntil([&] { return one.done(); }));
  recorded = requestsTo("/liveapi/upload");
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[2].bodyFields, (testnet::Fields{{"type", "2"}, {"filename", "v.mp4"}}));
  ASSERT_EQ(recorded[2].files.size(), 1u);
  EXPECT_EQ(recorded[2].files[0].fieldName, "file");
  EXPECT_EQ(recorded[2].files[0].fileName, "v.mp4");

  HttpOutcome parts;
  // A plain data part has a field name but no file name, and goes out under the file name "file".
  http.postDataUrl(api("upload?"), fields, HttpHelper::DataParts{{"pic", {'p'}}},
                   parts.complete(), parts.failed());
  ASSERT_TRUE(runUntil([&] { return parts.done(); }));
  recorded = requestsTo("/liveapi/upload");
  ASSERT_EQ(recorded[3].files.size(), 1u);
  EXPECT_EQ(recorded[3].files[0].fieldName, "pic");
  EXPECT_EQ(recorded[3].files[0].fileName, "file");
}

TEST_F(HttpHelperTest, CancelledRequestsCallNeitherBlock) {
  Answer slow = envelope(0);
  slow.delay = std::chrono::milliseconds(200);
  server_.setAnswer("/liveapi/slow", slow, false);
  auto& http = HttpHelper::sharedInstance();
  HttpOutcome get;
  HttpOutcome post;
  const auto a = http.startRequest(api("slow?a=1"), Json::Value(), 0, get.complete(), get.failed());
  const auto b = http.postDataUrl(api("slow?"), Json::Value(Json::objectValue), post.complete(),
                                  post.failed());
  // Waiting until the server has both requests means that they are cancelled in flight, not in the
  // queue. The 500 ms of loop time then outlasts the 200 ms answers, so a late callback would be
  // caught.
  ASSERT_TRUE(runUntil([&] { return server_.recordedCount() == 2; }));
  http.cancelRequest(a);
  http.cancelRequest(b);
  // startRequest returns a null handle for a cached answer, so cancelling one has to be harmless.
  http.cancelRequest(nullptr);
  plat::MainLoop::main().runFor(plat::millis(500));
  EXPECT_FALSE(get.done());
  EXPECT_FALSE(post.done());
  EXPECT_TRUE(reports().empty());
}

TEST_F(HttpHelperTest, DownloadsOnlyKeepSuccessfulAnswers) {
  server_.setAnswer("/liveapi/file.bin", Answer::text(200, "payload", "application/octet-stream"),
                    false);
  server_.setAnswer("/liveapi/missing.bin", Answer::text(404, "no such file"), false);
  auto& http = HttpHelper::sharedInstance();
  const std::string dest = plat::AppPaths::documents() + "/video.bin";
  std::string okText;
  std::string error;
  http.downloadFileWithUrl(api("file.bin"), dest, [&](const std::string& t) { okText = t; },
                           [&](const std::string& e) { error = e; });
  ASSERT_TRUE(runUntil([&] { return !okText.empty() || !error.empty(); }));
  EXPECT_EQ(okText, "ok");
  EXPECT_EQ(plat::FileManager::contentsOfFile(dest), "payload");

  const std::string other = plat::AppPaths::documents() + "/other.bin";
  // Cleared so that an empty okText at the end shows that neither failed download called the
  // success block.
  okText.clear();
  // Both requests get the same 404, one with a new target and one with the file saved above, so
  // that nothing created and nothing overwritten are checked together.
  http.downloadFileWithUrl(api("missing.bin"), other, [&](const std::string& t) { okText = t; },
                           [&](const std::string& e) { error = e; });
  http.downloadFileWithUrl(api("missing.bin"), dest, [&](const std::string& t) { okText = t; },
                           [&](const std::string& e) { error = e; });
  ASSERT_TRUE(runUntil([&] { return reports().size() == 2; }));
  EXPECT_EQ(okText, "");
  EXPECT_EQ(error, failureText());
  EXPECT_FALSE(plat::FileManager::fileExists(other));
  EXPECT_FALSE(plat::FileManager::fileExists(other + ".download"));
  // A failed download leaves an earlier file as it was.
  EXPECT_EQ(plat::FileManager::contentsOfFile(dest), "payload");
  EXPECT_EQ(reports()[0], "【iOS】用户：-页面：HttpHelper-错误信息：【POST】数据异常 "
                          "【status code:404】 \n " +
                              api("missing.bin"));
}

// getJSON goes by the body alone: a 404 with JSON completes with the parsed array, and a 200 that
// is not JSON completes with null, so a caller has to test for null instead of relying on the
// failed block. It sends neither a report nor the language header.
TEST_F(HttpHelperTest, JsonDocumentsWhateverTheStatus) {
  server_.setAnswer("/version", Answer::text(404, "[{\"version\":\"2.0\"}]", "application/json"),
                    false);
  server_.setAnswer("/page", Answer::text(200, "not json"), false);
  auto& http = HttpHelper::sharedInstance();
  HttpOutcome doc;
  http.getJSON(server_.baseAddress() + "/version", doc.complete(), doc.failed());
  HttpOutcome page;
  http.getJSON(server_.baseAddress() + "/page", page.complete(), page.failed());
  ASSERT_TRUE(runUntil([&] { return doc.done() && page.done(); }));
  EXPECT_EQ(doc.result[0]["version"].asString(), "2.0");
  EXPECT_EQ(page.completions, 1);
  EXPECT_TRUE(page.result.isNull());
  for (const auto& request : server_.recordedRequests()) {
    EXPECT_FALSE(request.header("Accpet-Language"));
  }
  settle();
  EXPECT_TRUE(reports().empty());
}

// An answer nested deeper than the JSON reader goes is text that is not
// JSON, for the envelope reader and the document reader alike; it used to
// end the process.
TEST_F(HttpHelperTest, AnswersNestedPastTheReadersLimitAreNotJson) {
  // JsonCpp's default nesting limit is 1000, and going past it throws instead of returning an
  // ordinary parse error; 1001 brackets are just enough to get there.
  const std::string nested(1001, '[');
  server_.setAnswer("/liveapi/deep", Answer::text(200, nested, "application/json"), false);
  server_.setAnswer("/deep", Answer::text(200, nested, "application/json"), false);
  auto& http = HttpHelper::sharedInstance();
  HttpOutcome request;
  http.startRequest(api("deep?a=1"), Json::Value(), 0, request.complete(), request.failed());
  HttpOutcome doc;
  http.getJSON(server_.baseAddress() + "/deep", doc.complete(), doc.failed());
  ASSERT_TRUE(runUntil([&] { return request.done() && doc.done(); }));
  // The same text ends in two ways: the request fails with the whole body as its error, while the
  // document completes with null.
  EXPECT_EQ(request.failures, 1);
  EXPECT_EQ(request.error, nested);
  EXPECT_EQ(doc.completions, 1);
  EXPECT_TRUE(doc.result.isNull());
}

}  // namespace
