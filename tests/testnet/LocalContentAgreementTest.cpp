// The local content agrees with its stores, by rules that every later
// change of it keeps: what the content calls free is a course priced 0; a
// note from a class is dated within that class; a reminder is dated five
// minutes before its course, and comes only then; the home lists' course
// fields are the course store's, with the live state of the rooms; a
// group counts its owner among its members; a red-packet notice has its
// bill; a note's picture shows whole in its box.
#include <regex>

#include "platform/Clock.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/LiveRoomService.h"
#include "testnet/appserver/SeedTime.h"
#include "tests/testnet/LocalContentServed.h"

namespace localcontenttest {

namespace {

constexpr int64_t kMinute = 60000;

// The content's seed file, as the server reads it.
Json::Value seedFile(const char* name) {
  Json::Value document;
  std::string error;
  EXPECT_TRUE(testnet::readSeedFile(LocalContent::defaultFolder() + "/seed/" + name, &document, &error)) << error;
  return document;
}

const testnet::LocalCourse* courseOf(const LocalContent& content, const std::string& id) {
  for (const auto& course : content.courses()) {
    if (course.recordId == id) return &course;
  }
  return nullptr;
}

int64_t numberOf(const Json::Value& value) { return plat::text::longLongValue(plat::json::textForm(value)); }

}  // namespace

// A page's link to a live class that says "free" opens a course priced 0,
// one to a paid class names its price a minute, and the rows that name a
// course with a price name the store's.
TEST_F(LocalContentServed, WhatTheContentCallsFreeIsACoursePricedZero) {
  const std::regex link(R"re(<a [^>]*href="fernwickopen://live\?([^"]*)"[^>]*>([^<]*)</a>)re");
  size_t links = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(LocalContent::defaultFolder() + "/pages")) {
    if (entry.path().extension() != ".html") continue;
    const std::string page = plat::FileManager::contentsOfFile(entry.path().string()).value_or("");
    for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it) {
      ++links;
      const auto query = plat::json::parse(plat::text::removePercentEscapes((*it)[1].str()).value_or(""));
      ASSERT_TRUE(query && query->isObject()) << entry.path() << ": " << (*it)[1].str();
      const auto* course = courseOf(content_, (*query)["key"].asString());
      ASSERT_TRUE(course) << entry.path() << " links no seeded course";
      const std::string text = plat::text::lowercaseAscii((*it)[2].str());
      if (text.find("free") != std::string::npos) {
        EXPECT_EQ(numberOf(course->record["price"]), 0) << entry.path() << ": \"" << (*it)[2].str() << "\"";
        continue;
      }
      // A link to a paid class says what its room takes a minute.
      const int64_t fen = numberOf(course->record["price"]);
      if (fen <= 0) continue;
      std::smatch price;
      const std::string said = (*it)[2].str();
      const bool named = std::regex_search(said, price, std::regex(R"re(([0-9]+) coins? a minute)re"));
      EXPECT_TRUE(named) << entry.path() << ": \"" << said << "\" opens a class of " << fen << " fen a minute";
      if (named) EXPECT_EQ(plat::text::longLongValue(price[1].str()) * 100, fen) << entry.path();
    }
  }
  EXPECT_GT(links, 0u) << "the pages link live classes";
  // Every answer row that names a live course and its minute price names
  // the course's own.
  for (const auto& answer : content_.answers()) {
    const auto envelope = plat::json::parse(answer.route.answer.body);
    if (!envelope || !envelope->isObject() || !(*envelope)["content"].isArray()) continue;
    for (const Json::Value& row : (*envelope)["content"]) {
      if (!row.isObject() || !row.isMember("course_unit_price") || !row.isMember("course_id")) continue;
      if (const auto* course = courseOf(content_, row["course_id"].asString())) {
        EXPECT_EQ(numberOf(row["course_unit_price"]), numberOf(course->record["price"])) << answer.path;
      }
    }
  }
}

