/*
 * Fills a recommended user's record by name from one dictionary.
 */
#include "app/home/follow/FollowListCellModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(FollowListCellModel, BaseModel, PLAT_FIELD(avatar), PLAT_FIELD(uid), PLAT_FIELD(nickname),
                   PLAT_FIELD_NAMED(tagsLabel, "label"), PLAT_FIELD(vip_status))

std::shared_ptr<FollowListCellModel> FollowListCellModel::initWithDic(const Json::Value& dic) {
  auto record = std::make_shared<FollowListCellModel>();
  ModelUtils::setAttributes(*record, dic);
  // isFollow has no entry in the field table, so no server key feeds it.
  record->isFollow = false;
  return record;
}
