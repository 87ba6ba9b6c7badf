#include "app/core/BQServerConfigModel.h"

PLAT_RECORD_FIELDS(BQServerConfigModel, BaseModel, PLAT_FIELD(use_flv),
                   PLAT_FIELD(version_available), PLAT_FIELD(update_desc),
                   PLAT_FIELD(use_collect_event), PLAT_FIELD(use_transcoding),
                   PLAT_FIELD(use_test_speed), PLAT_FIELD(version_status),
                   PLAT_FIELD(admin_account), PLAT_FIELD(latest_version))
