// CourseMgr: the course requests to the application server: the signed-in
// user's one-to-one lesson records, live-class records and reservations, a
// teacher's courses still to give and given, one course's information, one
// lesson record, starting and joining a live course, reserving and
// cancelling a reservation, deleting lesson and live-class records, and a
// course's feedback. It keeps no course data: each operation sends the
// login fields of the stored sign-in and its own parameters (signed GET,
// never from the response cache) and unwraps the reply envelope itself:
// - paged lists: code 0 hands "content" to the completion block; any other
//   code calls neither block; a failed request calls the failure block
//   with its text;
// - single-course operations: code 0 hands "content" to the completion
//   block; another code hands the failure block the value of "msg"; a
//   failed request its text;
// - code 208 reaches no block: the request layer signs the user out.
// Paging times are sent "%.0f" (0 as -1), page sizes "%d" (0 as 8).
// Process-wide; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <json/value.h>

#include "app/core/CommonBusinessMgr.h"

inline constexpr const char* kOneToOneListApi = "singlelive/record/studyList";
inline constexpr const char* kLiveRecordListApi = "v2/multilive/record/list";
inline constexpr const char* kUnTeachCourseListApi = "multilive/course/unfinishTeachList";
inline constexpr const char* kTeachCourseListApi = "account/teach/list";
inline constexpr const char* kReservationListApi = "multilive/course/subscribeList";
inline constexpr const char* kTeacherCourseListApi = "multilive/course/teacherCourseList";
inline constexpr const char* kCourseInfoApi = "multilive/course/getInfo";
inline constexpr const char* kOneToOneInfoApi = "singlelive/record/getInfo";
inline constexpr const char* kStartCourseApi = "multilive/course/start";
inline constexpr const char* kJoinLiveApi = "multilive/record/join";
inline constexpr const char* kReserveCourseApi = "multilive/course/subscribe";
inline constexpr const char* kCancelReservationApi = "multilive/course/cancelSubscribe";
inline constexpr const char* kDeleteOneToOneApi = "singlelive/record/delete";
inline constexpr const char* kDeleteLiveRecordApi = "v2/multilive/record/delete";
inline constexpr const char* kCourseFeedbackApi = "multilive/course/submitFeedback";

class CourseMgr : public CommonBusinessMgr {
 public:
  // "content" on success; "msg" (or a failed request's text) on failure.
  using ObjectBlock = std::function<void(const Json::Value& object)>;

  static CourseMgr& sharedInstance();

  // Created empty; no operation reads or fills it.
  Json::Value& courseDic() { return courseDic_; }

  // ---- Paged lists: (paging time, page size, blocks) ----
  // "target_uid" the signed-in user, "create_time"; sends the stored login
  // fields whether or not a user is signed in.
  RequestHandle loadMyCourseOneToOneList(double createTime, int32_t pageSize, ObjectBlock completion,
                                         ObjectBlock faild);
  // "target_uid" the signed-in user, "create_time".
  RequestHandle loadMyCourseLiveList(double createTime, int32_t pageSize, ObjectBlock completion,
                                     ObjectBlock faild);
  // "course_time".
  RequestHandle loadMyUnTeachCourseList(double courseTime, int32_t pageSize, ObjectBlock completion,
                                        ObjectBlock faild);
  // "create_time".
  RequestHandle loadMyTeachCourseList(double createTime, int32_t pageSize, ObjectBlock completion,
                                      ObjectBlock faild);
  // "create_time".
  RequestHandle loadMyReservationCourseList(double createTime, int32_t pageSize, ObjectBlock completion,
                                            ObjectBlock faild);
  // "teacher_uid" the teacher, "course_time".
  RequestHandle loadTeacherCourse(double courseTime, int32_t pageSize, const std::string& teachId,
                                  ObjectBlock completion, ObjectBlock faild);

  // ---- Single courses ----
  // "course_id"; the form without `wait` shows the progress overlay while
  // the request runs. A refusal hands `faild` its "msg".
  RequestHandle getCourseInfoWithCourseID(const std::string& courseId, ObjectBlock completion, ObjectBlock faild);
  RequestHandle getCourseInfoWithCourseID(const std::string& courseId, bool wait, ObjectBlock completion,
                                          ObjectBlock faild);
  // "record_id": one lesson record.
  RequestHandle getOneToOneByCourseID(const std::string& recordId, ObjectBlock completion, ObjectBlock faild);
  // "course_id", "live_url", "payback_url", "im_room_id"; the answer is not
  // reported.
  RequestHandle startCourseWithCourseID(const std::string& courseId, const std::string& liveUrl,
                                        const std::string& playBackUrl, const std::string& imRoomID);
  // "course_id".
  RequestHandle joinInLive(const std::string& courseId, ObjectBlock completion, ObjectBlock faild);
  RequestHandle reservationCourse(const std::string& courseId, ObjectBlock completion, ObjectBlock faild);
  RequestHandle cancelReservationCourse(const std::string& courseId, ObjectBlock completion, ObjectBlock faild);
  // "record_ids": the text as given (ids each followed by a comma).
  RequestHandle delOneToOneCourse(const std::string& recordIds, ObjectBlock completion, ObjectBlock faild);
  RequestHandle delLiveCourse(const std::string& recordIds, ObjectBlock completion, ObjectBlock faild);
  // "course_id", "feedback_content".
  RequestHandle feekbackCourse(const std::string& courseId, const std::string& content, ObjectBlock completion,
                               ObjectBlock faild);

 private:
  CourseMgr();
  // The stored sign-in's "login_uid" and "login_token".
  static Json::Value loginParams();
  static Json::Value pageParams(const char* timeKey, double time, int32_t pageSize);
  RequestHandle list(const char* apiName, Json::Value params, ObjectBlock completion, ObjectBlock faild);
  RequestHandle single(const char* apiName, Json::Value params, ObjectBlock completion, ObjectBlock faild);

  Json::Value courseDic_{Json::objectValue};
};
