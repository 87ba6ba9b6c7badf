#include "imkit/imcore/src/group_manager_proto/GroupManager.h"

#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"

namespace imcore {

namespace {

// The answer of a manager that cannot reach the group service, delivered
// on the main thread like a real reply; without one, at once, so that the
// callback is still called exactly once.
template <typename Callback>
void FailNotLoggedIn(const char* operation, Callback* cb) {
  IMCORE_LOGW("%s: %d|%s", operation, kErrNotLoggedIn, kTextSdkNotLogin);
  if (cb == nullptr) return;
  auto fail = [cb] { cb->OnError(kErrNotLoggedIn, kTextSdkNotLogin); };
  if (!IMCoreCtx::GetInstance().RunOnMainThread(fail)) fail();
}

}  // namespace

GroupManager::GroupManager(std::string identifier) : identifier_(std::move(identifier)) {}

GroupManager::~GroupManager() = default;

bool GroupManager::GetMsgSeq(const std::string& /*groupId*/, SuccessFn /*onSuccess*/,
                             FailureFn onFailure) {
  if (onFailure) onFailure(kErrNotLoggedIn, kTextSdkNotLogin);
  return true;
}

void GroupManager::CreateGroup(const std::string&, const Ids&, const std::string&,
                               ICreateGroupCallback* cb) {
  FailNotLoggedIn("CreateGroup", cb);
}
void GroupManager::CreateGroup(const CreateGroupParam&, ICreateGroupCallback* cb) {
  FailNotLoggedIn("CreateGroup", cb);
}
void GroupManager::DeleteGroup(const std::string&, IGroupNotifyCallback* cb) {
  FailNotLoggedIn("DeleteGroup", cb);
}
void GroupManager::InviteGroupMember(const std::string&, const Ids&,
                                     IGroupMemberResultCallback* cb) {
  FailNotLoggedIn("InviteGroupMember", cb);
}
void GroupManager::DeleteGroupMember(const std::string&, const Ids&,
                                     IGroupMemberResultCallback* cb, const std::string&) {
  FailNotLoggedIn("DeleteGroupMember", cb);
}
void GroupManager::ApplyJoinGroup(const std::string&, const std::string&,
                                  IGroupNotifyCallback* cb) {
  FailNotLoggedIn("ApplyJoinGroup", cb);
}
void GroupManager::QuitGroup(const std::string&, IGroupNotifyCallback* cb) {
  FailNotLoggedIn("QuitGroup", cb);
}
void GroupManager::GetGroupList(uint64_t, IGroupListCallback* cb) {
  FailNotLoggedIn("GetGroupList", cb);
}
void GroupManager::GetGroupInfo(const Ids&, IGroupInfoListCallback* cb) {
  FailNotLoggedIn("GetGroupInfo", cb);
}
void GroupManager::GetGroupPublicInfo(const Ids&, IGroupInfoListCallback* cb) {
  FailNotLoggedIn("GetGroupPublicInfo", cb);
}
void GroupManager::GetGroupPublicInfoV2(const Ids&, uint64_t, const Ids&,
                                        IGroupInfoListCallback* cb) {
  FailNotLoggedIn("GetGroupPublicInfoV2", cb);
}
void GroupManager::SearchGroup(const std::string&, uint64_t, const Ids&, uint32_t, uint32_t,
                               IGroupInfoListCallbackV2* cb) {
  FailNotLoggedIn("SearchGroup", cb);
}
void GroupManager::GetGroupSelfInfo(const std::string&, IGroupMemberCallback* cb) {
  FailNotLoggedIn("GetGroupSelfInfo", cb);
}
void GroupManager::GetGroupMembers(const std::string&, IGroupMemberCallback* cb) {
  FailNotLoggedIn("GetGroupMembers", cb);
}
void GroupManager::GetGroupMembersInfo(const std::string&, const Ids&, IGroupMemberCallback* cb) {
  FailNotLoggedIn("GetGroupMembersInfo", cb);
}
void GroupManager::GetGroupMembersV2(const std::string&, uint64_t, const Ids&, uint64_t,
                                     IGroupMemberCallbackV2* cb) {
  FailNotLoggedIn("GetGroupMembersV2", cb);
}
void GroupManager::GetGroupMembersByFilter(const std::string&, uint64_t, GroupMemRoleFilter,
                                           const Ids&, uint64_t, IGroupMemberCallbackV2* cb) {
  FailNotLoggedIn("GetGroupMembersByFilter", cb);
}
void GroupManager::ModifyGroupBaseInfo(const std::string&, uint32_t, const std::string&,
                                       uint32_t, IGroupNotifyCallback* cb) {
  FailNotLoggedIn("ModifyGroupBaseInfo", cb);
}
void GroupManager::ModifyGroupBaseInfo(const ModifyGroupBaseInfoOption&,
                                       IGroupNotifyCallback* cb) {
  FailNotLoggedIn("ModifyGroupBaseInfo", cb);
}
void GroupManager::ModifyGroupMemberInfo(const std::string&, const std::string&, uint32_t,
                                         uint32_t, IGroupNotifyCallback* cb) {
  FailNotLoggedIn("ModifyGroupMemberInfo", cb);
}
void GroupManager::ModifyGroupMemberInfo(const ModifyGroupMemberInfoOption&,
                                         IGroupNotifyCallback* cb) {
  FailNotLoggedIn("ModifyGroupMemberInfo", cb);
}
void GroupManager::ModifyGroupOwner(const std::string&, const std::string&,
                                    IGroupNotifyCallback* cb) {
  FailNotLoggedIn("ModifyGroupOwner", cb);
}
void GroupManager::GetPendency(uint64_t, uint32_t, IGroupGetPendencyCallback* cb) {
  FailNotLoggedIn("GetPendency", cb);
}
void GroupManager::PendencyReport(uint64_t, IGroupNotifyCallback* cb) {
  FailNotLoggedIn("PendencyReport", cb);
}
void GroupManager::HandleJoinRequest(const std::string&, const std::string&, const std::string&,
                                     const std::string&, uint32_t, uint64_t, const std::string&,
                                     IGroupNotifyCallback* cb) {
  FailNotLoggedIn("HandleJoinRequest", cb);
}
void GroupManager::HandleInviteRequest(const std::string&, const std::string&,
                                       const std::string&, const std::string&, uint32_t,
                                       uint64_t, const std::string&, IGroupNotifyCallback* cb) {
  FailNotLoggedIn("HandleInviteRequest", cb);
}

}  // namespace imcore
