#include "imkit/Vossa/source/ZELGroupAssistant.h"

#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/imcore/src/IMCore.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/interface/source/ZELCallbackImpl.h"

ZELGroupAssistant::Groups ZELGroupAssistant::GetGroupInfo(const ZELTextArray& groupIds) const {
  if (!groupIds) return std::nullopt;
  // One that is not signed in reaches the stand-by user, whose cache is
  // never enabled.
  imcore::GroupAssistant* cache =
      imcore::IMCore::GetInstance().GetUserImp(identifier_)->GetGroupAssistant();
  std::vector<imcore::GroupCacheInfo> cores;
  if (cache == nullptr || cache->GetGroups(*groupIds, &cores) != 0) return std::nullopt;
  return zelcallback::convertAll<ZELGroupInfo>(cores, &ZELGroupInfo::initWithIMCoreGroupCacheInfo);
}

ZELGroupAssistant::Groups ZELGroupAssistant::GetGroupList() const {
  return GetGroupInfo(std::vector<std::string>());
}
