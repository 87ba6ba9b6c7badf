#include "app/course/CourseMgr.h"

#include <utility>

#include "app/account/LoginMgr.h"
#include "platform/Json.h"

namespace coursemgr {
constexpr const char* kLoginUidKey = "login_uid";
constexpr const char* kLoginTokenKey = "login_token";
constexpr const char* kTargetUidKey = "target_uid";
constexpr const char* kTeacherUidKey = "teacher_uid";
constexpr const char* kCreateTimeKey = "create_time";
constexpr const char* kCourseTimeKey = "course_time";
constexpr const char* kPageSizeKey = "page_size";
constexpr const char* kCourseIdKey = "course_id";
constexpr const char* kRecordIdKey = "record_id";
constexpr const char* kRecordIdsKey = "record_ids";
constexpr const char* kLiveUrlKey = "live_url";
constexpr const char* kPlaybackUrlKey = "payback_url";
constexpr const char* kImRoomIdKey = "im_room_id";
constexpr const char* kFeedbackKey = "feedback_content";
constexpr const char* kContentKey = "content";
constexpr const char* kMsgKey = "msg";
// Course replies are never answered from the response cache; the tag
// changes nothing.
constexpr int64_t kNoCache = 0;
constexpr int kNoTag = 0;

Json::Value memberOf(const Json::Value& envelope, const char* key) {
  const Json::Value* value = plat::json::find(envelope, key);
  return value ? *value : Json::Value();
}

// A list's answer: "content" on code 0, nothing for another code.
BaseMgr::CompletionBlock listAnswer(CourseMgr::ObjectBlock completion) {
  return [completion](const Json::Value& envelope) {
    if (BaseMgr::isAccepted(envelope) && completion) completion(memberOf(envelope, kContentKey));
  };
}

// A single operation's answer: "content" on code 0, else "msg" to `faild`.
BaseMgr::CompletionBlock singleAnswer(CourseMgr::ObjectBlock completion, CourseMgr::ObjectBlock faild) {
  return [completion, faild](const Json::Value& envelope) {
    if (BaseMgr::isAccepted(envelope)) {
      if (completion) completion(memberOf(envelope, kContentKey));
    } else if (faild) {
      faild(memberOf(envelope, kMsgKey));
    }
  };
}

// A failed request's text for the caller's failure block.
BaseMgr::FaildBlock forwardError(CourseMgr::ObjectBlock faild) {
  if (!faild) return {};
  return [faild](const std::string& error) { faild(Json::Value(error)); };
}
}  // namespace coursemgr

CourseMgr& CourseMgr::sharedInstance() {
  static CourseMgr* instance = new CourseMgr();
  return *instance;
}

CourseMgr::CourseMgr() = default;

Json::Value CourseMgr::loginParams() {
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params[coursemgr::kLoginUidKey] = login.login_uid;
  params[coursemgr::kLoginTokenKey] = login.login_token;
  return params;
}

Json::Value CourseMgr::pageParams(const char* timeKey, double time, int32_t pageSize) {
  Json::Value params = loginParams();
  params[timeKey] = pagingTimeText(time);
  params[coursemgr::kPageSizeKey] = pageSizeText(pageSize);
  return params;
}

BaseMgr::RequestHandle CourseMgr::list(const char* apiName, Json::Value params, ObjectBlock completion,
                                       ObjectBlock faild) {
  return queryApiName(apiName, &params, coursemgr::kNoCache, coursemgr::kNoTag,
                      coursemgr::listAnswer(std::move(completion)), coursemgr::forwardError(std::move(faild)));
}

BaseMgr::RequestHandle CourseMgr::single(const char* apiName, Json::Value params, ObjectBlock completion,
                                         ObjectBlock faild) {
  return queryApiName(apiName, &params, coursemgr::kNoCache, coursemgr::kNoTag,
                      coursemgr::singleAnswer(completion, faild), coursemgr::forwardError(faild));
}

// ---- Paged lists ----

BaseMgr::RequestHandle CourseMgr::loadMyCourseOneToOneList(double createTime, int32_t pageSize,
                                                           ObjectBlock completion, ObjectBlock faild) {
  using namespace coursemgr;
  Json::Value params = pageParams(kCreateTimeKey, createTime, pageSize);
  params[kTargetUidKey] = params[kLoginUidKey];
  return queryHaveIdApiName(kOneToOneListApi, &params, kNoCache, kNoTag, listAnswer(std::move(completion)),
                            forwardError(std::move(faild)));
}

