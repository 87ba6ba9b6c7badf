// The bridges from the IM core's listener interfaces to the application's
// listeners: friend cache, group cache, group member updates and group
// tips. Each holds the application's listener (or the manager's settings
// record that names it). The core's events reach them with the friend and
// group caches' sync and the group tips; until then they deliver nothing.
#pragma once

#include <memory>

#include "imkit/Vossa/source/ZELListeners.h"
#include "imkit/Vossa/source/ZELUserConfig.h"
#include "imkit/imcore/src/IFriendshipProxyListener.h"
#include "imkit/imcore/src/IGroupAssistantCallback.h"
#include "imkit/imcore/src/UserCallbacks.h"

class FriendshipProxyListenerImpl final : public imcore::IFriendshipProxyListener {
 public:
  explicit FriendshipProxyListenerImpl(std::shared_ptr<ZELFriendshipProxyListener> listener)
      : listener_(std::move(listener)) {}
  const std::shared_ptr<ZELFriendshipProxyListener>& listener() const { return listener_; }

 private:
  std::shared_ptr<ZELFriendshipProxyListener> listener_;
};

class GroupAssistantCallback final : public imcore::IGroupAssistantCallback {
 public:
  explicit GroupAssistantCallback(std::shared_ptr<ZELGroupAssistantListener> listener)
      : listener_(std::move(listener)) {}
  const std::shared_ptr<ZELGroupAssistantListener>& listener() const { return listener_; }

 private:
  std::shared_ptr<ZELGroupAssistantListener> listener_;
};

class ZELInnerGroupUpdateCallback final : public imcore::IGroupUpdateCallback {
 public:
  explicit ZELInnerGroupUpdateCallback(std::shared_ptr<ZELUserConfig> config)
      : config_(std::move(config)) {}
  void OnMembersUpdate(const imcore::GroupTipsElem& tips) override;

 private:
  std::shared_ptr<ZELUserConfig> config_;
};

class ZELInnerGroupTipsEventCallback final : public imcore::IGroupTipsEventCallback {
 public:
  explicit ZELInnerGroupTipsEventCallback(std::shared_ptr<ZELUserConfig> config)
      : config_(std::move(config)) {}
  void OnGroupTipsEvent(const imcore::GroupTipsElem& tips) override;

 private:
  std::shared_ptr<ZELUserConfig> config_;
};
