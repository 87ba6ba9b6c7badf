#include "app/live/GiftModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(GiftModel, BaseModel, PLAT_FIELD(gift_id), PLAT_FIELD(gift_numbber))

std::shared_ptr<GiftModel> GiftModel::initWithDic(const Json::Value& dic) {
  auto record = std::make_shared<GiftModel>();
  ModelUtils::setDics(*record, dic);
  return record;
}
