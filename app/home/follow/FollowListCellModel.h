// FollowListCellModel: a recommended user as FollowAllCell shows them: the
// avatar path, the user id, the nickname, the labels ("label", separated
// by ","), whether the cell's follow toggle is on (off when made) and the
// verified-teacher mark. A plain record filled by name from the server's
// dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class FollowListCellModel : public BaseModel {
  PLAT_RECORD(FollowListCellModel)

  // Texts take the value's text form (empty when missing or null),
  // vip_status the integer value (0 when missing or null).
  static std::shared_ptr<FollowListCellModel> initWithDic(const Json::Value& dic);

  std::string avatar;
  std::string uid;
  std::string nickname;
  std::string tagsLabel;
  bool isFollow = false;
  int32_t vip_status = 0;
};
