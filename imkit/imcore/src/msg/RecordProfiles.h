// RecordProfiles: the sender and member snapshots of a stored message
// record, turned into the friendship and group records the public layer
// reads.
#pragma once

#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/group_manager_proto/NewGroupMemberInfo.h"
#include "msg.pb.h"

namespace imcore {

// Identifier, nickname, face address and custom items (a later equal key
// overwrites an earlier one); every other member stays empty.
FriendProfile ProfileFromUserInfo(const pb::UserInfo& info);
// Identifier, name card, role and custom items; the second number stays 0.
NewGroupMemberInfo MemberFromGroupMemberInfo(const pb::GroupMemberInfo& info);

}  // namespace imcore
