// The local server set's content: the project's folder reads and is served
// as the application server would answer (no notes, signatures checked as
// each answer says), broken content is refused with the file named, the
// seeded data stays across a restart, and the account handler answers by
// who asks; the feed's and the notes' handlers answer from the seed, and
// the files the seed names are served.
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

// The outcome of one request, filled in by fetch(). The status keeps its 0 when the request fails
// before an answer comes, and since no HTTP answer has that status, a caller's comparison with 200
// or 404 also catches a failed connection.
struct Fetched {
  bool done = false;
  int status = 0;
  std::string body;
};

// A loopback server with the project's content applied.
class LocalContentServed : public nettest::LoopbackTest {
 protected:
  // The steps depend on each other: the base gives server_ and folder_, load() fills content_ from
  // the project's folder, and applyTo() hands that content to the server. An ASSERT that fails
  // here ends SetUp, and the test framework then skips the test's body, so a test never runs
  // against a server without its content.
  void SetUp() override {
    LoopbackTest::SetUp();
    std::string error;
    ASSERT_TRUE(content_.load(LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    // As the host serves it: the feed service after the content.
    feed_ = std::make_unique<testnet::FeedService>(server_);
    // The service gets a folder of its own inside the test's folder. What is uploaded lands below
    // it, which is why the voice test looks for its files under folder_ / "feed/user/audio".
    ASSERT_TRUE(feed_->install((folder_ / "feed").string(), &error)) << error;
  }
  // Runs in this order so that the feed service, which was built on server_ and installed into it,
  // still exists during the base's own tear down. Releasing feed_ first would leave the base
  // working with a server whose service is already gone.
  void TearDown() override {
    LoopbackTest::TearDown();
    feed_.reset();
  }
  // Turns plain fields into the fields of a signed request, in place. Values a caller already set
  // under one of these names are overwritten. A field added to the request after this call is not
  // covered by the signature, which upload() and the multi-file tests use on purpose for the kinds
  // and names of their files.
  static void signFields(std::map<std::string, std::string>& params) {
    const auto& settings = plat::BuildSettings::shared();
    // A constant, so that the same fields give the same signature from one run to the next.
    params["qrzt_ct"] = "1767225600";
    params["platform"] = "1";
    params["version"] = "1.0.0";
    testnet::RequestSignature signature(settings.string("appServer.appKey"), settings.string("appServer.signSecret"));
    // Computed while the map holds neither "appkey" nor "sign". Inserting either one above this
    // line would change the map that is handed to sign() and with it the signature.
    const std::string sig = signature.sign(params);
    params["appkey"] = signature.appKey();
    params["sign"] = sig;
  }
  // GET of `path` with `params`, signed with the build's key when `sign`.
  Fetched get(const std::string& path, std::map<std::string, std::string> params, bool sign = true) {
    // The map is taken by value, so the signature fields added below do not reach the caller, who
    // can use the same fields for several requests. Iterating a std::map also puts the query's
    // fields in the order of their keys.
    std::string query;
    // Signing has to come before the query is built, or the added fields would not be sent. It
    // works on the raw values; the percent escapes are put in only as the text of the query is
    // made.
    if (sign) signFields(params);
    for (const auto& [key, value] : params) {
      // The first field finds an empty query and gets "?", later ones get "&": {a: 1, b: 2}
      // becomes "?a=1&b=2". Just the value is escaped, so the keys have to be names that need no
      // escape.
      query += (query.empty() ? "?" : "&") + key + "=" + plat::text::addPercentEscapes(value);
    }
    // The pointer returned by requestWithURL is a temporary that lives until the end of this whole
    // expression. That is long enough, because fetch() waits for the request to end before it
    // returns.
    return fetch(*plat::net::HttpRequest::requestWithURL(url(path + query)));
  }
  // A signed multipart POST of `params` with one file part named
  // `fileName`, its kind and name in the unsigned "types" and "filenames"
  // fields, as the application uploads.
  Fetched upload(const std::string& path, std::map<std::string, std::string> params, const std::string& fileName,
                 const std::string& bytes) {
    // Signs before "types" and "filenames" are set further down, which is what leaves those two
    // outside the signature.
    signFields(params);
    auto request = plat::net::HttpFormRequest::requestWithURL(url(path));
    for (const auto& [key, value] : params) request->setPostValue(key, value);
    request->setPostValue("types", "aac");
    request->setPostValue("filenames", fileName);
    // Built from the iterators and not from a C string, so that recordings holding zero bytes are
    // sent at their full length. The same name goes into the part and into "filenames".
    request->addData(std::vector<uint8_t>(bytes.begin(), bytes.end()), fileName, "audio/aac", "files");
    return fetch(*request);
  }
  // Runs the request to its end.
  Fetched fetch(plat::net::HttpRequest& request) {
    // The two blocks below write into this local by reference, so the wait for done has to come
    // before the return.
    Fetched fetched;
    request.setCompletionBlock([&](plat::net::HttpRequest& r) {
      fetched.done = true;
      fetched.status = r.responseStatusCode();
      fetched.body = r.responseString();
    });
    // A failure sets nothing but done. That ends the wait at once, and the status of 0 then tells
    // the caller what happened, where a missing block would leave the test waiting for its time
    // limit.
    request.setFailedBlock([&](plat::net::HttpRequest&) { fetched.done = true; });
    request.startAsynchronous();
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(runUntil([&] { return fetched.done; }));
    return fetched;
  }
  // Reads a body without judging it. A body that is no JSON becomes a null value, whose members
  // are null as well and whose asInt() is 0, so a comparison of the code with 0 says little by
  // itself. answerOf(), further down, additionally expects status 200 and a "code" member.
  static Json::Value envelope(const Fetched& fetched) {
    auto parsed = plat::json::parse(fetched.body);
    return parsed ? *parsed : Json::Value();
  }
  // Finds a seeded account by its uid with a linear search and returns a reference into content_.
  // The reference stays good as long as content_ is not loaded again.
  const testnet::LocalAccount& account(const std::string& uid) const {
    for (const auto& a : content_.accounts()) {
      if (a.uid == uid) return a;
    }
    // A function returning a reference has to return something, so an unknown uid records a
    // failure and hands back the first account. The test goes on with that account and is reported
    // as failed. This needs at least one seeded account to exist.
    ADD_FAILURE() << "no seeded account " << uid;
    return content_.accounts().front();
  }
  // Stays loaded for the whole test: the tests compare what the server answers with what was read
  // here, and call applyTo() again on it to play a further start.
  LocalContent content_;
  // Held by pointer because it can be made only once SetUp has a server to give it, and so that
  // TearDown can choose the moment of its release.
  std::unique_ptr<testnet::FeedService> feed_;
};

// Compares every answer of the content with what the server gives for its path, byte for byte. Two
// kinds of key are meant for whoever edits the files and must not reach the application: the
// "_comment" notes and the moment the file's times were written for.
TEST_F(LocalContentServed, TheProjectsAnswersAreServedWithoutTheirNotes) {
  ASSERT_FALSE(content_.answers().empty());
  for (const auto& answer : content_.answers()) {
    EXPECT_EQ(answer.route.answer.body.find("_comment"), std::string::npos) << answer.path;
    EXPECT_EQ(answer.route.answer.body.find(testnet::seedtime::kSeededAtKey), std::string::npos) << answer.path;
    // An answer a local handler gives from the seeded data instead is
    // checked with its handler.
    const auto served = server_.route(answer.path);
    // A path that is now answered from the seeded data no longer carries the body of its file, so
    // comparing the two would say nothing. Such a path is passed over here and has tests of its
    // own below.
    if (!served || served->answer.body != answer.route.answer.body) continue;
    // Signs the request exactly when the answer asks for it. An answer marked as unsigned is
    // thereby shown to be served without any signature.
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
  // The version told by the server and the one in the build's settings must agree. Raising one
  // without the other makes this fail before the application would ever notice a difference.
  EXPECT_EQ(content["latest_version"].asString(),
            plat::BuildSettings::shared().string("bundle.CFBundleShortVersionString"));
  EXPECT_FALSE(content.isMember("_comment"));
}

// Asks each signed path once without a signature. Unlike the test above, it does not pass over the
// paths answered by a handler, so a handler that takes over a signed answer has to keep the check
// of the signature.
TEST_F(LocalContentServed, SignedAnswersRefuseAnUnsignedRequest) {
  size_t signedAnswers = 0;
  for (const auto& answer : content_.answers()) {
    if (!answer.route.requireSignature) continue;
    ++signedAnswers;
    EXPECT_EQ(get(answer.path, {}, false).status, testnet::kSignatureRefusedStatus) << answer.path;
  }
  // Without this count the loop would also pass on content in which no answer asks for a
  // signature.
  EXPECT_GT(signedAnswers, 0u);
}

// Runs one table of askers and targets against the handler. The rule it pins down is that a named
// login_uid must come with that account's own token, while a request that names no login_uid at
// all counts as a guest and may still look at a target.
TEST_F(LocalContentServed, TheBasicInformationAnswersByWhoAsks) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  // One row of the table. The nickname decides which half of the checks applies: with one, the
  // record is compared; with nullptr the content has to be null, not just empty.
  struct Case {
    const char* what;
    std::map<std::string, std::string> params;
    int code;
    const char* nickname;  // of the answered record; nullptr: no record
  };
  // The rows differ from each other by one thing at a time. The shortened token drops its first
  // character and keeps the ending, so comparing ends would not be enough. "no token" asks for the
  // same teacher as the guest does and is refused merely for naming a login_uid without proof.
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
    // A refusal comes with HTTP status 200 too; what went wrong is told by the envelope's code
    // alone.
    EXPECT_EQ(fetched.status, 200) << c.what;
    const Json::Value answer = envelope(fetched);
    EXPECT_EQ(answer["code"].asInt(), c.code) << c.what << ": " << fetched.body;
    if (c.nickname) {
      EXPECT_EQ(answer["content"]["nickname"].asString(), c.nickname) << c.what;
      // The record belongs to the target when one is named and otherwise to the asker.
      // at("login_uid") throws for a row that names neither, but such a row has no nickname and
      // goes to the other branch.
      EXPECT_EQ(answer["content"]["uid"].asString(),
                c.params.count("target_uid") ? c.params.at("target_uid") : c.params.at("login_uid"))
          << c.what;
    } else {
      EXPECT_TRUE(answer["content"].isNull()) << c.what;
    }
    // No answer ever carries an account's credentials.
    for (const auto& a : content_.accounts()) {
      // Searches the raw body, so a credential would be found under any key and at any depth, and
      // does it for the credentials of every seeded account and not just those of the two in the
      // table.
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
  // The content is applied a second time, now on top of the fixed answer set above. The nickname
  // read below can come from the seeded account alone, since the fixed answer's content is a plain
  // text.
  ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
  const auto& student = account("100001");
  const Json::Value answer = envelope(get(
      "/liveapi/account/info/getBasic", {{"login_uid", student.uid}, {"login_token", student.loginToken}}));
  EXPECT_EQ(answer["content"]["nickname"].asString(), "Mia Chen");
}

// Plays two starts of a server on one database file. The first seeds it and adds an account of its
// own; the second finds both, seeds again, and must neither double nor drop a row. It needs no
// running requests, so it works without the loopback fixture.
TEST(LocalContentSeedTest, SeededDataStaysAcrossARestartAndIsNotDoubled) {
  const auto folder = nettest::makeTempFolder("tavolen-local-seed");
  LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(LocalContent::defaultFolder(), &error)) << error;
  ASSERT_FALSE(content.courses().empty());
  testnet::AppServerOptions options;
  // The one thing both starts have in common. The server object is made anew in each round, so
  // whatever the second round finds must have been read from this file.
  options.dataFile = (folder / "appserver.sqlite").string();
  // Round 0 fills an empty store, round 1 meets a filled one. The checks after the branch are the
  // same for both, and their messages carry the round to tell which one failed.
  for (int start = 0; start < 2; ++start) {
    testnet::AppServer server;
    ASSERT_TRUE(server.start(options, &error)) << error;
    if (start == 0) {
      ASSERT_TRUE(content.applyTo(server, &error)) << error;
      // What the server writes itself is no seeded row.
      testnet::LocalAccount joined;
      // An account that appears in no seed file, standing for a user the server itself has added.
      // It fills the fields a stored account has here, with an IM number that differs from the
      // seeded one.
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
    // Compares with the first account of the content, so the student 100001 has to stay the first
    // entry of the seeded accounts.
    EXPECT_EQ(student->loginToken, content.accounts().front().loginToken);
    EXPECT_EQ(student->imTinyId, content.accounts().front().imTinyId);
    EXPECT_EQ(student->profile["nickname"].asString(), "Mia Chen");
    EXPECT_FALSE(student->profile.isMember("_comment"));
    // Seeding again in round 1 must leave alone the rows it does not know. A seeding that emptied
    // the table first would lose this account.
    EXPECT_TRUE(data.account("100077")) << "start " << start;
    const auto courses = data.courses();
    // Seeding twice without recognising its own rows would show up here as a count above that of
    // the content.
    ASSERT_EQ(courses.size(), content.courses().size()) << "start " << start;
    EXPECT_EQ(courses.front().record["title"].asString(),
              content.courses().front().record["title"].asString());
    // Stopped before the next round opens the same file, and before the folder is removed after
    // the last round.
    server.stop();
  }
  std::filesystem::remove_all(folder);
}

// Every start applies the content again: a seeded entry comes once ever,
// so what the users and the server changed since stays (a sign-in's token
// and signature, a profile, a course, a deleted post), as does a row of a
// seeded key that a store made before the seeds were recorded holds.
TEST(LocalContentSeedTest, ASeededEntryComesOnceEverAndKeepsWhatChangedSince) {
  // The folder is made once for both rounds, since the test is about what stays in the store
  // between them.
  const auto folder = nettest::makeTempFolder("tavolen-local-seed-once");
  LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(LocalContent::defaultFolder(), &error)) << error;
  // Points into the content's own list, which is not loaded again while the test runs.
  const testnet::LocalAccount* seededTeacher = nullptr;
  for (const auto& a : content.accounts()) {
    if (a.uid == "200001") seededTeacher = &a;
  }
  ASSERT_TRUE(seededTeacher);
  // A lambda called on the spot, which lets the list of post ids be const. It takes posts alone,
  // as the feed also holds comments, admirations and notes.
  const auto seededPosts = [&] {
    std::vector<std::string> ids;
    for (const auto& item : content.feed()) {
      if (item.kind == testnet::kLocalPostKind) ids.push_back(item.id);
    }
    return ids;
  }();
  // Two posts are needed: the first is deleted by the test, the second shows that its neighbours
  // are untouched.
  ASSERT_GE(seededPosts.size(), 2u);
  ASSERT_FALSE(content.courses().empty());
  const std::string courseId = content.courses().front().recordId;
  testnet::AppServerOptions options;
  options.dataFile = (folder / "appserver.sqlite").string();
  for (int start = 0; start < 2; ++start) {
    // Made anew in each round on the same file, so in round 1 the edits come from the store and
    // from nowhere else.
    testnet::AppServer server;
    ASSERT_TRUE(server.start(options, &error)) << error;
    testnet::LocalData data(server.store());
    if (start == 0) {
      // A store of an earlier version: the teacher's row is there, with a
      // sign-in of its own, but no seeding was recorded.
      ASSERT_TRUE(data.ensureSchema(&error)) << error;
      // A copy of the seeded teacher that differs in its token alone. If seeding replaced the row,
      // the token would go back to the seeded one, and nothing else could explain the change.
      testnet::LocalAccount older = *seededTeacher;
      older.loginToken = "token-of-an-earlier-sign-in";
      ASSERT_TRUE(data.putAccount(older, &error)) << error;
      // The first time the content meets this store. The teacher's row is present but not recorded
      // as seeded, so the seeding has to look at the row itself as well as at its own records.
      ASSERT_TRUE(content.applyTo(server, &error)) << error;
      EXPECT_EQ(data.account("100001")->loginToken, content.accounts().front().loginToken) << "seeded once";
      // Mia signs in, edits her profile; a course changes; a post goes.
      auto mia = data.account("100001");
      ASSERT_TRUE(mia);
      // Three fields of one row are changed because two of them are credentials and one lies
      // inside the profile. Sign-in changes and edits by the user must last alike.
      mia->loginToken = "issued-at-sign-in";
      mia->imUserSig = "signature-issued-later";
      mia->profile["nickname"] = "Mia C.";
      ASSERT_TRUE(data.putAccount(*mia, &error)) << error;
      testnet::LocalCourse course = data.courses().front();
      // Makes sure the course about to be changed is the one whose title is read back later. Both
      // lists are expected to begin with the same course.
      ASSERT_EQ(course.recordId, courseId);
      course.record["title"] = "A title the teacher chose";
      ASSERT_TRUE(data.putCourse(course, &error)) << error;
      // The hard case of the test. A deleted row looks just like one that was never seeded, so
      // looking for the row is not enough; the store has to remember that this entry was given out
      // once.
      ASSERT_TRUE(data.removeFeedItem(testnet::kLocalPostKind, seededPosts[0], &error)) << error;
    }
    // Applied again on the same store (the second start applies it once).
    ASSERT_TRUE(content.applyTo(server, &error)) << error;
    const auto mia = data.account("100001");
    ASSERT_TRUE(mia);
    EXPECT_EQ(mia->loginToken, "issued-at-sign-in") << "start " << start;
    EXPECT_EQ(mia->imUserSig, "signature-issued-later") << "start " << start;
    EXPECT_EQ(mia->profile["nickname"].asString(), "Mia C.") << "start " << start;
    // The teacher keeps the token from before the first seeding, even after the content was
    // applied three times in all: twice in round 0 and once in round 1.
    EXPECT_EQ(data.account("200001")->loginToken, "token-of-an-earlier-sign-in") << "start " << start;
    const auto courses = data.courses();
    ASSERT_EQ(courses.size(), content.courses().size()) << "start " << start;
    EXPECT_EQ(courses.front().record["title"].asString(), "A title the teacher chose") << "start " << start;
    // Checked in both rounds, as the content has been applied again since the deletion in each of
    // them.
    EXPECT_FALSE(data.feedItem(testnet::kLocalPostKind, seededPosts[0])) << "deleted stays deleted, start " << start;
    // The other post is the counter-check: it shows that the first is missing because it was
    // deleted, not because the posts were lost.
    EXPECT_TRUE(data.feedItem(testnet::kLocalPostKind, seededPosts[1])) << "start " << start;
    server.stop();
  }
  std::filesystem::remove_all(folder);
}

// Content made by the test, with one thing wrong each time.
class BrokenLocalContent : public ::testing::Test {
 protected:
  // Writes the smallest content that loads: one answer, one account and one course taught by that
  // account. The files for groups, IM data and the feed are left out, which makes them optional; a
  // test adds one when it wants it wrong.
  void SetUp() override {
    folder_ = nettest::makeTempFolder("tavolen-local-content");
    write("answers/liveapi/base/report/device.json", R"({"answer": {"code": 0, "msg": "", "content": {}}})");
    write("seed/accounts.json", R"({"accounts": [)" + accountText("100001", "1100001") + "]}");
    write("seed/courses.json", R"({"courses": [{"record_id": "300001", "teacher_uid": "100001"}]})");
  }
  // Also called by the tests between their cases, paired with SetUp(), to get rid of whatever the
  // last case wrote.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void write(const std::string& relative, const std::string& text) {
    nettest::writeFile(folder_ / relative, text);
  }
  // Gives one account as JSON text. The tinyId goes in without quotes and so becomes a number: "0"
  // makes an account with the number 0, which a test uses to have it refused. The uid serves as
  // the IM identifier too.
  static std::string accountText(const std::string& uid, const std::string& tinyId) {
    return R"({"uid": ")" + uid + R"(", "login_token": "t", "im_identifier": ")" + uid +
           R"(", "im_user_sig": "s", "im_tiny_id": )" + tinyId + R"(, "profile": {}})";
  }
  std::filesystem::path folder_;
};

