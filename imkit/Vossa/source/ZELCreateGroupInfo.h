// ZELCreateGroupInfo: the caller's input of a full group creation, with
// ZELCreateGroupMemberInfo for each initial member. Archived through
// ZELCodingModel; fresh records hold 0, false and nil everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imkit/Vossa/source/ZELCodingModel.h"

class ZELCreateGroupMemberInfo : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELCreateGroupMemberInfo)
  ZELText member;  // required by the creation
  int64_t role = 0;
  ZELDictionary customInfo;  // tag -> bytes
};

class ZELCreateGroupInfo : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELCreateGroupInfo)
  ZELText group;  // nil lets the service choose
  ZELText groupName;
  ZELText groupType;
  bool setAddOpt = false;  // whether addOpt is applied
  int64_t addOpt = 0;
  uint32_t maxMemberNum = 0;
  ZELText notification;
  ZELText introduction;
  ZELText faceURL;
  ZELDictionary customInfo;  // tag -> bytes
  std::optional<std::vector<std::shared_ptr<ZELCreateGroupMemberInfo>>> membersInfo;
};
