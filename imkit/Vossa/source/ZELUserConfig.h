// ZELUserConfig: one manager's listeners and settings, read by the core
// bridge whenever it starts a user, so changes take effect at the next
// sign-in or storage opening. The identifier the manager serves is
// `currentUser`.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "imkit/Vossa/source/ZELFriendshipSetting.h"
#include "imkit/Vossa/source/ZELGroupSetting.h"
#include "imkit/Vossa/source/ZELListeners.h"

struct ZELUserConfig {
  bool enableFriendProxy = false;
  bool enableGroupAss = false;
  std::optional<std::string> currentUser;
  std::shared_ptr<ZELMessageListener> msgListener;
  std::shared_ptr<ZELMessageUpdateListener> msgUpdateListener;
  std::shared_ptr<ZELUploadProgressListener> uploadProgressListener;
  std::shared_ptr<ZELGroupMemberListener> groupMemberListener;
  std::shared_ptr<ZELGroupEventListener> groupEventListener;
  std::shared_ptr<ZELRefreshListener> refreshListener;
  std::shared_ptr<ZELFriendshipProxyListener> friendshipProxyListener;
  std::shared_ptr<ZELFriendshipSetting> frdSetting;
  std::shared_ptr<ZELGroupAssistantListener> groupAssListener;
  std::shared_ptr<ZELGroupSetting> grpSetting;
};
