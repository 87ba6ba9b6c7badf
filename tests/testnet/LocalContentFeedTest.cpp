// What people do to the local feed: a post's detail and comments, comments
// and posts written and deleted by their owners, praise counted once per
// user, voice comments and uploads kept and served, and a teacher's call
// status.
#include "tests/testnet/LocalContentServed.h"

namespace localcontenttest {

// Each block asks for seeded ids and only reads, so the counts and times expected here hold
// whatever order the requests run in. The doubled slash of the second root must lead to the same
// answers as the single one.
TEST_F(LocalContentServed, APostsDetailAndCommentsAnswerAtBothPaths) {
  const auto& student = account("100001");
  const std::map<std::string, std::string> who{{"login_uid", student.uid}, {"login_token", student.loginToken}};
  // insert() keeps a key that is already there, so a login field given by the caller would win
  // over the student's own. The map is taken by value, and the merged copy is what comes back.
  auto with = [&](std::map<std::string, std::string> fields) {
    fields.insert(who.begin(), who.end());
    return fields;
  };
  for (const char* root : {"/liveapi/", "/liveapi//"}) {
    SCOPED_TRACE(root);
    const Json::Value post = answerOf(get(std::string(root) + "v2/dynamic/info", with({{"dynamic_id", "400001"}})));
    EXPECT_EQ(post["code"].asInt(), 0);
    EXPECT_EQ(post["content"]["dynamic_id"].asString(), "400001");
    EXPECT_EQ(post["content"]["owner_uid"].asString(), "200001");
    EXPECT_EQ(post["content"]["nickname"].asString(), account("200001").profile["nickname"].asString());
    // The three are 450001 to 450003, the same comments that the cursor walk further down pages
    // through; a seeded comment added to this post changes both places.
    EXPECT_EQ(post["content"]["comment_count"].asInt(), 3);
    EXPECT_EQ(post["content"]["rewardList"].size(), 2u);
    EXPECT_EQ(post["content"]["create_time"].asString(), seeded::servedTimeText(1799049600000));
    // The post's content is a string that itself holds JSON, so it is parsed a second time after
    // the answer. The assertion that follows has to stop the test on a failed parse, since the
    // optional is dereferenced right after it.
    const auto body = plat::json::parse(post["content"]["content"].asString());
    ASSERT_TRUE(body) << "the body is the JSON text the application sent";
    EXPECT_EQ((*body)["image"].asString(), "local/post/400001.jpg");
  }
  // A course post the search lists has its detail too; others none.
  const Json::Value course = answerOf(get("/liveapi/v2/dynamic/info", with({{"dynamic_id", "300001"}})));
  EXPECT_EQ(course["code"].asInt(), 0);
  EXPECT_EQ(course["content"]["owner_uid"].asString(), "200001");
  // Only the kind is checked: a course post must carry the list as an array, even an empty one,
  // and not leave it out or send null.
  EXPECT_TRUE(course["content"]["rewardList"].isArray());
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/info", with({{"dynamic_id", "999"}})))["code"].asInt(),
            testnet::kLocalNoSuchPostCode);
  // The post exists and the user is real, so the token is the only thing wrong and the refusal can
  // come from nothing else.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/info", {{"dynamic_id", "400001"}, {"login_uid", student.uid},
                                                      {"login_token", "wrong"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode);

  // Comments, newest first, by the cursor.
  auto comments = [&](const char* cursor, const char* size) {
    // Only the content is returned, not the code, so a refused request would show up below as a
    // page of the wrong size. The cursor is "-1" for the newest page, or the create_time of the
    // last row already received.
    return answerOf(get("/liveapi/v2/dynamic/getComment",
                        with({{"dynamic_id", "400001"}, {"create_time", cursor}, {"page_size", size}})))["content"];
  };
  const Json::Value first = comments("-1", "2");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]["comment_id"].asString(), "450003");
  EXPECT_EQ(first[1]["comment_id"].asString(), "450002");
  EXPECT_EQ(first[1]["content_type"].asInt(), 2);
  // If the text does not parse, value_or gives a null value, whose "audio" reads as an empty
  // string; the comparison then fails without a crash.
  EXPECT_EQ(plat::json::parse(first[1]["content"].asString()).value_or(Json::Value())["audio"].asString(),
            "local/voice/450002.aac");
  EXPECT_TRUE(first[0]["childList"].isArray());
  // The cursor is exclusive. The first page of two ends with 450002; asking with its time must
  // give 450001 alone. Were the cursor inclusive, 450002 would come again and the size would be 2.
  // asCString() needs create_time to be a JSON string, and its pointer stays good because first
  // outlives the call.
  const Json::Value next = comments(first[1]["create_time"].asCString(), "2");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["comment_id"].asString(), "450001");
  // Asking from the oldest comment's time gives an empty page, which is how a reader learns that
  // the list has ended.
  EXPECT_EQ(comments(next[0]["create_time"].asCString(), "2").size(), 0u);
  // A page size above the number of comments gives what there is, here all three.
  EXPECT_EQ(comments("-1", "20").size(), 3u);
}

