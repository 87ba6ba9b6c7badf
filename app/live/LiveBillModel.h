// LiveBillModel: the bill record of a finished live course as the full-
// screen end view reads it; its fields are also the keys of the bill
// dictionary. Amounts in fen, durations in minutes. Plain record.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/BaseModel.h"

class LiveBillModel : public BaseModel {
  PLAT_RECORD(LiveBillModel)

  std::string bills_id;
  std::string course_id;
  int64_t uid = 0;
  int64_t type = 0;
  int64_t class_unit_price = 0;
  int64_t class_total_duration = 0;
  int64_t class_total_price = 0;
  int64_t gift_total_price = 0;
  int64_t reward_total_price = 0;
  int64_t bills_total_price = 0;
  double create_time = 0;
  int64_t course_duration = 0;
  int64_t duration = 0;
  int64_t total_price = 0;
};
