/*
 * Names the bill's fields so they can be set by key.
 */
#include "app/live/BQLiveEndModel.h"

PLAT_RECORD_FIELDS(BQLiveEndModel, BaseModel, PLAT_FIELD(duration), PLAT_FIELD(total_price),
                   PLAT_FIELD(unpay_price), PLAT_FIELD(has_courseware), PLAT_FIELD(original_price))