// The steps build on one another: the reply written first is read, then deleted, and the post
// published later is commented on, praised and removed. The literal ids expected for the new
// comment and the new post depend on the seeded content and on what was written before them, so a
// write added earlier in the test can shift them.
TEST_F(LocalContentServed, CommentsAndPostsAreWrittenAndDeletedByTheirOwners) {
  const auto& student = account("100001");
  const auto& other = account("200002");
  // A reply to the voice comment, then its deletion.
  const Json::Value written = answerOf(get("/liveapi/v2/dynamic/comment", signedIn(student, {{"dynamic_id", "400001"},
                                                                                             {"parent_cid", "450002"},
                                                                                             {"to_uid", "200001"},
                                                                                             {"content_type", "1"},
                                                                                             {"content", "Thanks!"}})));
  ASSERT_EQ(written["code"].asInt(), 0);
  // A written comment is answered with its bare id as the content, while a published post is
  // answered with an object that holds dynamic_id.
  const std::string id = written["content"].asString();
  EXPECT_EQ(id, "450006");
  const Json::Value page = answerOf(
      get("/liveapi/v2/dynamic/getComment",
          signedIn(student, {{"dynamic_id", "400001"}, {"create_time", "-1"}, {"page_size", "20"}})))["content"];
  // The three seeded comments and the new reply make four.
  ASSERT_EQ(page.size(), 4u);
  Json::Value reply;
  // The reply is looked up by id, not by its place in the page. If it is missing, reply stays null
  // and the checks below fail on empty strings.
  for (const Json::Value& c : page) {
    if (c["comment_id"].asString() == id) reply = c;
  }
  EXPECT_EQ(reply["content"].asString(), "Thanks!");
  EXPECT_EQ(reply["from_uid"].asString(), student.uid);
  EXPECT_EQ(reply["parent_cid"].asString(), "450002");
  struct Refusal {
    const char* what;
    std::map<std::string, std::string> fields;
    int code;
  };
  // Each row has one fault, so its code can be tied to that fault. In the first, 450001 does exist
  // but belongs to post 400001, so a lookup of the parent by id alone would wrongly accept it. In
  // the second, the kind is neither 1, a text, nor 2, a recording.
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
    EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/comment", signedIn(student, r.fields)))["code"].asInt(), r.code)
        << r.what;
  }
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/comment", {{"dynamic_id", "400001"}, {"content", "x"}}))["code"].asInt(),
            testnet::kLocalSignedOutCode)
      << "a guest writes nothing";
  // The refusal has to be tried before the author's own deletion, because afterwards the comment
  // is gone and the answer would be the no-such-comment code. This user neither wrote the reply
  // nor owns the post it stands on; either of those would give the right to delete it.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/deleteComment", signedIn(other, {{"comment_id", id}})))["code"].asInt(),
            testnet::kLocalNotOwnerCode);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/deleteComment", signedIn(student, {{"comment_id", id}})))["code"].asInt(),
            0);
  // Deleting is not repeatable: the second request for the same id is told that there is no such
  // comment.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/deleteComment", signedIn(student, {{"comment_id", id}})))["code"].asInt(),
            testnet::kLocalNoSuchCommentCode);
  // The post's owner deletes another's comment on it.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/deleteComment",
                         signedIn(account("200001"), {{"comment_id", "450003"}})))["code"]
                .asInt(),
            0);

  // A post published, shown, shared, praised and deleted with its comments.
  const Json::Value published =
      answerOf(get("/liveapi/v2/dynamic/publish",
                   signedIn(student, {{"type", "3"}, {"content", R"({"msg":"Hello","image":"a.jpg"})"}})));
  ASSERT_EQ(published["code"].asInt(), 0);
  const std::string post = published["content"]["dynamic_id"].asString();
  EXPECT_EQ(post, "400004");
  // The detail is read by another user, so the post is shown to be visible beyond its author.
  const Json::Value detail = answerOf(get("/liveapi/v2/dynamic/info", signedIn(other, {{"dynamic_id", post}})));
  EXPECT_EQ(detail["content"]["owner_uid"].asString(), student.uid);
  EXPECT_EQ(detail["content"]["type"].asInt(), 3);
  EXPECT_EQ(plat::json::parse(detail["content"]["content"].asString()).value_or(Json::Value())["msg"].asString(),
            "Hello");
  // The content is valid JSON here, so the type alone causes the refusal; the next check turns
  // this round, with a good type and content that does not parse.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/publish", signedIn(student, {{"type", "4"}, {"content", "{}"}})))["code"]
                .asInt(),
            testnet::kLocalBadRequestCode);
  EXPECT_EQ(
      answerOf(get("/liveapi/v2/dynamic/publish", signedIn(student, {{"type", "3"}, {"content", "notjson"}})))["code"]
          .asInt(),
      testnet::kLocalBadRequestCode);
  ASSERT_EQ(answerOf(get("/liveapi/v2/dynamic/comment",
                         signedIn(other, {{"dynamic_id", post}, {"content_type", "1"}, {"content", "Nice"}})))["code"]
                .asInt(),
            0);
  // The same user praises the post once for each root, and both requests must answer 0, since a
  // repeated praise is accepted. The share answer is a relative path made from the post's id, such
  // as share/dynamic/400004.html.
  for (const char* root : {"/liveapi/", "/liveapi//"}) {
    const Json::Value share =
        answerOf(get(std::string(root) + "base/share/createStaticDynamic", signedIn(other, {{"dynamic_id", post}})));
    EXPECT_EQ(share["content"].asString(), "share/dynamic/" + post + ".html") << root;
    EXPECT_EQ(
        answerOf(get(std::string(root) + "v2/dynamic/praise", signedIn(other, {{"dynamic_id", post}})))["code"].asInt(),
        0)
        << root;
  }
  // This user has commented on the post, shared it and praised it, and none of that gives the
  // right to delete it. The check comes before the owner's deletion, while there is still a post
  // to refuse.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/delete", signedIn(other, {{"dynamic_id", post}})))["code"].asInt(),
            testnet::kLocalNotOwnerCode);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/delete", signedIn(student, {{"dynamic_id", post}})))["code"].asInt(), 0);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/info", signedIn(other, {{"dynamic_id", post}})))["code"].asInt(),
            testnet::kLocalNoSuchPostCode);
  // The comments of a deleted post are refused with the no-such-post code, not answered as an
  // empty page, so a reader can tell a deleted post from one without comments.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/getComment",
                         signedIn(other, {{"dynamic_id", post}, {"create_time", "-1"}, {"page_size", "20"}})))["code"]
                .asInt(),
            testnet::kLocalNoSuchPostCode);
  // A course post is not deleted.
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/delete", signedIn(account("200001"), {{"dynamic_id", "300001"}})))["code"]
                .asInt(),
            0);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/info", signedIn(other, {{"dynamic_id", "300001"}})))["code"].asInt(), 0);

  // A user's page.
  EXPECT_EQ(answerOf(get("/liveapi/base/share/createStaticUser", signedIn(student, {{"uid", "200001"}})))["content"]
                .asString(),
            "share/user/200001.html");
  EXPECT_EQ(answerOf(get("/liveapi//base/share/createStaticUser", signedIn(student, {{"uid", "9"}})))["code"].asInt(),
            testnet::kLocalNoSuchUserCode);
}

