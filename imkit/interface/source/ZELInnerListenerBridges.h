// The bridges from the IM core's listener interfaces to the application's
// listeners: friend cache, group cache, group member updates and group
// tips. The core bridge makes them at every user start and the core owns
// them from then on.
//
// The first two hold the listener set when the user started; the core
// calls them from its own queues, they convert there (only when the
// listener answers the event) and call the listener on the main loop, one
// posted call per event, in the core's order. The last two read the
// manager's settings at each event, so a listener set later is used; the
// core calls them on the main thread and they call the listener at once.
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

  void OnProxyStatusChange(int32_t status) override;
  void OnAddFriends(const std::vector<imcore::FriendProfile>& profiles) override;
  void OnDelFriends(const std::vector<std::string>& identifiers) override;
  void OnFriendProfileUpdate(const std::vector<imcore::FriendProfile>& profiles) override;
  void OnAddFriendReqs(const std::vector<imcore::SNSChangeInfo>& requests) override;

 private:
  std::shared_ptr<ZELFriendshipProxyListener> listener_;
};

class GroupAssistantCallback final : public imcore::IGroupAssistantCallback {
 public:
  explicit GroupAssistantCallback(std::shared_ptr<ZELGroupAssistantListener> listener)
      : listener_(std::move(listener)) {}

  void OnMemberJoin(const std::string& groupId,
                    const std::vector<imcore::MemberInfo>& members) override;
  void OnMemberQuit(const std::string& groupId, const std::vector<std::string>& members) override;
  void OnMemberUpdate(const std::string& groupId,
                      const std::vector<imcore::MemberInfo>& members) override;
  void OnGroupAdd(const imcore::GroupCacheInfo& info) override;
  void OnGroupDelete(const std::string& groupId) override;
  void OnGroupUpdate(const imcore::GroupCacheInfo& info) override;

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
