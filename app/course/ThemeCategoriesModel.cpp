/*
 * Reads a theme category from a dictionary and makes the working copies of it, with its fields
 * listed for the record macros.
 */
#include "app/course/ThemeCategoriesModel.h"

PLAT_RECORD_FIELDS(ThemeCategoriesModel, BaseModel, PLAT_FIELD(isSlected), PLAT_FIELD(id), PLAT_FIELD(parent_id),
                   PLAT_FIELD(key), PLAT_FIELD(name), PLAT_FIELD(priority), PLAT_FIELD(last_update_time))

ThemeCategoriesModel ThemeCategoriesModel::formatWithDic(const Json::Value& dic) {
  ThemeCategoriesModel model;
  model.id = getStringValueInDic(dic, "id");
  model.parent_id = getStringValueInDic(dic, "parent_id");
  model.name = getStringValueInDic(dic, "name");
  model.key = getStringValueInDic(dic, "key");
  model.priority = getStringValueInDic(dic, "priority");
  model.last_update_time = getStringValueInDic(dic, "last_update_time");
  return model;
}

// `key` and `last_update_time` are not carried over and stay empty in the copy. The mark is kept,
// and later toggles on the copy leave this record unchanged.
ThemeCategoriesModel ThemeCategoriesModel::copy() const {
  ThemeCategoriesModel other;
  other.id = id;
  other.parent_id = parent_id;
  other.name = name;
  other.priority = priority;
  other.isSlected = isSlected;
  return other;
}
