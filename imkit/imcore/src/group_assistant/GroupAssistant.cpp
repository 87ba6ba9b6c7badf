#include "imkit/imcore/src/group_assistant/GroupAssistant.h"

#include <algorithm>
#include <utility>

#include "imkit/imcore/src/IGroupAssistantCallback.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/group_manager_task/GroupSyncTasks.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"

namespace imcore {

namespace group_assistant_jobs {

// Report types of the group system messages.
constexpr uint32_t kReportEnd = 12;
constexpr uint32_t kReportSelfAdmin = 9;
constexpr uint32_t kReportSelfNotAdmin = 10;
// Tips types of the online group events.
constexpr int32_t kTipsJoin = 1;
constexpr int32_t kTipsQuit = 2;
constexpr int32_t kTipsKicked = 3;
constexpr int32_t kTipsSetAdmin = 4;
constexpr int32_t kTipsCancelAdmin = 5;
constexpr int32_t kTipsGroupInfo = 6;
constexpr int32_t kTipsMemberInfo = 7;
// Changed-field types of a group-information event.
constexpr int32_t kChangeName = 1;
constexpr int32_t kChangeIntroduction = 2;
constexpr int32_t kChangeNotification = 3;
constexpr int32_t kChangeFaceUrl = 4;
constexpr int32_t kChangeOwner = 5;

std::map<std::string, std::string> EmptyValues(const std::vector<std::string>& tags) {
  std::map<std::string, std::string> custom;
  for (const std::string& tag : tags) custom.emplace(tag, "");
  return custom;
}

std::vector<std::string> KeysOf(const GroupAssistant::MemberMap& members) {
  std::vector<std::string> keys;
  keys.reserve(members.size());
  for (const auto& [id, info] : members) keys.push_back(id);
  return keys;
}

// Same count, and every configured tag among the stored ones.
bool SameTags(const std::vector<std::string>& stored, const std::vector<std::string>& configured) {
  if (stored.size() != configured.size()) return false;
  for (const std::string& tag : configured) {
    if (std::find(stored.begin(), stored.end(), tag) == stored.end()) return false;
  }
  return true;
}

// Stores a changed group and tells the listener, when there is one.
void StoreAndTell(const std::string& identifier, const GroupCacheInfo& updated,
                  const std::shared_ptr<IGroupAssistantCallback>& callback) {
  GetMsgStore(UserOf(identifier)->GetMsgManager())->WriteGroupInfos({updated});
  if (callback) callback->OnGroupUpdate(updated);
}

// Asks the server for the members' data, then hands them to `deliver`; a
// failure is logged and fires nothing.
void FetchMembers(const std::string& identifier, const std::string& groupId,
                  const std::vector<std::string>& members, const char* failureLine,
                  std::function<void(const std::vector<MemberInfo>&)> deliver) {
  auto adapter = std::make_shared<GroupAssisMemberInfoCallback>();
  adapter->on_success = std::move(deliver);
  const std::string line = failureLine;
  adapter->on_error = [line](int code, const std::string& text) {
    IMCORE_LOGE("%s: %d|%s", line.c_str(), code, text.c_str());
  };
  UserOf(identifier)->GetGroupMgr()->GetGroupMembersInfo(groupId, members, std::move(adapter));
}

}  // namespace group_assistant_jobs

void GroupAssisNotifyCallback::OnSuccess() {
  if (on_success) on_success();
  delete this;
}

void GroupAssisNotifyCallback::OnError(int code, const std::string& text) {
  if (on_error) on_error(code, text);
  delete this;
}

void GroupAssisMemberInfoCallback::OnSuccess(const std::vector<MemberInfo>& members) {
  if (on_success) on_success(members);
}

void GroupAssisMemberInfoCallback::OnError(int code, const std::string& text) {
  if (on_error) on_error(code, text);
}

GroupAssistant::GroupAssistant(std::string identifier)
    : identifier_(std::move(identifier)),
      cache_(std::make_shared<GroupInfoCache>(identifier_)) {}

GroupAssistant::~GroupAssistant() = default;

void GroupAssistant::SetConfig(const GroupAssistantConfig& config) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_.enable = config.enable;
  config_.group_flags &= config.group_flags | kGroupFlagAlwaysKept;
  config_.group_custom = config.group_custom;
  config_.member_flags &= config.member_flags;
  config_.member_custom = config.member_custom;
}

