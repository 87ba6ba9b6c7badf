// GroupUserModel: one member of a super-student group: the user's public
// profile and the time the member joined, which is also the cursor of the
// member pages. Filled from a member dictionary by key.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/account/UserModel.h"

class GroupUserModel : public UserModel {
  PLAT_RECORD(GroupUserModel)

  static std::shared_ptr<GroupUserModel> initWithDic(const Json::Value& dic);

  std::string create_time;
};
