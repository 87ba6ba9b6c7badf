#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/Logger.h"

namespace imcore {

void FriendshipProxy::Reset(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  identifier_ = identifier;
  friendFlags_ = 0;
  customTags_.clear();
  listener_ = nullptr;
  enabled_ = false;
}

void FriendshipProxy::SetConfig(uint64_t friendFlags, const std::vector<std::string>& customTags,
                                std::shared_ptr<IFriendshipProxyListener> listener, bool enabled) {
  std::lock_guard<std::mutex> lock(mutex_);
  friendFlags_ = friendFlags;
  customTags_ = customTags;
  listener_ = std::move(listener);
  enabled_ = enabled;
}

bool FriendshipProxy::IsEnabled() {
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_;
}

int FriendshipProxy::GetStatus() { return kFriendProxyNeverSynced; }

void FriendshipProxy::Init(const std::string&, SuccessFn, ErrorFn error) {
  if (error) error(kErrNotLoggedIn, kTextSdkNotLogin);
}

void FriendshipProxy::SyncProxy() {}

void FriendshipProxy::OnFriendshipMsg(const Msg& /*msg*/) {
  IMCORE_LOGD("friend cache not set up, friendship msg ignored");
}

}  // namespace imcore
