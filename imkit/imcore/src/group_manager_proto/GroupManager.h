// GroupManager: the signed-in user's group manager, owned by the user
// object; it sends the group service's commands. Creating a group, the
// group list, the group information reads, the search and the join
// requests' pages and report are tasks of group_manager_task, reported on
// the main thread; dissolving a group, removing and inviting members,
// applying to join, quitting (GroupManagerMembership.cpp), the member
// lists (GroupMemberLists.cpp), the join and invitation answers, the
// message sequence and the public information (GroupManagerAnswers.cpp)
// and the group and member changes (GroupManagerChanges.cpp) go over the
// request frame of GroupRequestFrame.h; their callbacks are answered on the
// thread the reply or the identifier conversion arrives on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"
#include "imkit/imcore/src/group_manager_proto/GroupRecords.h"

namespace imcore {

inline constexpr const char* kCmdDestroyGroup = "group_open_svc.destroy_group";
inline constexpr const char* kCmdDeleteGroupMember = "group_open_svc.delete_group_member";
inline constexpr const char* kCmdInviteGroupMember = "group_open_svc.invite_join_group_member";
inline constexpr const char* kCmdApplyJoinGroup = "group_open_svc.apply_join_group";
inline constexpr const char* kCmdQuitGroup = "group_open_svc.quit_group";
inline constexpr const char* kCmdGetGroupInfo = "group_open_svc.get_group_info";
inline constexpr const char* kCmdGetGroupPublicInfo = "group_open_svc.get_group_public_info";
inline constexpr const char* kCmdHandleJoinRequest = "group_open_svc.handle_apply_join_group_request";
inline constexpr const char* kCmdHandleInviteRequest =
    "group_open_svc.handle_invite_join_group_request";
inline constexpr const char* kCmdModifyGroupBaseInfo = "group_open_svc.modify_group_base_info";
inline constexpr const char* kCmdChangeGroupOwner = "group_open_svc.change_group_owner";
inline constexpr const char* kCmdModifyGroupMemberInfo = "group_open_svc.modify_group_member_info";
// A member whose identifier converts to no tiny id.
inline constexpr int kErrGroupUserInvalid = 6011;
inline constexpr const char* kTextInvalidUser = "invalid user";
// The public information of groups when the reply lists none.
inline constexpr int kErrGroupNoSuccResult = 6003;
inline constexpr const char* kTextNoSuccResult = "no succ result";
// The message sequence query's own failure texts.
inline constexpr const char* kTextSerializeToStringFailed = "SerializeToString failed";
inline constexpr const char* kTextParseFromArrayFailed = "ParseFromArray failed";
// The status of every member a removal reports.
inline constexpr uint32_t kMemberResultRemoved = 1;

// The whole member list of a group from `cursor` on, page after page, with
// the member fields and custom keys of the user's group settings; the
// callback hears once: every member after `members`, or the first failure.
// False when the first request does not serialise (the callback then
// hears 6002).
bool GetGroupMemberListImpl(const std::string& identifier, const std::string& groupId,
                            uint64_t cursor, const std::vector<MemberInfo>& members,
                            std::shared_ptr<IGroupMemberCallback> cb);

class GroupManager {
 public:
  using SuccessFn = std::function<void()>;
  using FailureFn = std::function<void(int code, const std::string& text)>;
  using Ids = std::vector<std::string>;

  explicit GroupManager(std::string identifier);
  virtual ~GroupManager();
  GroupManager(const GroupManager&) = delete;
  GroupManager& operator=(const GroupManager&) = delete;

  // Asks the server for the group's latest message sequence and the user's
  // read sequence; exactly one of the two callbacks is called, once. False
  // when the request cannot be built.
  virtual bool GetMsgSeq(const std::string& groupId, SuccessFn onSuccess, FailureFn onFailure);

  // Each operation below holds its callback while the operation is under
  // way and calls exactly one of its two result operations, once (none when
  // the user signs out before the reply; the hold is then dropped
  // unanswered). A request that does not serialise, or a type code outside
  // an operation's table, answers 6002 "serialize req failed".
  // InviteGroupMember with a null callback sends nothing.
  virtual void CreateGroup(const std::string& type, const Ids& members, const std::string& name,
                           std::shared_ptr<ICreateGroupCallback> cb);
  virtual void CreateGroup(const CreateGroupParam& param, std::shared_ptr<ICreateGroupCallback> cb);
  virtual void DeleteGroup(const std::string& groupId, std::shared_ptr<IGroupNotifyCallback> cb);
  virtual void InviteGroupMember(const std::string& groupId, const Ids& members,
                                 std::shared_ptr<IGroupMemberResultCallback> cb);
  virtual void DeleteGroupMember(const std::string& groupId, const Ids& members,
                                 std::shared_ptr<IGroupMemberResultCallback> cb,
                                 const std::string& reason);
  virtual void ApplyJoinGroup(const std::string& groupId, const std::string& msg,
                              std::shared_ptr<IGroupNotifyCallback> cb);
  virtual void QuitGroup(const std::string& groupId, std::shared_ptr<IGroupNotifyCallback> cb);

