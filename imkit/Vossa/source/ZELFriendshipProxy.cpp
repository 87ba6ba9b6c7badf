#include "imkit/Vossa/source/ZELFriendshipProxy.h"

#include "imkit/Vossa/source/ZELFriendRecords.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/interface/source/ZELCallbackImpl.h"
#include "imkit/imcore/src/IMCore.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"

namespace {

// The friend cache of the identifier's core user; one that is not signed
// in reaches the stand-by user, whose cache is off.
imcore::FriendshipProxy& proxyCacheOf(const std::string& identifier) {
  return *imcore::IMCore::GetInstance().GetUserImp(identifier)->GetFriendShipPrxy();
}

ZELFriendshipProxy::Profiles proxyProfilesOf(int code,
                                             const std::vector<imcore::FriendProfile>& cores) {
  if (code != 0) return std::nullopt;
  return zelcallback::convertAll<ZELUserProfile>(cores, &ZELUserProfile::initWithIMCore);
}

ZELFriendshipProxy::Groups proxyGroupsOf(int code, const std::vector<imcore::FriendGroup>& cores) {
  if (code != 0) return std::nullopt;
  return zelcallback::convertAll<ZELFriendGroupWithProfiles>(
      cores, &ZELFriendGroupWithProfiles::fillFromIMCore);
}

}  // namespace

ZELFriendshipProxy::Profiles ZELFriendshipProxy::GetFriendList() const {
  std::vector<imcore::FriendProfile> cores;
  const int code = proxyCacheOf(identifier_).GetFriendList(cores);
  return proxyProfilesOf(code, cores);
}

ZELFriendshipProxy::Profiles ZELFriendshipProxy::GetFriendsProfile(
    const ZELTextArray& identifiers) const {
  if (!identifiers) return std::nullopt;
  std::vector<imcore::FriendProfile> cores;
  const int code = proxyCacheOf(identifier_).GetFriendsProfile(*identifiers, cores);
  return proxyProfilesOf(code, cores);
}

ZELFriendshipProxy::Groups ZELFriendshipProxy::GetFriendGroupList() const {
  return GetFriendGroup(std::vector<std::string>());
}

ZELFriendshipProxy::Groups ZELFriendshipProxy::GetFriendGroup(const ZELTextArray& names) const {
  if (!names) return std::nullopt;
  std::vector<imcore::FriendGroup> cores;
  const int code = proxyCacheOf(identifier_).GetFriendGroup(*names, cores);
  return proxyGroupsOf(code, cores);
}

int32_t ZELFriendshipProxy::GetStaus() const { return proxyCacheOf(identifier_).GetStatus(); }
