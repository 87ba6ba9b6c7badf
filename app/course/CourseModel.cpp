#include "app/course/CourseModel.h"

#include "app/core/AppServerMgr.h"
#include "app/core/JOSN.h"
#include "app/core/ModelUtils.h"
#include "app/feed/BQDynamicModel.h"
#include "app/ui/ImageUtil.h"

PLAT_RECORD_FIELDS(CourseModel, BaseModel, PLAT_FIELD(courseFor), PLAT_FIELD(isTeacher), PLAT_FIELD(isSelf),
                   PLAT_FIELD(courseOpt), PLAT_FIELD(isCommon), PLAT_FIELD(uid), PLAT_FIELD(teacher_uid),
                   PLAT_FIELD(student_uid), PLAT_FIELD(room_id), PLAT_FIELD(record_id), PLAT_FIELD(nickname),
                   PLAT_FIELD(create_time), PLAT_FIELD(course_time), PLAT_FIELD(title), PLAT_FIELD(duration),
                   PLAT_FIELD(course_category), PLAT_FIELD(course_theme), PLAT_FIELD(picture),
                   PLAT_FIELD(price), PLAT_FIELD(live_status), PLAT_FIELD(subscribe_number),
                   PLAT_FIELD(subscribe_status), PLAT_FIELD(watch_number), PLAT_FIELD(evaluate_status),
                   PLAT_FIELD(type), PLAT_FIELD(course_content), PLAT_FIELD(unpay_price),
                   PLAT_FIELD(dymicModel), PLAT_FIELD(original_price))

namespace coursemodel {
constexpr const char* kCourseTimeKey = "course_time";
constexpr const char* kCreateTimeKey = "create_time";
constexpr double kMillisPerSecond = 1000.0;
}  // namespace coursemodel

CourseModel::Ptr CourseModel::initWithCourseForType(int32_t courseFor, bool isTeach, bool isSelf, bool isCommon,
                                                    const Json::Value& dic) {
  auto record = std::make_shared<CourseModel>();
  record->courseFor = courseFor;
  record->isTeacher = isTeach;
  record->isSelf = isSelf;
  record->isCommon = isCommon;
  record->courseOpt = 0;
  initForCommon(*record, dic);
  return record;
}

CourseModel& CourseModel::initForCommon(CourseModel& record, const Json::Value& dic) {
  using namespace coursemodel;
  record.course_time = getDoubleValueInDic(dic, kCourseTimeKey) / kMillisPerSecond;
  record.create_time = getDoubleValueInDic(dic, kCreateTimeKey);
  record.readFieldsInDic(dic, {"teacher_uid", "record_id", "nickname", "title", "duration", "picture", "price",
                               "live_status", "subscribe_number", "subscribe_status", "watch_number",
                               "evaluate_status", "type", "course_content", "unpay_price", "original_price"});
  // The course is announced by a post whose picture and text stand for the
  // course's own; without a post the row has neither.
  BQDynamicModel post;
  const auto body = JOSN::stringToJson(record.course_content);
  if (body && body->isObject()) ModelUtils::setAttributes(post, *body);
  record.picture = post.image;
  record.title = post.msg;
  if (!record.picture.empty()) {
    if (record.type == kCourseTypeLive) {
      record.picture = ImageUtil::getFullPath(record.picture);
    } else if (record.type == kCourseTypeOneToOne) {
      record.picture = AppServerMgr::sharedInstance().getResUrl() + record.picture;
    }
  }
  return record;
}

CourseModel::Ptr CourseModel::init(int32_t /*unused*/, const Json::Value& dic) {
  auto record = std::make_shared<CourseModel>();
  initForCommon(*record, dic);
  return record;
}

void CourseModel::readTeach(CourseModel& record, const Json::Value& dic) {
  record.readFieldsInDic(dic, {"course_time", "create_time", "duration", "evaluate_status", "live_status",
                               "nickname", "picture", "price", "record_id", "subscribe_number", "title", "type",
                               "watch_number"});
}

CourseModel::Ptr CourseModel::initForTeach(bool isTeacher, bool isSelf, const Json::Value& dic) {
  auto record = std::make_shared<CourseModel>();
  record->courseFor = kCourseForTeach;
  record->isTeacher = isTeacher;
  record->isSelf = isSelf;
  readTeach(*record, dic);
  return record;
}

CourseModel::Ptr CourseModel::initForMyYuYue(bool isTeacher, bool isSelf, const Json::Value& dic) {
  auto record = std::make_shared<CourseModel>();
  record->courseFor = kCourseForReservation;
  record->isTeacher = isTeacher;
  record->isSelf = isSelf;
  readTeach(*record, dic);
  return record;
}

CourseModel::Ptr CourseModel::initForUnTeach(bool /*isTeacher*/, bool /*isSelf*/, const Json::Value& /*dic*/) {
  return std::make_shared<CourseModel>();
}
