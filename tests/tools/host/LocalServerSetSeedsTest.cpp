// A data folder made by an earlier build, started with the project's
// content: its seeded entries become the current seed's where nobody
// changed them, every screen's figure agrees again (the balance is the sum
// of the bills, the course, its record, its bills and its details tell one
// class), and what a person did there stays. The earlier builds' seeds are
// kept beside this test (`earlier-seeds/<commit>/seed`), and the content
// keeps their digests, which this test checks against them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/appserver/SeedRecord.h"
#include "testnet/appserver/SeedTime.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/tools/host/LocalServerSetFolder.h"
#include "tools/host/LocalServerSet.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The earlier seeds the content keeps the digests of, oldest first; the
// first is of a build that marked no seeded entry of the local data (it
// wrote them again at every start).
constexpr const char* kEarlierSeeds[] = {"ec8fa011", "75801978", "489478aa"};
constexpr const char* kBeforeTheMarks = "ec8fa011";
// Set to write the content's digests of the earlier seeds instead of
// checking them (scripts/gen-earlier-seeds).
constexpr const char* kWriteDigestsVariable = "TAVOLEN_WRITE_EARLIER_SEEDS";
constexpr const char* kStudent = "100001";

fs::path earlierSeedFolder(const std::string& commit) {
  return fs::path(plat::BuildSettings::sourceDir()) / "tests/tools/host/earlier-seeds" / commit;
}

fs::path earlierSeedsFile() {
  return fs::path(testnet::LocalContent::defaultFolder()) / "seed/earlier-seeds.json";
}

class LocalServerSetSeedsTest : public hosttest::LocalServerSetFolder {
 protected:
  LocalServerSetSeedsTest() : LocalServerSetFolder("seeds") {}
  // The content an earlier build served, as far as its store goes: its
  // seed files (and no answers).
  fs::path contentOf(const std::string& commit) {
    const fs::path content = folder_ / ("content-" + commit);
    fs::create_directories(content / "answers");
    fs::copy(earlierSeedFolder(commit) / "seed", content / "seed", fs::copy_options::recursive);
    return content;
  }
  // A signed-in request of `uid` straight to its handler.
  static Json::Value ask(LocalServerSet& set, const std::string& path, const std::string& uid,
                         std::vector<std::pair<std::string, std::string>> fields = {}) {
    const auto route = set.appServer().route("/liveapi/" + path);
    const auto account = testnet::LocalData(set.appServer().store()).account(uid);
    if (!route || !route->handler || !account) return Json::Value();
    testnet::RecordedRequest request;
    request.queryFields = {{"login_uid", uid}, {"login_token", account->loginToken}};
    request.queryFields.insert(request.queryFields.end(), fields.begin(), fields.end());
    return plat::json::parse(route->handler(request).body).value_or(Json::Value());
  }
  // The store as a build before the record of seeded entries left it: no
  // record, and the marks that build kept of the entries it seeded once
  // (of the local data's, none when it came before those marks).
  static void asAnEarlierBuildLeftIt(const fs::path& dataFolder, bool beforeTheMarks) {
    testnet::AppServerStore store;
    std::string error;
    ASSERT_TRUE(store.open((dataFolder / "LocalServers/appserver.sqlite").string(), &error)) << error;
    for (const auto& r : testnet::SeedRecord(store).recorded()) {
      const std::map<std::string, std::pair<std::string, std::string>> marks = {
          {"lesson", {"lesson_seeded", r.id}},
          {"lesson_evaluation", {"lesson_evaluation_seeded", r.id}},
          {"live_reservation", {"live_seeded", "reservation:" + r.id}},
          {"live_record", {"live_seeded", "record:" + r.id}},
          {"live_section", {"live_seeded", "section:" + r.id}},
          {"live_viewer", {"live_room_seeded", "viewer:" + r.id}},
          {"bill_detail", {"bill_seeded", r.id}}};
      if (const auto mark = marks.find(r.kind); mark != marks.end()) {
        ASSERT_TRUE(store.execute("INSERT INTO " + mark->second.first + " (seed_key) VALUES (?)", {mark->second.second},
                                  &error))
            << error;
      } else if (r.kind == "follow") {
        const size_t at = r.id.find('>');
        ASSERT_TRUE(store.execute("INSERT INTO local_follow_seeded (uid, target_uid) VALUES (?, ?)",
                                  {r.id.substr(0, at), r.id.substr(at + 1)}, &error))
            << error;
      } else if (r.kind != "bill" && !beforeTheMarks) {
        ASSERT_TRUE(store.execute("INSERT INTO local_seeded (what, id) VALUES (?, ?)", {r.kind, r.id}, &error)) << error;
      }
    }
    std::vector<std::string> gone = {"seed_record", "seed_earlier", "seed_folder"};
    if (beforeTheMarks) gone.push_back("local_seeded");
    for (const std::string& table : gone) ASSERT_TRUE(store.execute("DROP TABLE " + table, {}, &error)) << table << ": " << error;
    ASSERT_TRUE(store.execute("DELETE FROM schema_versions WHERE module IN ('seed_record', ?)",
                              {beforeTheMarks ? "local_seeded" : ""}, &error))
        << error;
  }
};

