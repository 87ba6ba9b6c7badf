/*
 * Lists the fields of both records for the record macro and builds each record by letting
 * ModelUtils fill a default one from a dictionary.
 */
#include "app/course/SuperStudentModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(SuperStudentModel, BaseModel, PLAT_FIELD(uid), PLAT_FIELD(nickname), PLAT_FIELD(avatar),
                   PLAT_FIELD(create_time), PLAT_FIELD(is_read), PLAT_FIELD(read_time), PLAT_FIELD(vip_status),
                   PLAT_FIELD(had_superstudent_qualify))

PLAT_RECORD_FIELDS(ProductModel, BaseModel, PLAT_FIELD(product_id), PLAT_FIELD(money_amount),
                   PLAT_FIELD(valid_time))

SuperStudentModel SuperStudentModel::fromDic(const Json::Value& dic) {
  SuperStudentModel record;
  ModelUtils::setAttributes(record, dic);
  return record;
}

// coins() is computed from money_amount, so no key supplies it.
ProductModel ProductModel::fromDic(const Json::Value& dic) {
  ProductModel record;
  ModelUtils::setAttributes(record, dic);
  return record;
}
