// FriendshipProxy: the signed-in user's local friend cache (friends with
// their profiles, friend groups and which friend is in which group), owned
// by the user object. The sign-in resets and configures it and its
// cache-sync task starts it (Init): the start job reads the user's message
// store on the "IO" queue, trusts the stored friends only when they were
// written completely with the same profile flags and custom keys, and then
// syncs friends and friend groups from the server through the friendship
// manager. Reads answer from memory on the caller's thread. While it is
// on, it follows the user's own relation and friend-group changes (the
// wrappers below) and the relation and profile pushes (OnFriendshipMsg).
//
// Threads: configuration on the sign-in's thread, Init and re-syncs on the
// "Task" queue (or a reader's thread), store work on the "IO" queue, the
// start callback on the main thread. `status`, `enabled`, the markers and
// the start callback are atomic or taken under a lock; a sync enters
// Syncing by compare-and-exchange, so two syncs never run at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_proxy/FriendCacheTables.h"
#include "imkit/imcore/src/friendship_manager/FriendshipRecords.h"

namespace imcore {

class IFriendshipActionCallback;
class IFriendshipCallback;
class IFriendshipProxyListener;
class Msg;
struct FriendProfile;
struct SNSChangeInfo;
struct SNSProfileItem;

enum FriendshipProxyStatus : uint32_t {
  kFriendProxyNone = 0,        // not started: new, or after Reset
  kFriendProxySyncing = 1,     // Init has run, or a sync is under way
  kFriendProxySynced = 2,      // the last sync succeeded
  kFriendProxySyncFailed = 3,  // the last sync failed
};
inline constexpr int kFriendProxyNeverSynced = kFriendProxyNone;

// Codes of the cache itself.
inline constexpr int kErrFriendProxySyncing = 6015;
inline constexpr const char* kTextFriendProxySyncing =
    "other friendproxy sync operation is being implemented";
inline constexpr int kErrFriendProxyOff = 6150;
inline constexpr int kErrFriendProxyNotCached = 6153;
// A re-sync needs more than this many seconds since the last success.
inline constexpr int64_t kFriendProxySyncIntervalSeconds = 30;

class FriendshipProxy {
 public:
  using SuccessFn = std::function<void()>;
  using ErrorFn = std::function<void(int, const std::string&)>;

  explicit FriendshipProxy(std::string identifier);
  virtual ~FriendshipProxy();
  FriendshipProxy(const FriendshipProxy&) = delete;
  FriendshipProxy& operator=(const FriendshipProxy&) = delete;

  // Configuration, in this order at each sign-in.
  virtual void Reset(const std::string& identifier);
  virtual void SetFriendSetting(uint64_t flags, const std::vector<std::string>& customKeys);
  virtual void SetListener(std::shared_ptr<IFriendshipProxyListener> listener);
  virtual void SetEnabled(bool enabled);

  virtual bool IsEnabled();
  virtual int GetStatus();
  uint64_t GetFlags() const { return profile_flags_.load(); }
  std::vector<std::string> GetCustom() const;
  // The flags and the (only ever growing) custom-key set that the update
  // paths ask profiles with.
  GetProfileOption GetProfileOptionCopy() const;

  // Starts the cache. Refusals (6017 bad custom key, 6015 a sync runs)
  // call `error` at once on the caller's thread; otherwise the end of the
  // first sync calls one of the two, once, on the main thread.
  virtual void Init(const std::string& identifier, SuccessFn success, ErrorFn error);
  // Posts the start job to the user's "IO" queue.
  void DoCacheSync();
  // A re-sync, unless the cache is off, not started, already syncing or
  // synced successfully kFriendProxySyncIntervalSeconds or less ago.
  virtual void SyncProxy();

  // Reads: 0, 6150 (off or not started) or 6153 (not all cached).
  int GetFriendList(std::vector<FriendProfile>& out);
  int GetFriendsProfile(const std::vector<std::string>& identifiers,
                        std::vector<FriendProfile>& out);
  // No names: every group, after the group of friends in none (empty name).
  int GetFriendGroup(const std::vector<std::string>& names, std::vector<FriendGroup>& out);

  // The sync steps (each runs one server fetch and applies it).
  void DoProfileSync(SuccessFn success, ErrorFn fail);
  void DoFriendGroupSync(SuccessFn success, ErrorFn fail);
  void OnProfileSync(const std::vector<FriendProfile>& profiles, uint64_t latestTime,
                     uint64_t latestSeq, bool fullList);
  void OnFriendGroupSync(const std::vector<FriendGroup>& groups);
  void OnSyncSucc();
  void OnSyncFail(int code, const std::string& text);

