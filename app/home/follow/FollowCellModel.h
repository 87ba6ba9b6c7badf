// FollowCellModel: one relation record of a follow or fans list: the
// follower ("uid"), the followed user ("target_uid"), when the follow began
// (the lists' paging cursor), when the followed user saw the fan and
// whether they have (0 while unseen; the list sets 1 once the row is
// opened). A plain record filled by name from the server's dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class FollowCellModel : public BaseModel {
  PLAT_RECORD(FollowCellModel)

  // Texts take the value's text form (empty when missing or null), the
  // times the double value of their text, readStatus 0 when missing.
  static std::shared_ptr<FollowCellModel> initWithDic(const Json::Value& dic);

  std::string uid;
  std::string targetUid;
  double attentionTime = 0;
  double readTime = 0;
  int32_t readStatus = 0;
};