// What a fresh seeding of each earlier seed records is what the content
// keeps of it.
TEST_F(LocalServerSetSeedsTest, TheContentKeepsTheDigestsOfItsEarlierSeeds) {
  Json::Value seeds(Json::arrayValue);
  for (const char* commit : kEarlierSeeds) {
    SCOPED_TRACE(commit);
    LocalServerSet set;
    set.setContentFolder(contentOf(commit).string());
    std::string error;
    ASSERT_TRUE(set.start((folder_ / (std::string("data-") + commit)).string(), &error)) << error;
    Json::Value seed(Json::objectValue);
    seed["commit"] = commit;
    seed["entries"] = Json::Value(Json::objectValue);
    for (const auto& r : testnet::SeedRecord(set.appServer().store()).recorded()) {
      seed["entries"][r.kind][r.id] = r.contentDigest;
    }
    EXPECT_GT(seed["entries"].size(), 10u) << "every kind of seeded entry is recorded";
    set.stop();
    seeds.append(seed);
  }
  if (std::getenv(kWriteDigestsVariable)) {
    Json::Value document(Json::objectValue);
    document["_comment"] =
        "The digests of the local content's earlier seeds (those of the builds of the commits named), by kind of "
        "seeded entry and key, as testnet::SeedRecord records what it writes: the SHA-1 of the entry's content with its "
        "times reduced to their time of day. A data folder such a build made has no record of its seeded entries; "
        "an entry whose content has one of these digests was written by that seed and is written again from the "
        "current one. Written by scripts/gen-earlier-seeds from tests/tools/host/earlier-seeds.";
    document["seeds"] = seeds;
    ASSERT_TRUE(plat::FileManager::writeAtomically(earlierSeedsFile().string(), plat::json::write(document) + "\n"));
    return;
  }
  const auto text = plat::FileManager::contentsOfFile(earlierSeedsFile().string());
  ASSERT_TRUE(text) << earlierSeedsFile();
  const auto kept = plat::json::parse(*text);
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)["seeds"], seeds) << "run scripts/gen-earlier-seeds after adding an earlier seed";
}

// Every kind's rows read back exactly as they were written: a row nobody
// changed is told by the exact digest of what its seed wrote, so a seed
// that changes (here: every record says another seed wrote its entry)
// reaches each of them at the next start, and a row a person moved by
// whole days stays.
TEST_F(LocalServerSetSeedsTest, EverySeededRowReadsAsItWasWrittenAndADayMovedStays) {
  const fs::path data = folder_ / "data";
  std::string error;
  std::string movedCourse;
  Json::Value movedRecord;
  {
    LocalServerSet set;
    ASSERT_TRUE(set.start(data.string(), &error)) << error;
    testnet::AppServerStore& store = set.appServer().store();
    // A seeded course moved two days on at the same hour.
    testnet::LocalData local(store);
    auto course = local.courses().front();
    movedCourse = course.recordId;
    ASSERT_TRUE(course.record.isMember("course_time")) << plat::json::write(course.record);
    course.record["course_time"] = Json::Int64(testnet::seedtime::shifted(
        plat::json::integerValue(course.record["course_time"]), 2 * testnet::seedtime::kDayMillis));
    ASSERT_TRUE(local.putCourse(course, &error)) << error;
    movedRecord = course.record;
    ASSERT_TRUE(store.execute("UPDATE seed_record SET seed_digest = 'another seed'", {}, &error)) << error;
    set.stop();
  }
  LocalServerSet set;
  ASSERT_TRUE(set.start(data.string(), &error)) << error;
  size_t entries = 0;
  for (const auto& r : testnet::SeedRecord(set.appServer().store()).recorded()) {
    ++entries;
    if (r.kind == "course" && r.id == movedCourse) {
      EXPECT_EQ(r.seedDigest, "another seed") << "the moved course is the person's";
      continue;
    }
    EXPECT_NE(r.seedDigest, "another seed") << r.kind << " " << r.id << " reads otherwise than it was written";
  }
  EXPECT_GT(entries, 50u);
  for (const auto& course : testnet::LocalData(set.appServer().store()).courses()) {
    if (course.recordId == movedCourse) EXPECT_EQ(course.record, movedRecord);
  }
  set.stop();
}