// A note kept in a class (a live class, record type 1, or a one-to-one
// lesson, 2) is dated while that class ran; a chat's note names the user
// or the group it was kept with.
TEST_F(LocalContentServed, ANoteFromAClassIsDatedWithinThatClass) {
  const Json::Value lessons = seedFile("lessons.json")["lessons"];
  std::map<int, size_t> checked;
  for (const auto& note : content_.feed()) {
    if (note.kind != testnet::kLocalFavoriteKind && note.kind != testnet::kLocalCoursewareKind) continue;
    SCOPED_TRACE(note.kind + " " + note.id);
    const int kind = note.record["record_type"].asInt();
    int64_t from = 0;
    int64_t minutes = 0;
    if (kind == 1) {
      const auto* course = courseOf(content_, note.parentId);
      ASSERT_TRUE(course) << "a live class of the content";
      EXPECT_NE(course->record["live_status"].asInt(), 0) << "a class that has begun";
      from = numberOf(course->record["course_time"]);
      minutes = numberOf(course->record["duration"]);
    } else if (kind == 2) {
      for (const Json::Value& lesson : lessons) {
        if (lesson["record_id"].asString() != note.parentId) continue;
        from = numberOf(lesson["create_time"]);
        minutes = numberOf(lesson["duration"]);
      }
      ASSERT_GT(from, 0) << "a lesson record of the content";
    } else {
      const bool person = std::any_of(content_.accounts().begin(), content_.accounts().end(),
                                      [&](const auto& a) { return a.uid == note.parentId; });
      const bool group = std::any_of(content_.superGroups().begin(), content_.superGroups().end(),
                                     [&](const auto& g) { return g.groupId == note.parentId; });
      EXPECT_TRUE(kind == 3 ? person : group) << "the chat's user or group";
      ++checked[kind];
      continue;
    }
    EXPECT_GE(note.createdMs, from);
    EXPECT_LE(note.createdMs, from + minutes * kMinute);
    ++checked[kind];
  }
  EXPECT_GT(checked[1], 0u);
  EXPECT_GT(checked[2], 0u);
}

// The reminder of a booked course comes five minutes before it begins,
// dated then, to those who hold a reservation of it; every reminder of the
// content's notice list is dated so too.
TEST_F(LocalContentServed, AReminderIsDatedFiveMinutesBeforeItsCourseAndComesOnlyThen) {
  for (const auto& answer : content_.answers()) {
    if (answer.path != "/liveapi/im/busiNotify/load") continue;
    for (const Json::Value& notice : plat::json::parse(answer.route.answer.body).value_or(Json::Value())["content"]) {
      const int type = notice["type"].asInt();
      if (type != 2 && type != 3) continue;
      const auto* course = courseOf(content_, notice["course_id"].asString());
      ASSERT_TRUE(course) << plat::json::write(notice);
      EXPECT_EQ(numberOf(notice["create_time"]), numberOf(course->record["course_time"]) - 5 * kMinute)
          << plat::json::write(notice);
    }
  }
  testnet::LiveCourseService courses(server_);
  std::string error;
  ASSERT_TRUE(courses.install(&error)) << error;
  ASSERT_TRUE(courses.seedFromFile(LocalContent::defaultFolder() + "/seed/live.json", &error)) << error;
  const auto* booked = courseOf(content_, "300001");
  ASSERT_TRUE(booked);
  const int64_t begins = numberOf(booked->record["course_time"]);
  auto clock = std::make_shared<plat::ManualClock>(plat::WallTime(std::chrono::milliseconds(begins - 5 * kMinute - 1000)));
  plat::ScopedClock scoped(clock);
  auto reminders = [&](const testnet::LocalAccount& who) {
    std::vector<Json::Value> found;
    const Json::Value notices =
        handle("/liveapi/im/busiNotify/load", who, {{"create_time", "-1"}, {"page_size", "50"}})["content"];
    for (const Json::Value& notice : notices) {
      if (notice["type"].asInt() == 2) found.push_back(notice);
    }
    return found;
  };
  EXPECT_TRUE(reminders(account("100001")).empty()) << "a second before it is due";
  clock->advanceSeconds(1);
  const auto due = reminders(account("100001"));
  ASSERT_EQ(due.size(), 1u) << "she holds its reservation";
  EXPECT_EQ(due[0]["course_id"].asString(), "300001");
  EXPECT_EQ(numberOf(due[0]["create_time"]), begins - 5 * kMinute);
  const auto fields = plat::json::parse(due[0]["course_content"].asString()).value_or(Json::Value());
  EXPECT_EQ(fields["course_title"], booked->record["title"]);
  EXPECT_TRUE(reminders(account("100002")).empty()) << "Leo holds none";
  ASSERT_EQ(handle("/liveapi/multilive/course/cancelSubscribe", account("100001"), {{"course_id", "300001"}})
                ["code"]
                    .asInt(),
            0);
  EXPECT_TRUE(reminders(account("100001")).empty()) << "a reservation cancelled";
}

