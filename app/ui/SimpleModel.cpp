#include "app/ui/SimpleModel.h"

PLAT_RECORD_FIELDS(SimpleModel, plat::Record, PLAT_FIELD(sKey), PLAT_FIELD(sValue))
