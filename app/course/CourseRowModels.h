// The flat course rows: the server's list rows of taught courses
// (TeachCourseCellModel), one-to-one lessons (CourseCellModel), untaught
// courses (UnTeachCourseCellModel) and reservations
// (ReservationCourseCellModel, the same fields), each field read from the
// key of its name with the BaseModel readers (a missing key gives the empty
// text or 0) and kept as sent: no time is converted. Plain records.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class TeachCourseCellModel : public BaseModel {
  PLAT_RECORD(TeachCourseCellModel)

  static TeachCourseCellModel initWithDic(const Json::Value& dic) { return formatMemberWithDic(dic); }
  static TeachCourseCellModel formatMemberWithDic(const Json::Value& dic);

  std::string record_id;
  std::string course_id;
  int64_t type = 0;
  std::string title;
  float duration = 0;
  std::string picture;
  float price = 0;
  int64_t evaluate_status = 0;
};

class CourseCellModel : public BaseModel {
  PLAT_RECORD(CourseCellModel)

  static CourseCellModel initWithDic(const Json::Value& dic) { return formatMemberWithDic(dic); }
  static CourseCellModel formatMemberWithDic(const Json::Value& dic);

  double begin_time = 0;
  float duration = 0;
  double end_time = 0;
  int64_t evaluate_status = 0;
  int64_t live_status = 0;
  std::string record_id;
  std::string student_uid;
  std::string teacher_avatar;
  std::string teacher_uid;
  float total_price = 0;
  float unit_price = 0;
};

class UnTeachCourseCellModel : public BaseModel {
  PLAT_RECORD(UnTeachCourseCellModel)

  static UnTeachCourseCellModel initWithDic(const Json::Value& dic) { return formatMemberWithDic(dic); }
  static UnTeachCourseCellModel formatMemberWithDic(const Json::Value& dic);

  std::string course_id;
  std::string room_id;
  std::string teacher_uid;
  std::string nickname;
  double course_time = 0;
  std::string course_title;
  std::string course_category;
  std::string course_theme;
  float course_duration = 0;
  std::string course_picture;
  float course_charge = 0;
  int64_t live_status = 0;
  int64_t subscribe_number = 0;
  double create_time = 0;
};

class ReservationCourseCellModel : public UnTeachCourseCellModel {
  PLAT_RECORD(ReservationCourseCellModel)

  static ReservationCourseCellModel initWithDic(const Json::Value& dic) { return formatMemberWithDic(dic); }
  static ReservationCourseCellModel formatMemberWithDic(const Json::Value& dic);
};