TEST_F(BrokenLocalContent, ContentThatDoesNotReadIsRefusedNamingItsFile) {
  {
    // First shows that the untouched fixture loads. Without this a mistake in the fixture would
    // make every case below fail to load for the wrong reason.
    LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(folder_.string(), &error)) << "the fixture itself reads: " << error;
    ASSERT_EQ(content.answers().size(), 1u);
    // The path comes from the file's place in the folder: "answers" and ".json" fall away, so
    // answers/liveapi/base/report/device.json answers at /liveapi/base/report/device.
    EXPECT_EQ(content.answers()[0].path, "/liveapi/base/report/device");
  }
  // One way to break the content: the file to replace or add, its new text, and a part of the
  // message that must come back. The reason is matched as a substring, so the wording around it
  // may change.
  struct Case {
    const char* file;
    std::string text;
    const char* reason;
  };
  // Each row breaks a single file and leaves the others as the fixture wrote them. Several rows
  // are about references across files: a course, a group's owner, a history sender or a talk line
  // that names 200009, which is well formed but no seeded account. For accounts, both a repeated
  // uid and a repeated IM number under two uids are refused.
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
      {"seed/groups.json",
       R"({"groups": [{"group_id": "@TGS#1", "owner_uid": "100001", "record": {}, "members": [], "history": {}}]})",
       "\"history\" is no array"},
      {"seed/groups.json",
       R"({"groups": [{"group_id": "@TGS#1", "owner_uid": "100001", "record": {}, "members": [],)"
       R"( "history": [{"sender": "100001", "text": "hi"}]}]})",
       "each history message needs"},
      {"seed/groups.json",
       R"({"groups": [{"group_id": "@TGS#1", "owner_uid": "100001", "record": {}, "members": [],)"
       R"( "history": [{"sender": "200009", "time": 1, "text": "hi"}]}]})",
       "history sender 200009"},
      {"seed/im.json", R"({"chat_rooms": []})", "needs \"chat_rooms\" and \"friends\""},
      {"seed/im.json", R"({"chat_rooms": [{"group_id": "@TGS#3", "type": "Public", "name": "R", "owner_uid": "100001", "members": ["200009"]}], "friends": []})",
       "chat room 0"},
      {"seed/im.json", R"({"chat_rooms": [], "friends": [["100001"]]})", "friendship 0"},
      {"seed/im.json",
       R"({"chat_rooms": [{"group_id": "@TGS#3", "type": "ChatRoom", "name": "R", "owner_uid": "100001", "members": [],)"
       R"( "talk": {"every_seconds": 0, "lines": [{"sender": "100001", "text": "hi"}]}}], "friends": []})",
       "\"talk\" needs every_seconds above 0"},
      {"seed/im.json",
       R"({"chat_rooms": [{"group_id": "@TGS#3", "type": "ChatRoom", "name": "R", "owner_uid": "100001", "members": [],)"
       R"( "talk": {"every_seconds": 30, "lines": [{"sender": "200009", "text": "hi"}]}}], "friends": []})",
       "each talk line needs the sender of a seeded account"},
  };
  for (const Case& c : cases) {
    // The fixture's steps are run by hand to give the case a new folder. Otherwise a broken file
    // of the last case would still lie there and be blamed in its place.
    TearDown();
    SetUp();
    LocalContent content;
    std::string error;
    // Loads the good content first, on purpose: the checks at the end of the loop need something
    // that a failed load could have damaged.
    ASSERT_TRUE(content.load(folder_.string(), &error)) << error;
    write(c.file, c.text);
    // The second load into the same object, after one file was spoilt.
    EXPECT_FALSE(content.load(folder_.string(), &error)) << c.text;
    // The message has to hold the full path of the broken file, so that whoever edits the content
    // knows where to look.
    EXPECT_NE(error.find((folder_ / c.file).string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A failed load changes nothing: the one answer and the one account from the first load are
    // still there, although the second load may have read good files before it met the broken one.
    EXPECT_EQ(content.answers().size(), 1u) << "the content read before stays";
    EXPECT_EQ(content.accounts().size(), 1u) << "the content read before stays";
  }
}

// Covers two lists that page by a count: the client sends how many rows it holds, and the server
// goes on after them. There is no cursor, so the order of the rows must be the same in each
// request.
TEST_F(LocalContentServed, TheRelatedUsersArePagedFromTheSeededAccounts) {
  const auto& student = account("100001");
  // Count and size are texts because that is how they travel in the query, which also lets a test
  // send values that are no numbers.
  auto teachers = [&](const char* count, const char* size) {
    return envelope(get("/liveapi/v3/discovery/loadLabelTeacher",
                        {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"label_id", "all"},
                         {"parent_label_id", "1"}, {"page_size", size}, {"current_count", count}}));
  };
  const Json::Value first = teachers("0", "20");
  EXPECT_EQ(first["code"].asInt(), 0);
  ASSERT_EQ(first["content"].size(), 3u) << "every seeded teacher";
  EXPECT_EQ(first["content"][0]["uid"].asString(), "200001");
  EXPECT_EQ(first["content"][0]["label"].asString(), "Speaking,Pronunciation");
  EXPECT_EQ(first["content"][0]["isNoticed"].asString(), "1") << "the student follows him";
  // With two rows held, the third of three teachers is left: 200001 and 200002 are skipped and
  // 200003 comes.
  const Json::Value later = teachers("2", "20");
  ASSERT_EQ(later["content"].size(), 1u) << "after the rows shown";
  EXPECT_EQ(later["content"][0]["uid"].asString(), "200003");
  // A count equal to the number of teachers gives an empty list, which is how the client learns
  // that it has reached the end.
  EXPECT_EQ(teachers("3", "20")["content"].size(), 0u);
  EXPECT_EQ(teachers("0", "2")["content"].size(), 2u);

  // The path has a doubled slash here, as in several tests below; the server has to treat it like
  // the single one. A page size of 0 is sent for the posts, as these calls are about the users
  // found.
  auto search = [&](const char* text, const char* count) {
    return envelope(get("/liveapi//v3/discovery/search",
                        {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"content", text},
                         {"user_count", count}, {"user_page_size", "20"}, {"dynamic_page_size", "0"},
                         {"last_update_time", ""}}));
  };
  const Json::Value grace = search("GRACE", "0");
  ASSERT_EQ(grace["content"]["userList"].size(), 1u) << "in any case";
  EXPECT_EQ(grace["content"]["userList"][0]["nickname"].asString(), "Grace Miller");
  // The list of posts has to be an array even when no posts were asked for, so that a reader can
  // go through it without a check.
  EXPECT_TRUE(grace["content"]["dynamicList"].isArray());
  // The posts found: the feed's and the courses', newest first.
  const Json::Value talk = envelope(get("/liveapi//v3/discovery/search",
                                        {{"login_uid", student.uid}, {"login_token", student.loginToken},
                                         {"content", "talk"}, {"user_count", "0"}, {"user_page_size", "20"},
                                         {"dynamic_page_size", "20"}, {"last_update_time", ""}}))["content"]["dynamicList"];
  // The search text is found in one post of the feed and in one course, and the two kinds come
  // merged into one list.
  ASSERT_EQ(talk.size(), 2u) << plat::json::write(talk, plat::json::Style::kCompact);
  EXPECT_EQ(talk[0]["dynamic_id"].asString(), "400001") << "the teacher's post";
  EXPECT_EQ(talk[0]["nickname"].asString(), "Daniel Brooks");
  // The count is taken from the seeded comments of this post, 450001 to 450003, so a further
  // seeded comment changes it.
  EXPECT_EQ(talk[0]["comment_count"].asUInt(), 3u);
  EXPECT_EQ(talk[1]["dynamic_id"].asString(), "300001") << "his older course";
  EXPECT_EQ(search("", "0")["content"]["userList"].size(), 5u) << "an empty text matches everyone";
  // Five users match the empty text and three of them are held, which leaves two.
  EXPECT_EQ(search("", "3")["content"]["userList"].size(), 2u);
  EXPECT_EQ(search("nobody", "0")["content"]["userList"].size(), 0u);
  // A wrong token is refused here as well, although a search does not ask for anything of the
  // user's own.
  EXPECT_EQ(envelope(get("/liveapi//v3/discovery/search", {{"login_uid", student.uid}, {"login_token", "wrong"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode);
}

// ---- Super-student groups, notices and the word lists ----

TEST_F(LocalContentServed, TheSeededGroupIsListedToItsPeopleWithItsMembers) {
  // Three roles are enough for the group's rules: one member, the owner, and a teacher who is
  // neither.
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  const auto& stranger = account("200002");
  auto signedIn = [](const testnet::LocalAccount& a, std::map<std::string, std::string> more = {}) {
    more["login_uid"] = a.uid;
    more["login_token"] = a.loginToken;
    return more;
  };
  // One asker with the number of groups expected in the answer.
  struct ListCase {
    const char* who;
    std::map<std::string, std::string> params;
    size_t groups;
  };
  // The last two rows belong together. The same stranger gets no group for himself but one when he
  // names the owner as the target, so the list goes by the target and not by who asks.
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
  // The owner is not counted among the members: the count is 1, while the IM group made from the
  // same seed has two people, as the history test shows.
  EXPECT_EQ(group["group_number_count"].asInt(), 1);
  EXPECT_EQ(group["group_number_list"][0]["uid"].asString(), student.uid);
  EXPECT_EQ(group["group_number_list"][0]["nickname"].asString(), "Mia Chen");
  EXPECT_FALSE(group["is_expired"].asBool());

  const Json::Value info =
      envelope(get("/liveapi/superstudent/group/getInfo", signedIn(student, {{"group_id", "@TGS#2000011"}})));
  // The list and the single answer must describe the group alike, so one field that both carry is
  // compared.
  EXPECT_EQ(info["content"]["notification"].asString(), group["notification"].asString());
  EXPECT_EQ(envelope(get("/liveapi/superstudent/group/getInfo", signedIn(student, {{"group_id", "@TGS#9"}})))["code"]
                .asInt(),
            testnet::kLocalNoSuchGroupCode);

  // Pages the members by the time they joined. A cursor of "-1" means that nothing is held yet.
  auto members = [&](const char* cursor) {
    return envelope(get("/liveapi/superstudent/group/getGroupNumberList",
                        signedIn(student, {{"group_id", "@TGS#2000011"}, {"create_time", cursor}, {"page_size", "50"}})));
  };
  const Json::Value first = members("-1");
  ASSERT_EQ(first["content"].size(), 1u);
  EXPECT_EQ(first["content"][0]["uid"].asString(), student.uid);
  // Copied into a string because the lambda takes a C string, and c_str() needs an owner that
  // lives through the call.
  const std::string joined = first["content"][0]["create_time"].asString();
  // The cursor itself is left out of the next page. Were the comparison to include it, the last
  // member would come again and again and the list would never end.
  EXPECT_EQ(members(joined.c_str())["content"].size(), 0u) << "no member joined after the last one";
}

// The group chat's history: the server's advert, then Daniel's live class,
// as application messages in compact JSON text, read by every member.
TEST_F(LocalContentServed, TheSeededGroupsHistoryHoldsAnAdvertAndALiveClassItsMembersHaveRead) {
  // Taken from the loaded content and not from the server, because the first part of the test is
  // about what the seed says. The server's view follows at the end.
  std::vector<testnet::LocalGroupMessage> history;
  for (const auto& m : content_.groupHistory()) {
    if (m.groupId == "@TGS#2000011") history.push_back(m);
  }
  ASSERT_EQ(history.size(), 2u);
  for (const auto& m : history) EXPECT_EQ(m.groupId, "@TGS#2000011");
  // Strictly older, not just in order. Two messages of the same second would leave their order
  // open.
  EXPECT_LT(history[0].time, history[1].time) << "oldest first";
  EXPECT_EQ(history[0].sender, "liveadminDev");
  const auto advert = plat::json::parse(history[0].text);
  ASSERT_TRUE(advert) << history[0].text;
  // Writing the parsed message again gives the very same text, which shows that the seed's JSON
  // was stored in compact form and not as it is laid out in the file.
  EXPECT_EQ(history[0].text, plat::json::write(*advert, plat::json::Style::kCompact));
  EXPECT_EQ((*advert)["type"].asString(), "710");
  // The message is nested: its "text" is itself JSON written as a text, so it takes a second parse
  // to reach the link, the picture and the sizes.
  const auto record = plat::json::parse((*advert)["text"].asString());
  ASSERT_TRUE(record);
  // The link names a page of the content below the resource base, which
  // takes the token's place as the history is seeded.
  const std::string link = (*record)["link"].asString();
  // rfind with position 0 looks at the beginning alone, so this asks whether the link starts with
  // the token. It is an ASSERT since the next step cuts off exactly that many characters.
  ASSERT_EQ(link.rfind("{resourceBase}/", 0), 0u) << link;
  // Follows the link to a file: "{resourceBase}/x.html" would be pages/x.html in the content's
  // folder. A renamed page would otherwise show up only when somebody opens the advert.
  const auto page = std::filesystem::path(testnet::LocalContent::defaultFolder()) / "pages" /
                    link.substr(std::string("{resourceBase}/").size());
  EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
  // A width or height that is missing reads as 0 and is caught here as well.
  EXPECT_GT((*record)["width"].asDouble(), 0);
  EXPECT_GT((*record)["height"].asDouble(), 0);
  const auto picture = std::filesystem::path(content_.filesFolder()) / "user/image" / (*record)["image"].asString();
  EXPECT_TRUE(std::filesystem::is_regular_file(picture)) << picture;
  EXPECT_EQ(history[1].sender, "200001") << "the group's owner";
  const auto living = plat::json::parse(history[1].text);
  ASSERT_TRUE(living);
  EXPECT_EQ((*living)["type"].asString(), "801");
  // The announced course is the owner's own and has begun (a tap on a
  // course still to begin would only say that its teacher has not
  // started), and the announcement came as it began.
  const testnet::LocalCourse* announced = nullptr;
  // Looks the course up by the id in the message. The pointer stays null when the id names no
  // course, and the ASSERT after the loop stops the test before it is used.
  for (const auto& c : content_.courses()) {
    if (c.recordId == (*living)["value"].asString()) announced = &c;
  }
  ASSERT_NE(announced, nullptr) << history[1].text;
  EXPECT_EQ(announced->teacherUid, history[1].sender);
  EXPECT_NE(announced->record["live_status"].asInt(), 0) << "a course that has begun";
  // The message counts in seconds and the course in milliseconds. The cast comes before the
  // multiplication because a present-day time in seconds times 1000 does not fit into 32 bits.
  EXPECT_EQ(static_cast<int64_t>(history[1].time) * 1000, announced->record["course_time"].asInt64());
  EXPECT_EQ((*living)["title"].asString(), announced->record["title"].asString());
  const std::string thumbnail = (*living)["image"].asString();
  // The message names the full picture while the thumbnail has to exist: "-s" goes in before the
  // extension, so "a.jpg" is looked for as "a-s.jpg".
  const auto course = std::filesystem::path(content_.filesFolder()) / "user/image" /
                      (thumbnail.substr(0, thumbnail.rfind('.')) + "-s" + thumbnail.substr(thumbnail.rfind('.')));
  EXPECT_TRUE(std::filesystem::is_regular_file(course)) << course;

  // An IM server that is filled but never started here; its groups can be read directly.
  testnet::ImServer im;
  // This is the step that puts the real resource base in the place of the token, which is why it
  // needs the address of the running application server.
  content_.applyTo(im, testnet::LocalContent::resourceBaseOf(server_));
  const auto group = im.group("@TGS#2000011");
  ASSERT_TRUE(group);
  ASSERT_EQ(group->members.size(), 2u);
  for (const auto& member : group->members) {
    ASSERT_TRUE(group->readSeqs.count(member.tinyId)) << member.tinyId;
    // The history has two messages, so having read up to 2 means that nobody starts with an unread
    // count. The ASSERT before it keeps at() from throwing for a member without an entry.
    EXPECT_EQ(group->readSeqs.at(member.tinyId), 2u) << member.tinyId;
  }
}

// The restart is played by applying the content once more to the running server. That is the step
// of a new start that could overwrite the owner's changes.
TEST_F(LocalContentServed, OnlyTheOwnerChangesTheGroupAndTheChangeOutlivesARestart) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  // Puts the asker's own uid into "owner_uid", whoever asks. The student therefore claims to be
  // the owner and is still refused, so the server has to go by the stored group and not by this
  // field.
  auto modify = [&](const testnet::LocalAccount& who, std::map<std::string, std::string> fields) {
    fields["login_uid"] = who.uid;
    fields["login_token"] = who.loginToken;
    fields["owner_uid"] = who.uid;
    return envelope(get("/liveapi/superstudent/group/modifyInfo", fields))["code"].asInt();
  };
  EXPECT_EQ(modify(student, {{"group_id", "@TGS#2000011"}, {"name", "Mine"}}), testnet::kLocalNotGroupOwnerCode);
  EXPECT_EQ(modify(teacher, {{"group_id", "@TGS#9"}, {"name", "Nowhere"}}), testnet::kLocalNoSuchGroupCode);
  // The name has two spaces in a row, and the same text is expected back below: the server must
  // not tidy up what the owner typed.
  EXPECT_EQ(modify(teacher, {{"group_id", "@TGS#2000011"}, {"name", "Reading  club"}}), 0);
  // An empty text is a value and clears the notice. The name changed one line above is not sent
  // along and must stay, so a field that is missing and a field that is empty are two different
  // things.
  EXPECT_EQ(modify(teacher, {{"group_id", "@TGS#2000011"}, {"notification", ""}}), 0);
  EXPECT_EQ(envelope(get("/liveapi/superstudent/group/modifyInfo", {{"group_id", "@TGS#2000011"}, {"name", "Guest"}}))["code"]
                .asInt(),
            testnet::kLocalNotGroupOwnerCode);
  // Reads the group as the student, to see the changes where the members see them and not just in
  // the owner's own answer.
  auto shown = [&] {
    return envelope(get("/liveapi/superstudent/group/getInfo", {{"login_uid", student.uid},
                                                                 {"login_token", student.loginToken},
                                                                 {"group_id", "@TGS#2000011"}}))["content"];
  };
  EXPECT_EQ(shown()["name"].asString(), "Reading  club");
  EXPECT_EQ(shown()["notification"].asString(), "");
  // A new start seeds the groups again; the owner's changes stay.
  std::string error;
  // Seeds the group a second time over the changed one.
  ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
  EXPECT_EQ(shown()["name"].asString(), "Reading  club");
  // The introduction was never changed and still has its seeded text, so the earlier calls touched
  // nothing beyond the fields they sent.
  EXPECT_EQ(shown()["introduction"].asString(), "Daniel's super students: an hour of conversation each week.");
}

// Pages by a cursor: the create_time of the last notice held is sent, and the next page starts
// with the first older one. The seed has to give this user more than 20 and fewer than 40 notices
// for the steps below to hold.
TEST_F(LocalContentServed, TheNoticesArePagedByTheCreateTimeOfTheLastOneHeld) {
  const auto& student = account("100001");
  auto page = [&](const std::string& cursor, const char* size) {
    return envelope(get("/liveapi/im/busiNotify/load", {{"login_uid", student.uid},
                                                        {"login_token", student.loginToken},
                                                        {"create_time", cursor},
                                                        {"page_size", size}}))["content"];
  };
  const Json::Value first = page("-1", "20");
  // A full page. The test needs it full, because it reads entry 19 as the cursor for the next one.
  ASSERT_EQ(first.size(), 20u);
  std::set<int> types;
  for (Json::ArrayIndex i = 0; i < first.size(); ++i) {
    types.insert(first[i]["type"].asInt());
    if (i > 0) {
      // Compared as numbers, since the times come as texts and texts compare character by
      // character: "9" would be above "10". The strict comparison also demands that no two notices
      // share a time, or a cursor between them would lose one.
      EXPECT_LT(std::stod(first[i]["create_time"].asString()), std::stod(first[i - 1]["create_time"].asString()))
          << "newest first";
    }
  }
  EXPECT_GE(types.size(), 8u) << "notices of several types";
  const Json::Value second = page(first[19]["create_time"].asString(), "20");
  ASSERT_GT(second.size(), 0u);
  // The client takes a page shorter than it asked for as the last one, so the second must not
  // happen to be full.
  ASSERT_LT(second.size(), 20u) << "a short page ends the list";
  EXPECT_LT(std::stod(second[0]["create_time"].asString()), std::stod(first[19]["create_time"].asString()));
  // Asking once more from the very last notice gives an empty list and not the last notice again.
  EXPECT_EQ(page(second[second.size() - 1]["create_time"].asString(), "20").size(), 0u);
  EXPECT_EQ(page("-1", "5").size(), 5u);
  // A page size below 1 gets the first page of 20.
  EXPECT_EQ(page("-1", "0"), first);
}

// A home list that holds no record reloads itself with a page size of 0
// (120 s after it was made, as when the sign-in comes late): it gets the
// first page, as with the default size; a size of 1 or more gets that many,
// and the next page goes on from the cursor.
TEST_F(LocalContentServed, TheHomeListsAnswerAPageSizeBelowOneWithTheirFirstPage) {
  // The student follows teachers who have something to show, so both lists hold enough records to
  // be paged.
  const auto& student = account("100001");
  auto page = [&](const char* path, std::map<std::string, std::string> fields) {
    fields["login_uid"] = student.uid;
    fields["login_token"] = student.loginToken;
    return envelope(get(path, fields))["content"];
  };
  // The two lists page differently. The follow list goes on from a create_time, with the count
  // sent along; the hot list has just the count.
  constexpr const char* kFollow = "/liveapi/v3/mainpage/show";
  constexpr const char* kHot = "/liveapi/mainpage/hot/getList";
  const Json::Value followAll = page(kFollow, {{"create_time", "-1"}, {"page_size", "20"}, {"current_count", "0"}});
  const Json::Value hotAll = page(kHot, {{"page_size", "20"}, {"current_count", "0"}});
  // Three records at least: two for the short page and one more to begin the next.
  ASSERT_GE(followAll.size(), 3u);
  ASSERT_GE(hotAll.size(), 3u);
  // Besides 0, this takes a negative number, an empty text and a text that is no number. They must
  // all lead to the same first page as a size of 20, and the whole answers are compared, not just
  // their lengths.
  for (const char* size : {"0", "-1", "", "none"}) {
    EXPECT_EQ(page(kFollow, {{"create_time", "-1"}, {"page_size", size}, {"current_count", "0"}}), followAll)
        << "follow, page size \"" << size << "\"";
    EXPECT_EQ(page(kHot, {{"page_size", size}, {"current_count", "0"}}), hotAll)
        << "hot, page size \"" << size << "\"";
  }
  const Json::Value followTwo = page(kFollow, {{"create_time", "-1"}, {"page_size", "2"}, {"current_count", "0"}});
  ASSERT_EQ(followTwo.size(), 2u);
  EXPECT_EQ(followTwo[1], followAll[1]);
  // The cursor comes from the second record of the short page, so the next page has to begin with
  // the third record of the full list, index 2.
  const Json::Value followNext = page(kFollow, {{"create_time", followTwo[1]["create_time"].asString()},
                                                {"page_size", "2"}, {"current_count", "2"}});
  ASSERT_FALSE(followNext.empty());
  EXPECT_EQ(followNext[0], followAll[2]);
  const Json::Value hotTwo = page(kHot, {{"page_size", "2"}, {"current_count", "0"}});
  ASSERT_EQ(hotTwo.size(), 2u);
  EXPECT_EQ(hotTwo[0], hotAll[0]);
  // The same step for the hot list, where the count of 2 does what the cursor does above.
  const Json::Value hotNext = page(kHot, {{"page_size", "2"}, {"current_count", "2"}});
  ASSERT_GE(hotNext.size(), 1u);
  EXPECT_EQ(hotNext[0], hotAll[2]);
}

// The follow list's own card: the owner's newest post, seeded or
// published; a user who has posted nothing gets the card without a text.
TEST_F(LocalContentServed, TheOwnCardOfTheFollowListShowsTheNewestPost) {
  const auto& student = account("100001");
  // Asks for the card of any target while the student stays the one signed in.
  auto latest = [&](const std::string& target) {
    return envelope(get("/liveapi/v3/mainpage/getMyLatestDynamic",
                        {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"target_uid", target}}));
  };
  const Json::Value seeded = latest(student.uid);
  ASSERT_EQ(seeded["code"].asInt(), 0);
  // A reference into seeded, which is const and lives to the end of the test.
  const Json::Value& card = seeded["content"];
  EXPECT_EQ(card["dynamic_id"].asString(), "400003") << "Mia's seeded post";
  EXPECT_EQ(card["content_owner_uid"].asString(), student.uid);
  EXPECT_EQ(card["data_type"].asInt(), 3);
  EXPECT_EQ(card["nickname"].asString(), "Mia Chen");
  // The post's body is JSON carried as a text inside the answer's JSON, so it takes a parse of its
  // own.
  const auto body = plat::json::parse(card["content"].asString());
  ASSERT_TRUE(body) << plat::json::write(card, plat::json::Style::kCompact);
  EXPECT_FALSE((*body)["msg"].asString().empty()) << plat::json::write(card, plat::json::Style::kCompact);

  // Written straight into the store, past the publishing request, because the test has to choose
  // the time of the post.
  testnet::LocalFeedItem published;
  published.kind = testnet::kLocalPostKind;
  published.id = "409999";
  published.ownerUid = student.uid;
  // One second after the seeded post, worked out from the time just served. The seeded times move
  // with the day the server starts, so a fixed number here could turn out to be older than the
  // seeded post.
  published.createdMs = plat::text::longLongValue(card["create_time"].asString()) + 1000;
  published.record["type"] = 3;
  published.record["content"] = R"({"msg":"My newest post"})";
  std::string error;
  ASSERT_TRUE(testnet::LocalData(server_.store()).putFeedItem(published, &error)) << error;
  const Json::Value newest = latest(student.uid)["content"];
  EXPECT_EQ(newest["dynamic_id"].asString(), "409999");
  EXPECT_EQ(plat::json::parse(newest["content"].asString()).value_or(Json::Value())["msg"].asString(),
            "My newest post");

  const Json::Value none = latest("200003")["content"];
  EXPECT_EQ(none["content_owner_uid"].asString(), "200003");
  // The two members have to be missing altogether. An empty text in their place would be a post
  // without words, which is not the same as no post.
  EXPECT_FALSE(none.isMember("dynamic_id")) << plat::json::write(none, plat::json::Style::kCompact);
  EXPECT_FALSE(none.isMember("content")) << plat::json::write(none, plat::json::Style::kCompact);
  // Even the empty card names its user, so the list can show whose it is.
  EXPECT_FALSE(none["nickname"].asString().empty());
}

// Each user is answered the notices that fit the user's record, and only
// those: a followed teacher's news to the teacher's followers, a booked
// course to one who holds its reservation, a course to teach to its
// teacher, the teacher approval, account and certification notices to
// teachers (certified ones for the last), the refused application to the
// student it was refused, a member leaving a group to its owner. Every
// notice of the content goes to one user.
TEST_F(LocalContentServed, EachUserIsAnsweredTheNoticesThatFitTheirRecord) {
  // The rules are checked against the sources themselves: the reservations from the seed file, the
  // courses and groups from the content, the follows from the server's store.
  std::string error;
  Json::Value live;
  ASSERT_TRUE(testnet::readSeedFile(testnet::LocalContent::defaultFolder() + "/seed/live.json", &live, &error)) << error;
  std::set<std::pair<std::string, std::string>> reservations;
  // Kept as pairs of user and course, so that one lookup answers whether this very user booked
  // this very course.
  for (const Json::Value& r : live["reservations"]) reservations.insert({r["uid"].asString(), r["course_id"].asString()});
  // Gives an empty text for a course that does not exist. No account has that uid, so the
  // comparison further down fails instead of passing by accident.
  auto teacherOf = [&](const std::string& courseId) {
    for (const auto& c : content_.courses()) {
      if (c.recordId == courseId) return c.teacherUid;
    }
    return std::string();
  };
  auto ownerOf = [&](const std::string& groupId) {
    for (const auto& g : content_.superGroups()) {
      if (g.groupId == groupId) return g.ownerUid;
    }
    return std::string();
  };
  // Reads the follows from the store that the handlers use too, and not from the seed, so both
  // look at the same state.
  testnet::LocalFollows follows(server_.store());
  // Adds up the notices over all users, to be set against the number in the content at the end.
  size_t answered = 0;
  std::set<int> types;  // of Mia's
  for (const auto& user : content_.accounts()) {
    SCOPED_TRACE(user.uid);
    const Json::Value& profile = user.profile;
    const bool teacher = profile["user_type"].asString() == "2";
    // No page_size is sent. The sum at the end comes out right only if such a request brings all
    // of a user's notices, which for the student 100001 is more than the 20 of a page.
    const Json::Value notices = envelope(get("/liveapi/im/busiNotify/load", {{"login_uid", user.uid},
                                                                              {"login_token", user.loginToken},
                                                                              {"create_time", "-1"}}))["content"];
    ASSERT_TRUE(notices.isArray());
    answered += notices.size();
    for (const Json::Value& notice : notices) {
      const int type = notice["type"].asInt();
      if (user.uid == "100001") types.insert(type);
      SCOPED_TRACE(plat::json::write(notice, plat::json::Style::kCompact));
      EXPECT_FALSE(notice.isMember("to_uid")) << "the receiver stays the server's";
      // The person a notice names is shown as that person's record shows
      // them.
      for (const auto& named : content_.accounts()) {
        // Goes on only for the account the notice names, and skips notices that name nobody.
        if (!notice.isMember("uid") || named.uid != notice["uid"].asString()) continue;
        for (const char* key : {"nickname", "avatar"}) {
          // Compares a key only if the notice carries it, as not all types show both a name and a
          // picture.
          if (notice.isMember(key)) EXPECT_EQ(notice[key], named.profile[key]) << key;
        }
      }
      // Each type has its own proof that it belongs to this user. Types that share a case share
      // the proof. A new type in the content falls to the default and is counted but not examined,
      // so it needs a case here to be covered.
      switch (type) {
        case 1:
        case 6:
        case 7:
        case 11:
        case 12:
          EXPECT_TRUE(follows.follows(user.uid, notice["uid"].asString())) << "a followed teacher's";
          break;
        case 2:
          EXPECT_TRUE(reservations.count({user.uid, notice["course_id"].asString()})) << "a course booked";
          break;
        case 3:
          EXPECT_EQ(teacherOf(notice["course_id"].asString()), user.uid) << "a course of one's own";
          break;
        case 4:
        case 10:
          EXPECT_TRUE(teacher);
          break;
        case 13:
          // Being a teacher is not enough for this type, the certification is asked for as well.
          // The neighbouring types 4 and 10 go to any teacher.
          EXPECT_TRUE(teacher && profile["vip_status"].asInt() == 1) << "certified";
          break;
        case 9:
          EXPECT_EQ(profile["verify_status"].asString(), "2") << "an application refused";
          break;
        case 15:
          // ownerOf() gives an empty text for an unknown group, so a notice about a group that is
          // not seeded fails here.
          EXPECT_EQ(ownerOf(notice["group_id"].asString()), user.uid) << "a group of one's own";
          break;
        default:
          break;
      }
    }
  }
  size_t listed = 0;
  // Takes the number from the content's own answer file, in which the notices of all users still
  // stand together.
  for (const auto& a : content_.answers()) {
    if (a.path == "/liveapi/im/busiNotify/load") {
      listed = plat::json::parse(a.route.answer.body).value_or(Json::Value())["content"].size();
    }
  }
  EXPECT_GT(listed, 0u);
  // A notice left out by the handler makes the sum too small, and one given to two users makes it
  // too large. Together with the checks in the loop this says that each goes to one fitting user.
  EXPECT_EQ(answered, listed) << "every notice to one user";
  // Mia's own include the news of the teachers she follows and her booking.
  const auto& mia = account("100001");
  for (int expected : {1, 2, 6, 7, 11, 12}) EXPECT_TRUE(types.count(expected)) << expected;
  // The counterpart of the line above: a student must not see what is meant for teachers, nor a
  // refusal that was not hers.
  for (int teachers : {3, 4, 9, 10, 13, 15}) EXPECT_FALSE(types.count(teachers)) << teachers;
  EXPECT_EQ(envelope(get("/liveapi/im/busiNotify/load", {{"login_uid", mia.uid}, {"login_token", "not-hers"}}))["code"],
            testnet::kLocalSignedOutCode);
}

TEST_F(LocalContentServed, TheWordListsHoldBothLanguages) {
  // Asked without any login fields, so the lists have to be open to somebody who has not signed
  // in.
  const Json::Value lists = envelope(get("/liveapi/im/sensitiveWord/v2/getList", {}))["content"];
  for (const char* key : {"cn", "en"}) {
    ASSERT_TRUE(lists[key].isArray()) << key;
    EXPECT_GT(lists[key].size(), 0u) << key;
    // An empty entry would be found in every text that is compared with the list, so one careless
    // line in the file could match all messages.
    for (const Json::Value& word : lists[key]) EXPECT_TRUE(word.isString() && !word.asString().empty()) << key;
  }
}

// ---- Feed and notes ----

// The envelope of an answer that came with status 200 and a "code".
Json::Value answerOf(const Fetched& fetched) {
  // Stricter than envelope(): a missing status 200 or a missing "code" is recorded as a failure
  // together with the body. It uses EXPECT because it returns a value, so after a failure the
  // caller goes on with whatever was read, or with a null value.
  EXPECT_EQ(fetched.status, 200) << fetched.body;
  auto parsed = plat::json::parse(fetched.body);
  EXPECT_TRUE(parsed && parsed->isMember("code")) << fetched.body;
  return parsed ? *parsed : Json::Value();
}

// Every picture and clip the seed names is a content file, with its "-s"
// thumbnail for pictures.
TEST_F(LocalContentServed, TheSeedsPicturesAndVoiceClipAreServedBelowTheResourceBase) {
  // Gathers the file names from three places, the accounts, the courses and the feed, and then
  // fetches each over HTTP. That covers both the files in the content's folder and the path they
  // are served at.
  std::vector<std::string> pictures;
  for (const auto& a : content_.accounts()) {
    ASSERT_FALSE(a.profile["avatar"].asString().empty()) << a.uid << " has an avatar";
    pictures.push_back(a.profile["avatar"].asString());
  }
  for (const auto& course : content_.courses()) {
    ASSERT_FALSE(course.record["picture"].asString().empty()) << course.recordId << " has a picture";
    pictures.push_back(course.record["picture"].asString());
  }
  std::vector<std::string> clips;
  for (const auto& item : content_.feed()) {
    // The content of a feed entry is JSON for some kinds and plain words for others, such as a
    // text comment. What does not parse to an object names no file and is passed over.
    const auto body = plat::json::parse(item.record["content"].asString());
    if (!body || !body->isObject()) continue;
    // Two keys, because the entries do not agree on one: posts write "image" and notes write
    // "imageurl".
    for (const char* key : {"image", "imageurl"}) {
      if ((*body)[key].isString() && !(*body)[key].asString().empty()) pictures.push_back((*body)[key].asString());
    }
    if ((*body)["audio"].isString()) clips.push_back((*body)["audio"].asString());
  }
  // Guards the loop below against an empty list, which would pass without fetching anything.
  ASSERT_GE(pictures.size(), 13u);
  // Both names and order are fixed, so a clip added to the seed has to be added here as well.
  ASSERT_EQ(clips, (std::vector<std::string>{"local/voice/450002.aac", "local/voice/450005.aac"}));
  // Fetches one file without a signature and compares its first bytes with those of its format. A
  // web page sent in place of the picture would pass a check of the status but not this one.
  auto served = [&](const std::string& path, const std::vector<uint8_t>& magic) {
    const Fetched fetched = get("/live-res/" + path, {}, false);
    EXPECT_EQ(fetched.status, 200) << path;
    EXPECT_GE(fetched.body.size(), magic.size()) << path;
    // Bounded by the body as well as by the expected bytes, so a body that is too short is
    // reported by the line above and not read past its end.
    for (size_t i = 0; i < magic.size() && i < fetched.body.size(); ++i) {
      // The cast is needed because char may be signed: the byte 0xFF would then be -1 and never
      // equal to 255.
      EXPECT_EQ(static_cast<uint8_t>(fetched.body[i]), magic[i]) << path << " byte " << i;
    }
  };
  // The three bytes every JPEG file begins with.
  const std::vector<uint8_t> jpeg{0xFF, 0xD8, 0xFF};
  for (const std::string& name : pictures) {
    SCOPED_TRACE(name);
    served("user/image/" + name, jpeg);
    const size_t dot = name.rfind('.');
    ASSERT_NE(dot, std::string::npos);
    // The thumbnail's name is made from the picture's: "local/post/400001.jpg" gives
    // "local/post/400001-s.jpg". The last dot is the one that counts, so a dot earlier in the path
    // does no harm.
    served("user/image/" + name.substr(0, dot) + "-s" + name.substr(dot), jpeg);
  }
  // An MP4 file: its first box is "ftyp".
  const Fetched clip = get("/live-res/user/audio/local/voice/450002.aac", {}, false);
  // The next line reads the body from its fifth byte, behind the four bytes of the box's length.
  // On a missing file this check of the status is the first to say why.
  EXPECT_EQ(clip.status, 200);
  EXPECT_EQ(clip.body.substr(4, 4), "ftyp");
  // A name that no file has gets a plain 404. This shows that the picture checks above can fail at
  // all.
  EXPECT_EQ(get("/live-res/user/image/local/note/none.jpg", {}, false).status, 404);
}

// Goes through the reading side of a post: its detail, the detail of a course that is shown as a
// post, and the comments page by page.
TEST_F(LocalContentServed, APostsDetailAndCommentsAnswerAtBothPaths) {
  const auto& student = account("100001");
  const std::map<std::string, std::string> who{{"login_uid", student.uid}, {"login_token", student.loginToken}};
  // insert() leaves keys alone that are already there, so a field given by the test wins over the
  // login fields of the same name.
  auto with = [&](std::map<std::string, std::string> fields) {
    fields.insert(who.begin(), who.end());
    return fields;
  };
  // The application writes some paths with one slash after "liveapi" and some with two. The same
  // answer is expected for both.
  for (const char* root : {"/liveapi/", "/liveapi//"}) {
    SCOPED_TRACE(root);
    const Json::Value post = answerOf(get(std::string(root) + "v2/dynamic/info", with({{"dynamic_id", "400001"}})));
    EXPECT_EQ(post["code"].asInt(), 0);
    EXPECT_EQ(post["content"]["dynamic_id"].asString(), "400001");
    EXPECT_EQ(post["content"]["owner_uid"].asString(), "200001");
    EXPECT_EQ(post["content"]["nickname"].asString(), account("200001").profile["nickname"].asString());
    EXPECT_EQ(post["content"]["comment_count"].asInt(), 3);
    EXPECT_EQ(post["content"]["rewardList"].size(), 2u);
    // The number is the time as the seed file has it. The server moves the seeded times to the day
    // it starts, so the expected text has to go through the same move.
    EXPECT_EQ(post["content"]["create_time"].asString(), seeded::servedTimeText(1799049600000));
    const auto body = plat::json::parse(post["content"]["content"].asString());
    ASSERT_TRUE(body) << "the body is the JSON text the application sent";
    EXPECT_EQ((*body)["image"].asString(), "local/post/400001.jpg");
  }
  // A course post the search lists has its detail too; others none.
  const Json::Value course = answerOf(get("/liveapi/v2/dynamic/info", with({{"dynamic_id", "300001"}})));
  EXPECT_EQ(course["code"].asInt(), 0);
  EXPECT_EQ(course["content"]["owner_uid"].asString(), "200001");
  // A course has no rewards, yet the list has to be there as an array.
  EXPECT_TRUE(course["content"]["rewardList"].isArray());
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/info", with({{"dynamic_id", "999"}})))["code"].asInt(),
            testnet::kLocalNoSuchPostCode);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/info", {{"dynamic_id", "400001"}, {"login_uid", student.uid},
                                                      {"login_token", "wrong"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode);

  // Comments, newest first, by the cursor.
  auto comments = [&](const char* cursor, const char* size) {
    return answerOf(get("/liveapi/v2/dynamic/getComment",
                        with({{"dynamic_id", "400001"}, {"create_time", cursor}, {"page_size", size}})))["content"];
  };
  // Two of three comments, the newest first. Their ids happen to rise with their times, so the
  // order of the ids shows the order of the times.
  const Json::Value first = comments("-1", "2");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]["comment_id"].asString(), "450003");
  EXPECT_EQ(first[1]["comment_id"].asString(), "450002");
  EXPECT_EQ(first[1]["content_type"].asInt(), 2);
  EXPECT_EQ(plat::json::parse(first[1]["content"].asString()).value_or(Json::Value())["audio"].asString(),
            "local/voice/450002.aac");
  EXPECT_TRUE(first[0]["childList"].isArray());
  // The cursor is the time of the last comment held, 450002, and so just 450001 is left. The C
  // string belongs to first, which stays alive through the call.
  const Json::Value next = comments(first[1]["create_time"].asCString(), "2");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["comment_id"].asString(), "450001");
  EXPECT_EQ(comments(next[0]["create_time"].asCString(), "2").size(), 0u);
  // The whole list at once has the same three comments, so the pages above neither lost nor
  // repeated one.
  EXPECT_EQ(comments("-1", "20").size(), 3u);
}

