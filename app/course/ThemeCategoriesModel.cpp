#include "app/course/ThemeCategoriesModel.h"

PLAT_RECORD_FIELDS(ThemeCategoriesModel, BaseModel, PLAT_FIELD(id), PLAT_FIELD(name))

ThemeCategoriesModel ThemeCategoriesModel::initWithDic(const Json::Value& dic) {
  return plat::recordFromDictionary<ThemeCategoriesModel>(dic);
}
