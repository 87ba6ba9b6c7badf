// The lists the local server set answers by who asks, and their pages:
// records by the asker, the related users and the home lists, a user's posts
// and notes, albums, the live and label lists from the seeded courses and
// teachers, and the follow lists, which agree with the follows kept.
#include "tests/testnet/LocalContentServed.h"

namespace localcontenttest {

// Sends each case's parameters as they stand, without the signedIn helper other tests use, so that
// uid and token can be made to disagree or be left out. The checks then go by the envelope's code,
// by the record if one is expected, and by a search of the raw body for credentials.
TEST_F(LocalContentServed, TheBasicInformationAnswersByWhoAsks) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  // One request and what it has to give. A case with a nickname must carry target_uid or
  // login_uid, because the expected uid is read from one of them with at(), which throws when the
  // key is absent.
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
    // A refusal is an HTTP success too: the signed-out and no-such-user cases also come with
    // status 200, and the error is told by the envelope's code alone.
    EXPECT_EQ(fetched.status, 200) << c.what;
    const Json::Value answer = envelope(fetched);
    EXPECT_EQ(answer["code"].asInt(), c.code) << c.what << ": " << fetched.body;
    if (c.nickname) {
      EXPECT_EQ(answer["content"]["nickname"].asString(), c.nickname) << c.what;
      // The record belongs to the target when one is named and to the asker otherwise. The first
      // case has no target_uid, so login_uid 100001 is expected; the second names 200001 and gets
      // that uid although 100001 asks.
      EXPECT_EQ(answer["content"]["uid"].asString(),
                c.params.count("target_uid") ? c.params.at("target_uid") : c.params.at("login_uid"))
          << c.what;
    } else {
      // Reading an absent member of a const Json::Value gives null, so this holds both for an
      // answer without "content" and for one where it is null.
      EXPECT_TRUE(answer["content"].isNull()) << c.what;
    }
    // No answer ever carries an account's credentials.
    for (const auto& a : content_.accounts()) {
      // The raw body is searched, not the parsed fields, so a credential is found under whatever
      // key it stands. Each seeded account needs a token and a signature that are not empty, since
      // find of an empty string gives 0 and the check would fail.
      EXPECT_EQ(fetched.body.find(a.loginToken), std::string::npos) << c.what;
      EXPECT_EQ(fetched.body.find(a.imUserSig), std::string::npos) << c.what;
    }
  }
}

