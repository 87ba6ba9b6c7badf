// MsgStoreTask: writes one message to its user's message store on the
// "IO" queue and finishes once the store has answered, with whether the
// row was written. Used as an embedded child of the send, so that a
// message the disk refused is failed before it is sent, never shown sent
// while the store lacks it.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/msg/Msg.h"

namespace imcore {

inline constexpr uint16_t kMsgStoreTaskWaitStep = 41;

class MsgStoreTask : public IMCoreTask {
 public:
  explicit MsgStoreTask(std::string owner) : IMCoreTask(std::move(owner)) {}
  int run() override;

  Msg msg;
  // Once done: whether the store holds the message as it was at the start.
  bool stored = false;
};

}  // namespace imcore