// The counts run on from one step to the next: 12 as seeded, 13 after the student, 14 after the
// other user. A praise of 400001 added in between changes each number after it.
TEST_F(LocalContentServed, PraiseCountsEachUserOnceAndVoiceCommentsAreKeptAndServed) {
  const auto& student = account("100001");
  const auto& other = account("200002");
  // The viewer matters: praise_count is the same for everyone, while is_praised speaks only of the
  // user who asks.
  auto info = [&](const testnet::LocalAccount& viewer, const std::string& post) {
    return answerOf(get("/liveapi/v2/dynamic/info", signedIn(viewer, {{"dynamic_id", post}})))["content"];
  };
  auto praise = [&](const testnet::LocalAccount& who, const std::string& post) {
    return answerOf(get("/liveapi//v2/dynamic/praise", signedIn(who, {{"dynamic_id", post}})))["code"].asInt();
  };
  // The seeded count, then each user's praise once, told to its user only.
  EXPECT_EQ(info(student, "400001")["praise_count"].asInt(), 12);
  EXPECT_EQ(info(student, "400001")["is_praised"].asInt(), 0);
  EXPECT_EQ(praise(student, "400001"), 0);
  // The repeat answers 0 like the first, so a client may send a praise again without handling an
  // error; only the count shows that it was ignored.
  EXPECT_EQ(praise(student, "400001"), 0) << "a second praise is accepted";
  EXPECT_EQ(info(student, "400001")["praise_count"].asInt(), 13) << "and counts once";
  EXPECT_EQ(info(student, "400001")["is_praised"].asInt(), 1);
  EXPECT_EQ(info(other, "400001")["is_praised"].asInt(), 0);
  EXPECT_EQ(praise(other, "400001"), 0);
  EXPECT_EQ(info(other, "400001")["praise_count"].asInt(), 14);
  EXPECT_EQ(praise(student, "999"), testnet::kLocalNoSuchPostCode);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/praise", {{"dynamic_id", "400001"}}))["code"].asInt(),
            testnet::kLocalSignedOutCode);
  // A course post is praised as well.
  EXPECT_EQ(praise(student, "300001"), 0);
  // This post starts with no praise, so a single one makes 1.
  EXPECT_EQ(info(student, "300001")["praise_count"].asInt(), 1);
  EXPECT_EQ(info(student, "300001")["is_praised"].asInt(), 1);

  // A voice reply: its recording is kept and served below the resource
  // base, and the comment reads as the application sent it.
  const std::string recording("\0\0\0\x18" "ftypM4A voice", 17);
  const std::string name = "2026/12/17/100001-1.aac";
  // One name serves three uses: the audio field of the body, the name given to the upload, and the
  // path below user/audio at which the recording is fetched afterwards. Its folders, 2026/12/17,
  // have to exist by the time the recording is written.
  const std::string body = R"({"audio":")" + name + R"(","duration":"3"})";
  const Json::Value written = answerOf(upload("/liveapi/v2/dynamic/comment",
                                              signedIn(student, {{"dynamic_id", "400001"},
                                                                 {"parent_cid", "450001"},
                                                                 {"to_uid", "200001"},
                                                                 {"content_type", "2"},
                                                                 {"content", body}}),
                                              name, recording));
  ASSERT_EQ(written["code"].asInt(), 0) << written["msg"].asString();
  const Fetched served = get("/live-res/user/audio/" + name, {}, false);
  EXPECT_EQ(served.status, 200);
  // The recording begins with three zero bytes, which is why it was built with an explicit length,
  // 17 for 4 bytes and 13 characters. Comparing whole strings shows that nothing was cut at a zero
  // on the way in or out.
  EXPECT_EQ(served.body, recording);
  // The recording's place on disk is feed/user/audio under the test's folder. No file with the
  // .part ending may remain beside it once the request has been answered.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "feed/user/audio" / (name + ".part")));
  const Json::Value page = answerOf(
      get("/liveapi/v2/dynamic/getComment",
          signedIn(student, {{"dynamic_id", "400001"}, {"create_time", "-1"}, {"page_size", "20"}})))["content"];
  Json::Value voice;
  for (const Json::Value& c : page) {
    // This compares JSON values, not their text, so both ids must also be of the same JSON type; a
    // number against a string would leave voice null.
    if (c["comment_id"] == written["content"]) voice = c;
  }
  EXPECT_EQ(voice["content_type"].asInt(), 2);
  EXPECT_EQ(voice["parent_cid"].asString(), "450001");
  // The name comes back just as it was sent, not rewritten into a full address or a path on the
  // server.
  EXPECT_EQ(plat::json::parse(voice["content"].asString()).value_or(Json::Value())["audio"].asString(), name);

  // Recordings that may not be kept are refused and write nothing.
  struct Refused {
    // One recording that must be refused: audio is used both in the comment's body and as the
    // upload's name, and why is the exact message expected.
    const char* what;
    std::string audio;
    std::string bytes;
    const char* why;
  };
  constexpr const char* kBadName = "recording name not allowed";
  // The name rule looks at the parts of the name, not only at where it leads: 2026/./x.aac would
  // stay inside the folder and is refused all the same. The last row is one byte over the limit,
  // the smallest size that must be refused.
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
    // The body is built as a JSON value so that the backslash in one of the names is escaped.
    // Pasted into a string as it is, it would make the text invalid JSON, and the row would no
    // longer test the name rule.
    Json::Value content(Json::objectValue);
    content["audio"] = r.audio;
    content["duration"] = "3";
    const std::string text = plat::json::write(content, plat::json::Style::kCompact);
    const Json::Value answer = answerOf(upload(
        "/liveapi/v2/dynamic/comment",
        signedIn(student, {{"dynamic_id", "400001"}, {"content_type", "2"}, {"content", text}}), r.audio, r.bytes));
    EXPECT_EQ(answer["code"].asInt(), testnet::kLocalBadRequestCode);
    // The rows all share one code, so the message is what proves that the intended rule did the
    // refusing.
    EXPECT_EQ(answer["msg"].asString(), r.why);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "escape.aac"));
  // The names of the empty and the oversized recording are allowed ones, so a file written before
  // its bytes were checked would lie at exactly these paths.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "feed/user/audio/2026/empty.aac"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "feed/user/audio/2026/large.aac"));
  EXPECT_EQ(answerOf(get(
                "/liveapi/v2/dynamic/comment",
                signedIn(student, {{"dynamic_id", "400001"}, {"content_type", "2"}, {"content", "notjson"}})))["code"]
                .asInt(),
            testnet::kLocalBadRequestCode);
  // The count is compared with the page read after the voice comment was kept, three seeded and
  // one new. Four is well below the page size of 20, so an extra comment could not be hidden by
  // the page's limit.
  EXPECT_EQ(answerOf(get(
                "/liveapi/v2/dynamic/getComment",
                signedIn(student, {{"dynamic_id", "400001"}, {"create_time", "-1"}, {"page_size", "20"}})))["content"]
                .size(),
            page.size())
      << "no refused comment was kept";

  // A deleted post takes its praises along.
  const Json::Value published =
      answerOf(get("/liveapi/v2/dynamic/publish",
                   signedIn(student, {{"type", "3"}, {"content", R"({"msg":"Hi","image":"a.jpg"})"}})));
  const std::string post = published["content"]["dynamic_id"].asString();
  ASSERT_EQ(praise(other, post), 0);
  EXPECT_EQ(info(student, post)["praise_count"].asInt(), 1);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/delete", signedIn(student, {{"dynamic_id", post}})))["code"].asInt(), 0);
  // The store is asked directly, because a detail request for a deleted post is refused and could
  // not show whether its praises remain.
  EXPECT_EQ(testnet::FeedService::praiseOf(server_.store(), post, other.uid).count, 0);
  EXPECT_FALSE(testnet::FeedService::praiseOf(server_.store(), post, other.uid).byViewer);
}