// The home lists' course fields are the course store's: Hot's row of a
// teacher names the course he is live in now, with its minute price, and a
// Follow card its live state and latest post; the Follow list holds whom
// the asker follows.
TEST_F(LocalContentServed, TheHomeListsCourseFieldsAreTheCourseStores) {
  testnet::LiveCourseService courses(server_);
  testnet::LiveRoomService rooms(server_, courses);
  std::string error;
  ASSERT_TRUE(courses.install(&error) && rooms.install(&error)) << error;
  const auto& mia = account("100001");
  // Live as the rooms say, else as seeded.
  auto liveOf = [&](const std::string& teacher) -> const testnet::LocalCourse* {
    for (const auto& course : testnet::LocalData(server_.store()).courses()) {
      if (course.teacherUid == teacher && course.record["type"].asInt() == 1 &&
          testnet::LiveRoomService::courseLiveStatus(server_.store(), course) == testnet::LiveRoomService::kLiveNow) {
        return courseOf(content_, course.recordId);
      }
    }
    return nullptr;
  };
  auto checkLists = [&](const char* when) {
    SCOPED_TRACE(when);
    const Json::Value hot = handle("/liveapi/mainpage/hot/getList", mia, {{"page_size", "20"}})["content"];
    ASSERT_GE(hot.size(), 3u);
    for (const Json::Value& row : hot) {
      const auto* live = liveOf(row["uid"].asString());
      EXPECT_EQ(row["multilive_status"].asInt(), live ? 1 : 0) << row["uid"].asString();
      EXPECT_EQ(row["course_id"].asString(), live ? live->recordId : "") << row["uid"].asString();
      if (const auto* course = courseOf(content_, row["course_id"].asString())) {
        EXPECT_EQ(row["course_title"], course->record["title"]);
        EXPECT_EQ(numberOf(row["course_unit_price"]), numberOf(course->record["price"]));
      }
    }
    const Json::Value follow =
        handle("/liveapi/v3/mainpage/show", mia, {{"create_time", "-1"}, {"page_size", "20"}})["content"];
    std::set<std::string> owners;
    for (Json::ArrayIndex i = 0; i < follow.size(); ++i) {
      const Json::Value& card = follow[i];
      const std::string owner = card["content_owner_uid"].asString();
      owners.insert(owner);
      if (i > 0) EXPECT_LE(numberOf(card["create_time"]), numberOf(follow[i - 1]["create_time"])) << "newest first";
      const auto* live = liveOf(owner);
      EXPECT_EQ(card["live_status"].asInt() == 1, live != nullptr) << owner;
      if (live) {
        EXPECT_EQ(card["record_id"].asString(), live->recordId);
        EXPECT_EQ(numberOf(card["create_time"]), numberOf(live->record["course_time"])) << "when it began";
      }
      if (const auto* course = courseOf(content_, card["record_id"].asString())) {
        EXPECT_EQ(card["msg"], course->record["title"]);
        EXPECT_EQ(numberOf(card["course_unit_price"]), numberOf(course->record["price"]));
      } else {
        // A feed post: its own text.
        const auto post = testnet::LocalData(server_.store()).feedItem(testnet::kLocalPostKind, card["record_id"].asString());
        ASSERT_TRUE(post) << owner << " names " << card["record_id"].asString();
        EXPECT_EQ(post->ownerUid, owner);
        EXPECT_EQ(card["content"], post->record["content"]);
      }
    }
    std::set<std::string> followed;
    for (const auto& f : testnet::LocalFollows(server_.store()).followsOf(mia.uid)) followed.insert(f.targetUid);
    EXPECT_EQ(owners, followed);
  };
  checkLists("as seeded: Oliver's class is live");
  // Daniel starts his class and Oliver ends his: the lists follow the rooms.
  ASSERT_EQ(handle("/liveapi/multilive/course/start", account("200001"),
                    {{"course_id", "300001"}, {"live_url", "rtmp://live.local/live/300001"}})["code"]
                .asInt(),
            0);
  ASSERT_EQ(handle("/liveapi/v2/multilive/course/stop", account("200003"), {{"course_id", "300004"}})["code"]
                .asInt(),
            0);
  checkLists("Daniel live, Oliver ended");
  // Leo follows Daniel alone.
  const Json::Value leos =
      handle("/liveapi/v3/mainpage/show", account("100002"), {{"create_time", "-1"}, {"page_size", "20"}})["content"];
  ASSERT_EQ(leos.size(), 1u);
  EXPECT_EQ(leos[0]["content_owner_uid"].asString(), "200001");
}

