#include "app/course/LabelModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(LabelModel, BaseModel, PLAT_FIELD(label_id), PLAT_FIELD(label_name),
                   PLAT_FIELD(priority), PLAT_FIELD(create_time))

LabelModel LabelModel::withItem(const Json::Value& item) {
  LabelModel label;
  ModelUtils::setAttributes(label, item);
  return label;
}