TEST_F(LocalContentServed, AUsersPostsAndTheAdmirationsOfTheOwnPostsArePagedNewestFirst) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  // Returns the fields with the login of the given account put in. The map is a copy, so the
  // caller's own is not changed.
  auto as = [](const testnet::LocalAccount& a, std::map<std::string, std::string> fields) {
    fields["login_uid"] = a.uid;
    fields["login_token"] = a.loginToken;
    return fields;
  };
  // One user's posts: the student's one post to anyone who asks, nothing
  // past its time, nothing without a user named.
  const Json::Value posts = answerOf(get("/liveapi/v2/dynamic/list", as(teacher, {{"target_uid", student.uid},
                                                                                  {"create_time", "-1"},
                                                                                  {"page_size", "20"}})));
  // The asker here is the teacher, so the list goes by target_uid and does not need the user's own
  // login.
  ASSERT_EQ(posts["code"].asInt(), 0);
  ASSERT_EQ(posts["content"].size(), 1u);
  EXPECT_EQ(posts["content"][0]["dynamic_id"].asString(), "400003");
  EXPECT_EQ(posts["content"][0]["owner_uid"].asString(), student.uid);
  EXPECT_EQ(posts["content"][0]["comment_count"].asInt(), 2);
  // The cursor is the post's own time after the move to the server's day. Posts of exactly that
  // time are left out, which makes the list empty.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/list", as(teacher, {{"target_uid", student.uid},
                                                                   {"create_time", seeded::servedTimeText(1799222400000)},
                                                                   {"page_size", "20"}})))["content"]
                .size(),
            0u);
  EXPECT_EQ(answerOf(get("/liveapi//v2/dynamic/list", as(teacher, {{"create_time", "-1"}, {"page_size", "20"}})))
                ["content"]
                    .size(),
            0u);

  // What others did to the student's post, newest first, in pages by the
  // last item's time: the voice comment, an admiration, the text comment,
  // the other admiration.
  auto admirations = [&](const char* cursor, const char* size) {
    return answerOf(get("/liveapi/v2/im/dynamic/message/loadList",
                        as(student, {{"create_time", cursor}, {"page_size", size}})))["content"];
  };
  // Three of the four entries; the fourth is fetched below with the time of the third. Comments
  // and admirations come mixed in one order of time, with the type telling them apart.
  const Json::Value first = admirations("-1", "3");
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0]["type"].asInt(), 1);
  EXPECT_EQ(first[0]["content_type"].asInt(), 2);
  // A voice comment keeps its length as a text, "4", within the JSON of its content.
  EXPECT_EQ(plat::json::parse(first[0]["content"].asString()).value_or(Json::Value())["duration"].asString(), "4");
  EXPECT_EQ(first[0]["from_uid"].asString(), "200002");
  EXPECT_EQ(first[0]["nickname"].asString(), "Grace Miller") << "the row names who did it";
  EXPECT_EQ(first[0]["avatar"].asString(), "local/avatar/200002.jpg");
  EXPECT_EQ(first[1]["type"].asInt(), 2);
  EXPECT_EQ(first[2]["content"].asString(), "Well done, Mia!");
  for (const Json::Value& item : first) {
    EXPECT_EQ(item["dynamic_id"].asString(), "400003");
    EXPECT_EQ(item["data_type"].asInt(), 3);
    // Two layers of JSON texts: dynamic_content is the post written as text, and the "content"
    // inside it is the post's body written as text once more. The picture can be read after both
    // are parsed.
    const auto post = plat::json::parse(item["dynamic_content"].asString()).value_or(Json::Value());
    EXPECT_EQ(plat::json::parse(post["content"].asString()).value_or(Json::Value())["image"].asString(),
              "local/post/400003.jpg");
  }
  const Json::Value next = admirations(first[2]["create_time"].asCString(), "3");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["from_uid"].asString(), "200003");
  EXPECT_EQ(next[0]["nickname"].asString(), "Oliver Hayes");
  EXPECT_EQ(admirations(next[0]["create_time"].asCString(), "3").size(), 0u);
  // A teacher's posts have only the others' comments; a guest is refused.
  const Json::Value teachers = answerOf(get("/liveapi/v2/im/dynamic/message/loadList",
                                            as(teacher, {{"create_time", "-1"}, {"page_size", "20"}})));
  EXPECT_FALSE(teachers["content"].empty());
  // The teacher has written a comment below his own post. Such entries are no news to him and must
  // be left out.
  for (const Json::Value& item : teachers["content"]) EXPECT_NE(item["from_uid"].asString(), teacher.uid);
  EXPECT_EQ(answerOf(get("/liveapi/v2/im/dynamic/message/loadList", {{"create_time", "-1"}, {"page_size", "8"}}))
                ["code"]
                    .asInt(),
            testnet::kLocalSignedOutCode);
}

