#include "testnet/appserver/LessonService.h"

#include <chrono>
#include <utility>

#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/SeedRecord.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/MoneyLedger.h"

namespace testnet {

namespace {

constexpr const char* kLessonApi = "/liveapi/";
constexpr const char* kLessonModule = "lesson";
constexpr int kLessonSchemaVersion = 1;
constexpr const char* kLessonMarks = "lesson_seeded";
constexpr const char* kEvaluationModule = "lesson_evaluation";
constexpr int kEvaluationSchemaVersion = 1;
constexpr const char* kEvaluationMarks = "lesson_evaluation_seeded";
// Seeded lessons and evaluations in the record of seeded entries (the
// marks tables above are those of the builds before it).
constexpr const char* kSeededLesson = "lesson";
constexpr const char* kSeededEvaluation = "lesson_evaluation";
constexpr const char* kInviteModule = "lesson_invite";
constexpr int kInviteSchemaVersion = 1;
// An invitation's states.
constexpr int kInviteOpen = 0;
constexpr int kInviteAgreed = 1;
constexpr int kInviteRefused = 2;
constexpr int kInviteCancelled = 3;
// Room ids start above the seeded rooms of the AV server's tests; record
// ids of calls are "call" plus the room id.
constexpr int64_t kFirstRoomId = 610001;
// A call the server does not take.
constexpr int kInviteRefusedCode = 1201;
constexpr const char* kInviteSelfText = "you cannot call yourself";
constexpr const char* kInviteNoTeacherText = "this teacher is not available";
constexpr const char* kInviteNoCallText = "no such call";
constexpr const char* kNoticeUnknownText = "no such user";
// The agreed calls and what their ends came to.
constexpr const char* kAgreementModule = "lesson_agreement";
constexpr int kAgreementSchemaVersion = 1;
constexpr int64_t kMillisPerMinute = 60000;
// A stop or an evaluation of no lesson of the caller's.
constexpr int kNoLessonCode = 1202;
constexpr const char* kNoLessonText = "no such lesson";
constexpr const char* kLessonRunningText = "the lesson has not ended";
constexpr const char* kBadStarText = "choose one to five stars";
constexpr const char* kLessonBillTitle = "One-to-one lesson";
constexpr const char* kLessonReferencePrefix = "lesson:";
constexpr const char* kLessonIncomeReferencePrefix = "lesson-income:";
constexpr int kOneToOneLessonType = 2;
constexpr int kEndedStatus = 2;
constexpr const char* kLessonSelect =
    "SELECT record_id, student_uid, teacher_uid, create_time, record FROM lesson_record ";

std::string lessonText(const Json::Value& row, const char* key) {
  const Json::Value& v = row[key];
  return v.isString() ? v.asString() : plat::json::textForm(v);
}

// A seed entry as a record; false when it lacks what a record needs.
bool lessonOf(const Json::Value& entry, LessonRecord* out) {
  const Json::Value* created = plat::json::find(entry, "create_time");
  out->recordId = entry.isObject() ? lessonText(entry, "record_id") : "";
  out->studentUid = entry.isObject() ? lessonText(entry, "student_uid") : "";
  out->teacherUid = entry.isObject() ? lessonText(entry, "teacher_uid") : "";
  if (out->recordId.empty() || out->studentUid.empty() || out->teacherUid.empty() || !created ||
      !created->isIntegral()) {
    return false;
  }
  out->createTimeMs = created->asInt64();
  out->record = entry;
  return true;
}

// A seed entry as an evaluation; false when it lacks what one needs.
bool evaluationOf(const Json::Value& entry, LessonEvaluation* out) {
  if (!entry.isObject()) return false;
  const Json::Value* created = plat::json::find(entry, "create_time");
  out->recordId = lessonText(entry, "single_record_id");
  out->fromUid = lessonText(entry, "from_uid");
  out->toUid = lessonText(entry, "to_uid");
  if (out->recordId.empty() || out->fromUid.empty() || out->toUid.empty() || !created || !created->isIntegral()) {
    return false;
  }
  out->createTimeMs = created->asInt64();
  out->item = entry;
  out->item.removeMember("to_uid");
  return true;
}

}  // namespace

bool LessonService::install(std::string* error) {
  const bool schema = LocalData(server_.store()).ensureSchema(error) &&
                      server_.store().ensureSchema(
                          kLessonModule, kLessonSchemaVersion,
                          {"CREATE TABLE lesson_record (record_id TEXT PRIMARY KEY, student_uid TEXT NOT NULL, "
                           "teacher_uid TEXT NOT NULL, create_time INTEGER NOT NULL, record TEXT NOT NULL)",
                           "CREATE INDEX lesson_record_student ON lesson_record (student_uid, create_time)",
                           "CREATE TABLE lesson_seeded (seed_key TEXT PRIMARY KEY)"},
                          error);
  if (!schema || !server_.store().ensureSchema(
                     kEvaluationModule, kEvaluationSchemaVersion,
                     {"CREATE TABLE lesson_evaluation (record_id TEXT NOT NULL, from_uid TEXT NOT NULL, "
                      "to_uid TEXT NOT NULL, create_time INTEGER NOT NULL, item TEXT NOT NULL, "
                      "PRIMARY KEY (record_id, from_uid))",
                      "CREATE INDEX lesson_evaluation_to ON lesson_evaluation (to_uid, create_time)",
                      "CREATE TABLE lesson_evaluation_seeded (seed_key TEXT PRIMARY KEY)"},
                     error)) {
    return false;
  }
  auto route = [this](const std::string& name, Answer (LessonService::*answer)(const RecordedRequest&)) {
    server_.setHandler(kLessonApi + name, [this, answer](const RecordedRequest& request) {
      return (this->*answer)(request);
    });
  };
  route("singlelive/record/studyList", &LessonService::studyList);
  route("singlelive/record/getInfo", &LessonService::recordInfo);
  route("singlelive/record/delete", &LessonService::deleteRecords);
  route("singlelive/evaluate/loadList", &LessonService::evaluationList);
  if (!server_.store().ensureSchema(
          kInviteModule, kInviteSchemaVersion,
          {"CREATE TABLE lesson_invite (room_id INTEGER PRIMARY KEY, student_uid TEXT NOT NULL, "
           "teacher_uid TEXT NOT NULL, state INTEGER NOT NULL, record_id TEXT NOT NULL DEFAULT '', "
           "create_time INTEGER NOT NULL)",
           "CREATE INDEX lesson_invite_pair ON lesson_invite (teacher_uid, student_uid, state)"},
          error)) {
    return false;
  }
  route("/singlelive/record/invite", &LessonService::invite);
  route("/singlelive/record/agreeInvite", &LessonService::agreeInvite);
  route("/singlelive/record/refuseInvite", &LessonService::refuseInvite);
  route("/singlelive/record/cancelInvite", &LessonService::cancelInvite);
  route("im/notify", &LessonService::notify);
  if (!MoneyLedger(server_.store()).ensureSchema(error) ||
      !server_.store().ensureSchema(
          kAgreementModule, kAgreementSchemaVersion,
          {"CREATE TABLE lesson_agreed (record_id TEXT PRIMARY KEY, room_id INTEGER NOT NULL, "
           "student_uid TEXT NOT NULL, teacher_uid TEXT NOT NULL, agree_time INTEGER NOT NULL, "
           "ended INTEGER NOT NULL DEFAULT 0, duration INTEGER NOT NULL DEFAULT 0, "
           "original_price INTEGER NOT NULL DEFAULT 0, total_price INTEGER NOT NULL DEFAULT 0, "
           "unpay_price INTEGER NOT NULL DEFAULT 0)"},
          error)) {
    return false;
  }
  route("/singlelive/record/stop", &LessonService::stop);
  route("singlelive/evaluate/submit", &LessonService::submitEvaluation);
  return true;
}

void LessonService::setNoticeSender(NoticeSender sender) {
  std::lock_guard<std::mutex> lock(senderMutex_);
  sender_ = std::move(sender);
}

void LessonService::sendNotice(const std::string& toUid, const std::string& tag, const Json::Value& msg) {
  const auto account = LocalData(server_.store()).account(toUid);
  if (!account) return;
  Json::Value notice(Json::objectValue);
  notice["tag"] = tag;
  notice["msg"] = plat::json::write(msg, plat::json::Style::kCompact);
  NoticeSender sender;
  {
    std::lock_guard<std::mutex> lock(senderMutex_);
    sender = sender_;
  }
  if (sender) sender(account->imIdentifier, plat::json::write(notice, plat::json::Style::kCompact));
}

Answer LessonService::invite(const RecordedRequest& request) {
  Answer refusal;
  LocalData data(server_.store());
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  const std::string teacherUid = request.field("teacher_uid").value_or("");
  // The caller is the student of the call.
  if (request.field("student_uid").value_or("") != *uid || teacherUid.empty()) {
    return Answer::envelope(kCourseBadRequestCode, kCourseBadRequestText, Json::nullValue);
  }
  if (teacherUid == *uid) return Answer::envelope(kInviteRefusedCode, kInviteSelfText, Json::nullValue);
  const auto teacher = data.account(teacherUid);
  if (!teacher || lessonText(teacher->profile, "user_type") != "2") {
    return Answer::envelope(kInviteRefusedCode, kInviteNoTeacherText, Json::nullValue);
  }
  const auto student = data.account(*uid);
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  AppServerStore& store = server_.store();
  int64_t roomId = 0;
  const bool made = store.transaction([&] {
    const auto last = store.query("SELECT MAX(room_id) AS last FROM lesson_invite", {});
    roomId = !last.empty() && last.front()["last"].isInt64() ? last.front()["last"].asInt64() + 1 : kFirstRoomId;
    return store.execute(
        "INSERT INTO lesson_invite (room_id, student_uid, teacher_uid, state, create_time) VALUES (?, ?, ?, ?, ?)",
        {Json::Int64(roomId), *uid, teacherUid, kInviteOpen, Json::Int64(now)});
  });
  if (!made) return Answer::text(500, "store failed");
  Json::Value msg(Json::objectValue);
  msg["uid"] = *uid;
  msg["nickname"] = student ? lessonText(student->profile, "nickname") : std::string();
  msg["avatar"] = student ? lessonText(student->profile, "avatar") : std::string();
  msg["room_id"] = std::to_string(roomId);
  msg["to_uid"] = teacherUid;
  msg["msg_time"] = Json::Int64(now);
  sendNotice(teacherUid, "201", msg);
  Json::Value content(Json::objectValue);
  content["room_id"] = std::to_string(roomId);
  content["unpay_money"] = 0;
  return Answer::envelope(0, "", content);
}

Answer LessonService::answerInvite(const RecordedRequest& request, bool agree) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::string studentUid = request.field("student_uid").value_or("");
  // The one who answers is the teacher of the call.
  if (request.field("teacher_uid").value_or("") != *uid || studentUid.empty()) {
    return Answer::envelope(kCourseBadRequestCode, kCourseBadRequestText, Json::nullValue);
  }
  AppServerStore& store = server_.store();
  const int64_t agreedAt = nowMs();
  std::string recordId;
  bool found = false;
  const bool stored = store.transaction([&] {
    const auto open = store.query(
        "SELECT room_id FROM lesson_invite WHERE teacher_uid = ? AND student_uid = ? AND state = ? "
        "ORDER BY room_id DESC LIMIT 1",
        {*uid, studentUid, kInviteOpen});
    if (open.empty() || !open.front()["room_id"].isInt64()) return true;
    found = true;
    const int64_t roomId = open.front()["room_id"].asInt64();
    if (agree) recordId = "call" + std::to_string(roomId);
    if (agree && !store.execute("INSERT OR REPLACE INTO lesson_agreed (record_id, room_id, student_uid, teacher_uid, "
                                "agree_time) VALUES (?, ?, ?, ?, ?)",
                                {recordId, Json::Int64(roomId), studentUid, *uid, Json::Int64(agreedAt)})) {
      return false;
    }
    return store.execute("UPDATE lesson_invite SET state = ?, record_id = ? WHERE room_id = ?",
                         {agree ? kInviteAgreed : kInviteRefused, recordId, Json::Int64(roomId)});
  });
  if (!stored) return Answer::text(500, "store failed");
  if (!found) return Answer::envelope(kInviteRefusedCode, kInviteNoCallText, Json::nullValue);
  Json::Value msg(Json::objectValue);
  if (agree) msg["record_id"] = recordId;
  sendNotice(studentUid, agree ? "203" : "202", msg);
  Json::Value content(Json::objectValue);
  if (agree) content["record_id"] = recordId;
  return Answer::envelope(0, "", content);
}

