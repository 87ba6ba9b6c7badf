// The local server set's content as it is read, seeded and served: the
// project's folder reads and is served as the application server would
// answer (no notes, signatures checked as each answer says), broken content
// is refused with the file named, the seeded data stays across a restart and
// comes once ever, the files the seed names are served, and the content's
// times, places and faces hold on any date.
#include "tests/testnet/LocalContentServed.h"

namespace localcontenttest {

// Each answer is checked twice, first as loaded into content_ and then as the running server sends
// it. The search runs over the whole body text, so a note nested at any depth inside an answer is
// found too.
TEST_F(LocalContentServed, TheProjectsAnswersAreServedWithoutTheirNotes) {
  ASSERT_FALSE(content_.answers().empty());
  for (const auto& answer : content_.answers()) {
    EXPECT_EQ(answer.route.answer.body.find("_comment"), std::string::npos) << answer.path;
    EXPECT_EQ(answer.route.answer.body.find(testnet::seedtime::kSeededAtKey), std::string::npos) << answer.path;
    // An answer a local handler gives from the seeded data instead is
    // checked with its handler.
    const auto served = server_.route(answer.path);
    // This skips only the fetch, after the two checks on the loaded body have run. A path whose
    // route is gone or whose body differs is no longer answered from the content, so comparing it
    // would fail for no reason.
    if (!served || served->answer.body != answer.route.answer.body) continue;
    // The last argument decides whether the request is signed, so it follows the answer's own
    // flag. An answer that requires a signature would be refused if it were fetched unsigned.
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
  // The expected version comes from the build's own bundle setting and not from a literal, so
  // raising the application's version without also changing the content's configuration answer
  // fails here.
  EXPECT_EQ(content["latest_version"].asString(),
            plat::BuildSettings::shared().string("bundle.CFBundleShortVersionString"));
  EXPECT_FALSE(content.isMember("_comment"));
}

// Walks the same answers as the test above but sends every request unsigned, and looks only at
// those marked as requiring a signature.
TEST_F(LocalContentServed, SignedAnswersRefuseAnUnsignedRequest) {
  size_t signedAnswers = 0;
  for (const auto& answer : content_.answers()) {
    if (!answer.route.requireSignature) continue;
    ++signedAnswers;
    EXPECT_EQ(get(answer.path, {}, false).status, testnet::kSignatureRefusedStatus) << answer.path;
  }
  // Without this count the test would pass without checking anything if the content stopped
  // marking answers as signed.
  EXPECT_GT(signedAnswers, 0u);
}

TEST_F(LocalContentServed, TheHandlerTakesPrecedenceOverAnAnswerOfItsPath) {
  // Content that also held a fixed answer for the handler's path.
  server_.setAnswer("/liveapi/account/info/getBasic",
                    testnet::Answer::envelope(0, "", Json::Value("fixed")));
  // Applying the content after the fixed answer was set is the order under test: the handler has
  // to win although an answer for its path is already there.
  std::string error;
  ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
  const auto& student = account("100001");
  const Json::Value answer = envelope(get(
      "/liveapi/account/info/getBasic", {{"login_uid", student.uid}, {"login_token", student.loginToken}}));
  // The nickname can only come from the account's seeded profile. The fixed answer's content is
  // the bare text "fixed", which has no nickname.
  EXPECT_EQ(answer["content"]["nickname"].asString(), "Mia Chen");
}

// Runs two servers one after the other on a single data file. The first start seeds and adds an
// account of its own, the second seeds again, and the same checks follow both times.
TEST(LocalContentSeedTest, SeededDataStaysAcrossARestartAndIsNotDoubled) {
  const auto folder = nettest::makeTempFolder("tavolen-local-seed");
  LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(LocalContent::defaultFolder(), &error)) << error;
  ASSERT_FALSE(content.courses().empty());
  testnet::AppServerOptions options;
  // The data file is the only thing the two starts share, since each pass of the loop builds a new
  // AppServer. What the second pass finds before it seeds must have come from this file.
  options.dataFile = (folder / "appserver.sqlite").string();
  for (int start = 0; start < 2; ++start) {
    testnet::AppServer server;
    ASSERT_TRUE(server.start(options, &error)) << error;
    if (start == 0) {
      ASSERT_TRUE(content.applyTo(server, &error)) << error;
      // What the server writes itself is no seeded row.
      testnet::LocalAccount joined;
      // This account goes in after the seeding through the same putAccount() call a sign-in's row
      // would need, and has to be there still once the second start has seeded again.
      joined.uid = "100077";
      joined.loginToken = "t";
      joined.imIdentifier = "100077";
      joined.imUserSig = "s";
      joined.imTinyId = 1100077;
      ASSERT_TRUE(testnet::LocalData(server.store()).putAccount(joined, &error)) << error;
    } else {
      // The second start reads what the first stored, then seeds again.
      EXPECT_TRUE(testnet::LocalData(server.store()).account("100001"));
      // Seeding comes after the account was read. In the other order the read would also succeed
      // on an empty store and prove nothing about the restart.
      ASSERT_TRUE(content.applyTo(server, &error)) << error;
    }
    testnet::LocalData data(server.store());
    const auto student = data.account("100001");
    ASSERT_TRUE(student);
    // Comparing with accounts().front() relies on 100001 being the first account in the seed file.
    // Reordering that file breaks this check and the next one.
    EXPECT_EQ(student->loginToken, content.accounts().front().loginToken);
    EXPECT_EQ(student->imTinyId, content.accounts().front().imTinyId);
    EXPECT_EQ(student->profile["nickname"].asString(), "Mia Chen");
    EXPECT_FALSE(student->profile.isMember("_comment"));
    EXPECT_TRUE(data.account("100077")) << "start " << start;
    const auto courses = data.courses();
    // Seeding that added rows again would show here as twice the number of courses on start 1.
    ASSERT_EQ(courses.size(), content.courses().size()) << "start " << start;
    EXPECT_EQ(courses.front().record["title"].asString(),
              content.courses().front().record["title"].asString());
    // Stopped inside the loop so that the next pass opens the data file after this server has
    // finished with it.
    server.stop();
  }
  std::filesystem::remove_all(folder);
}

// Every start applies the content again: a seeded entry comes once ever,
// so what the users and the server changed since stays (a sign-in's token
// and signature, a profile, a course, a deleted post), as does a row of a
// seeded key that a store made before the seeds were recorded holds.
TEST(LocalContentSeedTest, ASeededEntryComesOnceEverAndKeepsWhatChangedSince) {
  const auto folder = nettest::makeTempFolder("tavolen-local-seed-once");
  LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(LocalContent::defaultFolder(), &error)) << error;
  // Points into content's own list, so content must not be loaded again while the pointer is in
  // use.
  const testnet::LocalAccount* seededTeacher = nullptr;
  for (const auto& a : content.accounts()) {
    if (a.uid == "200001") seededTeacher = &a;
  }
  ASSERT_TRUE(seededTeacher);
  // The feed holds entries of several kinds in one list, and only posts are wanted here because
  // the ids are later used together with kLocalPostKind.
  const auto seededPosts = [&] {
    std::vector<std::string> ids;
    for (const auto& item : content.feed()) {
      if (item.kind == testnet::kLocalPostKind) ids.push_back(item.id);
    }
    return ids;
  }();
  // Two posts are needed: the first is deleted below, and the second stays as proof that the rest
  // of the feed is still there.
  ASSERT_GE(seededPosts.size(), 2u);
  ASSERT_FALSE(content.courses().empty());
  const std::string courseId = content.courses().front().recordId;
  testnet::AppServerOptions options;
  options.dataFile = (folder / "appserver.sqlite").string();
  for (int start = 0; start < 2; ++start) {
    testnet::AppServer server;
    ASSERT_TRUE(server.start(options, &error)) << error;
    testnet::LocalData data(server.store());
    if (start == 0) {
      // A store of an earlier version: the teacher's row is there, with a
      // sign-in of its own, but no seeding was recorded.
      ASSERT_TRUE(data.ensureSchema(&error)) << error;
      // A copy of the seeded row in which only the token differs, so it has the same key as the
      // entry about to be seeded. Seeding that overwrote existing rows would put the seed's token
      // back.
      testnet::LocalAccount older = *seededTeacher;
      older.loginToken = "token-of-an-earlier-sign-in";
      ASSERT_TRUE(data.putAccount(older, &error)) << error;
      ASSERT_TRUE(content.applyTo(server, &error)) << error;
      // The account that had no row yet does get the seed's values, so the teacher's row is kept
      // because it existed and not because seeding did nothing.
      EXPECT_EQ(data.account("100001")->loginToken, content.accounts().front().loginToken) << "seeded once";
      // Mia signs in, edits her profile; a course changes; a post goes.
      auto mia = data.account("100001");
      ASSERT_TRUE(mia);
      mia->loginToken = "issued-at-sign-in";
      mia->imUserSig = "signature-issued-later";
      mia->profile["nickname"] = "Mia C.";
      ASSERT_TRUE(data.putAccount(*mia, &error)) << error;
      testnet::LocalCourse course = data.courses().front();
      // Ties the store's first course to the content's first. The title check further down reads
      // courses().front() again and depends on this order.
      ASSERT_EQ(course.recordId, courseId);
      course.record["title"] = "A title the teacher chose";
      ASSERT_TRUE(data.putCourse(course, &error)) << error;
      // Deletion is the hard case, since no row is left to show that the post was ever seeded.
      // Seeding that only looked for missing rows would bring it back.
      ASSERT_TRUE(data.removeFeedItem(testnet::kLocalPostKind, seededPosts[0], &error)) << error;
    }
    // Applied again on the same store (the second start applies it once).
    ASSERT_TRUE(content.applyTo(server, &error)) << error;
    // These checks run in both passes. On start 0 the content has by now been applied twice to one
    // open store, and on start 1 once after a restart, so both ways of seeding again are covered.
    const auto mia = data.account("100001");
    ASSERT_TRUE(mia);
    EXPECT_EQ(mia->loginToken, "issued-at-sign-in") << "start " << start;
    EXPECT_EQ(mia->imUserSig, "signature-issued-later") << "start " << start;
    EXPECT_EQ(mia->profile["nickname"].asString(), "Mia C.") << "start " << start;
    EXPECT_EQ(data.account("200001")->loginToken, "token-of-an-earlier-sign-in") << "start " << start;
    const auto courses = data.courses();
    ASSERT_EQ(courses.size(), content.courses().size()) << "start " << start;
    EXPECT_EQ(courses.front().record["title"].asString(), "A title the teacher chose") << "start " << start;
    EXPECT_FALSE(data.feedItem(testnet::kLocalPostKind, seededPosts[0])) << "deleted stays deleted, start " << start;
    // The neighbouring post must still be found, otherwise the missing one above could simply mean
    // an empty feed.
    EXPECT_TRUE(data.feedItem(testnet::kLocalPostKind, seededPosts[1])) << "start " << start;
    server.stop();
  }
  std::filesystem::remove_all(folder);
}

