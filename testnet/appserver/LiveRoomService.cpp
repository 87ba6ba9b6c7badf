/*
 * Answers the requests of a live class's room: its set-up, start and stop, viewers entering and
 * leaving, the charge for a watched minute, gifts, rewards, barrages, the recording's purchase and
 * its uploaded events. A handler resolves the signed-in user, then the live course through
 * courses_, and then works on the tables that install creates, so install has to succeed before
 * requests arrive. What a teacher sets for a room is kept in live_room and laid over the course's
 * row by liveRow, while the course record stays as it was. Single payments go through charge;
 * watched minutes go through countMinute and chargeMinute, which grow one pair of bills. Joining
 * and quitting also tell memberObserver_ when the number of viewers has really changed.
 */
#include "testnet/appserver/LiveRoomService.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/BillDetailService.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/appserver/SeedRecord.h"

namespace testnet {

namespace {

constexpr const char* kRoomApi = "/liveapi/";
constexpr const char* kRoomModule = "liveroom";
constexpr int kRoomSchemaVersion = 1;
constexpr const char* kPlaybackModule = "liveplayback";
constexpr int kPlaybackSchemaVersion = 1;
// The versions of one module are steps that install runs in ascending order. Version 2 alters
// live_event, which version 1 creates, so a further change of a table needs a number of its own
// after the last.
constexpr int kRoomEventBytesSchemaVersion = 2;
// The seeded viewers are marked so that each is put in once.
constexpr int kRoomSeededSchemaVersion = 3;
// When each viewer's counted minute of a class began.
constexpr int kRoomMinuteSchemaVersion = 4;
// Length of a counted minute, measured from the report that began it and not from the clock's full
// minute.
constexpr int64_t kMinuteMs = 60000;
// The marks of the viewers seeded once, of the builds before the record of
// seeded entries (SeedRecord.h), and the kind of a seeded viewer there.
constexpr const char* kRoomMarks = "live_room_seeded";
constexpr const char* kSeededViewer = "live_viewer";
// The values of "live_status": 0 before the class, 1 while it runs, 2 once stopped. courseList
// compares the number a request sends with these same values.
constexpr int64_t kNotBegun = 0;
constexpr int64_t kLive = 1;
constexpr int64_t kEnded = 2;
// Envelope code for a purse that cannot cover a payment; the answer carries the current "balance"
// in its content.
constexpr int kNotEnoughCoins = 306;
constexpr const char* kNotEnoughCoinsText = "not enough coins";
// This number goes into the envelope as its code. It is not an HTTP status, unlike the 500 of
// storeFailed.
constexpr int kCourseEnded = 503;
// A live class's minute: its course-fee entry of the viewer's bill, an
// expense.
constexpr const char* kCourseFeeList = "course_fees";
constexpr int kExpenseEntry = 2;
constexpr const char* kCourseEndedText = "the course has ended";
// Upper limit of the page of viewers, whatever page_size asks for.
constexpr int64_t kOnlinePage = 15;
constexpr const char* kGiftListPath = "/liveapi/v2/multilive/gift/list";
// More gifts than any purse holds in one request.
constexpr int64_t kMostGifts = 9999;
// Floor for the ids of courses created by submit; higher ids already in use push the next one up.
constexpr int64_t kFirstSubmittedId = 310001;
constexpr const char* kSharePage = "share/live/";
// Room fields a teacher sets and the course row carries.
constexpr const char* kRoomFields[] = {"live_url", "playback_url", "im_room_id", "inner_room_id", "course_ext",
                                       "live_url_ext"};

// Gives a string as it is and another value in its text form, so that an id written as 7 or as "7"
// in a seed or a row reads the same.
std::string roomText(const Json::Value& value) {
  return value.isString() ? value.asString() : plat::json::textForm(value);
}

// A missing key reads as 0. Where absent and 0 mean different things, as with the live_status
// column, the caller has to test for null first.
int64_t roomNumber(const Json::Value& record, const char* key) {
  const Json::Value* v = plat::json::find(record, key);
  return v ? plat::json::integerValue(*v) : 0;
}

// Code 0 marks success. start, join, reward and buyPlayback parse the body of an answer they were
// given and look for this code before they write anything further.
Answer roomAccepted(const Json::Value& content = Json::nullValue) { return Answer::envelope(0, "", content); }
Answer roomNotFound() { return Answer::envelope(kCourseNotFoundCode, kCourseNotFoundText, Json::nullValue); }
Answer roomBadRequest() { return Answer::envelope(kCourseBadRequestCode, kCourseBadRequestText, Json::nullValue); }
// A plain text with status 500, no JSON envelope. Callers that parse the body for code 0 therefore
// find no envelope and leave out their follow-up writes.
Answer storeFailed() { return Answer::text(500, "store failed"); }

// Milliseconds from the platform's clock, the unit of the tables here; submit divides by 1000 for
// the course record.
int64_t roomNowMs() { return plat::Clock::current().unixMillis(); }

}  // namespace

// Returns false at the first schema that fails, before a single route is added, so no handler is
// reachable without its tables. The money and bill tables come first because the charges write to
// them.
bool LiveRoomService::install(std::string* error) {
  // The steps are joined by && to keep their order and stop at a failure. In live_room a NULL
  // live_status means that the room says nothing about the state and the course record's value
  // counts. The primary key (course_id, uid) of live_online holds a viewer once per class, however
  // often he enters.
  const bool schema =
      MoneyLedger(server_.store()).ensureSchema(error) && BillDetailService::ensureSchema(server_.store(), error) &&
      server_.store().ensureSchema(
          kRoomModule, kRoomSchemaVersion,
          {"CREATE TABLE live_room (course_id TEXT PRIMARY KEY, live_status INTEGER, fields TEXT NOT NULL)",
           "CREATE TABLE live_room_id (room_id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL)",
           "CREATE TABLE live_online (course_id TEXT NOT NULL, uid TEXT NOT NULL, create_time INTEGER NOT NULL, "
           "PRIMARY KEY (course_id, uid))",
           "CREATE TABLE live_reward (reward_id INTEGER PRIMARY KEY AUTOINCREMENT, course_id TEXT NOT NULL, "
           "uid TEXT NOT NULL, amount INTEGER NOT NULL, create_time INTEGER NOT NULL)",
           "CREATE TABLE live_user_report (report_id INTEGER PRIMARY KEY AUTOINCREMENT, course_id TEXT NOT NULL, "
           "uid TEXT NOT NULL, target_uid TEXT NOT NULL, content TEXT NOT NULL)",
           "CREATE TABLE live_event (upload_id INTEGER PRIMARY KEY AUTOINCREMENT, course_id TEXT NOT NULL, "
           "bytes INTEGER NOT NULL)"},
          error) &&
      // The uploads keep their bytes (hexadecimal) for the playback.
      server_.store().ensureSchema(kRoomModule, kRoomEventBytesSchemaVersion,
                                   {"ALTER TABLE live_event ADD COLUMN data_hex TEXT NOT NULL DEFAULT ''"}, error) &&
      server_.store().ensureSchema(kRoomModule, kRoomSeededSchemaVersion,
                                   {std::string("CREATE TABLE ") + kRoomMarks + " (seed_key TEXT PRIMARY KEY)"}, error) &&
      server_.store().ensureSchema(kRoomModule, kRoomMinuteSchemaVersion,
                                   {"CREATE TABLE live_counted_minute (course_id TEXT NOT NULL, uid TEXT NOT NULL, "
                                    "began_ms INTEGER NOT NULL, PRIMARY KEY (course_id, uid))"},
                                   error);
  if (!schema) return false;
  // The viewers who bought the rest of a course's recording.
  if (!server_.store().ensureSchema(kPlaybackModule, kPlaybackSchemaVersion,
                                    {"CREATE TABLE live_playback_bought (course_id TEXT NOT NULL, uid TEXT NOT NULL, "
                                     "fen INTEGER NOT NULL, PRIMARY KEY (course_id, uid))"},
                                    error)) {
    return false;
  }
  // The AV room ids start at a fixed number.
  if (server_.store().query("SELECT room_id FROM live_room_id LIMIT 1").empty()) {
    // A row numbered one below kFirstRoomId makes AUTOINCREMENT hand out kFirstRoomId next. The
    // check for an empty table keeps a later install on the same store from adding the row again.
    server_.store().execute("INSERT INTO live_room_id (room_id, uid) VALUES (?, '')",
                            {Json::Int64(kFirstRoomId - 1)});
  }
  // The handlers keep `this`, so the service must live as long as the server may call them. The
  // member pointer is copied into each handler, which lets one method serve several paths.
  auto route = [this](const std::string& name, Answer (LiveRoomService::*answer)(const RecordedRequest&)) {
    server_.setHandler(kRoomApi + name, [this, answer](const RecordedRequest& request) {
      return (this->*answer)(request);
    });
  };
  route("v2/multilive/course/getInfo", &LiveRoomService::courseInfo);
  route("multilive/course/list", &LiveRoomService::courseList);
  route("multilive/course/getRoomId", &LiveRoomService::roomId);
  route("multilive/course/modify", &LiveRoomService::modify);
  route("multilive/course/start", &LiveRoomService::start);
  route("v2/multilive/course/stop", &LiveRoomService::stop);
  route("multilive/course/report", &LiveRoomService::accept);
  route("v2/multilive/course/onlineStudentList", &LiveRoomService::onlineList);
  route("v2/multilive/course/onlineStudentCount", &LiveRoomService::onlineCount);
  route("v2/multilive/record/join", &LiveRoomService::join);
  route("v3/multilive/record/studentReport", &LiveRoomService::studentReport);
  route("v2/multilive/record/quit", &LiveRoomService::quit);
  route("multilive/record/sendBarrage", &LiveRoomService::barrage);
  route("v2/multilive/record/buyPlayBack", &LiveRoomService::buyPlayback);
  route("v2/multilive/record/joinInPlayback", &LiveRoomService::accept);
  route("v2/multilive/record/rewardTeacher", &LiveRoomService::reward);
  // The playback forms of rewarding and of presenting a gift share the handlers of the live forms,
  // so both are checked, charged and billed alike.
  route("v2/multilive/record/rewardTeacherInPlayback", &LiveRoomService::reward);
  route("v2/multilive/gift/present", &LiveRoomService::present);
  route("v2/multilive/gift/presentInPlayback", &LiveRoomService::present);
  route("multilive/report/loadTag", &LiveRoomService::reportTags);
  route("multilive/report/oprate", &LiveRoomService::reportUser);
  // This name has a leading slash of its own, so the path handed to the server has two in a row:
  // "/liveapi//base/share/createStaticLive".
  route("/base/share/createStaticLive", &LiveRoomService::share);
  route("multilive/playback/uploadPlayEvent", &LiveRoomService::uploadEvent);
  // The creation form is a multipart upload: its files' kinds and names are
  // added after signing.
  Route submitRoute;
  submitRoute.handler = [this](const RecordedRequest& request) { return submit(request); };
  submitRoute.unsignedFields = {"types", "filenames"};
  server_.setRoute(kRoomApi + std::string("multilive/course/submit"), submitRoute);
  return true;
}

// The state the room itself holds, or nullopt when it holds none: no tables of this module in the
// store, no row for the course, or a NULL status. Asking for the schema version first avoids a
// query on a table that does not exist.
std::optional<int64_t> LiveRoomService::roomLiveStatus(AppServerStore& store, const std::string& courseId) {
  if (store.schemaVersion(kRoomModule) == 0) return std::nullopt;
  const auto room = store.query("SELECT live_status FROM live_room WHERE course_id = ?", {courseId});
  if (room.empty() || room.front()["live_status"].isNull()) return std::nullopt;
  return roomNumber(room.front(), "live_status");
}

// The room's state goes before the course record's. A course recorded with 0 and started by its
// teacher gives 1; one whose room was merely set up has a NULL status and still gives 0.
int64_t LiveRoomService::courseLiveStatus(AppServerStore& store, const LocalCourse& course) {
  if (const auto room = roomLiveStatus(store, course.recordId)) return *room;
  return plat::json::longLongValue(course.record["live_status"]);
}

Json::Value LiveRoomService::liveRow(const LocalCourse& course, const std::string& uid) {
  Json::Value row = courses_.rowFor(course, uid);
  row["course_id"] = course.recordId;
  if (!row.isMember("course_title")) row["course_title"] = row.isMember("title") ? row["title"] : Json::Value("");
  // The list rows name the seeded price, length and picture as the course
  // record does.
  for (const auto& [listed, seeded] : {std::pair{"course_charge", "price"}, std::pair{"course_duration", "duration"},
                                       std::pair{"course_picture", "picture"}}) {
    // Copied when the row lacks the listed name, so a course with its own "course_charge" keeps
    // it.
    if (!row.isMember(listed) && row.isMember(seeded)) row[listed] = row[seeded];
  }
  // The minute price in fen, as every course list sends it.
  row["course_unit_price"] = Json::Int64(roomNumber(course.record, "price"));
  // These keys are present as numbers even where the course does not name them. buyPlayback takes
  // "remain_buy_time" from this row, so a course without it has nothing left to buy.
  for (const char* key : {"remain_free_time", "unpay_price", "need_buy_superstudent", "is_delete",
                          "playback_can_play", "remain_buy_time"}) {
    if (!row.isMember(key)) row[key] = 0;
  }
  // The minutes of the recording still to buy: none for its teacher or
  // once bought.
  if (uid == course.teacherUid || boughtPlayback(course.recordId, uid)) row["remain_buy_time"] = 0;
  const auto room =
      server_.store().query("SELECT live_status, fields FROM live_room WHERE course_id = ?", {course.recordId});
  if (!room.empty()) {
    Json::Value fields = plat::json::parse(roomText(room.front()["fields"])).value_or(Json::Value());
    // The room's own stream addresses travel enciphered as the course's do.
    LiveCourseService::encipherAddresses(fields);
    // The room's fields were enciphered before this copy because rowFor has already enciphered the
    // course's own addresses; enciphering the finished row would do those twice. Stored text that
    // is no JSON object changes nothing in the row.
    for (const char* key : kRoomFields) {
      if (fields.isObject() && fields.isMember(key)) row[key] = fields[key];
    }
    // A NULL status leaves the course's own value in the row, by the same precedence as
    // courseLiveStatus.
    if (!room.front()["live_status"].isNull()) row["live_status"] = Json::Int64(roomNumber(room.front(), "live_status"));
  }
  return row;
}

// The pattern of the handlers: localSignedInUid gives the user, or fills `refusal` with the answer
// to send back. The course is looked up after that, so someone not signed in learns nothing about
// which courses exist.
Answer LiveRoomService::courseInfo(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  return course ? roomAccepted(liveRow(*course, *uid)) : roomNotFound();
}

// Filters all live courses by the asked state, sorts them, and cuts the page out of the whole
// sorted list, so "current_count" is the number of rows to skip.
Answer LiveRoomService::courseList(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const int64_t state = plat::text::integerValue(request.field("live_status").value_or(""));
  const int64_t offset = std::max<int64_t>(0, plat::text::integerValue(request.field("current_count").value_or("")));
  // A page_size of 500 gives 100 rows at most; a negative one becomes 0 and gives an empty page.
  const int64_t size = std::clamp<int64_t>(plat::text::integerValue(request.field("page_size").value_or("")), 0, 100);
  std::vector<TimedRow> rows;
  for (const LocalCourse& course : LocalData(server_.store()).courses()) {
    // courses() is not limited to live courses; those that liveCourse does not know are passed
    // over.
    if (!courses_.liveCourse(course.recordId)) continue;
    Json::Value row = liveRow(course, *uid);
    // The state is taken from the finished row and not from the record, so a class moves from the
    // list for 0 to the list for 1 as soon as its room says it is live.
    if (roomNumber(row, "live_status") != state) continue;
    rows.push_back({roomNumber(row, "course_time"), row});
  }
  // Soonest first.
  std::stable_sort(rows.begin(), rows.end(), [](const TimedRow& a, const TimedRow& b) { return a.time < b.time; });
  Json::Value page(Json::arrayValue);
  // With 7 rows, an offset of 5 and a size of 3 the page holds rows 5 and 6; an offset at or past
  // the end gives an empty array. The stable sort leaves courses of equal time in the order they
  // were read.
  for (int64_t i = offset; i < static_cast<int64_t>(rows.size()) && static_cast<int64_t>(page.size()) < size; ++i) {
    page.append(rows[static_cast<size_t>(i)].row);
  }
  return roomAccepted(page);
}

// Turns the creation form into a new course of the signed-in user. The form's fields become the
// record, the members that identify the course and its state are set on top, and the new id is
// sent back as "course_id".
Answer LiveRoomService::submit(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  LocalData data(server_.store());
  int64_t id = kFirstSubmittedId;
  // One above the highest id in use and never below kFirstSubmittedId: a highest id of 5 gives
  // 310001, a highest of 310004 gives 310005. All courses are looked at, not just the live ones,
  // since they share the ids.
  for (const LocalCourse& course : data.courses()) id = std::max(id, plat::text::integerValue(course.recordId) + 1);
  LocalCourse course;
  course.recordId = std::to_string(id);
  course.teacherUid = *uid;
  for (const auto& [name, value] : request.fields()) {
    // These four fields are kept out of the record; otherwise the login token would be stored with
    // the course and could travel in its rows.
    if (name != "login_uid" && name != "login_token" && name != "sign" && name != "qrzt_ct") {
      course.record[name] = value;
    }
  }
  // Set after the form's fields were copied, so that a form naming its own record_id, teacher_uid,
  // type, live_status or create_time does not decide them.
  course.record["record_id"] = course.recordId;
  course.record["teacher_uid"] = *uid;
  course.record["type"] = 1;
  course.record["live_status"] = Json::Int64(kNotBegun);
  // Whole seconds here, unlike the milliseconds of the room's tables: 1700000000123 becomes
  // 1700000000.
  course.record["create_time"] = Json::Int64(roomNowMs() / 1000);
  // The bills read "title" from the record, so a form that sends just "course_title" has it copied
  // there.
  if (!course.record.isMember("title") && course.record.isMember("course_title")) {
    course.record["title"] = course.record["course_title"];
  }
  std::string why;
  if (!data.putCourse(course, &why)) return storeFailed();
  Json::Value content(Json::objectValue);
  content["course_id"] = course.recordId;
  return roomAccepted(content);
}

// A call inserts a row and so takes a new number, even when the same user asks again. After the
// row that install puts in, the first number given out is kFirstRoomId.
Answer LiveRoomService::roomId(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  if (!server_.store().execute("INSERT INTO live_room_id (uid) VALUES (?)", {*uid})) return storeFailed();
  const auto last = server_.store().query("SELECT MAX(room_id) AS room_id FROM live_room_id");
  return roomAccepted(Json::Int64(last.empty() ? kFirstRoomId : roomNumber(last.front(), "room_id")));
}

// Merges the request into the room's stored fields: a key the request leaves out keeps its value.
// A room with an "im_room_id" that is sent a new "live_url" ends up with both. Keys outside
// kRoomFields are ignored.
Answer LiveRoomService::modify(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  // Only the course's own teacher sets up its room.
  if (!course || course->teacherUid != *uid) return roomNotFound();
  const auto room = server_.store().query("SELECT fields FROM live_room WHERE course_id = ?", {course->recordId});
  Json::Value fields = room.empty() ? Json::Value(Json::objectValue)
                                    : plat::json::parse(roomText(room.front()["fields"])).value_or(Json::Value());
  // Stored text that cannot be read as an object is replaced by an empty one, and the request's
  // fields start it anew.
  if (!fields.isObject()) fields = Json::Value(Json::objectValue);
  for (const char* key : kRoomFields) {
    if (const auto value = request.field(key)) fields[key] = *value;
  }
  const std::string text = plat::json::write(fields, plat::json::Style::kCompact);
  // A new room gets a NULL live_status and an existing one keeps its status, so setting up a room
  // does not change the state of the class.
  const bool stored =
      room.empty() ? server_.store().execute("INSERT INTO live_room (course_id, live_status, fields) VALUES (?, NULL, ?)",
                                             {course->recordId, text})
                   : server_.store().execute("UPDATE live_room SET fields = ? WHERE course_id = ?",
                                             {text, course->recordId});
  return stored ? roomAccepted() : storeFailed();
}

// Runs modify first for three things: its check that the user is the course's teacher, the room
// fields that the request may carry, and the live_room row itself, without which the UPDATE below
// would match nothing.
Answer LiveRoomService::start(const RecordedRequest& request) {
  Answer answer = modify(request);
  const auto envelope = plat::json::parse(answer.body);
  // A refusal goes back unchanged. The status is tested as well as the code because a store
  // failure has no envelope.
  if (answer.status != 200 || !envelope || roomNumber(*envelope, "code") != 0) return answer;
  server_.store().execute("UPDATE live_room SET live_status = ? WHERE course_id = ?",
                          {Json::Int64(kLive), request.field("course_id").value_or("")});
  return roomAccepted();
}

// Ends the class and empties its room; as with modify, anyone but the course's teacher is told
// that there is no such course.
Answer LiveRoomService::stop(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course || course->teacherUid != *uid) return roomNotFound();
  // Both writes of the status are needed: the INSERT serves a class that never had a room row and
  // is ignored where one exists, the UPDATE serves that second case and leaves the stored fields
  // alone. The viewers are removed after the status is set, and a failing step skips those behind
  // it.
  const bool stored =
      server_.store().execute("INSERT OR IGNORE INTO live_room (course_id, live_status, fields) VALUES (?, ?, '{}')",
                              {course->recordId, Json::Int64(kEnded)}) &&
      server_.store().execute("UPDATE live_room SET live_status = ? WHERE course_id = ?",
                              {Json::Int64(kEnded), course->recordId}) &&
      server_.store().execute("DELETE FROM live_online WHERE course_id = ?", {course->recordId});
  return stored ? roomAccepted() : storeFailed();
}