// Lists of a thousand items and more, read a page at a time as the
// application reads them (the next page from the last item's time, or from
// the count held), against the pages a full read of each list gives, page
// by page: a user's own posts, the followed feed, what others did to the
// own posts, the learning notes, a post's comments and one record's notes.
// Times repeat, so that pages end inside a run of equal times.
TEST_F(LocalContentServed, EveryPageOfTheFeedsListsIsThePageAFullReadGives) {
  using testnet::LocalFeedItem;
  // The student owns most of the rows that follow. The teacher is somebody she follows and the
  // stranger somebody whose posts her feed must leave out.
  const auto& student = account("100001");
  const std::string followed = "200001";
  const std::string stranger = "200002";
  testnet::LocalData data(server_.store());
  testnet::LocalFollows follows(server_.store());
  const int64_t base = 1800000000000;
  // About eight thousand rows go in as one transaction. The lambda's result decides on it: a false
  // from any single write makes the ASSERT fail.
  ASSERT_TRUE(server_.store().transaction([&] {
    std::string error;
    // Following can be refused or already be in place from the seed, so either a new follow or an
    // existing one will do.
    bool ok = follows.follow(student.uid, followed, &error) || follows.follows(student.uid, followed);
    // Writes one row, and only while all writes before it went well, because ok is tested first.
    // Posts have no parent; comments, admirations and notes name the post or record they belong
    // to.
    auto put = [&](const char* kind, std::string id, std::string parent, std::string owner, int64_t ms) {
      LocalFeedItem item;
      item.kind = kind;
      item.id = std::move(id);
      item.parentId = std::move(parent);
      item.ownerUid = std::move(owner);
      item.createdMs = ms;
      item.record["type"] = 3;
      // The JSON text is put together by hand, which works because an id holds digits alone and
      // needs no escape.
      item.record["content"] = "{\"text\": \"" + item.id + "\"}";
      item.record["content_type"] = 1;
      ok = ok && data.putFeedItem(item, &error);
    };
    // Whole-number division makes the equal times: with i / 3 the rows 0, 1 and 2 get the base
    // time and 3, 4 and 5 get one second more. The lists use different divisors, so their runs of
    // equal times have different lengths.
    for (int i = 0; i < 1000; ++i) {
      // Three posts to a second; the followed teacher's and a stranger's
      // between them.
      put(testnet::kLocalPostKind, std::to_string(700000 + i), "", student.uid, base + (i / 3) * 1000);
      // Two posts to a second, moved by half a second so that they fall between the student's own
      // and the merged feed has to switch between both owners.
      put(testnet::kLocalPostKind, std::to_string(710000 + i), "", followed, base + (i / 2) * 1000 + 500);
      put(testnet::kLocalPostKind, std::to_string(720000 + i), "", stranger, base + i * 700);
      // What others (and the student himself) did to the student's posts.
      const std::string onPost = std::to_string(700000 + (i * 7) % 1000);
      // Every tenth entry is the student's own doing and must be left out later. That takes away
      // 100 of the 1000, and leaves 900 done by others. Of the rest, even numbers go to the
      // followed teacher and odd ones to the stranger.
      const std::string doer = i % 10 == 0 ? student.uid : (i % 2 == 0 ? followed : stranger);
      // Every third entry is an admiration and the others are comments, so one run of four equal
      // times holds both kinds and the order between kinds matters.
      put(i % 3 == 0 ? testnet::kLocalAdmireKind : testnet::kLocalCommentKind, std::to_string(730000 + i), onPost,
          doer, base + (i / 4) * 1000);
      // Comments on one post of the teacher's.
      put(testnet::kLocalCommentKind, std::to_string(740000 + i), "710000", stranger, base + (i / 5) * 1000);
      // The student's notes: a thousand records, some noted more than once,
      // and one record noted a thousand times.
      put(testnet::kLocalFavoriteKind, std::to_string(750000 + i), "r" + std::to_string((i * 13) % 1000), student.uid,
          base + ((i * 37) % 500) * 1000);
      // A second note for the first 700 records. Together with the notes above, which reach each
      // of the thousand records once because 13 and 1000 share no factor, this makes records whose
      // newest note has to be found among two.
      put(testnet::kLocalFavoriteKind, std::to_string(760000 + i), "r" + std::to_string(i % 700), student.uid,
          base + (i / 6) * 1000);
      // A thousand notes on one record. In the list by records they are a single entry, in the
      // list of that record they are a thousand.
      put(testnet::kLocalFavoriteKind, std::to_string(770000 + i), "r-one", student.uid, base + (i / 3) * 1000);
    }
    return ok;
  }));
  auto as = [&](std::map<std::string, std::string> fields) {
    fields["login_uid"] = student.uid;
    fields["login_token"] = student.loginToken;
    return fields;
  };
  // The ids of an answer's items under `key`.
  auto idsOf = [](const Json::Value& items, const char* key) {
    std::vector<std::string> ids;
    // Takes an id in its text form, whether the answer carries it as a number or as a text.
    for (const Json::Value& item : items) ids.push_back(plat::json::textForm(item[key]));
    return ids;
  };
  // The old way: the whole list read, then the page taken from it.
  auto newestFirst = [&](const std::string& kind, const std::string& parent, const std::string& owner) {
    // The last argument asks for the newest first. The list of one record's notes below passes
    // false, as it runs the other way.
    return data.feedItems(kind, parent, owner, true);
  };
  // One list under test: where to ask, which fields stay the same on each page, and the complete
  // list to compare with. The field create_time is added by the loop.
  struct TimedList {
    const char* name;
    const char* path;
    std::map<std::string, std::string> fields;
    const char* idKey;
    std::vector<LocalFeedItem> whole;  // the list in its order
    bool olderPages;                   // the next page holds older items (else newer)
  };
  // The followed feed, worked out the slow way: all posts in order, of which those by the student
  // or by somebody she follows are kept.
  std::vector<LocalFeedItem> feed;
  for (const LocalFeedItem& post : newestFirst(testnet::kLocalPostKind, "", "")) {
    if (post.ownerUid == student.uid || follows.follows(student.uid, post.ownerUid)) feed.push_back(post);
  }
  // Collected post by post, so the entries are at first ordered within one post only and need the
  // sort below.
  std::vector<LocalFeedItem> doings;
  for (const LocalFeedItem& post : newestFirst(testnet::kLocalPostKind, "", student.uid)) {
    for (const char* kind : {testnet::kLocalCommentKind, testnet::kLocalAdmireKind}) {
      for (const LocalFeedItem& done : newestFirst(kind, post.id, "")) {
        if (done.ownerUid != student.uid) doings.push_back(done);
      }
    }
  }
  // Equal times are frequent here, so the time alone would leave the order open. Ties are settled
  // by the kind and the id joined together, the larger first, and the server has to settle them in
  // the same way for the pages to match.
  std::stable_sort(doings.begin(), doings.end(), [](const LocalFeedItem& a, const LocalFeedItem& b) {
    return a.createdMs != b.createdMs ? a.createdMs > b.createdMs : a.kind + a.id > b.kind + b.id;
  });
  // "what others did" uses the time as its key because the comparison has no id for those entries,
  // and its page size of 13 does not divide evenly into runs of four. The last list is the one
  // that goes from old to new.
  const std::vector<TimedList> lists = {
      {"own posts", "/liveapi/v2/dynamic/list", {{"target_uid", student.uid}, {"page_size", "20"}}, "dynamic_id",
       newestFirst(testnet::kLocalPostKind, "", student.uid), true},
      {"followed feed", "/liveapi/v2/dynamic/attentionDynamicList", {{"page_size", "20"}}, "dynamic_id", feed, true},
      {"what others did", "/liveapi/v2/im/dynamic/message/loadList", {{"page_size", "13"}}, "create_time", doings,
       true},
      {"a post's comments", "/liveapi/v2/dynamic/getComment", {{"dynamic_id", "710000"}, {"page_size", "20"}},
       "comment_id", newestFirst(testnet::kLocalCommentKind, "710000", ""), true},
      {"one record's notes", "/liveapi/account/favorites/getList", {{"record_id", "r-one"}, {"page_size", "20"}},
       "id", data.feedItems(testnet::kLocalFavoriteKind, "r-one", student.uid, false), false},
  };
  for (const TimedList& list : lists) {
    SCOPED_TRACE(list.name);
    // Makes sure the lists are long. The one with the fewest rows is what others did, with the 900
    // from above and the few from the seed.
    ASSERT_GE(list.whole.size(), 900u);
    std::string cursor = "-1";
    size_t pages = 0;
    // Ends when a page comes back empty, and that page is compared as well before the loop is
    // left.
    while (true) {
      std::map<std::string, std::string> fields = list.fields;
      fields["create_time"] = cursor;
      const Json::Value answer = answerOf(get(list.path, as(fields)));
      ASSERT_EQ(answer["code"].asInt(), 0);
      const size_t size = std::stoul(list.fields.at("page_size"));
      std::vector<std::string> expected;
      int64_t last = 0;
      // Works out the expected page from the complete list: pass over what is not beyond the
      // cursor, then take as many as the page holds.
      for (const LocalFeedItem& item : list.whole) {
        if (expected.size() >= size) break;
        const int64_t at = plat::text::longLongValue(cursor);
        // An entry with exactly the cursor's time is passed over, in both directions. If a page
        // ends on the first of three posts of one second, the other two are therefore not on the
        // next page either, and the server's pages have to show just the same.
        if (cursor != "-1" && (list.olderPages ? item.createdMs >= at : item.createdMs <= at)) continue;
        expected.push_back(std::string(list.idKey) == "create_time" ? std::to_string(item.createdMs) : item.id);
        // Remembers the time of the last entry taken, which becomes the next cursor, just as the
        // application does it.
        last = item.createdMs;
      }
      ASSERT_EQ(idsOf(answer["content"], list.idKey), expected) << "page " << pages << " after " << cursor;
      // A time does not identify an entry here, since up to four share one. The doer and the post
      // are compared too, or two entries in the wrong order would go unseen.
      if (std::string(list.idKey) == "create_time") {
        // Those items carry their doer and post: the same as the full read's.
        size_t n = 0;
        // Walks the complete list again with the same rule as above, so that n counts along with
        // the entries of the answer.
        for (const LocalFeedItem& item : list.whole) {
          if (n >= expected.size()) break;
          const int64_t at = plat::text::longLongValue(cursor);
          if (cursor != "-1" && item.createdMs >= at) continue;
          EXPECT_EQ(answer["content"][static_cast<Json::ArrayIndex>(n)]["from_uid"].asString(), item.ownerUid);
          EXPECT_EQ(answer["content"][static_cast<Json::ArrayIndex>(n)]["dynamic_id"].asString(), item.parentId);
          ++n;
        }
      }
      // Has to stand before the cursor is moved: after an empty page last is still 0, which is no
      // time to go on from.
      if (expected.empty()) break;
      cursor = std::to_string(last);
      ++pages;
    }
    // Shows that the paging really went through the list. For the own posts a page of 20 can use
    // up at most 22 rows, with two of equal time passed over, so a thousand posts need at least 46
    // pages.
    EXPECT_GE(pages, 40u);
  }

  // The notes: one entry a record, its newest note, the record with the
  // newest first, paged by the count held.
  std::vector<LocalFeedItem> notes;
  std::set<std::string> records;
  // The notes come newest first, so the first note seen of a record is its newest. insert() tells
  // whether the record is new, and later notes of the same record are dropped.
  for (const LocalFeedItem& note : newestFirst(testnet::kLocalFavoriteKind, "", student.uid)) {
    if (records.insert(note.parentId).second) notes.push_back(note);
  }
  ASSERT_GE(notes.size(), 1000u);
  // Has no end condition of its own: it stops after an empty page was compared. This list goes on
  // by count, so unlike the lists above it loses nothing at equal times.
  for (size_t held = 0;; held += 20) {
    SCOPED_TRACE("notes after " + std::to_string(held));
    const Json::Value answer = answerOf(get("/liveapi/account/favorites/load",
                                            as({{"target_uid", student.uid},
                                                {"current_count", std::to_string(held)},
                                                {"page_size", "20"}})));
    std::vector<std::string> expected;
    for (size_t i = held; i < notes.size() && i < held + 20; ++i) expected.push_back(notes[i].id);
    ASSERT_EQ(idsOf(answer["content"], "id"), expected);
    if (expected.empty()) break;
  }
}

