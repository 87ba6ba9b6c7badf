#include "imkit/Vossa/source/ZELCreateGroupInfo.h"

PLAT_RECORD_FIELDS(ZELCreateGroupMemberInfo, ZELCodingModel, PLAT_FIELD(member), PLAT_FIELD(role),
                   PLAT_FIELD(customInfo))

PLAT_RECORD_FIELDS(ZELCreateGroupInfo, ZELCodingModel, PLAT_FIELD(group), PLAT_FIELD(groupName),
                   PLAT_FIELD(groupType), PLAT_FIELD(setAddOpt), PLAT_FIELD(addOpt),
                   PLAT_FIELD(maxMemberNum), PLAT_FIELD(notification), PLAT_FIELD(introduction),
                   PLAT_FIELD(faceURL), PLAT_FIELD(customInfo), PLAT_FIELD(membersInfo))