int64_t LiveRoomService::viewersIn(const std::string& courseId) {
  const auto rows = server_.store().query("SELECT COUNT(*) AS n FROM live_online WHERE course_id = ?", {courseId});
  return rows.empty() ? 0 : roomNumber(rows.front(), "n");
}

// Does nothing without an observer. Callers use it after their transaction has ended, so the
// observer does not run inside it, and pass the total they counted there.
void LiveRoomService::tellMembers(const LocalCourse& course, const std::string& uid, int changeType, int64_t total) {
  if (!memberObserver_) return;
  MemberChange change;
  change.courseId = course.recordId;
  change.teacherUid = course.teacherUid;
  change.uid = uid;
  change.changeType = changeType;
  change.total = total;
  // Taken from liveRow, so a chat room set by the teacher goes before the one the course names.
  change.groupId = roomText(liveRow(course, uid)["im_room_id"]);
  memberObserver_(change);
}

// Checks the whole list before SeedRecord applies any of it, so one bad entry leaves the store
// untouched.
bool LiveRoomService::seedViewers(const Json::Value& viewers, std::string* error, int64_t shiftMs) {
  // Null counts as an empty list, which lets a seed document go without "viewers".
  if (!(viewers.isNull() || viewers.isArray())) {
    *error = "\"viewers\" is an array";
    return false;
  }
  std::vector<SeedRecord::Entry> entries;
  for (const Json::Value& entry : viewers) {
    const std::string uid = entry.isObject() ? roomText(entry["uid"]) : "";
    const auto course = entry.isObject() ? courses_.liveCourse(roomText(entry["course_id"])) : std::nullopt;
    if (uid.empty() || !course) {
      *error = "a viewer needs a uid and the course_id of a seeded live course";
      return false;
    }
    Json::Value content(Json::objectValue);
    content["course_id"] = course->recordId;
    content["uid"] = uid;
    // The key joins course and user, for example "310001:7". keyOf splits it again at the colon,
    // and `read` accepts exactly two parts.
    entries.push_back({course->recordId + ":" + uid, content});
  }
  AppServerStore& store = server_.store();
  auto keyOf = [](const std::string& id) { return plat::text::componentsSeparatedByString(id, ":"); };
  // A viewer's row says no more than its key, as one who came in does: a
  // viewer the seed drops stays until he leaves.
  SeedRecord::Rows rows;
  // Rebuilds the same two members that the entry's content was given above. If one side gains a
  // member, the other needs it too, or a row no longer matches its entry.
  rows.read = [&store, keyOf](const std::string& id) -> std::optional<Json::Value> {
    const auto key = keyOf(id);
    if (key.size() != 2 ||
        store.query("SELECT 1 AS held FROM live_online WHERE course_id = ? AND uid = ?", {key[0], key[1]}).empty()) {
      return std::nullopt;
    }
    Json::Value content(Json::objectValue);
    content["course_id"] = key[0];
    content["uid"] = key[1];
    return content;
  };
  // The viewer's entry time is the moment of writing, so a seeded viewer is sorted in onlineList
  // as if he had come in just then.
  rows.write = [&store, error](const SeedRecord::Entry& entry) {
    return store.execute("INSERT OR REPLACE INTO live_online (course_id, uid, create_time) VALUES (?, ?, ?)",
                         {entry.content["course_id"], entry.content["uid"], Json::Int64(roomNowMs())}, error)
               ? SeedRecord::Outcome::kDone
               : SeedRecord::Outcome::kFailed;
  };
  // The older marks carry a prefix before the key, as in "viewer:310001:7".
  rows.markedBefore = [&store](const std::string& id) { return markedInSeedMarks(store, kRoomMarks, "viewer:" + id); };
  return SeedRecord(store).apply(kSeededViewer, entries, shiftMs, rows, error);
}

