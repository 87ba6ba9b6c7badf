// SendBatchC2CMsgTask: one message to at most 30 one-to-one receivers, one
// MsgSendTask per receiver, reported once as a whole: success, or 6003
// with the count of each outcome and one entry per failed receiver.
//
// Each receiver gets its own copy of the message (the same elements and
// custom fields, its own seq, rand and status) so that every conversation
// caches and stores a message of its own; the caller's message serves the
// last receiver.
#pragma once

#include <string>
#include <vector>

#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg_send_task/SendMsgCallbacks.h"

namespace imcore {

class MsgSendTask;

inline constexpr uint16_t kBatchStepChildren = 395;

class SendBatchC2CMsgTask : public IMCoreTask {
 public:
  explicit SendBatchC2CMsgTask(std::string owner);
  // Deletes the children.
  ~SendBatchC2CMsgTask() override;
  int run() override;

  Msg msg;
  std::vector<std::string> receivers;
  IBatchOprCallback* callback = nullptr;
  std::vector<MsgSendTask*> children;

 private:
  bool Begin();
  void Report();
};

}  // namespace imcore
