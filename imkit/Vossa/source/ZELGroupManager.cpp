#include "imkit/Vossa/source/ZELGroupManager.h"

#include <utility>
#include <vector>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCore.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"

namespace {

constexpr const char* kTextCreateNil = "type, groupName, groupId should not be nil";
constexpr const char* kTextCreateInfoNil = "need groupInfo, type, name";
constexpr const char* kTextMemberNil = "group membersInfo member property should not be nil";

// Single-field codes of the core's group and member changes.
constexpr uint32_t kFieldName = 1;
constexpr uint32_t kFieldIntroduction = 2;
constexpr uint32_t kFieldAddOpt = 3;
constexpr uint32_t kFieldNotification = 4;
constexpr uint32_t kFieldFaceUrl = 5;
constexpr uint32_t kMemberFieldMsgFlag = 1;
constexpr uint32_t kMemberFieldRole = 2;
constexpr uint32_t kMemberFieldSilence = 3;

// Searchability and member visibility as the service codes them.
constexpr uint32_t kFlagYes = 2;
constexpr uint32_t kFlagNo = 1;

using Ids = std::vector<std::string>;

Ids allOf(const ZELTextArray& list) { return list.value_or(Ids()); }

std::map<std::string, std::string> fieldsOf(const ZELDictionary& dict) {
  return dict.value_or(std::map<std::string, std::string>());
}

// Runs `start` with the group manager of the identifier's core user, held
// for the call; an identifier nobody is signed in under reaches the
// stand-by user, whose requests fail with 6014.
template <typename Start>
int32_t startWith(const std::string& identifier, Start&& start) {
  std::shared_ptr<imcore::UserImp> user = imcore::IMCore::GetInstance().GetUserImp(identifier);
  start(*user->GetGroupMgr());
  return 0;
}

bool someoneSignedIn() {
  const std::shared_ptr<ZELInnerUser>& user = ZELManager::sharedInstance().getCurrentUser();
  return user != nullptr && !user->identifier.empty();
}

// One public member of a paged read, filled as far as the caller's bits
// asked; the custom fields are always a new dictionary.
std::shared_ptr<ZELGroupMemberInfo> pagedMemberOf(const imcore::MemberInfo& core,
                                                  uint64_t flags) {
  auto member = std::make_shared<ZELGroupMemberInfo>();
  member->member = core.member;
  if (flags & kMemberFlagJoinTime) member->joinTime = core.joinTime;
  if (flags & kMemberFlagRole) member->role = core.role;
  if (flags & kMemberFlagSilentUntil) member->silentUntil = static_cast<uint32_t>(core.silentUntil);
  if (flags & kMemberFlagNameCard) member->nameCard = core.nameCard;
  member->customInfo = core.customInfo;
  return member;
}

std::shared_ptr<GroupMemberResultV2CallbackImpl> pagedAdapter(uint64_t flags,
                                                              ZELGroupManager::MemberPageSucc succ,
                                                              ZELFailBlock fail) {
  auto convert = [flags, succ = std::move(succ)](const imcore::GroupMemberInfoPage& page) {
    ZELGroupMemberList members;
    members.reserve(page.members.size());
    for (const imcore::MemberInfo& core : page.members) {
      members.push_back(pagedMemberOf(core, flags));
    }
    if (succ) succ(page.nextSeq, members);
  };
  return std::make_shared<GroupMemberResultV2CallbackImpl>(std::move(convert), std::move(fail));
}

// The shortcut creations: a group of the given type, a null name created
// as an empty one.
int32_t createTyped(const std::string& identifier, const char* type, const Ids& members,
                    const ZELText& groupName, ZELGroupManager::CreateSucc succ, ZELFailBlock fail,
                    const char* action) {
  return startWith(identifier, [&](imcore::GroupManager& core) {
    core.CreateGroup(
        type, members, groupName.value_or(""),
        std::make_shared<CreateGroupCallbackImpl>(std::move(succ), std::move(fail), action));
  });
}

}  // namespace