// The expected rows are literal uids of the seeded accounts, so a change to the seeded teachers,
// their labels or their follows has to be made here as well.
TEST_F(LocalContentServed, TheRelatedUsersArePagedFromTheSeededAccounts) {
  const auto& student = account("100001");
  // current_count is the number of rows the asker already holds and works as an offset, page_size
  // as the limit. With three teachers, a count of 2 leaves one row (200003) and a count of 3
  // leaves none.
  auto teachers = [&](const char* count, const char* size) {
    return envelope(get("/liveapi/v3/discovery/loadLabelTeacher",
                        {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"label_id", "all"},
                         {"parent_label_id", "1"}, {"page_size", size}, {"current_count", count}}));
  };
  const Json::Value first = teachers("0", "20");
  EXPECT_EQ(first["code"].asInt(), 0);
  // ASSERT, not EXPECT: the rows are read by index right after, and a shorter list would only add
  // misleading failures.
  ASSERT_EQ(first["content"].size(), 3u) << "every seeded teacher";
  EXPECT_EQ(first["content"][0]["uid"].asString(), "200001");
  EXPECT_EQ(first["content"][0]["label"].asString(), "Speaking,Pronunciation");
  EXPECT_EQ(first["content"][0]["isNoticed"].asString(), "1") << "the student follows him";
  const Json::Value later = teachers("2", "20");
  ASSERT_EQ(later["content"].size(), 1u) << "after the rows shown";
  EXPECT_EQ(later["content"][0]["uid"].asString(), "200003");
  EXPECT_EQ(teachers("3", "20")["content"].size(), 0u);
  EXPECT_EQ(teachers("0", "2")["content"].size(), 2u);

  // The path has a double slash, which the server has to answer like a single one. Posts are
  // switched off by a dynamic_page_size of 0, so that these searches look at users alone, with
  // user_count as the offset.
  auto search = [&](const char* text, const char* count) {
    return envelope(get("/liveapi//v3/discovery/search",
                        {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"content", text},
                         {"user_count", count}, {"user_page_size", "20"}, {"dynamic_page_size", "0"},
                         {"last_update_time", ""}}));
  };
  const Json::Value grace = search("GRACE", "0");
  ASSERT_EQ(grace["content"]["userList"].size(), 1u) << "in any case";
  EXPECT_EQ(grace["content"]["userList"][0]["nickname"].asString(), "Grace Miller");
  // With a page size of 0 the post list must still be there as an array; a null or missing member
  // fails isArray.
  EXPECT_TRUE(grace["content"]["dynamicList"].isArray());
  // The posts found: the feed's and the courses', newest first.
  const Json::Value talk = envelope(get("/liveapi//v3/discovery/search",
                                        {{"login_uid", student.uid}, {"login_token", student.loginToken},
                                         {"content", "talk"}, {"user_count", "0"}, {"user_page_size", "20"},
                                         {"dynamic_page_size", "20"}, {"last_update_time", ""}}))["content"]["dynamicList"];
  // One feed post and one course match, so this also shows that both sources are merged into one
  // list ordered by time and not listed one source after the other.
  ASSERT_EQ(talk.size(), 2u) << plat::json::write(talk, plat::json::Style::kCompact);
  EXPECT_EQ(talk[0]["dynamic_id"].asString(), "400001") << "the teacher's post";
  EXPECT_EQ(talk[0]["nickname"].asString(), "Daniel Brooks");
  EXPECT_EQ(talk[0]["comment_count"].asUInt(), 3u);
  EXPECT_EQ(talk[1]["dynamic_id"].asString(), "300001") << "his older course";
  EXPECT_EQ(search("", "0")["content"]["userList"].size(), 5u) << "an empty text matches everyone";
  // Five accounts match the empty text and three are held already, which leaves two.
  EXPECT_EQ(search("", "3")["content"]["userList"].size(), 2u);
  EXPECT_EQ(search("nobody", "0")["content"]["userList"].size(), 0u);
  // The wrong token is refused before the missing search fields matter: the request carries no
  // content, count or page size and still gets the signed-out code.
  EXPECT_EQ(envelope(get("/liveapi//v3/discovery/search", {{"login_uid", student.uid}, {"login_token", "wrong"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode);
}

// A home list that holds no record reloads itself with a page size of 0
// (120 s after it was made, as when the sign-in comes late): it gets the
// first page, as with the default size; a size of 1 or more gets that many,
// and the next page goes on from the cursor.
TEST_F(LocalContentServed, TheHomeListsAnswerAPageSizeBelowOneWithTheirFirstPage) {
  const auto& student = account("100001");
  // Takes the fields by value because it adds the sign-in to them; the caller's map stays as it
  // was. It returns the content only, so a refused request shows up as a list that is too short.
  auto page = [&](const char* path, std::map<std::string, std::string> fields) {
    fields["login_uid"] = student.uid;
    fields["login_token"] = student.loginToken;
    return envelope(get(path, fields))["content"];
  };
  constexpr const char* kFollow = "/liveapi/v3/mainpage/show";
  constexpr const char* kHot = "/liveapi/mainpage/hot/getList";
  const Json::Value followAll = page(kFollow, {{"create_time", "-1"}, {"page_size", "20"}, {"current_count", "0"}});
  const Json::Value hotAll = page(kHot, {{"page_size", "20"}, {"current_count", "0"}});
  // Three rows are the least the test can work with: a page of two is taken and the row after it,
  // at index 2, is compared below.
  ASSERT_GE(followAll.size(), 3u);
  ASSERT_GE(hotAll.size(), 3u);
  // Zero, a negative number, an empty text and a text that is no number are to be treated alike.
  // Whole arrays are compared, so the order and each field of the rows must match the page of 20
  // too.
  for (const char* size : {"0", "-1", "", "none"}) {
    EXPECT_EQ(page(kFollow, {{"create_time", "-1"}, {"page_size", size}, {"current_count", "0"}}), followAll)
        << "follow, page size \"" << size << "\"";
    EXPECT_EQ(page(kHot, {{"page_size", size}, {"current_count", "0"}}), hotAll)
        << "hot, page size \"" << size << "\"";
  }
  const Json::Value followTwo = page(kFollow, {{"create_time", "-1"}, {"page_size", "2"}, {"current_count", "0"}});
  ASSERT_EQ(followTwo.size(), 2u);
  EXPECT_EQ(followTwo[1], followAll[1]);
  // The follow list goes on from the time of the last row held, and the count is sent along with
  // it; the hot list below has no time and goes on by current_count alone. Both must give the
  // third row of the full list next, with no row repeated or passed over.
  const Json::Value followNext = page(kFollow, {{"create_time", followTwo[1]["create_time"].asString()},
                                                {"page_size", "2"}, {"current_count", "2"}});
  ASSERT_FALSE(followNext.empty());
  EXPECT_EQ(followNext[0], followAll[2]);
  const Json::Value hotTwo = page(kHot, {{"page_size", "2"}, {"current_count", "0"}});
  ASSERT_EQ(hotTwo.size(), 2u);
  EXPECT_EQ(hotTwo[0], hotAll[0]);
  const Json::Value hotNext = page(kHot, {{"page_size", "2"}, {"current_count", "2"}});
  ASSERT_GE(hotNext.size(), 1u);
  EXPECT_EQ(hotNext[0], hotAll[2]);
}

// The follow list's own card: the owner's newest post, seeded or
// published; a user who has posted nothing gets the card without a text.
TEST_F(LocalContentServed, TheOwnCardOfTheFollowListShowsTheNewestPost) {
  const auto& student = account("100001");
  // Asks as the signed-in student for any target, so the same call serves for the own card and for
  // that of another user.
  auto latest = [&](const std::string& target) {
    return envelope(get("/liveapi/v3/mainpage/getMyLatestDynamic",
                        {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"target_uid", target}}));
  };
  const Json::Value seeded = latest(student.uid);
  ASSERT_EQ(seeded["code"].asInt(), 0);
  const Json::Value& card = seeded["content"];
  EXPECT_EQ(card["dynamic_id"].asString(), "400003") << "Mia's seeded post";
  EXPECT_EQ(card["content_owner_uid"].asString(), student.uid);
  EXPECT_EQ(card["data_type"].asInt(), 3);
  EXPECT_EQ(card["nickname"].asString(), "Mia Chen");
  // The card's content is JSON written as text inside the JSON answer, so it has to be parsed a
  // second time before the message can be read.
  const auto body = plat::json::parse(card["content"].asString());
  ASSERT_TRUE(body) << plat::json::write(card, plat::json::Style::kCompact);
  EXPECT_FALSE((*body)["msg"].asString().empty()) << plat::json::write(card, plat::json::Style::kCompact);

  testnet::LocalFeedItem published;
  published.kind = testnet::kLocalPostKind;
  published.id = "409999";
  published.ownerUid = student.uid;
  // The time is taken from the served card and moved one second on, so the new post is newer than
  // the seeded one whatever time the seed gives it.
  published.createdMs = plat::text::longLongValue(card["create_time"].asString()) + 1000;
  published.record["type"] = 3;
  published.record["content"] = R"({"msg":"My newest post"})";
  std::string error;
  // The post goes straight into the store and not through a request, so the next answer can show
  // it only if the server reads the store anew for each card.
  ASSERT_TRUE(testnet::LocalData(server_.store()).putFeedItem(published, &error)) << error;
  const Json::Value newest = latest(student.uid)["content"];
  EXPECT_EQ(newest["dynamic_id"].asString(), "409999");
  // If the text does not parse, value_or gives a null value whose "msg" reads as an empty string,
  // so the test fails on the comparison and does not crash.
  EXPECT_EQ(plat::json::parse(newest["content"].asString()).value_or(Json::Value())["msg"].asString(),
            "My newest post");

  // User 200003 teaches the live course 300004 and still has a card without a post: courses do not
  // count here. The two keys must be absent, not just empty, while the owner's uid and nickname
  // stay.
  const Json::Value none = latest("200003")["content"];
  EXPECT_EQ(none["content_owner_uid"].asString(), "200003");
  EXPECT_FALSE(none.isMember("dynamic_id")) << plat::json::write(none, plat::json::Style::kCompact);
  EXPECT_FALSE(none.isMember("content")) << plat::json::write(none, plat::json::Style::kCompact);
  EXPECT_FALSE(none["nickname"].asString().empty());
}

// Both lists take a create_time cursor, where -1 means no cursor and starts at the newest item; a
// real time asks for what is older than it.
TEST_F(LocalContentServed, AUsersPostsAndTheAdmirationsOfTheOwnPostsArePagedNewestFirst) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  // One user's posts: the student's one post to anyone who asks, nothing
  // past its time, nothing without a user named.
  const Json::Value posts =
      answerOf(get("/liveapi/v2/dynamic/list",
                   signedIn(teacher, {{"target_uid", student.uid}, {"create_time", "-1"}, {"page_size", "20"}})));
  ASSERT_EQ(posts["code"].asInt(), 0);
  ASSERT_EQ(posts["content"].size(), 1u);
  EXPECT_EQ(posts["content"][0]["dynamic_id"].asString(), "400003");
  EXPECT_EQ(posts["content"][0]["owner_uid"].asString(), student.uid);
  EXPECT_EQ(posts["content"][0]["comment_count"].asInt(), 2);
  EXPECT_EQ(answerOf(get("/liveapi/v2/dynamic/list",
                         signedIn(teacher, {{"target_uid", student.uid},
                                            {"create_time", seeded::servedTimeText(1799222400000)},
                                            {"page_size", "20"}})))["content"]
                .size(),
            0u);
  // The asking teacher has a post of his own (400001), so an empty list here shows that a missing
  // target_uid does not fall back to the asker.
  EXPECT_EQ(answerOf(get("/liveapi//v2/dynamic/list",
                         signedIn(teacher, {{"create_time", "-1"}, {"page_size", "20"}})))["content"]
                .size(),
            0u);

  // What others did to the student's post, newest first, in pages by the
  // last item's time: the voice comment, an admiration, the text comment,
  // the other admiration.
  auto admirations = [&](const char* cursor, const char* size) {
    return answerOf(get("/liveapi/v2/im/dynamic/message/loadList",
                        signedIn(student, {{"create_time", cursor}, {"page_size", size}})))["content"];
  };
  // Four items exist and a page holds three, so the pages are three, one and none. Type 1 is a
  // comment and type 2 an admiration; content_type 2 marks the voice comment, whose content is
  // JSON text with its duration.
  const Json::Value first = admirations("-1", "3");
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0]["type"].asInt(), 1);
  EXPECT_EQ(first[0]["content_type"].asInt(), 2);
  EXPECT_EQ(plat::json::parse(first[0]["content"].asString()).value_or(Json::Value())["duration"].asString(), "4");
  EXPECT_EQ(first[0]["from_uid"].asString(), "200002");
  EXPECT_EQ(first[0]["nickname"].asString(), "Grace Miller") << "the row names who did it";
  EXPECT_EQ(first[0]["avatar"].asString(), "local/avatar/200002.jpg");
  EXPECT_EQ(first[1]["type"].asInt(), 2);
  EXPECT_EQ(first[2]["content"].asString(), "Well done, Mia!");
  for (const Json::Value& item : first) {
    EXPECT_EQ(item["dynamic_id"].asString(), "400003");
    EXPECT_EQ(item["data_type"].asInt(), 3);
    // The post is nested twice: dynamic_content is the post as JSON text, and the content inside
    // it is JSON text again, so two parses are needed to reach the image.
    const auto post = plat::json::parse(item["dynamic_content"].asString()).value_or(Json::Value());
    EXPECT_EQ(plat::json::parse(post["content"].asString()).value_or(Json::Value())["image"].asString(),
              "local/post/400003.jpg");
  }
  // The time of the last row held is the next cursor, and rows at that time are left out, so the
  // third row does not come again.
  const Json::Value next = admirations(first[2]["create_time"].asCString(), "3");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["from_uid"].asString(), "200003");
  EXPECT_EQ(next[0]["nickname"].asString(), "Oliver Hayes");
  EXPECT_EQ(admirations(next[0]["create_time"].asCString(), "3").size(), 0u);
  // A teacher's posts have only the others' comments; a guest is refused.
  const Json::Value teachers = answerOf(
      get("/liveapi/v2/im/dynamic/message/loadList", signedIn(teacher, {{"create_time", "-1"}, {"page_size", "20"}})));
  // Without this check the loop after it would pass on an empty list and prove nothing.
  EXPECT_FALSE(teachers["content"].empty());
  for (const Json::Value& item : teachers["content"]) EXPECT_NE(item["from_uid"].asString(), teacher.uid);
  EXPECT_EQ(answerOf(get("/liveapi/v2/im/dynamic/message/loadList", {{"create_time", "-1"}, {"page_size", "8"}}))
                ["code"]
                    .asInt(),
            testnet::kLocalSignedOutCode);
}