TEST_F(LocalContentServed, AMultipleUploadKeepsEachFileUnderItsPairedNameBelowTheResourceBase) {
  feed_->servePublishing();
  const auto& student = account("100001");
  const std::string picture("\xFF\xD8\xFF\xE0 a board", 11);
  const std::string thumbnail("\xFF\xD8\xFF\xE0 small", 10);
  // The parameter signedIn hides the fixture's helper of that name inside this lambda, so the
  // login fields are put in by hand.
  auto post = [&](bool signedIn, const std::vector<std::pair<std::string, std::string>>& files) {
    std::map<std::string, std::string> params;
    if (signedIn) {
      params["login_uid"] = student.uid;
      params["login_token"] = student.loginToken;
    }
    // This runs once the login fields are in and before params is copied into the request, so
    // whatever it adds is sent too. The names and files are added to the request later and are not
    // among the fields it sees.
    signFields(params);
    auto request = plat::net::HttpFormRequest::requestWithURL(url("/liveapi/base/upload/multi"));
    for (const auto& [key, value] : params) request->setPostValue(key, value);
    for (const auto& [name, bytes] : files) {
      request->addPostValue("types", "image");
      request->addPostValue("filenames", name);
      // The keys repeat once for each file, and every file part is called file.jpg, so the part's
      // own name tells nothing. Order makes the pairs: the first of filenames belongs to the first
      // of files, the second to the second.
      request->addData(std::vector<uint8_t>(bytes.begin(), bytes.end()), "file.jpg", "image/jpeg", "files");
    }
    return answerOf(fetch(*request));
  };
  const std::string name = "20160315/10234-1458000000-48213.jpg";
  const std::string small = "20160315/10234-1458000000-48213-s.jpg";
  const Json::Value kept = post(true, {{name, picture}, {small, thumbnail}});
  ASSERT_EQ(kept["code"].asInt(), 0) << kept["msg"].asString();
  EXPECT_EQ(kept["content"].size(), 2u);
  // The kept names are answered in the order they were sent, so a client can match them to its
  // files by position.
  EXPECT_EQ(kept["content"][0].asString(), name);
  EXPECT_EQ(kept["content"][1].asString(), small);
  // The two files have different bytes, so a swapped pairing would be caught here although both
  // names exist.
  EXPECT_EQ(get("/live-res/user/image/" + name, {}, false).body, picture);
  EXPECT_EQ(get("/live-res/user/image/" + small, {}, false).body, thumbnail);
  // Signed out, or a name leaving its folder: nothing is kept.
  EXPECT_EQ(post(false, {{"20160315/other.jpg", picture}})["code"].asInt(), testnet::kLocalSignedOutCode);
  // One bad name refuses the whole upload. The good name is sent first on purpose: a server that
  // wrote files as it went would already have kept fine.jpg when it came to ../out.jpg, and the
  // 404 below would fail.
  EXPECT_EQ(post(true, {{"20160315/fine.jpg", picture}, {"../out.jpg", picture}})["code"].asInt(),
            testnet::kLocalBadRequestCode);
  EXPECT_EQ(get("/live-res/user/image/20160315/fine.jpg", {}, false).status, 404);
  EXPECT_EQ(get("/live-res/user/image/20160315/other.jpg", {}, false).status, 404);
}