// Follows a comment and then a post from being written to being deleted, with a refusal for each
// rule along the way. The steps build on each other: the ids and counts expected depend on what
// was written before.
TEST_F(LocalContentServed, CommentsAndPostsAreWrittenAndDeletedByTheirOwners) {
  const auto& student = account("100001");
  const auto& other = account("200002");
  auto as = [](const testnet::LocalAccount& a, std::map<std::string, std::string> fields) {
    fields["login_uid"] = a.uid;
    fields["login_token"] = a.loginToken;
    return fields;
  };
  // A reply to the voice comment, then its deletion.
  const Json::Value written = answerOf(get("/liveapi/v2/dynamic/comment",
                                           as(student, {{"dynamic_id", "400001"}, {"parent_cid", "450002"},
                                                        {"to_uid", "200001"}, {"content_type", "1"},
                                                        {"content", "Thanks!"}})));
  ASSERT_EQ(written["code"].asInt(), 0);
  // The answer to a comment is the new id itself, as the content, and not an object around it.
  const std::string id = written["content"].asString();
  // New ids go on after the highest seeded one, 450005. A comment added to the seed moves this
  // number.
  EXPECT_EQ(id, "450006");
  const Json::Value page = answerOf(get("/liveapi/v2/dynamic/getComment",
                                        as(student, {{"dynamic_id", "400001"}, {"create_time", "-1"},
                                                     {"page_size", "20"}})))["content"];
  // The three seeded comments and the new one.
  ASSERT_EQ(page.size(), 4u);
  Json::Value reply;
  for (const Json::Value& c : page) {
    if (c["comment_id"].asString() == id) reply = c;
  }
  EXPECT_EQ(reply["content"].asString(), "Thanks!");
  EXPECT_EQ(reply["from_uid"].asString(), student.uid);
  EXPECT_EQ(reply["parent_cid"].asString(), "450002");
  // One refused comment and the code that tells the reason.
  struct Refusal {
    const char* what;
    std::map<std::string, std::string> fields;
    int code;
  };
  // In the first row both the post and the comment exist, but 450001 belongs to post 400001 and
  // not to 400002. Checking each of them alone would let the reply through.
  const Refusal refusals[] = {
      {"a reply to a comment of another post",
       {{"dynamic_id", "400002"}, {"parent_cid", "450001"}, {"content_type", "1"}, {"content", "x"}},
       testnet::kLocalNoSuchCommentCode},
      {"another kind", {{"dynamic_id", "400001"}, {"content_type", "3"}, {"content", "x"}},
       testnet::kLocalBadRequestCode},
      {"an unknown post", {{"dynamic_id", "999"}, {"content_type", "1"}, {"content", "x"}},
       testnet::kLocalNoSuchPostCode},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/comment", as(student, r.fields)))["code"].asInt(), r.code) << r.what;
  }
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/comment", {{"dynamic_id", "400001"}, {"content", "x"}}))["code"].asInt(),
            testnet::kLocalSignedOutCode)
      << "a guest writes nothing";
  // Here the asker wrote neither the comment nor the post below which it stands, so he may not
  // delete it.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/deleteComment", as(other, {{"comment_id", id}})))["code"].asInt(),
            testnet::kLocalNotOwnerCode);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/deleteComment", as(student, {{"comment_id", id}})))["code"].asInt(), 0);
  // The second deletion finds nothing and says so; it is not quietly accepted.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/deleteComment", as(student, {{"comment_id", id}})))["code"].asInt(),
            testnet::kLocalNoSuchCommentCode);
  // The post's owner deletes another's comment on it.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/deleteComment", as(account("200001"), {{"comment_id", "450003"}})))["code"]
                .asInt(),
            0);

  // A post published, shown, shared, praised and deleted with its comments.
  const Json::Value published = answerOf(get(
      "/liveapi/v2/dynamic/publish", as(student, {{"type", "3"}, {"content", R"({"msg":"Hello","image":"a.jpg"})"}})));
  ASSERT_EQ(published["code"].asInt(), 0);
  // Publishing answers with an object that holds the id, other than commenting, which answers with
  // the bare id.
  const std::string post = published["content"]["dynamic_id"].asString();
  // Follows the last seeded post, 400003.
  EXPECT_EQ(post, "400004");
  // Read by another user, which shows that the post is public at once and that its owner comes
  // from the login of the one who published it.
  const Json::Value detail = answerOf(get("/liveapi/v2/dynamic/info", as(other, {{"dynamic_id", post}})));
  EXPECT_EQ(detail["content"]["owner_uid"].asString(), student.uid);
  EXPECT_EQ(detail["content"]["type"].asInt(), 3);
  EXPECT_EQ(plat::json::parse(detail["content"]["content"].asString()).value_or(Json::Value())["msg"].asString(),
            "Hello");
  // The content is good JSON here and the type is the thing refused; the next request has it the
  // other way round.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/publish", as(student, {{"type", "4"}, {"content", "{}"}})))["code"].asInt(),
            testnet::kLocalBadRequestCode);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/publish", as(student, {{"type", "3"}, {"content", "notjson"}})))["code"]
                .asInt(),
            testnet::kLocalBadRequestCode);
  // Puts somebody else's comment below the post, so that the deletion that follows has more to
  // remove than the post alone.
  ASSERT_EQ(answerOf(get("/liveapi/v2/dynamic/comment", as(other, {{"dynamic_id", post}, {"content_type", "1"},
                                                                   {"content", "Nice"}})))["code"]
                .asInt(),
            0);
  // The loop runs twice with the same user, so the second praise is a repeated one and is still
  // answered with 0.
  for (const char* root : {"/liveapi/", "/liveapi//"}) {
    const Json::Value share = answerOf(get(std::string(root) + "base/share/createStaticDynamic",
                                           as(other, {{"dynamic_id", post}})));
    EXPECT_EQ(share["content"].asString(), "share/dynamic/" + post + ".html") << root;
    EXPECT_EQ(answerOf(get(std::string(root) + "v2/dynamic/praise", as(other, {{"dynamic_id", post}})))["code"].asInt(),
              0)
        << root;
  }
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/delete", as(other, {{"dynamic_id", post}})))["code"].asInt(),
            testnet::kLocalNotOwnerCode);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/delete", as(student, {{"dynamic_id", post}})))["code"].asInt(), 0);
  // Asked by the other user, for whom the post was visible a few lines before.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/info", as(other, {{"dynamic_id", post}})))["code"].asInt(),
            testnet::kLocalNoSuchPostCode);
  // The comments of a deleted post are answered with "no such post" and not with an empty list,
  // which would read as a post nobody has commented on.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/getComment", as(other, {{"dynamic_id", post}, {"create_time", "-1"},
                                                                      {"page_size", "20"}})))["code"]
                .asInt(),
            testnet::kLocalNoSuchPostCode);
  // A course post is not deleted.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/delete", as(account("200001"), {{"dynamic_id", "300001"}})))["code"]
                .asInt(),
            0);
  // The deletion just before was answered with 0 and yet the course is still there: courses shown
  // as posts are not removed on this road, even by their own teacher.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/info", as(other, {{"dynamic_id", "300001"}})))["code"].asInt(), 0);

  // A user's page.
  EXPECT_EQ(answerOf(get("/liveapi/base/share/createStaticUser", as(student, {{"uid", "200001"}})))["content"].asString(),
            "share/user/200001.html");
  // A page is made only for a user the server knows.
  EXPECT_EQ(answerOf(get("/liveapi//base/share/createStaticUser", as(student, {{"uid", "9"}})))["code"].asInt(),
            testnet::kLocalNoSuchUserCode);
}

