// UserMgr: the process-wide user manager: the signed-in user's profile and
// the public profiles of other users. Loading profiles comes with the
// account subsystem; until then a list that names users is answered as by
// a request that failed, and a list that names none completes at once.
#pragma once

#include <functional>
#include <string>

#include <json/value.h>

#include "app/core/BaseMgr.h"

class UserMgr : public BaseMgr {
 public:
  static UserMgr& sharedInstance();

  // Loads the profiles of the users that `records` (an array of record
  // dictionaries) name under `uidKey`.
  void loadUserInfoWithIds(const Json::Value& records, const std::string& uidKey,
                           CompletionBlock completion, FaildBlock faild);

 private:
  UserMgr() = default;
};
