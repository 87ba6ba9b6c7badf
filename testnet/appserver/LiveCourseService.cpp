/*
 * Answers the live-course requests below "/liveapi/" (reservations, joined classes, watched
 * sections, course pages, bills, feedback) out of the local store. `install` comes first, since it
 * makes the tables the rest reads; `seedFromFile` then needs the live courses to be in the store,
 * because it checks entries against them. Each handler resolves the signed-in user before anything
 * else and returns the ready refusal when there is none, then mostly looks the course up with
 * `liveCourse` and shapes it with `rowFor`. The code keeps nothing in memory between requests:
 * everything shared goes through the server's store, course records being read through LocalData
 * and payments through MoneyLedger.
 */
#include "testnet/appserver/LiveCourseService.h"

#include <algorithm>
#include <utility>

#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/appserver/MoneyService.h"
#include "testnet/appserver/SeedRecord.h"

namespace testnet {

namespace {

// Ends with a slash, so the names given to `route` in `install` start without one:
// "multilive/course/subscribe" is served at "/liveapi/multilive/course/subscribe".
constexpr const char* kLiveApi = "/liveapi/";
constexpr const char* kLiveModule = "livecourse";
constexpr int kLiveSchemaVersion = 1;
// The marks of the entries seeded once, of the builds before the record of
// seeded entries (SeedRecord.h).
constexpr const char* kLiveMarks = "live_seeded";
// Seeded reservations, records and watched sections in that record.
constexpr const char* kSeededReservation = "live_reservation";
// This name is used twice with the same key form "<uid>:<record_id>": when `seedFromFile` applies
// the records and when `clearCopiedRecords` asks which rows are seeded. Both must agree, or seeded
// rows would be taken for rows made by joining.
constexpr const char* kSeededRecord = "live_record";
constexpr const char* kSeededSection = "live_section";
// A viewer's live-lesson bill of a class, and the teacher's income of it
// (each followed by "<course>:<viewer>").
constexpr const char* kLessonBillPrefix = "live:";
constexpr const char* kLessonIncomePrefix = "live-income:";
constexpr int64_t kLiveType = 1;
// Zero is also what `liveNumber` gives for a missing member, so a course without "live_status"
// counts as not begun: it can be reserved and is listed as unfinished.
constexpr int64_t kLiveNotBegun = 0;
constexpr int64_t kLiveEnded = 2;
constexpr int64_t kLiveCanceled = 3;
constexpr const char* kStreamKeySetting = "appServer.signSecret";
// The watched sections keep a schema of their own.
constexpr const char* kSectionModule = "livesection";
constexpr int kSectionSchemaVersion = 1;
// A bill's direction and the kinds the course's own figures count, as the
// client's bill list names them.
constexpr int64_t kIncome = 1;
constexpr int64_t kExpense = 2;
constexpr int64_t kLiveLessonSrc = 2;
constexpr int64_t kRewardSrc = 5;
constexpr int64_t kGiftSrc = 8;
constexpr int64_t kPlaybackSrc = 9;
// Where the local content keeps its videos, below the resource base.
constexpr const char* kLiveVideoFolder = "user/video/";

// Ids and times may be held as JSON strings or as other values, in seed files as well as in rows.
// Strings are taken as they are, without quotes; the rest goes through the text form, so both can
// be compared with request fields and used in keys.
std::string liveText(const Json::Value& value) {
  return value.isString() ? value.asString() : plat::json::textForm(value);
}

// A missing member reads as 0, so callers can add to it or compare it without checking first.
int64_t liveNumber(const Json::Value& record, const char* key) {
  const Json::Value* v = plat::json::find(record, key);
  return v ? plat::json::integerValue(*v) : 0;
}

// Everything except status 2 passes, so canceled courses (3) count as not ended too. These three
// predicates share one signature because `teacherPage` takes them as a plain function pointer.
bool notEnded(const Json::Value& record) { return liveNumber(record, "live_status") != kLiveEnded; }
bool ended(const Json::Value& record) { return liveNumber(record, "live_status") == kLiveEnded; }
bool anyCourse(const Json::Value&) { return true; }

Answer notFound() { return Answer::envelope(kCourseNotFoundCode, kCourseNotFoundText, Json::nullValue); }
Answer badRequest() { return Answer::envelope(kCourseBadRequestCode, kCourseBadRequestText, Json::nullValue); }
Answer accepted(const Json::Value& content = Json::nullValue) { return Answer::envelope(0, "", content); }

// The one clock for the times stamped here: reservations, new records, bills and feedback. It is
// in milliseconds, like the seeded "create_time" values it is sorted with.
int64_t nowMs() { return plat::Clock::current().unixMillis(); }

}  // namespace

// Prepares the tables and then registers the routes. The ledger's and the local data's schemas are
// included because the handlers read bills, courses and sign-ins from them. The && chain stops at
// the first failure, which leaves its reason in `error` and no route registered.
bool LiveCourseService::install(std::string* error) {
  const bool schema =
      LocalData(server_.store()).ensureSchema(error) && MoneyLedger(server_.store()).ensureSchema(error) &&
      server_.store().ensureSchema(
          kLiveModule, kLiveSchemaVersion,
          {"CREATE TABLE live_subscription (uid TEXT NOT NULL, course_id TEXT NOT NULL, "
           "create_time INTEGER NOT NULL, PRIMARY KEY (uid, course_id))",
           "CREATE TABLE live_record (uid TEXT NOT NULL, record_id TEXT NOT NULL, create_time INTEGER NOT NULL, "
           "record TEXT NOT NULL, PRIMARY KEY (uid, record_id))",
           "CREATE TABLE live_feedback (feedback_id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL, "
           "course_id TEXT NOT NULL, content TEXT NOT NULL, create_time INTEGER NOT NULL)",
           "CREATE TABLE live_seeded (seed_key TEXT PRIMARY KEY)"},
          error) &&
      server_.store().ensureSchema(
          kSectionModule, kSectionSchemaVersion,
          {"CREATE TABLE live_section (uid TEXT NOT NULL, course_id TEXT NOT NULL, section_id TEXT NOT NULL, "
           "join_time INTEGER NOT NULL, section TEXT NOT NULL, PRIMARY KEY (uid, course_id, section_id))"},
          error);
  if (!schema) return false;
  // Binds a path to a member function. The stored handler captures `this`, so the service has to
  // live as long as the server can still call its handlers.
  auto route = [this](const std::string& name, Answer (LiveCourseService::*answer)(const RecordedRequest&)) {
    server_.setHandler(kLiveApi + name, [this, answer](const RecordedRequest& request) {
      return (this->*answer)(request);
    });
  };
  route("multilive/course/subscribeList", &LiveCourseService::reservationList);
  route("multilive/course/subscribe", &LiveCourseService::reserve);
  route("multilive/course/cancelSubscribe", &LiveCourseService::cancelReservation);
  route("v2/multilive/record/list", &LiveCourseService::recordList);
  route("v2/multilive/record/delete", &LiveCourseService::deleteRecords);
  route("multilive/record/join", &LiveCourseService::joinCourse);
  route("multilive/course/getInfo", &LiveCourseService::courseInfo);
  route("multilive/course/teacherCourseList", &LiveCourseService::teacherCourses);
  route("multilive/course/unfinishTeachList", &LiveCourseService::unfinishedTeachCourses);
  route("account/teach/list", &LiveCourseService::taughtCourses);
  route("multilive/course/start", &LiveCourseService::startCourse);
  route("multilive/course/submitFeedback", &LiveCourseService::feedback);
  route("v2/multilive/record/sectionRecordList", &LiveCourseService::sectionRecordList);
  route("v2/multilive/course/getBills", &LiveCourseService::bills);
  return true;
}

// Gives the address as uppercase hex of its DES-ECB cipher, two characters for each cipher byte.
// Only the first `kDesKeyLength` bytes of the setting form the key. An empty address stays empty;
// a setting that is too short or a failed encryption gives an empty text, so the plain address is
// not sent in its place.
std::string LiveCourseService::encipherAddress(const std::string& plain) {
  if (plain.empty()) return plain;
  const std::string key = plat::BuildSettings::shared().string(kStreamKeySetting);
  if (key.size() < plat::Crypto::kDesKeyLength) return std::string();
  // The view points into the local `key`, which must stay a named variable: a view of the
  // temporary returned by `string()` would dangle.
  const auto cipher = plat::Crypto::desEcbEncrypt(plain, std::string_view(key).substr(0, plat::Crypto::kDesKeyLength));
  return cipher ? plat::text::uppercaseAscii(plat::Crypto::hex(plat::ByteView(cipher->data(), cipher->size()))) : std::string();
}

// Replaces the stream addresses in a row in place. It must run once per row, since a second pass
// would encipher the cipher text again.
void LiveCourseService::encipherAddresses(Json::Value& row) {
  if (!row.isObject()) return;
  if (row.isMember("live_url") && row["live_url"].isString()) {
    row["live_url"] = encipherAddress(row["live_url"].asString());
  }
  if (!row.isMember("playback_url") || !row["playback_url"].isString()) return;
  // "playback_url" is a text that itself holds a JSON array, so it is parsed, changed item by item
  // and written back as text. When it isn't such an array the member stays as it was.
  auto list = plat::json::parse(row["playback_url"].asString());
  if (!list || !list->isArray()) return;
  for (Json::Value& item : *list) {
    if (item.isObject() && item["play_url"].isString()) item["play_url"] = encipherAddress(item["play_url"].asString());
  }
  row["playback_url"] = plat::json::write(*list, plat::json::Style::kCompact);
}

// Turns bare file names into full addresses on this server. It works on the outgoing row, so the
// stored course keeps the bare name and the base address is looked up afresh for each answer.
void LiveCourseService::resolveVideoFiles(Json::Value& row) const {
  if (!row.isObject()) return;
  const std::string base = server_.baseAddress() + server_.options().resourcePathPrefix + kLiveVideoFolder;
  auto resolve = [&base](Json::Value& address) {
    if (!address.isString()) return;
    const std::string path = address.asString();
    // "://" marks an address that is already complete and is left alone. A name such as
    // "intro.mp4" becomes the server's base address, the resource prefix, "user/video/" and then
    // "intro.mp4". An empty one stays empty rather than turning into the bare folder.
    if (!path.empty() && path.find("://") == std::string::npos) address = base + path;
  };
  if (row.isMember("live_url")) resolve(row["live_url"]);
  if (!row.isMember("playback_url") || !row["playback_url"].isString()) return;
  auto list = plat::json::parse(row["playback_url"].asString());
  if (!list || !list->isArray()) return;
  for (Json::Value& item : *list) {
    if (item.isObject() && item.isMember("play_url")) resolve(item["play_url"]);
  }
  row["playback_url"] = plat::json::write(*list, plat::json::Style::kCompact);
}

// Finds a course by id among the stored ones, and only if its "type" is 1. A course of another
// type gives nothing, exactly like an unknown id, so the handlers here refuse both alike. It walks
// the whole course list on each call.
std::optional<LocalCourse> LiveCourseService::liveCourse(const std::string& courseId) {
  for (LocalCourse& course : LocalData(server_.store()).courses()) {
    if (course.recordId == courseId && liveNumber(course.record, "type") == kLiveType) return std::move(course);
  }
  return std::nullopt;
}

// Builds the course dictionary as `uid` sees it: the seeded row, playable addresses, and the
// reservation figures of this moment.
Json::Value LiveCourseService::rowFor(const LocalCourse& course, const std::string& uid) {
  Json::Value row = seededCourseRow(course);
  // Has to come before the enciphering: cipher text is hex without "://", so it would be taken for
  // a bare file name and get the base address put in front.
  resolveVideoFiles(row);
  // Stream addresses travel enciphered; the application deciphers them.
  encipherAddresses(row);
  // `uid = ?` is 1 or 0 in SQL, so the sum counts the user's own rows among the holders. The
  // primary key (uid, course_id) keeps that count at 0 or 1.
  const auto holders = server_.store().query(
      "SELECT COUNT(*) AS holders, SUM(uid = ?) AS mine FROM live_subscription WHERE course_id = ?",
      {uid, course.recordId});
  const int64_t count = holders.empty() ? 0 : liveNumber(holders.front(), "holders");
  const int64_t mine = holders.empty() ? 0 : liveNumber(holders.front(), "mine");
  // The course's own figure is a base that the reservations in the store are added to. With 120 in
  // the course record and three reservations, one of them this user's, the row says 123 and status
  // 1. The course record itself is not changed, so cancelling lowers the number again.
  row["subscribe_number"] = Json::Int64(liveNumber(course.record, "subscribe_number") + count);
  row["subscribe_status"] = mine > 0 ? 1 : 0;
  return row;
}

// Shared by the request and by seeding. It checks only that the course is a live one; the rule
// about "live_status" lives in `reserve`, so a seed can hold a reservation for a course that has
// begun or ended. `error` is written without a check and must not be null.
bool LiveCourseService::addReservation(const std::string& uid, const std::string& courseId, std::string* error) {
  if (uid.empty() || !liveCourse(courseId)) {
    *error = "no live course " + courseId + " to reserve";
    return false;
  }
  // OR IGNORE makes a repeated reservation succeed and keeps the first "create_time".
  return server_.store().execute(
      "INSERT OR IGNORE INTO live_subscription (uid, course_id, create_time) VALUES (?, ?, ?)",
      {uid, courseId, Json::Int64(nowMs())}, error);
}

std::vector<std::string> LiveCourseService::reservationsOf(const std::string& uid) {
  return reservationsIn(server_.store(), uid);
}

// Works on the store it is given and uses nothing of the service. The latest reservation comes
// first, and the course id settles equal times so that the order is stable.
std::vector<std::string> LiveCourseService::reservationsIn(AppServerStore& store, const std::string& uid) {
  std::vector<std::string> ids;
  for (const Json::Value& row : store.query(
           "SELECT course_id FROM live_subscription WHERE uid = ? ORDER BY create_time DESC, course_id", {uid})) {
    ids.push_back(liveText(row["course_id"]));
  }
  return ids;
}

// Writes a user's live-class record, replacing the one with the same "record_id". The id and the
// time are read out of the record and copied into columns of their own, so a caller changes them
// in the dictionary. The time must be a whole number: the same digits as a JSON string are
// refused.
bool LiveCourseService::addRecord(const std::string& uid, const Json::Value& record, std::string* error) {
  const Json::Value* id = plat::json::find(record, "record_id");
  const Json::Value* created = plat::json::find(record, "create_time");
  if (uid.empty() || !id || liveText(*id).empty() || !created || !created->isIntegral()) {
    *error = "a live-class record needs its uid, record_id and a whole create_time in milliseconds";
    return false;
  }
  return server_.store().execute(
      "INSERT OR REPLACE INTO live_record (uid, record_id, create_time, record) VALUES (?, ?, ?, ?)",
      {uid, liveText(*id), Json::Int64(created->asInt64()), plat::json::write(record, plat::json::Style::kCompact)},
      error);
}

namespace {
// A seed entry's text member.
std::string entryText(const Json::Value& entry, const char* key) {
  // Anything that isn't an object gives an empty text, which the checks in `seedFromFile` then
  // refuse. Indexing a non-object directly is an error in JsonCpp.
  return entry.isObject() ? liveText(entry[key]) : std::string();
}

// A seed entry of a user without its "uid", as its row keeps it.
Json::Value withoutUid(const Json::Value& entry) {
  // The uid has a column of its own, so the stored text leaves it out. `entryOfRow` puts it back,
  // and the two must stay each other's inverse for a stored row to be comparable with its seed
  // entry.
  Json::Value kept = entry.isObject() ? entry : Json::Value(Json::objectValue);
  kept.removeMember("uid");
  return kept;
}

// A row's JSON text as the seed entry of `uid` it was written from.
std::optional<Json::Value> entryOfRow(const std::vector<Json::Value>& rows, const char* column, const std::string& uid) {
  // No row is told apart from a row whose text can't be parsed: the first gives nothing, the
  // second an entry holding only the uid.
  if (rows.empty()) return std::nullopt;
  Json::Value entry = plat::json::parse(liveText(rows.front()[column])).value_or(Json::Value(Json::objectValue));
  entry["uid"] = uid;
  return entry;
}

// The parts of a seed key "<a>:<b>[:<c>]".
std::vector<std::string> keyParts(const std::string& key) {
  // "7:31" gives two parts and "7:31:2" three. Callers check the count before they index, so a key
  // of another shape reads as no row instead of reaching past the end.
  return plat::text::componentsSeparatedByString(key, ":");
}

SeedRecord::Outcome liveOutcome(bool stored) {
  return stored ? SeedRecord::Outcome::kDone : SeedRecord::Outcome::kFailed;
}
}  // namespace

// Seeds reservations, records and watched sections from one file. It first checks all three arrays
// and collects their entries, and writes only when nothing was wrong, so a bad entry at the end of
// the file leaves the store untouched. The courses must already be in the store.
bool LiveCourseService::seedFromFile(const std::string& path, std::string* error) {
  Json::Value document;
  int64_t shift = 0;
  if (!readSeedFile(path, &document, error, &shift)) return false;
  // Indexing this non-const document adds a missing member as null. Null passes the check below
  // and loops as an empty array, so each of the three may be left out of the file.
  const Json::Value& reservations = document["reservations"];
  const Json::Value& records = document["records"];
  const Json::Value& sections = document["sections"];
  std::string why;
  if (!(reservations.isNull() || reservations.isArray()) || !(records.isNull() || records.isArray()) ||
      !(sections.isNull() || sections.isArray())) {
    why = "\"reservations\", \"records\" and \"sections\" are arrays";
  }
  std::vector<SeedRecord::Entry> reserved;
  for (const Json::Value& entry : reservations) {
    // `why` doubles as the stop flag: once one part has failed, the loops after it end at their
    // first entry, so the first reason is the one reported.
    if (!why.empty()) break;
    const std::string uid = entryText(entry, "uid");
    const std::string course = entryText(entry, "course_id");
    if (uid.empty() || !liveCourse(course)) {
      why = "a reservation needs a uid and the course_id of a seeded live course";
      break;
    }
    Json::Value content(Json::objectValue);
    content["uid"] = uid;
    content["course_id"] = course;
    // The key is "<uid>:<course>", for example "7:31". The order is the reverse of the ledger
    // references below, which put the course first.
    reserved.push_back({uid + ":" + course, content});
  }
  std::vector<SeedRecord::Entry> recorded;
  for (const Json::Value& entry : records) {
    if (!why.empty()) break;
    // The order of these tests matters: a non-empty "uid" proves the entry is an object, and only
    // then may "create_time" be indexed.
    if (entryText(entry, "uid").empty() || entryText(entry, "record_id").empty() || !entry["create_time"].isIntegral()) {
      why = "a live-class record needs its uid, record_id and a whole create_time in milliseconds";
      break;
    }
    recorded.push_back({entryText(entry, "uid") + ":" + entryText(entry, "record_id"), entry});
  }
  std::vector<SeedRecord::Entry> watched;
  for (const Json::Value& entry : sections) {
    if (!why.empty()) break;
    const Json::Value* joined = entry.isObject() ? plat::json::find(entry, "join_time") : nullptr;
    if (entryText(entry, "uid").empty() || entryText(entry, "record_section_id").empty() ||
        !liveCourse(entryText(entry, "course_id")) || !joined || !joined->isIntegral()) {
      why = "a watched section needs its uid, the course_id of a seeded live course, its record_section_id and a "
            "whole join_time in milliseconds";
      break;
    }
    watched.push_back({entryText(entry, "uid") + ":" + entryText(entry, "course_id") + ":" +
                           entryText(entry, "record_section_id"),
                       entry});
  }
  if (!why.empty()) {
    *error = path + ": " + why;
    return false;
  }
  AppServerStore& store = server_.store();
  // Builds the lookup for seeds marked in the older table: with the prefix "reservation:" the key
  // "7:31" is looked up as "reservation:7:31". The prefix is kept as a pointer, so it has to be a
  // literal or something else that outlives the lambda.
  auto marks = [&store](const char* prefix) {
    return [&store, prefix](const std::string& id) { return markedInSeedMarks(store, kLiveMarks, prefix + id); };
  };
  // A reservation's row says no more than its key, which a user's own
  // reservation says alike: one the seed drops stays.
  SeedRecord::Rows reservationRows;
  // The callbacks of a kind tell the seed record what a row holds now and how to write it. This
  // content has to have the same members as the one built for `reserved` above, since it describes
  // the same entry.
  reservationRows.read = [&store](const std::string& id) -> std::optional<Json::Value> {
    const auto key = keyParts(id);
    if (key.size() != 2 ||
        store.query("SELECT 1 AS held FROM live_subscription WHERE uid = ? AND course_id = ?", {key[0], key[1]})
            .empty()) {
      return std::nullopt;
    }
    Json::Value content(Json::objectValue);
    content["uid"] = key[0];
    content["course_id"] = key[1];
    return content;
  };
  // The write callbacks put their reason into the local `why`, which is empty by now and is
  // reported at the end. They hold references to locals and are good only during this call.
  reservationRows.write = [this, &why](const SeedRecord::Entry& entry) {
    return liveOutcome(addReservation(entryText(entry.content, "uid"), entryText(entry.content, "course_id"), &why));
  };
  reservationRows.markedBefore = marks("reservation:");

  SeedRecord::Rows recordRows;
  recordRows.read = [&store](const std::string& id) -> std::optional<Json::Value> {
    const auto key = keyParts(id);
    if (key.size() != 2) return std::nullopt;
    return entryOfRow(store.query("SELECT record FROM live_record WHERE uid = ? AND record_id = ?", {key[0], key[1]}),
                      "record", key[0]);
  };
  recordRows.write = [this, &why](const SeedRecord::Entry& entry) {
    return liveOutcome(addRecord(entryText(entry.content, "uid"), withoutUid(entry.content), &why));
  };
  // A key without exactly two parts counts as a failure and deletes nothing. The delete passes no
  // error text, so `why` may stay empty; the general text at the end covers that.
  recordRows.drop = [&store](const std::string& id, const Json::Value&) {
    const auto key = keyParts(id);
    return liveOutcome(key.size() == 2 &&
                       store.execute("DELETE FROM live_record WHERE uid = ? AND record_id = ?", {key[0], key[1]}));
  };
  recordRows.markedBefore = marks("record:");

  SeedRecord::Rows sectionRows;
  sectionRows.read = [&store](const std::string& id) -> std::optional<Json::Value> {
    const auto key = keyParts(id);
    if (key.size() != 3) return std::nullopt;
    return entryOfRow(store.query("SELECT section FROM live_section WHERE uid = ? AND course_id = ? AND section_id = ?",
                                  {key[0], key[1], key[2]}),
                      "section", key[0]);
  };
  sectionRows.write = [this, &why](const SeedRecord::Entry& entry) {
    return liveOutcome(addSection(entryText(entry.content, "uid"), withoutUid(entry.content), &why));
  };
  sectionRows.drop = [&store](const std::string& id, const Json::Value&) {
    const auto key = keyParts(id);
    return liveOutcome(key.size() == 3 && store.execute("DELETE FROM live_section WHERE uid = ? AND course_id = ? AND "
                                                        "section_id = ?",
                                                        {key[0], key[1], key[2]}));
  };
  sectionRows.markedBefore = marks("section:");

  // The steps run in order and the first failure ends the chain. `clearCopiedRecords` has to come
  // last: it spares the records the seed record knows of, and those are known only once
  // `kSeededRecord` has been applied.
  SeedRecord record(store);
  if (record.apply(kSeededReservation, reserved, shift, reservationRows, &why) &&
      record.apply(kSeededRecord, recorded, shift, recordRows, &why) &&
      record.apply(kSeededSection, watched, shift, sectionRows, &why) && clearCopiedRecords(&why)) {
    return true;
  }
  *error = path + ": " + (why.empty() ? std::string("the store failed") : why);
  return false;
}

// Stores one watched section, replacing the one with the same user, course and section id. It
// makes the same checks as `seedFromFile`, which runs them over the whole file before the first
// write, while these cover a single call. The full dictionary is kept as text; the columns serve
// only lookup and order.
bool LiveCourseService::addSection(const std::string& uid, const Json::Value& section, std::string* error) {
  const std::string courseId = section.isObject() ? liveText(section["course_id"]) : "";
  const std::string sectionId = section.isObject() ? liveText(section["record_section_id"]) : "";
  const Json::Value* joined = section.isObject() ? plat::json::find(section, "join_time") : nullptr;
  if (uid.empty() || sectionId.empty() || !liveCourse(courseId) || !joined || !joined->isIntegral()) {
    *error = "a watched section needs its uid, the course_id of a seeded live course, its record_section_id and a "
             "whole join_time in milliseconds";
    return false;
  }
  return server_.store().execute(
      "INSERT OR REPLACE INTO live_section (uid, course_id, section_id, join_time, section) VALUES (?, ?, ?, ?, ?)",
      {uid, courseId, sectionId, Json::Int64(joined->asInt64()), plat::json::write(section, plat::json::Style::kCompact)},
      error);
}

// Lists the sections of one course that the signed-in user watched, earliest first and without
// paging. No uid is taken from the request, so nobody can ask for another user's sections.
Answer LiveCourseService::sectionRecordList(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = liveCourse(request.field("course_id").value_or(""));
  if (!course) return notFound();
  Json::Value list(Json::arrayValue);
  for (const Json::Value& row : server_.store().query(
           "SELECT section FROM live_section WHERE uid = ? AND course_id = ? ORDER BY join_time, section_id",
           {*uid, course->recordId})) {
    // Text that can't be parsed becomes an empty object, so the row is still listed, with a
    // duration of 0 and empty times.
    const Json::Value seeded = plat::json::parse(liveText(row["section"])).value_or(Json::Value(Json::objectValue));
    Json::Value item(Json::objectValue);
    item["record_section_id"] = liveText(seeded["record_section_id"]);
    item["course_id"] = course->recordId;
    item["student_uid"] = Json::Int64(plat::text::longLongValue(*uid));
    item["duration"] = Json::Int64(liveNumber(seeded, "duration"));
    // Times travel as the decimal text of milliseconds.
    for (const char* key : {"join_time", "quit_time", "latest_report_time"}) {
      item[key] = seeded.isMember(key) ? liveText(seeded[key]) : std::string();
    }
    list.append(item);
  }
  return accepted(list);
}

// ---- Reservations ----

Answer LiveCourseService::reservationList(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  std::vector<TimedRow> rows;
  for (const std::string& courseId : reservationsOf(*uid)) {
    const auto course = liveCourse(courseId);
    // A reservation whose course is gone, or is no longer of the live type, is left out of the
    // list but stays in the table.
    if (!course) continue;
    Json::Value row = rowFor(*course, *uid);
    // The page goes by the row's own "create_time", not by when the user reserved, so the order
    // that `reservationsOf` returns doesn't decide the order of the answer.
    rows.push_back({liveNumber(row, "create_time"), row});
  }
  return accepted(newestPage(std::move(rows), request, "create_time"));
}

Answer LiveCourseService::reserve(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = liveCourse(request.field("course_id").value_or(""));
  if (!course) return notFound();
  const int64_t state = liveNumber(course->record, "live_status");
  // Only 0 and 3 can be reserved, so a canceled course can be and an ended one can't; any other
  // value is refused as well.
  if (state != kLiveNotBegun && state != kLiveCanceled) {
    return Answer::envelope(kCourseNotReservableCode, kCourseNotReservableText, Json::nullValue);
  }
  std::string why;
  if (!addReservation(*uid, course->recordId, &why)) return Answer::text(500, "store failed");
  return accepted();
}

Answer LiveCourseService::cancelReservation(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = liveCourse(request.field("course_id").value_or(""));
  if (!course) return notFound();
  // Deleting a reservation that doesn't exist also succeeds, so cancelling twice gives the same
  // answer. "live_status" isn't looked at, so a reservation can be given up at any stage of the
  // course.
  if (!server_.store().execute("DELETE FROM live_subscription WHERE uid = ? AND course_id = ?",
                               {*uid, course->recordId})) {
    return Answer::text(500, "store failed");
  }
  return accepted();
}

// ---- Live-class records ----

Answer LiveCourseService::recordList(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  // A user's live-class records are theirs alone.
  if (request.field("target_uid").value_or(*uid) != *uid) return notFound();
  const LocalData data(server_.store());
  std::vector<TimedRow> rows;
  for (const Json::Value& row :
       server_.store().query("SELECT create_time, record FROM live_record WHERE uid = ?", {*uid})) {
    const Json::Value record = plat::json::parse(liveText(row["record"])).value_or(Json::Value(Json::objectValue));
    // The paging time comes from the column, the rest from the stored text. The teacher's details
    // are brought up to date on the outgoing row alone; the stored record keeps what it was saved
    // with.
    rows.push_back({liveNumber(row, "create_time"), courseRow(record)});
    data.showTeacherAsNow(rows.back().row);
  }
  return accepted(newestPage(std::move(rows), request, "create_time"));
}

Answer LiveCourseService::deleteRecords(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::vector<std::string> ids = recordIdsOf(request.field("record_ids").value_or(""));
  if (ids.empty()) return badRequest();
  AppServerStore& store = server_.store();
  // The deletions form one transaction, so a failure doesn't leave the list half done. The uid in
  // the condition limits it to the caller's own records; an id that matches none of them deletes
  // nothing and still counts as success.
  const bool removed = store.transaction([&] {
    for (const std::string& id : ids) {
      if (!store.execute("DELETE FROM live_record WHERE uid = ? AND record_id = ?", {*uid, id})) return false;
    }
    return true;
  });
  return removed ? accepted() : Answer::text(500, "store failed");
}

Answer LiveCourseService::joinCourse(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = liveCourse(request.field("course_id").value_or(""));
  if (!course) return notFound();
  // The class joined becomes the user's live-class record, made now, with
  // nothing paid nor watched yet (its minutes raise both); joined again,
  // it keeps what they came to.
  std::string why;
  // The lookup has to come first because `addRecord` replaces: without it, a second join would set
  // the price and duration already gathered back to 0 and renew the time.
  if (!recordOf(*uid, course->recordId) && !addRecord(*uid, newRecord(*course), &why)) {
    return Answer::text(500, "store failed");
  }
  return accepted(rowFor(*course, *uid));
}

// One fixed reference for each course and viewer, so the bill can be found again without storing
// its id: course "31" and viewer "7" give "live:31:7". `clearCopiedRecords` uses it to learn
// whether the viewer was charged.
std::string LiveCourseService::lessonBillReference(const std::string& courseId, const std::string& uid) {
  return std::string(kLessonBillPrefix) + courseId + ":" + uid;
}

// Built like the bill's reference and also from the viewer's uid, not the teacher's, so a
// teacher's incomes from different viewers of one course stay apart.
std::string LiveCourseService::lessonIncomeReference(const std::string& courseId, const std::string& uid) {
  return std::string(kLessonIncomePrefix) + courseId + ":" + uid;
}

namespace {
// A live-class record with nothing paid or watched yet: the class's
// minutes raise its figures (LiveCourseService::raiseRecord).
void nothingPaidOrWatched(Json::Value& record) {
  for (const char* key : {"price", "original_price", "unpay_price", "duration"}) record[key] = 0;
}
}  // namespace

// Resets records that merely repeat the course's own price and duration although the user has no
// live-lesson bill. For a course at 300 with duration 60, an unseeded record of 300 and 60 without
// a bill goes to zero, while the same record with a bill stays. It can run at each seeding: a
// reset record has price 0 and no longer matches.
bool LiveCourseService::clearCopiedRecords(std::string* error) {
  AppServerStore& store = server_.store();
  const MoneyLedger ledger(store);
  const SeedRecord seeds(store);
  for (const Json::Value& row : store.query("SELECT uid, record_id, record FROM live_record")) {
    const std::string uid = liveText(row["uid"]);
    const std::string id = liveText(row["record_id"]);
    // A seeded record tells what its seed says.
    if (seeds.records(kSeededRecord, uid + ":" + id)) continue;
    // The record's id is the course's id (see `newRecord`), so it finds the course directly. A
    // record whose course is gone can't be compared and is kept as it is.
    const auto course = liveCourse(id);
    Json::Value record = plat::json::parse(liveText(row["record"])).value_or(Json::Value(Json::objectValue));
    const bool copied = course && liveNumber(record, "price") != 0 &&
                        liveNumber(record, "price") == liveNumber(course->record, "price") &&
                        liveNumber(record, "duration") == liveNumber(course->record, "duration") &&
                        !ledger.billOfReference(lessonBillReference(id, uid));
    if (!copied) continue;
    nothingPaidOrWatched(record);
    // The record still carries its own "create_time", so rewriting it doesn't move it in the
    // user's list.
    if (!addRecord(uid, record, error)) return false;
  }
  return true;
}

// Starts from a copy of the course so that a list can show title and teacher without another
// lookup. The course's id becomes the record's, which gives a user at most one joined record per
// course. The course's "create_time" and figures are overwritten, since in a record they mean the
// join and what the user paid and watched.
Json::Value LiveCourseService::newRecord(const LocalCourse& course) {
  Json::Value record = course.record;
  record["record_id"] = course.recordId;
  record["teacher_uid"] = course.teacherUid;
  record["create_time"] = Json::Int64(nowMs());
  nothingPaidOrWatched(record);
  return record;
}

// Nothing means that no row exists. A row whose text can't be parsed comes back as an empty object
// and so still counts as present, which keeps `joinCourse` from replacing it.
std::optional<Json::Value> LiveCourseService::recordOf(const std::string& uid, const std::string& recordId) {
  const auto rows =
      server_.store().query("SELECT record FROM live_record WHERE uid = ? AND record_id = ?", {uid, recordId});
  if (rows.empty()) return std::nullopt;
  return plat::json::parse(liveText(rows.front()["record"])).value_or(Json::Value(Json::objectValue));
}

// Adds an amount and minutes to a user's record, starting a new one if the user has none. The
// arguments are increases, not new totals: 500 fen and 2 minutes on a record of 300 fen and 1
// minute give 800 and 3. "unpay_price" isn't touched, and an existing record keeps its
// "create_time".
bool LiveCourseService::raiseRecord(const std::string& uid, const LocalCourse& course, int64_t fen, int64_t minutes,
                                    std::string* error) {
  Json::Value record = recordOf(uid, course.recordId).value_or(newRecord(course));
  for (const char* key : {"price", "original_price"}) record[key] = Json::Int64(liveNumber(record, key) + fen);
  record["duration"] = Json::Int64(liveNumber(record, "duration") + minutes);
  return addRecord(uid, record, error);
}

// ---- Courses ----

Answer LiveCourseService::courseInfo(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = liveCourse(request.field("course_id").value_or(""));
  // Unlike `joinCourse`, this leaves no live-class record behind; looking at a course is not
  // joining it.
  return course ? accepted(rowFor(*course, *uid)) : notFound();
}

// Adds up one user's ledger entries for a course. Type "1" is the teacher's side and counts
// income; type "2" is the viewer's and counts expenses. Any other type, or "1" from someone who
// doesn't teach the course, is a bad request.
Answer LiveCourseService::bills(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = liveCourse(request.field("course_id").value_or(""));
  if (!course) return notFound();
  const std::string type = request.field("type").value_or("");
  const bool owner = type == "1";
  // The owner's bill is the teacher's alone.
  if ((!owner && type != "2") || (owner && course->teacherUid != *uid)) return badRequest();
  const Json::Value& record = course->record;
  // The length comes from the course, not from what this user watched, and fills all three
  // duration members of the answer.
  const int64_t minutes = liveNumber(record, "duration");
  // What the ledger holds of the course for the asking user: a viewer's
  // payments (the live lesson, its gifts, rewards, barrages, a playback),
  // the teacher's income of them.
  int64_t total = 0;
  int64_t unpaid = 0;
  int64_t original = 0;
  int64_t classTotal = 0;
  int64_t giftTotal = 0;
  int64_t rewardTotal = 0;
  for (const Json::Value& row : MoneyLedger(server_.store()).billsOfOrder(*uid, course->recordId)) {
    // The bill as the wallet reads it: direction, amount, kind, figures.
    const Json::Value shown = MoneyService::billOf(row, 0);
    // The ledger is asked by user and course, so entries in both directions can turn up; only
    // those of the requested side are summed.
    if (liveNumber(shown, "type") != (owner ? kIncome : kExpense)) continue;
    const int64_t kind = liveNumber(shown, "order_src");
    const int64_t paid = liveNumber(shown, "amount");
    // A negative unpaid figure counts as 0, so one bill can't reduce what is open on the others.
    const int64_t open = std::max<int64_t>(0, liveNumber(shown, "unpay_price"));
    total += paid;
    unpaid += open;
    // The original price is never taken as less than what was paid plus what is open. With 800
    // paid, 200 open and an original price of 900 the bill counts 1000; without an original price
    // it counts 1000 as well.
    original += std::max(liveNumber(shown, "original_price"), paid + open);
    // A playback counts as class money along with the live lesson. Kinds not named here go into
    // the total alone, so class, gifts and rewards can add up to less than "bills_total_price".
    if (kind == kLiveLessonSrc || kind == kPlaybackSrc) classTotal += paid;
    if (kind == kGiftSrc) giftTotal += paid;
    if (kind == kRewardSrc) rewardTotal += paid;
  }
  Json::Value bill(Json::objectValue);
  // Derived, not stored: course "31", type "2" and user "7" give "31-2-7", the same on each
  // request, while "create_time" is the moment of asking.
  bill["bills_id"] = course->recordId + "-" + type + "-" + *uid;
  bill["course_id"] = course->recordId;
  bill["uid"] = Json::Int64(plat::text::longLongValue(*uid));
  bill["type"] = Json::Int64(owner ? 1 : 2);
  bill["class_unit_price"] = Json::Int64(liveNumber(record, "price"));
  bill["class_total_duration"] = Json::Int64(minutes);
  bill["class_total_price"] = Json::Int64(classTotal);
  bill["gift_total_price"] = Json::Int64(giftTotal);
  bill["reward_total_price"] = Json::Int64(rewardTotal);
  bill["bills_total_price"] = Json::Int64(total);
  bill["create_time"] = Json::Int64(nowMs());
  bill["course_duration"] = Json::Int64(minutes);
  bill["duration"] = Json::Int64(minutes);
  bill["total_price"] = Json::Int64(total);
  bill["unpay_price"] = Json::Int64(unpaid);
  // The teacher's figure is simply what came in plus what is still open; the original prices
  // gathered above count only for a viewer.
  bill["original_price"] = Json::Int64(owner ? total + unpaid : original);
  bill["has_courseware"] = Json::Int64(liveNumber(record, "has_courseware"));
  return accepted(bill);
}

// Shared by the three course lists. `teacherUid` selects whose courses are shown, while `viewer`
// is the user whose reservation state goes into each row. `timeKey` is used both for the row's
// time and for the paging, so the two can't disagree.
Json::Value LiveCourseService::teacherPage(const std::string& teacherUid, const RecordedRequest& request,
                                           const char* timeKey, bool (*take)(const Json::Value& record),
                                           const std::string& viewer) {
  std::vector<TimedRow> rows;
  for (const LocalCourse& course : LocalData(server_.store()).courses()) {
    if (course.teacherUid != teacherUid || liveNumber(course.record, "type") != kLiveType || !take(course.record)) {
      continue;
    }
    Json::Value row = rowFor(course, viewer);
    rows.push_back({liveNumber(row, timeKey), row});
  }
  return newestPage(std::move(rows), request, timeKey);
}

Answer LiveCourseService::teacherCourses(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::string teacher = request.field("teacher_uid").value_or("");
  if (teacher.empty()) return badRequest();
  // Ended and canceled courses are listed too. The asking user is passed as the viewer, so a
  // student sees their own "subscribe_status" in another person's list.
  return accepted(teacherPage(teacher, request, "course_time", anyCourse, *uid));
}

Answer LiveCourseService::unfinishedTeachCourses(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  // The signed-in user is both teacher and viewer here, so a user without courses gets an empty
  // page rather than a refusal. Canceled courses are included, as `notEnded` lets them through.
  return accepted(teacherPage(*uid, request, "course_time", notEnded, *uid));
}

Answer LiveCourseService::taughtCourses(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  // The counterpart of the unfinished list: ended courses only. It goes by "create_time" and not
  // "course_time", so a client must page it with that member.
  return accepted(teacherPage(*uid, request, "create_time", ended, *uid));
}

Answer LiveCourseService::startCourse(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = liveCourse(request.field("course_id").value_or(""));
  // Only the course's own teacher starts it.
  if (!course || course->teacherUid != *uid) return notFound();
  return accepted();
}

// Keeps a user's remark about a course. The course is checked before the text, so an unknown
// course is reported as not found even when the text is empty.
Answer LiveCourseService::feedback(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = liveCourse(request.field("course_id").value_or(""));
  if (!course) return notFound();
  const std::string content = request.field("feedback_content").value_or("");
  if (content.empty()) return badRequest();
  // Each submission becomes a row of its own with a generated id, so several remarks by one user
  // on the same course are all kept.
  if (!server_.store().execute("INSERT INTO live_feedback (uid, course_id, content, create_time) VALUES (?, ?, ?, ?)",
                               {*uid, course->recordId, content, Json::Int64(nowMs())})) {
    return Answer::text(500, "store failed");
  }
  return accepted();
}

}  // namespace testnet