// First shows that the fixture's folder loads, then breaks one file per case and expects load() to
// fail with that file's path and a fitting reason in the error.
TEST_F(BrokenLocalContent, ContentThatDoesNotReadIsRefusedNamingItsFile) {
  {
    // The baseline for all the cases: if the fixture itself did not load, every refusal below
    // could have the wrong cause.
    LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(folder_.string(), &error)) << "the fixture itself reads: " << error;
    ASSERT_EQ(content.answers().size(), 1u);
    EXPECT_EQ(content.answers()[0].path, "/liveapi/base/report/device");
  }
  // The file is relative to the fixture's folder and its whole text is replaced. The reason is
  // only a part of the expected error, so the rest of the message may change freely.
  struct Case {
    const char* file;
    std::string text;
    const char* reason;
  };
  // The uid 200009 stands for an account that is not seeded. The two "used twice" rows for
  // accounts collide in different ways: first uid 100001 appears twice with the second arguments 1
  // and 2, then 100001 and 100002 share the second argument 1. Both values must therefore be
  // unique. The later group rows keep the earlier required members valid, so that each reaches the
  // check it names.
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
    // Rebuilds the fixture by hand, because the framework does so only once per test. Otherwise
    // the file broken by one case would make the next case's first load fail.
    TearDown();
    SetUp();
    LocalContent content;
    std::string error;
    // A good load into the same object comes first, so that there is content to keep when the
    // second load fails.
    ASSERT_TRUE(content.load(folder_.string(), &error)) << error;
    write(c.file, c.text);
    EXPECT_FALSE(content.load(folder_.string(), &error)) << c.text;
    EXPECT_NE(error.find((folder_ / c.file).string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A failed load must leave the object as it was: one answer and one account from the good
    // load, neither emptied nor half replaced.
    EXPECT_EQ(content.answers().size(), 1u) << "the content read before stays";
    EXPECT_EQ(content.accounts().size(), 1u) << "the content read before stays";
  }
}