// Follows favourites through reading, sharing, adding and deleting, with courseware beside them
// for contrast: favourites belong to the user who kept them, courseware is read by any signed-in
// user asked here. The steps share one store, so the counts after the adds and deletes depend on
// their order.
TEST_F(LocalContentServed, NotePagesGoOldestFirstAndFavouritesAreTheirKeepers) {
  const auto& student = account("100001");
  // Lists one record's favourites of the user who asks. Here the cursor runs the other way from
  // the feeds: -1 starts at the oldest, and a time gives what is newer than it.
  auto favourites = [&](const testnet::LocalAccount& a, const std::string& record, const std::string& cursor,
                        const char* size) {
    return answerOf(get("/liveapi//account/favorites/getList",
                        signedIn(a, {{"record_id", record}, {"create_time", cursor}, {"page_size", size}})))["content"];
  };
  const Json::Value all = favourites(student, "299001", "-1", "20");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]["id"].asString(), "500001");
  EXPECT_EQ(all[3]["id"].asString(), "500004");
  EXPECT_EQ(all[1]["content_type"].asInt(), 1);
  const auto picture = plat::json::parse(all[1]["content"].asString()).value_or(Json::Value());
  EXPECT_EQ(picture["imageurl"].asString(), "local/note/500002.jpg");
  EXPECT_EQ(picture["weith"].asInt(), 640);
  // With the second note's time as cursor, 500001 and 500002 are behind it and 500003 and 500004
  // remain.
  const Json::Value rest = favourites(student, "299001", all[1]["create_time"].asString(), "20");
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0]["id"].asString(), "500003");
  EXPECT_EQ(favourites(student, "299001", "-1", "3").size(), 3u);
  // The record has four favourites, yet this user sees none and gets no error: the list is
  // filtered by the asker, not refused.
  EXPECT_EQ(favourites(account("200001"), "299001", "-1", "20").size(), 0u) << "another user's";
  EXPECT_EQ(answerOf(get("/liveapi/account/favorites/getList", {{"record_id", "299001"}, {"create_time", "-1"},
                                                                {"page_size", "20"}}))["content"]
                .size(),
            0u)
      << "a guest keeps none";

  // Asks as teacher 200003 and returns the whole envelope, so that the caller picks the content. A
  // record is named by its id and its kind together, since asking for 299001 with kind 2 gives
  // nothing.
  auto courseware = [&](const char* record, const char* kind) {
    return answerOf(
        get("/liveapi//account/courseware/getList",
            signedIn(account("200003"),
                     {{"record_id", record}, {"record_type", kind}, {"create_time", "-1"}, {"page_size", "20"}})));
  };
  EXPECT_EQ(courseware("299001", "1")["content"].size(), 2u) << "for anyone";
  EXPECT_EQ(courseware("299001", "2")["content"].size(), 0u) << "of that kind only";
  EXPECT_EQ(courseware("600001", "2")["content"][0]["id"].asString(), "550003") << "a lesson's, by its record";

  // Share pages.
  for (const char* root : {"/liveapi/", "/liveapi//"}) {
    SCOPED_TRACE(root);
    // The answer is a path built from the request: the keeper's uid and the record for favourites,
    // but the record type and the record for courseware, which has no owner in its path. So only
    // the favourites page can be refused for a uid that is not the asker's.
    EXPECT_EQ(answerOf(get(
                  std::string(root) + "base/share/createStaticFavorites",
                  signedIn(student, {{"uid", student.uid}, {"record_id", "299001"}, {"record_type", "1"}})))["content"]
                  .asString(),
              "share/favorites/100001/299001.html");
    EXPECT_EQ(
        answerOf(get(std::string(root) + "base/share/createStaticFavorites",
                     signedIn(student, {{"uid", "200001"}, {"record_id", "299001"}, {"record_type", "1"}})))["code"]
            .asInt(),
        testnet::kLocalNotOwnerCode);
    EXPECT_EQ(answerOf(get(std::string(root) + "base/share/createStaticCourseware",
                           signedIn(student, {{"record_id", "299001"}, {"record_type", "1"}})))["content"]
                  .asString(),
              "share/courseware/1/299001.html");
  }

  // Kept, then deleted one by one and by record.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(answerOf(get("/liveapi/account/favorites/add", signedIn(student, {{"record_id", "300002"},
                                                                                {"record_type", "1"},
                                                                                {"content_type", "2"},
                                                                                {"content", R"({"text":"kept"})"},
                                                                                {"record_rel_uid", "200002"}})))["code"]
                  .asInt(),
              0);
  }
  const Json::Value kept = favourites(student, "300002", "-1", "20");
  ASSERT_EQ(kept.size(), 2u);
  // A new favourite gets the id after the highest seeded one: the seeded favourites run to 500007,
  // so the first one added is 500008 and the oldest on the page.
  EXPECT_EQ(kept[0]["id"].asString(), "500008");
  EXPECT_EQ(kept[0]["record_rel_uid"].asString(), "200002");
  // Deleting an id that belongs to another user is answered with code 0 and changes nothing, so
  // the code alone does not tell whether a row went; the list has to be read again.
  EXPECT_EQ(answerOf(get("/liveapi/account/favorites/delete", signedIn(account("200002"), {{"ids", "500008"}})))["code"]
                .asInt(),
            0);
  EXPECT_EQ(favourites(student, "300002", "-1", "20").size(), 2u) << "another user deletes none of them";
  // The list of ids holds an empty piece and an id that is not among the user's favourites. Both
  // are passed over without an error while 500008 goes, which takes the count from two to one.
  EXPECT_EQ(
      answerOf(get("/liveapi/account/favorites/delete", signedIn(student, {{"ids", "500008,,999"}})))["code"].asInt(),
      0);
  EXPECT_EQ(favourites(student, "300002", "-1", "20").size(), 1u);
  EXPECT_EQ(
      answerOf(get("/liveapi/account/favorites/deleteRecord", signedIn(student, {{"record_id", "300002"}})))["code"]
          .asInt(),
      0);
  EXPECT_EQ(favourites(student, "300002", "-1", "20").size(), 0u);
  EXPECT_EQ(favourites(student, "299001", "-1", "20").size(), 4u) << "the other record's stay";
  ASSERT_EQ(
      answerOf(get("/liveapi/account/courseware/add", signedIn(student, {{"record_id", "300002"},
                                                                         {"record_type", "1"},
                                                                         {"content_type", "2"},
                                                                         {"content", R"({"text":"said"})"}})))["code"]
          .asInt(),
      0);
  // The student added this item and teacher 200003 reads it, which a favourite would not allow.
  EXPECT_EQ(courseware("300002", "1")["content"].size(), 1u);
}