  // Field choice 0: the fields the user's group cache settings select;
  // any other value only the fields every caller needs.
  virtual void GetGroupList(uint64_t fieldChoice, std::shared_ptr<IGroupListCallback> cb);
  virtual void GetGroupInfo(const Ids& groupIds, std::shared_ptr<IGroupInfoListCallback> cb);
  virtual void GetGroupPublicInfo(const Ids& groupIds, std::shared_ptr<IGroupInfoListCallback> cb);
  virtual void GetGroupPublicInfoV2(const Ids& groupIds, uint64_t flags, const Ids& tags,
                                    std::shared_ptr<IGroupInfoListCallback> cb);
  virtual void SearchGroup(const std::string& name, uint64_t flags, const Ids& tags,
                           uint32_t pageIndex, uint32_t pageSize,
                           std::shared_ptr<IGroupInfoListCallbackV2> cb);
  virtual void GetGroupSelfInfo(const std::string& groupId,
                                std::shared_ptr<IGroupMemberCallback> cb);
  virtual void GetGroupMembers(const std::string& groupId,
                               std::shared_ptr<IGroupMemberCallback> cb);
  virtual void GetGroupMembersInfo(const std::string& groupId, const Ids& members,
                                   std::shared_ptr<IGroupMemberCallback> cb);
  virtual void GetGroupMembersV2(const std::string& groupId, uint64_t flags, const Ids& tags,
                                 uint64_t nextSeq, std::shared_ptr<IGroupMemberCallbackV2> cb);
  virtual void GetGroupMembersByFilter(const std::string& groupId, uint64_t flags,
                                       GroupMemRoleFilter filter, const Ids& tags, uint64_t nextSeq,
                                       std::shared_ptr<IGroupMemberCallbackV2> cb);

  // The single-field form: type 1 name, 2 introduction, 3 join option (in
  // `number`), 4 notification, 5 face URL.
  virtual void ModifyGroupBaseInfo(const std::string& groupId, uint32_t type,
                                   const std::string& text, uint32_t number,
                                   std::shared_ptr<IGroupNotifyCallback> cb);
  virtual void ModifyGroupBaseInfo(const ModifyGroupBaseInfoOption& option,
                                   std::shared_ptr<IGroupNotifyCallback> cb);
  // The single-field form: type 1 receive option, 2 role, 3 silence time.
  virtual void ModifyGroupMemberInfo(const std::string& member, const std::string& groupId,
                                     uint32_t type, uint32_t value,
                                     std::shared_ptr<IGroupNotifyCallback> cb);
  virtual void ModifyGroupMemberInfo(const ModifyGroupMemberInfoOption& option,
                                     std::shared_ptr<IGroupNotifyCallback> cb);
  // The single-field form for a member known by tiny id.
  virtual void ModifyGroupMemberInfoByTinyId(uint64_t tinyId, const std::string& groupId,
                                             uint32_t type, uint32_t value,
                                             std::shared_ptr<IGroupNotifyCallback> cb);
  virtual void ModifyGroupOwner(const std::string& groupId, const std::string& owner,
                                std::shared_ptr<IGroupNotifyCallback> cb);

  virtual void GetPendency(uint64_t startTime, uint32_t numPerPage,
                           std::shared_ptr<IGroupGetPendencyCallback> cb);
  virtual void PendencyReport(uint64_t timestamp, std::shared_ptr<IGroupNotifyCallback> cb);
  // Answer a join application (`user` the applicant) or an invitation
  // (`user` the inviter): decision 1 accepts, 0 refuses; `msgKey` and
  // `authKey` come with the notice.
  virtual void HandleJoinRequest(const std::string& groupId, const std::string& user,
                                 const std::string& reply, const std::string& extra,
                                 uint32_t decision, uint64_t msgKey, const std::string& authKey,
                                 std::shared_ptr<IGroupNotifyCallback> cb);
  virtual void HandleInviteRequest(const std::string& groupId, const std::string& user,
                                   const std::string& reply, const std::string& extra,
                                   uint32_t decision, uint64_t msgKey, const std::string& authKey,
                                   std::shared_ptr<IGroupNotifyCallback> cb);

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

}  // namespace imcore