// Every picture and clip the seed names is a content file, with its "-s"
// thumbnail for pictures.
TEST_F(LocalContentServed, TheSeedsPicturesAndVoiceClipAreServedBelowTheResourceBase) {
  // Collects the names from accounts, courses and feed first and fetches them all afterwards, so a
  // picture newly named in the seed is covered without a change here.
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
    // A feed record keeps its content as JSON text inside a string, so it needs parsing of its
    // own. Entries whose content is not an object name no files and are passed over.
    const auto body = plat::json::parse(item.record["content"].asString());
    if (!body || !body->isObject()) continue;
    for (const char* key : {"image", "imageurl"}) {
      // A key that is absent reads as null, which is not a string, so entries with only one of the
      // two keys, or with neither, need no special case.
      if ((*body)[key].isString() && !(*body)[key].asString().empty()) pictures.push_back((*body)[key].asString());
    }
    if ((*body)["audio"].isString()) clips.push_back((*body)["audio"].asString());
  }
  // A lower bound, so that the loop further down cannot pass on a list that was gathered almost
  // empty.
  ASSERT_GE(pictures.size(), 13u);
  // An exact list in feed order: adding, removing or moving an entry with a clip in the seed means
  // changing this line.
  ASSERT_EQ(clips, (std::vector<std::string>{"local/voice/450002.aac", "local/voice/450005.aac"}));
  // Fetches unsigned and compares the first bytes of the body, so a text or error page sent with
  // status 200 does not count as a picture. The loop checks both lengths because a failed EXPECT
  // does not stop the test.
  auto served = [&](const std::string& path, const std::vector<uint8_t>& magic) {
    const Fetched fetched = get("/live-res/" + path, {}, false);
    EXPECT_EQ(fetched.status, 200) << path;
    EXPECT_GE(fetched.body.size(), magic.size()) << path;
    for (size_t i = 0; i < magic.size() && i < fetched.body.size(); ++i) {
      EXPECT_EQ(static_cast<uint8_t>(fetched.body[i]), magic[i]) << path << " byte " << i;
    }
  };
  // Every JPEG file begins with these three bytes.
  const std::vector<uint8_t> jpeg{0xFF, 0xD8, 0xFF};
  for (const std::string& name : pictures) {
    SCOPED_TRACE(name);
    served("user/image/" + name, jpeg);
    const size_t dot = name.rfind('.');
    ASSERT_NE(dot, std::string::npos);
    // The mark goes before the last dot: "local/a.jpg" becomes "local/a-s.jpg".
    served("user/image/" + name.substr(0, dot) + "-s" + name.substr(dot), jpeg);
  }
  // An MP4 file: its first box is "ftyp".
  const Fetched clip = get("/live-res/user/audio/local/voice/450002.aac", {}, false);
  EXPECT_EQ(clip.status, 200);
  // An MP4 box starts with four bytes of length, and its type follows in bytes 4 to 7.
  EXPECT_EQ(clip.body.substr(4, 4), "ftyp");
  // A file that is not there gives 404, which shows that the 200s above stand for real files.
  EXPECT_EQ(get("/live-res/user/image/local/note/none.jpg", {}, false).status, 404);
}

