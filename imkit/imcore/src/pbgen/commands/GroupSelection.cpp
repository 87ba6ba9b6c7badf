#include "commands/GroupSelection.h"

#include "commands/AppDefinedData.h"

namespace imcore {

group_info::GroupBaseInfo GroupInfoSelection(uint64_t flags, const std::set<std::string>& customTags) {
  group_info::GroupBaseInfo s;
  if (flags & kGroupFlagName) s.set_bytes_group_name("");
  if (flags & kGroupFlagCreateTime) s.set_uint32_create_time(1);
  if (flags & kGroupFlagOwner) s.set_uint64_owner_tiny_id(1);
  if (flags & kGroupFlagInfoSeq) s.set_uint32_info_seq(1);
  if (flags & kGroupFlagLastInfoTime) s.set_uint32_last_info_time(1);
  if (flags & kGroupFlagNextMsgSeq) s.set_uint32_next_msg_seq(1);
  if (flags & kGroupFlagLastMsgTime) s.set_uint32_last_msg_time(1);
  if (flags & kGroupFlagTag10) s.set_uint32_tag10(1);
  if (flags & kGroupFlagMemberNum) s.set_uint32_member_num(1);
  if (flags & kGroupFlagMaxMemberNum) s.set_uint32_max_member_num(1);
  if (flags & kGroupFlagNotification) s.set_bytes_notification("");
  if (flags & kGroupFlagIntroduction) s.set_bytes_introduction("");
  if (flags & kGroupFlagFaceUrl) s.set_bytes_face_url("");
  if (flags & kGroupFlagAddOption) s.set_uint32_add_option(0);
  if (flags & kGroupFlagGroupType) s.set_bytes_group_type("");
  if (flags & kGroupFlagLastMsg) s.mutable_msg_last_msg();
  if (flags & kGroupFlagOnlineMemberNum) s.set_uint32_online_member_num(0);
  WriteFetchKeys(customTags, s.mutable_rpt_msg_app_defined_data());
  WriteGroupOptionsFetch((flags & kGroupFlagVisibility) != 0, (flags & kGroupFlagSearchability) != 0,
                         s.mutable_rpt_msg_system_defined_data());
  return s;
}

namespace {

void memberFields(uint64_t flags, MemberSelectionSender sender, group_info::GroupMemberInfo* s) {
  if (flags & kMemberFlagJoinTime) s->set_uint32_join_time(0);
  if ((flags & kMemberFlagMsgFlag) && sender == MemberSelectionSender::SelfInfo) s->set_uint32_msg_flag(0);
  if ((flags & kMemberFlagReadMsgSeq) && sender == MemberSelectionSender::MembersV2) {
    s->set_uint32_read_msg_seq(0);
  }
  if (flags & kMemberFlagRole) s->set_uint32_role(0);
  if (flags & kMemberFlagShutupTime) s->set_uint32_shutup_time(0);
  if (flags & kMemberFlagNameCard) s->set_bytes_name_card("");
}

}  // namespace

group_info::GroupMemberInfo MemberSelection(uint64_t flags, MemberSelectionSender sender,
                                            const std::set<std::string>& customTags) {
  group_info::GroupMemberInfo s;
  memberFields(flags, sender, &s);
  WriteFetchKeys(customTags, s.mutable_rpt_msg_app_defined_data());
  return s;
}

group_info::GroupMemberInfo MemberSelection(uint64_t flags, MemberSelectionSender sender,
                                            const std::vector<std::string>& customTags) {
  group_info::GroupMemberInfo s;
  memberFields(flags, sender, &s);
  WriteFetchKeyList(customTags, s.mutable_rpt_msg_app_defined_data());
  return s;
}

group_info::GroupMemberInfo SelfInfoJoinSelection() {
  group_info::GroupMemberInfo s;
  s.set_uint32_join_time(0);
  s.set_uint32_role(0);
  s.set_uint32_msg_flag(0);
  s.set_bytes_name_card("");
  return s;
}

std::optional<group_info::GroupMemberRoleFilter> RoleFilterFromBits(uint32_t roleFilter) {
  if (roleFilter == 0) return std::nullopt;
  group_info::GroupMemberRoleFilter f;
  if (roleFilter & 0x1) f.set_uint32_role_flag1(1);
  if (roleFilter & 0x2) f.set_uint32_role_flag2(1);
  if (roleFilter & 0x4) f.set_uint32_role_flag3(1);
  return f;
}

group_info::ReqBody BuildGetGroupInfoReq(const std::vector<std::string>& groupIds,
                                         const group_info::GroupBaseInfo& selection) {
  group_info::ReqBody req;
  req.set_uint32_sub_cmd(kGroupInfoSubBase);
  auto* sub = req.mutable_msg_subcmd0x1_req_body();
  for (const auto& id : groupIds) sub->add_rpt_bytes_group_id(id);
  *sub->mutable_msg_group_base_info_filter() = selection;
  return req;
}

group_info::ReqBody BuildGetMsgSeqReq(const std::string& groupId) {
  group_info::ReqBody req;
  req.set_uint32_sub_cmd(kGroupInfoSubBase | kGroupInfoSubSelf);
  auto* base = req.mutable_msg_subcmd0x1_req_body();
  base->add_rpt_bytes_group_id(groupId);
  auto* baseSel = base->mutable_msg_group_base_info_filter();
  baseSel->set_uint32_next_msg_seq(0);
  baseSel->mutable_msg_last_msg();
  auto* self = req.mutable_msg_subcmd0x8_req_body();
  self->set_bytes_group_id(groupId);
  self->mutable_msg_member_info_filter()->set_uint32_read_msg_seq(0);
  return req;
}

group_info::ReqBody BuildGetMemberListReq(const std::string& groupId, uint64_t cursor,
                                          group_info::GroupMemberInfo selection,
                                          std::optional<group_info::GroupMemberRoleFilter> roleFilter) {
  group_info::ReqBody req;
  req.set_uint32_sub_cmd(kGroupInfoSubMemberList);
  auto* sub = req.mutable_msg_subcmd0x2_req_body();
  sub->set_bytes_group_id(groupId);
  selection.set_uint64_member_tiny_id(cursor);
  *sub->mutable_msg_member_info_filter() = std::move(selection);
  if (roleFilter) *sub->mutable_msg_role_filter() = *roleFilter;
  return req;
}

group_info::ReqBody BuildGetSelfInfoReq(const std::string& groupId,
                                        const group_info::GroupMemberInfo& selection) {
  group_info::ReqBody req;
  req.set_uint32_sub_cmd(kGroupInfoSubSelf);
  auto* sub = req.mutable_msg_subcmd0x8_req_body();
  sub->set_bytes_group_id(groupId);
  *sub->mutable_msg_member_info_filter() = selection;
  return req;
}

group_info::ReqBody BuildGetMembersInfoReq(const std::string& groupId,
                                           const std::vector<uint64_t>& memberTinyIds,
                                           const group_info::GroupMemberInfo& selection) {
  group_info::ReqBody req;
  req.set_uint32_sub_cmd(kGroupInfoSubMembers);
  auto* sub = req.mutable_msg_subcmd0x10_req_body();
  sub->set_bytes_group_id(groupId);
  for (uint64_t id : memberTinyIds) sub->add_rpt_uint64_member_tiny_id(id);
  *sub->mutable_msg_member_info_filter() = selection;
  return req;
}

group_list::ReqBody BuildGetGroupListReq(bool fullFilter, uint64_t flags,
                                         const std::set<std::string>& customTags) {
  group_list::ReqBody req;
  req.set_uint32_sub_cmd(1);
  auto* f = req.mutable_msg_sub_cmd0x1_req_body()->mutable_msg_group_base_info_filter();
  f->set_bytes_group_id("");
  f->set_uint32_info_seq(1);
  f->set_uint32_next_msg_seq(1);
  auto* self = f->mutable_msg_self_info();
  self->set_uint32_read_msg_seq(1);
  self->set_uint32_msg_flag(0);
  if (!fullFilter) return req;
  if (flags & kGroupFlagName) f->set_bytes_group_name("");
  if (flags & kGroupFlagCreateTime) f->set_uint32_create_time(1);
  if (flags & kGroupFlagOwner) f->set_uint64_owner_tiny_id(1);
  if (flags & kGroupFlagInfoSeq) f->set_uint32_info_seq(1);
  if (flags & kGroupFlagLastInfoTime) f->set_uint32_last_info_time(1);
  if (flags & kGroupFlagNextMsgSeq) f->set_uint32_next_msg_seq(1);
  if (flags & kGroupFlagLastMsgTime) f->set_uint32_last_msg_time(1);
  if (flags & kGroupFlagMemberNum) f->set_uint32_member_num(1);
  if (flags & kGroupFlagMaxMemberNum) f->set_uint32_max_member_num(1);
  if (flags & kGroupFlagNotification) f->set_bytes_notification("");
  if (flags & kGroupFlagIntroduction) f->set_bytes_introduction("");
  if (flags & kGroupFlagFaceUrl) f->set_bytes_face_url("");
  if (flags & kGroupFlagAddOption) f->set_uint32_add_option(0);
  if (flags & kGroupFlagGroupType) f->set_bytes_group_type("");
  WriteFetchKeys(customTags, f->mutable_rpt_msg_app_defined_data());
  self->set_uint32_join_time(1);
  self->set_uint32_role(1);
  self->set_uint32_unread_msg_num(1);
  return req;
}

group_public::GroupBasePublicInfo PublicInfoFilter(uint64_t flags,
                                                   const std::vector<std::string>& customNames,
                                                   bool search) {
  group_public::GroupBasePublicInfo f;
  if (flags & kGroupFlagName) f.set_bytes_group_name("");
  if (flags & kGroupFlagCreateTime) f.set_uint32_create_time(1);
  if (flags & kGroupFlagOwner) f.set_uint64_owner_tiny_id(1);
  if (flags & kGroupFlagMemberNum) f.set_uint32_member_num(1);
  if (flags & kGroupFlagMaxMemberNum) f.set_uint32_max_member_num(1);
  if (flags & kGroupFlagIntroduction) f.set_bytes_introduction("");
  if (flags & kGroupFlagFaceUrl) f.set_bytes_face_url("");
  if (flags & kGroupFlagAddOption) f.set_uint32_add_option(0);
  if (flags & kGroupFlagGroupType) f.set_bytes_group_type("");
  if (flags & kGroupFlagLastMsg) f.mutable_msg_last_msg();
  if ((flags & kGroupFlagOnlineMemberNum) && !search) f.set_uint32_online_member_num(0);
  WriteFetchKeyList(customNames, f.mutable_rpt_msg_app_defined_data());
  return f;
}

group_public::ReqBody BuildGetGroupPublicInfoReq(const std::vector<std::string>& groupIds,
                                                 uint64_t flags,
                                                 const std::vector<std::string>& customNames) {
  group_public::ReqBody req;
  req.set_uint32_sub_cmd(1);
  auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
  for (const auto& id : groupIds) sub->add_rpt_bytes_group_id(id);
  *sub->mutable_msg_group_base_public_info_filter() = PublicInfoFilter(flags, customNames, false);
  return req;
}

group_public::ReqBody BuildSearchGroupReq(const std::string& text, uint32_t pageIndex,
                                          uint32_t pageSize, uint64_t flags,
                                          const std::vector<std::string>& customNames) {
  group_public::ReqBody req;
  req.set_uint32_sub_cmd(2);
  auto* sub = req.mutable_msg_sub_cmd0x2_req_body();
  sub->set_bytes_search_content(text);
  sub->set_uint32_page_index(pageIndex);
  sub->set_uint32_page_size(pageSize);
  *sub->mutable_msg_group_base_public_info_filter() = PublicInfoFilter(flags, customNames, true);
  return req;
}

}  // namespace imcore
