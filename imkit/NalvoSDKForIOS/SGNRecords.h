// The login kit's records handed to listeners: the failure record, the
// account record and the outside-account token record.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Clock.h"

struct SGNErrInfo {
  int32_t dwErrorCode = 0;
  std::string sErrorTitle;
  std::string sErrorMsg;
  std::string sExtraMsg;

  // "errcode:%d title:%@ msg:%@ extra:%@"
  std::string description() const;
};

struct SGNUserInfo {
  uint32_t accountType = 0;
  std::string identifier;

  // "acctype:%u userid:%@"
  std::string description() const;
};

struct SGNTokenInfo {
  std::string openid;
  std::string accessToken;
  std::string refreshToken;
  std::string scope;
  std::string unionid;
  plat::WallTime expireTime{};
};
