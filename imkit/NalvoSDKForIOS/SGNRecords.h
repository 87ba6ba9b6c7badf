// The login kit's records handed to listeners: the error record and the
// user record.
#pragma once

#include <cstdint>
#include <string>

struct SGNErrInfo {
  int32_t dwErrorCode = 0;
  std::string sErrorTitle;
  std::string sErrorMsg;
  std::string sExtraMsg;
};

struct SGNUserInfo {
  std::string identifier;
};
