#include "app/account/LoginUserModel.h"

PLAT_RECORD_FIELDS(LoginUserModel, BaseModel, PLAT_FIELD(login_uid), PLAT_FIELD(login_token),
                   PLAT_FIELD(user_type), PLAT_FIELD(nickname))