// Collects the reason in `why` so that the message can name the file in front of it; a failure to
// read the file is reported by readSeedFile itself.
bool LiveRoomService::seedViewersFromFile(const std::string& path, std::string* error) {
  Json::Value document;
  int64_t shift = 0;
  if (!readSeedFile(path, &document, error, &shift)) return false;
  std::string why;
  if (seedViewers(document["viewers"], &why, shift)) return true;
  *error = path + ": " + why;
  return false;
}

// joinCourse checks the request and makes the class's record; the viewer is put online when it has
// accepted, and its answer is sent back as it is.
Answer LiveRoomService::join(const RecordedRequest& request) {
  Answer answer = courses_.joinCourse(request);
  const auto envelope = plat::json::parse(answer.body);
  if (answer.status == 200 && envelope && roomNumber(*envelope, "code") == 0) {
    // Read straight from the request because joinCourse has already refused a request without a
    // valid sign-in.
    const auto uid = request.field("login_uid").value_or("");
    const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
    // The count before and after the write in one transaction, so that two
    // joins at once tell the room of one change each, with its own total.
    int64_t before = 0;
    int64_t after = 0;
    server_.store().transaction([&] {
      if (course) before = viewersIn(course->recordId);
      const bool written = server_.store().execute(
          "INSERT OR REPLACE INTO live_online (course_id, uid, create_time) VALUES (?, ?, ?)",
          {request.field("course_id").value_or(""), uid, Json::Int64(roomNowMs())});
      if (course) after = viewersIn(course->recordId);
      return written;
    });
    // Someone who comes in again replaces his own row, which renews his time but not the count: 3
    // before and 3 after tells nobody, 3 and then 4 tells the room of a total of 4.
    if (course && after > before) tellMembers(*course, uid, kEntered, after);
  }
  return answer;
}

