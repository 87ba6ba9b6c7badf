// ZELFriendshipSetting: what the friend cache keeps of each friend: the
// profile flag bits and the custom tags of relations and of profiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZELFriendshipSetting {
  uint64_t friendFlags = 0;
  std::vector<std::string> friendCustom;
  std::vector<std::string> userCustom;
};