// Covers what the feed service keeps beside the seeded content: praises, one per user and post,
// and recordings as files. The second half shows that an upload that is refused leaves neither a
// file nor a comment behind.
TEST_F(LocalContentServed, PraiseCountsEachUserOnceAndVoiceCommentsAreKeptAndServed) {
  const auto& student = account("100001");
  const auto& other = account("200002");
  auto as = [](const testnet::LocalAccount& a, std::map<std::string, std::string> fields) {
    fields["login_uid"] = a.uid;
    fields["login_token"] = a.loginToken;
    return fields;
  };
  // Takes the viewer as a parameter because "is_praised" depends on who looks, while the count is
  // the same for everybody.
  auto info = [&](const testnet::LocalAccount& viewer, const std::string& post) {
    return answerOf(get("/liveapi/v2/dynamic/info", as(viewer, {{"dynamic_id", post}})))["content"];
  };
  auto praise = [&](const testnet::LocalAccount& who, const std::string& post) {
    return answerOf(get("/liveapi//v2/dynamic/praise", as(who, {{"dynamic_id", post}})))["code"].asInt();
  };
  // The seeded count, then each user's praise once, told to its user only.
  EXPECT_EQ(info(student, "400001")["praise_count"].asInt(), 12);
  // The seeded count of 12 belongs to nobody in particular, so no viewer starts out as one who has
  // praised.
  EXPECT_EQ(info(student, "400001")["is_praised"].asInt(), 0);
  EXPECT_EQ(praise(student, "400001"), 0);
  EXPECT_EQ(praise(student, "400001"), 0) << "a second praise is accepted";
  EXPECT_EQ(info(student, "400001")["praise_count"].asInt(), 13) << "and counts once";
  EXPECT_EQ(info(student, "400001")["is_praised"].asInt(), 1);
  EXPECT_EQ(info(other, "400001")["is_praised"].asInt(), 0);
  EXPECT_EQ(praise(other, "400001"), 0);
  // Counts up as 12, 13, 14: the student once in spite of two praises, then the other user.
  EXPECT_EQ(info(other, "400001")["praise_count"].asInt(), 14);
  EXPECT_EQ(praise(student, "999"), testnet::kLocalNoSuchPostCode);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/praise", {{"dynamic_id", "400001"}}))["code"].asInt(),
            testnet::kLocalSignedOutCode);
  // A course post is praised as well.
  EXPECT_EQ(praise(student, "300001"), 0);
  // The course starts from 0, as no praise is seeded for it.
  EXPECT_EQ(info(student, "300001")["praise_count"].asInt(), 1);
  EXPECT_EQ(info(student, "300001")["is_praised"].asInt(), 1);

  // A voice reply: its recording is kept and served below the resource
  // base, and the comment reads as the application sent it.
  const std::string recording("\0\0\0\x18" "ftypM4A voice", 17);
  // The name brings folders of its own, which have to be made below the audio folder when the
  // recording is stored.
  const std::string name = "2026/12/17/100001-1.aac";
  // The body has to name the same file as the upload does, for this is where a reader later learns
  // what to fetch.
  const std::string body = R"({"audio":")" + name + R"(","duration":"3"})";
  const Json::Value written = answerOf(upload("/liveapi/v2/dynamic/comment",
                                              as(student, {{"dynamic_id", "400001"}, {"parent_cid", "450001"},
                                                           {"to_uid", "200001"}, {"content_type", "2"},
                                                           {"content", body}}),
                                              name, recording));
  ASSERT_EQ(written["code"].asInt(), 0) << written["msg"].asString();
  const Fetched served = get("/live-res/user/audio/" + name, {}, false);
  EXPECT_EQ(served.status, 200);
  // The recording begins with three zero bytes. That it comes back equal shows that neither the
  // upload nor the serving treats it as a text that ends at the first of them.
  EXPECT_EQ(served.body, recording);
  // No file with the ending ".part" may remain once the recording is in place.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "feed/user/audio" / (name + ".part")));
  const Json::Value page = answerOf(get("/liveapi/v2/dynamic/getComment",
                                        as(student, {{"dynamic_id", "400001"}, {"create_time", "-1"},
                                                     {"page_size", "20"}})))["content"];
  Json::Value voice;
  // Finds the new comment by the id that the upload was answered with.
  for (const Json::Value& c : page) {
    if (c["comment_id"] == written["content"]) voice = c;
  }
  EXPECT_EQ(voice["content_type"].asInt(), 2);
  EXPECT_EQ(voice["parent_cid"].asString(), "450001");
  EXPECT_EQ(plat::json::parse(voice["content"].asString()).value_or(Json::Value())["audio"].asString(), name);

  // Recordings that may not be kept are refused and write nothing.
  struct Refused {
    const char* what;
    std::string audio;
    std::string bytes;
    const char* why;
  };
  // Shared by the four rows about names, so that they are all held to one message.
  constexpr const char* kBadName = "recording name not allowed";
  // Four names that would lead out of the folder or are not written plainly, then two recordings
  // with a good name and a wrong size. The large one is a single byte above the limit, so the
  // limit itself is what is tested.
  const Refused refused[] = {
      {"a name above the folder", "../../escape.aac", recording, kBadName},
      {"an absolute name", "/tmp/escape.aac", recording, kBadName},
      {"a name with a dot part", "2026/./x.aac", recording, kBadName},
      {"a backslash", "2026\\x.aac", recording, kBadName},
      {"an empty recording", "2026/empty.aac", "", "no recording sent"},
      {"a recording too large", "2026/large.aac", std::string(testnet::FeedService::kMaxRecordingBytes + 1, 'a'),
       "recording too large"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    // Built with the JSON writer and not by joining texts, because one of the names holds a
    // backslash, which has to be escaped in JSON. Joined by hand it would be refused for bad JSON
    // before anybody looked at the name.
    Json::Value content(Json::objectValue);
    content["audio"] = r.audio;
    content["duration"] = "3";
    const std::string text = plat::json::write(content, plat::json::Style::kCompact);
    const Json::Value answer = answerOf(upload("/liveapi/v2/dynamic/comment",
                                               as(student, {{"dynamic_id", "400001"}, {"content_type", "2"},
                                                            {"content", text}}),
                                               r.audio, r.bytes));
    EXPECT_EQ(answer["code"].asInt(), testnet::kLocalBadRequestCode);
    // The code is the same for each kind of refusal, so the message is what shows that the right
    // rule was the one that applied.
    EXPECT_EQ(answer["msg"].asString(), r.why);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "escape.aac"));
  // The two names are allowed and were refused for their content, so nothing may lie under them.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "feed/user/audio/2026/empty.aac"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "feed/user/audio/2026/large.aac"));
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/comment",
                         as(student, {{"dynamic_id", "400001"}, {"content_type", "2"}, {"content", "notjson"}})))["code"]
                .asInt(),
            testnet::kLocalBadRequestCode);
  // Compared with the page read before the refused uploads began.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/getComment",
                         as(student, {{"dynamic_id", "400001"}, {"create_time", "-1"}, {"page_size", "20"}})))["content"]
                .size(),
            page.size())
      << "no refused comment was kept";

  // A deleted post takes its praises along.
  const Json::Value published = answerOf(get(
      "/liveapi/v2/dynamic/publish", as(student, {{"type", "3"}, {"content", R"({"msg":"Hi","image":"a.jpg"})"}})));
  // A new post, so that its praises start from none and can be counted exactly.
  const std::string post = published["content"]["dynamic_id"].asString();
  ASSERT_EQ(praise(other, post), 0);
  EXPECT_EQ(info(student, post)["praise_count"].asInt(), 1);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/delete", as(student, {{"dynamic_id", post}})))["code"].asInt(), 0);
  // Asked of the store directly: the post is gone, so its detail could no longer tell whether
  // praises were left behind.
  EXPECT_EQ(testnet::FeedService::praiseOf(server_.store(), post, other.uid).count, 0);
  EXPECT_FALSE(testnet::FeedService::praiseOf(server_.store(), post, other.uid).byViewer);
}

TEST_F(LocalContentServed, AMultipleUploadKeepsEachFileUnderItsPairedNameBelowTheResourceBase) {
  feed_->servePublishing();
  const auto& student = account("100001");
  // The space after \xE0 does more than separate words: it ends the escape. A letter from a to f
  // standing directly behind it would be read as a further hex digit.
  const std::string picture("\xFF\xD8\xFF\xE0 a board", 11);
  const std::string thumbnail("\xFF\xD8\xFF\xE0 small", 10);
  // Builds the request itself, as upload() sends a single file. It can leave out the login to play
  // a guest, who still sends a correct signature.
  auto post = [&](bool signedIn, const std::vector<std::pair<std::string, std::string>>& files) {
    std::map<std::string, std::string> params;
    if (signedIn) {
      params["login_uid"] = student.uid;
      params["login_token"] = student.loginToken;
    }
    // Before the files are added, so their kinds and names stay outside the signature, as in
    // upload().
    signFields(params);
    auto request = plat::net::HttpFormRequest::requestWithURL(url("/liveapi/base/upload/multi"));
    for (const auto& [key, value] : params) request->setPostValue(key, value);
    // Adds three things for each file: its kind, its name and its bytes. The parts are all called
    // "file.jpg", so the server can learn the real name from the "filenames" entry in the same
    // position and from nowhere else.
    for (const auto& [name, bytes] : files) {
      request->addPostValue("types", "image");
      request->addPostValue("filenames", name);
      request->addData(std::vector<uint8_t>(bytes.begin(), bytes.end()), "file.jpg", "image/jpeg", "files");
    }
    return answerOf(fetch(*request));
  };
  const std::string name = "20160315/10234-1458000000-48213.jpg";
  const std::string small = "20160315/10234-1458000000-48213-s.jpg";
  const Json::Value kept = post(true, {{name, picture}, {small, thumbnail}});
  ASSERT_EQ(kept["code"].asInt(), 0) << kept["msg"].asString();
  EXPECT_EQ(kept["content"].size(), 2u);
  // The names come back in the order they were sent, so the sender can match them with its files.
  EXPECT_EQ(kept["content"][0].asString(), name);
  EXPECT_EQ(kept["content"][1].asString(), small);
  // Comparing both files shows that the names were not swapped between them.
  EXPECT_EQ(get("/live-res/user/image/" + name, {}, false).body, picture);
  EXPECT_EQ(get("/live-res/user/image/" + small, {}, false).body, thumbnail);
  // Signed out, or a name leaving its folder: nothing is kept.
  EXPECT_EQ(post(false, {{"20160315/other.jpg", picture}})["code"].asInt(), testnet::kLocalSignedOutCode);
  // The first name is a good one and the second is not. The whole upload is refused, and the next
  // check shows that the good file was not kept either.
  EXPECT_EQ(post(true, {{"20160315/fine.jpg", picture}, {"../out.jpg", picture}})["code"].asInt(),
            testnet::kLocalBadRequestCode);
  EXPECT_EQ(get("/live-res/user/image/20160315/fine.jpg", {}, false).status, 404);
  // The name from the signed-out attempt above.
  EXPECT_EQ(get("/live-res/user/image/20160315/other.jpg", {}, false).status, 404);
}

// The counterpart to the praise test above, where the requests came one after the other. Here they
// overlap, so reading the count and writing it back as two separate steps could lose one.
TEST_F(LocalContentServed, PraisesFromManyClientsAtOnceAreEachCountedOnce) {
  // Every seeded account praises the same post from its own request, all
  // started together; each counts once.
  const auto& accounts = content_.accounts();
  // Keeps the requests alive while they run, since the function that made them goes on at once.
  std::vector<std::shared_ptr<plat::net::HttpRequest>> requests;
  int finished = 0;
  // Two rounds, so that each account also competes with itself: with five accounts there are ten
  // requests and still five praises.
  for (int round = 0; round < 2; ++round) {
    for (const auto& a : accounts) {
      std::map<std::string, std::string> params{
          {"dynamic_id", "400002"}, {"login_uid", a.uid}, {"login_token", a.loginToken}};
      signFields(params);
      std::string query;
      for (const auto& [key, value] : params) query += (query.empty() ? "?" : "&") + key + "=" + value;
      auto request = plat::net::HttpRequest::requestWithURL(url("/liveapi/v2/dynamic/praise" + query));
      request->setCompletionBlock([&](plat::net::HttpRequest& r) {
        EXPECT_EQ(r.responseStatusCode(), 200);
        ++finished;
      });
      request->setFailedBlock([&](plat::net::HttpRequest&) {
        // A request that fails is counted as finished too. The wait then ends and the failure is
        // reported, where it would otherwise run into its time limit.
        ADD_FAILURE() << "a praise failed";
        ++finished;
      });
      requests.push_back(request);
    }
  }
  // Started only after all of them have been made, which brings the starts as close together as
  // possible.
  for (auto& request : requests) request->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return finished == static_cast<int>(requests.size()); }));
  // Asked with an empty viewer, as just the count matters. It has to equal the number of accounts
  // and not the number of requests.
  EXPECT_EQ(testnet::FeedService::praiseOf(server_.store(), "400002", "").count,
            static_cast<int64_t>(accounts.size()));
}

TEST_F(LocalContentServed, ATeachersCallStatusIsItsProfiles) {
  const auto& student = account("100001");
  const std::map<std::string, std::string> who{{"login_uid", student.uid}, {"login_token", student.loginToken}};
  // Takes the root as well, because the path is asked for in both spellings.
  auto status = [&](const char* root, const std::string& target) {
    std::map<std::string, std::string> fields = who;
    fields["target_uid"] = target;
    return answerOf(get(std::string(root) + "account/info/getOnlineStatusForSinglelive", fields));
  };
  // Three teachers with three different values, so an answer that was the same for everybody would
  // be noticed.
  const std::pair<const char*, const char*> teachers[] = {{"200001", "1"}, {"200002", "5"}, {"200003", "9"}};
  for (const char* root : {"/liveapi/", "/liveapi//"}) {
    for (const auto& [uid, expected] : teachers) {
      SCOPED_TRACE(std::string(root) + uid);
      const Json::Value answer = status(root, uid);
      EXPECT_EQ(answer["code"].asInt(), 0);
      EXPECT_EQ(answer["content"]["online_status"].asString(), expected);
      EXPECT_EQ(answer["content"]["uid"].asString(), uid);
    }
  }
  EXPECT_EQ(status("/liveapi/", "999")["code"].asInt(), testnet::kLocalNoSuchUserCode);
  // An empty target is treated like an unknown user and does not fall back to the one who asks.
  EXPECT_EQ(status("/liveapi/", "")["code"].asInt(), testnet::kLocalNoSuchUserCode);
  EXPECT_EQ(answerOf(get("/liveapi/account/info/getOnlineStatusForSinglelive",
                         {{"target_uid", "200001"}, {"login_uid", student.uid}, {"login_token", "wrong"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode);
}

// Notes run the other way than the feed: the oldest comes first and the cursor asks for newer
// ones. Favourites belong to the one who kept them, while courseware belongs to the record and is
// shown to anyone.
TEST_F(LocalContentServed, NotePagesGoOldestFirstAndFavouritesAreTheirKeepers) {
  const auto& student = account("100001");
  auto as = [](const testnet::LocalAccount& a, std::map<std::string, std::string> fields) {
    fields["login_uid"] = a.uid;
    fields["login_token"] = a.loginToken;
    return fields;
  };
  // The keeper is always the one signed in; the request has no field to name another.
  auto favourites = [&](const testnet::LocalAccount& a, const std::string& record, const std::string& cursor,
                        const char* size) {
    return answerOf(get("/liveapi//account/favorites/getList",
                        as(a, {{"record_id", record}, {"create_time", cursor}, {"page_size", size}})))["content"];
  };
  const Json::Value all = favourites(student, "300001", "-1", "20");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]["id"].asString(), "500001");
  EXPECT_EQ(all[3]["id"].asString(), "500004");
  EXPECT_EQ(all[1]["content_type"].asInt(), 1);
  const auto picture = plat::json::parse(all[1]["content"].asString()).value_or(Json::Value());
  EXPECT_EQ(picture["imageurl"].asString(), "local/note/500002.jpg");
  // "weith" is how the key is spelt in the stored content and so in the answer; looking for the
  // usual spelling would find nothing.
  EXPECT_EQ(picture["weith"].asInt(), 640);
  // From the time of the second note on, which leaves the third and the fourth.
  const Json::Value rest = favourites(student, "300001", all[1]["create_time"].asString(), "20");
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0]["id"].asString(), "500003");
  // The smaller page shows that the size is kept to for this list too.
  EXPECT_EQ(favourites(student, "300001", "-1", "3").size(), 3u);
  EXPECT_EQ(favourites(account("200001"), "300001", "-1", "20").size(), 0u) << "another user's";
  // Looks at the number of entries and not at the code. A null content has the size 0 as well, so
  // this says no more than that a guest gets nothing to see.
  EXPECT_EQ(answerOf(get("/liveapi/account/favorites/getList", {{"record_id", "300001"}, {"create_time", "-1"},
                                                                {"page_size", "20"}}))["content"]
                .size(),
            0u)
      << "a guest keeps none";

  // Asked by the teacher 200003 throughout, whichever record it is about.
  auto courseware = [&](const char* record, const char* kind) {
    return answerOf(get("/liveapi//account/courseware/getList",
                        as(account("200003"),
                           {{"record_id", record}, {"record_type", kind}, {"create_time", "-1"}, {"page_size", "20"}})));
  };
  EXPECT_EQ(courseware("300001", "1")["content"].size(), 2u) << "for anyone";
  // The same record with another type has nothing: id and type together name what the courseware
  // belongs to.
  EXPECT_EQ(courseware("300001", "2")["content"].size(), 0u) << "of that kind only";
  EXPECT_EQ(courseware("300003", "2")["content"][0]["id"].asString(), "550003");

  // Share pages.
  for (const char* root : {"/liveapi/", "/liveapi//"}) {
    SCOPED_TRACE(root);
    EXPECT_EQ(answerOf(get(std::string(root) + "base/share/createStaticFavorites",
                           as(student, {{"uid", student.uid}, {"record_id", "300001"}, {"record_type", "1"}})))["content"]
                  .asString(),
              "share/favorites/100001/300001.html");
    // The page of somebody else's favourites is refused, although the record is the same and
    // exists.
    EXPECT_EQ(answerOf(get(std::string(root) + "base/share/createStaticFavorites",
                           as(student, {{"uid", "200001"}, {"record_id", "300001"}, {"record_type", "1"}})))["code"]
                  .asInt(),
              testnet::kLocalNotOwnerCode);
    // The courseware's page has the type in its path where the favourites' page has the user,
    // which follows from whom each belongs to.
    EXPECT_EQ(answerOf(get(std::string(root) + "base/share/createStaticCourseware",
                           as(student, {{"record_id", "300001"}, {"record_type", "1"}})))["content"]
                  .asString(),
              "share/courseware/1/300001.html");
  }

  // Kept, then deleted one by one and by record.
  for (int i = 0; i < 2; ++i) {
    // Runs twice with the same fields. A repeated note is a second note with its own id and is not
    // merged with the first.
    ASSERT_EQ(answerOf(get("/liveapi/account/favorites/add",
                           as(student, {{"record_id", "300002"}, {"record_type", "1"}, {"content_type", "2"},
                                        {"content", R"({"text":"kept"})"}, {"record_rel_uid", "200002"}})))["code"]
                  .asInt(),
              0);
  }
  const Json::Value kept = favourites(student, "300002", "-1", "20");
  ASSERT_EQ(kept.size(), 2u);
  // The first new id after the seeded 500001 to 500007.
  EXPECT_EQ(kept[0]["id"].asString(), "500008");
  EXPECT_EQ(kept[0]["record_rel_uid"].asString(), "200002");
  EXPECT_EQ(answerOf(get("/liveapi/account/favorites/delete", as(account("200002"), {{"ids", "500008"}})))["code"].asInt(),
            0);
  // The request before was answered with 0 all the same, so the answer alone does not tell whether
  // something was deleted.
  EXPECT_EQ(favourites(student, "300002", "-1", "20").size(), 2u) << "another user deletes none of them";
  // One good id, one empty place and one unknown id. The good one is deleted and the other two are
  // passed over without an error.
  EXPECT_EQ(answerOf(get("/liveapi/account/favorites/delete", as(student, {{"ids", "500008,,999"}})))["code"].asInt(), 0);
  EXPECT_EQ(favourites(student, "300002", "-1", "20").size(), 1u);
  EXPECT_EQ(answerOf(get("/liveapi/account/favorites/deleteRecord", as(student, {{"record_id", "300002"}})))["code"]
                .asInt(),
            0);
  EXPECT_EQ(favourites(student, "300002", "-1", "20").size(), 0u);
  // Deleting by record has to look at the record as well as at the user.
  EXPECT_EQ(favourites(student, "300001", "-1", "20").size(), 4u) << "the other record's stay";
  ASSERT_EQ(answerOf(get("/liveapi/account/courseware/add",
                         as(student, {{"record_id", "300002"}, {"record_type", "1"}, {"content_type", "2"},
                                      {"content", R"({"text":"said"})"}})))["code"]
                .asInt(),
            0);
  // Added by the student and read by the teacher 200003.
  EXPECT_EQ(courseware("300002", "1")["content"].size(), 1u);
}