// The counterpart of join, with the count taken on both sides of the removal in one transaction.
// Quitting a room one is not in is accepted and told to nobody, since the count stays the same.
Answer LiveRoomService::quit(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course) return roomNotFound();
  int64_t before = 0;
  int64_t after = 0;
  const bool removed = server_.store().transaction([&] {
    before = viewersIn(course->recordId);
    if (!server_.store().execute("DELETE FROM live_online WHERE course_id = ? AND uid = ?", {course->recordId, *uid})) {
      return false;
    }
    after = viewersIn(course->recordId);
    return true;
  });
  if (!removed) return storeFailed();
  if (after < before) tellMembers(*course, *uid, kLeft, after);
  return roomAccepted();
}

// Lists viewers from the latest entry back, paged by time: the client sends the "create_time" of
// the last viewer it has, and an empty value or "-1" asks for the first page.
Answer LiveRoomService::onlineList(const RecordedRequest& request) {
  Answer refusal;
  LocalData data(server_.store());
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course) return roomNotFound();
  const std::string cursor = request.field("create_time").value_or("");
  const bool first = cursor.empty() || cursor == "-1";
  const int64_t size = std::clamp<int64_t>(plat::text::integerValue(request.field("page_size").value_or("")), 0,
                                           kOnlinePage);
  Json::Value page(Json::arrayValue);
  for (const Json::Value& row : server_.store().query(
           "SELECT uid, create_time FROM live_online WHERE course_id = ? ORDER BY create_time DESC, uid",
           {course->recordId})) {
    if (static_cast<int64_t>(page.size()) >= size) break;
    const int64_t time = roomNumber(row, "create_time");
    // The cursor itself is excluded. With times 50, 40 and 30 and a size of 2, the first page is
    // 50 and 40, and a cursor of 40 then gives 30.
    if (!first && time >= plat::text::longLongValue(cursor)) continue;
    Json::Value entry(Json::objectValue);
    entry["uid"] = roomText(row["uid"]);
    entry["create_time"] = Json::Int64(time);
    // A viewer without an account here is still listed, with just his uid and time.
    if (const auto account = data.account(entry["uid"].asString())) {
      for (const char* key : {"nickname", "avatar"}) {
        if (const Json::Value* v = plat::json::find(account->profile, key)) entry[key] = *v;
      }
    }
    page.append(entry);
  }
  return roomAccepted(page);
}

