#include "imkit/imcore/src/msg_send_task/MsgStoreTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

int MsgStoreTask::run() {
  switch (step) {
    case 0: {
      step = kMsgStoreTaskWaitStep;
      MsgManager* manager = IMCoreCtx::GetInstance().GetUserImp(identifier)->GetMsgManager();
      // The answer comes from the "IO" queue and resumes the chain on the
      // "Task" queue; a manager without queues answers at once.
      const bool posted = manager != nullptr && manager->SaveMsg(msg, [this](bool ok) {
        Resume([this, ok] {
          stored = ok;
          done = true;
        });
      });
      if (!posted) {
        stored = false;
        return Finish();
      }
      return kTaskWaiting;
    }
    case kMsgStoreTaskWaitStep:
      return done ? Finish() : kTaskWaiting;
    default:
      return Finish();
  }
}

}  // namespace imcore