// The list of learning notes draws the favourites together by record and adds who the record is
// about. It pages by the count of entries held, so a page is counted in records and not in notes.
TEST_F(LocalContentServed, LearningNotesListEachRecordOnceWithItsRelatedUserPagedByCount) {
  const auto& student = account("100001");
  auto load = [&](const testnet::LocalAccount& a, const std::string& target, const char* count, const char* size) {
    return answerOf(get("/liveapi/account/favorites/load", {{"login_uid", a.uid},
                                                             {"login_token", a.loginToken},
                                                             {"target_uid", target},
                                                             {"current_count", count},
                                                             {"page_size", size}}));
  };
  const Json::Value all = load(student, student.uid, "0", "20")["content"];
  // Four records, the one with the newest favourite first; each entry is
  // that record's newest favourite.
  ASSERT_EQ(all.size(), 4u);
  // What one entry must show. The last three fields come from looking up the user or group that
  // the record belongs to.
  struct Expected {
    const char* record;
    const char* id;
    int kind;
    const char* nickname;
    const char* userType;
    const char* groupName;
  };
  // Seven seeded favourites become four entries; 300001 alone has four of them and is shown by its
  // last, 500004. The order goes by time and not by id, as 500005 stands first although 500007
  // exists. Only the record about a group has a group name, the others have an empty one.
  const Expected expected[] = {
      {"300003", "500005", 2, "Oliver Hayes", "2", ""},
      {"300001", "500004", 1, "Daniel Brooks", "2", ""},
      {"600001", "500007", 4, "Grace Miller", "2", "Evening speaking club"},
      {"200002", "500006", 3, "Grace Miller", "2", ""},
  };
  for (Json::ArrayIndex i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(expected[i].record);
    const Json::Value& entry = all[i];
    EXPECT_EQ(entry["record_id"].asString(), expected[i].record);
    EXPECT_EQ(entry["id"].asString(), expected[i].id);
    EXPECT_EQ(entry["record_type"].asInt(), expected[i].kind);
    EXPECT_EQ(entry["nickname"].asString(), expected[i].nickname);
    EXPECT_EQ(entry["user_type"].asString(), expected[i].userType) << "as the account keeps it";
    EXPECT_TRUE(entry["avatar"].isString() && !entry["avatar"].asString().empty());
    // Asks just that the member exists, as its value differs from one user to the next.
    EXPECT_TRUE(entry.isMember("vip_status"));
    EXPECT_EQ(entry["group_name"].asString(), expected[i].groupName);
    EXPECT_TRUE(entry["content"].isString()) << "the note content object as JSON text";
    EXPECT_TRUE(entry["create_time"].isString());
  }
  EXPECT_EQ(all[1]["content_type"].asInt(), 1);

  // Paged by the number of entries held.
  const Json::Value rest = load(student, student.uid, "3", "20")["content"];
  // Three of four are held, so the last one is left.
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0]["record_id"].asString(), "200002");
  const Json::Value two = load(student, student.uid, "1", "2")["content"];
  // Starts after the first entry and takes two, which covers a page that touches neither end of
  // the list.
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]["record_id"].asString(), "300001");
  EXPECT_EQ(two[1]["record_id"].asString(), "600001");
  EXPECT_EQ(load(student, student.uid, "4", "20")["content"].size(), 0u);

  // Only the signed-in user's own; a user with none has an empty list.
  EXPECT_EQ(load(student, "200001", "0", "20")["code"].asInt(), testnet::kLocalNotOwnerCode);
  // The teacher has kept nothing and gets an empty list, while asking for somebody else's list is
  // refused with a code.
  EXPECT_EQ(load(account("200001"), "200001", "0", "20")["content"].size(), 0u);
  EXPECT_EQ(answerOf(get("/liveapi/account/favorites/load", {{"target_uid", "100001"}, {"current_count", "0"},
                                                             {"page_size", "20"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode)
      << "nobody signed in";

  // Deleting a record's favourites takes its entry away.
  ASSERT_EQ(answerOf(get("/liveapi/account/favorites/deleteRecord",
                         {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"record_id", "300001"}}))["code"]
                .asInt(),
            0);
  const Json::Value left = load(student, student.uid, "0", "20")["content"];
  // Four records less the one deleted. The next line shows that the order of the others is
  // unchanged: what stood third is now second.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[1]["record_id"].asString(), "600001");
}

TEST_F(BrokenLocalContent, AFeedThatDoesNotReadIsRefusedNamingItsEntry) {
  // A post that is correct in itself. The cases use it to get past the posts and reach the
  // comments, or twice over to repeat an id.
  const std::string post = R"({"dynamic_id": "1", "owner_uid": "100001", "type": 3, "create_time": 1})";
  struct Case {
    std::string text;
    const char* reason;
  };
  // The message must name the list and the position of the entry, counted from 0, as in "comments
  // 0". References are checked within the file and across files: a comment needs a post that
  // exists, and an owner must be a seeded account.
  const Case cases[] = {
      {"{\"posts\": ", "not a JSON object"},
      {R"({"posts": {}})", "\"posts\" is not an array"},
      {R"({"posts": [{"owner_uid": "100001", "type": 3, "create_time": 1}]})", "posts 0: needs dynamic_id and create_time"},
      {R"({"posts": [{"dynamic_id": "1", "owner_uid": "100001", "type": 3, "create_time": "soon"}]})",
       "needs dynamic_id and create_time"},
      {R"({"posts": [{"dynamic_id": "1", "owner_uid": "200009", "type": 3, "create_time": 1}]})",
       "needs a seeded owner_uid"},
      {R"({"posts": [)" + post + "," + post + "]}", "dynamic_id 1 used twice"},
      {R"({"posts": [)" + post +
           R"(], "comments": [{"comment_id": "2", "dynamic_id": "7", "from_uid": "100001", "create_time": 1}]})",
       "comments 0: needs a seeded post's dynamic_id"},
      {R"({"favorites": [{"id": "3", "uid": "100001", "record_id": "300001", "content_type": 1, "create_time": 1}]})",
       "favorites 0: needs a seeded uid, record_id, record_type"},
      {R"({"courseware": [{"id": "4", "record_type": 1, "content_type": 1, "create_time": 1}]})",
       "courseware 0: needs record_id"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    LocalContent content;
    std::string error;
    // Loads without any feed file at first. That is allowed, and it gives the state that the
    // failed load afterwards has to leave alone.
    ASSERT_TRUE(content.load(folder_.string(), &error)) << "no feed file is no feed: " << error;
    EXPECT_TRUE(content.feed().empty());
    write("seed/feed.json", c.text);
    EXPECT_FALSE(content.load(folder_.string(), &error)) << c.text;
    EXPECT_NE(error.find((folder_ / "seed/feed.json").string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(content.feed().empty()) << "the content read before stays";
  }
  // A feed that reads: its contents are kept as the wire's JSON text.
  write("seed/feed.json", R"({"posts": [)" + post.substr(0, post.size() - 1) + R"(, "content": {"msg": "hi"}}]})");
  LocalContent content;
  std::string error;
  // The file written last is the good post with its closing brace cut off, a content added and the
  // brace put back. It replaces the broken file of the final case, so the folder loads again.
  ASSERT_TRUE(content.load(folder_.string(), &error)) << error;
  ASSERT_EQ(content.feed().size(), 1u);
  // The object from the file has become a text, with its spaces gone: {"msg": "hi"} is kept as
  // {"msg":"hi"}.
  EXPECT_EQ(content.feed()[0].record["content"].asString(), R"({"msg":"hi"})");
  EXPECT_EQ(content.feed()[0].ownerUid, "100001");
}

// An album is the list of one user's pictures and videos, open to others for reading. It pages by
// the time of the last update, and uploading and deleting are tied to the one signed in.
TEST_F(LocalContentServed, AlbumsArePagedByTheirLastUpdateAndOnlyTheirOwnerChangesThem) {
  const auto& teacher = account("200001");
  const auto& student = account("100001");
  auto as = [](const testnet::LocalAccount& a, std::map<std::string, std::string> fields) {
    fields["login_uid"] = a.uid;
    fields["login_token"] = a.loginToken;
    return fields;
  };
  auto page = [&](const testnet::LocalAccount& viewer, const std::string& owner, const std::string& cursor,
                  const std::string& size) {
    return answerOf(get("/liveapi/account/photo/load", as(viewer, {{"target_uid", owner}, {"last_update_time", cursor},
                                                                 {"page_size", size}})))["content"];
  };
  // Reduces the items to their names for the comparison.
  auto uris = [](const Json::Value& items) {
    std::vector<std::string> names;
    for (const Json::Value& item : items) names.push_back(item["uri"].asString());
    return names;
  };
  // Newest first; the next page starts below the smallest time received.
  const Json::Value first = page(student, teacher.uid, "-1", "2");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_GE(first[0]["last_update_time"].asInt64(), first[1]["last_update_time"].asInt64());
  // The cursor is the time of the second item, the smaller of the two times received.
  const Json::Value rest = page(student, teacher.uid, first[1]["last_update_time"].asString(), "24");
  ASSERT_EQ(rest.size(), 2u);
  // Strictly below the cursor, so no item comes on two pages.
  EXPECT_LT(rest[0]["last_update_time"].asInt64(), first[1]["last_update_time"].asInt64());
  const Json::Value all = page(student, teacher.uid, "-1", "0");
  ASSERT_EQ(all.size(), 4u) << "a page size of 0 is a full page";
  EXPECT_EQ(all[1]["uri"].asString(), "local/video/intro.mp4");
  // The second item is the video, with type 2; the uploaded picture further down has type 1. Both
  // kinds stand in the same list.
  EXPECT_EQ(all[1]["type"].asInt(), 2);
  EXPECT_TRUE(page(student, student.uid, "-1", "24").empty());
  EXPECT_EQ(answerOf(get("/liveapi/account/photo/load", {{"target_uid", teacher.uid}}))["code"].asInt(),
            testnet::kLocalSignedOutCode);

  // Another user names the teacher's items: nothing goes.
  const std::string named = "," + all[0]["uri"].asString() + "," + all[1]["uri"].asString();
  // Answered with 0 although the student owns none of the named items; the next line shows that
  // nothing went. The list of names begins with a comma, so an empty entry has to be put up with
  // too.
  EXPECT_EQ(answerOf(get("/liveapi/account/photo/delete", as(student, {{"uris", named}})))["code"].asInt(), 0);
  EXPECT_EQ(page(student, teacher.uid, "-1", "24").size(), 4u);

  // Uploads: two parts, their kinds and names unsigned; names that would
  // leave the files' folder are refused and keep nothing.
  auto upload = [&](const testnet::LocalAccount& who, const std::vector<std::string>& names) {
    // Starts from the login fields alone, and signs before any file is added.
    std::map<std::string, std::string> params = as(who, {});
    signFields(params);
    auto request = plat::net::HttpFormRequest::requestWithURL(url("/liveapi/account/photo/upload"));
    for (const auto& [key, value] : params) request->setPostValue(key, value);
    for (const std::string& name : names) {
      request->setPostValue("types", "image");
      request->setPostValue("filenames", name);
      // The file's own name is part of its bytes, so the picture and its thumbnail differ, and a
      // mix-up between them would show when one is fetched.
      const std::string bytes = "\xFF\xD8\xFF picture of " + name;
      request->addData(std::vector<uint8_t>(bytes.begin(), bytes.end()), name, "image/jpeg", "files");
    }
    return answerOf(fetch(*request));
  };
  // One upload that must be refused as a whole, given by the names of its parts.
  struct Refused {
    const char* what;
    std::vector<std::string> names;
  };
  // In the second row the picture has a good name and just the thumbnail does not. The loop checks
  // all names of the row, so the good one must not have been kept either.
  for (const Refused& r : std::vector<Refused>{{"one part", {"2026/1/5/100001-7-1.jpg"}},
                                               {"a thumbnail leaving the folder", {"2026/x.jpg", "../../x-s.jpg"}},
                                               {"an absolute name", {"/tmp/x.jpg", "/tmp/x-s.jpg"}}}) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(upload(student, r.names)["code"].asInt(), testnet::kLocalBadRequestCode);
    for (const std::string& name : r.names) {
      EXPECT_EQ(get("/live-res/user/image/" + name, {}, false).status, 404) << name;
    }
  }
  // Besides the files, the album itself must have stayed empty after the three refusals.
  EXPECT_TRUE(page(student, student.uid, "-1", "24").empty());
  ASSERT_EQ(upload(student, {"2026/1/5/100001-7-1.jpg", "2026/1/5/100001-7-1-s.jpg"})["code"].asInt(), 0);
  const Json::Value own = page(teacher, student.uid, "-1", "24");
  // Two files were sent and the album shows one item: the thumbnail belongs to its picture and is
  // no entry of its own.
  EXPECT_EQ(uris(own), std::vector<std::string>{"2026/1/5/100001-7-1.jpg"});
  EXPECT_EQ(own[0]["type"].asInt(), 1);
  const Fetched thumbnail = get("/live-res/user/image/2026/1/5/100001-7-1-s.jpg", {}, false);
  EXPECT_EQ(thumbnail.status, 200);
  EXPECT_EQ(thumbnail.body, "\xFF\xD8\xFF picture of 2026/1/5/100001-7-1-s.jpg");

  // The owner deletes his own; names of no item of his are passed over.
  EXPECT_EQ(answerOf(get("/liveapi/account/photo/delete",
                         as(teacher, {{"uris", named + ",2026/1/5/100001-7-1.jpg,nothing.jpg"}})))["code"]
                .asInt(),
            0);
  // Two of the four seeded items were named by their owner and are gone.
  EXPECT_EQ(page(student, teacher.uid, "-1", "24").size(), 2u);
  // The same request also named the student's picture. It is still there, so the deletion looks at
  // the owner for each name and not once for the whole list.
  EXPECT_EQ(page(teacher, student.uid, "-1", "24").size(), 1u);
}

// ---- The content agrees with itself ----

std::map<std::string, std::string> signedIn(const testnet::LocalAccount& a, std::map<std::string, std::string> fields) {
  // Overwrites login fields that are already in the map, so the given account is always the one
  // that asks.
  fields["login_uid"] = a.uid;
  fields["login_token"] = a.loginToken;
  return fields;
}

// Picks one member out of each item and keeps the order, so a comparison covers the order as well
// as the ids.
std::vector<std::string> idsOf(const Json::Value& list, const char* key) {
  std::vector<std::string> ids;
  for (const Json::Value& item : list) ids.push_back(item[key].asString());
  return ids;
}

// The live lists are answered from the seeded courses: the course that is
// live is in both the live-class list and the find tab's live row, the
// courses still to begin are the recommended ones with their covers, and
// the student's live-class record names a course the server knows.
TEST_F(LocalContentServed, TheLiveListsAreTheSeededCoursesInTheirStates) {
  const auto& student = account("100001");
  // The expected lists are worked out from the courses themselves, in their order in the content.
  // The answers must therefore match in order too.
  std::vector<std::string> live;
  std::vector<std::string> toBegin;
  for (const auto& course : content_.courses()) {
    // Courses of another type have no place in the live lists and are left out of both
    // expectations.
    if (course.record["type"].asInt() != 1) continue;
    if (course.record["live_status"].asInt() == 1) live.push_back(course.recordId);
    if (course.record["live_status"].asInt() == 0) toBegin.push_back(course.recordId);
  }
  // Fixed by hand on top of the calculation, so that the comparison below cannot pass with two
  // empty lists.
  ASSERT_EQ(live, std::vector<std::string>{"300004"});
  const Json::Value living = answerOf(get("/liveapi/v3/discovery/loadAllLivingCourse",
                                          signedIn(student, {{"page_size", "20"}, {"current_count", "0"},
                                                             {"label_id", "all"}})));
  ASSERT_EQ(living["code"].asInt(), 0);
  EXPECT_EQ(idsOf(living["content"], "course_id"), live);
  const Json::Value row = living["content"][0];
  EXPECT_EQ(row["uid"].asString(), "200003") << "the row opens its teacher's course";
  EXPECT_EQ(row["nickname"].asString(), "Oliver Hayes");
  EXPECT_EQ(row["live_status"].asInt(), 1);
  EXPECT_EQ(row["isNoticed"].asInt(), 1) << "the student follows Oliver";

  const Json::Value defaults = answerOf(get("/liveapi//v3/discovery/loadDefault",
                                            signedIn(student, {{"label_id", "11"}, {"page_size", "15"}})))["content"];
  EXPECT_EQ(idsOf(defaults["livingCourseList"], "course_id"), live);
  // The answer is put together from two sources: the adverts come from the file and the courses
  // from the seed. Filling in the courses must not drop the rest of the file.
  EXPECT_EQ(defaults["adList"].size(), 2u) << "the answer file's adverts stay";
  const Json::Value& recommended = defaults["recommendCourseList"];
  EXPECT_EQ(idsOf(recommended, "course_id"), toBegin);
  // The page with all recommended courses and the short row on the find tab have to agree.
  EXPECT_EQ(idsOf(answerOf(get("/liveapi/v3/discovery/loadAllRecommendCourse",
                               signedIn(student, {{"page_size", "20"}, {"current_count", "0"}})))["content"],
                  "course_id"),
            toBegin);
  for (const Json::Value& course : recommended) {
    const auto body = plat::json::parse(course["content"].asString()).value_or(Json::Value());
    const std::string image = body["image"].asString();
    ASSERT_FALSE(image.empty()) << course["course_id"].asString();
    // The card shows the cover's thumbnail.
    const std::string thumbnail = image.substr(0, image.rfind('.')) + "-s" + image.substr(image.rfind('.'));
    // Looks for the file in the folder and not over HTTP; that such files are served is covered by
    // the test of the pictures above.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(content_.filesFolder()) / "user/image" /
                                                 thumbnail))
        << thumbnail;
  }
  // The live course has its chat room; the record's class is known.
  for (const auto& course : content_.courses()) {
    if (course.recordId == "300004") EXPECT_EQ(course.record["im_room_id"].asString(), "@TGS#3000004");
  }
  // The course only names its chat room. The room itself is seeded in another file, and the two
  // are tied together by nothing but this id.
  const bool roomSeeded = std::any_of(content_.chatRooms().begin(), content_.chatRooms().end(),
                                      [](const testnet::LocalChatRoom& r) { return r.groupId == "@TGS#3000004"; });
  EXPECT_TRUE(roomSeeded);
  // The ended course is found by its id and must have the state 2, next to 0 for a course to come
  // and 1 for a live one.
  const bool recordKnown = std::any_of(content_.courses().begin(), content_.courses().end(), [](const auto& c) {
    return c.recordId == "299001" && c.record["live_status"].asInt() == 2;
  });
  EXPECT_TRUE(recordKnown) << "the live-class record's ended course";
}

// A label's teachers are those whose teaching tags lie at or below it.
TEST_F(LocalContentServed, ALabelListsTheTeachersTaggedAtOrBelowIt) {
  const auto& student = account("100001");
  // A label and the teachers expected under it, in order.
  struct Case {
    const char* label;
    std::vector<std::string> teachers;
  };
  // An empty label means the same as "all". 200002 is found under 121 and also under 12 above it,
  // while 113, which nobody is tagged with, stays empty even though 11 has a teacher: the search
  // goes down from the label and never up.
  for (const Case& c : std::vector<Case>{{"all", {"200001", "200002", "200003"}},
                                         {"", {"200001", "200002", "200003"}},
                                         {"11", {"200001"}},
                                         {"12", {"200002"}},
                                         {"121", {"200002"}},
                                         {"2", {"200003"}},
                                         {"113", {}}}) {
    SCOPED_TRACE(c.label);
    const Json::Value related = answerOf(get("/liveapi/v3/discovery/loadLabelTeacher",
                                             signedIn(student, {{"label_id", c.label}, {"parent_label_id", "1"},
                                                                {"page_size", "20"}, {"current_count", "0"}})));
    EXPECT_EQ(idsOf(related["content"], "uid"), c.teachers);
    // The second road to the same teachers, with another path and page size. Both have to follow
    // the one rule.
    const Json::Value section = answerOf(get("/liveapi//v2/discovery/loadLabelUserByPage",
                                             signedIn(student, {{"label_id", c.label}, {"page_size", "12"},
                                                                {"current_count", "0"}})));
    EXPECT_EQ(idsOf(section["content"], "uid"), c.teachers);
  }
  // The find tab's sections: each label with its own teachers, the asked
  // one first.
  const Json::Value sections = answerOf(get("/liveapi//v3/discovery/loadDefault",
                                            signedIn(student, {{"label_id", "12"}, {"page_size", "15"}})))
                                   ["content"]["labelTeacherList"];
  // 12 was asked for and stands first; the other labels follow it.
  ASSERT_EQ(idsOf(sections, "label_id"), (std::vector<std::string>{"12", "11", "21"}));
  EXPECT_EQ(idsOf(sections[0]["userList"], "uid"), std::vector<std::string>{"200002"});
  EXPECT_EQ(idsOf(sections[1]["userList"], "uid"), std::vector<std::string>{"200001"});
}

// The follows are kept: the lists, the counts, the profiles and the notices
// of followed teachers agree, and a follow or an unfollow is remembered.
TEST_F(LocalContentServed, FollowsAreKeptAndEveryListAgreesWithThem) {
  const auto& student = account("100001");
  const auto& daniel = account("200001");
  const auto& leo = account("100002");
  // Always asks for the user's own list, and returns the uids in the order served.
  auto following = [&](const testnet::LocalAccount& who) {
    return idsOf(answerOf(get("/liveapi/relation/attention/attentionList",
                              signedIn(who, {{"target_uid", who.uid}, {"last_time", "-1"}, {"page_size", "20"}})))
                     ["content"],
                 "target_uid");
  };
  const std::vector<std::string> mine = following(student);
  // Compared as sets, since the order of the seeded follows is not the point here.
  EXPECT_EQ(std::set<std::string>(mine.begin(), mine.end()), (std::set<std::string>{"200001", "200002", "200003"}));
  // Every "a teacher you follow is online" notice names one of them.
  std::set<std::string> followedNames;
  for (const std::string& uid : mine) followedNames.insert(account(uid).profile["nickname"].asString());
  const Json::Value notices =
      answerOf(get("/liveapi/im/busiNotify/load", signedIn(student, {{"create_time", "-1"}})))["content"];
  size_t online = 0;
  for (const Json::Value& notice : notices) {
    // Type 1 is the notice that a teacher is online; other types may name people the user does not
    // follow.
    if (notice["type"].asInt() != 1) continue;
    ++online;
    EXPECT_TRUE(followedNames.count(notice["nickname"].asString())) << notice["nickname"].asString();
  }
  // Makes sure the loop had something to check.
  EXPECT_GT(online, 0u);

  auto profile = [&](const testnet::LocalAccount& viewer, const std::string& uid) {
    return answerOf(get("/liveapi/account/info/getBasic", signedIn(viewer, {{"target_uid", uid}})))["content"];
  };
  const Json::Value mia = profile(student, student.uid);
  EXPECT_EQ(mia["attention_count"].asString(), "3");
  EXPECT_EQ(profile(student, daniel.uid)["notice_status"].asInt(), 1);
  const Json::Value danielAsLeoSees = profile(leo, daniel.uid);
  EXPECT_EQ(danielAsLeoSees["notice_status"].asInt(), 1);
  // Kept as seen by another user and compared below with what the teacher sees himself, both in
  // his count and in the length of his list.
  const std::string fans = danielAsLeoSees["fans_count"].asString();
  const Json::Value counts =
      answerOf(get("/liveapi/relation/attention/count", signedIn(daniel, {{"target_uid", daniel.uid}})))["content"];
  // One answer gives the count as a text and the other as a number, hence the conversion.
  EXPECT_EQ(std::to_string(counts["fans_count"].asInt()), fans);
  EXPECT_EQ(counts["fans_new_count"].asInt(), 1) << "Leo is his new fan";
  const Json::Value fanPage = answerOf(get("/liveapi/relation/attention/fansList",
                                           signedIn(daniel, {{"last_time", "-1"}, {"page_size", "2"}})))["content"];
  ASSERT_EQ(fanPage.size(), 2u);
  // Goes on from the time of the second fan held.
  const Json::Value rest = answerOf(get("/liveapi/relation/attention/fansList",
                                        signedIn(daniel, {{"last_time", fanPage[1]["attention_time"].asString()},
                                                          {"page_size", "20"}})))["content"];
  // The page of two and the rest must add up to the count, so no fan is lost or repeated where the
  // pages meet.
  EXPECT_EQ(std::to_string(fanPage.size() + rest.size()), fans) << "the pages go on after the last one held";
  // Marks the fans as seen: the number of new ones drops to 0 while the fans themselves stay.
  EXPECT_EQ(answerOf(get("/liveapi/relation/attention/read", signedIn(daniel, {})))["code"].asInt(), 0);
  EXPECT_EQ(answerOf(get("/liveapi/relation/attention/count", signedIn(daniel, {{"target_uid", daniel.uid}})))
                ["content"]["fans_new_count"]
                    .asInt(),
            0);

  // An unfollow and a follow are remembered.
  ASSERT_EQ(answerOf(get("/liveapi/relation/attention/cancel", signedIn(student, {{"target_uid", "200002"}})))["code"]
                .asInt(),
            0);
  // One of the three is gone, and the profile read next has to know it as well.
  EXPECT_EQ(following(student).size(), 2u);
  EXPECT_EQ(profile(student, "200002")["notice_status"].asInt(), 0);
  ASSERT_EQ(answerOf(get("/liveapi/relation/attention/add", signedIn(leo, {{"target_uid", "200003"}})))["code"].asInt(),
            0);
  ASSERT_EQ(answerOf(get("/liveapi/relation/attention/add", signedIn(leo, {{"target_uid", "200003"}})))["code"].asInt(),
            0)
      << "following twice is one follow";
  // Two entries in spite of three follows: the repeated one added nothing. The new follow stands
  // before the seeded one.
  EXPECT_EQ(following(leo), (std::vector<std::string>{"200003", "200001"})) << "newest first";
  // Nobody follows himself or a user there is not; a guest follows nobody.
  EXPECT_EQ(answerOf(get("/liveapi/relation/attention/add", signedIn(leo, {{"target_uid", leo.uid}})))["code"].asInt(),
            testnet::kLocalBadRequestCode);
  EXPECT_EQ(answerOf(get("/liveapi/relation/attention/add", signedIn(leo, {{"target_uid", "999999"}})))["code"].asInt(),
            testnet::kLocalNoSuchUserCode);
  EXPECT_EQ(answerOf(get("/liveapi/relation/attention/add", {{"target_uid", "200001"}}))["code"].asInt(),
            testnet::kLocalSignedOutCode);

  // The feed's "All" holds the followed teachers' posts and the user's own.
  const Json::Value all = answerOf(get("/liveapi/v2/dynamic/attentionDynamicList",
                                       signedIn(student, {{"create_time", "-1"}, {"page_size", "20"}})))["content"];
  // Depends on the unfollow further up. Without it the feed would hold a post of the teacher
  // 200002 too.
  EXPECT_EQ(idsOf(all, "dynamic_id"), (std::vector<std::string>{"400003", "400001"}))
      << "her own and Daniel's, newest first; Grace is no longer followed";
}

// Seeded history is before the server's start and planned classes after it,
// on whatever date the server starts.
TEST(LocalContentTimes, HistoryStaysInThePastAndPlansInTheFutureOnAnyDate) {
  namespace st = testnet::seedtime;
  // The moment all the content's times are written for. The test moves the start around this
  // moment.
  constexpr int64_t at = seeded::kSeededAt;
  constexpr int64_t day = st::kDayMillis;
  // Starts on the moment itself, just after it, at the last millisecond of its day, far later at
  // an odd time, and twice before it. Starts before the moment need a shift backwards, where
  // rounding towards zero would go wrong.
  for (const int64_t start : {at, at + 1, at + day - 1, at + 400 * day + 12345, at - 1, at - 3 * day - 7}) {
    SCOPED_TRACE(start);
    // The checks leave one possible value: the whole number of days that puts the moment at or
    // before the start, but less than a day before it. A start at + day - 1 gives 0, at - 1 gives
    // one day back, and at - 3 * day - 7 gives four days back.
    const int64_t shift = st::shiftMillis(at, start);
    EXPECT_EQ(shift % day, 0) << "a time of day stays that time of day";
    EXPECT_LE(st::shifted(at, shift), start);
    EXPECT_LE(st::shifted(at - 1800000, shift), start) << "half an hour before the moment";
    // A plan written for one day after the moment is still to come at any start, since the moved
    // moment is less than a day old.
    EXPECT_GT(st::shifted(at + day, shift), start) << "a day after the moment";
    // Some fields count in seconds. The shift is given in milliseconds all the same, and the value
    // has to move by the same span in its own unit.
    EXPECT_EQ(st::shifted((at - day) / 1000, shift), (at - day + shift) / 1000) << "seconds move alike";
  }
  // A small number cannot be a date in either unit and stays as it is, even with a shift of a
  // whole day.
  EXPECT_EQ(st::shifted(1000, 86400000), 1000) << "no date";
  Json::Value document;
  document["seeded_at"] = Json::Int64(at);
  // Three entries for three rules: a time in milliseconds written as a text, a time in seconds
  // written as a number, and a number as large as a date under a key that names no time.
  document["list"][0]["create_time"] = std::to_string(at - day);
  document["list"][0]["time"] = Json::Int64((at - day) / 1000);
  document["list"][0]["duration"] = Json::Int64(at);
  std::string error;
  ASSERT_TRUE(st::shiftDocument(document, &error)) << error;
  // The key has done its work once the times are moved. Left in, it would be served to the
  // application, and a second pass would move the times again.
  EXPECT_FALSE(document.isMember("seeded_at"));
  // Without a second argument the shift is worked out for the real start, the same that
  // shiftDocument used, so the expected values hold on any day.
  const int64_t shift = st::shiftMillis(at);
  EXPECT_EQ(document["list"][0]["create_time"].asString(), std::to_string(at - day + shift)) << "a text stays a text";
  EXPECT_EQ(document["list"][0]["time"].asInt64(), (at - day + shift) / 1000);
  EXPECT_EQ(document["list"][0]["duration"].asInt64(), at) << "not a time";
  Json::Value wrong;
  wrong["seeded_at"] = "yesterday";
  // A moment that is no number is an error and is not read as "no shift".
  EXPECT_FALSE(st::shiftDocument(wrong, &error));
}

// Every file of the content writes its times as of the one moment, and
// what the content tells as past is before it, the planned classes after.
TEST(LocalContentTimes, TheContentIsWrittenAsOfOneMomentWithItsPlansAfterIt) {
  namespace fs = std::filesystem;
  // Reads the files directly, because the load removes the key that this test is about.
  const fs::path root(testnet::LocalContent::defaultFolder());
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Everything below "files" is served as it is and is no part of the dated content.
    if (entry.path().extension() == ".json" && entry.path().string().find("/files/") == std::string::npos) {
      files.push_back(entry.path());
    }
  }
  ASSERT_FALSE(files.empty());
  size_t dated = 0;
  for (const fs::path& file : files) {
    const auto text = plat::FileManager::contentsOfFile(file.string());
    ASSERT_TRUE(text) << file;
    const auto document = plat::json::parse(*text);
    ASSERT_TRUE(document) << file;
    // A file without times has no need for the key and is passed over; the count further down
    // makes sure that not all of them are.
    if (!document->isMember("seeded_at")) continue;
    ++dated;
    EXPECT_EQ((*document)["seeded_at"].asInt64(), seeded::kSeededAt) << file;
  }
  EXPECT_GE(dated, 10u);
  LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(LocalContent::defaultFolder(), &error)) << error;
  const int64_t start = testnet::seedtime::startMillis();
  // Works out where the moment has moved to, by the same helper the expected times in the other
  // tests go through.
  const int64_t served = seeded::servedTime(seeded::kSeededAt);
  EXPECT_LE(served, start);
  // Less than a day lies between the moved moment and the start. That is why a plan has to be
  // written at least a day after the moment to be surely still to come.
  EXPECT_GT(served + testnet::seedtime::kDayMillis, start);
  for (const auto& item : content.feed()) EXPECT_LE(item.createdMs, start) << item.kind << " " << item.id;
  // Widened before the multiplication, as the seconds times 1000 need more than 32 bits.
  for (const auto& m : content.groupHistory()) EXPECT_LE(int64_t{m.time} * 1000, start) << m.groupId;
  for (const auto& course : content.courses()) {
    const int64_t begins = course.record["course_time"].asInt64();
    // The state of a course and its time must tell the same story, as a course marked as still to
    // begin with a time in the past could never be right on screen.
    if (course.record["live_status"].asInt() == 0) {
      EXPECT_GT(begins, start) << course.recordId << " is still to begin";
    } else {
      EXPECT_LE(begins, start) << course.recordId << " has begun";
    }
    // Within one course the two times differ in unit: create_time counts in seconds, course_time
    // in milliseconds.
    EXPECT_LE(course.record["create_time"].asInt64() * 1000, start) << course.recordId;
  }
  for (const auto& follow : content.follows()) EXPECT_LE(follow.attentionTimeMs, start);
}

