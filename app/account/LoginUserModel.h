// LoginUserModel: the signed-in user's login record (22 texts), stored by
// LoginMgr as JSON text in the user defaults, its two credentials in the
// keychain. Empty texts when nobody is signed in.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class LoginUserModel : public BaseModel {
  PLAT_RECORD(LoginUserModel)

  // A record whose every field is the text form of the member of its name,
  // the empty text when the member is missing or null.
  static LoginUserModel initWithDic(const Json::Value& dic);
  static LoginUserModel formatMemberWithDic(const Json::Value& dic);

  std::string login_uid;
  std::string login_token;
  std::string sgn_usersin;
  std::string phone;
  std::string user_type;
  std::string nickname;
  std::string gender;
  std::string birthday;
  std::string nation;
  std::string province;
  std::string city;
  std::string nationality;
  std::string signature;
  std::string avatar;
  std::string register_time;
  std::string introduce;
  std::string teaching_direction;
  std::string charging_standard;
  std::string evaluate_star;
  std::string online_status;
  std::string verify_status;
  std::string notice_status;
};
