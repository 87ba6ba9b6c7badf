// The local server set's content: the project's folder reads and is served
// as the application server would answer (no notes, signatures checked as
// each answer says), broken content is refused with the file named, the
// seeded data stays across a restart, and the account handler answers by
// who asks.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/HttpRequest.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/RequestSignature.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/platform/net/NetTestSupport.h"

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
  }
  // GET of `path` with `params`, signed with the build's key when `sign`.
  Fetched get(const std::string& path, std::map<std::string, std::string> params, bool sign = true) {
    const auto& settings = plat::BuildSettings::shared();
    std::string query;
    if (sign) {
      params["qrzt_ct"] = "1767225600";
      params["platform"] = "1";
      params["version"] = "1.0.0";
      testnet::RequestSignature signature(settings.string("appServer.appKey"),
                                          settings.string("appServer.signSecret"));
      const std::string sig = signature.sign(params);
      params["appkey"] = signature.appKey();
      params["sign"] = sig;
    }
    for (const auto& [key, value] : params) {
      query += (query.empty() ? "?" : "&") + key + "=" + plat::text::addPercentEscapes(value);
    }
    auto request = plat::net::HttpRequest::requestWithURL(url(path + query));
    Fetched fetched;
    request->setCompletionBlock([&](plat::net::HttpRequest& r) {
      fetched.done = true;
      fetched.status = r.responseStatusCode();
      fetched.body = r.responseString();
    });
    request->setFailedBlock([&](plat::net::HttpRequest&) { fetched.done = true; });
    request->startAsynchronous();
    EXPECT_TRUE(runUntil([&] { return fetched.done; }));
    return fetched;
  }
  static Json::Value envelope(const Fetched& fetched) {
    auto parsed = plat::json::parse(fetched.body);
    return parsed ? *parsed : Json::Value();
  }
  const testnet::LocalAccount& account(const std::string& uid) const {
    for (const auto& a : content_.accounts()) {
      if (a.uid == uid) return a;
    }
    ADD_FAILURE() << "no seeded account " << uid;
    return content_.accounts().front();
  }
  LocalContent content_;
};

TEST_F(LocalContentServed, TheProjectsAnswersAreServedWithoutTheirNotes) {
  ASSERT_FALSE(content_.answers().empty());
  for (const auto& answer : content_.answers()) {
    EXPECT_EQ(answer.route.answer.body.find("_comment"), std::string::npos) << answer.path;
    const Fetched fetched = get(answer.path, {}, answer.route.requireSignature);
    EXPECT_EQ(fetched.status, answer.route.answer.status) << answer.path;
    EXPECT_EQ(fetched.body, answer.route.answer.body) << answer.path;
    ASSERT_TRUE(plat::json::parse(fetched.body)) << answer.path << ": " << fetched.body;
  }
  // The server configuration keeps the application on its ordinary road.
  const Fetched config = get("/liveapi/base/getServerConfig", {});
  const Json::Value content = envelope(config)["content"];
  EXPECT_EQ(envelope(config)["code"].asInt(), 0);
  EXPECT_EQ(content["version_status"].asInt(), 0) << "no update alert";
  EXPECT_EQ(content["latest_version"].asString(),
            plat::BuildSettings::shared().string("bundle.CFBundleShortVersionString"));
  EXPECT_FALSE(content.isMember("_comment"));
}

TEST_F(LocalContentServed, SignedAnswersRefuseAnUnsignedRequest) {
  size_t signedAnswers = 0;
  for (const auto& answer : content_.answers()) {
    if (!answer.route.requireSignature) continue;
    ++signedAnswers;
    EXPECT_EQ(get(answer.path, {}, false).status, testnet::kSignatureRefusedStatus) << answer.path;
  }
  EXPECT_GT(signedAnswers, 0u);
}

