/*
 * Both tasks end on their first run with kErrNotLoggedIn and its text stored beforehand, so a
 * finished task still carries an error.
 */
#include "imkit/imcore/src/group_manager_proto/GroupSyncTasks.h"

#include "imkit/imcore/src/CoreErrors.h"

namespace imcore {

namespace {
void SetUnreachable(IMCoreTask& task) {
  task.error_code = kErrNotLoggedIn;
  task.error_text = kTextSdkNotLogin;
}
}  // namespace

int GroupInitTask::run() {
  SetUnreachable(*this);
  return Finish();
}

int GroupSyncTask::run() {
  SetUnreachable(*this);
  return Finish();
}

}  // namespace imcore
