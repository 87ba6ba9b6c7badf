#include "imkit/imcore/src/msg/RecordProfiles.h"

namespace imcore {

FriendProfile ProfileFromUserInfo(const pb::UserInfo& info) {
  FriendProfile profile;
  profile.identifier = info.identifier();
  profile.nickname = info.nickname();
  profile.faceURL = info.face_url();
  for (const pb::AppDefineData& item : info.custom_items()) {
    profile.customInfo[item.key()] = item.value();
  }
  return profile;
}

NewGroupMemberInfo MemberFromGroupMemberInfo(const pb::GroupMemberInfo& info) {
  NewGroupMemberInfo member;
  member.identifier = info.identifier();
  member.nameCard = info.name_card();
  member.role = static_cast<int32_t>(info.role());
  for (const pb::AppDefineData& item : info.custom_items()) {
    member.customInfo[item.key()] = item.value();
  }
  return member;
}

}  // namespace imcore