TEST_F(LocalContentServed, TheBasicInformationAnswersByWhoAsks) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  struct Case {
    const char* what;
    std::map<std::string, std::string> params;
    int code;
    const char* nickname;  // of the answered record; nullptr: no record
  };
  const Case cases[] = {
      {"the signed-in user's own record", {{"login_uid", student.uid}, {"login_token", student.loginToken}},
       0, "Mia Chen"},
      {"another user's record",
       {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"target_uid", teacher.uid}},
       0, "Daniel Brooks"},
      {"a guest asking for a teacher", {{"target_uid", teacher.uid}}, 0, "Daniel Brooks"},
      {"a token of another account",
       {{"login_uid", student.uid}, {"login_token", teacher.loginToken}},
       testnet::kLocalSignedOutCode, nullptr},
      {"a token cut short",
       {{"login_uid", student.uid}, {"login_token", student.loginToken.substr(1)}},
       testnet::kLocalSignedOutCode, nullptr},
      {"no token", {{"login_uid", student.uid}, {"target_uid", teacher.uid}},
       testnet::kLocalSignedOutCode, nullptr},
      {"a signed-in uid the server does not know",
       {{"login_uid", "999999"}, {"login_token", student.loginToken}},
       testnet::kLocalSignedOutCode, nullptr},
      {"an unknown target",
       {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"target_uid", "999999"}},
       testnet::kLocalNoSuchUserCode, nullptr},
      {"nobody named", {}, testnet::kLocalNoSuchUserCode, nullptr},
  };
  for (const Case& c : cases) {
    const Fetched fetched = get("/liveapi/account/info/getBasic", c.params);
    EXPECT_EQ(fetched.status, 200) << c.what;
    const Json::Value answer = envelope(fetched);
    EXPECT_EQ(answer["code"].asInt(), c.code) << c.what << ": " << fetched.body;
    if (c.nickname) {
      EXPECT_EQ(answer["content"]["nickname"].asString(), c.nickname) << c.what;
      EXPECT_EQ(answer["content"]["uid"].asString(),
                c.params.count("target_uid") ? c.params.at("target_uid") : c.params.at("login_uid"))
          << c.what;
    } else {
      EXPECT_TRUE(answer["content"].isNull()) << c.what;
    }
    // No answer ever carries an account's credentials.
    for (const auto& a : content_.accounts()) {
      EXPECT_EQ(fetched.body.find(a.loginToken), std::string::npos) << c.what;
      EXPECT_EQ(fetched.body.find(a.imUserSig), std::string::npos) << c.what;
    }
  }
}

TEST_F(LocalContentServed, TheHandlerTakesPrecedenceOverAnAnswerOfItsPath) {
  // Content that also held a fixed answer for the handler's path.
  server_.setAnswer("/liveapi/account/info/getBasic",
                    testnet::Answer::envelope(0, "", Json::Value("fixed")));
  std::string error;
  ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
  const auto& student = account("100001");
  const Json::Value answer = envelope(get(
      "/liveapi/account/info/getBasic", {{"login_uid", student.uid}, {"login_token", student.loginToken}}));
  EXPECT_EQ(answer["content"]["nickname"].asString(), "Mia Chen");
}

TEST(LocalContentSeedTest, SeededDataStaysAcrossARestartAndIsNotDoubled) {
  const auto folder = nettest::makeTempFolder("tavolen-local-seed");
  LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(LocalContent::defaultFolder(), &error)) << error;
  ASSERT_FALSE(content.courses().empty());
  testnet::AppServerOptions options;
  options.dataFile = (folder / "appserver.sqlite").string();
  for (int start = 0; start < 2; ++start) {
    testnet::AppServer server;
    ASSERT_TRUE(server.start(options, &error)) << error;
    if (start == 0) {
      ASSERT_TRUE(content.applyTo(server, &error)) << error;
      // What the server writes itself is no seeded row.
      testnet::LocalAccount joined;
      joined.uid = "100077";
      joined.loginToken = "t";
      joined.imIdentifier = "100077";
      joined.imUserSig = "s";
      joined.imTinyId = 1100077;
      ASSERT_TRUE(testnet::LocalData(server.store()).putAccount(joined, &error)) << error;
    } else {
      // The second start reads what the first stored, then seeds again.
      EXPECT_TRUE(testnet::LocalData(server.store()).account("100001"));
      ASSERT_TRUE(content.applyTo(server, &error)) << error;
    }
    testnet::LocalData data(server.store());
    const auto student = data.account("100001");
    ASSERT_TRUE(student);
    EXPECT_EQ(student->loginToken, content.accounts().front().loginToken);
    EXPECT_EQ(student->imTinyId, content.accounts().front().imTinyId);
    EXPECT_EQ(student->profile["nickname"].asString(), "Mia Chen");
    EXPECT_FALSE(student->profile.isMember("_comment"));
    EXPECT_TRUE(data.account("100077")) << "start " << start;
    const auto courses = data.courses();
    ASSERT_EQ(courses.size(), content.courses().size()) << "start " << start;
    EXPECT_EQ(courses.front().record["title"].asString(),
              content.courses().front().record["title"].asString());
    server.stop();
  }
  std::filesystem::remove_all(folder);
}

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

