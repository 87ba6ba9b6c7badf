// The one-to-one manager's lesson requests against the loopback
// application server: the record binding hands on every reply and drops
// failures; the usage report hands replies and failures on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/viewcontroller/live/AVpair/OneToOneMgr.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace onetoonemgrtest {

// These tests drive the shared manager against a scripted server. Each test sets the answer for
// one endpoint, makes the call, runs the loop until a callback has stored its value, and then
// reads back the request the server recorded. SetUp signs in first, because the requests are
// expected to carry that uid and token as login_uid and login_token.
class OneToOneMgrTest : public apptest::LoopbackClientTest {
 protected:
  void SetUp() override {
    apptest::LoopbackClientTest::SetUp();
    apptest::signIn("5001", "tok-5001");
  }
  // Replies with a well-formed envelope whose data is an empty object, so a non-zero code still
  // counts as a reply.
  void answer(const std::string& api, int code, const std::string& msg) {
    server_.setAnswer("/liveapi/" + api, testnet::Answer::envelope(code, msg, Json::Value(Json::objectValue)));
  }
  // Plain text with status 500 makes the request itself fail, leaving no envelope code to read.
  void fail(const std::string& api) { server_.setAnswer("/liveapi/" + api, testnet::Answer::text(500, "down")); }
  // Empty when the endpoint was not called, so callers assert before dereferencing. The result is
  // a copy because the list it comes from is local.
  std::optional<testnet::RecordedRequest> last(const std::string& api) const {
    const auto found = requestsTo("/liveapi/" + api);
    if (found.empty()) return std::nullopt;
    return found.back();
  }
};

TEST_F(OneToOneMgrTest, TheRecordUpdateHandsOnEveryReplyAndDropsFailures) {
  std::optional<Json::Value> reply;
  for (int code : {0, 7}) {
    // Without this, the second round's wait would end at once on the reply to code 0.
    reply.reset();
    answer(kRecordUpdateApi, code, "code " + std::to_string(code));
    OneToOneMgr::sharedInstance().updateRecord("r-9", "@TGS#g", [&](const Json::Value& r) { reply = r; });
    ASSERT_TRUE(runUntil([&] { return reply.has_value(); })) << code;
    EXPECT_EQ((*reply)["code"].asInt(), code);
    EXPECT_EQ((*reply)["msg"].asString(), "code " + std::to_string(code));
  }
  const auto sent = last(kRecordUpdateApi);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->method, "GET");
  EXPECT_EQ(sent->field("record_id"), std::optional<std::string>("r-9"));
  EXPECT_EQ(sent->field("im_room_id"), std::optional<std::string>("@TGS#g"));
  EXPECT_EQ(sent->field("login_uid"), std::optional<std::string>("5001"));
  EXPECT_EQ(sent->field("login_token"), std::optional<std::string>("tok-5001"));

  fail(kRecordUpdateApi);
  reply.reset();
  OneToOneMgr::sharedInstance().updateRecord("r-9", "@TGS#g", [&](const Json::Value& r) { reply = r; });
  // Two requests came from the loop and this is the third. The wait watches the server because no
  // callback is expected.
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi/" + std::string(kRecordUpdateApi)).size() == 3; }));
  // Gives a stray callback time to arrive before its absence is checked.
  settle();
  EXPECT_FALSE(reply) << "a failed request reaches nothing";
}

TEST_F(OneToOneMgrTest, TheReportSendsTheRecordAndHandsOnRepliesAndFailures) {
  std::optional<Json::Value> reply;
  std::optional<std::string> failure;
  answer(kRecordReportApi, 306, "no money");
  OneToOneMgr::sharedInstance().recordReport(
      "r-12", [&](const Json::Value& r) { reply = r; }, [&](const std::string& t) { failure = t; });
  // Waiting for either callback lets a wrong one end the wait, and the checks below then tell
  // which it was.
  ASSERT_TRUE(runUntil([&] { return reply || failure; }));
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["code"].asInt(), 306) << "the lesson room reads the code";
  EXPECT_FALSE(failure);
  const auto sent = last(kRecordReportApi);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("record_id"), std::optional<std::string>("r-12"));
  EXPECT_EQ(sent->field("login_uid"), std::optional<std::string>("5001"));
  EXPECT_EQ(sent->field("login_token"), std::optional<std::string>("tok-5001"));

  fail(kRecordReportApi);
  // The failure text was just checked to be empty, so clearing the reply is enough for the next
  // wait.
  reply.reset();
  OneToOneMgr::sharedInstance().recordReport(
      "r-12", [&](const Json::Value& r) { reply = r; }, [&](const std::string& t) { failure = t; });
  ASSERT_TRUE(runUntil([&] { return reply || failure; }));
  EXPECT_FALSE(reply);
  EXPECT_TRUE(failure) << "the request failed";
}

}  // namespace onetoonemgrtest
