// One profile per account on the local server set: a nickname and an
// avatar a person changed ("account/info/modify") are what every answer
// that shows the user says, seeded or not (her record, her posts, the
// home's follow cards, a teacher's super students, the room's
// viewers, the bills that show her, a renamed teacher's courses, lessons
// and live-class records), and what they say after the set starts again
// on its folder; what the server decides of an account is no person's
// change.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "testnet/appserver/LocalData.h"
#include "tests/tools/host/LocalServerSetFolder.h"
#include "tools/host/LocalServerSet.h"

namespace localserversetprofiletest {

using host::LocalServerSet;

namespace {

namespace fs = std::filesystem;

constexpr const char* kStudent = "100001";
constexpr const char* kTeacher = "200001";

struct Renamed {
  const char* uid;
  const char* before;
  const char* after;
  const char* avatar;
};
const Renamed kRenamed[] = {
    {kStudent, "Mia Chen", "Mia Rivera", "avatar/mia-rivera.jpg"},
    {kTeacher, "Daniel Brooks", "Dan Brookes", "avatar/dan-brookes.jpg"},
};

// A request of `uid`, signed in, straight to its handler.
Json::Value ask(LocalServerSet& set, const std::string& path, const std::string& uid,
                std::vector<std::pair<std::string, std::string>> fields = {}) {
  const auto route = set.appServer().route("/liveapi/" + path);
  const auto account = testnet::LocalData(set.appServer().store()).account(uid);
  if (!route || !route->handler || !account) {
    ADD_FAILURE() << "no handler of " << path << " or no account " << uid;
    return Json::Value();
  }
  testnet::RecordedRequest request;
  request.queryFields = {{"login_uid", uid}, {"login_token", account->loginToken}};
  request.queryFields.insert(request.queryFields.end(), fields.begin(), fields.end());
  return plat::json::parse(route->handler(request).body).value_or(Json::Value());
}

// Every object of the answer that shows a user (its "teacher_uid", else
// its "uid" or "content_owner_uid") with a "nickname", with what it says.
struct Shown {
  std::string uid;
  std::string nickname;
  std::string avatar;  // empty when it shows none
};
void collect(const Json::Value& value, std::vector<Shown>& out) {
  if (value.isArray()) {
    for (const Json::Value& item : value) collect(item, out);
    return;
  }
  if (!value.isObject()) return;
  if (value.isMember("nickname")) {
    const char* key = value.isMember("teacher_uid") ? "teacher_uid"
                      : value.isMember("uid")       ? "uid"
                                                    : "content_owner_uid";
    if (value.isMember(key)) {
      out.push_back({plat::json::textForm(value[key]), plat::json::textForm(value["nickname"]),
                     value.isMember("avatar") && !value.isMember("teacher_uid") ? plat::json::textForm(value["avatar"])
                                                                                : std::string()});
    }
  }
  for (const std::string& name : value.getMemberNames()) collect(value[name], out);
}

class LocalServerSetProfileTest : public hosttest::LocalServerSetFolder {
 protected:
  LocalServerSetProfileTest() : LocalServerSetFolder("profile") {}
};

}  // namespace

TEST_F(LocalServerSetProfileTest, AChangedNameAndAvatarAreWhatEveryAnswerSaysAlsoAfterARestart) {
  // The answers that show the two users, by who asks.
  struct Screen {
    const char* what;
    const char* path;
    const char* asker;
    std::vector<std::pair<std::string, std::string>> fields;
    const char* shows;  // the renamed user it must show
  };
  const std::vector<Screen> screens = {
      {"her record", "account/info/getBasic", kTeacher, {{"target_uid", kStudent}}, kStudent},
      {"her record in a list", "account/info/getBasicList", kTeacher, {{"uids", std::string(kStudent) + ",200002"}},
       kStudent},
      {"her posts", "v2/dynamic/list", kTeacher, {{"target_uid", kStudent}, {"create_time", "-1"}, {"page_size", "20"}},
       kStudent},
      {"the home's follow cards", "v3/mainpage/show", kStudent, {{"create_time", "-1"}, {"page_size", "20"}}, kTeacher},
      {"the teacher's super students", "superstudent/relation/getSuperstudentList", kTeacher,
       {{"target_uid", kTeacher}, {"create_time", "-1"}, {"page_size", "20"}}, kStudent},
      {"the room's viewers", "v2/multilive/course/onlineStudentList", kTeacher,
       {{"course_id", "300004"}, {"create_time", "-1"}, {"page_size", "15"}}, kStudent},
      {"the teacher's bills, which show her", "bank/account/serialDetailList", kTeacher,
       {{"create_time", "-1"}, {"page_size", "20"}}, kStudent},
      {"her bills, which show the teacher", "bank/account/serialDetailList", kStudent,
       {{"create_time", "-1"}, {"page_size", "20"}}, kTeacher},
      {"her lessons", "singlelive/record/studyList", kStudent, {{"create_time", "-1"}, {"page_size", "20"}}, kTeacher},
      {"her live classes", "v2/multilive/record/list", kStudent,
       {{"target_uid", kStudent}, {"create_time", "-1"}, {"page_size", "20"}}, kTeacher},
      {"the teacher's courses", "multilive/course/teacherCourseList", kStudent,
       {{"teacher_uid", kTeacher}, {"create_time", "-1"}, {"page_size", "20"}}, kTeacher},
      {"a course of his", "v2/multilive/course/getInfo", kStudent, {{"course_id", "300001"}}, kTeacher},
      {"the find tab", "/v3/discovery/loadDefault", kStudent, {}, kTeacher},
  };
  auto check = [&](LocalServerSet& set, bool renamed) {
    for (const Screen& screen : screens) {
      SCOPED_TRACE(screen.what);
      std::vector<Shown> shown;
      const Json::Value answer = ask(set, screen.path, screen.asker, screen.fields);
      ASSERT_EQ(answer["code"].asInt(), 0) << plat::json::write(answer).substr(0, 400);
      collect(answer["content"], shown);
      for (const Renamed& r : kRenamed) {
        bool found = false;
        for (const Shown& s : shown) {
          if (s.uid != r.uid) continue;
          found = true;
          EXPECT_EQ(s.nickname, renamed ? r.after : r.before) << r.uid;
          if (renamed && !s.avatar.empty()) EXPECT_EQ(s.avatar, r.avatar) << r.uid;
        }
        if (r.uid == std::string(screen.shows)) EXPECT_TRUE(found) << "shows no " << r.uid;
      }
      EXPECT_EQ(plat::json::write(answer).find(renamed ? kRenamed[0].before : kRenamed[0].after), std::string::npos);
    }
  };
  const fs::path data = folder_ / "data";
  std::string error;
  {
    LocalServerSet set;
    ASSERT_TRUE(set.start(data.string(), &error)) << error;
    // Things that show her: her lesson bill's income for the teacher is
    // seeded; she enters a room.
    ASSERT_EQ(ask(set, "v2/multilive/record/join", kStudent, {{"course_id", "300004"}})["code"].asInt(), 0);
    check(set, false);
    for (const Renamed& r : kRenamed) {
      ASSERT_EQ(ask(set, "account/info/modify", r.uid, {{"nickname", r.after}})["code"].asInt(), 0);
      ASSERT_EQ(ask(set, "account/info/modify", r.uid, {{"avatar", r.avatar}})["code"].asInt(), 0);
    }
    check(set, true);
    set.stop();
  }
  LocalServerSet again;
  ASSERT_TRUE(again.start(data.string(), &error)) << error;
  check(again, true);
  again.stop();
}

// What the server decides of an account (its kind, badges, reviews) is no
// person's change: "account/info/modify" passes such a field over (as one
// the profile does not have), and such a change an earlier build kept
// counts for nothing.
TEST_F(LocalServerSetProfileTest, APersonCannotChangeWhatTheServerDecidesOfTheAccount) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start((folder_ / "data").string(), &error)) << error;
  const Json::Value before = ask(set, "account/info/getBasic", kStudent)["content"];
  ASSERT_EQ(before["user_type"].asString(), "1");
  struct Case {
    const char* field;
    const char* value;
  };
  for (const Case& c : {Case{"user_type", "2"}, Case{"vip_status", "1"}, Case{"verify_status", "1"},
                        Case{"had_superstudent_qualify", "1"}}) {
    SCOPED_TRACE(c.field);
    ask(set, "account/info/modify", kStudent, {{c.field, c.value}});
  }
  // A change of such a field in a store an earlier build left.
  ASSERT_TRUE(set.appServer().store().execute(
      "INSERT OR REPLACE INTO account_profile (uid, field, value) VALUES (?, 'user_type', '2')", {kStudent}, &error))
      << error;
  const Json::Value after = ask(set, "account/info/getBasic", kStudent)["content"];
  EXPECT_EQ(after, before) << "nothing changed";
  EXPECT_EQ(ask(set, "bank/account/getWithdrawVisible", kStudent)["content"].asInt(), 0) << "still no teacher";
  set.stop();
}

}  // namespace localserversetprofiletest
