#include "imkit/imcore/src/group_manager_proto/GroupManager.h"

#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/NotLoggedInAnswer.h"

namespace imcore {

GroupManager::GroupManager(std::string identifier) : identifier_(std::move(identifier)) {}

GroupManager::~GroupManager() = default;

bool GroupManager::GetMsgSeq(const std::string& /*groupId*/, SuccessFn /*onSuccess*/,
                             FailureFn onFailure) {
  if (onFailure) onFailure(kErrNotLoggedIn, kTextSdkNotLogin);
  return true;
}

void GroupManager::CreateGroup(const std::string&, const Ids&, const std::string&,
                               ICreateGroupCallback* cb) {
  AnswerNotLoggedIn("CreateGroup", cb);
}
void GroupManager::CreateGroup(const CreateGroupParam&, ICreateGroupCallback* cb) {
  AnswerNotLoggedIn("CreateGroup", cb);
}
void GroupManager::GetGroupList(uint64_t, IGroupListCallback* cb) {
  AnswerNotLoggedIn("GetGroupList", cb);
}
void GroupManager::GetGroupInfo(const Ids&, IGroupInfoListCallback* cb) {
  AnswerNotLoggedIn("GetGroupInfo", cb);
}
void GroupManager::GetGroupPublicInfo(const Ids&, IGroupInfoListCallback* cb) {
  AnswerNotLoggedIn("GetGroupPublicInfo", cb);
}
void GroupManager::GetGroupPublicInfoV2(const Ids&, uint64_t, const Ids&,
                                        IGroupInfoListCallback* cb) {
  AnswerNotLoggedIn("GetGroupPublicInfoV2", cb);
}
void GroupManager::SearchGroup(const std::string&, uint64_t, const Ids&, uint32_t, uint32_t,
                               IGroupInfoListCallbackV2* cb) {
  AnswerNotLoggedIn("SearchGroup", cb);
}
void GroupManager::GetGroupSelfInfo(const std::string&, IGroupMemberCallback* cb) {
  AnswerNotLoggedIn("GetGroupSelfInfo", cb);
}
void GroupManager::GetGroupMembersInfo(const std::string&, const Ids&, IGroupMemberCallback* cb) {
  AnswerNotLoggedIn("GetGroupMembersInfo", cb);
}
void GroupManager::ModifyGroupBaseInfo(const std::string&, uint32_t, const std::string&,
                                       uint32_t, IGroupNotifyCallback* cb) {
  AnswerNotLoggedIn("ModifyGroupBaseInfo", cb);
}
void GroupManager::ModifyGroupBaseInfo(const ModifyGroupBaseInfoOption&,
                                       IGroupNotifyCallback* cb) {
  AnswerNotLoggedIn("ModifyGroupBaseInfo", cb);
}
void GroupManager::ModifyGroupMemberInfo(const std::string&, const std::string&, uint32_t,
                                         uint32_t, IGroupNotifyCallback* cb) {
  AnswerNotLoggedIn("ModifyGroupMemberInfo", cb);
}
void GroupManager::ModifyGroupMemberInfo(const ModifyGroupMemberInfoOption&,
                                         IGroupNotifyCallback* cb) {
  AnswerNotLoggedIn("ModifyGroupMemberInfo", cb);
}
void GroupManager::ModifyGroupOwner(const std::string&, const std::string&,
                                    IGroupNotifyCallback* cb) {
  AnswerNotLoggedIn("ModifyGroupOwner", cb);
}
void GroupManager::GetPendency(uint64_t, uint32_t, IGroupGetPendencyCallback* cb) {
  AnswerNotLoggedIn("GetPendency", cb);
}
void GroupManager::PendencyReport(uint64_t, IGroupNotifyCallback* cb) {
  AnswerNotLoggedIn("PendencyReport", cb);
}
void GroupManager::HandleJoinRequest(const std::string&, const std::string&, const std::string&,
                                     const std::string&, uint32_t, uint64_t, const std::string&,
                                     IGroupNotifyCallback* cb) {
  AnswerNotLoggedIn("HandleJoinRequest", cb);
}
void GroupManager::HandleInviteRequest(const std::string&, const std::string&,
                                       const std::string&, const std::string&, uint32_t,
                                       uint64_t, const std::string&, IGroupNotifyCallback* cb) {
  AnswerNotLoggedIn("HandleInviteRequest", cb);
}

}  // namespace imcore
