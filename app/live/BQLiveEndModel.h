// BQLiveEndModel: the bill of one finished live course as the end page
// reads it ("v2/multilive/course/getBills"): the class's minutes and, in
// fen, the owner's income or the viewer's paid cost, what is still unpaid
// and the viewer's undiscounted cost, and whether the course has
// courseware. Filled by key from the bill dictionary; plain record.
#pragma once

#include <cstdint>

#include "app/core/BaseModel.h"

class BQLiveEndModel : public BaseModel {
  PLAT_RECORD(BQLiveEndModel)

  // Minutes.
  float duration = 0;
  int64_t total_price = 0;
  int64_t unpay_price = 0;
  // 1 or more: the course has courseware.
  int64_t has_courseware = 0;
  int64_t original_price = 0;
};
