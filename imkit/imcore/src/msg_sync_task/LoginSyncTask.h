// LoginSyncTask: brings the local picture up to date right after sign-in.
// It runs the offline message sync and the group list side by side, merges
// the groups' message sequences into the message manager, applies the
// recent conversations' last messages that the store lacks (when the
// recent-contact switch is on) and finally tells the user's listener to
// refresh (OnRefresh on the main thread). No error reaches the caller: a
// child that fails contributes nothing.
#pragma once

#include <string>
#include <vector>

#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/msg_sync_task/RecentContactTask.h"

namespace imcore {

inline constexpr uint16_t kLoginSyncStepChildren = 580;
inline constexpr uint16_t kLoginSyncStepRecent = 586;

class LoginSyncTask final : public IMCoreTask {
 public:
  explicit LoginSyncTask(std::string owner) : IMCoreTask(owner), recent_contact_task(owner) {}
  ~LoginSyncTask() override;
  int run() override;
  // Posts the refresh notification to the main thread.
  void PushUserOneRefreshNotify();

  RecentContactTask recent_contact_task;
  // The offline sync and the group list; owned.
  std::vector<IMCoreTask*> children;
};

}  // namespace imcore
