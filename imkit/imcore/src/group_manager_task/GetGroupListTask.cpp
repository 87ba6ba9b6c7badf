#include "imkit/imcore/src/group_manager_task/GetGroupListTask.h"

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/NotLoggedInAnswer.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

int GetGroupListTask::run() {
  IMCORE_LOGI("group list not available: %d|%s", kErrNotLoggedIn, kTextSdkNotLogin);
  if (IGroupListCallback* listener = callback) {
    CallOnMainThread([listener] { listener->OnError(kErrNotLoggedIn, kTextSdkNotLogin); });
  }
  return Fail(kErrNotLoggedIn, kTextSdkNotLogin);
}

}  // namespace imcore