TEST_F(LocalContentServed, PraisesFromManyClientsAtOnceAreEachCountedOnce) {
  // Every seeded account praises the same post from its own request, all
  // started together; each counts once.
  const auto& accounts = content_.accounts();
  // The requests are all built and kept here before the first one starts, so building them does
  // not spread the starts out, and each stays alive until the wait has ended.
  std::vector<std::shared_ptr<plat::net::HttpRequest>> requests;
  int finished = 0;
  // Two rounds give each account two requests, so the same user's praises can also meet each
  // other. With 5 accounts, 10 requests would be sent and the count must be 5.
  for (int round = 0; round < 2; ++round) {
    for (const auto& a : accounts) {
      std::map<std::string, std::string> params{
          {"dynamic_id", "400002"}, {"login_uid", a.uid}, {"login_token", a.loginToken}};
      signFields(params);
      std::string query;
      // The names and values are joined as they are, without percent escapes, so they must hold
      // only characters that may stand in a query. The first pair gets the question mark because
      // query is still empty then.
      for (const auto& [key, value] : params) query += (query.empty() ? "?" : "&") + key + "=" + value;
      auto request = plat::net::HttpRequest::requestWithURL(url("/liveapi/v2/dynamic/praise" + query));
      // Only the HTTP status is looked at here, not the code in the answer; whether the praises
      // were counted rightly shows in the total at the end.
      request->setCompletionBlock([&](plat::net::HttpRequest& r) {
        EXPECT_EQ(r.responseStatusCode(), 200);
        ++finished;
      });
      // A failed request is counted as finished too; otherwise the wait below could not reach its
      // total and would hide the real failure behind a timeout.
      request->setFailedBlock([&](plat::net::HttpRequest&) {
        ADD_FAILURE() << "a praise failed";
        ++finished;
      });
      requests.push_back(request);
    }
  }
  for (auto& request : requests) request->startAsynchronous();
  ASSERT_TRUE(runUntil([&] { return finished == static_cast<int>(requests.size()); }));
  // No viewer is named, since only the count matters here.
  EXPECT_EQ(testnet::FeedService::praiseOf(server_.store(), "400002", "").count,
            static_cast<int64_t>(accounts.size()));
}

TEST_F(LocalContentServed, ATeachersCallStatusIsItsProfiles) {
  const auto& student = account("100001");
  const std::map<std::string, std::string> who{{"login_uid", student.uid}, {"login_token", student.loginToken}};
  auto status = [&](const char* root, const std::string& target) {
    std::map<std::string, std::string> fields = who;
    fields["target_uid"] = target;
    return answerOf(get(std::string(root) + "account/info/getOnlineStatusForSinglelive", fields));
  };
  // Each teacher has a different status, so an answer that was fixed or taken from the wrong
  // profile would fail for at least two of them.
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
  // An empty target is treated like an unknown user; it does not fall back to the one who asks.
  EXPECT_EQ(status("/liveapi/", "")["code"].asInt(), testnet::kLocalNoSuchUserCode);
  // The teacher exists, so the wrong token alone has to bring the refusal.
  EXPECT_EQ(answerOf(get("/liveapi/account/info/getOnlineStatusForSinglelive",
                         {{"target_uid", "200001"}, {"login_uid", student.uid}, {"login_token", "wrong"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode);
}

}  // namespace localcontenttest
