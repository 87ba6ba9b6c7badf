// ZELLoginParam: the record of an IM identity: account type, identifier,
// user signature (none before the sign-in), the outside account system's
// application id and the IM service's application id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ZELLoginParam {
  std::string accountType;
  std::string identifier;
  std::optional<std::string> userSig;
  std::string appidAt3rd;
  int64_t sdkAppId = 0;
};
