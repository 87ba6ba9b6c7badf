#include "app/course/CourseExtModel.h"

PLAT_RECORD_FIELDS(CourseExtModel, BaseModel, PLAT_FIELD(wb_status), PLAT_FIELD(wb_bg_url))
