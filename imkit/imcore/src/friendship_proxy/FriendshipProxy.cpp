/*
 * Keeps friends and friend groups in memory, fills them from the local store and the server, and
 * answers reads from them. Init claims the Syncing status, empties the tables and posts StartJob,
 * which loads or drops the stored data; RunSyncChain then fetches profiles, after them groups, and
 * ends in OnSyncSucc or OnSyncFail. SyncProxy enters the same chain without the store step. Queued
 * work carries the identifier and finds the cache again through ProxyOf, so no pointer to the
 * cache waits in a queue.
 */
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"

#include <map>
#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IFriendshipProxyListener.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_manager/FriendshipFrame.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/friendship_proxy/FriendProxyCallbacks.h"
#include "platform/Clock.h"

namespace imcore {

namespace friend_proxy {

int64_t NowSeconds() { return static_cast<int64_t>(plat::Clock::current().unixSeconds()); }

// Callers must test the result each time: the user can go between the posting of a job and its
// run, and the job then ends without touching a cache.
FriendshipProxy* ProxyOf(const std::string& identifier) {
  std::shared_ptr<UserImp> user = UserOf(identifier);
  return user->IsGuard() ? nullptr : user->GetFriendShipPrxy();
}

std::vector<FriendGroup> ToFriendGroups(const std::vector<FriendGroupEntry>& entries) {
  std::vector<FriendGroup> groups;
  for (const FriendGroupEntry& entry : entries) {
    FriendGroup group;
    group.name = entry.name;
    group.userCnt = entry.members.size();
    group.identifiers.assign(entry.members.begin(), entry.members.end());
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace friend_proxy

FriendshipProxy::FriendshipProxy(std::string identifier) : identifier_(std::move(identifier)) {}

FriendshipProxy::~FriendshipProxy() = default;

// Puts the cache back to "not started", so reads are refused until the next Init. The order of the
// sign-in matters: this also drops the listener and the custom keys, so both have to be set again
// afterwards.
void FriendshipProxy::Reset(const std::string& identifier) {
  // Declared outside the locked block so that the old listener, if this was its last reference, is
  // destroyed after config_mutex_ is released; its destructor may then call into this class
  // without a deadlock.
  std::shared_ptr<IFriendshipProxyListener> dropped;
  {
    std::lock_guard<std::mutex> lock(config_mutex_);
    identifier_ = identifier;
    dropped = std::move(listener_);
    custom_keys_.clear();
  }
  enabled_ = false;
  status_ = kFriendProxyNone;
  group_latest_seq_ = 0;
  profile_flags_ = 0;
  friend_latest_time_ = 0;
  friend_latest_seq_ = 0;
  // The returned pair is thrown away: a start that was still waiting is not answered after a
  // reset.
  TakeStartCallback();
  friend_cache_.ClearProfiles();
  group_cache_.ClearGroups();
  friend_group_index_.ClearFriendGroups();
}

void FriendshipProxy::SetFriendSetting(uint64_t flags, const std::vector<std::string>& customKeys) {
  std::lock_guard<std::mutex> lock(config_mutex_);
  profile_flags_ = flags;
  custom_keys_ = customKeys;
  profile_option_.flags = flags;
  // Keys are only added here, while custom_keys_ above is replaced. After a call with A and then
  // one with B, custom_keys_ holds B but profile_option_ asks for A and B.
  for (const std::string& key : customKeys) profile_option_.customTags.emplace(key, "");
}

void FriendshipProxy::SetListener(std::shared_ptr<IFriendshipProxyListener> listener) {
  // Locals are destroyed in reverse order, so the lock, declared after `dropped`, is released
  // before the old listener can be destroyed.
  std::shared_ptr<IFriendshipProxyListener> dropped;
  std::lock_guard<std::mutex> lock(config_mutex_);
  dropped = std::move(listener_);
  listener_ = std::move(listener);
}

// Changes only the flag: the tables keep their content, and a sync already under way runs to its
// end.
void FriendshipProxy::SetEnabled(bool enabled) { enabled_ = enabled; }

bool FriendshipProxy::IsEnabled() { return enabled_.load(); }

int FriendshipProxy::GetStatus() { return static_cast<int>(status_.load()); }

std::vector<std::string> FriendshipProxy::GetCustom() const {
  std::lock_guard<std::mutex> lock(config_mutex_);
  return custom_keys_;
}

GetProfileOption FriendshipProxy::GetProfileOptionCopy() const {
  std::lock_guard<std::mutex> lock(config_mutex_);
  return profile_option_;
}

std::string FriendshipProxy::Identifier() const {
  std::lock_guard<std::mutex> lock(config_mutex_);
  return identifier_;
}

// Hands out a shared reference so that the listener can be called without config_mutex_ held and
// stays alive during the call even if SetListener replaces it.
std::shared_ptr<IFriendshipProxyListener> FriendshipProxy::Listener() const {
  std::lock_guard<std::mutex> lock(config_mutex_);
  return listener_;
}

void FriendshipProxy::TellStatus(uint32_t status) {
  if (auto listener = Listener()) listener->OnProxyStatusChange(static_cast<int32_t>(status));
}

void FriendshipProxy::ChangeStatus(uint32_t status) {
  // The exchange stores the new value and yields the old one in one step, so of two threads
  // setting the same status only the one that changed it tells the listener.
  if (status_.exchange(status) != status) TellStatus(status);
}

FriendshipProxy::StartCallback FriendshipProxy::TakeStartCallback() {
  std::lock_guard<std::mutex> lock(start_mutex_);
  // Leaves an empty pair behind under the lock, so when two ends of a sync race, just one of them
  // gets the callbacks.
  return std::exchange(init_callback_, StartCallback());
}

void FriendshipProxy::Init(const std::string& identifier, SuccessFn success, ErrorFn error) {
  // The keys are checked before any state changes: one key that is neither a profile nor an SNS
  // custom tag refuses the whole start and leaves status and tables as they were.
  const std::vector<std::string> keys = GetCustom();
  std::string joined;
  for (const std::string& key : keys) {
    if (!IsProfileCustomTag(key) && !IsSNSCustomTag(key)) {
      if (error) error(kErrInvalidParameters, friendship_frame::kTextBadCustomKey);
      return;
    }
    joined += key + " ";
  }
  uint32_t current = status_.load();
  do {
    if (current == kFriendProxySyncing) {
      if (error) error(kErrFriendProxySyncing, kTextFriendProxySyncing);
      // A refused start returns before init_callback_ is written, so the callbacks of the start
      // that is still running are kept.
      return;
    }
  } while (!status_.compare_exchange_weak(current, kFriendProxySyncing));
  IMCORE_LOGI("Init FriendshipProxy: identifier=%s frdprxyflags=%llu custom=%s", identifier.c_str(),
              static_cast<unsigned long long>(profile_flags_.load()), joined.c_str());
  {
    std::lock_guard<std::mutex> lock(config_mutex_);
    identifier_ = identifier;
  }
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    // Stored before DoCacheSync, because the sync may end on another thread, or fail right inside
    // that call, and takes the callbacks from here.
    init_callback_ = StartCallback{std::move(success), std::move(error)};
  }
  // Markers and tables are cleared together: a marker left over an empty table would ask the
  // server only for what is newer than friends no longer held.
  friend_latest_time_ = 0;
  friend_latest_seq_ = 0;
  group_latest_seq_ = 0;
  friend_cache_.ClearProfiles();
  group_cache_.ClearGroups();
  friend_group_index_.ClearFriendGroups();
  DoCacheSync();
}

void FriendshipProxy::DoCacheSync() {
  const std::string identifier = Identifier();
  if (UserOf(identifier)->PostIOTask([identifier] {
        if (FriendshipProxy* proxy = friend_proxy::ProxyOf(identifier)) proxy->StartJob();
      })) {
    return;
  }
  // Without the user's queues no sync can run: the start hears so.
  OnSyncFail(kErrNotLoggedIn, kTextSdkNotLogin);
}

// Runs on the "IO" queue after Init has cleared everything. It decides whether the stored friends
// can be the base of an incremental sync, and goes on to the server sync in either case.
void FriendshipProxy::StartJob() {
  const std::string identifier = Identifier();
  std::shared_ptr<MsgStore> store = GetMsgStore(UserOf(identifier)->GetMsgManager());
  uint64_t value = 0;
  // A marker that cannot be read stays at the 0 that Init has set.
  if (store->ReadFriendListLatestTime(value)) friend_latest_time_ = value;
  value = 0;
  if (store->ReadFriendListLatestSeq(value)) friend_latest_seq_ = value;
  value = 0;
  if (store->ReadFriendGroupLatestSeq(value)) group_latest_seq_ = value;
  uint64_t storedFlags = 0;
  store->ReadFriendProfileFlags(storedFlags);
  bool consistent = false;
  store->ReadFriendConsistency(consistent);
  std::set<std::string> storedCustom;
  store->ReadFriendCustom(storedCustom);

  const std::vector<std::string> keys = GetCustom();
  // Compares the stored set with the configured keys by size and then by membership. Stored A, B
  // against configured A, C has equal sizes, but C is not found, so the keys count as changed.
  bool customChanged = storedCustom.size() != keys.size();
  for (const std::string& key : keys) customChanged |= storedCustom.count(key) == 0;
  IMCORE_LOGI(
      "DoCacheSync local Flags: frd_time=%llu frd_seq=%llu frd_grp_seq=%llu flags=%llu legal=%d "
      "isCustomChange=%d",
      static_cast<unsigned long long>(friend_latest_time_.load()),
      static_cast<unsigned long long>(friend_latest_seq_.load()),
      static_cast<unsigned long long>(group_latest_seq_.load()),
      static_cast<unsigned long long>(storedFlags), consistent ? 1 : 0, customChanged ? 1 : 0);

  // All three conditions are needed: profiles fetched with other flags or keys lack fields that
  // are wanted now, and an inconsistent store may hold just part of a list.
  if (!customChanged && consistent && storedFlags == profile_flags_.load()) {
    IMCORE_LOGD("friendship proxy local data legal: update cache from store");
    std::map<std::string, FriendProfile> friends;
    store->ReadFriendList(friends);
    for (const auto& [id, profile] : friends) {
      IMCORE_LOGD("add friend %s to the cache", id.c_str());
      friend_cache_.PutProfile(profile);
    }
    std::map<std::string, FriendGroupEntry> groups;
    store->ReadFriendGroupList(groups);
    for (const auto& [name, entry] : groups) {
      IMCORE_LOGD("add friend group %s to the cache", name.c_str());
      group_cache_.PutGroup(entry);
    }
  } else {
    IMCORE_LOGD("friendship proxy local data illegal");
    // The store and the three markers go together, so the next request starts from zero and not
    // from a point whose friends were just deleted.
    store->ClearFriendList();
    friend_latest_time_ = 0;
    friend_latest_seq_ = 0;
    group_latest_seq_ = 0;
  }
  RunSyncChain();
}

// The steps are chained through callbacks, not by waiting: the group fetch starts only when the
// profile answer has been applied. Each stage looks the cache up again, and the chain simply stops
// if it is gone.
void FriendshipProxy::RunSyncChain() {
  const std::string identifier = Identifier();
  auto fail = [identifier](int code, const std::string& text) {
    if (FriendshipProxy* proxy = friend_proxy::ProxyOf(identifier)) proxy->OnSyncFail(code, text);
  };
  DoProfileSync(
      [identifier, fail] {
        FriendshipProxy* proxy = friend_proxy::ProxyOf(identifier);
        if (proxy == nullptr) return;
        proxy->DoFriendGroupSync(
            [identifier] {
              if (FriendshipProxy* done = friend_proxy::ProxyOf(identifier)) done->OnSyncSucc();
            },
            fail);
      },
      fail);
}

void FriendshipProxy::SyncProxy() {
  uint32_t current = status_.load();
  if (!enabled_.load() || current == kFriendProxyNone || current == kFriendProxySyncing) {
    IMCORE_LOGI("Friendship Porxy exit sycing: status none or syncing");
    return;
  }
  // The bound is inclusive: with a last success at second 1000, a call at 1030 is still refused
  // and one at 1031 goes on. A failed sync does not move last_sync_time_, so it does not delay the
  // next try.
  if (friend_proxy::NowSeconds() <= last_sync_time_.load() + kFriendProxySyncIntervalSeconds) {
    IMCORE_LOGI("Friendship Proxy exit syncing: frequency limit");
    return;
  }
  // Only one caller moves the cache into Syncing; the others leave.
  if (!status_.compare_exchange_strong(current, kFriendProxySyncing)) {
    IMCORE_LOGI("Friendship Porxy exit sycing: status none or syncing");
    return;
  }
  // The status is already Syncing here, so the ChangeStatus in DoProfileSync will see no change;
  // the listener has to be told directly.
  TellStatus(kFriendProxySyncing);
  RunSyncChain();
}

void FriendshipProxy::DoProfileSync(SuccessFn success, ErrorFn fail) {
  ChangeStatus(kFriendProxySyncing);
  IMCORE_LOGI("Friendship Proxy: do profile sync");
  FriendMetaInfo meta;
  // The markers of the last applied answer go with the request, so the server can answer with
  // changes only; zeros stand for nothing held yet.
  meta.timestamp = friend_latest_time_.load();
  meta.infoSeq = friend_latest_seq_.load();
  const std::string identifier = Identifier();
  // The adapter deletes itself on its answer, so the pointer must not be used once it has been
  // handed to GetFriendList. The nullptr below means that no outside caller is waiting: the cache
  // functions are the only receivers.
  auto* adapter = new FriendProxySyncProfileCallback(
      identifier,
      [identifier, success](const std::vector<FriendProfile>& profiles, uint64_t latestTime,
                            uint64_t latestSeq, bool fullList) {
        FriendshipProxy* proxy = friend_proxy::ProxyOf(identifier);
        if (proxy == nullptr) return;
        // The answer goes into the tables before `success` runs, because `success` starts the next
        // step of the chain.
        proxy->OnProfileSync(profiles, latestTime, latestSeq, fullList);
        if (success) success();
      },
      [fail](int code, const std::string& text) {
        IMCORE_LOGI("sync friendprofile from svr failed: code=%d err=%s", code, text.c_str());
        if (fail) fail(code, text);
      },
      nullptr);
  UserOf(identifier)
      ->GetFriendShipMgr()
      ->GetFriendList(profile_flags_.load(), GetCustom(), meta, adapter);
}

void FriendshipProxy::DoFriendGroupSync(SuccessFn success, ErrorFn fail) {
  ChangeStatus(kFriendProxySyncing);
  IMCORE_LOGI("friendship proxy: do friendgroup sync");
  const std::string identifier = Identifier();
  auto* adapter = new FriendProxySyncFriendGroupCallback(
      identifier,
      [identifier, success](const std::vector<FriendGroup>& groups) {
        FriendshipProxy* proxy = friend_proxy::ProxyOf(identifier);
        if (proxy == nullptr) return;
        proxy->OnFriendGroupSync(groups);
        if (success) success();
      },
      [fail](int code, const std::string& text) {
        IMCORE_LOGI("sync friendgroup from svr failed: code=%d err=%s", code, text.c_str());
        if (fail) fail(code, text);
      },
      nullptr);
  UserOf(identifier)->GetFriendShipMgr()->GetFriendGroup({}, true, adapter);
}

// Applies a profile answer to memory at once and leaves the store to a queued job, so readers need
// not wait for the disk.
void FriendshipProxy::OnProfileSync(const std::vector<FriendProfile>& profiles, uint64_t latestTime,
                                    uint64_t latestSeq, bool fullList) {
  IMCORE_LOGI("OnProfileSync: get friendlist from svr latestTime=%llu latestSeq=%llu ball=%d",
              static_cast<unsigned long long>(latestTime),
              static_cast<unsigned long long>(latestSeq), fullList ? 1 : 0);
  friend_latest_time_ = latestTime;
  friend_latest_seq_ = latestSeq;
  // A full list replaces the table, which also removes friends the server no longer names; a
  // partial one is laid over what is cached.
  if (fullList) friend_cache_.ClearProfiles();
  friend_cache_.PutProfiles(profiles);
  const std::string identifier = Identifier();
  // The profiles are captured by value since the job outlives this call. The markers are read from
  // the cache when the job runs.
  UserOf(identifier)->PostIOTask([identifier, fullList, profiles] {
    FriendshipProxy* proxy = friend_proxy::ProxyOf(identifier);
    if (proxy == nullptr) return;
    IMCORE_LOGI("OnProfileSync: write sqlite store");
    std::shared_ptr<MsgStore> store = GetMsgStore(UserOf(identifier)->GetMsgManager());
    // Untrusted until the whole sync has ended: a process that ends inside
    // this job must not find a partial list trusted at its next start.
    store->WriteFriendConsistency(false);
    store->WriteFriendListLatesTime(proxy->friend_latest_time_.load());
    store->WriteFriendListLatestSeq(proxy->friend_latest_seq_.load());
    store->WriteFriendProfileFlags(proxy->profile_flags_.load());
    store->WriteFriendCustom(proxy->GetCustom());
    // The same rule as in memory: old rows go only when the answer is the full list.
    if (fullList) store->ClearFriendList();
    for (const FriendProfile& profile : profiles) {
      IMCORE_LOGD("OnProfileSync: add update identifier=%s tinyid=%llu", profile.identifier.c_str(),
                  static_cast<unsigned long long>(profile.tinyId));
      store->AddFriend(profile);
    }
  });
}

void FriendshipProxy::OnFriendGroupSync(const std::vector<FriendGroup>& groups) {
  IMCORE_LOGI("OnFriendGroupSync: get friendgroup from svr");
  // Groups are replaced as a whole and not merged, so their marker is kept at 0 in memory and in
  // the store.
  group_latest_seq_ = 0;
  group_cache_.ClearGroups();
  friend_group_index_.ClearFriendGroups();
  std::vector<FriendGroupEntry> entries;
  for (const FriendGroup& group : groups) {
    FriendGroupEntry entry{group.name, {}};
    for (const std::string& id : group.identifiers) {
      IMCORE_LOGI("add friend %s to friendgroup %s", id.c_str(), group.name.c_str());
      // Each membership is recorded in both directions. A group Work with a and b gives one entry
      // with members a and b, and index records from a to Work and from b to Work; the two tables
      // must stay in step.
      entry.members.insert(id);
      friend_group_index_.AddFriendGroup(id, group.name);
    }
    group_cache_.PutGroup(entry);
    // The entry is moved away here, so it must already be in group_cache_.
    entries.push_back(std::move(entry));
  }
  const std::string identifier = Identifier();
  UserOf(identifier)->PostIOTask([identifier, entries] {
    IMCORE_LOGI("OnFreindGroupSync: write sqlite store");
    std::shared_ptr<MsgStore> store = GetMsgStore(UserOf(identifier)->GetMsgManager());
    store->WriteFriendGroupLatestSeq(0);
    store->WriteFriendGroupList(entries);
  });
}

void FriendshipProxy::OnSyncSucc() {
  IMCORE_LOGI("Friendship Proxy Sync Succ!");
  // The time is set before the status: a caller that already sees Synced then also meets the
  // interval limit, and does not start another sync at once.
  last_sync_time_ = friend_proxy::NowSeconds();
  ChangeStatus(kFriendProxySynced);
  const std::string identifier = Identifier();
  std::shared_ptr<UserImp> user = UserOf(identifier);
  // Posted after the store jobs of the profile and group steps, this marks the stored data as
  // complete, which StartJob requires before it trusts them.
  user->PostIOTask([identifier] {
    GetMsgStore(UserOf(identifier)->GetMsgManager())->WriteFriendConsistency(true);
  });
  // Only the first sync after Init finds callbacks here; after a re-sync the pair is empty and
  // nobody is called.
  StartCallback start = TakeStartCallback();
  if (start.success) user->RunOnMainThread(std::move(start.success));
}

void FriendshipProxy::OnSyncFail(int code, const std::string& text) {
  IMCORE_LOGI("Friendship Proxy Sync Fail!");
  ChangeStatus(kFriendProxySyncFailed);
  StartCallback start = TakeStartCallback();
  if (!start.error) return;
  // Through the context: it reaches the main thread for a signed-out user
  // too.
  IMCoreCtx::GetInstance().RunOnMainThread(
      [error = std::move(start.error), code, text] { error(code, text); });
}

// Syncing and SyncFailed still allow reads, which then answer from whatever the tables hold at
// that moment.
bool FriendshipProxy::CanRead() const {
  return enabled_.load() && status_.load() != kFriendProxyNone;
}

void FriendshipProxy::ResyncAfterFailedRead() {
  if (status_.load() == kFriendProxySyncFailed) SyncProxy();
}

int FriendshipProxy::GetFriendList(std::vector<FriendProfile>& out) {
  if (!CanRead()) return kErrFriendProxyOff;
  out = friend_cache_.GetAllProfiles();
  for (FriendProfile& profile : out) {
    // Group names come from the index at read time and are written into the caller's copy, so a
    // group change does not have to touch the profile table.
    const std::set<std::string> names = friend_group_index_.GetFriendGroups(profile.identifier);
    profile.friendGroups.assign(names.begin(), names.end());
  }
  // After a failed sync the read still succeeds with the data at hand, and then tries a re-sync on
  // the caller's thread.
  ResyncAfterFailedRead();
  return 0;
}

int FriendshipProxy::GetFriendsProfile(const std::vector<std::string>& identifiers,
                                       std::vector<FriendProfile>& out) {
  if (!CanRead()) return kErrFriendProxyOff;
  out = friend_cache_.GetProfiles(identifiers);
  // All or nothing in the code, but not in `out`: if three are asked for and two come back, the
  // result is 6153 while `out` holds those two.
  if (out.size() != identifiers.size()) return kErrFriendProxyNotCached;
  ResyncAfterFailedRead();
  return 0;
}

FriendGroup FriendshipProxy::UngroupedFriends() {
  FriendGroup group;
  for (const std::string& id : friend_cache_.GetAllIdentifiers()) {
    // A friend without any index record belongs to no group; the walk covers the cached friends
    // only.
    if (friend_group_index_.GetFriendGroups(id).empty()) group.identifiers.push_back(id);
  }
  group.userCnt = group.identifiers.size();
  return group;
}

void FriendshipProxy::FillMemberProfiles(std::vector<FriendGroup>& groups) {
  for (FriendGroup& group : groups) {
    for (const std::string& id : group.identifiers) {
      // One profile is added for each identifier, in the same order, so the two lists of a group
      // match by position.
      FriendProfile profile = friend_cache_.GetProfile(id);
      const std::set<std::string> names = friend_group_index_.GetFriendGroups(id);
      profile.friendGroups.assign(names.begin(), names.end());
      group.profiles.push_back(std::move(profile));
    }
  }
}

int FriendshipProxy::GetFriendGroup(const std::vector<std::string>& names,
                                    std::vector<FriendGroup>& out) {
  if (!CanRead()) return kErrFriendProxyOff;
  out.clear();
  // An empty request means everything, and that includes the friends in no group.
  bool ungroupedWanted = names.empty();
  std::vector<FriendGroupEntry> entries;
  if (names.empty()) {
    entries = group_cache_.GetAllGroups();
  } else {
    for (const std::string& name : names) {
      // The table is asked first, so an empty name selects the ungrouped friends only when no
      // group is stored under it.
      if (auto entry = group_cache_.FindGroup(name)) {
        entries.push_back(*entry);
      } else if (name.empty()) {
        ungroupedWanted = true;
      } else {
        // One unknown name fails the whole request, and `out` stays empty because it was cleared
        // above and is filled only after the loop.
        return kErrFriendProxyNotCached;
      }
    }
  }
  out = friend_proxy::ToFriendGroups(entries);
  // The ungrouped friends come first wherever the empty name stood: a request for Work and then
  // the empty name returns the ungrouped friends, then Work.
  if (ungroupedWanted) out.insert(out.begin(), UngroupedFriends());
  FillMemberProfiles(out);
  ResyncAfterFailedRead();
  return 0;
}

}  // namespace imcore
