// The three group-information tasks ("group_open_svc.get_group_info"):
// the signed-in user's own member data in one group (sub-command 8), the
// data of chosen members of one group (sub-command 16) and the base data of
// groups (sub-command 1). The group manager posts them for the
// application's reads; the group cache's sync tasks run them as children
// (without callback). Every result and every error reaches the callback,
// when there is one, on the main thread; every failure ends the task with
// its code and text, so that a waiting parent goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/GroupCacheInfo.h"
#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/T2UTask.h"
#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/U2TTask.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"
#include "imkit/imcore/src/group_manager_proto/GroupRecords.h"

namespace imcore {

inline constexpr uint16_t kSelfInfoStepReply = 618;
inline constexpr uint16_t kMemberInfoStepConvert = 701;
inline constexpr uint16_t kMemberInfoStepReply = 716;
inline constexpr uint16_t kMemberInfoStepUsers = 746;
inline constexpr uint16_t kGroupInfoStepReply = 914;
inline constexpr uint16_t kGroupInfoStepOwners = 996;
inline constexpr const char* kTextEmptyUser = "Empty user!";

class GroupGetSelfInfoTask : public IMCoreTask {
 public:
  explicit GroupGetSelfInfoTask(std::string owner);
  ~GroupGetSelfInfoTask() override;
  int run() override;

  std::string group_id;
  // May be null; held until reported.
  std::shared_ptr<IGroupMemberCallback> callback;
  // True: the member fields and custom keys of the group cache's
  // settings; false: join time, message flag, role and name card.
  bool use_settings = true;
  std::vector<MemberInfo> result;
  SSOTask sso_task;

 private:
  int Report(int code, const std::string& text);
};

class GroupGetMemberInfoTask : public IMCoreTask {
 public:
  explicit GroupGetMemberInfoTask(std::string owner);
  ~GroupGetMemberInfoTask() override;
  int run() override;

  std::string group_id;
  std::vector<std::string> members;
  std::shared_ptr<IGroupMemberCallback> callback;
  std::vector<MemberInfo> result;
  U2TTask u2t_task;
  SSOTask sso_task;
  T2UTask t2u_task;

 private:
  int Report(int code, const std::string& text);
  int SendRequest(const std::vector<uint64_t>& tinyids);

  std::vector<uint64_t> reply_tinyids_;  // of `result`, in order, until named
};

class GroupGetGroupInfoTask : public IMCoreTask {
 public:
  explicit GroupGetGroupInfoTask(std::string owner);
  ~GroupGetGroupInfoTask() override;
  int run() override;

  std::vector<std::string> group_ids;
  std::shared_ptr<IGroupInfoListCallback> callback;
  // When set, every result whose owner has an identifier is also copied
  // into `collector` (a parent's vector, written on the "Task" queue).
  bool copy_to_parent = false;
  std::vector<GroupDetailInfo>* collector = nullptr;
  std::vector<GroupDetailInfo> results;
  SSOTask sso_task;
  T2UTask t2u_task;

 private:
  int Report(int code, const std::string& text);
};

}  // namespace imcore