// Every group counts its owner among its members, the first of them.
TEST_F(LocalContentServed, AGroupCountsItsOwnerAmongItsMembers) {
  ASSERT_FALSE(content_.superGroups().empty());
  for (const auto& seeded : content_.superGroups()) {
    SCOPED_TRACE(seeded.groupId);
    const Json::Value group =
        handle("/liveapi/superstudent/group/getInfo", account(seeded.ownerUid), {{"group_id", seeded.groupId}})
            ["content"];
    const Json::Value& members = group["group_number_list"];
    EXPECT_EQ(group["group_number_count"].asUInt(), members.size());
    ASSERT_GT(members.size(), 0u);
    EXPECT_EQ(members[0]["uid"].asString(), seeded.ownerUid);
    std::set<std::string> uids;
    for (const Json::Value& m : members) uids.insert(m["uid"].asString());
    EXPECT_EQ(uids.size(), members.size()) << "each once";
    for (const auto& m : seeded.members) EXPECT_TRUE(uids.count(m.uid)) << m.uid;
  }
}

// Each red-packet notice (type 8) has its bill in its receiver's wallet: a
// red packet (order_src 4) of the notice's amount, on its day at or before
// it.
TEST_F(LocalContentServed, EachRedPacketNoticeHasItsBillInTheWallet) {
  const Json::Value money = seedFile("money.json");
  Json::Value listed(Json::arrayValue);
  for (const auto& answer : content_.answers()) {
    if (answer.path == "/liveapi/im/busiNotify/load") {
      listed = plat::json::parse(answer.route.answer.body).value_or(Json::Value())["content"];
    }
  }
  size_t notices = 0;
  for (const Json::Value& notice : listed) {
    if (numberOf(notice["type"]) != 8) continue;
    ++notices;
    const int64_t at = numberOf(notice["create_time"]);
    bool found = false;
    for (const Json::Value& bill : money["bills"]) {
      const int64_t time = numberOf(bill["create_time"]);
      found = found || (bill["uid"] == notice["to_uid"] && numberOf(bill["order_src"]) == 4 &&
                        numberOf(bill["amount"]) == -numberOf(notice["amount"]) && time <= at &&
                        time / testnet::seedtime::kDayMillis == at / testnet::seedtime::kDayMillis);
    }
    EXPECT_TRUE(found) << plat::json::write(notice);
  }
  EXPECT_GT(notices, 0u);
}

// A note's picture shows whole in its box: the box shows at most 170
// points of a picture as wide as the screen less 106, so a picture is at
// most that high for its width on a screen up to 414 points wide.
TEST_F(LocalContentServed, EveryNotesPictureShowsWholeInItsBox) {
  const Json::Value feed = seedFile("feed.json");
  size_t pictures = 0;
  for (const char* kind : {"favorites", "courseware"}) {
    for (const Json::Value& note : feed[kind]) {
      if (numberOf(note["content_type"]) != 1) continue;
      ++pictures;
      const Json::Value& c = note["content"];
      const double w = static_cast<double>(numberOf(c.isMember("weith") ? c["weith"] : c["width"]));
      const double h = static_cast<double>(numberOf(c.isMember("heigh") ? c["heigh"] : c["height"]));
      ASSERT_GT(w, 0) << plat::json::write(note);
      EXPECT_LE((414 - 106) * h / w, 170) << note["id"].asString() << ": " << w << " x " << h;
    }
  }
  EXPECT_GT(pictures, 1u);
}

}  // namespace localcontenttest