// Where getList gives the notes of one record, this list gives one entry for each record the user
// has noted, filled with the details of the account, or the group, the record relates to.
TEST_F(LocalContentServed, LearningNotesListEachRecordOnceWithItsRelatedUserPagedByCount) {
  const auto& student = account("100001");
  // current_count is the number of entries held, so entries and not single notes are counted:
  // record 299001 with its four notes counts as one.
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
  // The fields of an entry that differ from record to record; the fields that need only be present
  // are checked in the loop itself.
  struct Expected {
    const char* record;
    const char* id;
    int kind;
    const char* nickname;
    const char* userType;
    const char* groupName;
  };
  // In the order of each record's newest note by time, not by id: 500005 stands before 500007.
  // Record 299001 has notes 500001 to 500004 and shows up once, as 500004. The group name is
  // filled for the group record alone and empty for the others.
  const Expected expected[] = {
      {"600001", "500005", 2, "Oliver Hayes", "2", ""},
      {"@TGS#2000011", "500007", 4, "Daniel Brooks", "2", "Speaking Club"},
      {"200002", "500006", 3, "Grace Miller", "2", ""},
      {"299001", "500004", 1, "Daniel Brooks", "2", ""},
  };
  // The size was asserted to be four, as many as the table has rows, so the index stays within the
  // table.
  for (Json::ArrayIndex i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(expected[i].record);
    const Json::Value& entry = all[i];
    EXPECT_EQ(entry["record_id"].asString(), expected[i].record);
    EXPECT_EQ(entry["id"].asString(), expected[i].id);
    EXPECT_EQ(entry["record_type"].asInt(), expected[i].kind);
    EXPECT_EQ(entry["nickname"].asString(), expected[i].nickname);
    EXPECT_EQ(entry["user_type"].asString(), expected[i].userType) << "as the account keeps it";
    EXPECT_TRUE(entry["avatar"].isString() && !entry["avatar"].asString().empty());
    EXPECT_TRUE(entry.isMember("vip_status"));
    EXPECT_EQ(entry["group_name"].asString(), expected[i].groupName);
    EXPECT_TRUE(entry["content"].isString()) << "the note content object as JSON text";
    EXPECT_TRUE(entry["create_time"].isString());
  }
  EXPECT_EQ(all[3]["content_type"].asInt(), 1);

  // Paged by the number of entries held.
  const Json::Value rest = load(student, student.uid, "3", "20")["content"];
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0]["record_id"].asString(), "299001");
  // One entry is held and two are asked for, so the second and third of the four come back.
  const Json::Value two = load(student, student.uid, "1", "2")["content"];
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]["record_id"].asString(), "@TGS#2000011");
  EXPECT_EQ(two[1]["record_id"].asString(), "200002");
  EXPECT_EQ(load(student, student.uid, "4", "20")["content"].size(), 0u);

  // Only the signed-in user's own; a user with none has an empty list.
  EXPECT_EQ(load(student, "200001", "0", "20")["code"].asInt(), testnet::kLocalNotOwnerCode);
  EXPECT_EQ(load(account("200001"), "200001", "0", "20")["content"].size(), 0u);
  EXPECT_EQ(answerOf(get("/liveapi/account/favorites/load", {{"target_uid", "100001"}, {"current_count", "0"},
                                                             {"page_size", "20"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode)
      << "nobody signed in";

  // Deleting a record's favourites takes its entry away.
  ASSERT_EQ(answerOf(get("/liveapi/account/favorites/deleteRecord",
                         {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"record_id", "299001"}}))["code"]
                .asInt(),
            0);
  const Json::Value left = load(student, student.uid, "0", "20")["content"];
  // Record 299001 stood last, so the other three keep their places and 200002 is now at the end.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[2]["record_id"].asString(), "200002");
}

// Reads the teacher's album in pages, tries to change it as another user, then uploads to the
// student's album and deletes from the teacher's. The later counts (four, then two) hold only if
// the earlier refused deletes and uploads left nothing behind.
TEST_F(LocalContentServed, AlbumsArePagedByTheirLastUpdateAndOnlyTheirOwnerChangesThem) {
  const auto& teacher = account("200001");
  const auto& student = account("100001");
  auto page = [&](const testnet::LocalAccount& viewer, const std::string& owner, const std::string& cursor,
                  const std::string& size) {
    return answerOf(
        get("/liveapi/account/photo/load",
            signedIn(viewer, {{"target_uid", owner}, {"last_update_time", cursor}, {"page_size", size}})))["content"];
  };
  auto uris = [](const Json::Value& items) {
    std::vector<std::string> names;
    for (const Json::Value& item : items) names.push_back(item["uri"].asString());
    return names;
  };
  // Newest first; the next page starts below the smallest time received.
  const Json::Value first = page(student, teacher.uid, "-1", "2");
  ASSERT_EQ(first.size(), 2u);
  // Within a page two items may share a time, hence GE; across the page break the next item must
  // be strictly older, hence LT below. Two items on the first page and two on the next make up the
  // four.
  EXPECT_GE(first[0]["last_update_time"].asInt64(), first[1]["last_update_time"].asInt64());
  const Json::Value rest = page(student, teacher.uid, first[1]["last_update_time"].asString(), "24");
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_LT(rest[0]["last_update_time"].asInt64(), first[1]["last_update_time"].asInt64());
  const Json::Value all = page(student, teacher.uid, "-1", "0");
  ASSERT_EQ(all.size(), 4u) << "a page size of 0 is a full page";
  EXPECT_EQ(all[1]["uri"].asString(), "local/video/intro.mp4");
  // Type 2 is the video; the uploaded picture further down comes back as type 1.
  EXPECT_EQ(all[1]["type"].asInt(), 2);
  EXPECT_TRUE(page(student, student.uid, "-1", "24").empty());
  EXPECT_EQ(answerOf(get("/liveapi/account/photo/load", {{"target_uid", teacher.uid}}))["code"].asInt(),
            testnet::kLocalSignedOutCode);

  // Another user names the teacher's items: nothing goes.
  const std::string named = "," + all[0]["uri"].asString() + "," + all[1]["uri"].asString();
  EXPECT_EQ(answerOf(get("/liveapi/account/photo/delete", signedIn(student, {{"uris", named}})))["code"].asInt(), 0);
  EXPECT_EQ(page(student, teacher.uid, "-1", "24").size(), 4u);

  // Uploads: two parts, their kinds and names unsigned; names that would
  // leave the files' folder are refused and keep nothing.
  auto upload = [&](const testnet::LocalAccount& who, const std::vector<std::string>& names) {
    std::map<std::string, std::string> params = signedIn(who, {});
    signFields(params);
    auto request = plat::net::HttpFormRequest::requestWithURL(url("/liveapi/account/photo/upload"));
    for (const auto& [key, value] : params) request->setPostValue(key, value);
    for (const std::string& name : names) {
      request->setPostValue("types", "image");
      request->setPostValue("filenames", name);
      // The bytes contain the file's own name, so the body read back later shows that each part
      // was stored under its own name and not under that of the other part.
      const std::string bytes = "\xFF\xD8\xFF picture of " + name;
      request->addData(std::vector<uint8_t>(bytes.begin(), bytes.end()), name, "image/jpeg", "files");
    }
    return answerOf(fetch(*request));
  };
  // An upload that must be refused as a whole, with the names it tries to store.
  struct Refused {
    const char* what;
    std::vector<std::string> names;
  };
  // A picture and its thumbnail belong together, so one part alone is refused. In the second case
  // the first name is fine and only the thumbnail leaves the folder; that still refuses both.
  for (const Refused& r : std::vector<Refused>{{"one part", {"2026/1/5/100001-7-1.jpg"}},
                                               {"a thumbnail leaving the folder", {"2026/x.jpg", "../../x-s.jpg"}},
                                               {"an absolute name", {"/tmp/x.jpg", "/tmp/x-s.jpg"}}}) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(upload(student, r.names)["code"].asInt(), testnet::kLocalBadRequestCode);
    for (const std::string& name : r.names) {
      // Each name is tried, also the acceptable one of a refused pair, so that a file written
      // before the refusal would be noticed.
      EXPECT_EQ(get("/live-res/user/image/" + name, {}, false).status, 404) << name;
    }
  }
  EXPECT_TRUE(page(student, student.uid, "-1", "24").empty());
  ASSERT_EQ(upload(student, {"2026/1/5/100001-7-1.jpg", "2026/1/5/100001-7-1-s.jpg"})["code"].asInt(), 0);
  const Json::Value own = page(teacher, student.uid, "-1", "24");
  // Two files were uploaded but the album has one item: the name ending in -s is the thumbnail,
  // which is stored and served as a file without an entry of its own.
  EXPECT_EQ(uris(own), std::vector<std::string>{"2026/1/5/100001-7-1.jpg"});
  EXPECT_EQ(own[0]["type"].asInt(), 1);
  const Fetched thumbnail = get("/live-res/user/image/2026/1/5/100001-7-1-s.jpg", {}, false);
  EXPECT_EQ(thumbnail.status, 200);
  EXPECT_EQ(thumbnail.body, "\xFF\xD8\xFF picture of 2026/1/5/100001-7-1-s.jpg");

  // The owner deletes his own; names of no item of his are passed over.
  EXPECT_EQ(answerOf(get("/liveapi/account/photo/delete",
                         signedIn(teacher, {{"uris", named + ",2026/1/5/100001-7-1.jpg,nothing.jpg"}})))["code"]
                .asInt(),
            0);
  EXPECT_EQ(page(student, teacher.uid, "-1", "24").size(), 2u);
  EXPECT_EQ(page(teacher, student.uid, "-1", "24").size(), 1u);
}

// The live lists are answered from the seeded courses: the course that is
// live is in both the live-class list and the find tab's live row, the
// courses still to begin are the recommended ones with their covers, and
// the student's live-class record names a course the server knows.
TEST_F(LocalContentServed, TheLiveListsAreTheSeededCoursesInTheirStates) {
  const auto& student = account("100001");
  std::vector<std::string> live;
  std::vector<std::string> toBegin;
  for (const auto& course : content_.courses()) {
    // Only courses of type 1 take part in the live lists. A live_status of 0 is still to begin, 1
    // is live and 2 has ended.
    if (course.record["type"].asInt() != 1) continue;
    if (course.record["live_status"].asInt() == 1) live.push_back(course.recordId);
    if (course.record["live_status"].asInt() == 0) toBegin.push_back(course.recordId);
  }
  // Pins the one live course, so that the row at index 0 exists and the later loop that looks for
  // 300004 is sure to meet it.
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
  // asInt throws on a text value in this JSON library, so this list has to give isNoticed in a
  // form that reads as a number.
  EXPECT_EQ(row["isNoticed"].asInt(), 1) << "the student follows Oliver";

  const Json::Value defaults = answerOf(get("/liveapi//v3/discovery/loadDefault",
                                            signedIn(student, {{"label_id", "11"}, {"page_size", "15"}})))["content"];
  EXPECT_EQ(idsOf(defaults["livingCourseList"], "course_id"), live);
  EXPECT_EQ(defaults["adList"].size(), 2u) << "the answer file's adverts stay";
  const Json::Value& recommended = defaults["recommendCourseList"];
  // Vectors are compared, so the recommended courses must come in the order of the seed and not
  // just be the same set. The same holds for the separate list of all recommended courses below.
  EXPECT_EQ(idsOf(recommended, "course_id"), toBegin);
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
    // Looks at the disk and not at an answer, because a cover whose thumbnail file is missing
    // would still give a correct list.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(content_.filesFolder()) / "user/image" /
                                                 thumbnail))
        << thumbnail;
  }
  // The live course has its chat room; the record's class is known.
  for (const auto& course : content_.courses()) {
    if (course.recordId == "300004") EXPECT_EQ(course.record["im_room_id"].asString(), "@TGS#3000004");
  }
  const bool roomSeeded = std::any_of(content_.chatRooms().begin(), content_.chatRooms().end(),
                                      [](const testnet::LocalChatRoom& r) { return r.groupId == "@TGS#3000004"; });
  EXPECT_TRUE(roomSeeded);
  const bool recordKnown = std::any_of(content_.courses().begin(), content_.courses().end(), [](const auto& c) {
    return c.recordId == "299001" && c.record["live_status"].asInt() == 2;
  });
  EXPECT_TRUE(recordKnown) << "the live-class record's ended course";
}

