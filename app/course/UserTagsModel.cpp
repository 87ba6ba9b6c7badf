/*
 * Fills a record from a JSON object, reading the two names that the field table also lists.
 */
#include "app/course/UserTagsModel.h"

PLAT_RECORD_FIELDS(UserTagsModel, BaseModel, PLAT_FIELD_NAMED(key_, "key"), PLAT_FIELD_NAMED(value_, "value"))

UserTagsModel UserTagsModel::formatWithDic(const Json::Value& dic) {
  UserTagsModel model;
  model.key_ = getStringValueInDic(dic, "key");
  model.value_ = getStringValueInDic(dic, "value");
  return model;
}
