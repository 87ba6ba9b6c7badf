// FriendshipProxyConfig: the friend-cache part of a user's configuration,
// handed to the user's initialisation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace imcore {

class IFriendshipProxyListener;

struct FriendshipProxyConfig {
  bool enable = false;
  uint64_t friend_flags = 0;
  std::vector<std::string> friend_custom;
  // Owned with the configuration, then by the user's friend cache.
  std::shared_ptr<IFriendshipProxyListener> listener;
};

}  // namespace imcore
