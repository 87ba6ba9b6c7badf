/*
 * Ties the model's three string members to plat::Record as its fields.
 */
#include "app/ui/BQableModel.h"

PLAT_RECORD_FIELDS(BQableModel, plat::Record, PLAT_FIELD(label_id), PLAT_FIELD(label_name),
                   PLAT_FIELD(create_time))
