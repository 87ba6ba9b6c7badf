#include "imkit/imcore/src/msg_sync_task/MsgSyncDoResultTask.h"

#include "imkit/imcore/src/Logger.h"

namespace imcore {

int MsgSyncDoResultTask::run() {
  IMCORE_LOGI("msg sync not run: from_push=%u", from_push);
  return Finish();
}

}  // namespace imcore