Answer LiveRoomService::onlineCount(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course) return roomNotFound();
  return roomAccepted(Json::Int64(viewersIn(course->recordId)));
}

// Takes the report that a room sends for a viewer as the class goes on and decides whether it can
// cost anything; countMinute decides whether it is a new minute.
Answer LiveRoomService::studentReport(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course) return roomNotFound();
  const int64_t state = courseLiveStatus(server_.store(), *course);
  // Tested before the teacher's exemption, so a teacher reporting on an ended class gets this
  // answer as well.
  if (state == kEnded) return Answer::envelope(kCourseEnded, kCourseEndedText, Json::nullValue);
  // A viewer's minute of a class that is live counts once: the teacher
  // watches his own for nothing, and a class still to begin counts none.
  if (state != kLive || *uid == course->teacherUid) return roomAccepted();
  return countMinute(*uid, *course, roomNumber(course->record, "price"));
}

Answer LiveRoomService::countMinute(const std::string& uid, const LocalCourse& course, int64_t fen) {
  // The room reports at once on every entry and every return from getting
  // coins, and each device of the viewer reports on its own: a report
  // within the minute that began at the last counted one is that minute
  // again, counted and never paid twice. The check and the minute's
  // movement are one transaction, so two reports at once count one.
  const int64_t now = roomNowMs();
  // Starts as failed so that a transaction which never runs its body counts as a failure. The body
  // reports through this variable because its own result says no more than whether to commit.
  MoneyMove moved = MoneyMove::kFailed;
  const bool committed = server_.store().transaction([&] {
    const auto rows = server_.store().query(
        "SELECT began_ms FROM live_counted_minute WHERE course_id = ? AND uid = ?", {course.recordId, uid});
    const int64_t began = rows.empty() ? 0 : roomNumber(rows.front(), "began_ms");
    // A minute is half open. One begun at 100000 covers reports up to 159999; a report at 160000
    // starts and pays the next. A time before `began`, as after a clock set back, is outside it
    // and counts as a new minute.
    if (!rows.empty() && now >= began && now < began + kMinuteMs) {
      moved = MoneyMove::kRepeated;
      return true;
    }
    // chargeMinute raises the class's record as part of the payment, so the free branch has to do
    // it here, with 0 fen and 1 minute.
    std::string why;
    // A free class's minute is watched, never paid.
    moved = fen > 0 ? chargeMinute(uid, course, fen, now)
                    : (courses_.raiseRecord(uid, course, 0, 1, &why) ? MoneyMove::kMoved : MoneyMove::kFailed);
    // Leaving without a commit also leaves the minute unmarked, so a viewer who was short of coins
    // and has got some is charged at his next report and need not wait.
    if (moved != MoneyMove::kMoved) return false;
    // Written last, in the same transaction as the payment: a paid minute without this mark would
    // be paid again at the next report, and a mark without payment would give the minute away.
    if (!server_.store().execute(
            "INSERT OR REPLACE INTO live_counted_minute (course_id, uid, began_ms) VALUES (?, ?, ?)",
            {course.recordId, uid, Json::Int64(now)})) {
      moved = MoneyMove::kFailed;
      return false;
    }
    return true;
  });
  // A minute the store did not keep was not counted.
  if (moved == MoneyMove::kMoved && !committed) moved = MoneyMove::kFailed;
  if (moved == MoneyMove::kFailed) return storeFailed();
  // A free class is answered without a balance. For a paid one, a repeated report gets the same
  // accepted answer as a counted one.
  if (fen <= 0) return roomAccepted();
  Json::Value content(Json::objectValue);
  content["balance"] = Json::Int64(MoneyLedger(server_.store()).balance(uid).available);
  if (moved == MoneyMove::kShort) return Answer::envelope(kNotEnoughCoins, kNotEnoughCoinsText, content);
  return roomAccepted(content);
}

