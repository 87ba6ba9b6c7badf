// The notices and groups of the local server set: the seeded super-student
// group with its members and history, changed by its owner alone; the
// business notices, each user's own, paged by time; the word lists.
#include "tests/testnet/LocalContentServed.h"

namespace localcontenttest {

// Goes from the list of groups to one group's details and then to its members in pages, so the
// later steps rest on the seeded group that the first step finds.
TEST_F(LocalContentServed, TheSeededGroupIsListedToItsPeopleWithItsMembers) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  const auto& stranger = account("200002");
  // The parameters are taken by value, so each case gets its own map with the caller's uid and
  // token put in last; a login_uid or login_token passed in `more` would be overwritten.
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
  // Without target_uid the list is of the caller's own groups. The last case signs in as the
  // stranger but names the teacher in target_uid, and so gets the teacher's 1 group where the
  // stranger alone gets 0.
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
  // The uid is a real account's, and only the token is wrong, so this shows that the token is
  // checked and not just the uid.
  EXPECT_EQ(envelope(get("/liveapi/superstudent/group/getList", {{"login_uid", student.uid}, {"login_token", "x"}}))["code"]
                .asInt(),
            testnet::kLocalSignedOutCode);

  const Json::Value group = envelope(get("/liveapi/superstudent/group/getList", signedIn(student)))["content"][0];
  EXPECT_EQ(group["group_id"].asString(), "@TGS#2000011");
  EXPECT_EQ(group["name"].asString(), "Speaking Club");
  EXPECT_EQ(group["uid"].asString(), teacher.uid);
  EXPECT_EQ(group["nickname"].asString(), "Daniel Brooks");
  // Its owner is a member too, the first, as joined when he made it.
  EXPECT_EQ(group["group_number_count"].asInt(), 2);
  // The size is asserted before entries 0 and 1 are read, so a short list stops here and doesn't
  // show up as a row of mismatched names.
  ASSERT_EQ(group["group_number_list"].size(), 2u);
  EXPECT_EQ(group["group_number_list"][0]["uid"].asString(), teacher.uid);
  EXPECT_EQ(group["group_number_list"][0]["create_time"].asString(), group["create_time"].asString());
  EXPECT_EQ(group["group_number_list"][1]["uid"].asString(), student.uid);
  EXPECT_EQ(group["group_number_list"][1]["nickname"].asString(), "Mia Chen");
  EXPECT_FALSE(group["is_expired"].asBool());

  const Json::Value info =
      envelope(get("/liveapi/superstudent/group/getInfo", signedIn(student, {{"group_id", "@TGS#2000011"}})));
  EXPECT_EQ(info["content"]["notification"].asString(), group["notification"].asString());
  // A group id that doesn't exist is answered with a code of its own, even to a caller who is
  // properly signed in.
  EXPECT_EQ(envelope(get("/liveapi/superstudent/group/getInfo", signedIn(student, {{"group_id", "@TGS#9"}})))["code"]
                .asInt(),
            testnet::kLocalNoSuchGroupCode);

  // The cursor is the create_time of the last member already held, and "-1" starts from the
  // beginning. The answer holds those who joined later than the cursor, so the two members come
  // out as 2, then 1, then 0 as the cursor moves along.
  auto members = [&](const char* cursor) {
    return envelope(get("/liveapi/superstudent/group/getGroupNumberList",
                        signedIn(student, {{"group_id", "@TGS#2000011"}, {"create_time", cursor}, {"page_size", "50"}})));
  };
  const Json::Value first = members("-1");
  ASSERT_EQ(first["content"].size(), 2u);
  EXPECT_EQ(first["content"][0]["uid"].asString(), teacher.uid);
  EXPECT_EQ(first["content"][1]["uid"].asString(), student.uid);
  const std::string ownerJoined = first["content"][0]["create_time"].asString();
  // This also needs the two seeded join times to differ: with equal times, a cursor that takes
  // only later members would pass over the student and give 0.
  ASSERT_EQ(members(ownerJoined.c_str())["content"].size(), 1u) << "the member who joined after the owner";
  const std::string joined = first["content"][1]["create_time"].asString();
  EXPECT_EQ(members(joined.c_str())["content"].size(), 0u) << "no member joined after the last one";
}

