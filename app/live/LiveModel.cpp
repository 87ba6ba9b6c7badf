#include "app/live/LiveModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(LiveModel, BaseModel, PLAT_FIELD(course_id), PLAT_FIELD(course_title), PLAT_FIELD(nickname),
                   PLAT_FIELD(course_duration), PLAT_FIELD(course_picture), PLAT_FIELD(course_charge),
                   PLAT_FIELD(live_status), PLAT_FIELD(teacher_uid), PLAT_FIELD(course_ext))

std::shared_ptr<LiveModel> LiveModel::formatWithDic(const Json::Value& dic) {
  auto record = std::make_shared<LiveModel>();
  ModelUtils::setAttributes(*record, dic);
  return record;
}
