/*
 * Turns server or message dictionaries into shared gift records, and a record back into JSON text,
 * using one field list for both.
 */
#include "app/live/GiftModel.h"

#include "app/core/ObjectUtil.h"

PLAT_RECORD_FIELDS(GiftModel, BaseModel, PLAT_FIELD(gift_id), PLAT_FIELD(gift_name), PLAT_FIELD(gift_picture),
                   PLAT_FIELD(gift_price), PLAT_FIELD(gift_status), PLAT_FIELD(create_time),
                   PLAT_FIELD(gift_numbber), PLAT_FIELD(sender))

std::shared_ptr<GiftModel> GiftModel::initWithDic(const Json::Value& dic) {
  GiftModel reader;
  return reader.formatWithDic(dic);
}

std::shared_ptr<GiftModel> GiftModel::formatWithDic(const Json::Value& dic) const {
  auto record = std::make_shared<GiftModel>();
  record->readFieldsInDic(dic);
  return record;
}

// When no JSON text can be made, the result is "{}", so callers get an object either way.
std::string GiftModel::getJsonStr() const { return ObjectUtil::getJSON(*this).value_or("{}"); }