TEST_F(BrokenLocalContent, AFeedThatDoesNotReadIsRefusedNamingItsEntry) {
  // The smallest post the loader accepts. The cases use it where a valid post is needed, and the
  // last part of the test extends it with a content.
  const std::string post = R"({"dynamic_id": "1", "owner_uid": "100001", "type": 3, "create_time": 1})";
  struct Case {
    std::string text;
    const char* reason;
  };
  // Where a reason has a number, it is the entry's position in its own array, counted from 0. In
  // the comments case the only post is 1 while the comment names 7, so the missing post is the one
  // thing wrong.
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
    // The fixture has no seed/feed.json at this point, and that must load as an empty feed and not
    // as an error.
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
  ASSERT_TRUE(content.load(folder_.string(), &error)) << error;
  ASSERT_EQ(content.feed().size(), 1u);
  // The file holds the content as an object, but the record holds it as compact text without
  // spaces, so the comparison is with the exact string. The object was added by cutting the post's
  // closing brace and appending the member.
  EXPECT_EQ(content.feed()[0].record["content"].asString(), R"({"msg":"hi"})");
  EXPECT_EQ(content.feed()[0].ownerUid, "100001");
}

// Seeded history is before the server's start and planned classes after it,
// on whatever date the server starts.
TEST(LocalContentTimes, HistoryStaysInThePastAndPlansInTheFutureOnAnyDate) {
  namespace st = testnet::seedtime;
  constexpr int64_t at = seeded::kSeededAt;
  constexpr int64_t day = st::kDayMillis;
  // The shift is the number of whole days from at to the start, rounded down. A start at + day - 1
  // gives 0 days, at + 400 * day + 12345 gives 400, at - 1 gives -1 and at - 3 * day - 7 gives -4.
  // Division that rounds towards zero would give 0 for at - 1 and leave the history after the
  // start.
  for (const int64_t start : {at, at + 1, at + day - 1, at + 400 * day + 12345, at - 1, at - 3 * day - 7}) {
    SCOPED_TRACE(start);
    const int64_t shift = st::shiftMillis(at, start);
    EXPECT_EQ(shift % day, 0) << "a time of day stays that time of day";
    EXPECT_LE(st::shifted(at, shift), start);
    EXPECT_LE(st::shifted(at - 1800000, shift), start) << "half an hour before the moment";
    EXPECT_GT(st::shifted(at + day, shift), start) << "a day after the moment";
    // The same function takes seconds as well as milliseconds. The results agree exactly because
    // the shift is a multiple of a day and so divides by 1000 without a remainder.
    EXPECT_EQ(st::shifted((at - day) / 1000, shift), (at - day + shift) / 1000) << "seconds move alike";
  }
  // A value this small is a date in neither unit and comes back unchanged, even with a shift of a
  // full day.
  EXPECT_EQ(st::shifted(1000, 86400000), 1000) << "no date";
  Json::Value document;
  // One entry with the three cases side by side: a time in milliseconds as text, a time in seconds
  // as a number, and a member that holds a date-sized number under a name that is not a time's.
  document["seeded_at"] = Json::Int64(at);
  document["list"][0]["create_time"] = std::to_string(at - day);
  document["list"][0]["time"] = Json::Int64((at - day) / 1000);
  document["list"][0]["duration"] = Json::Int64(at);
  std::string error;
  ASSERT_TRUE(st::shiftDocument(document, &error)) << error;
  EXPECT_FALSE(document.isMember("seeded_at"));
  // Without a second argument the shift is reckoned from the default start, which has to be the
  // one shiftDocument() uses for the values below to match.
  const int64_t shift = st::shiftMillis(at);
  EXPECT_EQ(document["list"][0]["create_time"].asString(), std::to_string(at - day + shift)) << "a text stays a text";
  EXPECT_EQ(document["list"][0]["time"].asInt64(), (at - day + shift) / 1000);
  // The name decides as well as the size: the value equals at and would have been moved under a
  // time's name.
  EXPECT_EQ(document["list"][0]["duration"].asInt64(), at) << "not a time";
  Json::Value wrong;
  // A moment that is not a number is refused, since no shift can be worked out from it.
  wrong["seeded_at"] = "yesterday";
  EXPECT_FALSE(st::shiftDocument(wrong, &error));
}

