/*
 * Converts the resume record to compact JSON text and back, through the base class's dictionary
 * form.
 */
#include "app/live/LiveCurRecordModel.h"

#include "app/core/ModelUtils.h"
#include "platform/Json.h"

PLAT_RECORD_FIELDS(LiveCurRecordModel, BaseModel, PLAT_FIELD(course_id), PLAT_FIELD(recordBeginTime),
                   PLAT_FIELD(recordOffsetTime))

std::optional<LiveCurRecordModel> LiveCurRecordModel::initWithJsonStr(const std::string& json) {
  const auto value = plat::json::parse(json);
  // Unparsable text, arrays and bare numbers stop here; an empty object passes and still yields a
  // record.
  if (!value || !value->isObject()) return std::nullopt;
  LiveCurRecordModel record;
  ModelUtils::setDics(record, *value);
  return record;
}

std::string LiveCurRecordModel::getJsonStr() const {
  return plat::json::write(toDictionary(), plat::json::Style::kCompact);
}