Answer LessonService::agreeInvite(const RecordedRequest& request) { return answerInvite(request, true); }

Answer LessonService::refuseInvite(const RecordedRequest& request) { return answerInvite(request, false); }

Answer LessonService::cancelInvite(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::string teacherUid = request.field("teacher_uid").value_or("");
  const std::string studentUid = request.field("student_uid").value_or("");
  const std::string room = request.field("room_id").value_or("");
  // Either party of the call may end it, nobody else.
  if ((*uid != teacherUid && *uid != studentUid) || room.empty()) {
    return Answer::envelope(kCourseBadRequestCode, kCourseBadRequestText, Json::nullValue);
  }
  AppServerStore& store = server_.store();
  bool found = false;
  const bool stored = store.transaction([&] {
    const auto open = store.query(
        "SELECT room_id FROM lesson_invite WHERE room_id = ? AND teacher_uid = ? AND student_uid = ? AND state = ?",
        {Json::Int64(plat::text::longLongValue(room)), teacherUid, studentUid, kInviteOpen});
    if (open.empty()) return true;
    found = true;
    return store.execute("UPDATE lesson_invite SET state = ? WHERE room_id = ?",
                         {kInviteCancelled, open.front()["room_id"]});
  });
  if (!stored) return Answer::text(500, "store failed");
  if (!found) return Answer::envelope(kInviteRefusedCode, kInviteNoCallText, Json::nullValue);
  Json::Value msg(Json::objectValue);
  msg["uid"] = studentUid;
  msg["room_id"] = room;
  sendNotice(teacherUid, "204", msg);
  return Answer::envelope(0, "", Json::nullValue);
}

