// ZELGroupManager: the public entry of every group operation. Each
// operation checks its required arguments, converts them into the core's
// strings, vectors and records, and starts exactly one operation of the
// group manager of the core user bound to this manager's identifier,
// handing it a callback adapter that owns the caller's blocks. Results:
// 0 handed to the core (exactly one block follows, on the main thread),
// 1 a required argument is nil (no block, except the full creations,
// which also fail with 6017), 2 nobody is signed in (the self-membership
// operations only). The manager keeps nothing but its identifier.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imkit/Vossa/source/ZELCodingModel.h"
#include "imkit/Vossa/source/ZELCreateGroupInfo.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "imkit/Vossa/source/ZELGroupPendencyItem.h"
#include "imkit/interface/source/GroupCallbackImpl.h"

// The group types the shortcuts create.
inline constexpr const char* kGroupTypePrivate = "Private";
inline constexpr const char* kGroupTypePublic = "Public";
inline constexpr const char* kGroupTypeChatRoom = "ChatRoom";
inline constexpr const char* kGroupTypeAVChatRoom = "AVChatRoom";

// Member-information bits of the paged member reads.
inline constexpr uint64_t kMemberFlagJoinTime = 0x1;
inline constexpr uint64_t kMemberFlagRole = 0x8;
inline constexpr uint64_t kMemberFlagSilentUntil = 0x10;
inline constexpr uint64_t kMemberFlagNameCard = 0x20;

// The only creation role the kit passes on; any other becomes 0.
inline constexpr int64_t kGroupRoleCreatePassed = 300;

class ZELGroupManager {
 public:
  using Fail = ZELFailBlock;
  using Succ = std::function<void()>;
  using CreateSucc = std::function<void(const std::string& groupId)>;
  using GroupListSucc = std::function<void(const ZELGroupInfoList&)>;
  using SearchSucc = std::function<void(uint64_t total, const ZELGroupInfoList&)>;
  using MemberListSucc = std::function<void(const ZELGroupMemberList&)>;
  using MemberPageSucc = std::function<void(uint64_t nextSeq, const ZELGroupMemberList&)>;
  using MemberResultSucc = std::function<void(const ZELGroupMemberResultList&)>;
  using SelfInfoSucc = std::function<void(const std::shared_ptr<ZELGroupMemberInfo>&)>;
  using RecvOptSucc = std::function<void(int64_t opt)>;
  using PendencySucc = std::function<void(const std::shared_ptr<ZELGroupPendencyMeta>&,
                                          const ZELGroupPendencyItemList&)>;

  // A new manager bound to the IM manager's current identifier.
  static std::shared_ptr<ZELGroupManager> sharedInstance();
  void setIdentifier(const std::string& identifier) { identifier_ = identifier; }
  const std::string& identifier() const { return identifier_; }

  // Creation. Member arrays of the shortcuts take their text elements only
  // and a nil name is "".
  int32_t CreatePrivateGroup(const Json::Value& members, const ZELText& groupName,
                             CreateSucc succ, Fail fail);
  int32_t CreateChatRoomGroup(const Json::Value& members, const ZELText& groupName,
                              CreateSucc succ, Fail fail);
  int32_t CreatePublicGroup(const Json::Value& members, const ZELText& groupName,
                            CreateSucc succ, Fail fail);
  int32_t CreateAVChatRoomGroup(const ZELText& groupName, CreateSucc succ, Fail fail);
  int32_t CreateGroup(const ZELText& type, const ZELTextArray& members, const ZELText& groupName,
                      const ZELText& groupId, CreateSucc succ, Fail fail);
  int32_t CreateGroup(const std::shared_ptr<ZELCreateGroupInfo>& info, CreateSucc succ,
                      Fail fail);

  // Membership.
  int32_t DeleteGroup(const ZELText& group, Succ succ, Fail fail);
  int32_t InviteGroupMember(const ZELText& group, const Json::Value& members,
                            MemberResultSucc succ, Fail fail);
  int32_t DeleteGroupMember(const ZELText& group, const Json::Value& members,
                            MemberResultSucc succ, Fail fail);
  int32_t DeleteGroupMemberWithReason(const ZELText& group, const ZELText& reason,
                                      const Json::Value& members, MemberResultSucc succ,
                                      Fail fail);
  int32_t JoinGroup(const ZELText& group, const ZELText& msg, Succ succ, Fail fail);
  int32_t QuitGroup(const ZELText& group, Succ succ, Fail fail);

