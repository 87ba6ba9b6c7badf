// The fixtures and helpers the local content's tests share: a loopback
// application server with the project's content applied (and the feed
// service after it, as the host serves it), content made by a test with one
// thing wrong, and the small readers of answers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/net/HttpFormRequest.h"
#include "platform/Text.h"
#include "platform/net/HttpRequest.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/FeedService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalFollows.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/RequestSignature.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/testnet/SeededTimes.h"

namespace localcontenttest {

using testnet::LocalContent;

struct Fetched {
  bool done = false;
  int status = 0;
  std::string body;
};

// A loopback server with the project's content applied.
class LocalContentServed : public nettest::LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    std::string error;
    ASSERT_TRUE(content_.load(LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    // As the host serves it: the feed service after the content.
    feed_ = std::make_unique<testnet::FeedService>(server_);
    ASSERT_TRUE(feed_->install((folder_ / "feed").string(), &error)) << error;
  }
  void TearDown() override {
    LoopbackTest::TearDown();
    feed_.reset();
  }
  static void signFields(std::map<std::string, std::string>& params) {
    const auto& settings = plat::BuildSettings::shared();
    params["qrzt_ct"] = "1767225600";
    params["platform"] = "1";
    params["version"] = "1.0.0";
    testnet::RequestSignature signature(settings.string("appServer.appKey"), settings.string("appServer.signSecret"));
    const std::string sig = signature.sign(params);
    params["appkey"] = signature.appKey();
    params["sign"] = sig;
  }
  // GET of `path` with `params`, signed with the build's key when `sign`.
  Fetched get(const std::string& path, std::map<std::string, std::string> params, bool sign = true) {
    std::string query;
    if (sign) signFields(params);
    for (const auto& [key, value] : params) {
      query += (query.empty() ? "?" : "&") + key + "=" + plat::text::addPercentEscapes(value);
    }
    return fetch(*plat::net::HttpRequest::requestWithURL(url(path + query)));
  }
  // A signed multipart POST of `params` with one file part named
  // `fileName`, its kind and name in the unsigned "types" and "filenames"
  // fields, as the application uploads.
  Fetched upload(const std::string& path, std::map<std::string, std::string> params, const std::string& fileName,
                 const std::string& bytes) {
    signFields(params);
    auto request = plat::net::HttpFormRequest::requestWithURL(url(path));
    for (const auto& [key, value] : params) request->setPostValue(key, value);
    request->setPostValue("types", "aac");
    request->setPostValue("filenames", fileName);
    request->addData(std::vector<uint8_t>(bytes.begin(), bytes.end()), fileName, "audio/aac", "files");
    return fetch(*request);
  }
  // Runs the request to its end.
  Fetched fetch(plat::net::HttpRequest& request) {
    Fetched fetched;
    request.setCompletionBlock([&](plat::net::HttpRequest& r) {
      fetched.done = true;
      fetched.status = r.responseStatusCode();
      fetched.body = r.responseString();
    });
    request.setFailedBlock([&](plat::net::HttpRequest&) { fetched.done = true; });
    request.startAsynchronous();
    EXPECT_TRUE(runUntil([&] { return fetched.done; }));
    return fetched;
  }
  static Json::Value envelope(const Fetched& fetched) {
    auto parsed = plat::json::parse(fetched.body);
    return parsed ? *parsed : Json::Value();
  }
  // A signed-in request of `who` straight to the handler of `path`, on
  // this thread (so that a test's clock is the one it reads).
  Json::Value handle(const std::string& path, const testnet::LocalAccount& who, testnet::Fields fields = {}) {
    const auto route = server_.route(path);
    if (!route || !route->handler) {
      ADD_FAILURE() << "no handler of " << path;
      return Json::Value();
    }
    testnet::RecordedRequest request;
    request.queryFields = {{"login_uid", who.uid}, {"login_token", who.loginToken}};
    request.queryFields.insert(request.queryFields.end(), fields.begin(), fields.end());
    return plat::json::parse(route->handler(request).body).value_or(Json::Value());
  }
  const testnet::LocalAccount& account(const std::string& uid) const {
    for (const auto& a : content_.accounts()) {
      if (a.uid == uid) return a;
    }
    ADD_FAILURE() << "no seeded account " << uid;
    return content_.accounts().front();
  }
  LocalContent content_;
  std::unique_ptr<testnet::FeedService> feed_;
};

// Content made by the test, with one thing wrong each time.
class BrokenLocalContent : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = nettest::makeTempFolder("tavolen-local-content");
    write("answers/liveapi/base/report/device.json", R"({"answer": {"code": 0, "msg": "", "content": {}}})");
    write("seed/accounts.json", R"({"accounts": [)" + accountText("100001", "1100001") + "]}");
    write("seed/courses.json", R"({"courses": [{"record_id": "300001", "teacher_uid": "100001"}]})");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void write(const std::string& relative, const std::string& text) {
    nettest::writeFile(folder_ / relative, text);
  }
  static std::string accountText(const std::string& uid, const std::string& tinyId) {
    return R"({"uid": ")" + uid + R"(", "login_token": "t", "im_identifier": ")" + uid +
           R"(", "im_user_sig": "s", "im_tiny_id": )" + tinyId + R"(, "profile": {}})";
  }
  std::filesystem::path folder_;
};

// The envelope of an answer that came with status 200 and a "code".
inline Json::Value answerOf(const Fetched& fetched) {
  EXPECT_EQ(fetched.status, 200) << fetched.body;
  auto parsed = plat::json::parse(fetched.body);
  EXPECT_TRUE(parsed && parsed->isMember("code")) << fetched.body;
  return parsed ? *parsed : Json::Value();
}

inline std::map<std::string, std::string> signedIn(const testnet::LocalAccount& a, std::map<std::string, std::string> fields) {
  fields["login_uid"] = a.uid;
  fields["login_token"] = a.loginToken;
  return fields;
}

inline std::vector<std::string> idsOf(const Json::Value& list, const char* key) {
  std::vector<std::string> ids;
  for (const Json::Value& item : list) ids.push_back(item[key].asString());
  return ids;
}

}  // namespace localcontenttest
