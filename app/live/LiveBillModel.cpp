/*
 * Hands the record macro the class, its base and its fourteen members; a field added to the class
 * must be listed here too.
 */
#include "app/live/LiveBillModel.h"

PLAT_RECORD_FIELDS(LiveBillModel, BaseModel, PLAT_FIELD(bills_id), PLAT_FIELD(course_id), PLAT_FIELD(uid),
                   PLAT_FIELD(type), PLAT_FIELD(class_unit_price), PLAT_FIELD(class_total_duration),
                   PLAT_FIELD(class_total_price), PLAT_FIELD(gift_total_price), PLAT_FIELD(reward_total_price),
                   PLAT_FIELD(bills_total_price), PLAT_FIELD(create_time), PLAT_FIELD(course_duration),
                   PLAT_FIELD(duration), PLAT_FIELD(total_price))
