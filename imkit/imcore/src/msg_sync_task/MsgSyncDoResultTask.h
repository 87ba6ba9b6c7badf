// MsgSyncDoResultTask: the offline sync. It starts from the manager's
// cookie with flag 0 and runs one exchange (MsgSyncTask) after another
// while the server answers "continue", sends the unanswered end request
// when the server says the sync is complete, then fixes the one-to-one read
// marks and applies everything the exchanges brought in one result. Started
// by the sign-in sync (from_push 0) and after a pushed one-to-one message
// (from_push 1); only one runs at a time in the process (SyncBusyFlag).
//
// An exchange that fails stops the sync: what the exchanges before it
// brought is still applied (so their cookie is kept), but the read marks
// are left as they are, since a failed exchange names no peer.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/msg_sync_task/MsgSyncTask.h"

namespace imcore {

inline constexpr uint16_t kSyncDriverStepExchange = 385;

class MsgSyncDoResultTask final : public IMCoreTask {
 public:
  explicit MsgSyncDoResultTask(std::string owner) : IMCoreTask(owner), sync_task(owner) {}
  // Releases the busy flag when this sync still holds it.
  ~MsgSyncDoResultTask() override;
  int run() override;

  uint32_t from_push = 0;
  MsgSyncTask sync_task;

 private:
  uint64_t hold_ = 0;
};

}  // namespace imcore
