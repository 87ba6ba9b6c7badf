#include "app/live/LiveModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(LiveModel, BaseModel, PLAT_FIELD(course_id), PLAT_FIELD(course_title), PLAT_FIELD(nickname),
                   PLAT_FIELD(course_duration), PLAT_FIELD(course_picture), PLAT_FIELD(course_charge),
                   PLAT_FIELD(live_status), PLAT_FIELD(teacher_uid), PLAT_FIELD(course_ext),
                   PLAT_FIELD(live_room_id), PLAT_FIELD(im_room_id), PLAT_FIELD(course_time), PLAT_FIELD(is_delete),
                   PLAT_FIELD(live_url), PLAT_FIELD(playback_url), PLAT_FIELD(playback_can_play),
                   PLAT_FIELD(need_buy_superstudent), PLAT_FIELD(remain_free_time), PLAT_FIELD(unpay_price),
                   PLAT_FIELD(course_unit_price), PLAT_FIELD(subscribe_status), PLAT_FIELD(remain_buy_time))

std::shared_ptr<LiveModel> LiveModel::formatWithDic(const Json::Value& dic) {
  auto record = std::make_shared<LiveModel>();
  ModelUtils::setDics(*record, dic);
  return record;
}