TEST_F(BrokenLocalContent, ContentThatDoesNotReadIsRefusedNamingItsFile) {
  {
    LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(folder_.string(), &error)) << "the fixture itself reads: " << error;
    ASSERT_EQ(content.answers().size(), 1u);
    EXPECT_EQ(content.answers()[0].path, "/liveapi/base/report/device");
  }
  struct Case {
    const char* file;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"answers/liveapi/base/report/device.json", "{\"answer\": ", "not a JSON object"},
      {"answers/liveapi/base/report/device.json", R"({"content": {}})", "no \"answer\""},
      {"answers/liveapi/base/report/device.json", R"({"answer": "text"})", "no \"answer\""},
      {"answers/liveapi/base/report/device.json", R"({"answer": {}, "status": 42})", "not an HTTP status"},
      {"answers/liveapi/base/report/device.json", R"({"answer": {}, "signed": "no"})", "not true or false"},
      {"seed/accounts.json", R"({"users": []})", "no \"accounts\" array"},
      {"seed/accounts.json", R"({"accounts": [{"uid": "100001"}]})", "needs uid, login_token"},
      {"seed/accounts.json",
       R"({"accounts": [)" + accountText("100001", "0") + "]}", "needs uid, login_token"},
      {"seed/accounts.json",
       R"({"accounts": [)" + accountText("100001", "1") + "," + accountText("100001", "2") + "]}",
       "used twice"},
      {"seed/accounts.json",
       R"({"accounts": [)" + accountText("100001", "1") + "," + accountText("100002", "1") + "]}",
       "used twice"},
      {"seed/courses.json", R"({"courses": [{"record_id": "300001"}]})", "needs record_id and teacher_uid"},
      {"seed/courses.json", R"({"courses": [{"record_id": "300001", "teacher_uid": "200009"}]})",
       "is no seeded account"},
      {"seed/groups.json", R"({"group": []})", "no \"groups\" array"},
      {"seed/groups.json", R"({"groups": [{"group_id": "@TGS#1", "owner_uid": "100001", "members": []}]})",
       "needs group_id, owner_uid, record and members"},
      {"seed/groups.json", R"({"groups": [{"group_id": "@TGS#1", "owner_uid": "200009", "record": {}, "members": []}]})",
       "is no seeded account"},
      {"seed/groups.json",
       R"({"groups": [{"group_id": "@TGS#1", "owner_uid": "100001", "record": {}, "members": [{"uid": "100001"}]}]})",
       "each member needs"},
      {"seed/im.json", R"({"chat_rooms": []})", "needs \"chat_rooms\" and \"friends\""},
      {"seed/im.json", R"({"chat_rooms": [{"group_id": "@TGS#3", "type": "Public", "name": "R", "owner_uid": "100001", "members": ["200009"]}], "friends": []})",
       "chat room 0"},
      {"seed/im.json", R"({"chat_rooms": [], "friends": [["100001"]]})", "friendship 0"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(folder_.string(), &error)) << error;
    write(c.file, c.text);
    EXPECT_FALSE(content.load(folder_.string(), &error)) << c.text;
    EXPECT_NE(error.find((folder_ / c.file).string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(content.answers().size(), 1u) << "the content read before stays";
    EXPECT_EQ(content.accounts().size(), 1u) << "the content read before stays";
  }
}

TEST_F(LocalContentServed, TheTopUpAnswersOnlyASignedInUser) {
  const auto& student = account("100001");
  const char* path = "/liveapi//bank/account/addBalance";
  const Json::Value done = envelope(get(
      path, {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"amount", "1000000"}}));
  EXPECT_EQ(done["code"].asInt(), 0);
  EXPECT_EQ(done["content"]["amount"].asString(), "1000000");
  EXPECT_EQ(envelope(get(path, {{"amount", "5"}}))["code"].asInt(), testnet::kLocalSignedOutCode);
  EXPECT_EQ(envelope(get(path, {{"login_uid", student.uid}, {"login_token", "wrong"}, {"amount", "5"}}))["code"].asInt(),
            testnet::kLocalSignedOutCode);
}