// Moves one minute's price from viewer to teacher. The references are made from the course and the
// viewer, so later minutes find the same two bills: three minutes at 100 fen make one bill of 300
// paid and one of 300 received. Meant to run inside countMinute's transaction.
MoneyMove LiveRoomService::chargeMinute(const std::string& uid, const LocalCourse& course, int64_t fen, int64_t now) {
  MoneyLedger ledger(server_.store());
  // One live-lesson bill per viewer and class, and the teacher's income of
  // it, each growing by the minute.
  MoneyLedger::Movement payment;
  payment.uid = uid;
  payment.delta = -fen;
  payment.kind = MoneyLedger::kLiveLesson;
  payment.title = roomText(course.record["title"]);
  payment.reference = LiveCourseService::lessonBillReference(course.recordId, uid);
  payment.face = billFace(course, course.teacherUid, MoneyLedger::kLiveLesson);
  // The copy shares kind and title; user, sign, reference and face are then replaced, so each bill
  // shows the other party. The times are set on both afterwards because the copy is taken before
  // them.
  MoneyLedger::Movement receipt = payment;
  receipt.uid = course.teacherUid;
  receipt.delta = fen;
  receipt.reference = LiveCourseService::lessonIncomeReference(course.recordId, uid);
  receipt.face = billFace(course, uid, MoneyLedger::kLiveLesson);
  payment.createTimeMs = now;
  receipt.createTimeMs = now;
  std::string why;
  // These writes go with the movement of the money: the result tells payIntoBills whether both
  // succeeded, so the bill's entries and the class's record keep in step with what was paid.
  return ledger.payIntoBills(payment, receipt, [&] {
    // The minute's course-fee entry of the viewer's bill, and the class's
    // record of what it cost and how long it ran.
    Json::Value fee(Json::objectValue);
    // The entry belongs to the viewer's bill, so it names the teacher, the other side of the
    // payment.
    fee["uid"] = course.teacherUid;
    fee["amount"] = Json::Int64(fen);
    fee["type"] = kExpenseEntry;
    fee["unpay_price"] = 0;
    fee["create_time"] = Json::Int64(now);
    return BillDetailService::addEntry(server_.store(), uid, course.recordId, kCourseFeeList, fee) &&
           courses_.raiseRecord(uid, course, fen, 1, &why);
  });
}