// The group chat's history: the server's advert, then Daniel's live class,
// as application messages in compact JSON text, read by every member.
TEST_F(LocalContentServed, TheSeededGroupsHistoryHoldsAnAdvertAndALiveClassItsMembersHaveRead) {
  std::vector<testnet::LocalGroupMessage> history;
  for (const auto& m : content_.groupHistory()) {
    if (m.groupId == "@TGS#2000011") history.push_back(m);
  }
  ASSERT_EQ(history.size(), 2u);
  for (const auto& m : history) EXPECT_EQ(m.groupId, "@TGS#2000011");
  EXPECT_LT(history[0].time, history[1].time) << "oldest first";
  EXPECT_EQ(history[0].sender, "liveadminDev");
  const auto advert = plat::json::parse(history[0].text);
  ASSERT_TRUE(advert) << history[0].text;
  // Parsing the text and writing it back compactly must give the same string, so extra spaces or
  // line breaks in the seeded message fail here even though it would still parse.
  EXPECT_EQ(history[0].text, plat::json::write(*advert, plat::json::Style::kCompact));
  EXPECT_EQ((*advert)["type"].asString(), "710");
  // The advert's "text" field is itself JSON held in a string, so it has to be parsed a second
  // time before its link, size and image can be read.
  const auto record = plat::json::parse((*advert)["text"].asString());
  ASSERT_TRUE(record);
  // The link names a page of the content below the resource base, which
  // takes the token's place as the history is seeded.
  const std::string link = (*record)["link"].asString();
  // Searching backwards from position 0 can only match at the very start, so the result is 0 for a
  // link with this prefix and npos otherwise. The prefix is cut off below with its slash, because
  // a path part that began with a slash would replace the folder before it when joined.
  ASSERT_EQ(link.rfind("{resourceBase}/", 0), 0u) << link;
  const auto page = std::filesystem::path(testnet::LocalContent::defaultFolder()) / "pages" /
                    link.substr(std::string("{resourceBase}/").size());
  EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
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
  for (const auto& c : content_.courses()) {
    if (c.recordId == (*living)["value"].asString()) announced = &c;
  }
  // The pointer stays null when no course has the announced id, so this must stop the test before
  // the lines below read through it.
  ASSERT_NE(announced, nullptr) << history[1].text;
  EXPECT_EQ(announced->teacherUid, history[1].sender);
  EXPECT_NE(announced->record["live_status"].asInt(), 0) << "a course that has begun";
  // The message's time is in seconds and the course's in milliseconds. It is widened to 64 bits
  // before the multiplication, as a present-day time such as 1,700,000,000 s becomes
  // 1,700,000,000,000 ms, far beyond 32 bits. A course_time that is not a whole second could not
  // match.
  EXPECT_EQ(static_cast<int64_t>(history[1].time) * 1000, announced->record["course_time"].asInt64());
  EXPECT_EQ((*living)["title"].asString(), announced->record["title"].asString());
  const std::string thumbnail = (*living)["image"].asString();
  // The file looked for has "-s" put in before the extension: "a/b.jpg" becomes "a/b-s.jpg". The
  // name must contain a dot, since without one the second substr would start past the end and
  // throw.
  const auto course = std::filesystem::path(content_.filesFolder()) / "user/image" /
                      (thumbnail.substr(0, thumbnail.rfind('.')) + "-s" + thumbnail.substr(thumbnail.rfind('.')));
  EXPECT_TRUE(std::filesystem::is_regular_file(course)) << course;

  // The history is loaded into a new server here, to see what the seeding makes of read marks.
  // With two messages in the group, a mark of 2 for each member means that both are read.
  testnet::ImServer im;
  content_.applyTo(im, testnet::LocalContent::resourceBaseOf(server_));
  const auto group = im.group("@TGS#2000011");
  ASSERT_TRUE(group);
  ASSERT_EQ(group->members.size(), 2u);
  for (const auto& member : group->members) {
    // Presence is asserted first because at() throws for a member who has no mark.
    ASSERT_TRUE(group->readSeqs.count(member.tinyId)) << member.tinyId;
    EXPECT_EQ(group->readSeqs.at(member.tinyId), 2u) << member.tinyId;
  }
}

