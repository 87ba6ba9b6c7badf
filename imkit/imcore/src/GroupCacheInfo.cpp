#include "imkit/imcore/src/GroupCacheInfo.h"

#include <utility>

#include "imcore_pb_groupinfo.pb.h"
#include "imkit/imcore/src/Logger.h"

namespace imcore {

GroupDetailInfo& GroupDetailInfo::operator=(GroupDetailInfo&& other) noexcept {
  if (this == &other) return *this;
  for (auto field : {&GroupDetailInfo::group, &GroupDetailInfo::groupName, &GroupDetailInfo::owner,
                     &GroupDetailInfo::notification, &GroupDetailInfo::introduction,
                     &GroupDetailInfo::faceURL, &GroupDetailInfo::groupType}) {
    this->*field = std::exchange(other.*field, std::string());
  }
  ownerTinyId = other.ownerTinyId;
  createTime = other.createTime;
  infoSeq = other.infoSeq;
  lastInfoTime = other.lastInfoTime;
  nextMsgSeq = other.nextMsgSeq;
  lastMsgTime = other.lastMsgTime;
  field9 = other.field9;
  memberNum = other.memberNum;
  maxMemberNum = other.maxMemberNum;
  addOpt = other.addOpt;
  onlineMemberNum = other.onlineMemberNum;
  isMemberVisible = other.isMemberVisible;
  isSearchable = other.isSearchable;
  lastMsg = std::move(other.lastMsg);
  customInfo = std::exchange(other.customInfo, {});
  return *this;
}

std::string BuildLocalGroupInfoPB(const GroupCacheInfo& info) {
  pb::GroupCacheInfo blob;
  pb::GroupBaseInfo* base = blob.mutable_base_info();
  base->set_group_id(info.group);
  base->set_name(info.groupName);
  base->set_owner(info.owner);
  base->set_notification(info.notification);
  base->set_introduction(info.introduction);
  base->set_face_url(info.faceURL);
  base->set_group_type(info.groupType);
  base->set_create_time(info.createTime);
  base->set_info_seq(info.infoSeq);
  base->set_last_info_time(info.lastInfoTime);
  base->set_next_msg_seq(info.nextMsgSeq);
  base->set_last_msg_time(info.lastMsgTime);
  base->set_member_num(info.memberNum);
  base->set_max_member_num(info.maxMemberNum);
  base->set_add_opt(info.addOpt);
  base->set_online_member_num(info.onlineMemberNum);
  for (const auto& [key, value] : info.customInfo) {
    pb::CustomItem* item = base->add_custom_items();
    item->set_key(key);
    item->set_value(value);
  }
  pb::SelfInfo* self = blob.mutable_self_info();
  self->set_join_time(info.joinTime);
  self->set_role(info.role);
  self->set_recv_opt(info.recvOpt);
  std::string bytes;
  if (!blob.SerializeToString(&bytes)) IMCORE_LOGE("ERROR: GroupBaseInfo SerializeToString failed");
  return bytes;
}

GroupCacheInfo ParseLocalGroupInfoPB(const std::string& blob) {
  pb::GroupCacheInfo parsed;
  if (!parsed.ParseFromArray(blob.data(), static_cast<int>(blob.size())))
    IMCORE_LOGE("ERROR: GroupCacheInfo ParseFromArray failed, size=%d", static_cast<int>(blob.size()));
  GroupCacheInfo info;
  const pb::GroupBaseInfo& base = parsed.base_info();
  info.group = base.group_id();
  info.groupName = base.name();
  info.owner = base.owner();
  info.notification = base.notification();
  info.introduction = base.introduction();
  info.faceURL = base.face_url();
  info.groupType = base.group_type();
  info.createTime = base.create_time();
  info.infoSeq = base.info_seq();
  info.lastInfoTime = base.last_info_time();
  info.nextMsgSeq = base.next_msg_seq();
  info.lastMsgTime = base.last_msg_time();
  info.field9 = base.value_9();
  info.memberNum = base.member_num();
  info.maxMemberNum = base.max_member_num();
  info.addOpt = base.add_opt();
  info.onlineMemberNum = base.online_member_num();
  for (const pb::CustomItem& item : base.custom_items()) info.customInfo.emplace(item.key(), item.value());
  const pb::SelfInfo& self = parsed.self_info();
  info.joinTime = self.join_time();
  info.role = self.role();
  info.recvOpt = self.recv_opt();
  return info;
}

}  // namespace imcore
