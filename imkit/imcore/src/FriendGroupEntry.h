// FriendGroupEntry: one friend group as the friend cache and the message
// store keep it: its name and the ordered set of its members' identifiers.
#pragma once

#include <set>
#include <string>

namespace imcore {

struct FriendGroupEntry {
  std::string name;
  std::set<std::string> members;
};

}  // namespace imcore
