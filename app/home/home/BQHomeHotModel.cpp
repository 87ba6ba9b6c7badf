/*
 * Registers the hot record's fields by name and builds a record from one JSON item through that
 * registration.
 */
#include "app/home/home/BQHomeHotModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(BQHomeHotModel, plat::Record, PLAT_FIELD(uid), PLAT_FIELD(nickname),
                   PLAT_FIELD(avatar), PLAT_FIELD(job_title), PLAT_FIELD(good_topic),
                   PLAT_FIELD(label), PLAT_FIELD(vip_status), PLAT_FIELD(multilive_status),
                   PLAT_FIELD(online_status), PLAT_FIELD(course_title), PLAT_FIELD(course_id),
                   PLAT_FIELD(user_type), PLAT_FIELD(course_unit_price), PLAT_FIELD(live_status),
                   PLAT_FIELD(create_time), PLAT_FIELD(had_superstudent_qualify),
                   PLAT_FIELD(is_superstudent))

std::shared_ptr<BQHomeHotModel> BQHomeHotModel::withItem(const Json::Value& item) {
  // The record starts from the defaults in the class, so a key absent from the item leaves its
  // field as it was, for example live_status at 0.
  auto record = std::make_shared<BQHomeHotModel>();
  ModelUtils::setAttributes(*record, item);
  return record;
}
