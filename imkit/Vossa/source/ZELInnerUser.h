// ZELInnerUser: the signed-in account as the kit keeps it: application id,
// identifier, account type, the account system's application id, tiny id,
// the A2 ticket, and whether its signature was reported expired. One per
// manager, shared with its core bridge. The expired flag may be set from
// the transport's thread; everything else is written on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct ZELInnerUser {
  std::atomic<bool> userSigExpired{false};
  int32_t sdkAppId = 0;
  std::string identifier;
  std::string accoutType;
  std::string appidAt3rd;
  uint64_t tinyId = 0;
  std::string a2;
};
