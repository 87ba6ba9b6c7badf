// Fixture of the course tests: the account tests' fixture with the lesson
// and live-course services beside the account service on its server, a
// seeded student and two teachers, courses of every state, the interface
// in English on a device in Asia/Shanghai, and helpers that read what the
// server was sent and make course rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/LangUtil.h"
#include "app/course/CourseModel.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Json.h"
#include "testnet/appserver/LessonService.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/LocalData.h"
#include "tests/app/account/AccountTestSupport.h"

namespace coursetest {

inline constexpr const char* kStudentUid = "100001";
inline constexpr const char* kStudentToken = "token-100001";
inline constexpr const char* kOtherStudentUid = "100002";
inline constexpr const char* kOtherStudentToken = "token-100002";
inline constexpr const char* kTeacherUid = "200001";
inline constexpr const char* kTeacherToken = "token-200001";
// 2030-03-14 10:00:00 in Asia/Shanghai: ahead of the machine's clock, as
// the response cache, which dates its files by the file system, needs.
inline constexpr int64_t kNowUnixSeconds = 1899684000;

inline Json::Value parse(const std::string& text) { return plat::json::parse(text).value_or(Json::Value()); }

class CourseTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    accounttest::AccountTest::SetUp();
    clock_->setWallTime(plat::WallTime(std::chrono::seconds(kNowUnixSeconds)));
    plat::TimeZone::setDefaultTimeZone(plat::TimeZone::named("Asia/Shanghai"));
    LangUtil::setUserlanguage("en");
    std::string error;
    ASSERT_TRUE(lessons_.install(&error)) << error;
    ASSERT_TRUE(live_.install(&error)) << error;
    seed(kStudentUid, kStudentToken, R"({"nickname": "Mia", "user_type": "1"})");
    seed(kOtherStudentUid, kOtherStudentToken, R"({"nickname": "Leo", "user_type": "1"})");
    seed(kTeacherUid, kTeacherToken, R"({"nickname": "Daniel", "user_type": "2"})");
    signInAs(kStudentUid, kStudentToken);
  }
  void TearDown() override {
    plat::TimeZone::setDefaultTimeZone(std::nullopt);
    accounttest::AccountTest::TearDown();
  }
  // A seeded course of the teacher: a live course (type 1) in the state,
  // starting `startsIn` seconds from now, made `createdSeconds` after 1970.
  void seedCourse(const std::string& id, int64_t liveStatus, double startsIn, int64_t createdSeconds,
                  int64_t type = 1) {
    testnet::LocalCourse course;
    course.recordId = id;
    course.teacherUid = kTeacherUid;
    course.record = parse(R"({"nickname": "Daniel", "duration": 45, "price": 800, "original_price": 1000,
                               "unpay_price": 0, "subscribe_number": 14, "watch_number": 3,
                               "evaluate_status": 0, "subscribe_status": 0})");
    course.record["record_id"] = id;
    course.record["teacher_uid"] = kTeacherUid;
    course.record["title"] = "Course " + id;
    course.record["picture"] = "local/course/" + id + ".jpg";
    course.record["type"] = Json::Int64(type);
    course.record["live_status"] = Json::Int64(liveStatus);
    course.record["course_time"] = Json::Int64(static_cast<int64_t>((kNowUnixSeconds + startsIn) * 1000));
    course.record["create_time"] = Json::Int64(createdSeconds);
    std::string error;
    ASSERT_TRUE(testnet::LocalData(server_.store()).putCourse(course, &error)) << error;
  }
  testnet::RecordedRequest lastTo(const std::string& apiName) const {
    const auto found = requestsTo("/liveapi/" + apiName);
    return found.empty() ? testnet::RecordedRequest() : found.back();
  }
  static std::string text(const char* key) { return LangUtil::langForKey(key); }

  testnet::LessonService lessons_{server_};
  testnet::LiveCourseService live_{server_};
};

// A common row (a reservation-list row) of a live course in the state,
// starting `startsIn` seconds from now.
inline std::shared_ptr<CourseModel> liveRow(int64_t liveStatus, double startsIn, bool isTeacher = false,
                                            bool isSelf = true, int64_t subscribed = 0) {
  Json::Value dic(Json::objectValue);
  dic["record_id"] = "300001";
  dic["type"] = 1;
  dic["live_status"] = Json::Int64(liveStatus);
  dic["course_time"] = (static_cast<double>(kNowUnixSeconds) + startsIn) * 1000;
  dic["subscribe_status"] = Json::Int64(subscribed);
  dic["subscribe_number"] = 14;
  dic["watch_number"] = 3;
  dic["price"] = 800;
  dic["duration"] = 45;
  dic["course_content"] = R"({"msg": "Small talk", "image": "local/course/300001.jpg"})";
  return CourseModel::initWithCourseForType(kCourseForReservation, isTeacher, isSelf, true, dic);
}

// A one-to-one lesson row.
inline std::shared_ptr<CourseModel> lessonRow(int64_t evaluateStatus) {
  Json::Value dic(Json::objectValue);
  dic["record_id"] = "600001";
  dic["type"] = 2;
  dic["live_status"] = 2;
  dic["nickname"] = "Oliver";
  dic["price"] = 2500;
  dic["duration"] = 30;
  dic["evaluate_status"] = Json::Int64(evaluateStatus);
  dic["course_content"] = R"({"msg": "Phonics", "image": "user/image/local/course/300003.jpg"})";
  return CourseModel::initWithCourseForType(kCourseForOneToOne, false, true, true, dic);
}

}  // namespace coursetest