TEST_F(LocalContentServed, TheRelatedUsersArePagedFromTheSeededAccounts) {
  const auto& student = account("100001");
  auto teachers = [&](const char* count, const char* size) {
    return envelope(get("/liveapi/v3/discovery/loadLabelTeacher",
                        {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"label_id", "11"},
                         {"parent_label_id", "1"}, {"page_size", size}, {"current_count", count}}));
  };
  const Json::Value first = teachers("0", "20");
  EXPECT_EQ(first["code"].asInt(), 0);
  ASSERT_EQ(first["content"].size(), 3u) << "every seeded teacher";
  EXPECT_EQ(first["content"][0]["uid"].asString(), "200001");
  EXPECT_EQ(first["content"][0]["label"].asString(), "Speaking,Pronunciation");
  EXPECT_EQ(first["content"][0]["isNoticed"].asString(), "0");
  const Json::Value later = teachers("2", "20");
  ASSERT_EQ(later["content"].size(), 1u) << "after the rows shown";
  EXPECT_EQ(later["content"][0]["uid"].asString(), "200003");
  EXPECT_EQ(teachers("3", "20")["content"].size(), 0u);
  EXPECT_EQ(teachers("0", "2")["content"].size(), 2u);

  auto search = [&](const char* text, const char* count) {
    return envelope(get("/liveapi//v3/discovery/search",
                        {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"content", text},
                         {"user_count", count}, {"user_page_size", "20"}, {"dynamic_page_size", "0"},
                         {"last_update_time", ""}}));
  };
  const Json::Value grace = search("GRACE", "0");
  ASSERT_EQ(grace["content"]["userList"].size(), 1u) << "in any case";
  EXPECT_EQ(grace["content"]["userList"][0]["nickname"].asString(), "Grace Miller");
  EXPECT_TRUE(grace["content"]["dynamicList"].isArray());
  EXPECT_EQ(search("", "0")["content"]["userList"].size(), 4u) << "an empty text matches everyone";
  EXPECT_EQ(search("", "3")["content"]["userList"].size(), 1u);
  EXPECT_EQ(search("nobody", "0")["content"]["userList"].size(), 0u);
  EXPECT_EQ(envelope(get("/liveapi//v3/discovery/search", {{"login_uid", student.uid}, {"login_token", "wrong"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode);
}

// ---- Super-student groups, notices and the word lists ----

TEST_F(LocalContentServed, TheSeededGroupIsListedToItsPeopleWithItsMembers) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  const auto& stranger = account("200002");
  auto signedIn = [](const testnet::LocalAccount& a, std::map<std::string, std::string> more = {}) {
    more["login_uid"] = a.uid;
    more["login_token"] = a.loginToken;
    return more;
  };
  struct ListCase {
    const char* who;
    std::map<std::string, std::string> params;
    size_t groups;
  };
  const ListCase lists[] = {
      {"a member", signedIn(student), 1},
      {"the owner", signedIn(teacher), 1},
      {"someone else", signedIn(stranger), 0},
      {"someone else asking for the owner", signedIn(stranger, {{"target_uid", teacher.uid}}), 1},
  };
  for (const ListCase& c : lists) {
    const Json::Value answer = envelope(get("/liveapi/superstudent/group/getList", c.params));
    EXPECT_EQ(answer["code"].asInt(), 0) << c.who;
    ASSERT_EQ(answer["content"].size(), c.groups) << c.who;
  }
  EXPECT_EQ(envelope(get("/liveapi/superstudent/group/getList", {{"login_uid", student.uid}, {"login_token", "x"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode);

  const Json::Value group = envelope(get("/liveapi/superstudent/group/getList", signedIn(student)))["content"][0];
  EXPECT_EQ(group["group_id"].asString(), "@TGS#2000011");
  EXPECT_EQ(group["name"].asString(), "Speaking Club");
  EXPECT_EQ(group["uid"].asString(), teacher.uid);
  EXPECT_EQ(group["nickname"].asString(), "Daniel Brooks");
  EXPECT_EQ(group["group_number_count"].asInt(), 1);
  EXPECT_EQ(group["group_number_list"][0]["uid"].asString(), student.uid);
  EXPECT_EQ(group["group_number_list"][0]["nickname"].asString(), "Mia Chen");
  EXPECT_FALSE(group["is_expired"].asBool());

  const Json::Value info =
      envelope(get("/liveapi/superstudent/group/getInfo", signedIn(student, {{"group_id", "@TGS#2000011"}})));
  EXPECT_EQ(info["content"]["notification"].asString(), group["notification"].asString());
  EXPECT_EQ(envelope(get("/liveapi/superstudent/group/getInfo", signedIn(student, {{"group_id", "@TGS#9"}})))["code"]
                .asInt(),
            testnet::kLocalNoSuchGroupCode);

  auto members = [&](const char* cursor) {
    return envelope(get("/liveapi/superstudent/group/getGroupNumberList",
                        signedIn(student, {{"group_id", "@TGS#2000011"}, {"create_time", cursor}, {"page_size", "50"}})));
  };
  const Json::Value first = members("-1");
  ASSERT_EQ(first["content"].size(), 1u);
  EXPECT_EQ(first["content"][0]["uid"].asString(), student.uid);
  const std::string joined = first["content"][0]["create_time"].asString();
  EXPECT_EQ(members(joined.c_str())["content"].size(), 0u) << "no member joined after the last one";
}

TEST_F(LocalContentServed, OnlyTheOwnerChangesTheGroupAndTheChangeOutlivesARestart) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  auto modify = [&](const testnet::LocalAccount& who, std::map<std::string, std::string> fields) {
    fields["login_uid"] = who.uid;
    fields["login_token"] = who.loginToken;
    fields["owner_uid"] = who.uid;
    return envelope(get("/liveapi/superstudent/group/modifyInfo", fields))["code"].asInt();
  };
  EXPECT_EQ(modify(student, {{"group_id", "@TGS#2000011"}, {"name", "Mine"}}), testnet::kLocalNotGroupOwnerCode);
  EXPECT_EQ(modify(teacher, {{"group_id", "@TGS#9"}, {"name", "Nowhere"}}), testnet::kLocalNoSuchGroupCode);
  EXPECT_EQ(modify(teacher, {{"group_id", "@TGS#2000011"}, {"name", "Reading  club"}}), 0);
  EXPECT_EQ(modify(teacher, {{"group_id", "@TGS#2000011"}, {"notification", ""}}), 0);
  EXPECT_EQ(envelope(get("/liveapi/superstudent/group/modifyInfo", {{"group_id", "@TGS#2000011"}, {"name", "Guest"}}))["code"]
                .asInt(),
            testnet::kLocalNotGroupOwnerCode);
  auto shown = [&] {
    return envelope(get("/liveapi/superstudent/group/getInfo", {{"login_uid", student.uid},
                                                                 {"login_token", student.loginToken},
                                                                 {"group_id", "@TGS#2000011"}}))["content"];
  };
  EXPECT_EQ(shown()["name"].asString(), "Reading  club");
  EXPECT_EQ(shown()["notification"].asString(), "");
  // A new start seeds the groups again; the owner's changes stay.
  std::string error;
  ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
  EXPECT_EQ(shown()["name"].asString(), "Reading  club");
  EXPECT_EQ(shown()["introduction"].asString(), "Daniel's super students: an hour of conversation each week.");
}

TEST_F(LocalContentServed, TheNoticesArePagedByTheCreateTimeOfTheLastOneHeld) {
  const auto& student = account("100001");
  auto page = [&](const std::string& cursor, const char* size) {
    return envelope(get("/liveapi/im/busiNotify/load", {{"login_uid", student.uid},
                                                        {"login_token", student.loginToken},
                                                        {"create_time", cursor},
                                                        {"page_size", size}}))["content"];
  };
  const Json::Value first = page("-1", "20");
  ASSERT_EQ(first.size(), 20u);
  std::set<int> types;
  for (Json::ArrayIndex i = 0; i < first.size(); ++i) {
    types.insert(first[i]["type"].asInt());
    if (i > 0) {
      EXPECT_LT(std::stod(first[i]["create_time"].asString()), std::stod(first[i - 1]["create_time"].asString()))
          << "newest first";
    }
  }
  EXPECT_GE(types.size(), 8u) << "notices of several types";
  const Json::Value second = page(first[19]["create_time"].asString(), "20");
  ASSERT_GT(second.size(), 0u);
  ASSERT_LT(second.size(), 20u) << "a short page ends the list";
  EXPECT_LT(std::stod(second[0]["create_time"].asString()), std::stod(first[19]["create_time"].asString()));
  EXPECT_EQ(page(second[second.size() - 1]["create_time"].asString(), "20").size(), 0u);
  EXPECT_EQ(page("-1", "5").size(), 5u);
}

TEST_F(LocalContentServed, TheWordListsHoldBothLanguages) {
  const Json::Value lists = envelope(get("/liveapi/im/sensitiveWord/v2/getList", {}))["content"];
  for (const char* key : {"cn", "en"}) {
    ASSERT_TRUE(lists[key].isArray()) << key;
    EXPECT_GT(lists[key].size(), 0u) << key;
    for (const Json::Value& word : lists[key]) EXPECT_TRUE(word.isString() && !word.asString().empty()) << key;
  }
}

}  // namespace localcontenttest