// The refusals come first and the owner's edits after them, so the values read back at the end
// also show that no refused call left its name behind.
TEST_F(LocalContentServed, OnlyTheOwnerChangesTheGroupAndTheChangeOutlivesARestart) {
  const auto& student = account("100001");
  const auto& teacher = account("200001");
  // owner_uid is set to whoever is calling, so the student claims to be the owner and is still
  // refused: the field alone doesn't make one the owner.
  auto modify = [&](const testnet::LocalAccount& who, std::map<std::string, std::string> fields) {
    fields["login_uid"] = who.uid;
    fields["login_token"] = who.loginToken;
    fields["owner_uid"] = who.uid;
    return envelope(get("/liveapi/superstudent/group/modifyInfo", fields))["code"].asInt();
  };
  EXPECT_EQ(modify(student, {{"group_id", "@TGS#2000011"}, {"name", "Mine"}}), testnet::kLocalNotGroupOwnerCode);
  EXPECT_EQ(modify(teacher, {{"group_id", "@TGS#9"}, {"name", "Nowhere"}}), testnet::kLocalNoSuchGroupCode);
  // Each edit sends a single field. The name read back after the notification has changed shows
  // that a field left out of a request keeps its value.
  EXPECT_EQ(modify(teacher, {{"group_id", "@TGS#2000011"}, {"name", "Reading  club"}}), 0);
  EXPECT_EQ(modify(teacher, {{"group_id", "@TGS#2000011"}, {"notification", ""}}), 0);
  // With no sign-in at all the answer is the not-owner code, not the signed-out one.
  EXPECT_EQ(envelope(get("/liveapi/superstudent/group/modifyInfo", {{"group_id", "@TGS#2000011"}, {"name", "Guest"}}))["code"]
                .asInt(),
            testnet::kLocalNotGroupOwnerCode);
  // Reads the group afresh at each call, and as the student, so the checks see what another member
  // is shown and not only what the owner is told.
  auto shown = [&] {
    return envelope(get("/liveapi/superstudent/group/getInfo", {{"login_uid", student.uid},
                                                                 {"login_token", student.loginToken},
                                                                 {"group_id", "@TGS#2000011"}}))["content"];
  };
  EXPECT_EQ(shown()["name"].asString(), "Reading  club");
  EXPECT_EQ(shown()["notification"].asString(), "");
  // A new start seeds the groups again; the owner's changes stay.
  std::string error;
  // Applying the content to the same server a second time plays the part of a restart: the seeding
  // runs again over what the server already holds.
  ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
  EXPECT_EQ(shown()["name"].asString(), "Reading  club");
  // No edit touched the introduction, so it must still be the seeded one beside the changed name.
  EXPECT_EQ(shown()["introduction"].asString(), "Daniel's super students: an hour of conversation each week.");
}

TEST_F(LocalContentServed, TheNoticesArePagedByTheCreateTimeOfTheLastOneHeld) {
  const auto& student = account("100001");
  // Here the cursor runs the other way from the group's members: the answer holds notices older
  // than the given create_time, and "-1" starts at the newest.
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
      // The times are strings, so they are compared as numbers; as text "9" would come after "10".
      // They must differ strictly, because a page that ended between two equal times would lose
      // the second one to the cursor.
      EXPECT_LT(std::stod(first[i]["create_time"].asString()), std::stod(first[i - 1]["create_time"].asString()))
          << "newest first";
    }
  }
  EXPECT_GE(types.size(), 8u) << "notices of several types";
  const Json::Value second = page(first[19]["create_time"].asString(), "20");
  ASSERT_GT(second.size(), 0u);
  // With the checks above, this student's seeded notices must number from 21 to 39: 20 would leave
  // the second page empty, and 40 would fill it. Keep to that range when adding or removing
  // notices in the seed.
  ASSERT_LT(second.size(), 20u) << "a short page ends the list";
  EXPECT_LT(std::stod(second[0]["create_time"].asString()), std::stod(first[19]["create_time"].asString()));
  EXPECT_EQ(page(second[second.size() - 1]["create_time"].asString(), "20").size(), 0u);
  EXPECT_EQ(page("-1", "5").size(), 5u);
  // A page size below 1 gets the first page of 20.
  EXPECT_EQ(page("-1", "0"), first);
}

