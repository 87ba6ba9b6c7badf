// CreateGroupTask: creates a group on the service
// ("group_open_svc.create_group"): converts the initial members'
// identifiers to tiny ids, sends the caller's create record and reports the
// new group id. The group manager posts one per creation.
#pragma once

#include <memory>
#include <string>

#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/U2TTask.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"
#include "imkit/imcore/src/group_manager_proto/GroupRecords.h"

namespace corvane::im::im_service::create_group {
class ReqBody;
}

namespace imcore {

inline constexpr const char* kCmdCreateGroup = "group_open_svc.create_group";
inline constexpr uint16_t kCreateGroupStepConvert = 116;
inline constexpr uint16_t kCreateGroupStepReply = 162;
// The service's answer for a group id that is taken; a long-polling key
// in that reply still starts polling.
inline constexpr int kErrGroupIdInUse = 10025;

class CreateGroupTask : public IMCoreTask {
 public:
  explicit CreateGroupTask(std::string owner);
  ~CreateGroupTask() override;
  int run() override;

  // Told once on the main thread; may be null. Held until reported.
  std::shared_ptr<ICreateGroupCallback> callback;
  CreateGroupParam info;
  U2TTask u2t_task;
  SSOTask sso_task;

 private:
  int Report(int code, const std::string& text);
  uint64_t OwnTinyId() const;
};

// The request of a creation from the record and the members' tiny ids: a
// member without a (non-zero) tiny id is left out and logged.
corvane::im::im_service::create_group::ReqBody BuildCreateGroupReq(
    const CreateGroupParam& info, const std::map<std::string, uint64_t>& tinyids);

}  // namespace imcore