// Every file of the content writes its times as of the one moment, and
// what the content tells as past is before it, the planned classes after.
TEST(LocalContentTimes, TheContentIsWrittenAsOfOneMomentWithItsPlansAfterIt) {
  namespace fs = std::filesystem;
  const fs::path root(testnet::LocalContent::defaultFolder());
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Only the content's own JSON is read. What lies below files/ is served as it is and carries
    // no moment to check.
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
    // A file without times may leave the moment out. One that has it must agree with the others,
    // since each is shifted by its own moment and two moments could pull related entries apart.
    if (!document->isMember("seeded_at")) continue;
    ++dated;
    EXPECT_EQ((*document)["seeded_at"].asInt64(), seeded::kSeededAt) << file;
  }
  // Keeps the loop from passing on files that have all lost their moment, which the line above
  // would skip silently.
  EXPECT_GE(dated, 10u);
  LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(LocalContent::defaultFolder(), &error)) << error;
  const int64_t start = testnet::seedtime::startMillis();
  const int64_t served = seeded::servedTime(seeded::kSeededAt);
  EXPECT_LE(served, start);
  // The served moment lies less than a day before the start. A class planned 6 hours after the
  // seeded moment would already have begun if the server started 20 hours into that day, so plans
  // need to be at least a full day after it.
  EXPECT_GT(served + testnet::seedtime::kDayMillis, start);
  for (const auto& item : content.feed()) EXPECT_LE(item.createdMs, start) << item.kind << " " << item.id;
  // History times are in seconds. They are widened before the multiplication so that the product
  // in milliseconds is formed in 64 bits.
  for (const auto& m : content.groupHistory()) EXPECT_LE(int64_t{m.time} * 1000, start) << m.groupId;
  for (const auto& course : content.courses()) {
    // Two units meet in one record: course_time is in milliseconds and compared directly, while
    // create_time below is in seconds and multiplied by 1000.
    const int64_t begins = course.record["course_time"].asInt64();
    // Status 0 is a class that has not begun, and any other value is taken as begun. Changing a
    // course's status in the seed therefore means moving its time to the other side of the moment.
    if (course.record["live_status"].asInt() == 0) {
      EXPECT_GT(begins, start) << course.recordId << " is still to begin";
    } else {
      EXPECT_LE(begins, start) << course.recordId << " has begun";
    }
    EXPECT_LE(course.record["create_time"].asInt64() * 1000, start) << course.recordId;
  }
  for (const auto& follow : content.follows()) EXPECT_LE(follow.attentionTimeMs, start);
}

