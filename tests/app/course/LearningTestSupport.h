// Fixture of the learning-record tests: the course tests' fixture with a
// key window, a finger and a navigation stack, and helpers that seed the
// signed-in student's lesson records and evaluations and make the
// dictionaries the lists send.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/Json.h"
#include "testnet/appserver/LessonService.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/course/CourseTestSupport.h"

namespace learningtest {

// A lesson record of the student with the teacher, made `createdMs`.
inline Json::Value lessonDic(const std::string& id, int64_t createdMs, double unpaid = 0, int64_t evaluated = 0,
                             double original = 0) {
  Json::Value dic(Json::objectValue);
  dic["record_id"] = id;
  dic["student_uid"] = coursetest::kStudentUid;
  dic["teacher_uid"] = coursetest::kTeacherUid;
  dic["nickname"] = "Daniel";
  dic["title"] = "Lesson " + id;
  dic["type"] = 2;
  dic["live_status"] = 2;
  dic["create_time"] = Json::Int64(createdMs);
  dic["course_time"] = Json::Int64(createdMs);
  dic["duration"] = 30;
  dic["price"] = 1000;
  dic["total_price"] = 1000;
  dic["original_price"] = original;
  dic["unpay_price"] = unpaid;
  dic["picture"] = "local/course/300003.jpg";
  dic["evaluate_status"] = Json::Int64(evaluated);
  return dic;
}

class LearningTest : public apptest::WindowedTest<coursetest::CourseTest> {
 protected:
  void putLesson(const Json::Value& dic) {
    testnet::LessonRecord record;
    record.recordId = dic["record_id"].asString();
    record.studentUid = dic["student_uid"].asString();
    record.teacherUid = dic["teacher_uid"].asString();
    record.createTimeMs = dic["create_time"].asInt64();
    record.record = dic;
    std::string error;
    ASSERT_TRUE(lessons_.putRecord(record, &error)) << error;
  }
  // `count` lessons, the newest made at `newestMs`, one minute apart.
  void putLessons(int count, int64_t newestMs = 1799496000000) {
    for (int i = 0; i < count; ++i) putLesson(lessonDic(std::to_string(610000 + i), newestMs - 60000LL * i));
  }
  static std::string kesa(const char* key) { return LangUtil::langForKey(key, "varsk"); }
};

}  // namespace learningtest
