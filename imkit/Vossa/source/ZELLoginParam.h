// ZELLoginParam: the parameters of one IM sign-in: account type and the
// account system's application id as decimal texts, the IM identifier, the
// user signature the application server issued, the IM application id. An
// empty text is a missing one.
#pragma once

#include <cstdint>
#include <string>

struct ZELLoginParam {
  std::string accountType;
  std::string identifier;
  std::string userSig;
  std::string appidAt3rd;
  int32_t sdkAppId = 0;
};