BaseMgr::RequestHandle CourseMgr::loadMyCourseLiveList(double createTime, int32_t pageSize, ObjectBlock completion,
                                                       ObjectBlock faild) {
  Json::Value params = pageParams(coursemgr::kCreateTimeKey, createTime, pageSize);
  params[coursemgr::kTargetUidKey] = params[coursemgr::kLoginUidKey];
  return list(kLiveRecordListApi, std::move(params), std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::loadMyUnTeachCourseList(double courseTime, int32_t pageSize,
                                                          ObjectBlock completion, ObjectBlock faild) {
  return list(kUnTeachCourseListApi, pageParams(coursemgr::kCourseTimeKey, courseTime, pageSize),
              std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::loadMyTeachCourseList(double createTime, int32_t pageSize, ObjectBlock completion,
                                                        ObjectBlock faild) {
  return list(kTeachCourseListApi, pageParams(coursemgr::kCreateTimeKey, createTime, pageSize),
              std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::loadMyReservationCourseList(double createTime, int32_t pageSize,
                                                              ObjectBlock completion, ObjectBlock faild) {
  return list(kReservationListApi, pageParams(coursemgr::kCreateTimeKey, createTime, pageSize),
              std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::loadTeacherCourse(double courseTime, int32_t pageSize, const std::string& teachId,
                                                    ObjectBlock completion, ObjectBlock faild) {
  Json::Value params = pageParams(coursemgr::kCourseTimeKey, courseTime, pageSize);
  params[coursemgr::kTeacherUidKey] = teachId;
  return list(kTeacherCourseListApi, std::move(params), std::move(completion), std::move(faild));
}

// ---- Single courses ----

BaseMgr::RequestHandle CourseMgr::getCourseInfoWithCourseID(const std::string& courseId, ObjectBlock completion,
                                                            ObjectBlock faild) {
  return getCourseInfoWithCourseID(courseId, true, std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::getCourseInfoWithCourseID(const std::string& courseId, bool wait,
                                                            ObjectBlock completion, ObjectBlock faild) {
  using namespace coursemgr;
  Json::Value params = loginParams();
  params[kCourseIdKey] = courseId;
  return queryApiName(kCourseInfoApi, &params, kNoCache, kNoTag, wait, singleAnswer(completion, faild),
                      forwardError(faild));
}

BaseMgr::RequestHandle CourseMgr::getOneToOneByCourseID(const std::string& recordId, ObjectBlock completion,
                                                        ObjectBlock faild) {
  Json::Value params = loginParams();
  params[coursemgr::kRecordIdKey] = recordId;
  return single(kOneToOneInfoApi, std::move(params), std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::startCourseWithCourseID(const std::string& courseId, const std::string& liveUrl,
                                                          const std::string& playBackUrl,
                                                          const std::string& imRoomID) {
  using namespace coursemgr;
  Json::Value params = loginParams();
  params[kCourseIdKey] = courseId;
  params[kLiveUrlKey] = liveUrl;
  params[kPlaybackUrlKey] = playBackUrl;
  params[kImRoomIdKey] = imRoomID;
  // The broadcast goes on whatever the server says; nobody waits for it.
  return queryApiName(
      kStartCourseApi, &params, kNoCache, kNoTag, [](const Json::Value&) {}, [](const std::string&) {});
}

BaseMgr::RequestHandle CourseMgr::joinInLive(const std::string& courseId, ObjectBlock completion,
                                             ObjectBlock faild) {
  Json::Value params = loginParams();
  params[coursemgr::kCourseIdKey] = courseId;
  return single(kJoinLiveApi, std::move(params), std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::reservationCourse(const std::string& courseId, ObjectBlock completion,
                                                    ObjectBlock faild) {
  Json::Value params = loginParams();
  params[coursemgr::kCourseIdKey] = courseId;
  return single(kReserveCourseApi, std::move(params), std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::cancelReservationCourse(const std::string& courseId, ObjectBlock completion,
                                                          ObjectBlock faild) {
  Json::Value params = loginParams();
  params[coursemgr::kCourseIdKey] = courseId;
  return single(kCancelReservationApi, std::move(params), std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::delOneToOneCourse(const std::string& recordIds, ObjectBlock completion,
                                                    ObjectBlock faild) {
  Json::Value params = loginParams();
  params[coursemgr::kRecordIdsKey] = recordIds;
  return single(kDeleteOneToOneApi, std::move(params), std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::delLiveCourse(const std::string& recordIds, ObjectBlock completion,
                                                ObjectBlock faild) {
  Json::Value params = loginParams();
  params[coursemgr::kRecordIdsKey] = recordIds;
  return single(kDeleteLiveRecordApi, std::move(params), std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle CourseMgr::feekbackCourse(const std::string& courseId, const std::string& content,
                                                 ObjectBlock completion, ObjectBlock faild) {
  Json::Value params = loginParams();
  params[coursemgr::kCourseIdKey] = courseId;
  params[coursemgr::kFeedbackKey] = content;
  return single(kCourseFeedbackApi, std::move(params), std::move(completion), std::move(faild));
}
