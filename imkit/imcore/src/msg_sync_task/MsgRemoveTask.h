// MsgRemoveTask: tells the server to forget notifications it has delivered
// ("im_open_msg.msg_remove"). One request, nothing retried, nobody told:
// a failure only costs a second delivery, which the duplicate check drops.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/Task.h"
#include "svccmd_im_msg_msg_remove.pb.h"

namespace imcore {

inline constexpr uint16_t kRemoveStepReply = 86;

class MsgRemoveTask final : public IMCoreTask {
 public:
  explicit MsgRemoveTask(std::string owner) : IMCoreTask(owner), sso_task(owner) {}
  int run() override;

  // Filled by the creator.
  corvane::im::im_service::msg_remove::ReqBody req;
  corvane::im::im_service::msg_remove::RspBody rsp;
  SSOTask sso_task;
};

}  // namespace imcore
