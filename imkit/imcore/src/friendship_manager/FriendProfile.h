// FriendProfile: the core's record of one user's or friend's profile,
// copied by value everywhere. The friendship manager fills it from the
// relation commands; messages fill the identifier, nickname, face address
// and custom fields of their senders from it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace imcore {

struct FriendProfile {
  std::string identifier;
  std::string nickname;
  std::string allowType;
  std::string faceURL;
  std::vector<std::string> friendGroups;
  std::string selfSignature;  // bytes
  std::string remark;
  std::string addWording;
  std::string addSource;
  std::string responseAction;
  uint64_t resultCode = 0;
  uint64_t tinyId = 0;
  std::map<std::string, std::string> customInfo;  // tag -> value bytes

  bool operator==(const FriendProfile&) const = default;
};

}  // namespace imcore
