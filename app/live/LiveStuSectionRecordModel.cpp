/*
 * Names the record's fields for filling and writing, and builds one record from each object in a
 * JSON array.
 */
#include "app/live/LiveStuSectionRecordModel.h"

#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(LiveStuSectionRecordModel, BaseModel, PLAT_FIELD(record_section_id), PLAT_FIELD(course_id),
                   PLAT_FIELD(student_uid), PLAT_FIELD(duration), PLAT_FIELD(join_time), PLAT_FIELD(quit_time),
                   PLAT_FIELD(latest_report_time))

std::vector<std::shared_ptr<LiveStuSectionRecordModel>> LiveStuSectionRecordModel::listWithArray(
    const Json::Value& list) {
  std::vector<std::shared_ptr<LiveStuSectionRecordModel>> records;
  // Checked first because a loop over a JSON object walks its member values, which would turn
  // nested objects into records.
  if (!list.isArray()) return records;
  for (const Json::Value& item : list) {
    if (!item.isObject()) continue;
    auto record = std::make_shared<LiveStuSectionRecordModel>();
    ModelUtils::setDics(*record, item);
    records.push_back(std::move(record));
  }
  return records;
}
