// LiveStuSectionRecordModel: one stretch of a live class that a student
// watched, an item of the course's section-record list: how long he
// watched (`duration`, minutes) and when he joined and left (milliseconds
// since 1970, as text). Filled and written by field name. Plain record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseModel.h"

class LiveStuSectionRecordModel : public BaseModel {
  PLAT_RECORD(LiveStuSectionRecordModel)

  // The object items of a section-record list, in order; other items and a
  // value that is no list give nothing.
  static std::vector<std::shared_ptr<LiveStuSectionRecordModel>> listWithArray(const Json::Value& list);

  std::string record_section_id;
  std::string course_id;
  int64_t student_uid = 0;
  int64_t duration = 0;
  std::string join_time;
  std::string quit_time;
  std::string latest_report_time;
};