  // Reads.
  int32_t GetGroupList(GroupListSucc succ, Fail fail);
  int32_t GetGroupInfo(const Json::Value& groups, GroupListSucc succ, Fail fail);
  int32_t GetGroupPublicInfo(const Json::Value& groups, GroupListSucc succ, Fail fail);
  int32_t GetGroupPublicInfoV2(const Json::Value& groups, uint64_t flags,
                               const ZELTextArray& custom, GroupListSucc succ, Fail fail);
  int32_t SearchGroup(const ZELText& groupName, uint64_t flags, const ZELTextArray& custom,
                      uint32_t pageIndex, uint32_t pageSize, SearchSucc succ, Fail fail);
  int32_t GetGroupSelfInfo(const ZELText& group, SelfInfoSucc succ, Fail fail);
  int32_t GetReciveMessageOpt(const ZELText& group, RecvOptSucc succ, Fail fail);
  int32_t GetGroupMembers(const ZELText& group, MemberListSucc succ, Fail fail);
  int32_t GetGroupMembersInfo(const ZELText& group, const ZELTextArray& members,
                              MemberListSucc succ, Fail fail);
  int32_t GetGroupMembersV2(const ZELText& group, uint64_t flags, const ZELTextArray& custom,
                            uint64_t nextSeq, MemberPageSucc succ, Fail fail);
  int32_t GetGroupMembers(const ZELText& group, uint32_t filter, uint64_t flags,
                          const ZELTextArray& custom, uint64_t nextSeq, MemberPageSucc succ,
                          Fail fail);

  // Changes to group fields.
  int32_t ModifyGroupName(const ZELText& group, const ZELText& groupName, Succ succ, Fail fail);
  int32_t ModifyGroupIntroduction(const ZELText& group, const ZELText& introduction, Succ succ,
                                  Fail fail);
  int32_t ModifyGroupNotification(const ZELText& group, const ZELText& notification, Succ succ,
                                  Fail fail);
  int32_t ModifyGroupFaceUrl(const ZELText& group, const ZELText& url, Succ succ, Fail fail);
  int32_t ModifyGroupAddOpt(const ZELText& group, uint32_t opt, Succ succ, Fail fail);
  int32_t ModifyGroupCustomInfo(const ZELText& group, const ZELDictionary& customInfo,
                                Succ succ, Fail fail);
  int32_t ModifyGroupSearchable(const ZELText& group, bool searchable, Succ succ, Fail fail);
  int32_t ModifyGroupMemberVisible(const ZELText& group, bool visible, Succ succ, Fail fail);
  int32_t ModifyGroupOwner(const ZELText& group, const ZELText& user, Succ succ, Fail fail);

  // Changes to member fields.
  int32_t ModifyReciveMessageOpt(const ZELText& group, uint32_t opt, Succ succ, Fail fail);
  int32_t ModifyGroupMemberInfoSetRole(const ZELText& group, const ZELText& user, uint32_t role,
                                       Succ succ, Fail fail);
  int32_t ModifyGroupMemberInfoSetSilence(const ZELText& group, const ZELText& user,
                                          uint32_t stime, Succ succ, Fail fail);
  int32_t ModifyGroupMemberInfoSetNameCard(const ZELText& group, const ZELText& user,
                                           const ZELText& nameCard, Succ succ, Fail fail);
  int32_t ModifyGroupMemberInfoSetCustomInfo(const ZELText& group, const ZELText& user,
                                             const ZELDictionary& customInfo, Succ succ,
                                             Fail fail);

  // Join applications and invitations; a nil option asks from 0 with 0
  // per page.
  int32_t GetPendencyFromServer(const std::shared_ptr<ZELGroupPendencyOption>& option,
                                PendencySucc succ, Fail fail);
  int32_t PendencyReport(uint64_t timestamp, Succ succ, Fail fail);

 private:
  std::string identifier_;
};
