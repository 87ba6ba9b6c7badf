// LiveCourseService: the live-course requests of the loopback application
// server, over the seeded courses (LocalData) and tables of its own (store
// module "livecourse"): each user's reservations of live courses still to
// begin ("multilive/course/subscribeList", "subscribe",
// "cancelSubscribe"), each user's live-class records ("v2/multilive/record/
// list", "v2/multilive/record/delete", and "multilive/record/join", which
// records the class joined), one course ("multilive/course/getInfo"), a
// teacher's courses ("multilive/course/teacherCourseList", and the signed-in
// teacher's "multilive/course/unfinishTeachList" and "account/teach/list"),
// the teacher's start of a course ("multilive/course/start", which the
// local set, having no broadcast, only accepts) and course feedback
// ("multilive/course/submitFeedback", kept), the signed-in user's
// watched sections of a course ("v2/multilive/record/sectionRecordList",
// store module "livesection", seeded) and a finished course's bill
// ("v2/multilive/course/getBills" from the money ledger's bills of the
// course, those whose face names it as "order_id": type 1 the teacher's
// income of it, type 2 what the viewer paid for it (the live lesson, its
// gifts, rewards, barrages, a playback), each with its unpaid part and,
// for a viewer, the undiscounted price). Rows are course dictionaries
// with "course_content" (CourseAnswers.h), times in milliseconds; a
// course's "subscribe_number" counts its seeded figure and the
// reservations held here, and "subscribe_status" is the asking user's.
// Lists go newest first, paged by their time field. Every request must
// carry a valid sign-in (else 208); the refusals are CourseAnswers.h's.
// Seeded reservations and records come once (seedFromFile: what a user
// cancels or deletes stays so). Install it on the server like AccountService, after
// the seeded courses and any answer of the same path that it replaces;
// answers run on the server's threads. The live-room issues add their
// requests here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServer;
class AppServerStore;
struct Answer;
struct LocalCourse;
struct RecordedRequest;

class LiveCourseService {
 public:
  explicit LiveCourseService(AppServer& server) : server_(server) {}

  // Creates the tables and adds the routes (signed).
  bool install(std::string* error);

  // The user holds a reservation of the seeded live course; false when
  // there is no such live course or the store fails.
  bool addReservation(const std::string& uid, const std::string& courseId, std::string* error);
  // The user's reserved course ids, most recent reservation first (none
  // in a store without the service's tables).
  std::vector<std::string> reservationsOf(const std::string& uid);
  static std::vector<std::string> reservationsIn(AppServerStore& store, const std::string& uid);
  // A live-class record of the user: a course dictionary with "record_id"
  // and a whole "create_time" in milliseconds.
  bool addRecord(const std::string& uid, const Json::Value& record, std::string* error);
  // The user's record of a class: "price" (and "original_price") the
  // course fees paid in it, "duration" the minutes counted, both raised by
  // `fen` and `minutes`; made as a join makes it when there is none. For a
  // live class's minute report (LiveRoomService), inside its charge's
  // transaction.
  bool raiseRecord(const std::string& uid, const LocalCourse& course, int64_t fen, int64_t minutes, std::string* error);
  // The references of a viewer's live-lesson bill of a class and of the
  // teacher's income of it, which the class's minutes grow.
  static std::string lessonBillReference(const std::string& courseId, const std::string& uid);
  static std::string lessonIncomeReference(const std::string& courseId, const std::string& uid);
  // The seed: {"reservations": [{"uid", "course_id"}], "records": [{"uid",
  // ...record}], "sections": [{"uid", ...section}]} (other members are
  // notes), through the record of seeded entries (SeedRecord.h): each
  // entry once (a reservation cancelled or a record deleted stays so), a
  // record or section the seed changed or dropped written again or taken
  // out where nobody changed it since (a reservation the seed drops
  // stays: it reads as one the user made). The whole file is checked
  // before anything is written. A record an earlier build's join copied
  // from its course (the course's price and length, no bill of the class
  // behind them) is set to nothing paid or watched.
  bool seedFromFile(const std::string& path, std::string* error);
  // A stretch of a live course that the user watched: {"course_id",
  // "record_section_id", "duration" (minutes), "join_time", "quit_time",
  // "latest_report_time" (ms since 1970)}.
  bool addSection(const std::string& uid, const Json::Value& section, std::string* error);

  // The answers, for tests that wrap a route.
  Answer reservationList(const RecordedRequest& request);
  Answer reserve(const RecordedRequest& request);
  Answer cancelReservation(const RecordedRequest& request);
  Answer recordList(const RecordedRequest& request);
  Answer deleteRecords(const RecordedRequest& request);
  Answer joinCourse(const RecordedRequest& request);
  Answer courseInfo(const RecordedRequest& request);
  Answer teacherCourses(const RecordedRequest& request);
  Answer unfinishedTeachCourses(const RecordedRequest& request);
  Answer taughtCourses(const RecordedRequest& request);
  Answer startCourse(const RecordedRequest& request);
  Answer feedback(const RecordedRequest& request);
  // The signed-in user's watched sections of the course, earliest first.
  Answer sectionRecordList(const RecordedRequest& request);
  Answer bills(const RecordedRequest& request);

  // A stream address as course answers carry it: DES-enciphered under the
  // build's signing secret, upper-case hexadecimal (empty stays empty).
  static std::string encipherAddress(const std::string& plain);
  // The row's "live_url" and each "play_url" of its "playback_url" list
  // enciphered so.
  static void encipherAddresses(Json::Value& row);

  // The row's "live_url" and each "play_url" of its "playback_url" list
  // that is a path of the local content's videos ("user/video/" below the
  // resource base) made the server's whole address of that file: the
  // local set serves a live course's stream and a recording's files so.
  void resolveVideoFiles(Json::Value& row) const;

  // A seeded live course by id, and as the asking user sees it (its stream
  // addresses enciphered).
  std::optional<LocalCourse> liveCourse(const std::string& courseId);
  Json::Value rowFor(const LocalCourse& course, const std::string& uid);

 private:
  bool clearCopiedRecords(std::string* error);
  // A record of the class as a join makes it: the course, nothing paid or
  // watched yet.
  static Json::Value newRecord(const LocalCourse& course);
  std::optional<Json::Value> recordOf(const std::string& uid, const std::string& recordId);
  // The teacher's live courses that `take` admits, as rows timed by
  // `timeKey` ("course_time" or "create_time").
  Json::Value teacherPage(const std::string& teacherUid, const RecordedRequest& request, const char* timeKey,
                          bool (*take)(const Json::Value& record), const std::string& viewer);

  AppServer& server_;
};

}  // namespace testnet
