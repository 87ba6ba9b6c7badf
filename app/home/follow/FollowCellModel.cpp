/*
 * Ties each field of a relation record to the server key it is read from, so that initWithDic can
 * fill a fresh record by name.
 */
#include "app/home/follow/FollowCellModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(FollowCellModel, BaseModel, PLAT_FIELD(uid), PLAT_FIELD_NAMED(targetUid, "target_uid"),
                   PLAT_FIELD_NAMED(attentionTime, "attention_time"), PLAT_FIELD_NAMED(readTime, "read_time"),
                   PLAT_FIELD_NAMED(readStatus, "read_status"))

std::shared_ptr<FollowCellModel> FollowCellModel::initWithDic(const Json::Value& dic) {
  auto record = std::make_shared<FollowCellModel>();
  ModelUtils::setAttributes(*record, dic);
  return record;
}
