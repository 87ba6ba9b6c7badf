// IFriendshipProxyListener: the friend cache's listener, implemented by the
// public layer and handed over in a user's FriendshipProxyConfig. The
// friend cache calls it from its own queues as its sync finds changes; the
// base operations ignore the event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/msg/Elem.h"

namespace imcore {

class IFriendshipProxyListener {
 public:
  virtual ~IFriendshipProxyListener() = default;
  virtual void OnProxyStatusChange(int32_t status) { (void)status; }
  virtual void OnAddFriends(const std::vector<FriendProfile>& profiles) { (void)profiles; }
  virtual void OnDelFriends(const std::vector<std::string>& identifiers) { (void)identifiers; }
  virtual void OnFriendProfileUpdate(const std::vector<FriendProfile>& profiles) {
    (void)profiles;
  }
  virtual void OnAddFriendReqs(const std::vector<SNSChangeInfo>& requests) { (void)requests; }
};

}  // namespace imcore
