// GroupSelection: the requests of the group queries built from flag words.
//
// A selection record (or field filter) names the fields wanted in the answer
// by making them present; their values are placeholders. The group
// information flags and member information flags are the 64-bit words of the
// group settings; custom tags add app-defined entries. Used by the IM core's
// group code.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "svccmd_group_open_svc_get_group_info.pb.h"
#include "svccmd_group_open_svc_get_group_list.pb.h"
#include "svccmd_group_open_svc_get_group_public_info.pb.h"

namespace imcore {

namespace group_info = corvane::im::im_service::get_group_info;
namespace group_list = corvane::im::im_service::get_group_list;
namespace group_public = corvane::im::im_service::get_group_public_info;

// Bits of the group information flags.
enum GroupInfoFlag : uint64_t {
  kGroupFlagName = 0x1,
  kGroupFlagCreateTime = 0x2,
  kGroupFlagOwner = 0x4,
  kGroupFlagInfoSeq = 0x8,
  kGroupFlagLastInfoTime = 0x10,
  kGroupFlagNextMsgSeq = 0x20,
  kGroupFlagLastMsgTime = 0x40,
  kGroupFlagTag10 = 0x80,
  kGroupFlagMemberNum = 0x100,
  kGroupFlagMaxMemberNum = 0x200,
  kGroupFlagNotification = 0x400,
  kGroupFlagIntroduction = 0x800,
  kGroupFlagFaceUrl = 0x1000,
  kGroupFlagAddOption = 0x2000,
  kGroupFlagGroupType = 0x4000,
  kGroupFlagLastMsg = 0x8000,
  kGroupFlagOnlineMemberNum = 0x10000,
  kGroupFlagVisibility = 0x20000,
  kGroupFlagSearchability = 0x40000,
};

// Bits of the member information flags.
enum MemberInfoFlag : uint64_t {
  kMemberFlagJoinTime = 0x1,
  kMemberFlagMsgFlag = 0x2,
  kMemberFlagReadMsgSeq = 0x4,
  kMemberFlagRole = 0x8,
  kMemberFlagShutupTime = 0x10,
  kMemberFlagNameCard = 0x20,
};

// Sub-request bits of the group information query.
enum GroupInfoSubCmd : uint32_t {
  kGroupInfoSubBase = 0x1,
  kGroupInfoSubMemberList = 0x2,
  kGroupInfoSubBaseAndMembers = 0x4,
  kGroupInfoSubSelf = 0x8,
  kGroupInfoSubMembers = 0x10,
  kGroupInfoSubMembersEx = 0x20,
};

// The senders of member selections; each honours its own bits.
enum class MemberSelectionSender {
  MemberList,       // the paged full member list
  MembersV2,        // the one-page getters with caller flags (also the role filter form)
  SelfInfo,         // the own member record with stored flags
  MemberRecords,    // records of chosen members
};

// Group information selection (sub-request 0x1): flag bits to fields, one
// field-40 entry per stored custom tag (ascending, empty value), the two
// option entries of field 50 ("UnSearchability" before "Visibility").
group_info::GroupBaseInfo GroupInfoSelection(uint64_t flags, const std::set<std::string>& customTags);

// Member selection from stored flags and tags (present, empty values).
group_info::GroupMemberInfo MemberSelection(uint64_t flags, MemberSelectionSender sender,
                                            const std::set<std::string>& customTags);
// Member selection from a caller's flags and tag names (in order, no value).
group_info::GroupMemberInfo MemberSelection(uint64_t flags, MemberSelectionSender sender,
                                            const std::vector<std::string>& customTags);

// The own member record asked for when a group has just been joined: join
// time, role, message flag and name card, no custom tags.
group_info::GroupMemberInfo SelfInfoJoinSelection();

// The role filter of a member page: nothing for 0, else one record with a 1
// in the field of each of the bits 0x1, 0x2, 0x4 that is set.
std::optional<group_info::GroupMemberRoleFilter> RoleFilterFromBits(uint32_t roleFilter);

// Sub-command 1: base information of the listed groups.
group_info::ReqBody BuildGetGroupInfoReq(const std::vector<std::string>& groupIds,
                                         const group_info::GroupBaseInfo& selection);
// Sub-commands 1 and 8 together (value 9): the group's next message
// sequence and the own read sequence.
group_info::ReqBody BuildGetMsgSeqReq(const std::string& groupId);
// Sub-command 2: one member page from `cursor` (written also when 0).
group_info::ReqBody BuildGetMemberListReq(const std::string& groupId, uint64_t cursor,
                                          group_info::GroupMemberInfo selection,
                                          std::optional<group_info::GroupMemberRoleFilter> roleFilter);
// Sub-command 8: the own member record.
group_info::ReqBody BuildGetSelfInfoReq(const std::string& groupId,
                                        const group_info::GroupMemberInfo& selection);
// Sub-command 16: records of the listed members.
group_info::ReqBody BuildGetMembersInfoReq(const std::string& groupId,
                                           const std::vector<uint64_t>& memberTinyIds,
                                           const group_info::GroupMemberInfo& selection);

// The group list request: the fields always asked for (id, information
// version, next message sequence, own read sequence and message flag) and,
// with a full filter, those of the flags, the custom tags and the own join
// time, role and unread count.
group_list::ReqBody BuildGetGroupListReq(bool fullFilter, uint64_t flags,
                                         const std::set<std::string>& customTags);

// Field filter of the public information query; a search never asks for
// the online member count. Custom names follow in the given order.
group_public::GroupBasePublicInfo PublicInfoFilter(uint64_t flags,
                                                   const std::vector<std::string>& customNames,
                                                   bool search);
group_public::ReqBody BuildGetGroupPublicInfoReq(const std::vector<std::string>& groupIds,
                                                 uint64_t flags,
                                                 const std::vector<std::string>& customNames);
group_public::ReqBody BuildSearchGroupReq(const std::string& text, uint32_t pageIndex,
                                          uint32_t pageSize, uint64_t flags,
                                          const std::vector<std::string>& customNames);

}  // namespace imcore
