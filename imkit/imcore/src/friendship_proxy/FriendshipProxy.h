// FriendshipProxy: the signed-in user's local friend cache. The message
// side hands it each new system message that carries friend-change or
// profile-change elements.
//
// Only that entry stands here: a cache that is not set up ignores it.
#pragma once

#include <string>

namespace imcore {

class Msg;

class FriendshipProxy {
 public:
  explicit FriendshipProxy(std::string identifier) : identifier_(std::move(identifier)) {}
  virtual ~FriendshipProxy() = default;

  // A system message with friend-change (13) or profile-change (14)
  // elements.
  virtual void OnFriendshipMsg(const Msg& msg);

 private:
  std::string identifier_;
};

}  // namespace imcore
