#include "imkit/imcore/src/friendship_manager/FriendshipGetSelfProfileTask.h"

#include "imkit/imcore/src/CoreErrors.h"

namespace imcore {

int FriendshipGetSelfProfileTask::run() {
  error_code = kErrNotLoggedIn;
  error_text = kTextSdkNotLogin;
  return Finish();
}

}  // namespace imcore