// A label's teachers are those whose teaching tags lie at or below it.
TEST_F(LocalContentServed, ALabelListsTheTeachersTaggedAtOrBelowIt) {
  const auto& student = account("100001");
  struct Case {
    const char* label;
    std::vector<std::string> teachers;
  };
  // An empty label means the same as "all". Teacher 200002 comes up for 12 as well as for 121, so
  // a wider label includes those tagged below it, while 113 has nobody although 11 has a teacher.
  // The parent label sent is 1 throughout, even for label 2, and does not narrow the answer.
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
    // The paged section list is another path over the same rule and must give the same teachers in
    // the same order.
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
  // Label 12 was asked for and leads; the remaining labels follow in their usual order, 11 and
  // then 21.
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
  // Gives the uids a user follows in the order of the list, which matters only for the
  // newest-first check further down.
  auto following = [&](const testnet::LocalAccount& who) {
    return idsOf(answerOf(get("/liveapi/relation/attention/attentionList",
                              signedIn(who, {{"target_uid", who.uid}, {"last_time", "-1"}, {"page_size", "20"}})))
                     ["content"],
                 "target_uid");
  };
  const std::vector<std::string> mine = following(student);
  // Compared as sets, so the order of the seeded follows is left open here.
  EXPECT_EQ(std::set<std::string>(mine.begin(), mine.end()), (std::set<std::string>{"200001", "200002", "200003"}));
  // Every "a teacher you follow is online" notice names one of them.
  std::set<std::string> followedNames;
  for (const std::string& uid : mine) followedNames.insert(account(uid).profile["nickname"].asString());
  const Json::Value notices =
      answerOf(get("/liveapi/im/busiNotify/load", signedIn(student, {{"create_time", "-1"}})))["content"];
  size_t online = 0;
  for (const Json::Value& notice : notices) {
    // Type 1 is the notice that a teacher is online; the other types name no followed teacher and
    // are left out. The count kept here makes sure that at least one was checked.
    if (notice["type"].asInt() != 1) continue;
    ++online;
    EXPECT_TRUE(followedNames.count(notice["nickname"].asString())) << notice["nickname"].asString();
  }
  EXPECT_GT(online, 0u);

  auto profile = [&](const testnet::LocalAccount& viewer, const std::string& uid) {
    return answerOf(get("/liveapi/account/info/getBasic", signedIn(viewer, {{"target_uid", uid}})))["content"];
  };
  const Json::Value mia = profile(student, student.uid);
  EXPECT_EQ(mia["attention_count"].asString(), "3");
  EXPECT_EQ(profile(student, daniel.uid)["notice_status"].asInt(), 1);
  const Json::Value danielAsLeoSees = profile(leo, daniel.uid);
  EXPECT_EQ(danielAsLeoSees["notice_status"].asInt(), 1);
  // The total is text in the profile and a number in the count answer, so the number is turned
  // into text before the two are compared.
  const std::string fans = danielAsLeoSees["fans_count"].asString();
  const Json::Value counts =
      answerOf(get("/liveapi/relation/attention/count", signedIn(daniel, {{"target_uid", daniel.uid}})))["content"];
  EXPECT_EQ(std::to_string(counts["fans_count"].asInt()), fans);
  EXPECT_EQ(counts["fans_new_count"].asInt(), 1) << "Leo is his new fan";
  const Json::Value fanPage = answerOf(get("/liveapi/relation/attention/fansList",
                                           signedIn(daniel, {{"last_time", "-1"}, {"page_size", "2"}})))["content"];
  ASSERT_EQ(fanPage.size(), 2u);
  // Goes on from the attention_time of the second fan. If the cursor repeated that row or lost
  // one, the two page sizes would no longer add up to the total.
  const Json::Value rest = answerOf(get("/liveapi/relation/attention/fansList",
                                        signedIn(daniel, {{"last_time", fanPage[1]["attention_time"].asString()},
                                                          {"page_size", "20"}})))["content"];
  EXPECT_EQ(std::to_string(fanPage.size() + rest.size()), fans) << "the pages go on after the last one held";
  // Marks the fans as seen, which clears the new-fan count; the check for one new fan therefore
  // has to come before this call.
  EXPECT_EQ(answerOf(get("/liveapi/relation/attention/read", signedIn(daniel, {})))["code"].asInt(), 0);
  EXPECT_EQ(answerOf(get("/liveapi/relation/attention/count", signedIn(daniel, {{"target_uid", daniel.uid}})))
                ["content"]["fans_new_count"]
                    .asInt(),
            0);

  // An unfollow and a follow are remembered.
  ASSERT_EQ(answerOf(get("/liveapi/relation/attention/cancel", signedIn(student, {{"target_uid", "200002"}})))["code"]
                .asInt(),
            0);
  EXPECT_EQ(following(student).size(), 2u);
  EXPECT_EQ(profile(student, "200002")["notice_status"].asInt(), 0);
  ASSERT_EQ(answerOf(get("/liveapi/relation/attention/add", signedIn(leo, {{"target_uid", "200003"}})))["code"].asInt(),
            0);
  // The repeated follow succeeds with code 0 and adds no row, as the list of two just below shows.
  ASSERT_EQ(answerOf(get("/liveapi/relation/attention/add", signedIn(leo, {{"target_uid", "200003"}})))["code"].asInt(),
            0)
      << "following twice is one follow";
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
  // This reads the state after the unfollow of 200002. Teacher 200003 is still followed but adds
  // nothing, as he has courses and no feed post.
  EXPECT_EQ(idsOf(all, "dynamic_id"), (std::vector<std::string>{"400003", "400001"}))
      << "her own and Daniel's, newest first; Grace is no longer followed";
}

