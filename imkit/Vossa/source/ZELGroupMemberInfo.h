// ZELGroupMemberInfo: one member of a group in the public group interface
// (archived through ZELCodingModel), and ZELGroupMemberResult, the plain
// outcome of a member operation for one member. Fresh records hold 0 and
// nil everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/Vossa/source/ZELCodingModel.h"
#include "imkit/imcore/src/group_manager_proto/GroupRecords.h"
#include "imkit/imcore/src/group_manager_proto/NewGroupMemberInfo.h"

class ZELGroupMemberInfo : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELGroupMemberInfo)
  ZELText member;
  ZELText nameCard;
  int64_t joinTime = 0;
  int64_t role = 0;
  uint32_t silentUntil = 0;
  ZELDictionary customInfo;  // tag -> bytes

  // Fills this (fresh) record from a member of a group event or creation:
  // member, name card, role and custom fields; joinTime and silentUntil
  // stay 0, the core record carries neither. Answers 0.
  int32_t initWithIMCore(const imcore::NewGroupMemberInfo& info);
  // Fills all six fields from a member of the group service's member reads.
  void fillFromMemberInfo(const imcore::MemberInfo& info);
};

struct ZELGroupMemberResult {
  ZELText member;
  int64_t status = 0;  // the service's outcome code for this member
};