// The accounts' places and nationalities are codes of the region list, so
// that their names show.
TEST(LocalContentPlaces, TheAccountsPlacesAreCodesOfTheRegionList) {
  // Takes the region list from the application's own resources, so the test compares with the list
  // that the names are looked up in.
  const auto text =
      plat::FileManager::contentsOfFile(plat::BuildSettings::sourceDir() + "/resources/LocalList.json");
  ASSERT_TRUE(text);
  const auto regions = plat::json::parse(*text);
  ASSERT_TRUE(regions && regions->isArray());
  LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(LocalContent::defaultFolder(), &error)) << error;
  for (const auto& account : content.accounts()) {
    SCOPED_TRACE(account.uid);
    const Json::Value& p = account.profile;
    // Points into the parsed list, which lives to the end of the test, and stays null when no
    // country has the code.
    const Json::Value* country = nullptr;
    for (const Json::Value& c : *regions) {
      if (c["code"].asString() == p["nation"].asString()) country = &c;
    }
    // Has to stop here, as the provinces are read through the pointer next.
    ASSERT_TRUE(country) << p["nation"].asString();
    bool placed = false;
    // The city is looked for within the account's own province. A city code that exists only in
    // some other province does not count, since the name is found by going from country to
    // province to city.
    for (const Json::Value& province : (*country)["state"]) {
      if (province["code"].asString() != p["province"].asString()) continue;
      for (const Json::Value& city : province["city"]) placed = placed || city["code"].asString() == p["city"].asString();
    }
    EXPECT_TRUE(placed) << p["province"].asString() << " " << p["city"].asString();
    // Checked apart from the place, because the nationality may well be another country than the
    // one the person lives in.
    const bool nationality = std::any_of(regions->begin(), regions->end(), [&](const Json::Value& c) {
      return c["code"].asString() == p["nationality"].asString();
    });
    EXPECT_TRUE(nationality) << p["nationality"].asString();
  }
}

// Each seeded person shows a face of their own: no two accounts name the
// same avatar, and each avatar is a file of the content with its thumbnail.
TEST(LocalContentPeople, EachSeededPersonHasAnAvatarOfTheirOwn) {
  LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(LocalContent::defaultFolder(), &error)) << error;
  // From each avatar to the account that has it, so a repeated avatar can be reported together
  // with the one who had it first.
  std::map<std::string, std::string> owners;
  for (const auto& account : content.accounts()) {
    SCOPED_TRACE(account.uid);
    const std::string avatar = account.profile["avatar"].asString();
    ASSERT_FALSE(avatar.empty());
    // emplace() leaves an existing entry alone and returns it, with false. So on a repeat other is
    // the earlier owner, whose uid goes into the message.
    const auto [other, fresh] = owners.emplace(avatar, account.uid);
    EXPECT_TRUE(fresh) << avatar << " is " << other->second << "'s too";
    const std::string file = LocalContent::defaultFolder() + "/files/user/image/" + avatar;
    EXPECT_TRUE(plat::FileManager::fileExists(file)) << file;
    // Cuts off the last four characters, which presumes an avatar ending in ".jpg":
    // "local/avatar/200002.jpg" is looked for as "local/avatar/200002-s.jpg".
    EXPECT_TRUE(plat::FileManager::fileExists(file.substr(0, file.size() - 4) + "-s.jpg")) << file;
  }
  // With a single account no avatar could ever be repeated, and the test would prove nothing.
  EXPECT_GT(owners.size(), 1u);
}

}  // namespace localcontenttest