  // The wrappers of the user's own operations while the cache is on: each
  // returns a carrier (made with new, used once) that the operation answers
  // instead of `cb`. The carrier applies the answer to the tables on the
  // "Task" queue (only while the status is Synced) and then answers `cb` on
  // the main thread.
  IFriendshipActionCallback* GetDelFriendCB(int32_t type, const std::vector<FriendProfile>& users,
                                            IFriendshipActionCallback* cb);
  // Accepted answers re-fetch the answered users' profiles before `cb`
  // hears the (unchanged) result; a failed fetch still answers success.
  IFriendshipActionCallback* GetDoResponseCB(const std::vector<FriendProfile>& responses,
                                             IFriendshipActionCallback* cb);
  IFriendshipActionCallback* GetSetSnsProfileCB(const std::vector<SNSProfileItem>& items,
                                                IFriendshipActionCallback* cb);
  IFriendshipActionCallback* GetCreateFriendGroupCB(const std::vector<std::string>& names,
                                                    const std::vector<std::string>& users,
                                                    IFriendshipActionCallback* cb);
  IFriendshipCallback* GetDeleteFriendGroup(const std::vector<std::string>& names,
                                            IFriendshipCallback* cb);
  // A group the cache does not know sets SyncFailed (OnSyncFail(0, "")).
  IFriendshipActionCallback* GetAddFriend2GroupCB(const std::string& name,
                                                  const std::vector<std::string>& users,
                                                  IFriendshipActionCallback* cb);
  IFriendshipActionCallback* GetDelFriendsFromGroupCB(const std::string& name,
                                                      const std::vector<std::string>& users,
                                                      IFriendshipActionCallback* cb);
  // The entry keeps its members and is filed again under the new name.
  IFriendshipActionCallback* GetModifyFriendGroupName(const std::string& oldName,
                                                      const std::string& newName,
                                                      IFriendshipActionCallback* cb);
  IFriendshipActionCallback* GetAddBlackList(const std::vector<std::string>& users,
                                             IFriendshipActionCallback* cb);

  // A system message with friend-change (13) or profile-change (14)
  // elements, on the "Task" queue: friends added, deleted, requests (not
  // of one's own messages), relation fields (type 8) and profile changes of
  // cached friends. Nothing happens while the cache is off.
  virtual void OnFriendshipMsg(const Msg& msg);
  void OnAddFriend(const std::vector<std::string>& identifiers);
  void OnDeleteFriend(const std::vector<std::string>& identifiers);
  void OnAddFriendReq(const std::vector<SNSChangeInfo>& requests);
  void OnFriendProfileUpdate(const std::vector<std::string>& identifiers);

  FriendProfileTable& friend_cache() { return friend_cache_; }
  FriendGroupTable& group_cache() { return group_cache_; }
  FriendGroupIndex& friend_group_index() { return friend_group_index_; }
  uint64_t friend_latest_time() const { return friend_latest_time_.load(); }
  uint64_t friend_latest_seq() const { return friend_latest_seq_.load(); }
  int64_t last_sync_time() const { return last_sync_time_.load(); }

 private:
  struct StartCallback {
    SuccessFn success;
    ErrorFn error;
  };

  std::string Identifier() const;
  std::shared_ptr<IFriendshipProxyListener> Listener() const;
  void TellStatus(uint32_t status);
  // Moves to `status` and tells the listener when the value changed.
  void ChangeStatus(uint32_t status);
  void StartJob();
  // The profile step, then the friend-group step, then OnSyncSucc; either
  // failure goes to OnSyncFail.
  void RunSyncChain();
  // The start callback, taken (so answered at most once).
  StartCallback TakeStartCallback();
  // The common checks of the reads: false when the cache cannot answer.
  bool CanRead() const;
  void ResyncAfterFailedRead();
  // The group of cached friends that are in no group.
  FriendGroup UngroupedFriends();
  void FillMemberProfiles(std::vector<FriendGroup>& groups);
  // Erases the friend from the three tables.
  void RemoveFriend(const std::string& identifier);
  // The carrier of adding friends to, or removing them from, a group:
  // `step` for each accepted member of a group the cache knows.
  using MemberStep =
      std::function<void(FriendshipProxy&, const std::string& group, const std::string& id)>;
  IFriendshipActionCallback* GroupMembersCB(const std::string& name, const char* operation,
                                            IFriendshipActionCallback* cb, MemberStep step);
  // Asks the friendship manager for the profiles; the answer goes to
  // `success` or `fail` on the "Task" queue.
  void FetchProfiles(const std::vector<std::string>& identifiers,
                     std::function<void(const std::vector<FriendProfile>&)> success,
                     ErrorFn fail);

  mutable std::mutex config_mutex_;
  std::string identifier_;
  std::shared_ptr<IFriendshipProxyListener> listener_;
  std::vector<std::string> custom_keys_;
  GetProfileOption profile_option_;
  std::mutex start_mutex_;
  StartCallback init_callback_;

  std::atomic<bool> enabled_{false};
  std::atomic<uint32_t> status_{kFriendProxyNone};
  std::atomic<uint64_t> friend_latest_time_{0};
  std::atomic<uint64_t> friend_latest_seq_{0};
  std::atomic<uint64_t> group_latest_seq_{0};
  std::atomic<uint64_t> profile_flags_{0};
  std::atomic<int64_t> last_sync_time_{0};

  FriendProfileTable friend_cache_;
  FriendGroupTable group_cache_;
  FriendGroupIndex friend_group_index_;
};

namespace friend_proxy {
// The cache of the signed-in user `identifier`, found again when queued
// work runs; null once the user has gone (its work is dropped then).
FriendshipProxy* ProxyOf(const std::string& identifier);
}  // namespace friend_proxy

}  // namespace imcore
