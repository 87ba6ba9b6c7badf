#include "imkit/imcore/src/group_manager_task/GetGroupListTask.h"

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

int GetGroupListTask::run() {
  error_code = kErrNotLoggedIn;
  error_text = kTextSdkNotLogin;
  IMCORE_LOGI("group list not available: %d|%s", error_code, error_text.c_str());
  if (IGroupListCallback* listener = callback) {
    const int code = error_code;
    const std::string text = error_text;
    IMCoreCtx::GetInstance().GetUserImp(identifier)->RunOnMainThread(
        [listener, code, text] { listener->OnError(code, text); });
  }
  done = true;
  if (parent == nullptr) delete this;
  return kTaskWaiting;
}

}  // namespace imcore
