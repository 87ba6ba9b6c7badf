// ZELFriendshipProxy: the public object of the friendshipProxy service. It is made by the IM
// manager bound to the current identifier; its operations come with the
// service itself, so for now it keeps only that identifier.
#pragma once

#include <string>

class ZELFriendshipProxy {
 public:
  void setIdentifier(const std::string& identifier) { identifier_ = identifier; }
  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};
