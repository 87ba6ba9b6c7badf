#include "imkit/interface/source/GroupCallbackImpl.h"

#include <utility>

namespace {

std::shared_ptr<ZELGroupMemberInfo> memberOf(const imcore::MemberInfo& core) {
  auto member = std::make_shared<ZELGroupMemberInfo>();
  member->fillFromMemberInfo(core);
  return member;
}

ZELGroupInfoList detailsOf(const std::vector<imcore::GroupDetailInfo>& groups) {
  return zelcallback::convertAll<ZELGroupInfo>(groups,
                                               &ZELGroupInfo::initWithIMCoreGroupDetailInfo);
}

}  // namespace

CreateGroupCallbackImpl::CreateGroupCallbackImpl(SuccBlock succ, ZELFailBlock fail,
                                                 std::optional<std::string> action)
    : ZELSharedCallbackImpl(std::move(succ), std::move(fail), std::move(action)) {}

void CreateGroupCallbackImpl::OnSuccess(const std::string& groupId) { succeed(groupId); }

NotifyCallbackImpl::NotifyCallbackImpl(SuccBlock succ, ZELFailBlock fail,
                                       std::optional<std::string> action)
    : ZELSharedCallbackImpl(std::move(succ), std::move(fail), std::move(action)) {}

void NotifyCallbackImpl::OnSuccess() { succeed(); }

void GroupMemberCallbackImpl::OnSuccess(const std::vector<imcore::MemberInfo>& members) {
  succeed(zelcallback::convertAll<ZELGroupMemberInfo>(members,
                                                      &ZELGroupMemberInfo::fillFromMemberInfo));
}

void GroupSelfCallbackImpl::OnSuccess(const std::vector<imcore::MemberInfo>& members) {
  if (members.size() != 1) return fail(kErrNoSuccResult, kErrNoSuccResultText);
  succeed(memberOf(members.front()));
}

void GroupRecvMessageOptCallbackImpl::OnSuccess(const std::vector<imcore::MemberInfo>& members) {
  if (members.size() != 1) return fail(kErrNoSuccResult, kErrNoSuccResultText);
  succeed(members.front().msgFlag);
}

void GroupMemberResultCallbackImpl::OnSuccess(const std::vector<imcore::MemberResult>& results) {
  ZELGroupMemberResultList list;
  list.reserve(results.size());
  for (const imcore::MemberResult& core : results) {
    auto result = std::make_shared<ZELGroupMemberResult>();
    result->member = core.member;
    result->status = core.status;
    list.push_back(std::move(result));
  }
  succeed(list);
}

void GroupMemberResultV2CallbackImpl::OnSuccess(const imcore::GroupMemberInfoPage& page) {
  succeed(page);
}

void GroupListCallbackImpl::OnSuccess(const std::vector<imcore::GroupListItem>& groups) {
  ZELGroupInfoList list;
  list.reserve(groups.size());
  for (const imcore::GroupListItem& core : groups) {
    auto info = std::make_shared<ZELGroupInfo>();
    info->group = core.group;
    info->groupName = core.groupName;
    info->groupType = core.groupType;
    info->faceURL = core.faceURL;
    auto self = std::make_shared<ZELGroupSelfInfo>();
    self->joinTime = core.self_info.join_time;
    self->role = core.self_info.role;
    self->unReadMessageNum = core.self_info.unread_msg_num;
    // The entry's message flag is the caller's receive option.
    self->recvOpt = core.recvOpt;
    info->selfInfo = std::move(self);
    list.push_back(std::move(info));
  }
  succeed(list);
}

void GroupInfoCallbackImpl::OnSuccess(const std::vector<imcore::GroupDetailInfo>& groups) {
  succeed(detailsOf(groups));
}

GroupInfoCallbackImplV2::GroupInfoCallbackImplV2(uint64_t flags, SuccBlock succ, ZELFailBlock fail)
    : ZELSharedCallbackImpl(std::move(succ), std::move(fail)), flags_(flags) {}

void GroupInfoCallbackImplV2::OnSuccess(const std::vector<imcore::GroupDetailInfo>& groups) {
  succeed(detailsOf(groups));
}

GroupInfoListCallbackV2Impl::GroupInfoListCallbackV2Impl(uint64_t flags, SuccBlock succ,
                                                         ZELFailBlock fail)
    : ZELSharedCallbackImpl(std::move(succ), std::move(fail)), flags_(flags) {}

void GroupInfoListCallbackV2Impl::OnSuccess(uint64_t total,
                                            const std::vector<imcore::GroupDetailInfo>& groups) {
  succeed(total, detailsOf(groups));
}

void GroupGetPendencyCallback::OnSuccess(const imcore::GroupPendencyMeta& meta,
                                         const std::vector<imcore::GroupPendencyItem>& items) {
  auto page = std::make_shared<ZELGroupPendencyMeta>();
  page->fillFromIMCore(meta);
  succeed(page, zelcallback::convertAll<ZELGroupPendencyItem>(
                    items, &ZELGroupPendencyItem::fillFromIMCore));
}
