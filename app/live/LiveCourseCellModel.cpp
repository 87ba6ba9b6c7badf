/*
 * Builds a live course row from a JSON dictionary, key by key, with the base class's typed
 * getters; both factories give the same kind of record, since the first only forwards to the
 * second.
 */
#include "app/live/LiveCourseCellModel.h"

PLAT_RECORD_FIELDS(LiveCourseCellModel, BaseModel, PLAT_FIELD(record_id), PLAT_FIELD(uid), PLAT_FIELD(course_id),
                   PLAT_FIELD(teacher_uid), PLAT_FIELD(course_time), PLAT_FIELD(course_title),
                   PLAT_FIELD(course_duration), PLAT_FIELD(course_picture), PLAT_FIELD(course_charge),
                   PLAT_FIELD(live_status))

std::shared_ptr<LiveCourseCellModel> LiveCourseCellModel::initWithDic(const Json::Value& dic) {
  return formatMemberWithDic(dic);
}

std::shared_ptr<LiveCourseCellModel> LiveCourseCellModel::formatMemberWithDic(const Json::Value& dic) {
  auto m = std::make_shared<LiveCourseCellModel>();
  m->record_id = getStringValueInDic(dic, "record_id");
  m->uid = getStringValueInDic(dic, "uid");
  m->course_id = getStringValueInDic(dic, "course_id");
  m->teacher_uid = getStringValueInDic(dic, "teacher_uid");
  // Needs a double: a float has 24 significant bits, so around 1,700,000,000,000 ms it could only
  // step by 131,072 ms, over two minutes.
  m->course_time = getDoubleValueInDic(dic, "course_time");
  m->course_title = getStringValueInDic(dic, "course_title");
  m->course_duration = getFloatValueInDic(dic, "course_duration");
  m->course_picture = getStringValueInDic(dic, "course_picture");
  m->course_charge = getFloatValueInDic(dic, "course_charge");
  m->live_status = getIntValueInDic(dic, "live_status");
  return m;
}
