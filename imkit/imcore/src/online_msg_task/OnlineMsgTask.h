// OnlineMsgTask: applies one online push, a server message delivered to the
// signed-in user that is not a stored chat message. It converts the tiny
// ids the message names, and for group news (sub types 0x14 and 0x38)
// tells the user's group member-update and group-tips listeners on the main
// thread and feeds the group assistant. Other sub types are dropped.
// Nothing is stored. The message manager starts one per push.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/T2UTask.h"
#include "imkit/imcore/src/Task.h"
#include "imsvc_msg_common.pb.h"

namespace imcore {

inline constexpr uint16_t kOnlineStepConvert = 86;

class OnlineMsgTask final : public IMCoreTask {
 public:
  explicit OnlineMsgTask(std::string owner) : IMCoreTask(owner), t2u_task(owner) {}
  int run() override;

  corvane::im::im_service::msg_common::Msg msg;
  T2UTask t2u_task;
  uint32_t sub_type = 0;
};

}  // namespace imcore
