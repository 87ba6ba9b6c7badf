#include "testnet/appserver/LessonService.h"

#include <utility>

#include "platform/Json.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

namespace {

constexpr const char* kLessonApi = "/liveapi/";
constexpr const char* kLessonModule = "lesson";
constexpr int kLessonSchemaVersion = 1;
constexpr const char* kLessonMarks = "lesson_seeded";
constexpr const char* kEvaluationModule = "lesson_evaluation";
constexpr int kEvaluationSchemaVersion = 1;
constexpr const char* kEvaluationMarks = "lesson_evaluation_seeded";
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
  return true;
}

bool LessonService::putRecord(const LessonRecord& record, std::string* error) {
  return server_.store().execute(
      "INSERT OR REPLACE INTO lesson_record (record_id, student_uid, teacher_uid, create_time, record) "
      "VALUES (?, ?, ?, ?, ?)",
      {record.recordId, record.studentUid, record.teacherUid, Json::Int64(record.createTimeMs),
       plat::json::write(record.record, plat::json::Style::kCompact)},
      error);
}

bool LessonService::seedRecords(const Json::Value& records, std::string* error) {
  if (!records.isArray()) {
    *error = "the lessons are no array";
    return false;
  }
  std::vector<LessonRecord> lessons;
  for (Json::ArrayIndex i = 0; i < records.size(); ++i) {
    LessonRecord lesson;
    if (!lessonOf(records[i], &lesson)) {
      *error = "lesson " + std::to_string(i) +
               ": needs record_id, student_uid, teacher_uid and a whole create_time in milliseconds";
      return false;
    }
    lessons.push_back(std::move(lesson));
  }
  for (const LessonRecord& lesson : lessons) {
    if (!seedOnce(server_.store(), kLessonMarks, lesson.recordId, [&] { return putRecord(lesson, error); })) {
      if (error->empty()) *error = "the store failed seeding lesson " + lesson.recordId;
      return false;
    }
  }
  return true;
}

bool LessonService::seedEvaluations(const Json::Value& evaluations, std::string* error) {
  if (!evaluations.isArray()) {
    *error = "the evaluations are no array";
    return false;
  }
  std::vector<LessonEvaluation> all;
  for (Json::ArrayIndex i = 0; i < evaluations.size(); ++i) {
    LessonEvaluation evaluation;
    if (!evaluationOf(evaluations[i], &evaluation)) {
      *error = "evaluation " + std::to_string(i) +
               ": needs single_record_id, from_uid, to_uid and a whole create_time in milliseconds";
      return false;
    }
    all.push_back(std::move(evaluation));
  }
  for (const LessonEvaluation& e : all) {
    const bool seeded = seedOnce(server_.store(), kEvaluationMarks, e.recordId + "/" + e.fromUid, [&] {
      return server_.store().execute(
          "INSERT OR REPLACE INTO lesson_evaluation (record_id, from_uid, to_uid, create_time, item) "
          "VALUES (?, ?, ?, ?, ?)",
          {e.recordId, e.fromUid, e.toUid, Json::Int64(e.createTimeMs),
           plat::json::write(e.item, plat::json::Style::kCompact)},
          error);
    });
    if (!seeded) {
      if (error->empty()) *error = "the store failed seeding the evaluation of " + e.recordId;
      return false;
    }
  }
  return true;
}

bool LessonService::seedFromFile(const std::string& path, std::string* error) {
  Json::Value document;
  if (!readSeedFile(path, &document, error)) return false;
  std::string why;
  if (seedRecords(document["lessons"], &why) &&
      (!document.isMember("evaluations") || seedEvaluations(document["evaluations"], &why))) {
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
  std::vector<TimedRow> rows;
  for (const LessonRecord& lesson : recordsOf(*uid)) rows.push_back({lesson.createTimeMs, courseRow(lesson.record)});
  return Answer::envelope(0, "", newestPage(std::move(rows), request, "create_time"));
}

Answer LessonService::recordInfo(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::string id = request.field("record_id").value_or("");
  const auto found = query("WHERE record_id = ? AND (student_uid = ? OR teacher_uid = ?)", {id, *uid, *uid});
  if (found.empty()) return Answer::envelope(kCourseNotFoundCode, kCourseNotFoundText, Json::nullValue);
  return Answer::envelope(0, "", courseRow(found.front().record));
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
