/*
 * Fills label records from JSON in two ways: withItem goes through the field list declared here,
 * while formatWithDic reads each key itself.
 */
#include "app/course/LabelModel.h"

#include "app/core/ModelUtils.h"

// isSlected is not listed, so it keeps its default of false in withItem.
PLAT_RECORD_FIELDS(LabelModel, BaseModel, PLAT_FIELD(label_id), PLAT_FIELD(label_name),
                   PLAT_FIELD(priority), PLAT_FIELD(create_time))

LabelModel LabelModel::withItem(const Json::Value& item) {
  LabelModel label;
  ModelUtils::setAttributes(label, item);
  return label;
}

LabelModel LabelModel::formatWithDic(const Json::Value& dic) {
  LabelModel label;
  label.label_id = getStringValueInDic(dic, "label_id");
  label.label_name = getStringValueInDic(dic, "label_name");
  label.create_time = getStringValueInDic(dic, "create_time");
  label.priority = getStringValueInDic(dic, "priority");
  label.isSlected = false;
  return label;
}