// Each case: a folder an earlier build made, where the student did what a
// person does (deleted her post and a note, topped up, cancelled a
// reservation, rated a lesson), started with the project's content.
TEST_F(LocalServerSetSeedsTest, AFolderOfAnEarlierBuildAgreesWithTheSeedAndKeepsWhatWasDone) {
  // What a new folder holds, for the figures to agree with.
  LocalServerSet fresh;
  std::string error;
  ASSERT_TRUE(fresh.start((folder_ / "fresh").string(), &error)) << error;
  testnet::MoneyLedger freshLedger(fresh.appServer().store());
  // The seeded bills as their rows show them, by reference.
  auto seededBills = [](testnet::AppServerStore& store, const std::string& uid) {
    std::map<std::string, Json::Value> out;
    for (const Json::Value& bill : testnet::MoneyLedger(store).bills(uid)) {
      const std::string reference = bill["reference"].isString() ? bill["reference"].asString() : "";
      if (reference.rfind("seed:", 0) != 0) continue;
      const auto row = testnet::MoneyLedger(store).billOfReference(reference);
      Json::Value shown(Json::objectValue);
      shown["amount"] = (*row)["amount"];
      shown["title"] = (*row)["title"];
      shown["create_time"] = (*row)["create_time"];
      shown["face"] = (*row)["face"];
      out[reference] = shown;
    }
    return out;
  };
  const std::vector<std::string> accounts = [&] {
    std::vector<std::string> uids;
    for (const auto& a : testnet::LocalData(fresh.appServer().store()).accounts()) uids.push_back(a.uid);
    return uids;
  }();
  // The screens that tell the student's live class and her lessons.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> screens = {
      {"v2/multilive/record/list", {{"target_uid", kStudent}, {"create_time", "-1"}, {"page_size", "20"}}},
      {"multilive/course/getInfo", {{"course_id", "299001"}}},
      {"v2/multilive/course/getInfo", {{"course_id", "299001"}}},
      {"v2/multilive/course/getBills", {{"course_id", "299001"}, {"type", "2"}}},
      {"v2/multilive/course/loadClassBillsList", {{"order_id", "299001"}, {"current_count", "0"}, {"page_size", "20"}}},
      {"v2/multilive/gift/loadRecordList", {{"order_id", "299001"}, {"create_time", "-1"}, {"page_size", "20"}}},
      {"account/info/getBasic", {{"target_uid", "100002"}}},
      // The class's notes and the lesson's courseware, which the seed moved
      // to their classes.
      {"account/favorites/getList", {{"record_id", "299001"}, {"create_time", "-1"}, {"page_size", "20"}}},
      {"account/courseware/getList", {{"record_id", "600001"}, {"record_type", "2"}, {"create_time", "-1"}, {"page_size", "20"}}},
  };

  for (const char* commit : kEarlierSeeds) {
    SCOPED_TRACE(commit);
    const bool beforeTheMarks = std::string(commit) == kBeforeTheMarks;
    const fs::path data = folder_ / (std::string("earlier-") + commit);
    {
      LocalServerSet earlier;
      earlier.setContentFolder(contentOf(commit).string());
      ASSERT_TRUE(earlier.start(data.string(), &error)) << error;
      ASSERT_EQ(ask(earlier, "v2/dynamic/delete", kStudent, {{"dynamic_id", "400003"}})["code"].asInt(), 0);
      ASSERT_EQ(ask(earlier, "bank/account/addBalance", kStudent, {{"amount", "500"}})["code"].asInt(), 0);
      ASSERT_EQ(ask(earlier, "multilive/course/cancelSubscribe", kStudent, {{"course_id", "300001"}})["code"].asInt(), 0);
      // A note whose seed changed since.
      ASSERT_EQ(ask(earlier, "account/favorites/delete", kStudent, {{"ids", "500005"}})["code"].asInt(), 0);
      ASSERT_EQ(ask(earlier, "singlelive/evaluate/submit", kStudent,
                    {{"single_record_id", "600001"}, {"star", "4"}, {"tagStr", "Patient"}})["code"]
                    .asInt(),
                0);
      earlier.stop();
    }
    asAnEarlierBuildLeftIt(data, beforeTheMarks);

    LocalServerSet set;
    ASSERT_TRUE(set.start(data.string(), &error)) << error;
    testnet::AppServerStore& store = set.appServer().store();
    testnet::MoneyLedger ledger(store);
    for (const std::string& uid : accounts) {
      SCOPED_TRACE(uid);
      int64_t sum = 0;
      for (const Json::Value& bill : ledger.bills(uid)) sum += bill["amount"].asInt64();
      EXPECT_EQ(ledger.balance(uid).available, sum) << "the balance is the sum of the bills";
      EXPECT_EQ(seededBills(store, uid), seededBills(fresh.appServer().store(), uid)) << "the seed's history";
    }
    EXPECT_EQ(ledger.balance(kStudent).available, freshLedger.balance(kStudent).available + 500)
        << "a new folder's coins and the top-up";
    EXPECT_EQ(ledger.balance(kStudent).unpay, freshLedger.balance(kStudent).unpay);
    for (const auto& [path, fields] : screens) {
      // The end page's bill is dated as it is asked.
      auto shown = [&, path = path, fields = fields](LocalServerSet& s) {
        Json::Value answer = ask(s, path, kStudent, fields);
        if (path == "v2/multilive/course/getBills") answer["content"].removeMember("create_time");
        return plat::json::write(answer);
      };
      EXPECT_EQ(shown(set), shown(fresh)) << path;
    }
    // One class on every screen: the course, the record and the bill.
    const Json::Value record = ask(set, "v2/multilive/record/list", kStudent,
                                   {{"target_uid", kStudent}, {"create_time", "-1"}, {"page_size", "20"}})["content"][0];
    const Json::Value course = ask(set, "multilive/course/getInfo", kStudent, {{"course_id", "299001"}})["content"];
    EXPECT_EQ(record["title"], course["title"]);
    EXPECT_EQ(record["teacher_uid"], course["teacher_uid"]);
    int64_t paid = 0;
    for (const Json::Value& bill : ledger.billsOfOrder(kStudent, "299001")) paid -= bill["amount"].asInt64();
    EXPECT_EQ(plat::json::integerValue(record["price"]), paid) << "the record's price is what her bills paid";
    // What she did stays.
    EXPECT_FALSE(testnet::LocalData(store).feedItem(testnet::kLocalPostKind, "400003")) << "her deleted post";
    EXPECT_FALSE(testnet::LocalData(store).feedItem(testnet::kLocalFavoriteKind, "500005")) << "her deleted note";
    const Json::Value reservations = ask(set, "multilive/course/subscribeList", kStudent, {{"create_time", "-1"}});
    for (const Json::Value& r : reservations["content"]) EXPECT_NE(r["course_id"].asString(), "300001");
    bool rated = false;
    const Json::Value lessons =
        ask(set, "singlelive/record/studyList", kStudent, {{"create_time", "-1"}, {"page_size", "20"}});
    for (const Json::Value& lesson : lessons["content"]) {
      if (lesson["record_id"].asString() == "600001") rated = lesson["evaluate_status"].asInt() == 1;
    }
    EXPECT_TRUE(rated) << "her rating of the lesson";
    set.stop();
    // A second start finds nothing more to change.
    LocalServerSet again;
    ASSERT_TRUE(again.start(data.string(), &error)) << error;
    EXPECT_EQ(testnet::MoneyLedger(again.appServer().store()).balance(kStudent).available,
              freshLedger.balance(kStudent).available + 500);
    EXPECT_FALSE(testnet::LocalData(again.appServer().store()).feedItem(testnet::kLocalPostKind, "400003"));
    again.stop();
  }
  fresh.stop();
}

}  // namespace
}  // namespace host