std::shared_ptr<ZELGroupManager> ZELManager::groupManager() const {
  auto manager = std::make_shared<ZELGroupManager>();
  if (const std::optional<std::string> id = getCurrentIdentifier()) manager->setIdentifier(*id);
  return manager;
}

std::shared_ptr<ZELGroupManager> ZELGroupManager::sharedInstance() {
  return ZELManager::sharedInstance().groupManager();
}

// Creation.

int32_t ZELGroupManager::CreatePrivateGroup(const Json::Value& members, const ZELText& groupName,
                                            CreateSucc succ, Fail fail) {
  return createTyped(identifier_, kGroupTypePrivate, ZELTextElements(members), groupName,
                     std::move(succ), std::move(fail), "CreatePrivateGroup");
}

int32_t ZELGroupManager::CreateChatRoomGroup(const Json::Value& members,
                                             const ZELText& groupName, CreateSucc succ,
                                             Fail fail) {
  return createTyped(identifier_, kGroupTypeChatRoom, ZELTextElements(members), groupName,
                     std::move(succ), std::move(fail), "CreateChatRoomGroup");
}

int32_t ZELGroupManager::CreatePublicGroup(const Json::Value& members, const ZELText& groupName,
                                           CreateSucc succ, Fail fail) {
  return createTyped(identifier_, kGroupTypePublic, ZELTextElements(members), groupName,
                     std::move(succ), std::move(fail), "CreatePublicGroup");
}

int32_t ZELGroupManager::CreateAVChatRoomGroup(const ZELText& groupName, CreateSucc succ,
                                               Fail fail) {
  return createTyped(identifier_, kGroupTypeAVChatRoom, Ids(), groupName, std::move(succ),
                     std::move(fail), "CreateAVChatRoomGroup");
}

int32_t ZELGroupManager::CreateGroup(const ZELText& type, const ZELTextArray& members,
                                     const ZELText& groupName, const ZELText& groupId,
                                     CreateSucc succ, Fail fail) {
  if (!type || !groupName || !groupId) {
    VOSSA_LOGE("%s", kTextCreateNil);
    if (fail) fail(zel::kErrInvalidParam, kTextCreateNil);
    return 1;
  }
  imcore::CreateGroupParam param;
  param.groupType = *type;
  param.groupName = *groupName;
  param.groupId = *groupId;
  for (const std::string& id : allOf(members)) {
    imcore::NewGroupMemberInfo member;
    member.identifier = id;
    param.members.push_back(std::move(member));
  }
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.CreateGroup(param, std::make_shared<CreateGroupCallbackImpl>(
                                std::move(succ), std::move(fail), "createGroup"));
  });
}

int32_t ZELGroupManager::CreateGroup(const std::shared_ptr<ZELCreateGroupInfo>& info,
                                     CreateSucc succ, Fail fail) {
  if (!info || !info->groupType || !info->groupName) {
    VOSSA_LOGE("%s", kTextCreateInfoNil);
    if (fail) fail(zel::kErrInvalidParam, kTextCreateInfoNil);
    return 1;
  }
  imcore::CreateGroupParam param;
  param.groupType = *info->groupType;
  param.groupName = *info->groupName;
  param.setAddOpt = info->setAddOpt ? 1 : 0;
  param.addOpt = static_cast<uint32_t>(info->addOpt);
  param.maxMemberNum = info->maxMemberNum;
  param.groupId = info->group.value_or("");
  param.notification = info->notification.value_or("");
  param.introduction = info->introduction.value_or("");
  param.faceURL = info->faceURL.value_or("");
  param.customInfo = fieldsOf(info->customInfo);
  if (info->membersInfo) {
    for (const std::shared_ptr<ZELCreateGroupMemberInfo>& entry : *info->membersInfo) {
      if (!entry || !entry->member) {
        VOSSA_LOGE("%s", kTextMemberNil);
        if (fail) fail(zel::kErrInvalidParam, kTextMemberNil);
        return 1;
      }
      imcore::NewGroupMemberInfo member;
      member.identifier = *entry->member;
      if (entry->role == kGroupRoleCreatePassed) member.role = kGroupRoleCreatePassed;
      member.customInfo = fieldsOf(entry->customInfo);
      param.members.push_back(std::move(member));
    }
  }
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.CreateGroup(param, std::make_shared<CreateGroupCallbackImpl>(
                                std::move(succ), std::move(fail), "createGroup"));
  });
}

