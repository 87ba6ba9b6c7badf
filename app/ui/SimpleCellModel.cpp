/*
 * Lists the row record's fields for the record macro and builds a record from a dictionary,
 * reading each field from the key of the same name.
 */
#include "app/ui/SimpleCellModel.h"

PLAT_RECORD_FIELDS(SimpleCellModel, BaseModel, PLAT_FIELD(showImgView), PLAT_FIELD(leftText),
                   PLAT_FIELD(rightText), PLAT_FIELD(cellValue))

SimpleCellModel SimpleCellModel::formatWithDic(const Json::Value& dic) {
  SimpleCellModel model;
  model.leftText = getStringValueInDic(dic, "leftText");
  model.rightText = getStringValueInDic(dic, "rightText");
  model.cellValue = getStringValueInDic(dic, "cellValue");
  model.showImgView = getBoolValueInDic(dic, "showImgView");
  return model;
}
