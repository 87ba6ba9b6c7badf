// LoginUserModel: the signed-in user's login record, stored as JSON text in
// the user defaults; empty fields when nobody is signed in.
#pragma once

#include <string>

#include "app/core/BaseModel.h"

class LoginUserModel : public BaseModel {
  PLAT_RECORD(LoginUserModel)

  std::string login_uid;
  std::string login_token;
  std::string user_type;
  std::string nickname;
};
