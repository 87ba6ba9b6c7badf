#include "imkit/Vossa/source/ZELGroupMemberInfo.h"

PLAT_RECORD_FIELDS(ZELGroupMemberInfo, ZELCodingModel, PLAT_FIELD(member), PLAT_FIELD(nameCard),
                   PLAT_FIELD(joinTime), PLAT_FIELD(role), PLAT_FIELD(silentUntil),
                   PLAT_FIELD(customInfo))

int32_t ZELGroupMemberInfo::initWithIMCore(const imcore::NewGroupMemberInfo& info) {
  member = info.identifier;
  nameCard = info.nameCard;
  role = info.role;
  customInfo = info.customInfo;
  return 0;
}

void ZELGroupMemberInfo::fillFromMemberInfo(const imcore::MemberInfo& info) {
  member = info.member;
  nameCard = info.nameCard;
  joinTime = info.joinTime;
  role = info.role;
  silentUntil = static_cast<uint32_t>(info.silentUntil);
  customInfo = info.customInfo;
}
