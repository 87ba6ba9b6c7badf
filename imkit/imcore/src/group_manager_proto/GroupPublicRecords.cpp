/*
 * Copies group and member records from the service's protobuf replies into the plain structs that
 * callbacks receive. The readers keep no state and do not call one another; each fills only the
 * fields its own reply type carries and leaves the rest at their defaults. Member records come out
 * without an identifier, which the member lists add after converting the tiny ids. Only the public
 * record can touch more than its input, because building a last message needs the user's message
 * builder.
 */
#include "imkit/imcore/src/group_manager_proto/GroupPublicRecords.h"

#include <memory>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/pbgen/commands/AppDefinedData.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_common.pb.h"

namespace imcore {

// `owner` is the account whose message builder and conversation are used here, not the owner of
// the group; that one ends up in `info.owner`.
GroupDetailInfo PublicRecordOf(const std::string& owner, const group_public::GroupBasePublicInfo& item,
                               const std::map<uint64_t, ZELUser>& users, bool emptyLastMsgToo) {
  GroupDetailInfo info;
  info.group = item.bytes_group_id();
  info.groupName = item.bytes_group_name();
  info.groupType = item.bytes_group_type();
  info.createTime = item.uint32_create_time();
  info.ownerTinyId = item.uint64_owner_tiny_id();
  // An owner missing from `users` leaves `info.owner` empty, while `ownerTinyId` still holds the
  // id.
  if (auto found = users.find(info.ownerTinyId); found != users.end()) {
    info.owner = found->second.identifier;
  }
  info.memberNum = item.uint32_member_num();
  info.maxMemberNum = item.uint32_max_member_num();
  info.introduction = item.bytes_introduction();
  info.faceURL = item.bytes_face_url();
  info.addOpt = item.uint32_add_option();
  info.onlineMemberNum = item.uint32_online_member_num();
  // Of a repeated key the last value counts: k=a followed by k=b gives b. The two readers below
  // keep a.
  info.customInfo = ReadAppDefinedMap(item.rpt_msg_app_defined_data(), DuplicateKey::KeepLast);
  // When the flag alone lets an item in, item.msg_last_msg() yields protobuf's default instance,
  // so reading the unset field is valid.
  if (item.has_msg_last_msg() || emptyLastMsgToo) {
    std::shared_ptr<UserImp> user = UserOf(owner);
    // The message belongs to a conversation of its own that the message
    // manager does not know.
    auto session = std::make_shared<SessionNode>(owner, kGroupSession, info.group);
    auto node = std::make_shared<MsgNode>(
        user->GetMsgBuilder()->BuildLocalPbMsg(item.msg_last_msg(), kPublicRecordReadAll, users),
        session);
    info.lastMsg = Msg(node);
  }
  return info;
}

MemberInfo MemberInfoOf(const group_info::GroupMemberInfo& entry) {
  MemberInfo member;
  member.joinTime = entry.uint32_join_time();
  member.role = entry.uint32_role();
  member.msgFlag = entry.uint32_msg_flag();
  member.silentUntil = entry.uint32_shutup_time();
  member.nameCard = entry.bytes_name_card();
  member.customInfo = ReadAppDefinedMap(entry.rpt_msg_app_defined_data(), DuplicateKey::KeepFirst);
  return member;
}

GroupDetailInfo GroupDetailInfoOf(const group_info::GroupBaseInfo& group) {
  GroupDetailInfo info;
  info.group = group.bytes_group_id();
  info.groupName = group.bytes_group_name();
  info.createTime = group.uint32_create_time();
  info.ownerTinyId = group.uint64_owner_tiny_id();
  info.infoSeq = group.uint32_info_seq();
  info.lastInfoTime = group.uint32_last_info_time();
  info.nextMsgSeq = group.uint32_next_msg_seq();
  info.lastMsgTime = group.uint32_last_msg_time();
  info.field9 = group.uint32_tag10();
  info.memberNum = group.uint32_member_num();
  info.maxMemberNum = group.uint32_max_member_num();
  info.notification = group.bytes_notification();
  info.introduction = group.bytes_introduction();
  info.faceURL = group.bytes_face_url();
  info.addOpt = group.uint32_add_option();
  info.groupType = group.bytes_group_type();
  info.onlineMemberNum = group.uint32_online_member_num();
  info.customInfo = ReadAppDefinedMap(group.rpt_msg_app_defined_data(), DuplicateKey::KeepFirst);
  // The options are stored as entries of the system-defined data and not as fields of their own,
  // so they have to be decoded before the two values can be set.
  const GroupOptions options = ReadGroupOptions(group.rpt_msg_system_defined_data());
  info.isMemberVisible = static_cast<int32_t>(options.visibility);
  info.isSearchable = static_cast<int32_t>(options.searchability);
  return info;
}

}  // namespace imcore
