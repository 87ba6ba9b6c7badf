// LiveCourseCellModel: the row record of a live course in a list: ids,
// teacher, start time (ms since 1970), title, length (minutes), picture,
// charge (hundredths of a coin) and live status, each read with the typed
// getters (a missing or null value gives the empty text or 0). Plain
// record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class LiveCourseCellModel : public BaseModel {
  PLAT_RECORD(LiveCourseCellModel)

  // A new record read from the dictionary (none is read from anything but
  // an object: every field keeps its empty value).
  static std::shared_ptr<LiveCourseCellModel> initWithDic(const Json::Value& dic);
  static std::shared_ptr<LiveCourseCellModel> formatMemberWithDic(const Json::Value& dic);

  std::string record_id;
  std::string uid;
  std::string course_id;
  std::string teacher_uid;
  double course_time = 0;
  std::string course_title;
  float course_duration = 0;
  std::string course_picture;
  float course_charge = 0;
  int64_t live_status = 0;
};
