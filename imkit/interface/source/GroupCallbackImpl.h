// The callback adapters of the group operations: each implements one of the
// group manager's result interfaces, converts the core's records into the
// public group records in the core's order and runs the caller's block
// (ZELCallbackImpl). Handed to the core as shared pointers and called by it
// on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "imkit/Vossa/source/ZELGroupPendencyItem.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"
#include "imkit/interface/source/ZELCallbackImpl.h"

using ZELGroupInfoList = std::vector<std::shared_ptr<ZELGroupInfo>>;
using ZELGroupMemberList = std::vector<std::shared_ptr<ZELGroupMemberInfo>>;
using ZELGroupMemberResultList = std::vector<std::shared_ptr<ZELGroupMemberResult>>;
using ZELGroupPendencyItemList = std::vector<std::shared_ptr<ZELGroupPendencyItem>>;

// The group creations; the success block gets the new group's id.
class CreateGroupCallbackImpl final
    : public ZELSharedCallbackImpl<imcore::ICreateGroupCallback, const std::string&> {
 public:
  CreateGroupCallbackImpl(SuccBlock succ, ZELFailBlock fail, std::optional<std::string> action);
  void OnSuccess(const std::string& groupId) override;
};

// Group operations without a result.
class NotifyCallbackImpl final : public ZELSharedCallbackImpl<imcore::IGroupNotifyCallback> {
 public:
  NotifyCallbackImpl(SuccBlock succ, ZELFailBlock fail, std::optional<std::string> action);
  void OnSuccess() override;
};

// Member lists, every field of each member.
class GroupMemberCallbackImpl final
    : public ZELSharedCallbackImpl<imcore::IGroupMemberCallback, const ZELGroupMemberList&> {
 public:
  using ZELSharedCallbackImpl::ZELSharedCallbackImpl;
  void OnSuccess(const std::vector<imcore::MemberInfo>& members) override;
};

// The caller's own membership: exactly one record, else 6003.
class GroupSelfCallbackImpl final
    : public ZELSharedCallbackImpl<imcore::IGroupMemberCallback,
                                   const std::shared_ptr<ZELGroupMemberInfo>&> {
 public:
  using ZELSharedCallbackImpl::ZELSharedCallbackImpl;
  void OnSuccess(const std::vector<imcore::MemberInfo>& members) override;
};

// The caller's receive option: exactly one record, else 6003.
class GroupRecvMessageOptCallbackImpl final
    : public ZELSharedCallbackImpl<imcore::IGroupMemberCallback, int64_t> {
 public:
  using ZELSharedCallbackImpl::ZELSharedCallbackImpl;
  void OnSuccess(const std::vector<imcore::MemberInfo>& members) override;
};

class GroupMemberResultCallbackImpl final
    : public ZELSharedCallbackImpl<imcore::IGroupMemberResultCallback,
                                   const ZELGroupMemberResultList&> {
 public:
  using ZELSharedCallbackImpl::ZELSharedCallbackImpl;
  void OnSuccess(const std::vector<imcore::MemberResult>& results) override;
};

// Paged member reads: the core's page goes to the creator's conversion
// block, valid only during that call.
class GroupMemberResultV2CallbackImpl final
    : public ZELSharedCallbackImpl<imcore::IGroupMemberCallbackV2,
                                   const imcore::GroupMemberInfoPage&> {
 public:
  using ZELSharedCallbackImpl::ZELSharedCallbackImpl;
  void OnSuccess(const imcore::GroupMemberInfoPage& page) override;
};

// The joined-group list: group, name, type, face URL and the caller's
// membership only.
class GroupListCallbackImpl final
    : public ZELSharedCallbackImpl<imcore::IGroupListCallback, const ZELGroupInfoList&> {
 public:
  using ZELSharedCallbackImpl::ZELSharedCallbackImpl;
  void OnSuccess(const std::vector<imcore::GroupListItem>& groups) override;
};

// Group details, every field.
class GroupInfoCallbackImpl final
    : public ZELSharedCallbackImpl<imcore::IGroupInfoListCallback, const ZELGroupInfoList&> {
 public:
  using ZELSharedCallbackImpl::ZELSharedCallbackImpl;
  void OnSuccess(const std::vector<imcore::GroupDetailInfo>& groups) override;
};

// As GroupInfoCallbackImpl, keeping the flags of its request.
class GroupInfoCallbackImplV2 final
    : public ZELSharedCallbackImpl<imcore::IGroupInfoListCallback, const ZELGroupInfoList&> {
 public:
  GroupInfoCallbackImplV2(uint64_t flags, SuccBlock succ, ZELFailBlock fail);
  void OnSuccess(const std::vector<imcore::GroupDetailInfo>& groups) override;
  uint64_t flags() const { return flags_; }

 private:
  uint64_t flags_;
};

// Group search: the core's total, then the page's groups.
class GroupInfoListCallbackV2Impl final
    : public ZELSharedCallbackImpl<imcore::IGroupInfoListCallbackV2, uint64_t,
                                   const ZELGroupInfoList&> {
 public:
  GroupInfoListCallbackV2Impl(uint64_t flags, SuccBlock succ, ZELFailBlock fail);
  void OnSuccess(uint64_t total, const std::vector<imcore::GroupDetailInfo>& groups) override;
  uint64_t flags() const { return flags_; }

 private:
  uint64_t flags_;
};

class GroupGetPendencyCallback final
    : public ZELSharedCallbackImpl<imcore::IGroupGetPendencyCallback,
                                   const std::shared_ptr<ZELGroupPendencyMeta>&,
                                   const ZELGroupPendencyItemList&> {
 public:
  using ZELSharedCallbackImpl::ZELSharedCallbackImpl;
  void OnSuccess(const imcore::GroupPendencyMeta& meta,
                 const std::vector<imcore::GroupPendencyItem>& items) override;
};
