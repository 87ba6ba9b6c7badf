/*
 * Lists the record's two fields and fills them from dictionary keys of the same names.
 */
#include "app/ui/SimpleModel.h"

PLAT_RECORD_FIELDS(SimpleModel, BaseModel, PLAT_FIELD(sKey), PLAT_FIELD(sValue))

SimpleModel SimpleModel::formatWithDic(const Json::Value& dic) {
  SimpleModel model;
  model.sKey = getStringValueInDic(dic, "sKey");
  model.sValue = getStringValueInDic(dic, "sValue");
  return model;
}
