// The group search by name ("group_open_svc.get_group_public_info"
// sub-command 2) and the join applications and invitations that concern
// the user: one page of them ("group_open_svc.get_pendency") and the
// report of how far they have been read ("group_open_svc.report_pendency").
// The group manager posts one task per call; results and errors reach the
// callback on the main thread. An empty page is the error 6003
// "no succ result".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/T2UTask.h"
#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"

namespace corvane::im::im_service::get_group_public_info {
class RspBody;
}
namespace corvane::im::im_service::get_pendency {
class RspBody;
}

namespace imcore {

inline constexpr const char* kCmdGetPendency = "group_open_svc.get_pendency";
inline constexpr const char* kCmdReportPendency = "group_open_svc.report_pendency";
inline constexpr uint16_t kSearchStepReply = 349;
inline constexpr uint16_t kSearchStepUsers = 389;
inline constexpr uint16_t kPendencyStepReply = 470;
inline constexpr uint16_t kPendencyStepUsers = 499;
inline constexpr uint16_t kPendencyReportStepReply = 550;

class SearchGroupByNameContentTask : public IMCoreTask {
 public:
  explicit SearchGroupByNameContentTask(std::string owner);
  ~SearchGroupByNameContentTask() override;
  int run() override;

  std::string search_text;
  uint64_t flags = 0;
  std::vector<std::string> custom_keys;
  uint32_t page_index = 0;
  uint32_t page_size = 0;
  std::shared_ptr<IGroupInfoListCallbackV2> callback;
  SSOTask sso_task;
  T2UTask t2u_task;

 private:
  int Report(int code, const std::string& text);
  std::unique_ptr<corvane::im::im_service::get_group_public_info::RspBody> rsp_;
};

class GetGroupPendencyTask : public IMCoreTask {
 public:
  explicit GetGroupPendencyTask(std::string owner);
  ~GetGroupPendencyTask() override;
  int run() override;

  uint64_t start_time = 0;
  uint32_t num_per_page = 0;
  std::shared_ptr<IGroupGetPendencyCallback> callback;
  SSOTask sso_task;
  T2UTask t2u_task;

 private:
  int Report(int code, const std::string& text);
  std::unique_ptr<corvane::im::im_service::get_pendency::RspBody> rsp_;
};

class GroupPendencyReportTask : public IMCoreTask {
 public:
  explicit GroupPendencyReportTask(std::string owner);
  ~GroupPendencyReportTask() override;
  int run() override;

  uint64_t report_time = 0;
  std::shared_ptr<IGroupNotifyCallback> callback;
  SSOTask sso_task;

 private:
  int Report(int code, const std::string& text);
};

}  // namespace imcore
