// GroupAssistant: the signed-in user's cache of joined groups, owned by the
// user object, which makes a new one at every sign-in and gives it the
// user's settings and listener. When the settings switch it on, the cache
// lives in memory (GroupInfoCache) and in the user's message store, one
// blob per group, with option rows that remember the settings the blobs
// were fetched under. Online group events (OnGroupTips), the group reports
// of synced system messages (OnGroupReport) and the user's own member
// changes (OnGroupUpdateSelfInfo) keep it current and reach the listener.
//
// The handlers post their work: group changes to the user's "Task" queue,
// member events to the main thread; each job holds its own share of the
// cache and the listener, so it stays valid when the assistant is
// replaced before it runs. A job for a user whose queues are not running
// is dropped.
// A group that the cache does not hold yet (OnGroupAdd) is fetched by a
// task posted to the "Task" queue.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/imcore/src/GroupAssistantConfig.h"
#include "imkit/imcore/src/GroupCacheInfo.h"
#include "imkit/imcore/src/group_assistant/GroupInfoCache.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"
#include "imkit/imcore/src/group_manager_proto/GroupRecords.h"

namespace imcore {

struct GroupTipsElem;
struct GroupTipsElem_GroupInfo;
class IGroupAssistantCallback;

inline constexpr int kErrGroupStorageOff = -1;
inline constexpr const char* kTextGroupStorageOff = "group storage not enabled";
// The group-information bit (information sequence) that the settings
// always keep.
inline constexpr uint64_t kGroupFlagAlwaysKept = 0x8;
// The own roles that group reports set: made an administrator, made an
// ordinary member again.
inline constexpr uint32_t kGroupRoleAdmin = 300;
inline constexpr uint32_t kGroupRoleMember = 200;

// The group-information request the settings choose, for the groups given.
struct GetGroupInfoOption {
  uint64_t flags = 0;
  std::map<std::string, std::string> custom;  // each configured tag → ""
  std::vector<std::string> group_ids;
};

// The member-information request the settings choose, for one group.
struct GetMemberInfoOption {
  std::string group_id;
  std::vector<std::string> members;
  uint64_t flags = 0;
  uint32_t reserved = 0;
  std::map<std::string, std::string> custom;  // each configured tag → ""
};

// A one-shot result adapter made with new: runs its function (when set)
// and deletes itself.
class GroupAssisNotifyCallback final : public IGroupNotifyCallback {
 public:
  std::function<void()> on_success;
  std::function<void(int, const std::string&)> on_error;
  void OnSuccess() override;
  void OnError(int code, const std::string& text) override;
};

// The members' data for the cache: handed to the group manager as a shared
// pointer, which holds it until it has answered.
class GroupAssisMemberInfoCallback final : public IGroupMemberCallback {
 public:
  std::function<void(const std::vector<MemberInfo>&)> on_success;
  std::function<void(int, const std::string&)> on_error;
  void OnSuccess(const std::vector<MemberInfo>& members) override;
  void OnError(int code, const std::string& text) override;
};

class GroupAssistant {
 public:
  using MemberMap = std::map<std::string, NewGroupMemberInfo>;

  explicit GroupAssistant(std::string identifier);
  virtual ~GroupAssistant();
  GroupAssistant(const GroupAssistant&) = delete;
  GroupAssistant& operator=(const GroupAssistant&) = delete;

  // `enable` is copied and the tag lists replaced; the flag sets are ANDed
  // into the current ones (the group set keeps its information-sequence
  // bit), so a later call can only clear bits.
  void SetConfig(const GroupAssistantConfig& config);
  GroupAssistantConfig GetConfig();
  // The listener (may be null); a job already posted keeps the old one.
  void SetCallback(std::shared_ptr<IGroupAssistantCallback> callback);
  std::shared_ptr<IGroupAssistantCallback> callback();

  // Loads the stored groups, or, when the settings changed since they were
  // stored, clears them and records the new settings; reports to `cb`
  // (may be null) before it returns. With storage off, or once done, it
  // reports success at once.
  void Init(IGroupNotifyCallback* cb);
  bool inited() const { return inited_; }

  // 0 with the cached groups appended to `out` (all of them, replacing
  // `out`, for no ids; an id not cached is skipped); -1 with storage off.
  int GetGroups(const std::vector<std::string>& ids, std::vector<GroupCacheInfo>* out);
  // Whether the local group cache holds the group.
  virtual bool HasGroup(const std::string& groupId);

  // A group event of an online push (members joined, left or changed, the
  // group's data changed).
  virtual void OnGroupTips(const std::string& groupId, const GroupTipsElem& tips);
  // A group report (element of a system message) of the given type.
  virtual void OnGroupReport(const std::string& groupId, uint32_t reportType);
  // A group the user was found in that the cache does not hold yet.
  virtual void OnGroupAdd(const std::string& groupId);
  void OnGroupDelete(const std::string& groupId);
  void OnGroupUpdate(const std::string& groupId, const std::vector<GroupTipsElem_GroupInfo>& changes);
  // Takes the option's receive option (bit 0x1) and role (bit 0x2).
  void OnGroupUpdateSelfInfo(const std::string& groupId, const ModifyGroupMemberInfoOption& option);
  void OnMemberJoin(const std::string& groupId, const MemberMap& members);
  void OnMemberQuit(const std::string& groupId, const MemberMap& members);
  void OnMemberUpdate(const std::string& groupId, const MemberMap& members);

  GetGroupInfoOption BuildGetGroupInfoOption(const std::vector<std::string>& groupIds);
  GetMemberInfoOption BuildGetMemberInfoOption(const std::string& groupId,
                                               const std::vector<std::string>& members);

  const std::string& identifier() const { return identifier_; }
  const std::shared_ptr<GroupInfoCache>& cache() const { return cache_; }

 private:
  bool enabled();

  std::string identifier_;
  bool inited_ = false;
  std::shared_ptr<GroupInfoCache> cache_;
  std::mutex mutex_;  // guards the two below
  std::shared_ptr<IGroupAssistantCallback> callback_;
  GroupAssistantConfig config_;
};

}  // namespace imcore