Answer LessonService::notify(const RecordedRequest& request) {
  Answer refusal;
  LocalData data(server_.store());
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  const std::string toUid = request.field("to_uid").value_or("");
  const auto content = plat::json::parse(request.field("content").value_or(""));
  if (!content || !content->isObject()) {
    return Answer::envelope(kCourseBadRequestCode, kCourseBadRequestText, Json::nullValue);
  }
  const auto account = data.account(toUid);
  if (!account) return Answer::envelope(kInviteRefusedCode, kNoticeUnknownText, Json::nullValue);
  NoticeSender sender;
  {
    std::lock_guard<std::mutex> lock(senderMutex_);
    sender = sender_;
  }
  // The text as the caller wrote it: the notice is the caller's own.
  if (sender) sender(account->imIdentifier, request.field("content").value_or(""));
  return Answer::envelope(0, "", Json::nullValue);
}

void LessonService::setClockForTesting(std::function<int64_t()> nowMs) {
  std::lock_guard<std::mutex> lock(clockMutex_);
  clock_ = std::move(nowMs);
}

int64_t LessonService::nowMs() {
  {
    std::lock_guard<std::mutex> lock(clockMutex_);
    if (clock_) return clock_();
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

Json::Value endContent(const LessonService::LessonEnd& end) {
  Json::Value content(Json::objectValue);
  content["duration"] = Json::Int64(end.duration);
  content["original_price"] = Json::Int64(end.originalPrice);
  content["total_price"] = Json::Int64(end.totalPrice);
  content["unpay_price"] = Json::Int64(end.unpayPrice);
  return content;
}

int64_t rowNumber(const Json::Value& row, const char* key) {
  return row[key].isIntegral() ? row[key].asInt64() : 0;
}

}  // namespace

std::optional<LessonService::LessonEnd> LessonService::endOf(const std::string& recordId) {
  const auto rows = server_.store().query(
      "SELECT duration, original_price, total_price, unpay_price FROM lesson_agreed WHERE record_id = ? AND ended = 1",
      {recordId});
  if (rows.empty()) return std::nullopt;
  LessonEnd end;
  end.duration = rowNumber(rows.front(), "duration");
  end.originalPrice = rowNumber(rows.front(), "original_price");
  end.totalPrice = rowNumber(rows.front(), "total_price");
  end.unpayPrice = rowNumber(rows.front(), "unpay_price");
  return end;
}

Answer LessonService::stop(const RecordedRequest& request) {
  Answer refusal;
  LocalData data(server_.store());
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  const std::string recordId = request.field("record_id").value_or("");
  AppServerStore& store = server_.store();
  MoneyLedger ledger(store);
  const int64_t now = nowMs();
  LessonEnd end;
  std::string studentUid;
  std::string teacherUid;
  bool found = false;
  bool endedNow = false;
  const bool stored = store.transaction([&] {
    const auto rows = store.query(
        "SELECT student_uid, teacher_uid, agree_time, ended, duration, original_price, total_price, unpay_price "
        "FROM lesson_agreed WHERE record_id = ? AND (student_uid = ? OR teacher_uid = ?)",
        {recordId, *uid, *uid});
    if (rows.empty()) return true;
    found = true;
    const Json::Value& row = rows.front();
    studentUid = lessonText(row, "student_uid");
    teacherUid = lessonText(row, "teacher_uid");
    if (rowNumber(row, "ended") == 1) {
      end.duration = rowNumber(row, "duration");
      end.originalPrice = rowNumber(row, "original_price");
      end.totalPrice = rowNumber(row, "total_price");
      end.unpayPrice = rowNumber(row, "unpay_price");
      return true;
    }
    endedNow = true;
    // Every minute begun is paid: 61 seconds are two minutes.
    const int64_t elapsed = std::max<int64_t>(0, now - rowNumber(row, "agree_time"));
    end.duration = std::max<int64_t>(1, (elapsed + kMillisPerMinute - 1) / kMillisPerMinute);
    const auto teacher = data.account(teacherUid);
    const double unit = teacher ? plat::text::doubleValue(lessonText(teacher->profile, "singlelive_unit_price")) : 0;
    const int64_t price = unit > 0 && unit < MoneyLedger::kMaxMove ? static_cast<int64_t>(unit) : 0;
    end.originalPrice = std::min<int64_t>(end.duration * price, MoneyLedger::kMaxMove);
    end.totalPrice = end.originalPrice;
    const int64_t covered = std::min(end.totalPrice, std::max<int64_t>(0, ledger.balance(studentUid).available));
    end.unpayPrice = end.totalPrice - covered;
    LessonRecord record;
    record.recordId = recordId;
    record.studentUid = studentUid;
    record.teacherUid = teacherUid;
    record.createTimeMs = rowNumber(row, "agree_time");
    record.record["record_id"] = recordId;
    record.record["student_uid"] = studentUid;
    record.record["teacher_uid"] = teacherUid;
    record.record["nickname"] = teacher ? lessonText(teacher->profile, "nickname") : std::string();
    record.record["picture"] = teacher ? lessonText(teacher->profile, "avatar") : std::string();
    record.record["type"] = kOneToOneLessonType;
    record.record["live_status"] = kEndedStatus;
    record.record["course_time"] = Json::Int64(record.createTimeMs);
    record.record["create_time"] = Json::Int64(record.createTimeMs);
    record.record["duration"] = Json::Int64(end.duration);
    record.record["price"] = Json::Int64(end.totalPrice);
    record.record["total_price"] = Json::Int64(end.totalPrice);
    record.record["original_price"] = Json::Int64(end.originalPrice);
    record.record["unpay_price"] = Json::Int64(end.unpayPrice);
    record.record["evaluate_status"] = 0;
    return putRecord(record, nullptr) &&
           store.execute("UPDATE lesson_agreed SET ended = 1, duration = ?, original_price = ?, total_price = ?, "
                         "unpay_price = ? WHERE record_id = ?",
                         {Json::Int64(end.duration), Json::Int64(end.originalPrice), Json::Int64(end.totalPrice),
                          Json::Int64(end.unpayPrice), recordId});
  });
  if (!stored) return Answer::text(500, "store failed");
  if (!found) return Answer::envelope(kNoLessonCode, kNoLessonText, Json::nullValue);
  const Json::Value content = endContent(end);
  if (endedNow) {
    // The fee leaves the balance once, whatever stops the lesson again.
    const int64_t covered = end.totalPrice - end.unpayPrice;
    if (covered > 0) {
      // The student's bill shows the teacher, the teacher's income the
      // student, each with the lesson's figures.
      auto faceShowing = [&](const std::string& partyUid) {
        const auto party = data.account(partyUid);
        Json::Value face = MoneyLedger::partyFace(partyUid, party ? party->profile : Json::Value());
        face["order_id"] = recordId;
        face["original_price"] = Json::Int64(end.originalPrice);
        face["unpay_price"] = Json::Int64(end.unpayPrice);
        return face;
      };
      MoneyLedger::Movement payment;
      payment.uid = studentUid;
      payment.delta = -covered;
      payment.kind = MoneyLedger::kLesson;
      payment.title = kLessonBillTitle;
      payment.reference = kLessonReferencePrefix + recordId;
      payment.face = faceShowing(teacherUid);
      MoneyLedger::Movement receipt = payment;
      receipt.uid = teacherUid;
      receipt.delta = covered;
      receipt.reference = kLessonIncomeReferencePrefix + recordId;
      receipt.face = faceShowing(studentUid);
      ledger.pay(payment, receipt);
    }
    sendNotice(*uid == studentUid ? teacherUid : studentUid, "205", content);
  }
  return Answer::envelope(0, "", content);
}

Answer LessonService::submitEvaluation(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::string recordId = request.field("single_record_id").value_or("");
  const int64_t star = plat::text::longLongValue(request.field("star").value_or(""));
  if (star < 1 || star > 5) return Answer::envelope(kCourseBadRequestCode, kBadStarText, Json::nullValue);
  const auto found = query("WHERE record_id = ? AND (student_uid = ? OR teacher_uid = ?)", {recordId, *uid, *uid});
  if (found.empty()) return Answer::envelope(kNoLessonCode, kNoLessonText, Json::nullValue);
  LessonRecord record = found.front();
  if (plat::json::integerValue(record.record["live_status"]) != kEndedStatus) {
    return Answer::envelope(kNoLessonCode, kLessonRunningText, Json::nullValue);
  }
  const int64_t now = nowMs();
  Json::Value item(Json::objectValue);
  item["from_uid"] = *uid;
  item["star"] = Json::Int64(star);
  item["tag"] = request.field("tagStr").value_or("");
  item["create_time"] = Json::Int64(now);
  item["single_record_id"] = recordId;
  const std::string toUid = *uid == record.studentUid ? record.teacherUid : record.studentUid;
  AppServerStore& store = server_.store();
  const bool stored = store.transaction([&] {
    if (*uid == record.studentUid) {
      record.record["evaluate_status"] = 1;
      record.record["star"] = Json::Int64(star);
      record.record["tag"] = item["tag"];
      if (!putRecord(record, nullptr)) return false;
    }
    return store.execute(
        "INSERT OR REPLACE INTO lesson_evaluation (record_id, from_uid, to_uid, create_time, item) "
        "VALUES (?, ?, ?, ?, ?)",
        {recordId, *uid, toUid, Json::Int64(now), plat::json::write(item, plat::json::Style::kCompact)});
  });
  if (!stored) return Answer::text(500, "store failed");
  return Answer::envelope(0, "", Json::nullValue);
}

bool LessonService::putRecord(const LessonRecord& record, std::string* error) {
  return server_.store().execute(
      "INSERT OR REPLACE INTO lesson_record (record_id, student_uid, teacher_uid, create_time, record) "
      "VALUES (?, ?, ?, ?, ?)",
      {record.recordId, record.studentUid, record.teacherUid, Json::Int64(record.createTimeMs),
       plat::json::write(record.record, plat::json::Style::kCompact)},
      error);
}

bool LessonService::seedRecords(const Json::Value& records, std::string* error, int64_t shiftMs) {
  if (!records.isArray()) {
    *error = "the lessons are no array";
    return false;
  }
  std::vector<SeedRecord::Entry> entries;
  for (Json::ArrayIndex i = 0; i < records.size(); ++i) {
    LessonRecord lesson;
    if (!lessonOf(records[i], &lesson)) {
      *error = "lesson " + std::to_string(i) +
               ": needs record_id, student_uid, teacher_uid and a whole create_time in milliseconds";
      return false;
    }
    entries.push_back({lesson.recordId, lesson.record});
  }
  AppServerStore& store = server_.store();
  SeedRecord::Rows rows;
  rows.read = [&store](const std::string& id) -> std::optional<Json::Value> {
    const auto held = store.query(std::string(kLessonSelect) + "WHERE record_id = ?", {id});
    if (held.empty()) return std::nullopt;
    return plat::json::parse(lessonText(held.front(), "record")).value_or(Json::Value(Json::objectValue));
  };
  rows.write = [this, error](const SeedRecord::Entry& entry) {
    LessonRecord lesson;
    lessonOf(entry.content, &lesson);
    return putRecord(lesson, error) ? SeedRecord::Outcome::kDone : SeedRecord::Outcome::kFailed;
  };
  rows.drop = [&store](const std::string& id, const Json::Value&) {
    return store.execute("DELETE FROM lesson_record WHERE record_id = ?", {id}) ? SeedRecord::Outcome::kDone
                                                                                : SeedRecord::Outcome::kFailed;
  };
  rows.markedBefore = [&store](const std::string& id) { return markedInSeedMarks(store, kLessonMarks, id); };
  return SeedRecord(store).apply(kSeededLesson, entries, shiftMs, rows, error);
}

bool LessonService::seedEvaluations(const Json::Value& evaluations, std::string* error, int64_t shiftMs) {
  if (!evaluations.isArray()) {
    *error = "the evaluations are no array";
    return false;
  }
  std::vector<SeedRecord::Entry> entries;
  for (Json::ArrayIndex i = 0; i < evaluations.size(); ++i) {
    LessonEvaluation evaluation;
    if (!evaluationOf(evaluations[i], &evaluation)) {
      *error = "evaluation " + std::to_string(i) +
               ": needs single_record_id, from_uid, to_uid and a whole create_time in milliseconds";
      return false;
    }
    entries.push_back({evaluation.recordId + "/" + evaluation.fromUid, evaluations[i]});
  }
  AppServerStore& store = server_.store();
  auto keyOf = [](const std::string& id) {
    const size_t slash = id.rfind('/');
    return std::pair{id.substr(0, slash), slash == std::string::npos ? std::string() : id.substr(slash + 1)};
  };
  SeedRecord::Rows rows;
  rows.read = [&store, keyOf](const std::string& id) -> std::optional<Json::Value> {
    const auto [recordId, fromUid] = keyOf(id);
    const auto held = store.query("SELECT to_uid, item FROM lesson_evaluation WHERE record_id = ? AND from_uid = ?",
                                  {recordId, fromUid});
    if (held.empty()) return std::nullopt;
    // The seed entry: the item with its receiver.
    Json::Value entry = plat::json::parse(lessonText(held.front(), "item")).value_or(Json::Value(Json::objectValue));
    entry["to_uid"] = held.front()["to_uid"];
    return entry;
  };
  rows.write = [&store, error](const SeedRecord::Entry& entry) {
    LessonEvaluation e;
    evaluationOf(entry.content, &e);
    const bool stored = store.execute(
        "INSERT OR REPLACE INTO lesson_evaluation (record_id, from_uid, to_uid, create_time, item) "
        "VALUES (?, ?, ?, ?, ?)",
        {e.recordId, e.fromUid, e.toUid, Json::Int64(e.createTimeMs), plat::json::write(e.item, plat::json::Style::kCompact)},
        error);
    return stored ? SeedRecord::Outcome::kDone : SeedRecord::Outcome::kFailed;
  };
  rows.drop = [&store, keyOf](const std::string& id, const Json::Value&) {
    const auto [recordId, fromUid] = keyOf(id);
    return store.execute("DELETE FROM lesson_evaluation WHERE record_id = ? AND from_uid = ?", {recordId, fromUid})
               ? SeedRecord::Outcome::kDone
               : SeedRecord::Outcome::kFailed;
  };
  rows.markedBefore = [&store](const std::string& id) { return markedInSeedMarks(store, kEvaluationMarks, id); };
  return SeedRecord(store).apply(kSeededEvaluation, entries, shiftMs, rows, error);
}

bool LessonService::seedFromFile(const std::string& path, std::string* error) {
  Json::Value document;
  int64_t shift = 0;
  if (!readSeedFile(path, &document, error, &shift)) return false;
  std::string why;
  if (seedRecords(document["lessons"], &why, shift) &&
      seedEvaluations(document.get("evaluations", Json::Value(Json::arrayValue)), &why, shift)) {
    return true;
  }
  *error = path + ": " + why;
  return false;
}

std::vector<LessonRecord> LessonService::query(const std::string& sql, const std::vector<Json::Value>& params) {
  std::vector<LessonRecord> out;
  for (const Json::Value& row : server_.store().query(kLessonSelect + sql, params)) {
    LessonRecord record;
    record.recordId = lessonText(row, "record_id");
    record.studentUid = lessonText(row, "student_uid");
    record.teacherUid = lessonText(row, "teacher_uid");
    record.createTimeMs = row["create_time"].isInt64() ? row["create_time"].asInt64() : 0;
    record.record = plat::json::parse(lessonText(row, "record")).value_or(Json::Value(Json::objectValue));
    out.push_back(std::move(record));
  }
  return out;
}

std::vector<LessonRecord> LessonService::recordsOf(const std::string& studentUid) {
  return query("WHERE student_uid = ? ORDER BY create_time DESC, record_id", {studentUid});
}

Answer LessonService::studyList(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  // A student's lessons are theirs alone.
  const std::string target = request.field("target_uid").value_or(*uid);
  if (target != *uid) return Answer::envelope(kCourseNotFoundCode, kCourseNotFoundText, Json::nullValue);
  const LocalData data(server_.store());
  std::vector<TimedRow> rows;
  for (const LessonRecord& lesson : recordsOf(*uid)) {
    rows.push_back({lesson.createTimeMs, courseRow(lesson.record)});
    data.showTeacherAsNow(rows.back().row);
  }
  return Answer::envelope(0, "", newestPage(std::move(rows), request, "create_time"));
}

Answer LessonService::recordInfo(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::string id = request.field("record_id").value_or("");
  const auto found = query("WHERE record_id = ? AND (student_uid = ? OR teacher_uid = ?)", {id, *uid, *uid});
  if (found.empty()) return Answer::envelope(kCourseNotFoundCode, kCourseNotFoundText, Json::nullValue);
  Json::Value row = courseRow(found.front().record);
  LocalData(server_.store()).showTeacherAsNow(row);
  return Answer::envelope(0, "", row);
}

Answer LessonService::evaluationList(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  std::vector<TimedRow> rows;
  for (const Json::Value& row :
       server_.store().query("SELECT create_time, item FROM lesson_evaluation WHERE to_uid = ?", {*uid})) {
    const int64_t time = row["create_time"].isInt64() ? row["create_time"].asInt64() : 0;
    rows.push_back({time, plat::json::parse(lessonText(row, "item")).value_or(Json::Value(Json::objectValue))});
  }
  return Answer::envelope(0, "", newestPage(std::move(rows), request, "create_time"));
}

Answer LessonService::deleteRecords(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::vector<std::string> ids = recordIdsOf(request.field("record_ids").value_or(""));
  if (ids.empty()) return Answer::envelope(kCourseBadRequestCode, kCourseBadRequestText, Json::nullValue);
  AppServerStore& store = server_.store();
  const bool removed = store.transaction([&] {
    for (const std::string& id : ids) {
      if (!store.execute("DELETE FROM lesson_record WHERE record_id = ? AND student_uid = ?", {id, *uid})) {
        return false;
      }
    }
    return true;
  });
  if (!removed) return Answer::text(500, "store failed");
  return Answer::envelope(0, "", Json::nullValue);
}

}  // namespace testnet
