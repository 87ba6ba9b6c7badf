/*
 * Gives the row records their field lists and builds them from the server's dictionaries. Each
 * builder makes a record with its defaults, lets readFieldsInDic fill it from the dictionary and
 * returns it by value, so a record shares no state with another. The initWithDic forms in the
 * header forward to these builders.
 */
#include "app/course/CourseRowModels.h"

// Each name listed must be a member of the record, spelled as the dictionary's key.
PLAT_RECORD_FIELDS(TeachCourseCellModel, BaseModel, PLAT_FIELD(record_id), PLAT_FIELD(course_id), PLAT_FIELD(type),
                   PLAT_FIELD(title), PLAT_FIELD(duration), PLAT_FIELD(picture), PLAT_FIELD(price),
                   PLAT_FIELD(evaluate_status))
PLAT_RECORD_FIELDS(CourseCellModel, BaseModel, PLAT_FIELD(begin_time), PLAT_FIELD(duration), PLAT_FIELD(end_time),
                   PLAT_FIELD(evaluate_status), PLAT_FIELD(live_status), PLAT_FIELD(record_id),
                   PLAT_FIELD(student_uid), PLAT_FIELD(teacher_avatar), PLAT_FIELD(teacher_uid),
                   PLAT_FIELD(total_price), PLAT_FIELD(unit_price))
PLAT_RECORD_FIELDS(UnTeachCourseCellModel, BaseModel, PLAT_FIELD(course_id), PLAT_FIELD(room_id),
                   PLAT_FIELD(teacher_uid), PLAT_FIELD(nickname), PLAT_FIELD(course_time),
                   PLAT_FIELD(course_title), PLAT_FIELD(course_category), PLAT_FIELD(course_theme),
                   PLAT_FIELD(course_duration), PLAT_FIELD(course_picture), PLAT_FIELD(course_charge),
                   PLAT_FIELD(live_status), PLAT_FIELD(subscribe_number), PLAT_FIELD(create_time))
PLAT_RECORD_FIELDS(ReservationCourseCellModel, UnTeachCourseCellModel)

TeachCourseCellModel TeachCourseCellModel::formatMemberWithDic(const Json::Value& dic) {
  TeachCourseCellModel record;
  record.readFieldsInDic(dic);
  return record;
}

CourseCellModel CourseCellModel::formatMemberWithDic(const Json::Value& dic) {
  CourseCellModel record;
  record.readFieldsInDic(dic);
  return record;
}

UnTeachCourseCellModel UnTeachCourseCellModel::formatMemberWithDic(const Json::Value& dic) {
  UnTeachCourseCellModel record;
  record.readFieldsInDic(dic);
  return record;
}

// The reservation record adds no fields of its own, so its list above is empty.
ReservationCourseCellModel ReservationCourseCellModel::formatMemberWithDic(const Json::Value& dic) {
  ReservationCourseCellModel record;
  // The parent's list is passed in explicitly because the names to read are the members inherited
  // from it.
  record.readFieldsInDic(dic, UnTeachCourseCellModel::fields());
  return record;
}
