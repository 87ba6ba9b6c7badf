/*
 * Makes login records from JSON: initWithDic passes straight to formatMemberWithDic, which fills a
 * fresh record through readFieldsInDic.
 */
#include "app/account/LoginUserModel.h"

// The list names the class's text members one for one, so a member added to the header belongs
// here too.
PLAT_RECORD_FIELDS(LoginUserModel, BaseModel, PLAT_FIELD(login_uid), PLAT_FIELD(login_token),
                   PLAT_FIELD(sgn_usersin), PLAT_FIELD(phone), PLAT_FIELD(user_type),
                   PLAT_FIELD(nickname), PLAT_FIELD(gender), PLAT_FIELD(birthday),
                   PLAT_FIELD(nation), PLAT_FIELD(province), PLAT_FIELD(city),
                   PLAT_FIELD(nationality), PLAT_FIELD(signature), PLAT_FIELD(avatar),
                   PLAT_FIELD(register_time), PLAT_FIELD(introduce),
                   PLAT_FIELD(teaching_direction), PLAT_FIELD(charging_standard),
                   PLAT_FIELD(evaluate_star), PLAT_FIELD(online_status),
                   PLAT_FIELD(verify_status), PLAT_FIELD(notice_status))

LoginUserModel LoginUserModel::initWithDic(const Json::Value& dic) { return formatMemberWithDic(dic); }

LoginUserModel LoginUserModel::formatMemberWithDic(const Json::Value& dic) {
  LoginUserModel record;
  record.readFieldsInDic(dic);
  return record;
}