GroupAssistantConfig GroupAssistant::GetConfig() {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

void GroupAssistant::SetCallback(std::shared_ptr<IGroupAssistantCallback> callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  callback_ = std::move(callback);
}

bool GroupAssistant::enabled() {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_.enable;
}

std::shared_ptr<IGroupAssistantCallback> GroupAssistant::callback() {
  std::lock_guard<std::mutex> lock(mutex_);
  return callback_;
}

void GroupAssistant::Init(IGroupNotifyCallback* cb) {
  namespace jobs = group_assistant_jobs;
  const GroupAssistantConfig config = GetConfig();
  if (!config.enable || inited_) {
    if (cb != nullptr) cb->OnSuccess();
    return;
  }
  IMCORE_LOGW("GroupAssistant init begin");
  std::shared_ptr<MsgStore> store = GetMsgStore(UserOf(identifier_)->GetMsgManager());
  uint64_t memberFlags = config.member_flags;
  store->WriteMemberInfoFlags(memberFlags);
  store->WriteMemberInfoCustomTags(config.member_custom);

  bool changed = false;
  uint64_t groupFlags = config.group_flags;
  uint64_t storedFlags = 0;
  // No stored value counts as unchanged.
  if (store->ReadGroupInfoFlags(storedFlags) && storedFlags != config.group_flags) {
    store->WriteGroupInfoFlags(groupFlags);
    changed = true;
  }
  std::vector<std::string> storedTags;
  if (store->ReadGroupInfoCustomTags(storedTags) &&
      !jobs::SameTags(storedTags, config.group_custom)) {
    changed = true;
  }
  IMCORE_LOGW("GroupAssistant isSettingChanged %d", changed ? 1 : 0);
  if (changed) {
    // Blobs fetched under other settings are dropped; the group sync fills
    // the cache again.
    store->ClearGroupInfos();
    store->WriteGroupInfoFlags(groupFlags);
    store->WriteGroupInfoCustomTags(config.group_custom);
    inited_ = true;
    IMCORE_LOGW("GroupAssistant init end");
    if (cb != nullptr) cb->OnSuccess();
    return;
  }
  auto* load = new GroupAssisNotifyCallback();
  load->on_success = [this, cb] {
    inited_ = true;
    IMCORE_LOGW("GroupAssistant init end");
    if (cb != nullptr) cb->OnSuccess();
  };
  load->on_error = [cb](int code, const std::string& text) {
    IMCORE_LOGE("GroupAssistant init failed, code: %d, errmsg: %s", code, text.c_str());
    if (cb != nullptr) cb->OnError(code, text);
  };
  // Synchronous: the adapter has run (and gone) when this returns.
  cache_->LoadFromStore(load);
}

int GroupAssistant::GetGroups(const std::vector<std::string>& ids,
                              std::vector<GroupCacheInfo>* out) {
  if (!enabled()) {
    IMCORE_LOGE("%s", kTextGroupStorageOff);
    return kErrGroupStorageOff;
  }
  if (ids.empty()) {
    *out = cache_->GetAll();
  } else {
    for (const std::string& id : ids) {
      if (std::optional<GroupCacheInfo> found = cache_->Get(id)) {
        out->push_back(std::move(*found));
      } else {
        IMCORE_LOGI("group %s not found", id.c_str());
      }
    }
  }
  IMCORE_LOGW("get from cache:%d", static_cast<int>(out->size()));
  return 0;
}

bool GroupAssistant::HasGroup(const std::string& groupId) { return cache_->Has(groupId); }

void GroupAssistant::OnGroupTips(const std::string& groupId, const GroupTipsElem& tips) {
  namespace jobs = group_assistant_jobs;
  if (!enabled()) return;
  switch (tips.type) {
    case jobs::kTipsJoin:
      OnMemberJoin(groupId, tips.changedGroupMemberInfo);
      break;
    case jobs::kTipsQuit:
      // The operator is the one who left.
      OnMemberQuit(groupId, MemberMap{{tips.opUser, tips.opGroupMemberInfo}});
      break;
    case jobs::kTipsKicked:
      OnMemberQuit(groupId, tips.changedGroupMemberInfo);
      break;
    case jobs::kTipsSetAdmin:
    case jobs::kTipsCancelAdmin:
    case jobs::kTipsMemberInfo:
      OnMemberUpdate(groupId, tips.changedGroupMemberInfo);
      break;
    case jobs::kTipsGroupInfo:
      OnGroupUpdate(groupId, tips.groupChangeList);
      break;
    default:
      break;
  }
}

void GroupAssistant::OnGroupReport(const std::string& groupId, uint32_t reportType) {
  namespace jobs = group_assistant_jobs;
  if (!enabled() || reportType >= jobs::kReportEnd) return;
  switch (reportType) {
    case 4:
    case 5:
    case 8:
    case 11:
      OnGroupDelete(groupId);
      break;
    case 2:
    case 6:
    case 7:
      OnGroupAdd(groupId);
      break;
    case jobs::kReportSelfAdmin:
    case jobs::kReportSelfNotAdmin: {
      ModifyGroupMemberInfoOption option;
      option.flags = kModifyMemberRole;
      option.role = reportType == jobs::kReportSelfAdmin ? kGroupRoleAdmin : kGroupRoleMember;
      OnGroupUpdateSelfInfo(groupId, option);
      break;
    }
    default:
      break;
  }
}

void GroupAssistant::OnGroupAdd(const std::string& groupId) {
  if (!enabled()) return;
  auto* task = new GroupOnGroupAddTask(identifier_);
  task->group_id = groupId;
  task->listener = callback();
  task->work();
}

void GroupAssistant::OnGroupDelete(const std::string& groupId) {
  if (!enabled()) return;
  const std::string owner = identifier_;
  UserOf(owner)->PostTask([owner, cache = cache_, groupId, callback = this->callback()] {
    // All three also for a group that was not cached.
    cache->Remove(groupId);
    GetMsgStore(UserOf(owner)->GetMsgManager())->DeleteGroupInfos({groupId});
    if (callback) callback->OnGroupDelete(groupId);
  });
}

void GroupAssistant::OnGroupUpdate(const std::string& groupId,
                                   const std::vector<GroupTipsElem_GroupInfo>& changes) {
  namespace jobs = group_assistant_jobs;
  if (!enabled()) return;
  const std::string owner = identifier_;
  UserOf(owner)->PostTask([owner, cache = cache_, groupId, changes, callback = this->callback()] {
    std::optional<GroupCacheInfo> updated = cache->Update(groupId, [&](GroupCacheInfo& info) {
      for (const GroupTipsElem_GroupInfo& change : changes) {
        switch (change.type) {
          case jobs::kChangeName:
            info.groupName = change.value;
            break;
          case jobs::kChangeIntroduction:
            info.introduction = change.value;
            break;
          case jobs::kChangeNotification:
            info.notification = change.value;
            break;
          case jobs::kChangeFaceUrl:
            info.faceURL = change.value;
            break;
          case jobs::kChangeOwner:
            info.owner = change.value;
            break;
          default:
            break;
        }
      }
    });
    if (updated) jobs::StoreAndTell(owner, *updated, callback);
  });
}

void GroupAssistant::OnGroupUpdateSelfInfo(const std::string& groupId,
                                           const ModifyGroupMemberInfoOption& option) {
  namespace jobs = group_assistant_jobs;
  if (!enabled()) return;
  const std::string owner = identifier_;
  UserOf(owner)->PostTask([owner, cache = cache_, groupId, option, callback = this->callback()] {
    std::optional<GroupCacheInfo> updated = cache->Update(groupId, [&](GroupCacheInfo& info) {
      if (option.flags & kModifyMemberMsgFlag) info.recvOpt = option.msgFlag;
      if (option.flags & kModifyMemberRole) info.role = option.role;
    });
    if (updated) jobs::StoreAndTell(owner, *updated, callback);
  });
}

void GroupAssistant::OnMemberJoin(const std::string& groupId, const MemberMap& members) {
  namespace jobs = group_assistant_jobs;
  if (!enabled()) return;
  const std::string owner = identifier_;
  const std::vector<std::string> ids = jobs::KeysOf(members);
  UserOf(owner)->RunOnMainThread([owner, cache = cache_, groupId, ids, callback = this->callback()] {
    const uint32_t joined = static_cast<uint32_t>(ids.size());
    // The count lives in memory only.
    if (!cache->Update(groupId, [joined](GroupCacheInfo& info) { info.memberNum += joined; })) {
      return;
    }
    if (!callback) return;
    jobs::FetchMembers(owner, groupId, ids, "OnMemberJoin get memberinfo failed",
                       [callback, groupId](const std::vector<MemberInfo>& fetched) {
                         callback->OnMemberJoin(groupId, fetched);
                       });
  });
}

void GroupAssistant::OnMemberQuit(const std::string& groupId, const MemberMap& members) {
  namespace jobs = group_assistant_jobs;
  if (!enabled()) return;
  const std::string owner = identifier_;
  const std::vector<std::string> ids = jobs::KeysOf(members);
  UserOf(owner)->RunOnMainThread([cache = cache_, groupId, ids, callback = this->callback()] {
    const uint32_t left = static_cast<uint32_t>(ids.size());
    // More leaving than counted (a count fetched before some joined) ends
    // at 0 rather than wrapping round.
    if (!cache->Update(groupId, [left](GroupCacheInfo& info) {
          info.memberNum = info.memberNum > left ? info.memberNum - left : 0;
        })) {
      return;
    }
    if (callback) callback->OnMemberQuit(groupId, ids);
  });
}

void GroupAssistant::OnMemberUpdate(const std::string& groupId, const MemberMap& members) {
  namespace jobs = group_assistant_jobs;
  if (!enabled()) return;
  const std::string owner = identifier_;
  const std::vector<std::string> ids = jobs::KeysOf(members);
  UserOf(owner)->RunOnMainThread([owner, groupId, ids, callback = this->callback()] {
    if (!callback) return;
    jobs::FetchMembers(owner, groupId, ids, "OnMemberUpdate get memberinfo failed",
                       [callback, groupId](const std::vector<MemberInfo>& fetched) {
                         callback->OnMemberUpdate(groupId, fetched);
                       });
  });
}

GetGroupInfoOption GroupAssistant::BuildGetGroupInfoOption(const std::vector<std::string>& groupIds) {
  const GroupAssistantConfig config = GetConfig();
  GetGroupInfoOption option;
  option.flags = config.group_flags;
  option.custom = group_assistant_jobs::EmptyValues(config.group_custom);
  option.group_ids = groupIds;
  return option;
}

GetMemberInfoOption GroupAssistant::BuildGetMemberInfoOption(
    const std::string& groupId, const std::vector<std::string>& members) {
  const GroupAssistantConfig config = GetConfig();
  GetMemberInfoOption option;
  option.group_id = groupId;
  option.members = members;
  option.flags = config.member_flags;
  option.custom = group_assistant_jobs::EmptyValues(config.member_custom);
  return option;
}

}  // namespace imcore
