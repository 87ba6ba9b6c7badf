// FriendProfile: the core's record of one user's profile as the friendship
// side, the message store and the group tips exchange it. A plain value,
// copied everywhere; a new one has empty texts, zero numbers and no custom
// fields.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace imcore {

struct FriendProfile {
  std::string identifier;
  std::string nickname;                    // "Tag_Profile_IM_Nick"
  std::string allowType;                   // "AllowType_Type_AllowAny", ...
  std::string faceURL;                     // "Tag_Profile_IM_Image"
  std::vector<std::string> friendGroups;   // "Tag_SNS_IM_Group"
  std::string selfSignature;               // any bytes
  std::string remark;                      // "Tag_SNS_IM_Remark"
  std::string addWording;
  std::string addSource;
  std::string responseAction;
  uint64_t resultCode = 0;
  uint64_t tinyId = 0;                     // 0 = unknown
  std::map<std::string, std::string> customInfo;  // tag -> bytes, by tag
};

}  // namespace imcore
