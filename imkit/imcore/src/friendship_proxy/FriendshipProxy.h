// FriendshipProxy: the signed-in user's local friend cache (friends,
// profiles, friend groups), owned by the user object. The sign-in gives it
// its settings and starts its sync; the message side hands it each new
// system message that carries friend-change or profile-change elements.
//
// Only these entries stand here; the friend list sync itself joins it with
// the friendship subsystem. Until then the cache has never synced (status
// 0), a full load fails at once with 6014 "sdk not login", as a cache that
// cannot reach the friendship service, and friendship messages are ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace imcore {

class IFriendshipProxyListener;
class Msg;

// Sync states that GetStatus answers.
inline constexpr int kFriendProxyNeverSynced = 0;
inline constexpr int kFriendProxySyncing = 1;

class FriendshipProxy {
 public:
  using SuccessFn = std::function<void()>;
  using ErrorFn = std::function<void(int, const std::string&)>;

  explicit FriendshipProxy(std::string identifier) : identifier_(std::move(identifier)) {}
  virtual ~FriendshipProxy() = default;
  FriendshipProxy(const FriendshipProxy&) = delete;
  FriendshipProxy& operator=(const FriendshipProxy&) = delete;

  // Forgets everything cached and belongs to `identifier` from now on.
  virtual void Reset(const std::string& identifier);
  virtual void SetConfig(uint64_t friendFlags, const std::vector<std::string>& customTags,
                         std::shared_ptr<IFriendshipProxyListener> listener, bool enabled);
  virtual bool IsEnabled();
  // 0 never synced, 1 a sync is running, other values synced before.
  virtual int GetStatus();
  // Starts the full load; exactly one of the two functions is called, on
  // any thread.
  virtual void Init(const std::string& identifier, SuccessFn success, ErrorFn error);
  // Starts an incremental sync (with its own frequency limit).
  virtual void SyncProxy();
  // A system message with friend-change (13) or profile-change (14)
  // elements.
  virtual void OnFriendshipMsg(const Msg& msg);

 private:
  std::mutex mutex_;
  std::string identifier_;
  uint64_t friendFlags_ = 0;
  std::vector<std::string> customTags_;
  std::shared_ptr<IFriendshipProxyListener> listener_;
  bool enabled_ = false;
};

}  // namespace imcore