// Search shows whether the asker follows each post's owner: Mia follows
// all three teachers, Leo only Daniel; nobody follows himself.
TEST_F(LocalContentServed, SearchMarksThePostsOfTheTeachersTheAskerFollows) {
  testnet::LocalFollows follows(server_.store());
  struct Case {
    const char* viewer;
    const char* owner;
    const char* noticed;
  };
  const Case cases[] = {{"100001", "200003", "1"}, {"100002", "200003", "0"}, {"100001", "200001", "1"},
                        {"100002", "200001", "1"}, {"100001", "100001", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.viewer) + " on the posts of " + c.owner);
    // The empty text matches every post, no users are asked for, and a page of 50 is meant to
    // bring the owner's posts in one answer. An owner with none on it fails the count below.
    const Json::Value posts =
        answerOf(get("/liveapi//v3/discovery/search",
                     signedIn(account(c.viewer), {{"content", ""}, {"user_count", "0"}, {"user_page_size", "0"},
                                                  {"dynamic_page_size", "50"}, {"last_update_time", ""}})))
            ["content"]["dynamicList"];
    size_t owned = 0;
    for (const Json::Value& post : posts) {
      if (post["uid"].asString() != c.owner) continue;
      ++owned;
      EXPECT_EQ(post["isNoticed"].asString(), c.noticed) << post["dynamic_id"].asString();
    }
    EXPECT_GT(owned, 0u) << "the owner has posts, the courses among them";
    EXPECT_EQ(follows.follows(c.viewer, c.owner), std::string(c.noticed) == "1") << "as the follows are seeded";
  }
}

