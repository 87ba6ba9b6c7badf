// MsgSyncDoResultTask: the one-to-one message sync that runs after a
// pushed one-to-one message, fetching whatever else is waiting.
//
// Only its start stands here: it logs and finishes without syncing.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/Task.h"

namespace imcore {

class MsgSyncDoResultTask final : public IMCoreTask {
 public:
  explicit MsgSyncDoResultTask(std::string owner) : IMCoreTask(std::move(owner)) {}
  int run() override;

  uint32_t from_push = 0;
};

}  // namespace imcore