// Membership.

int32_t ZELGroupManager::DeleteGroup(const ZELText& group, Succ succ, Fail fail) {
  if (!group) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.DeleteGroup(*group, std::make_shared<NotifyCallbackImpl>(std::move(succ), std::move(fail),
                                                                  std::nullopt));
  });
}

int32_t ZELGroupManager::InviteGroupMember(const ZELText& group, const Json::Value& members,
                                           MemberResultSucc succ, Fail fail) {
  if (!group) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.InviteGroupMember(
        *group, ZELTextElements(members),
        std::make_shared<GroupMemberResultCallbackImpl>(std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::DeleteGroupMember(const ZELText& group, const Json::Value& members,
                                           MemberResultSucc succ, Fail fail) {
  return DeleteGroupMemberWithReason(group, std::string(), members, std::move(succ),
                                     std::move(fail));
}

int32_t ZELGroupManager::DeleteGroupMemberWithReason(const ZELText& group, const ZELText& reason,
                                                     const Json::Value& members,
                                                     MemberResultSucc succ, Fail fail) {
  if (!group) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.DeleteGroupMember(
        *group, ZELTextElements(members),
        std::make_shared<GroupMemberResultCallbackImpl>(std::move(succ), std::move(fail)),
        reason.value_or(""));
  });
}

int32_t ZELGroupManager::JoinGroup(const ZELText& group, const ZELText& msg, Succ succ,
                                   Fail fail) {
  if (!group) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.ApplyJoinGroup(
        *group, msg.value_or(""),
        std::make_shared<NotifyCallbackImpl>(std::move(succ), std::move(fail), "JoinGroup"));
  });
}

int32_t ZELGroupManager::QuitGroup(const ZELText& group, Succ succ, Fail fail) {
  if (!group) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.QuitGroup(*group, std::make_shared<NotifyCallbackImpl>(std::move(succ), std::move(fail),
                                                                "QuitGroup"));
  });
}

// Reads.

