// LiveCurRecordModel: the live recorder's resume record of a course: its
// id, when recording of it began (ms since 1970) and how much of it is
// recorded (ms), read and written as JSON by field name. Plain record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/BaseModel.h"

class LiveCurRecordModel : public BaseModel {
  PLAT_RECORD(LiveCurRecordModel)

  // None when the text is not a JSON object.
  static std::optional<LiveCurRecordModel> initWithJsonStr(const std::string& json);
  std::string getJsonStr() const;

  std::string course_id;
  int64_t recordBeginTime = 0;
  int64_t recordOffsetTime = 0;
};
