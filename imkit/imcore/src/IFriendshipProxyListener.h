// IFriendshipProxyListener: the friend cache's listener, implemented by the
// public layer and handed over in a user's FriendshipProxyConfig. Its events
// come with the friend cache's sync.
#pragma once

namespace imcore {

class IFriendshipProxyListener {
 public:
  virtual ~IFriendshipProxyListener() = default;
};

}  // namespace imcore
