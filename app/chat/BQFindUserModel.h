// BQFindUserModel: one teacher of the online-teacher list of the discovery
// screens: the user's profile with the "hot" and "senior" badges. Filled
// from the list's dictionaries by key.
#pragma once

#include <json/value.h>

#include "app/account/UserModel.h"

class BQFindUserModel : public UserModel {
  PLAT_RECORD(BQFindUserModel)

  static BQFindUserModel initWithDic(const Json::Value& dic);

  bool is_hot = false;
  bool is_best = false;
};
