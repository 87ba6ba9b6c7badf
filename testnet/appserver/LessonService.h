// LessonService: the one-to-one lesson requests of the loopback application
// server, over lesson records of its own (store module "lesson"): a
// student's lesson list ("singlelive/record/studyList", newest first, paged
// by "create_time"), one record ("singlelive/record/getInfo", for its
// student or teacher), deletion ("singlelive/record/delete", the
// signed-in student's records among "record_ids"), and the evaluations a
// user received for lessons ("singlelive/evaluate/loadList", newest first,
// paged by "create_time"; store module "lesson_evaluation"). A record is a course
// dictionary (a lesson of `type` 2 with its price, unpaid amount,
// evaluation and the teacher's name) with the post text "course_content"
// its rows carry. Every request must carry a valid sign-in (else 208); the
// refusals are CourseAnswers.h's. Seeded records come through the record
// of seeded entries (SeedRecord.h: a deleted one stays deleted). Install it on the server like AccountService, after
// any answer of the same path that it replaces; answers run on the
// server's threads. The lesson issues add their requests here.
//
// A call for a lesson: "/singlelive/record/invite" (the signed-in student
// calls "teacher_uid"; a new "room_id", "unpay_money" 0, and the notice
// "201" to the teacher), "/singlelive/record/agreeInvite" and
// "/singlelive/record/refuseInvite" (the signed-in teacher answers the
// student's open call: "203" with a new "record_id", or "202", to the
// student), "/singlelive/record/cancelInvite" (either party ends the open
// call of "room_id": "204" with the student's "uid" and the "room_id" to the
// teacher), and "im/notify" (its "content" to "to_uid"). The application
// names the lesson paths with a leading "/", so they arrive below
// "/liveapi//". Notices are texts {"tag", "msg"} (the "msg" a JSON text) for
// an IM identifier, handed to the notice sender (none set: dropped).
//
// A lesson's end: "/singlelive/record/stop" (either party of an agreed call
// ends it by "record_id"): "duration" is the whole minutes since the
// agreement (at least one), "original_price" and "total_price" the minutes
// times the teacher's "singlelive_unit_price" (fen; no discounts here),
// "unpay_price" what the student's available balance did not cover. The
// covered part leaves the student's balance once (the ledger's reference
// "lesson:" and the record id), the figures are kept with the record (the
// lesson list and "singlelive/record/getInfo" show it) and the other party
// gets "205" with them. A second stop answers the kept figures and sends
// nothing. "singlelive/evaluate/submit" keeps a party's evaluation of an
// ended lesson ("single_record_id", "star" 1 to 5, "tagStr") for the other
// party, once per party (a later one replaces it).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServer;
struct Answer;
struct RecordedRequest;

// One lesson record: its id, student and teacher, the time it was made
// (milliseconds) and the dictionary the server sends.
struct LessonRecord {
  std::string recordId;
  std::string studentUid;
  std::string teacherUid;
  int64_t createTimeMs = 0;
  Json::Value record = Json::Value(Json::objectValue);
};

// One evaluation of a lesson: the lesson record, who gave it and who
// received it, when (milliseconds) and the item the list sends ("from_uid",
// "star", "tag", "create_time", "single_record_id").
struct LessonEvaluation {
  std::string recordId;
  std::string fromUid;
  std::string toUid;
  int64_t createTimeMs = 0;
  Json::Value item = Json::Value(Json::objectValue);
};

class LessonService {
 public:
  explicit LessonService(AppServer& server) : server_(server) {}

  // Creates the tables and adds the routes (signed).
  bool install(std::string* error);

  // Adds or replaces a record.
  bool putRecord(const LessonRecord& record, std::string* error);
  // The seeded records: an array of dictionaries, each with "record_id",
  // "student_uid", "teacher_uid" and a whole "create_time" in
  // milliseconds, through the record of seeded entries (SeedRecord.h; the
  // times as their file moved them, `shiftMs`): each once, written again
  // or dropped with its seed where nobody changed it since (a deleted or
  // evaluated record stays so). The whole array is checked before
  // anything is written.
  bool seedRecords(const Json::Value& records, std::string* error, int64_t shiftMs = 0);
  // The seeded evaluations: an array of items, each with
  // "single_record_id", "from_uid", "to_uid" and a whole "create_time",
  // as the records are seeded.
  bool seedEvaluations(const Json::Value& evaluations, std::string* error, int64_t shiftMs = 0);
  // The same from a file {"lessons": [...], "evaluations": [...]}
  // (other members are notes; the evaluations may be left out).
  bool seedFromFile(const std::string& path, std::string* error);
  // The student's records, newest first.
  std::vector<LessonRecord> recordsOf(const std::string& studentUid);

  // Receives every notice: the receiver's IM identifier and the text.
  using NoticeSender = std::function<void(const std::string& toIdentifier, const std::string& text)>;
  void setNoticeSender(NoticeSender sender);

  // The answers, for tests that wrap a route.
  Answer studyList(const RecordedRequest& request);
  Answer recordInfo(const RecordedRequest& request);
  Answer deleteRecords(const RecordedRequest& request);
  Answer evaluationList(const RecordedRequest& request);
  Answer invite(const RecordedRequest& request);
  Answer agreeInvite(const RecordedRequest& request);
  Answer refuseInvite(const RecordedRequest& request);
  Answer cancelInvite(const RecordedRequest& request);
  Answer notify(const RecordedRequest& request);
  Answer stop(const RecordedRequest& request);
  Answer submitEvaluation(const RecordedRequest& request);

  // What the lesson's end came to (the stop's "content").
  struct LessonEnd {
    int64_t duration = 0;
    int64_t originalPrice = 0;
    int64_t totalPrice = 0;
    int64_t unpayPrice = 0;
  };
  // The figures of an ended lesson; none while it runs or is unknown.
  std::optional<LessonEnd> endOf(const std::string& recordId);
  // The clock of agreements and stops (milliseconds since 1970); tests
  // set their own.
  void setClockForTesting(std::function<int64_t()> nowMs);

 private:
  std::vector<LessonRecord> query(const std::string& sql, const std::vector<Json::Value>& params);

  // The answer of a teacher to the open call of "student_uid".
  Answer answerInvite(const RecordedRequest& request, bool agree);
  // Hands {"tag", "msg"} to the sender for the account of `toUid`.
  void sendNotice(const std::string& toUid, const std::string& tag, const Json::Value& msg);

  int64_t nowMs();

  AppServer& server_;
  std::mutex clockMutex_;
  std::function<int64_t()> clock_;
  std::mutex senderMutex_;
  NoticeSender sender_;
};

}  // namespace testnet