int32_t ZELGroupManager::GetGroupList(GroupListSucc succ, Fail fail) {
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupList(0, std::make_shared<GroupListCallbackImpl>(std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::GetGroupInfo(const Json::Value& groups, GroupListSucc succ, Fail fail) {
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupInfo(ZELTextElements(groups),
                      std::make_shared<GroupInfoCallbackImpl>(std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::GetGroupPublicInfo(const Json::Value& groups, GroupListSucc succ,
                                            Fail fail) {
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupPublicInfo(ZELTextElements(groups), std::make_shared<GroupInfoCallbackImpl>(
                                                         std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::GetGroupPublicInfoV2(const Json::Value& groups, uint64_t flags,
                                              const ZELTextArray& custom, GroupListSucc succ,
                                              Fail fail) {
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupPublicInfoV2(
        ZELTextElements(groups), flags, allOf(custom),
        std::make_shared<GroupInfoCallbackImplV2>(flags, std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::SearchGroup(const ZELText& groupName, uint64_t flags,
                                     const ZELTextArray& custom, uint32_t pageIndex,
                                     uint32_t pageSize, SearchSucc succ, Fail fail) {
  if (!groupName) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.SearchGroup(
        *groupName, flags, allOf(custom), pageIndex, pageSize,
        std::make_shared<GroupInfoListCallbackV2Impl>(flags, std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::GetGroupSelfInfo(const ZELText& group, SelfInfoSucc succ, Fail fail) {
  if (!group) return 1;
  if (!someoneSignedIn()) return 2;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupSelfInfo(
        *group, std::make_shared<GroupSelfCallbackImpl>(std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::GetReciveMessageOpt(const ZELText& group, RecvOptSucc succ, Fail fail) {
  if (!group) return 1;
  if (!someoneSignedIn()) return 2;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupSelfInfo(*group, std::make_shared<GroupRecvMessageOptCallbackImpl>(
                                      std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::GetGroupMembers(const ZELText& group, MemberListSucc succ, Fail fail) {
  if (!group) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupMembers(
        *group, std::make_shared<GroupMemberCallbackImpl>(std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::GetGroupMembersInfo(const ZELText& group, const ZELTextArray& members,
                                             MemberListSucc succ, Fail fail) {
  if (!group || !members) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupMembersInfo(
        *group, *members,
        std::make_shared<GroupMemberCallbackImpl>(std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::GetGroupMembersV2(const ZELText& group, uint64_t flags,
                                           const ZELTextArray& custom, uint64_t nextSeq,
                                           MemberPageSucc succ, Fail fail) {
  if (!group) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupMembersV2(*group, flags, allOf(custom), nextSeq,
                           pagedAdapter(flags, std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::GetGroupMembers(const ZELText& group, uint32_t filter, uint64_t flags,
                                         const ZELTextArray& custom, uint64_t nextSeq,
                                         MemberPageSucc succ, Fail fail) {
  if (!group) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetGroupMembersByFilter(*group, flags, filter, allOf(custom), nextSeq,
                                 pagedAdapter(flags, std::move(succ), std::move(fail)));
  });
}

// Changes to group fields.

namespace {

int32_t modifyField(const std::string& identifier, const ZELText& group, uint32_t type,
                    const std::string& text, uint32_t number, ZELGroupManager::Succ succ,
                    ZELFailBlock fail, const char* action) {
  return startWith(identifier, [&](imcore::GroupManager& core) {
    core.ModifyGroupBaseInfo(
        *group, type, text, number,
        std::make_shared<NotifyCallbackImpl>(std::move(succ), std::move(fail), action));
  });
}

int32_t modifyGroup(const std::string& identifier, const imcore::ModifyGroupBaseInfoOption& option,
                    ZELGroupManager::Succ succ, ZELFailBlock fail,
                    std::optional<std::string> action) {
  return startWith(identifier, [&](imcore::GroupManager& core) {
    core.ModifyGroupBaseInfo(option, std::make_shared<NotifyCallbackImpl>(
                                         std::move(succ), std::move(fail), std::move(action)));
  });
}

int32_t modifyMemberField(const std::string& identifier, const std::string& member,
                          const std::string& group, uint32_t type, uint32_t value,
                          ZELGroupManager::Succ succ, ZELFailBlock fail,
                          std::optional<std::string> action) {
  return startWith(identifier, [&](imcore::GroupManager& core) {
    core.ModifyGroupMemberInfo(
        member, group, type, value,
        std::make_shared<NotifyCallbackImpl>(std::move(succ), std::move(fail), std::move(action)));
  });
}

int32_t modifyMember(const std::string& identifier,
                     const imcore::ModifyGroupMemberInfoOption& option,
                     ZELGroupManager::Succ succ, ZELFailBlock fail) {
  return startWith(identifier, [&](imcore::GroupManager& core) {
    core.ModifyGroupMemberInfo(option, std::make_shared<NotifyCallbackImpl>(
                                           std::move(succ), std::move(fail), std::nullopt));
  });
}

}  // namespace

int32_t ZELGroupManager::ModifyGroupName(const ZELText& group, const ZELText& groupName,
                                         Succ succ, Fail fail) {
  if (!group || !groupName) return 1;
  return modifyField(identifier_, group, kFieldName, *groupName, 0, std::move(succ),
                     std::move(fail), "ModifyGroupName");
}

int32_t ZELGroupManager::ModifyGroupIntroduction(const ZELText& group,
                                                 const ZELText& introduction, Succ succ,
                                                 Fail fail) {
  if (!group || !introduction) return 1;
  return modifyField(identifier_, group, kFieldIntroduction, *introduction, 0, std::move(succ),
                     std::move(fail), "ModifyGroupIntroduction");
}

int32_t ZELGroupManager::ModifyGroupNotification(const ZELText& group,
                                                 const ZELText& notification, Succ succ,
                                                 Fail fail) {
  if (!group || !notification) return 1;
  return modifyField(identifier_, group, kFieldNotification, *notification, 0, std::move(succ),
                     std::move(fail), "ModifyGroupNotification");
}

int32_t ZELGroupManager::ModifyGroupFaceUrl(const ZELText& group, const ZELText& url, Succ succ,
                                            Fail fail) {
  if (!group || !url) return 1;
  return modifyField(identifier_, group, kFieldFaceUrl, *url, 0, std::move(succ),
                     std::move(fail), "ModifyGroupFaceUrl");
}

int32_t ZELGroupManager::ModifyGroupAddOpt(const ZELText& group, uint32_t opt, Succ succ,
                                           Fail fail) {
  if (!group) return 1;
  return modifyField(identifier_, group, kFieldAddOpt, std::string(), opt, std::move(succ),
                     std::move(fail), "ModifyGroupAddOpt");
}

int32_t ZELGroupManager::ModifyGroupCustomInfo(const ZELText& group,
                                               const ZELDictionary& customInfo, Succ succ,
                                               Fail fail) {
  if (!group || !customInfo) return 1;
  imcore::ModifyGroupBaseInfoOption option;
  option.groupId = *group;
  option.customInfo = *customInfo;
  return modifyGroup(identifier_, option, std::move(succ), std::move(fail),
                     "ModifyGroupCustomInfo");
}

int32_t ZELGroupManager::ModifyGroupSearchable(const ZELText& group, bool searchable, Succ succ,
                                               Fail fail) {
  if (!group) return 1;
  imcore::ModifyGroupBaseInfoOption option;
  option.groupId = *group;
  option.flags = imcore::kModifyGroupSearchable;
  option.searchable = searchable ? kFlagYes : kFlagNo;
  return modifyGroup(identifier_, option, std::move(succ), std::move(fail), std::nullopt);
}

int32_t ZELGroupManager::ModifyGroupMemberVisible(const ZELText& group, bool visible, Succ succ,
                                                  Fail fail) {
  if (!group) return 1;
  imcore::ModifyGroupBaseInfoOption option;
  option.groupId = *group;
  option.flags = imcore::kModifyGroupVisible;
  option.visible = visible ? kFlagYes : kFlagNo;
  return modifyGroup(identifier_, option, std::move(succ), std::move(fail), std::nullopt);
}

int32_t ZELGroupManager::ModifyGroupOwner(const ZELText& group, const ZELText& user, Succ succ,
                                          Fail fail) {
  if (!group || !user) return 1;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.ModifyGroupOwner(*group, *user,
                          std::make_shared<NotifyCallbackImpl>(std::move(succ), std::move(fail),
                                                               "ModifyGroupCustomOwner"));
  });
}

// Changes to member fields.

int32_t ZELGroupManager::ModifyReciveMessageOpt(const ZELText& group, uint32_t opt, Succ succ,
                                                Fail fail) {
  if (!group) return 1;
  if (!someoneSignedIn()) return 2;
  const std::string self = ZELManager::sharedInstance().getCurrentUser()->identifier;
  return modifyMemberField(identifier_, self, *group, kMemberFieldMsgFlag, opt, std::move(succ),
                           std::move(fail), "ModifyGroupReciveMsgeOpt");
}

int32_t ZELGroupManager::ModifyGroupMemberInfoSetRole(const ZELText& group, const ZELText& user,
                                                      uint32_t role, Succ succ, Fail fail) {
  if (!group || !user) return 1;
  return modifyMemberField(identifier_, *user, *group, kMemberFieldRole, role, std::move(succ),
                           std::move(fail), "ModifyGroupMemberInfoSetRole");
}

int32_t ZELGroupManager::ModifyGroupMemberInfoSetSilence(const ZELText& group,
                                                         const ZELText& user, uint32_t stime,
                                                         Succ succ, Fail fail) {
  if (!group || !user) return 1;
  return modifyMemberField(identifier_, *user, *group, kMemberFieldSilence, stime,
                           std::move(succ), std::move(fail), std::nullopt);
}

int32_t ZELGroupManager::ModifyGroupMemberInfoSetNameCard(const ZELText& group,
                                                          const ZELText& user,
                                                          const ZELText& nameCard, Succ succ,
                                                          Fail fail) {
  if (!group || !user || !nameCard) return 1;
  imcore::ModifyGroupMemberInfoOption option;
  option.groupId = *group;
  option.member = *user;
  option.flags = imcore::kModifyMemberNameCard;
  option.nameCard = *nameCard;
  return modifyMember(identifier_, option, std::move(succ), std::move(fail));
}

int32_t ZELGroupManager::ModifyGroupMemberInfoSetCustomInfo(const ZELText& group,
                                                            const ZELText& user,
                                                            const ZELDictionary& customInfo,
                                                            Succ succ, Fail fail) {
  if (!group || !user || !customInfo) return 1;
  imcore::ModifyGroupMemberInfoOption option;
  option.groupId = *group;
  option.member = *user;
  option.customInfo = *customInfo;
  return modifyMember(identifier_, option, std::move(succ), std::move(fail));
}

// Join applications and invitations.

int32_t ZELGroupManager::GetPendencyFromServer(
    const std::shared_ptr<ZELGroupPendencyOption>& option, PendencySucc succ, Fail fail) {
  const uint64_t timestamp = option ? option->timestamp : 0;
  const uint32_t numPerPage = option ? option->numPerPage : 0;
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.GetPendency(timestamp, numPerPage,
                     std::make_shared<GroupGetPendencyCallback>(std::move(succ), std::move(fail)));
  });
}

int32_t ZELGroupManager::PendencyReport(uint64_t timestamp, Succ succ, Fail fail) {
  return startWith(identifier_, [&](imcore::GroupManager& core) {
    core.PendencyReport(timestamp, std::make_shared<NotifyCallbackImpl>(
                                       std::move(succ), std::move(fail), std::nullopt));
  });
}

// Answers to join applications and invitations.

namespace {
constexpr const char* kTextIllegalGetType = "illegal getType for ZELGroupPendencyItem";
constexpr int64_t kPendencyJoin = 0;
constexpr int64_t kPendencyInvite = 1;
constexpr uint32_t kDecisionAccept = 1;
constexpr uint32_t kDecisionRefuse = 0;
}  // namespace

void ZELGroupPendencyItem::accept(const ZELText& msg, Succ succ, Fail fail) const {
  answer(msg, true, std::move(succ), std::move(fail));
}

void ZELGroupPendencyItem::refuse(const ZELText& msg, Succ succ, Fail fail) const {
  answer(msg, false, std::move(succ), std::move(fail));
}

void ZELGroupPendencyItem::answer(const ZELText& msg, bool accepted, Succ succ,
                                  Fail fail) const {
  const std::string reply = msg.value_or("");
  // Without the receiving user nobody could answer, and the caller would
  // wait for ever.
  if (!selfIdentifier) {
    VOSSA_LOGE("pendency item without selfIdentifier: %s", imcore::kTextSdkNotLogin);
    if (fail) fail(zel::kErrNotLogin, imcore::kTextSdkNotLogin);
    return;
  }
  if (getType != kPendencyJoin && getType != kPendencyInvite) {
    VOSSA_LOGE("%s: %lld", kTextIllegalGetType, static_cast<long long>(getType));
    if (fail) fail(zel::kErrInvalidParam, kTextIllegalGetType);
    return;
  }
  const uint32_t decision = accepted ? kDecisionAccept : kDecisionRefuse;
  const std::string group = groupId.value_or("");
  const std::string from = fromUser.value_or("");
  const std::string authBytes = auth.value_or("");
  const bool join = getType == kPendencyJoin;
  startWith(*selfIdentifier, [&](imcore::GroupManager& core) {
    auto adapter =
        std::make_shared<NotifyCallbackImpl>(std::move(succ), std::move(fail), std::nullopt);
    if (join) {
      core.HandleJoinRequest(group, from, reply, std::string(), decision, 0, authBytes, adapter);
    } else {
      core.HandleInviteRequest(group, from, reply, std::string(), decision, 0, authBytes, adapter);
    }
  });
}
