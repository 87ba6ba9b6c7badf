// Support for the offline sync's tests: a parent task that runs one sync
// to its end and tells the main loop.
#pragma once

#include <memory>
#include <string>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/msg_sync_task/MsgSyncDoResultTask.h"

namespace imcore::testing {

// Runs the sync as its child (so the sync does not delete itself) and sets
// `*done` on the main thread when it has ended.
class SyncRunner final : public IMCoreTask {
 public:
  SyncRunner(std::string owner, uint32_t fromPush, std::shared_ptr<bool> done)
      : IMCoreTask(owner), sync(owner), done_(std::move(done)) {
    sync.from_push = fromPush;
  }
  int run() override {
    if (step == 0) {
      sync.parent = this;
      step = 1;
    }
    if (!sync.call()) return kTaskWaiting;
    std::shared_ptr<bool> done = done_;
    IMCoreCtx::GetInstance().RunOnMainThread([done] { *done = true; });
    return Finish();
  }
  MsgSyncDoResultTask sync;

 private:
  std::shared_ptr<bool> done_;
};

}  // namespace imcore::testing
