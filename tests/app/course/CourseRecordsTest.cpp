// The course records: the common and teach readings of a course dictionary
// (times, absent and null values, numbers and texts in each other's form,
// the post in "course_content" and the picture address made of it), the
// flat row records and the live course's extension.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/AppServerMgr.h"
#include "app/core/ModelUtils.h"
#include "app/course/CourseExtModel.h"
#include "app/course/CourseModel.h"
#include "app/course/CourseRowModels.h"
#include "platform/Json.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace courserecordstest {

Json::Value parsed(const std::string& text) { return plat::json::parse(text).value_or(Json::Value()); }

class CourseRecordsTest : public apptest::ClientTest {
 protected:
  static std::string base() { return AppServerMgr::sharedInstance().getResUrl(); }
};

enum class Reading { kCommon, kTeach };

struct ReadingCase {
  const char* what;
  Reading reading;
  const char* dic;
  std::function<void(const CourseModel&)> expect;
};

TEST_F(CourseRecordsTest, ReadingsOfACourseDictionary) {
  ASSERT_FALSE(base().empty());
  const std::string res = base();
  const std::vector<ReadingCase> cases = {
      {"the common reading turns milliseconds into seconds, fractions kept", Reading::kCommon,
       R"({"course_time": 1801386000123, "create_time": 1798761600000})",
       [](const CourseModel& m) {
         EXPECT_DOUBLE_EQ(m.course_time, 1801386000.123);
         EXPECT_DOUBLE_EQ(m.create_time, 1798761600000.0) << "create_time stays as sent";
       }},
      {"the teach reading keeps the time as sent", Reading::kTeach,
       R"({"course_time": 1801386000123, "create_time": 1798761600000})",
       [](const CourseModel& m) {
         EXPECT_DOUBLE_EQ(m.course_time, 1801386000123.0);
         EXPECT_DOUBLE_EQ(m.create_time, 1798761600000.0);
       }},
      {"no subscribe_status gives 0, a null nickname the empty text", Reading::kCommon,
       R"({"nickname": null, "live_status": 0})",
       [](const CourseModel& m) {
         EXPECT_EQ(m.subscribe_status, 0);
         EXPECT_EQ(m.nickname, "");
         EXPECT_FALSE(m.isReserved());
       }},
      {"numbers sent as text read as their numbers, numbers in text fields as decimal text", Reading::kCommon,
       R"({"price": "800", "duration": "45.5", "live_status": "1", "subscribe_status": "1",
           "record_id": 300001, "teacher_uid": 200001, "nickname": 7, "unpay_price": "500"})",
       [](const CourseModel& m) {
         EXPECT_FLOAT_EQ(m.price, 800);
         EXPECT_FLOAT_EQ(m.duration, 45.5f);
         EXPECT_EQ(m.live_status, 1);
         EXPECT_EQ(m.subscribe_status, 1);
         EXPECT_EQ(m.record_id, "300001");
         EXPECT_EQ(m.teacher_uid, "200001");
         EXPECT_EQ(m.nickname, "7");
         EXPECT_FLOAT_EQ(m.unpay_price, 500);
       }},
      {"type 1: the resource base, user/image/ and the post's image; its msg the title", Reading::kCommon,
       R"({"type": 1, "title": "old", "picture": "old.jpg",
           "course_content": "{\"msg\": \"Small talk\", \"image\": \"local/course/300001.jpg\"}"})",
       [res](const CourseModel& m) {
         EXPECT_EQ(m.picture, res + "user/image/local/course/300001.jpg");
         EXPECT_EQ(m.title, "Small talk");
       }},
      {"type 2: the resource base and the image", Reading::kCommon,
       R"({"type": 2, "course_content": "{\"msg\": \"Phonics\", \"image\": \"user/image/a.jpg\"}"})",
       [res](const CourseModel& m) {
         EXPECT_EQ(m.picture, res + "user/image/a.jpg");
         EXPECT_EQ(m.title, "Phonics");
       }},
      {"type 5: the image alone", Reading::kCommon,
       R"({"type": 5, "course_content": "{\"msg\": \"Cafe\", \"image\": \"a.jpg\"}"})",
       [](const CourseModel& m) {
         EXPECT_EQ(m.picture, "a.jpg");
         EXPECT_EQ(m.title, "Cafe");
       }},
      {"a post without an image leaves the picture empty, no base in front", Reading::kCommon,
       R"({"type": 1, "course_content": "{\"msg\": \"No picture\"}"})",
       [](const CourseModel& m) {
         EXPECT_EQ(m.picture, "");
         EXPECT_EQ(m.title, "No picture");
       }},
      {"an empty course_content empties title and picture", Reading::kCommon,
       R"({"type": 1, "title": "Said", "picture": "said.jpg", "course_content": ""})",
       [](const CourseModel& m) {
         EXPECT_EQ(m.title, "");
         EXPECT_EQ(m.picture, "");
       }},
      {"a course_content that is no object empties them too", Reading::kCommon,
       R"({"type": 2, "title": "Said", "picture": "said.jpg", "course_content": "[\"a.jpg\"]"})",
       [](const CourseModel& m) {
         EXPECT_EQ(m.title, "");
         EXPECT_EQ(m.picture, "");
       }},
      {"the teach reading keeps title and picture as sent and skips what it does not read", Reading::kTeach,
       R"({"type": 1, "title": "Said", "picture": "said.jpg", "subscribe_status": 1, "teacher_uid": "200001",
           "watch_number": "9", "course_content": "{\"msg\": \"Other\", \"image\": \"other.jpg\"}"})",
       [](const CourseModel& m) {
         EXPECT_EQ(m.title, "Said");
         EXPECT_EQ(m.picture, "said.jpg");
         EXPECT_EQ(m.subscribe_status, 0);
         EXPECT_EQ(m.teacher_uid, "");
         EXPECT_EQ(m.course_content, "");
         EXPECT_EQ(m.watch_number, 9);
       }},
      {"a dictionary that is no dictionary reads as nothing", Reading::kCommon, R"(["course_time", 5])",
       [](const CourseModel& m) {
         EXPECT_EQ(m.course_time, 0);
         EXPECT_EQ(m.record_id, "");
         EXPECT_EQ(m.title, "");
       }},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Json::Value dic = parsed(c.dic);
    const CourseModel::Ptr model = c.reading == Reading::kCommon
                                       ? CourseModel::initWithCourseForType(kCourseForReservation, false, true, true, dic)
                                       : CourseModel::initForMyYuYue(false, true, dic);
    ASSERT_TRUE(model);
    c.expect(*model);
  }
}

