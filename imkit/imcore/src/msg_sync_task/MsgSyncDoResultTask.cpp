#include "imkit/imcore/src/msg_sync_task/MsgSyncDoResultTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg_sync_task/SyncBusyFlag.h"

namespace imcore {

MsgSyncDoResultTask::~MsgSyncDoResultTask() { SyncBusyFlag::Release(hold_); }

int MsgSyncDoResultTask::run() {
  bool fresh = false;
  if (step == 0) {
    hold_ = SyncBusyFlag::TryAcquire(identifier);
    if (hold_ == 0) {
      IMCORE_LOGI("sync task in process, abort");
      return Finish();
    }
    MsgManager* manager = IMCoreCtx::GetInstance().GetUserImp(identifier)->GetMsgManager();
    sync_task.cookie = manager->sync_cookie();
    sync_task.sync_flag = 0;
    sync_task.from_push = static_cast<uint8_t>(from_push);
    step = kSyncDriverStepExchange;
    fresh = true;
  }
  if (step == kSyncDriverStepExchange) {
    for (;;) {
      if (!fresh && !sync_task.call()) return kTaskWaiting;
      fresh = false;
      if (sync_task.end_sent != 0 || sync_task.error_code != 0 || sync_task.flag_refused) break;
      sync_task.Reset();
      sync_task.parent = this;
    }
    // A failed exchange names no peer: marking every conversation read
    // after it would be wrong.
    if (sync_task.error_code == 0) {
      sync_task.rebuild_last_read();
    } else {
      IMCORE_LOGI("sync stopped: code=%d, read marks kept", sync_task.error_code);
    }
    IMCoreCtx::GetInstance().GetUserImp(identifier)->GetMsgManager()->ProcSyncMsgsResult(
        sync_task.result, true);
  }
  SyncBusyFlag::Release(hold_);
  hold_ = 0;
  return Finish();
}

}  // namespace imcore
