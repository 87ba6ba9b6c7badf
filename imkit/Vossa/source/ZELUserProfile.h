// ZELUserProfile: one user's profile in the public friendship interface,
// archived through ZELCodingModel; filled by initWithIMCore from the core's
// profile record. A fresh record holds 0 and nil everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "imkit/Vossa/source/ZELCodingModel.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"

// The service's allow-type texts, indexed by the public `allowType` value.
inline constexpr std::array<const char*, 3> kZELAllowTypeTexts = {
    "AllowType_Type_AllowAny", "AllowType_Type_NeedConfirm", "AllowType_Type_DenyAny"};

class ZELUserProfile : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELUserProfile)
  ZELText identifier;
  ZELText nickname;
  ZELText remark;  // given by the signed-in user (relation side)
  // 0 allow any, 1 need confirmation, 2 deny any.
  int64_t allowType = 0;
  ZELText faceURL;
  ZELData selfSignature;
  ZELTextArray friendGroups;  // the signed-in user's groups holding this user
  ZELDictionary customInfo;   // tag -> bytes

  // Fills every field from the core's profile, empty values included;
  // answers 0.
  int32_t initWithIMCore(const imcore::FriendProfile& profile);

  std::string description() const;
};