// The accounts' places and nationalities are codes of the region list, so
// that their names show.
TEST(LocalContentPlaces, TheAccountsPlacesAreCodesOfTheRegionList) {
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
    // Points into regions, which outlives the loop. It stays null when no entry has the nation's
    // code, and the ASSERT after the search stops the test before it is followed.
    const Json::Value* country = nullptr;
    for (const Json::Value& c : *regions) {
      if (c["code"].asString() == p["nation"].asString()) country = &c;
    }
    ASSERT_TRUE(country) << p["nation"].asString();
    bool placed = false;
    for (const Json::Value& province : (*country)["state"]) {
      // Cities are searched only inside the province the profile names, so a city code that exists
      // solely under another province does not count as placed.
      if (province["code"].asString() != p["province"].asString()) continue;
      for (const Json::Value& city : province["city"]) placed = placed || city["code"].asString() == p["city"].asString();
    }
    EXPECT_TRUE(placed) << p["province"].asString() << " " << p["city"].asString();
    // The nationality is looked up on its own among the top-level codes and may differ from the
    // nation the account lives in.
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
  // Maps each avatar to the first account seen with it.
  std::map<std::string, std::string> owners;
  for (const auto& account : content.accounts()) {
    SCOPED_TRACE(account.uid);
    const std::string avatar = account.profile["avatar"].asString();
    ASSERT_FALSE(avatar.empty());
    // When the avatar is already in the map, emplace() inserts nothing and returns the existing
    // entry, so the message can name the account that had it first.
    const auto [other, fresh] = owners.emplace(avatar, account.uid);
    EXPECT_TRUE(fresh) << avatar << " is " << other->second << "'s too";
    const std::string file = LocalContent::defaultFolder() + "/files/user/image/" + avatar;
    EXPECT_TRUE(plat::FileManager::fileExists(file)) << file;
    // Cuts the four characters of ".jpg" and adds the thumbnail's ending: "a.jpg" becomes
    // "a-s.jpg". An avatar with an extension of another length would not fit this.
    EXPECT_TRUE(plat::FileManager::fileExists(file.substr(0, file.size() - 4) + "-s.jpg")) << file;
  }
  // With a single account no two avatars could ever clash, so the test needs at least two to mean
  // anything.
  EXPECT_GT(owners.size(), 1u);
}

}  // namespace localcontenttest