// Describes a payment to one side by showing the other: `partyUid` is the teacher on the viewer's
// bill and the viewer on the teacher's. "order_id" holds the course id, by which a course's bills
// are found.
Json::Value LiveRoomService::billFace(const LocalCourse& course, const std::string& partyUid, const char* kind) {
  const auto party = LocalData(server_.store()).account(partyUid);
  Json::Value face = MoneyLedger::partyFace(partyUid, party ? party->profile : Json::Value());
  face["order_id"] = course.recordId;
  face["title"] = roomText(course.record["title"]);
  // A live lesson's row shows the course from the bill's description.
  if (std::string(kind) == MoneyLedger::kLiveLesson) {
    // `kind` is a plain character pointer, hence the std::string around it in the test: it
    // compares the text and not two addresses. The description is stored as JSON text inside the
    // face, not as a nested object.
    Json::Value description(Json::objectValue);
    description["title"] = "live";
    description["course_content"] = courseRow(course.record)["course_content"];
    face["order_desc"] = plat::json::write(description, plat::json::Style::kCompact);
  }
  // A playback's row shows the course, its bill the other party, from the
  // bill's description.
  if (std::string(kind) == MoneyLedger::kPlayback) {
    Json::Value description(Json::objectValue);
    description["avatar"] = face.get("avatar", "");
    description["nickname"] = face.get("nickname", "");
    description["course_content"] = courseRow(course.record)["course_content"];
    face["order_desc"] = plat::json::write(description, plat::json::Style::kCompact);
  }
  return face;
}

// One payment of a viewer, with the teacher's income when `toTeacher` is set, turned into the
// answer for the client. The minutes do not come this way, as they add to an existing bill.
Answer LiveRoomService::charge(const std::string& uid, const LocalCourse& course, int64_t fen, const char* kind,
                               bool toTeacher) {
  MoneyLedger ledger(server_.store());
  MoneyLedger::Movement payment;
  payment.uid = uid;
  payment.delta = -fen;
  payment.kind = kind;
  payment.title = roomText(course.record["title"]);
  payment.face = billFace(course, course.teacherUid, kind);
  // Stays refused when the amount is zero, negative or above the ledger's limit; the ledger is
  // then not called and the answer is a bad request.
  MoneyMove moved = MoneyMove::kRefused;
  if (fen > 0 && fen <= MoneyLedger::kMaxMove) {
    if (toTeacher) {
      // The teacher's income of it, in the same transaction.
      MoneyLedger::Movement receipt = payment;
      // The teacher's side has the opposite sign and shows the viewer. Without `toTeacher` just
      // the viewer's purse moves.
      receipt.uid = course.teacherUid;
      receipt.delta = fen;
      receipt.face = billFace(course, uid, kind);
      moved = ledger.pay(payment, receipt);
    } else {
      moved = ledger.move(payment);
    }
  }
  Json::Value content(Json::objectValue);
  if (moved == MoneyMove::kShort) {
    content["balance"] = Json::Int64(ledger.balance(uid).available);
    return Answer::envelope(kNotEnoughCoins, kNotEnoughCoinsText, content);
  }
  // Tells an amount that was turned down, which is the request's doing, from a failure of the
  // store.
  if (moved != MoneyMove::kMoved) return moved == MoneyMove::kRefused ? roomBadRequest() : storeFailed();
  content["balance"] = Json::Int64(ledger.balance(uid).available);
  return roomAccepted(content);
}

// Charges the fixed price of one barrage to the viewer, with no income for the teacher. The text
// of the barrage is neither read nor kept here.
Answer LiveRoomService::barrage(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course) return roomNotFound();
  return charge(*uid, *course, kBarrageFen, MoneyLedger::kBarrage, false);
}

// Pays the teacher an amount in fen that the viewer chose, and notes it in live_reward once the
// payment has gone through.
Answer LiveRoomService::reward(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course) return roomNotFound();
  const int64_t fen = plat::text::longLongValue(request.field("reward_amount").value_or(""));
  // A teacher cannot reward himself: payer and receiver would be one purse.
  if (fen <= 0 || *uid == course->teacherUid) return roomBadRequest();
  Answer answer = charge(*uid, *course, fen, MoneyLedger::kReward, true);
  const auto envelope = plat::json::parse(answer.body);
  if (envelope && roomNumber(*envelope, "code") == 0) {
    server_.store().execute("INSERT INTO live_reward (course_id, uid, amount, create_time) VALUES (?, ?, ?, ?)",
                            {course->recordId, *uid, Json::Int64(fen), Json::Int64(roomNowMs())});
  }
  return answer;
}

// Looks the price up in the gift list that this server sends its clients, so the charge matches
// what was shown. It reads the fixed answer stored with the route and does not call a handler. The
// result is nullopt without such a route, without a list in it, or for an unknown gift.
std::optional<int64_t> LiveRoomService::giftPrice(const std::string& giftId) const {
  const auto listed = server_.route(kGiftListPath);
  if (!listed) return std::nullopt;
  const auto envelope = plat::json::parse(listed->answer.body);
  const Json::Value* content = envelope ? plat::json::find(*envelope, "content") : nullptr;
  if (!content || !content->isArray()) return std::nullopt;
  for (const Json::Value& gift : *content) {
    const Json::Value* id = plat::json::find(gift, "gift_id");
    // Compared as text, so a listed id of 7 matches the "7" of a request.
    if (id && !id->isNull() && plat::json::textForm(*id) == giftId) return roomNumber(gift, "gift_price");
  }
  return std::nullopt;
}

// Charges a number of gifts at the listed price; the request has no say in the price.
Answer LiveRoomService::present(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course) return roomNotFound();
  // The payer is the signed-in user: a present names no one else's purse.
  if (request.field("from_uid").value_or("") != *uid || *uid == course->teacherUid) return roomBadRequest();
  const auto price = giftPrice(request.field("gift_id").value_or(""));
  const int64_t number = plat::text::longLongValue(request.field("gift_number").value_or(""));
  if (!price || *price < 0 || number <= 0 || number > kMostGifts) return roomBadRequest();
  // Three gifts listed at 50 fen are charged as one payment of 150.
  return charge(*uid, *course, *price * number, MoneyLedger::kGift, true);
}

