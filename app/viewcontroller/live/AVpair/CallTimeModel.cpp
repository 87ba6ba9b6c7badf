/*
 * Converts the call-time record to and from a JSON dictionary, reading only objects, so other
 * values leave a default-built record.
 */
#include "app/viewcontroller/live/AVpair/CallTimeModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(CallTimeModel, BaseModel, PLAT_FIELD(uid), PLAT_FIELD(time))

Json::Value CallTimeModel::archive() const { return toDictionary(); }

CallTimeModel CallTimeModel::unarchive(const Json::Value& archived) {
  CallTimeModel record;
  if (archived.isObject()) record.readFieldsInDic(archived);
  return record;
}