TEST_F(CourseRecordsTest, InitialisersSetTheirCourseTypesAndFlags) {
  const Json::Value dic = parsed(R"({"record_id": "300001", "course_time": 2000})");
  struct Made {
    const char* what;
    CourseModel::Ptr model;
    int32_t courseFor;
    bool isTeacher, isSelf, isCommon;
    double courseTime;
  };
  CourseModel filled;
  filled.courseFor = 9;
  const std::vector<Made> made = {
      {"a list's row", CourseModel::initWithCourseForType(kCourseForOneToOne, false, true, true, dic),
       kCourseForOneToOne, false, true, true, 2},
      {"a live-class record", CourseModel::initWithCourseForType(kCourseForLiveRecord, true, false, true, dic),
       kCourseForLiveRecord, true, false, true, 2},
      {"every flag 0", CourseModel::init(42, dic), kCourseForAny, false, false, false, 2},
      {"taught", CourseModel::initForTeach(true, true, dic), kCourseForTeach, true, true, false, 2000},
      {"my reservations", CourseModel::initForMyYuYue(false, true, dic), kCourseForReservation, false, true,
       false, 2000},
      {"untaught reads nothing", CourseModel::initForUnTeach(true, true, dic), kCourseForAny, false, false, false,
       0},
  };
  for (const Made& m : made) {
    SCOPED_TRACE(m.what);
    ASSERT_TRUE(m.model);
    EXPECT_EQ(m.model->courseFor, m.courseFor);
    EXPECT_EQ(m.model->isTeacher, m.isTeacher);
    EXPECT_EQ(m.model->isSelf, m.isSelf);
    EXPECT_EQ(m.model->isCommon, m.isCommon);
    EXPECT_EQ(m.model->courseOpt, 0);
    EXPECT_DOUBLE_EQ(m.model->course_time, m.courseTime);
  }
  // The common reading fills the record it is given and keeps its flags.
  CourseModel& same = CourseModel::initForCommon(filled, dic);
  EXPECT_EQ(&same, &filled);
  EXPECT_EQ(filled.record_id, "300001");
  EXPECT_EQ(filled.courseFor, 9);
}

TEST_F(CourseRecordsTest, FlatRowsReadEveryFieldAsSentAndMissingOnesAsEmpty) {
  const Json::Value dic = parsed(R"({"course_id": 300001, "course_time": 1801386000000, "course_charge": "800",
                                     "live_status": 1, "nickname": null, "record_id": "r1", "type": "2",
                                     "begin_time": 1700000000000, "total_price": 2500})");
  const auto untaught = UnTeachCourseCellModel::initWithDic(dic);
  EXPECT_EQ(untaught.course_id, "300001");
  EXPECT_DOUBLE_EQ(untaught.course_time, 1801386000000.0) << "no time is converted";
  EXPECT_FLOAT_EQ(untaught.course_charge, 800);
  EXPECT_EQ(untaught.live_status, 1);
  EXPECT_EQ(untaught.nickname, "");
  EXPECT_EQ(untaught.room_id, "");
  EXPECT_EQ(untaught.subscribe_number, 0);
  const auto reservation = ReservationCourseCellModel::initWithDic(dic);
  EXPECT_EQ(reservation.course_id, "300001");
  EXPECT_DOUBLE_EQ(reservation.course_time, 1801386000000.0);
  EXPECT_FLOAT_EQ(reservation.course_charge, 800);
  const auto taught = TeachCourseCellModel::initWithDic(dic);
  EXPECT_EQ(taught.record_id, "r1");
  EXPECT_EQ(taught.course_id, "300001");
  EXPECT_EQ(taught.type, 2);
  EXPECT_EQ(taught.title, "");
  EXPECT_FLOAT_EQ(taught.price, 0);
  const auto lesson = CourseCellModel::initWithDic(dic);
  EXPECT_DOUBLE_EQ(lesson.begin_time, 1700000000000.0);
  EXPECT_FLOAT_EQ(lesson.total_price, 2500);
  EXPECT_DOUBLE_EQ(lesson.end_time, 0);
  EXPECT_EQ(lesson.teacher_avatar, "");
}

TEST_F(CourseRecordsTest, TheLiveCourseExtensionReadsAndWritesItsTwoKeys) {
  CourseExtModel ext;
  ModelUtils::setAttributes(ext, parsed(R"({"wb_status": 1, "wb_bg_url": "wb/bg.png", "other": 3})"));
  EXPECT_EQ(ext.wb_status, 1);
  EXPECT_EQ(ext.wb_bg_url, "wb/bg.png");
  const Json::Value back = ModelUtils::getAttr(ext);
  EXPECT_EQ(back["wb_status"].asInt(), 1);
  EXPECT_EQ(back["wb_bg_url"].asString(), "wb/bg.png");
  EXPECT_FALSE(back.isMember("other"));
}

}  // namespace courserecordstest