// Lists of a thousand items and more, read a page at a time as the
// application reads them (the next page from the last item's time, or from
// the count held), against the pages a full read of each list gives, page
// by page: a user's own posts, the followed feed, what others did to the
// own posts, the learning notes, a post's comments and one record's notes.
// Times repeat, so that pages end inside a run of equal times.
TEST_F(LocalContentServed, EveryPageOfTheFeedsListsIsThePageAFullReadGives) {
  using testnet::LocalFeedItem;
  const auto& student = account("100001");
  const std::string followed = "200001";
  const std::string stranger = "200002";
  testnet::LocalData data(server_.store());
  testnet::LocalFollows follows(server_.store());
  const int64_t base = 1800000000000;
  // All eight thousand items go in as one transaction, whose result is the lambda's: a single
  // failed write makes it false and ends the test before any list is read.
  ASSERT_TRUE(server_.store().transaction([&] {
    std::string error;
    // The student may follow this teacher from the seed already, so a follow that reports false is
    // accepted as long as the follow is there.
    bool ok = follows.follow(student.uid, followed, &error) || follows.follows(student.uid, followed);
    // The strings are moved into the item, so the text below has to be built from item.id and not
    // from the parameter, which is moved from by then. Once ok is false the short circuit stops
    // further writes.
    auto put = [&](const char* kind, std::string id, std::string parent, std::string owner, int64_t ms) {
      LocalFeedItem item;
      item.kind = kind;
      item.id = std::move(id);
      item.parentId = std::move(parent);
      item.ownerUid = std::move(owner);
      item.createdMs = ms;
      item.record["type"] = 3;
      item.record["content"] = "{\"text\": \"" + item.id + "\"}";
      item.record["content_type"] = 1;
      ok = ok && data.putFeedItem(item, &error);
    };
    for (int i = 0; i < 1000; ++i) {
      // Three posts to a second; the followed teacher's and a stranger's
      // between them.
      put(testnet::kLocalPostKind, std::to_string(700000 + i), "", student.uid, base + (i / 3) * 1000);
      put(testnet::kLocalPostKind, std::to_string(710000 + i), "", followed, base + (i / 2) * 1000 + 500);
      put(testnet::kLocalPostKind, std::to_string(720000 + i), "", stranger, base + i * 700);
      // What others (and the student himself) did to the student's posts.
      const std::string onPost = std::to_string(700000 + (i * 7) % 1000);
      // Every tenth deed is the student's own and must be left out of the list, which leaves 900
      // of the thousand, just what the size check below asks for.
      const std::string doer = i % 10 == 0 ? student.uid : (i % 2 == 0 ? followed : stranger);
      // Four deeds share a second and every third is an admiration, so runs of equal times mix
      // both kinds and the order between kinds is tested too.
      put(i % 3 == 0 ? testnet::kLocalAdmireKind : testnet::kLocalCommentKind, std::to_string(730000 + i), onPost,
          doer, base + (i / 4) * 1000);
      // Comments on one post of the teacher's.
      put(testnet::kLocalCommentKind, std::to_string(740000 + i), "710000", stranger, base + (i / 5) * 1000);
      // The student's notes: a thousand records, some noted more than once,
      // and one record noted a thousand times.
      put(testnet::kLocalFavoriteKind, std::to_string(750000 + i), "r" + std::to_string((i * 13) % 1000), student.uid,
          base + ((i * 37) % 500) * 1000);
      // Notes r0 to r699 again and r0 to r299 a third time, so a record's newest note may come
      // from either line and the list has to pick it by time.
      put(testnet::kLocalFavoriteKind, std::to_string(760000 + i), "r" + std::to_string(i % 700), student.uid,
          base + (i / 6) * 1000);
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
    for (const Json::Value& item : items) ids.push_back(plat::json::textForm(item[key]));
    return ids;
  };
  // The old way: the whole list read, then the page taken from it.
  auto newestFirst = [&](const std::string& kind, const std::string& parent, const std::string& owner) {
    return data.feedItems(kind, parent, owner, true);
  };
  // One list with its path, its fixed fields and the full order expected. The cursor and the
  // sign-in are added for each request; idKey names the field by which rows are compared.
  struct TimedList {
    const char* name;
    const char* path;
    std::map<std::string, std::string> fields;
    const char* idKey;
    std::vector<LocalFeedItem> whole;  // the list in its order
    bool olderPages;                   // the next page holds older items (else newer)
  };
  std::vector<LocalFeedItem> feed;
  for (const LocalFeedItem& post : newestFirst(testnet::kLocalPostKind, "", "")) {
    if (post.ownerUid == student.uid || follows.follows(student.uid, post.ownerUid)) feed.push_back(post);
  }
  // Gathered post by post and kind by kind, so it is in no order by time until it is sorted below.
  std::vector<LocalFeedItem> doings;
  for (const LocalFeedItem& post : newestFirst(testnet::kLocalPostKind, "", student.uid)) {
    for (const char* kind : {testnet::kLocalCommentKind, testnet::kLocalAdmireKind}) {
      for (const LocalFeedItem& done : newestFirst(kind, post.id, "")) {
        if (done.ownerUid != student.uid) doings.push_back(done);
      }
    }
  }
  std::stable_sort(doings.begin(), doings.end(), [](const LocalFeedItem& a, const LocalFeedItem& b) {
    // Equal times are ordered by kind and id joined, the greatest first. The served list has to
    // break ties the same way, or the pages would differ wherever a run of equal times is cut.
    return a.createdMs != b.createdMs ? a.createdMs > b.createdMs : a.kind + a.id > b.kind + b.id;
  });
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
  // Walks each list with the last item's time as cursor until a page is empty. The empty page is
  // compared like the others, so a list that ends too early or goes on too long fails.
  for (const TimedList& list : lists) {
    SCOPED_TRACE(list.name);
    ASSERT_GE(list.whole.size(), 900u);
    std::string cursor = "-1";
    size_t pages = 0;
    while (true) {
      std::map<std::string, std::string> fields = list.fields;
      fields["create_time"] = cursor;
      const Json::Value answer = answerOf(get(list.path, as(fields)));
      ASSERT_EQ(answer["code"].asInt(), 0);
      const size_t size = std::stoul(list.fields.at("page_size"));
      std::vector<std::string> expected;
      int64_t last = 0;
      // Takes the page from the full list: skip up to and including the cursor's time, then fill
      // to the page size. Of the student's posts put in above, the newest second holds one and the
      // six before it 18, so the twentieth post is one of the three at second 326 and the next
      // page starts at second 325.
      for (const LocalFeedItem& item : list.whole) {
        if (expected.size() >= size) break;
        const int64_t at = plat::text::longLongValue(cursor);
        if (cursor != "-1" && (list.olderPages ? item.createdMs >= at : item.createdMs <= at)) continue;
        expected.push_back(std::string(list.idKey) == "create_time" ? std::to_string(item.createdMs) : item.id);
        last = item.createdMs;
      }
      ASSERT_EQ(idsOf(answer["content"], list.idKey), expected) << "page " << pages << " after " << cursor;
      // These rows are compared by time alone above, and times repeat, so a swap within a run
      // would go unseen; the doer and the post of each row are therefore checked too.
      if (std::string(list.idKey) == "create_time") {
        // Those items carry their doer and post: the same as the full read's.
        size_t n = 0;
        for (const LocalFeedItem& item : list.whole) {
          if (n >= expected.size()) break;
          const int64_t at = plat::text::longLongValue(cursor);
          if (cursor != "-1" && item.createdMs >= at) continue;
          EXPECT_EQ(answer["content"][static_cast<Json::ArrayIndex>(n)]["from_uid"].asString(), item.ownerUid);
          EXPECT_EQ(answer["content"][static_cast<Json::ArrayIndex>(n)]["dynamic_id"].asString(), item.parentId);
          ++n;
        }
      }
      if (expected.empty()) break;
      // The last time comes from the full read, which was just asserted to match the answer. It
      // moves strictly on with each page, so the loop ends.
      cursor = std::to_string(last);
      ++pages;
    }
    // Counts pages that held something. It guards against a walk that ends after a few pages
    // because both sides ran out early.
    EXPECT_GE(pages, 40u);
  }

  // The notes: one entry a record, its newest note, the record with the
  // newest first, paged by the count held.
  std::vector<LocalFeedItem> notes;
  std::set<std::string> records;
  // The notes come newest first, so the first one met for a record is its newest. insert reports
  // true only for a record not seen before, and later, older notes of it are dropped.
  for (const LocalFeedItem& note : newestFirst(testnet::kLocalFavoriteKind, "", student.uid)) {
    if (records.insert(note.parentId).second) notes.push_back(note);
  }
  // Records r0 to r999 and r-one already make 1001, before any seeded ones.
  ASSERT_GE(notes.size(), 1000u);
  // Paging goes by position here, so equal times at a page break leave nothing out. The loop has
  // no condition of its own and ends on the first empty page, after that page too has been
  // compared.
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

}  // namespace localcontenttest