// Sells the part of the recording that is still to be paid for. The teacher and a viewer who
// already has it are accepted at once and nothing is moved, so asking again after a purchase costs
// nothing.
Answer LiveRoomService::buyPlayback(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course) return roomNotFound();
  if (*uid == course->teacherUid || boughtPlayback(course->recordId, *uid)) return roomAccepted();
  // The rest costs what the viewer was shown: the minute price times the
  // minutes still to buy, moved once.
  const Json::Value row = liveRow(*course, *uid);
  const double minutes = plat::json::doubleValue(row["remain_buy_time"]);
  const double unit = plat::json::doubleValue(row["course_unit_price"]);
  const double rest = unit * minutes;
  // Written as a negation so that a result that is no number, for which every comparison is false,
  // also ends up here. The upper bound keeps llround within the range of int64_t.
  if (!(rest > 0) || rest > 1e15) {
    // Nothing to buy (or no sensible price): bought as it stands.
    return server_.store().execute("INSERT OR IGNORE INTO live_playback_bought (course_id, uid, fen) VALUES (?, ?, 0)",
                                   {course->recordId, *uid})
               ? roomAccepted()
               : storeFailed();
  }
  // Minutes may be fractional, so the product is rounded to whole fen, halves away from zero: 50
  // times 12.5 gives 625, 33 times 0.5 gives 17.
  const auto fen = static_cast<int64_t>(std::llround(rest));
  Answer answer = charge(*uid, *course, fen, MoneyLedger::kPlayback, true);
  const auto envelope = plat::json::parse(answer.body);
  if (envelope && roomNumber(*envelope, "code") == 0) {
    // From this row on liveRow shows no minutes left to buy, and the check at the top of this
    // method accepts without charging.
    server_.store().execute("INSERT OR IGNORE INTO live_playback_bought (course_id, uid, fen) VALUES (?, ?, ?)",
                            {course->recordId, *uid, Json::Int64(fen)});
  }
  return answer;
}

// The row's presence decides, not its amount: a recording taken with nothing left to pay has a row
// with 0 fen and counts as bought.
bool LiveRoomService::boughtPlayback(const std::string& courseId, const std::string& uid) {
  return !server_.store()
              .query("SELECT fen FROM live_playback_bought WHERE course_id = ? AND uid = ?", {courseId, uid})
              .empty();
}

Answer LiveRoomService::reportTags(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  // The reasons are texts, shown and sent back as they stand.
  Json::Value tags(Json::arrayValue);
  for (const char* text : {"Spam or advertising", "Offensive language", "Off-topic content", "Other"}) tags.append(text);
  return roomAccepted(tags);
}

// Keeps a report of one user about another. The reason is stored as sent and not compared with the
// list of reportTags; an empty reason or target is refused.
Answer LiveRoomService::reportUser(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  const std::string target = request.field("target_uid").value_or("");
  const std::string content = request.field("content").value_or("");
  if (!course) return roomNotFound();
  if (target.empty() || content.empty()) return roomBadRequest();
  return server_.store().execute(
             "INSERT INTO live_user_report (course_id, uid, target_uid, content) VALUES (?, ?, ?, ?)",
             {course->recordId, *uid, target, content})
             ? roomAccepted()
             : storeFailed();
}

// The course's id comes as "live_id" here, not as "course_id". The answer is a relative path, such
// as "share/live/310001".
Answer LiveRoomService::share(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("live_id").value_or(""));
  if (!course) return roomNotFound();
  return roomAccepted(std::string(kSharePage) + course->recordId);
}

// Stores one upload of the class's playback events, as sent by its teacher. Uploads are added as
// rows of their own, and uploadedEvents joins them again.
Answer LiveRoomService::uploadEvent(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  if (!course || course->teacherUid != *uid) return roomNotFound();
  std::optional<std::string> data;
  // The data may come as a file part named "content" or, failing that, as an ordinary field of
  // that name. If several parts have the name, the last one is taken.
  for (const FilePart& part : request.files) {
    if (part.fieldName == "content") data = part.data;
  }
  if (!data) data = request.field("content");
  // The value -1 stands for no data at all, which is refused, and so differs from an empty upload
  // of 0 bytes.
  const int64_t bytes = data ? static_cast<int64_t>(data->size()) : -1;
  // The size the client declares has to equal what arrived, so an upload cut short on its way is
  // not stored.
  if (bytes < 0 || plat::text::longLongValue(request.field("data_len").value_or("")) != bytes) {
    return roomBadRequest();
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(data->size() * 2);
  // The unsigned type matters: as a signed char, a byte of 0x80 or more would be negative and the
  // shift would give an index outside kDigits. The byte 0xA7 becomes "a7".
  for (const unsigned char c : *data) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return server_.store().execute("INSERT INTO live_event (course_id, bytes, data_hex) VALUES (?, ?, ?)",
                                 {course->recordId, Json::Int64(bytes), hex})
             ? roomAccepted()
             : storeFailed();
}

// Joins the uploads of a course in the order they were stored and turns the hexadecimal back into
// bytes. A row with the column's default of '' adds nothing.
std::string LiveRoomService::uploadedEvents(const std::string& courseId) {
  std::string out;
  for (const Json::Value& row :
       server_.store().query("SELECT data_hex FROM live_event WHERE course_id = ? ORDER BY upload_id", {courseId})) {
    const std::string hex = roomText(row["data_hex"]);
    // Takes two digits at a time, "a7" giving 167; the bound keeps a single digit left at the end
    // from being read as a pair.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
  }
  return out;
}

// Adds up the sizes noted at upload without decoding any data.
int64_t LiveRoomService::uploadedEventBytes(const std::string& courseId) {
  const auto rows = server_.store().query("SELECT SUM(bytes) AS n FROM live_event WHERE course_id = ?", {courseId});
  return rows.empty() ? 0 : roomNumber(rows.front(), "n");
}

// Serves requests that need no more than a valid sign-in and an existing course: it checks both
// and stores nothing.
Answer LiveRoomService::accept(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const auto course = courses_.liveCourse(request.field("course_id").value_or(""));
  return course ? roomAccepted() : roomNotFound();
}

}  // namespace testnet
