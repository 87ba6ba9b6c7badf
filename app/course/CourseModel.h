// CourseModel: the row of every course list (reservations, one-to-one
// lesson records, live-class records) as read from the application server's
// course dictionaries, with the list's view of the row: the kind of list
// that made it (`courseFor`), whether the viewer is its teacher, whether it
// is the viewer's own row, whether the common course cell shows it, and the
// operation its action button stands for (`courseOpt`, written by the
// cell). Two readings fill it: the common one (lists), which turns
// "course_time" from milliseconds into seconds and takes the title and
// picture from the post in "course_content", and the teach one, which keeps
// every value as sent. Shared by reference between a list and its cells,
// which change `courseOpt`, `subscribe_status` and `evaluate_status`. A
// plain record; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class BQDynamicModel;

// `courseFor`: the kind of list that made the row.
inline constexpr int32_t kCourseForAny = 0;
inline constexpr int32_t kCourseForUnTeach = 1;
inline constexpr int32_t kCourseForTeach = 2;
inline constexpr int32_t kCourseForReservation = 3;
inline constexpr int32_t kCourseForOneToOne = 5;
inline constexpr int32_t kCourseForLiveRecord = 6;

// `type`: a live course; every other value is a one-to-one lesson.
inline constexpr int64_t kCourseTypeLive = 1;
inline constexpr int64_t kCourseTypeOneToOne = 2;

// `live_status`.
inline constexpr int64_t kCourseNotBegun = 0;
inline constexpr int64_t kCourseLive = 1;
inline constexpr int64_t kCourseEnded = 2;
inline constexpr int64_t kCourseCanceled = 3;

class CourseModel : public BaseModel {
  PLAT_RECORD(CourseModel)

  using Ptr = std::shared_ptr<CourseModel>;

  // The lists' initialiser: the flags as given, `courseOpt` 0, then the
  // common reading.
  static Ptr initWithCourseForType(int32_t courseFor, bool isTeach, bool isSelf, bool isCommon,
                                   const Json::Value& dic);
  // The common reading into `record`, which it returns.
  static CourseModel& initForCommon(CourseModel& record, const Json::Value& dic);
  // A record with every flag 0, by the common reading; the number is not
  // used.
  static Ptr init(int32_t unused, const Json::Value& dic);
  // Course type 2 (taught) and 3 (the viewer's reservations), by the teach
  // reading.
  static Ptr initForTeach(bool isTeacher, bool isSelf, const Json::Value& dic);
  static Ptr initForMyYuYue(bool isTeacher, bool isSelf, const Json::Value& dic);
  // An empty record; nothing is read.
  static Ptr initForUnTeach(bool isTeacher, bool isSelf, const Json::Value& dic);

  bool isLiveCourse() const { return type == kCourseTypeLive; }
  bool isReserved() const { return subscribe_status == 1; }

  int32_t courseFor = kCourseForAny;
  bool isTeacher = false;
  bool isSelf = false;
  int64_t courseOpt = 0;
  bool isCommon = false;
  std::string uid;
  std::string teacher_uid;
  std::string student_uid;
  std::string room_id;
  std::string record_id;
  std::string nickname;
  double create_time = 0;
  // Seconds by the common reading; as sent by the teach reading.
  double course_time = 0;
  std::string title;
  // Minutes.
  float duration = 0;
  std::string course_category;
  std::string course_theme;
  std::string picture;
  // Fen.
  float price = 0;
  int64_t live_status = 0;
  int64_t subscribe_number = 0;
  int64_t subscribe_status = 0;
  int64_t watch_number = 0;
  int64_t evaluate_status = 0;
  int64_t type = 0;
  std::string course_content;
  float unpay_price = 0;
  std::shared_ptr<BQDynamicModel> dymicModel;
  float original_price = 0;

 private:
  static void readTeach(CourseModel& record, const Json::Value& dic);
};
