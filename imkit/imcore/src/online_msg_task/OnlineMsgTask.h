// OnlineMsgTask: applies one pushed group news or online message (group
// assistant updates, group-tips events) on the user's "Task" queue.
//
// Only its start stands here: it logs the message it was given and
// finishes.
#pragma once

#include <string>

#include "imkit/imcore/src/Task.h"
#include "imsvc_msg_common.pb.h"

namespace imcore {

class OnlineMsgTask final : public IMCoreTask {
 public:
  explicit OnlineMsgTask(std::string owner) : IMCoreTask(std::move(owner)) {}
  int run() override;

  corvane::im::im_service::msg_common::Msg msg;
};

}  // namespace imcore