// Each user is answered the notices that fit the user's record, and only
// those: a followed teacher's news to the teacher's followers, a booked
// course to one who holds its reservation, a course to teach to its
// teacher, the teacher approval, account and certification notices to
// teachers (certified ones for the last), the refused application to the
// student it was refused, a member leaving a group to its owner. Every
// notice of the content goes to one user.
TEST_F(LocalContentServed, EachUserIsAnsweredTheNoticesThatFitTheirRecord) {
  std::string error;
  Json::Value live;
  // Reservations are read straight from the seed file and kept as pairs of user and course, so a
  // booking of the same course by someone else doesn't count for this user.
  ASSERT_TRUE(testnet::readSeedFile(testnet::LocalContent::defaultFolder() + "/seed/live.json", &live, &error)) << error;
  std::set<std::pair<std::string, std::string>> reservations;
  for (const Json::Value& r : live["reservations"]) reservations.insert({r["uid"].asString(), r["course_id"].asString()});
  // An unknown course gives an empty string, which shows up below as a plain mismatch with the
  // user's uid. The same goes for an unknown group in the next helper.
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
  testnet::LocalFollows follows(server_.store());
  size_t answered = 0;
  std::set<int> types;  // of Mia's
  for (const auto& user : content_.accounts()) {
    SCOPED_TRACE(user.uid);
    const Json::Value& profile = user.profile;
    const bool teacher = profile["user_type"].asString() == "2";
    // No page_size is sent, and the total at the end only adds up if this one answer brings all of
    // a user's notices. The paging test finds more than 20 for 100001, so the answer here must not
    // stop at 20.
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
        // Notices that name nobody are passed over, and a nickname or avatar is compared only
        // where the notice carries one.
        if (!notice.isMember("uid") || named.uid != notice["uid"].asString()) continue;
        for (const char* key : {"nickname", "avatar"}) {
          if (notice.isMember(key)) EXPECT_EQ(notice[key], named.profile[key]) << key;
        }
      }
      // Each type is checked against the record that entitles the user to it: follows,
      // reservations, courses, groups or the profile.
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
          EXPECT_TRUE(teacher && profile["vip_status"].asInt() == 1) << "certified";
          break;
        case 9:
          EXPECT_EQ(profile["verify_status"].asString(), "2") << "an application refused";
          break;
        case 15:
          EXPECT_EQ(ownerOf(notice["group_id"].asString()), user.uid) << "a group of one's own";
          break;
        // Other types are not tied to a record and pass unchecked, though they still count towards
        // the total.
        default:
          break;
      }
    }
  }
  size_t listed = 0;
  for (const auto& a : content_.answers()) {
    if (a.path == "/liveapi/im/busiNotify/load") {
      // Takes the length of the full list as the content holds it, before it is shared out by
      // user. A body that doesn't parse counts as 0, which the next check catches.
      listed = plat::json::parse(a.route.answer.body).value_or(Json::Value())["content"].size();
    }
  }
  EXPECT_GT(listed, 0u);
  // A notice answered to two users would make the sum too large, and one that reaches nobody would
  // make it too small.
  EXPECT_EQ(answered, listed) << "every notice to one user";
  // Mia's own include the news of the teachers she follows; the reminder
  // of her booking comes only five minutes before its course begins.
  const auto& mia = account("100001");
  for (int expected : {1, 6, 7, 11, 12}) EXPECT_TRUE(types.count(expected)) << expected;
  // The paging test wants at least 8 types on this user's first page. As these seven are ruled out
  // and five are named above, at least three must be types that the switch leaves to its default.
  for (int none : {2, 3, 4, 9, 10, 13, 15}) EXPECT_FALSE(types.count(none)) << none;
  EXPECT_EQ(envelope(get("/liveapi/im/busiNotify/load", {{"login_uid", mia.uid}, {"login_token", "not-hers"}}))["code"],
            testnet::kLocalSignedOutCode);
}

TEST_F(LocalContentServed, TheWordListsHoldBothLanguages) {
  // Asked without any login fields, so the word lists have to be answered to a caller who isn't
  // signed in.
  const Json::Value lists = envelope(get("/liveapi/im/sensitiveWord/v2/getList", {}))["content"];
  for (const char* key : {"cn", "en"}) {
    ASSERT_TRUE(lists[key].isArray()) << key;
    EXPECT_GT(lists[key].size(), 0u) << key;
    // The type is tested first, since asString() throws on an array or an object; such an entry
    // then fails the check and doesn't break off the test.
    for (const Json::Value& word : lists[key]) EXPECT_TRUE(word.isString() && !word.asString().empty()) << key;
  }
}

}  // namespace localcontenttest
