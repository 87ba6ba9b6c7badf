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
                               std::shared_ptr<ICreateGroupCallback> cb) {
  AnswerNotLoggedIn("CreateGroup", std::move(cb));
}
void GroupManager::CreateGroup(const CreateGroupParam&, std::shared_ptr<ICreateGroupCallback> cb) {
  AnswerNotLoggedIn("CreateGroup", std::move(cb));
}
void GroupManager::GetGroupList(uint64_t, std::shared_ptr<IGroupListCallback> cb) {
  AnswerNotLoggedIn("GetGroupList", std::move(cb));
}
void GroupManager::GetGroupInfo(const Ids&, std::shared_ptr<IGroupInfoListCallback> cb) {
  AnswerNotLoggedIn("GetGroupInfo", std::move(cb));
}
void GroupManager::GetGroupPublicInfo(const Ids&, std::shared_ptr<IGroupInfoListCallback> cb) {
  AnswerNotLoggedIn("GetGroupPublicInfo", std::move(cb));
}
void GroupManager::GetGroupPublicInfoV2(const Ids&, uint64_t, const Ids&,
                                        std::shared_ptr<IGroupInfoListCallback> cb) {
  AnswerNotLoggedIn("GetGroupPublicInfoV2", std::move(cb));
}
void GroupManager::SearchGroup(const std::string&, uint64_t, const Ids&, uint32_t, uint32_t,
                               std::shared_ptr<IGroupInfoListCallbackV2> cb) {
  AnswerNotLoggedIn("SearchGroup", std::move(cb));
}
void GroupManager::GetGroupSelfInfo(const std::string&, std::shared_ptr<IGroupMemberCallback> cb) {
  AnswerNotLoggedIn("GetGroupSelfInfo", std::move(cb));
}
void GroupManager::GetGroupMembersInfo(const std::string&, const Ids&,
                                       std::shared_ptr<IGroupMemberCallback> cb) {
  AnswerNotLoggedIn("GetGroupMembersInfo", std::move(cb));
}
void GroupManager::ModifyGroupBaseInfo(const std::string&, uint32_t, const std::string&, uint32_t,
                                       std::shared_ptr<IGroupNotifyCallback> cb) {
  AnswerNotLoggedIn("ModifyGroupBaseInfo", std::move(cb));
}
void GroupManager::ModifyGroupBaseInfo(const ModifyGroupBaseInfoOption&,
                                       std::shared_ptr<IGroupNotifyCallback> cb) {
  AnswerNotLoggedIn("ModifyGroupBaseInfo", std::move(cb));
}
void GroupManager::ModifyGroupMemberInfo(const std::string&, const std::string&, uint32_t, uint32_t,
                                         std::shared_ptr<IGroupNotifyCallback> cb) {
  AnswerNotLoggedIn("ModifyGroupMemberInfo", std::move(cb));
}
void GroupManager::ModifyGroupMemberInfo(const ModifyGroupMemberInfoOption&,
                                         std::shared_ptr<IGroupNotifyCallback> cb) {
  AnswerNotLoggedIn("ModifyGroupMemberInfo", std::move(cb));
}
void GroupManager::ModifyGroupOwner(const std::string&, const std::string&,
                                    std::shared_ptr<IGroupNotifyCallback> cb) {
  AnswerNotLoggedIn("ModifyGroupOwner", std::move(cb));
}
void GroupManager::GetPendency(uint64_t, uint32_t, std::shared_ptr<IGroupGetPendencyCallback> cb) {
  AnswerNotLoggedIn("GetPendency", std::move(cb));
}
void GroupManager::PendencyReport(uint64_t, std::shared_ptr<IGroupNotifyCallback> cb) {
  AnswerNotLoggedIn("PendencyReport", std::move(cb));
}
void GroupManager::HandleJoinRequest(const std::string&, const std::string&, const std::string&,
                                     const std::string&, uint32_t, uint64_t, const std::string&,
                                     std::shared_ptr<IGroupNotifyCallback> cb) {
  AnswerNotLoggedIn("HandleJoinRequest", std::move(cb));
}
void GroupManager::HandleInviteRequest(const std::string&, const std::string&, const std::string&,
                                       const std::string&, uint32_t, uint64_t, const std::string&,
                                       std::shared_ptr<IGroupNotifyCallback> cb) {
  AnswerNotLoggedIn("HandleInviteRequest", std::move(cb));
}

}  // namespace imcore
